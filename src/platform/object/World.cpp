/*
 * Runs the life of objects and components from waking to destruction, and the order of work within
 * a frame. Activation sets flags, wakes and enables components, and enters them in the per-frame
 * lists and the queue of pending starts, which Step then works through. Game hooks can change
 * nearly everything while a list is being walked, so the code walks copies or indexes, sets flags
 * before calling hooks and checks state again afterwards. Destroyed objects and components pass
 * through a graveyard, which keeps raw pointers to them valid until destruction is carried out at
 * the end of the frame.
 */
#include "platform/object/World.h"

#include "platform/app/Log.h"

#include <algorithm>

namespace hp {
namespace {
// Worlds nest like a stack through `previous_`: the newest is current, and its destructor puts the
// one before it back. They must therefore be destroyed in the reverse order of their making.
World* current = nullptr;

void RemoveFrom(std::vector<Component*>& list, Component* c) {
    // Nulled, not erased: the list may be being walked. RunList compacts it.
    for (auto& entry : list)
        if (entry == c) entry = nullptr;
}
} // namespace

World::World() : previous_(current) {
    current = this;
    // Made first, so it stays at the front of `scenes_`; UnloadScene relies on this when it picks
    // a new active scene from the back.
    persistentScene_ = &CreateScene("DontDestroyOnLoad", -1);
    activeScene_ = &CreateScene("Untitled", -1);
}

World::~World() {
    // Tear-down: every object is disabled and destroyed, as a scene unload would do it.
    scheduler_.Clear();
    // Newest scene first, so the persistent scene goes last and its objects are still there while
    // the hooks of the others run.
    for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it) {
        Scene& scene = **it;
        for (GameObject* root : scene.GetRootGameObjects())
            if (root->IsAlive()) DestroyHierarchyNow(*root);
    }
    // Cleared again because the hooks just run may have scheduled new work.
    scheduler_.Clear();
    // Destroyed objects are freed while the systems still exist, and `current` changes only after
    // all of this, so destructors and hooks still find this world.
    graveyard_.clear();
    componentGraveyard_.clear();
    systems_.clear();
    scenes_.clear();
    current = previous_;
}

World& World::Current() { return *current; }
World* World::CurrentOrNull() { return current; }

// --- scenes ---

Scene& World::CreateScene(std::string name, int buildIndex) {
    scenes_.push_back(std::make_unique<Scene>(*this, std::move(name), buildIndex));
    return *scenes_.back();
}

void World::UnloadScene(Scene& scene) {
    if (&scene == persistentScene_) return;
    // The roots come as a separate list, since destruction takes objects out of the scene's own. A
    // root already destroyed by an earlier root's hook is skipped.
    for (GameObject* root : scene.GetRootGameObjects())
        if (root->IsAlive()) DestroyHierarchyNow(*root);
    scene.loaded_ = false;
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == &scene; });
    if (it == scenes_.end()) return;
    // Holds the scene until the function returns; after that the caller's reference is dangling.
    std::unique_ptr<Scene> owned = std::move(*it);
    scenes_.erase(it);
    // More than one scene left means that there is another besides the persistent one, and the
    // newest becomes active. Otherwise an empty scene is made, so there is an active scene to
    // create objects in.
    if (activeScene_ == &scene) activeScene_ = scenes_.size() > 1 ? scenes_.back().get() : &CreateScene("Untitled");
}

GameObject& World::CreateGameObject(std::string name, Transform* parent) {
    return activeScene_->CreateGameObject(std::move(name), parent);
}

void World::DontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.transform().root().gameObject();
    MoveToScene(root, *persistentScene_);
}

void World::MoveToScene(GameObject& object, Scene& scene) {
    std::vector<GameObject*> hierarchy;
    object.CollectHierarchy(hierarchy, true);
    for (GameObject* go : hierarchy) {
        if (&go->scene() == &scene) continue;
        // Ownership passes from one scene to the other while the object stays at its address, so
        // pointers to it remain valid.
        if (auto owned = go->scene().Release(*go)) scene.Adopt(std::move(owned));
    }
}

