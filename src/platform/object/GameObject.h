#pragma once
// GameObject: a named node of a scene with a transform, a tag, a layer and components. Game objects are
// made by a Scene or World (CreateGameObject, Instantiate) and owned by their scene.

#include "platform/object/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hp {

class Component;
class Transform;
class Scene;
class World;

/// A game object's layer, 0 to 31. It reads and assigns as an int; every change is counted, so that a
/// cache sorted by layer (the physics world's) knows when to look again.
class GameObjectLayer {
public:
    GameObjectLayer& operator=(int value) {
        if (value != value_) {
            value_ = value;
            ++changes_;
        }
        return *this;
    }
    GameObjectLayer& operator=(const GameObjectLayer& other) { return *this = other.value_; }
    operator int() const { return value_; }

    /// Layer changes of every game object so far.
    static std::uint64_t changeCount() { return changes_; }

private:
    int value_ = 0;
    static inline std::uint64_t changes_ = 0;
};

class GameObject final : public Object {
public:
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    GameObjectLayer layer;

    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }
    World& world() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activation wakes and enables the components of this object and its active descendants;
    /// deactivation disables them and ends their resumable tasks.
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    /// True once Destroy was asked for (the object still exists until the end of the frame).
    bool IsDestroyQueued() const { return destroyQueued_; }

    /// Adds a component; on an active object it wakes (and enables) at once.
    template <class T, class... Args> T* AddComponent(Args&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    /// Searches this object, then its descendants depth-first; inactive objects only if asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// Searches this object, then its ancestors.
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Objects in depth-first order: this one, then its descendants.
    void CollectHierarchy(std::vector<GameObject*>& out, bool includeInactive) const;

private:
    friend class Scene;
    friend class World;
    friend class Transform;
    explicit GameObject(Scene& scene, std::string objectName);

    Scene* scene_;
    Transform* transform_ = nullptr; // components_[0]
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyQueued_ = false;
    bool dormant_ = false; ///< made by a loader, not yet activated
};

} // namespace hp

// The template bodies need Transform; they live at the end of Transform.h.
#include "platform/object/Transform.h"
