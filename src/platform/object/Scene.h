#pragma once
// Scene: a set of game objects loaded together. The world keeps one persistent scene for the objects
// that survive scene loads.

#include "platform/object/GameObject.h"

#include <memory>
#include <string>
#include <vector>

namespace hp {

class World;

class Scene {
public:
    Scene(World& world, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; } ///< -1 for scenes not in the build list
    World& world() const { return *world_; }
    bool isLoaded() const { return loaded_; }

    /// A new empty object at the origin, active, as a root of this scene (or a child of `parent`).
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    /// A new object that stays inactive and asleep until Activate; used by loaders to set fields first.
    GameObject& CreateDormantGameObject(std::string name, Transform* parent = nullptr);

    std::vector<GameObject*> GetRootGameObjects() const;
    /// Every object of the scene, in creation order.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

private:
    friend class World;
    friend class Transform;
    GameObject& Adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Release(GameObject& object);

    World* world_;
    std::string name_;
    int buildIndex_;
    bool loaded_ = true;
    std::vector<std::unique_ptr<GameObject>> objects_;
};

} // namespace hp