// --- activation ---

void World::Activate(GameObject& object) { Activate(std::vector<GameObject*>{&object}); }

void World::Activate(const std::vector<GameObject*>& roots) {
    // Phase 1: the flags only, no hooks.
    std::vector<GameObject*> woken;
    for (GameObject* root : roots) {
        if (!root || !root->IsAlive()) continue;
        std::vector<GameObject*> hierarchy;
        root->CollectHierarchy(hierarchy, true);
        // Cleared for inactive descendants too, so that a later SetActiveInHierarchy can wake
        // them.
        for (GameObject* go : hierarchy) go->dormant_ = false;
        const Transform* parent = root->transform().parent();
        const bool parentActive = !parent || parent->gameObject().activeInHierarchy();
        MarkActiveInHierarchy(*root, root->activeSelf() && parentActive, woken);
    }
    // Phase 2: wake and enable, object by object. A hook may deactivate, destroy or re-activate objects
    // not yet visited; waking and enabling run at most once each, so a visit after that does nothing twice.
    std::vector<Ref<GameObject>> order(woken.begin(), woken.end());
    for (const Ref<GameObject>& ref : order) {
        GameObject* go = ref.get();
        if (!go || !go->activeInHierarchy_) continue;
        // Copied because a hook may add components and so reallocate the object's own list. An
        // added component is woken by AddedComponent, not by this loop.
        std::vector<Component*> components;
        components.reserve(go->components_.size());
        for (const auto& c : go->components_) components.push_back(c.get());
        for (Component* c : components) {
            if (!go->activeInHierarchy_) break;
            if (!c->IsAlive() || (c->flags_ & Component::kDestroyed)) continue;
            WakeComponent(*c);
            // Checked again because Awake may have disabled the component or deactivated its
            // object.
            if (c->enabled_ && go->activeInHierarchy_) EnableComponent(*c);
        }
    }
}

// Collects the objects that become active, parents before children, and does not go below an
// inactive one. An object that is already active is not collected again, but its children are
// still visited.
void World::MarkActiveInHierarchy(GameObject& object, bool active, std::vector<GameObject*>& woken) {
    if (!active || object.dormant_) return; // dormant objects are inactive already
    if (!object.activeInHierarchy_) {
        object.activeInHierarchy_ = true;
        woken.push_back(&object);
    }
    for (Transform* child : object.transform().children())
        MarkActiveInHierarchy(child->gameObject(), child->gameObject().activeSelf_, woken);
}

namespace {
/// A copy of a short list kept on the stack (a longer one goes to the heap): objects seldom hold more
/// than a handful of components and children, and switching them on or off then allocates nothing.
template <class T, std::size_t N> class StackCopy {
public:
    template <class Range, class Get> StackCopy(const Range& range, Get get) : size_(range.size()) {
        if (size_ > N) {
            // Reserved and filled before `data_` is taken, so no later growth can move the
            // elements. With N = 16, sixteen elements stay in `local_` and a seventeenth sends all
            // of them to the heap.
            heap_.reserve(size_);
            for (const auto& x : range) heap_.push_back(get(x));
            data_ = heap_.data();
        } else {
            std::size_t i = 0;
            for (const auto& x : range) local_[i++] = get(x);
        }
    }
    // `data_` may point into this very object, so a member-wise copy would point into the
    // original's array.
    StackCopy(const StackCopy&) = delete;
    StackCopy& operator=(const StackCopy&) = delete;
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

private:
    T local_[N];
    std::vector<T> heap_;
    T* data_ = local_;
    std::size_t size_;
};
} // namespace

