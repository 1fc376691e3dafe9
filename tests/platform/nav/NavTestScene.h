#pragma once
// A small level for navigation tests: a 20 m x 20 m floor at height 0 under a "Level" object, with a
// wall across z = 0 that has a door gap centred on x = 0.

#include "platform/nav/NavMeshAgent.h"
#include "support/TestWorld.h"

#include <functional>
#include <string>

namespace hp::test {

class NavTestScene {
public:
    static constexpr float kWallHeight = 3.f;

    NavTestScene() : level(tw.Create("Level")) {}

    GameObject& Child(std::string name, const Vector3& position) {
        GameObject& go = tw.Create(std::move(name), &level.transform());
        go.transform().SetPosition(position);
        return go;
    }
    NavFloor& Floor(std::string name, const Vector3& position, const Vector3& size) {
        auto* floor = Child(std::move(name), position).AddComponent<NavFloor>();
        floor->size = size;
        return *floor;
    }
    NavObstacle& Obstacle(std::string name, const Vector3& position, const Vector3& size) {
        auto* obstacle = Child(std::move(name), position).AddComponent<NavObstacle>();
        obstacle->size = size;
        return *obstacle;
    }
    NavArea& Area(std::string name, std::string area, const Vector3& position, const Vector3& size) {
        auto* volume = Child(std::move(name), position).AddComponent<NavArea>();
        volume->area = std::move(area);
        volume->size = size;
        return *volume;
    }
    /// The floor and the wall with its door; walls are 0.2 m thick.
    void FloorWithDoor(float doorWidth) {
        Floor("Floor", {0.f, 0.f, 0.f}, {20.f, 0.f, 20.f});
        const float half = doorWidth * 0.5f, length = 10.f - half;
        Obstacle("WallWest", {-half - length * 0.5f, kWallHeight * 0.5f, 0.f}, {length, kWallHeight, 0.2f});
        Obstacle("WallEast", {half + length * 0.5f, kWallHeight * 0.5f, 0.f}, {length, kWallHeight, 0.2f});
    }
    std::string Build() { return NavMesh::Build(tw.world.activeScene()); }

    NavMeshAgent& Agent(std::string name, const Vector3& position) {
        GameObject& go = tw.Create(std::move(name));
        go.transform().SetPosition(position);
        return *go.AddComponent<NavMeshAgent>();
    }

    /// Steps frames until `done` holds, at most `maxFrames`; true when it held.
    bool StepUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            tw.Step();
        }
        return done();
    }

    TestWorld tw;
    GameObject& level;
};

inline float Flat(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

} // namespace hp::test
