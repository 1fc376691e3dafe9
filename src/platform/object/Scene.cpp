/*
 * Owns the scene's game objects in one flat list, children beside their parents, while the tree
 * itself lives in the transforms. A new object is adopted, marked dormant and parented before the
 * world may activate it.
 */
#include "platform/object/Scene.h"

#include "platform/object/World.h"

#include <algorithm>

namespace hp {

Scene::Scene(World& world, std::string name, int buildIndex)
    : world_(&world), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

GameObject& Scene::CreateDormantGameObject(std::string name, Transform* parent) {
    GameObject& go = Adopt(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
    go.dormant_ = true;
    if (parent) go.transform().SetParent(parent, false);
    return go;
}

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
    GameObject& go = CreateDormantGameObject(std::move(name), parent);
    // The parent is already set, so activation sees the object's final place in the hierarchy.
    world_->Activate(go);
    return go;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& go : objects_)
        if (!go->transform().parent()) roots.push_back(go.get());
    return roots;
}

GameObject& Scene::Adopt(std::unique_ptr<GameObject> object) {
    object->scene_ = this;
    objects_.push_back(std::move(object));
    return *objects_.back();
}

std::unique_ptr<GameObject> Scene::Release(GameObject& object) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& p) { return p.get() == &object; });
    if (it == objects_.end()) return nullptr;
    // Ownership is moved out before the erase, which would otherwise destroy the object. Its
    // scene_ still names this scene until another one adopts it.
    std::unique_ptr<GameObject> owned = std::move(*it);
    objects_.erase(it);
    return owned;
}

} // namespace hp
