/*
 * Builds a game object around its transform and reports activity changes and added components to
 * the world, which carries out their effects.
 */
#include "platform/object/GameObject.h"

#include "platform/object/Scene.h"
#include "platform/object/World.h"

namespace hp {

GameObject::GameObject(Scene& scene, std::string objectName) : name(std::move(objectName)), scene_(&scene) {
    auto transform = std::make_unique<Transform>();
    transform->gameObject_ = this;
    transform_ = transform.get();
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

World& GameObject::world() const { return scene_->world(); }

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A dormant object just records its own flag.
    if (dormant_) return;
    const Transform* parent = transform_->parent();
    // A root counts as having an active parent. Switching on a child of an inactive parent passes
    // false to the world.
    const bool parentActive = !parent || parent->gameObject().activeInHierarchy();
    world().SetActiveInHierarchy(*this, active && parentActive);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    // The component is linked and listed first, so the world can already find it through this
    // object.
    world().AddedComponent(*c);
    return c;
}

void GameObject::CollectHierarchy(std::vector<GameObject*>& out, bool includeInactive) const {
    // An inactive object ends the walk for its whole subtree.
    if (!includeInactive && !activeInHierarchy_) return;
    out.push_back(const_cast<GameObject*>(this));
    for (Transform* child : transform_->children()) child->gameObject().CollectHierarchy(out, includeInactive);
}

} // namespace hp
