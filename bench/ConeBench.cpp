// Vision cone costs: one refresh of a student's cone as the game makes it (its template: 30 degrees, range
// 10, two levels, 61 rays each, so 122 ray casts) in a school room of 200 boxes, walls and furniture.
// Counters read by FrameBench's FigureReporter: us_per_cone_refresh.

#include "perception/EnemyVision.h"
#include "perception/VisionCone.h"
#include "platform/app/Log.h"
#include "platform/content/Template.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/detail/Backend.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

/// A small fixed random sequence, so that every run builds the same room.
struct Lcg {
    std::uint32_t state = 4242;
    float Next() { // 0 to 1
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

void AddBox(hp::World& world, int layer, const hp::Vector3& at, float yaw, const hp::Vector3& size) {
    hp::GameObject& go = world.CreateGameObject("Box");
    go.layer = layer;
    go.transform().SetPosition(at);
    go.transform().SetEulerAngles({0.f, yaw, 0.f});
    go.AddComponent<hp::BoxCollider>()->SetSize(size);
}

/// A 30 m x 20 m room: its four walls, 46 partition walls, and 150 desks, chairs and lockers.
void BuildRoom(hp::World& world, Lcg& random) {
    const int wall = hp::LayerMask::NameToLayer("Wall"), obstacle = hp::LayerMask::NameToLayer("Obstacle");
    AddBox(world, wall, {15.f, 1.5f, 0.f}, 0.f, {30.f, 3.f, 0.2f});
    AddBox(world, wall, {15.f, 1.5f, 20.f}, 0.f, {30.f, 3.f, 0.2f});
    AddBox(world, wall, {0.f, 1.5f, 10.f}, 0.f, {0.2f, 3.f, 20.f});
    AddBox(world, wall, {30.f, 1.5f, 10.f}, 0.f, {0.2f, 3.f, 20.f});
    for (int i = 0; i < 46; ++i)
        AddBox(world, wall, {random.Range(1.f, 29.f), 1.5f, random.Range(1.f, 19.f)},
               random.Range(0.f, 180.f), {random.Range(1.f, 4.f), 3.f, 0.2f});
    for (int i = 0; i < 150; ++i)
        AddBox(world, obstacle, {random.Range(1.f, 29.f), 0.5f, random.Range(1.f, 19.f)},
               random.Range(0.f, 180.f),
               {random.Range(0.5f, 1.5f), random.Range(0.8f, 2.f), random.Range(0.5f, 1.2f)});
}

/// Students standing about the room, each with its eye and its cone from the game's template.
std::vector<hp::VisionCone*> PlaceWatchers(hp::World& world, int count, Lcg& random) {
    std::vector<hp::VisionCone*> cones;
    for (int i = 0; i < count; ++i) {
        hp::GameObject& student = world.CreateGameObject("Student");
        student.layer = hp::LayerMask::NameToLayer("Character");
        student.transform().SetPosition({random.Range(2.f, 28.f), 0.f, random.Range(2.f, 18.f)});
        student.transform().SetEulerAngles({0.f, random.Range(0.f, 360.f), 0.f});
        student.AddComponent<hp::CapsuleCollider>()->SetCenter({0.f, 0.9f, 0.f});
        auto* vision = student.AddComponent<hp::EnemyVision>();
        hp::GameObject& eye = world.CreateGameObject("Eye", &student.transform());
        eye.transform().SetLocalPosition({0.f, 1.6f, 0.15f});
        vision->eye = &eye.transform();
        // As the watcher makes its cone.
        hp::GameObject* go =
            hp::Template("StudentVisionCone").Instantiate(eye.transform().position(), hp::math::Identity);
        if (!go) return {};
        auto* cone = go->GetComponent<hp::VisionCone>();
        go->transform().SetParent(&student.transform());
        cone->target = vision;
        cones.push_back(cone);
    }
    return cones;
}

void BM_ConeRefresh(benchmark::State& state) {
    constexpr int kWatchers = 20;
    hp::World world;
    // A window's run: the null backend of headless runs would spare every cone its rays.
    hp::RenderSystem::Of(world).SetBackend(hp::CreateCountingRenderBackend());
    Lcg random;
    BuildRoom(world, random);
    const std::vector<hp::VisionCone*> cones = PlaceWatchers(world, kWatchers, random);
    if (cones.empty()) {
        state.SkipWithError("the StudentVisionCone template did not load");
        return;
    }
    for (int i = 0; i < 60; ++i)
        world.Step(1.f / 60.f); // the meshes are built and the room's colliders come to rest
    std::size_t next = 0;
    for (auto _ : state) {
        cones[next]->ProcessVision();
        next = (next + 1) % cones.size();
    }
    state.counters["us_per_cone_refresh"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rays_per_refresh"] = 2.0 * cones[0]->RayCount();
}
BENCHMARK(BM_ConeRefresh)->Unit(benchmark::kMicrosecond);

} // namespace