// The flag changes before any hook runs, so hooks read the new state and a nested call asking for
// the same state returns at once. The object's own components come before its children.
void World::SetActiveInHierarchy(GameObject& object, bool active) {
    if (object.activeInHierarchy_ == active || object.dormant_) return;
    object.activeInHierarchy_ = active;
    // Raw pointers copied first: hooks may add components or children.
    const StackCopy<Component*, 16> components(object.components_, [](const auto& c) { return c.get(); });

    if (active) {
        for (Component* c : components) {
            if (!object.activeInHierarchy_) return; // a hook deactivated it again
            if (!c->IsAlive() || (c->flags_ & Component::kDestroyed)) continue;
            WakeComponent(*c);
            if (c->enabled_ && object.activeInHierarchy_) EnableComponent(*c);
        }
    } else {
        for (Component* c : components) {
            DisableComponent(*c);
            scheduler_.StopAll(*c); // deactivation ends tasks; disabling a component does not
        }
    }
    // Copied only now, so children added by the hooks above are included.
    const StackCopy<Transform*, 24> children(object.transform().children(), [](Transform* t) { return t; });
    for (Transform* child : children) {
        GameObject& go = child->gameObject();
        if (!go.IsAlive()) continue;
        // The parent's flag is read for each child: if one child's hook deactivates the parent,
        // the remaining children are not switched on.
        SetActiveInHierarchy(go, active && go.activeSelf_ && object.activeInHierarchy_);
    }
}

void World::WakeComponent(Component& c) {
    if (c.flags_ & Component::kAwoken) return;
    // Set before the call, so Awake runs once even if it leads back here.
    c.flags_ |= Component::kAwoken;
    c.Awake();
}

void World::EnableComponent(Component& c) {
    if (c.flags_ & (Component::kEnabledCalled | Component::kDestroyed)) return;
    c.flags_ |= Component::kEnabledCalled;
    // The lists are joined before OnEnable, so a component that disables itself in that hook is
    // found and taken out again by DisableComponent.
    if (c.flags_ & Component::kWantsUpdate) updateList_.push_back(&c);
    if (c.flags_ & Component::kWantsLateUpdate) lateUpdateList_.push_back(&c);
    if (c.flags_ & Component::kWantsFixedUpdate) fixedUpdateList_.push_back(&c);
    // Start is queued once in a component's life; enabling it again later skips this.
    if (!(c.flags_ & (Component::kStarted | Component::kStartPending))) {
        c.flags_ |= Component::kStartPending;
        pendingStarts_.push_back(&c);
    }
    c.OnEnable();
}

void World::DisableComponent(Component& c) {
    if (!(c.flags_ & Component::kEnabledCalled)) return;
    c.flags_ &= ~Component::kEnabledCalled;
    RemoveFrom(updateList_, &c);
    RemoveFrom(lateUpdateList_, &c);
    RemoveFrom(fixedUpdateList_, &c);
    if (c.flags_ & Component::kStartPending) {
        c.flags_ &= ~Component::kStartPending;
        // Erasing is possible here because RunPendingStarts walks a list it has swapped out, not
        // this one.
        std::erase(pendingStarts_, &c);
    }
    c.OnDisable();
}

void World::AddedComponent(Component& c) {
    GameObject& go = c.gameObject();
    // On an inactive object the component stays asleep until the object is activated.
    if (!go.activeInHierarchy_) return;
    WakeComponent(c);
    if (c.enabled_ && go.activeInHierarchy_) EnableComponent(c);
}

// --- destruction ---

void World::Destroy(GameObject& object) {
    if (object.destroyQueued_ || !object.IsAlive()) return;
    // The whole hierarchy is on its way out: none of it runs per-frame work any more.
    std::vector<GameObject*> hierarchy;
    object.CollectHierarchy(hierarchy, true);
    // Marking the descendants also makes a later Destroy of one of them return early, so it needs
    // no queue entry of its own.
    for (GameObject* go : hierarchy) go->destroyQueued_ = true;
    destroyQueue_.emplace_back(&object);
}

void World::Destroy(Component& component) {
    if (&component == &component.gameObject().transform()) {
        Log::Warning("a transform cannot be destroyed without its game object");
        return;
    }
    if (component.flags_ & Component::kDestroyQueued) return;
    component.flags_ |= Component::kDestroyQueued;
    destroyComponentQueue_.emplace_back(&component);
}

void World::DestroyImmediate(GameObject& object) {
    if (object.IsAlive()) DestroyHierarchyNow(object);
}

