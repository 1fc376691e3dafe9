#pragma once
// Component: behaviour attached to a game object. The engine calls, in this order:
//   Awake        once, when the object is first active in the hierarchy (even if disabled);
//   OnEnable     after Awake and at every later enable or activation;
//   Start        once, just before the component's first Update;
//   FixedUpdate  every fixed step, Update and LateUpdate every frame, while enabled and active;
//   OnDisable    at every disable or deactivation, and before destruction;
//   OnDestroy    once, when its destruction is carried out (only if Awake ran).
// A component that does not override Update, LateUpdate or FixedUpdate is dropped from that per-frame
// list after its first visit, so idle components cost nothing per frame.

#include "platform/object/Object.h"
#include "platform/object/Ref.h"

#include <string>
#include <string_view>
#include <vector>

namespace hp {

class GameObject;
class Transform;
class World;
class Collider;
class Task;
struct Coroutine;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    World& world() const;
    /// The registered type name (content's name for it), or the C++ name when unregistered.
    std::string_view TypeName() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // --- lifecycle hooks ---
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() { flags_ &= ~kWantsUpdate; }
    virtual void LateUpdate() { flags_ &= ~kWantsLateUpdate; }
    virtual void FixedUpdate() { flags_ &= ~kWantsFixedUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    /// The application lost (true) or regained (false) the foreground.
    virtual void OnApplicationPause(bool paused) {}

    // --- trigger messages (the physics layer sends them to every component of both objects) ---
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}

    // --- resumable tasks; they end when the object is deactivated or destroyed ---
    Coroutine StartCoroutine(Task task);
    void StopCoroutine(const Coroutine& coroutine);
    void StopAllCoroutines();

    // --- delayed calls by name, through the registered method table; they run on scaled time ---
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;

    // --- the usual look-ups, on this component's object ---
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    bool CompareTag(std::string_view tag) const;

private:
    friend class GameObject;
    friend class World;

    enum : unsigned {
        kAwoken = 1u << 0,
        kStarted = 1u << 1,
        kEnabledCalled = 1u << 2, ///< OnEnable ran and OnDisable has not yet
        kDestroyed = 1u << 3,
        kWantsUpdate = 1u << 4,
        kWantsLateUpdate = 1u << 5,
        kWantsFixedUpdate = 1u << 6,
        kStartPending = 1u << 7,
        kDestroyQueued = 1u << 8,
    };

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    unsigned flags_ = kWantsUpdate | kWantsLateUpdate | kWantsFixedUpdate;
};

} // namespace hp

#include "platform/object/GameObject.h"

namespace hp {
template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponents() const { return gameObject_->GetComponents<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
} // namespace hp
