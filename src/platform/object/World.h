#pragma once
// World: one running engine instance. It owns the scenes and their objects, runs the lifecycle hooks,
// the frame, the resumable tasks and delayed calls, and defers destruction to the end of the frame.
//
// One frame (Step):
//   fixed steps (FixedUpdate, then the systems' fixed step) as many as are due;
//   Start of newly enabled components; Update; due tasks and delayed calls; tweens; LateUpdate;
//   the systems' render; end-of-frame tasks; destruction carried out.

#include "platform/object/GameObject.h"
#include "platform/object/Scene.h"
#include "platform/time/Scheduler.h"
#include "platform/time/Time.h"
#include "platform/time/Tween.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hp {

/// A facility that hangs off the frame (physics, rendering, audio). Systems are owned by the world.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void FixedStep() {}
    virtual void PreUpdate() {}
    virtual void Render() {}
    virtual void EndOfFrame() {}
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world the static engine calls (Time, Find...) address; the one made last and still alive.
    static World& Current();
    static World* CurrentOrNull();

    // --- scenes ---
    Scene& CreateScene(std::string name, int buildIndex = -1);
    Scene& activeScene() const { return *activeScene_; }
    void SetActiveScene(Scene& scene) { activeScene_ = &scene; }
    /// Holds the objects that survive scene loads.
    Scene& persistentScene() const { return *persistentScene_; }
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    /// Disables every object of the scene, carries out their destruction and removes the scene.
    void UnloadScene(Scene& scene);

    /// A new active object in the active scene.
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    /// Moves the root of `object`'s hierarchy into the persistent scene.
    void DontDestroyOnLoad(GameObject& object);

    /// Destruction is carried out at the end of the frame (or of the current Step).
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    /// Carries out destruction now; only for loaders and tear-down, never from a game callback.
    void DestroyImmediate(GameObject& object);

    /// Wakes a dormant object made by Scene::CreateDormantGameObject (and its dormant descendants).
    void Activate(GameObject& object);
    /// Wakes several dormant hierarchies together, as a scene load does: every object of them reads as
    /// active in the hierarchy first, then the components wake and enable object by object (depth-first,
    /// in the order given), so a creation hook can find any object of the load, as engines allow.
    void Activate(const std::vector<GameObject*>& roots);

    // --- look-ups over every loaded scene ---
    template <class T> T* FindObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    GameObject* FindWithTag(std::string_view tag) const;
    /// An active object by path of names from a scene root, e.g. "School/Gym/Door_2".
    GameObject* Find(std::string_view path) const;

    // --- the frame ---
    void Step(float realSeconds);
    /// Sends OnApplicationQuit to every component (the quit hook of singletons and savers).
    void Quit();
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }
    /// Sends OnApplicationPause to every active component.
    void SetApplicationPaused(bool paused);

    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Scheduler& scheduler() { return scheduler_; }
    TweenRunner& tweens() { return tweens_; }

    template <class T, class... Args> T& AddSystem(Args&&... args) {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *system;
        systems_.push_back(std::move(system));
        return ref;
    }
    template <class T> T* GetSystem() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    /// Components with Update that are enabled now (for tests and figures).
    std::size_t updateListSize() const;

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    // --- lifecycle bookkeeping ---
    void SetActiveInHierarchy(GameObject& object, bool active);
    void MarkActiveInHierarchy(GameObject& object, bool active, std::vector<GameObject*>& woken);
    void MoveToScene(GameObject& object, Scene& scene); ///< with its descendants
    void WakeComponent(Component& c);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void AddedComponent(Component& c);
    void RunPendingStarts();
    void CarryOutDestruction();
    void DestroyHierarchyNow(GameObject& object);
    void DestroyComponentNow(Component& c);
    void RunList(std::vector<Component*>& list, unsigned wantFlag, void (Component::*hook)());

    template <class F> void ForEachComponent(bool includeInactive, F&& f) const;

    Clock clock_;
    Scheduler scheduler_;
    TweenRunner tweens_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* persistentScene_ = nullptr;
    Scene* activeScene_ = nullptr;
    std::vector<std::unique_ptr<WorldSystem>> systems_;

    std::vector<Component*> updateList_, lateUpdateList_, fixedUpdateList_;
    std::vector<Component*> pendingStarts_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> destroyComponentQueue_;
    std::vector<std::unique_ptr<GameObject>> graveyard_; ///< destroyed objects, freed at the end of the frame
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    bool quitRequested_ = false;
    World* previous_ = nullptr;
};

// --- template look-ups ---
template <class F> void World::ForEachComponent(bool includeInactive, F&& f) const {
    for (const auto& scene : scenes_)
        for (const auto& go : scene->objects())
            if (includeInactive || go->activeInHierarchy())
                for (const auto& c : go->components())
                    if (!f(*c)) return;
}

template <class T> T* World::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    ForEachComponent(includeInactive, [&](Component& c) {
        if (auto* t = dynamic_cast<T*>(&c); t) {
            found = t;
            return false;
        }
        return true;
    });
    return found;
}

template <class T> std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    ForEachComponent(includeInactive, [&](Component& c) {
        if (auto* t = dynamic_cast<T*>(&c); t) out.push_back(t);
        return true;
    });
    return out;
}

} // namespace hp