void World::DestroyHierarchyNow(GameObject& object) {
    // OnDisable runs across the whole hierarchy before the first OnDestroy. The objects are
    // collected afterwards, so children added by those hooks are destroyed too.
    SetActiveInHierarchy(object, false);
    std::vector<GameObject*> hierarchy;
    object.CollectHierarchy(hierarchy, true);
    for (GameObject* go : hierarchy)
        for (const auto& c : go->components_) {
            scheduler_.StopAll(*c);
            scheduler_.CancelInvoke(*c);
            tweens_.Kill(*c);
            // OnDestroy is paired with Awake: a component that never woke is only flagged. The
            // flag is set before the hook, so nested destruction cannot call it twice.
            if ((c->flags_ & Component::kAwoken) && !(c->flags_ & Component::kDestroyed)) {
                c->flags_ |= Component::kDestroyed;
                c->OnDestroy();
            }
            c->flags_ |= Component::kDestroyed;
        }
    object.transform().DetachFromParent();
    // Children before parents in the graveyard does not matter: nothing runs there any more.
    for (GameObject* go : hierarchy) {
        // Lifelines are cut only after every OnDestroy of the hierarchy has run.
        for (const auto& c : go->components_) c->CutLifeline();
        go->CutLifeline();
        if (auto owned = go->scene().Release(*go)) graveyard_.push_back(std::move(owned));
    }
}

void World::DestroyComponentNow(Component& c) {
    DisableComponent(c);
    scheduler_.StopAll(c);
    scheduler_.CancelInvoke(c);
    tweens_.Kill(c);
    if ((c.flags_ & Component::kAwoken) && !(c.flags_ & Component::kDestroyed)) {
        c.flags_ |= Component::kDestroyed;
        c.OnDestroy();
    }
    c.flags_ |= Component::kDestroyed;
    c.CutLifeline();
    auto& list = c.gameObject().components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        // Moved to the graveyard rather than freed, because a caller further up may still hold a
        // pointer to the component.
        componentGraveyard_.push_back(std::move(*it));
        list.erase(it);
    }
}

void World::CarryOutDestruction() {
    // OnDestroy may ask for more destruction; carry that out in the same pass.
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        // Each queue is moved out before it is walked, since hooks may add to the member. The
        // outer loop picks up those additions.
        auto components = std::move(destroyComponentQueue_);
        destroyComponentQueue_.clear();
        // Components go before objects, so one queued on its own is taken out of its object before
        // that object is destroyed. A reference whose target is already gone yields null.
        for (auto& ref : components)
            if (Component* c = ref.get()) DestroyComponentNow(*c);
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : objects)
            if (GameObject* go = ref.get()) DestroyHierarchyNow(*go);
    }
    graveyard_.clear();
    componentGraveyard_.clear();
}

// --- look-ups ---

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& scene : scenes_)
        for (const auto& go : scene->objects())
            if (go->activeInHierarchy() && go->tag == tag) out.push_back(go.get());
    return out;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    for (const auto& scene : scenes_)
        for (const auto& go : scene->objects())
            if (go->activeInHierarchy() && go->tag == tag) return go.get();
    return nullptr;
}

GameObject* World::Find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // The roots straight from the scene's list, in its order: a bot looks things up every frame.
    for (const auto& scene : scenes_)
        for (const auto& object : scene->objects()) {
            GameObject* root = object.get();
            if (root->transform().parent() || root->name != rootName) continue;
            // For "School/Gym/Door_2" the root is "School" and "Gym/Door_2" is looked up below it.
            // If that gives no active object, the next root named "School" is tried.
            Transform* t = rest.empty() ? &root->transform() : root->transform().Find(rest);
            if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
        }
    return nullptr;
}

// --- the frame ---

void World::RunList(std::vector<Component*>& list, unsigned wantFlag, void (Component::*hook)()) {
    // The length is fixed at the start, so components enabled by a hook wait for the next pass.
    // Access is by index because those additions may reallocate the list.
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        // A component still waiting for Start is passed over but keeps its place.
        if (!c || !(c->flags_ & Component::kStarted)) continue;
        // An object on its way out (a duplicate singleton, say) runs no more per-frame work.
        if (c->gameObject().IsDestroyQueued() || (c->flags_ & Component::kDestroyQueued)) continue;
        (c->*hook)();
        // The base hook clears the flag: a component without its own hook leaves the list.
        if (list[i] == c && !(c->flags_ & wantFlag)) list[i] = nullptr;
    }
    std::erase(list, nullptr);
}

void World::RunPendingStarts() {
    // Repeats until the queue stays empty, so components enabled by a Start get their own Start in
    // the same call.
    while (!pendingStarts_.empty()) {
        std::vector<Component*> starting;
        starting.swap(pendingStarts_);
        for (Component* c : starting) {
            c->flags_ &= ~Component::kStartPending;
            // The component may have been disabled since the swap, or disabled and enabled again,
            // which queues it a second time; the started flag stops a second Start.
            if ((c->flags_ & Component::kStarted) || !(c->flags_ & Component::kEnabledCalled)) continue;
            if (c->gameObject().IsDestroyQueued() || (c->flags_ & Component::kDestroyQueued)) continue;
            c->flags_ |= Component::kStarted;
            c->Start();
        }
    }
}

void World::Step(float realSeconds) {
    clock_.BeginFrame(realSeconds);
    // Runs ahead of the fixed steps because RunList passes over components that have not started.
    RunPendingStarts();

    clock_.fixedAccumulator += clock_.deltaTime;
    // With a fixed step of 0.02, a delta of 0.05 gives two steps and carries 0.01 into the next
    // frame. The small tolerance lets a sum such as 0.0199999 count as a full step despite
    // rounding.
    while (clock_.fixedAccumulator + 1e-6 >= clock_.fixedDeltaTime) {
        clock_.fixedAccumulator -= clock_.fixedDeltaTime;
        clock_.fixedTime += clock_.fixedDeltaTime;
        clock_.inFixedStep = true;
        RunList(fixedUpdateList_, Component::kWantsFixedUpdate, &Component::FixedUpdate);
        // By index: a hook may add a system (the first audio source enabled by a trigger, say).
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep();
        clock_.inFixedStep = false;
        // Components enabled during this step are started before the next fixed step or Update.
        // Those enabled later in the frame wait for the next Step.
        RunPendingStarts();
    }

    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->PreUpdate();
    RunList(updateList_, Component::kWantsUpdate, &Component::Update);
    scheduler_.RunDue(clock_);
    tweens_.Update(clock_);
    RunList(lateUpdateList_, Component::kWantsLateUpdate, &Component::LateUpdate);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->Render();
    scheduler_.RunEndOfFrame(clock_);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->EndOfFrame();
    // Last in the frame, when none of the lists above is being walked any more and the graveyards
    // can be emptied.
    CarryOutDestruction();
}

void World::Quit() {
    // Collected first, because a quit hook may create or destroy objects and so change the lists
    // that ForEachComponent walks.
    std::vector<Component*> all;
    ForEachComponent(true, [&](Component& c) {
        all.push_back(&c);
        return true;
    });
    for (Component* c : all)
        if (c->IsAlive() && (c->flags_ & Component::kAwoken)) c->OnApplicationQuit();
    quitRequested_ = true;
}

void World::SetApplicationPaused(bool paused) {
    std::vector<Component*> all;
    ForEachComponent(false, [&](Component& c) {
        all.push_back(&c);
        return true;
    });
    // The state is checked again just before each call, since an earlier hook may have disabled or
    // destroyed the component.
    for (Component* c : all)
        if (c->IsAlive() && c->isActiveAndEnabled()) c->OnApplicationPause(paused);
}

std::size_t World::updateListSize() const {
    // Counts only non-null entries, because disabled components leave nulls behind until RunList
    // compacts the list.
    return static_cast<std::size_t>(std::count_if(updateList_.begin(), updateList_.end(), [](auto* c) { return c; }));
}

} // namespace hp
