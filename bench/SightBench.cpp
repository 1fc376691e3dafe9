// Sight costs: a whole frame of students watching in a walled floor of rooms, for 40 and for 200 of them.
// Each student has its StudentEnemyVision (a tick every 0.025 s) and the StudentVisionCone its template
// makes (two levels of 61 rays every 0.1 s); the player walks the floor as their target.
// Counters read by FrameBench's FigureReporter: sight_ms_per_frame_<count>, sight_200_vs_40.

#include "npc/AnimationManager.h"
#include "npc/Student.h"
#include "perception/EnemyVision.h"
#include "perception/PlayerVisionTarget.h"
#include "perception/VisionCone.h"
#include "platform/anim/Animator.h"
#include "platform/app/Log.h"
#include "platform/content/Template.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/detail/Backend.h"
#include "player/PlayerController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

using hp::Vector3;

/// A small fixed random sequence, so that every run places the same students.
struct Lcg {
    std::uint32_t state = 9191;
    float Next() { // 0 to 1
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

constexpr int kRooms = 8;     // rooms along each side of the floor
constexpr float kRoom = 8.f;  // metres
constexpr float kDoor = 1.6f; // a door in the middle of every inner wall

void Wall(hp::World& world, const Vector3& centre, const Vector3& size) {
    static const int wall = hp::LayerMask::NameToLayer("Wall");
    hp::GameObject& go = world.CreateGameObject("Wall");
    go.layer = wall;
    go.transform().SetPosition(centre);
    go.AddComponent<hp::BoxCollider>()->SetSize(size);
}

/// 64 rooms of 8 m x 8 m in a 64 m square, walls 3 m high with a door in each inner wall: every room
/// opens onto its neighbours, so cones reach through doors and stop on walls.
void BuildFloor(hp::World& world) {
    constexpr float half = (kRoom - kDoor) * 0.5f;
    for (int i = 0; i <= kRooms; ++i) {
        const float at = i * kRoom;
        const bool outer = i == 0 || i == kRooms;
        for (int j = 0; j < kRooms; ++j) {
            const float mid = j * kRoom + kRoom * 0.5f;
            if (outer) {
                Wall(world, {mid, 1.5f, at}, {kRoom, 3.f, 0.2f});
                Wall(world, {at, 1.5f, mid}, {0.2f, 3.f, kRoom});
                continue;
            }
            for (float sign : {-1.f, 1.f}) {
                const float piece = mid + sign * (kDoor + half) * 0.5f;
                Wall(world, {piece, 1.5f, at}, {half, 3.f, 0.2f});
                Wall(world, {at, 1.5f, piece}, {0.2f, 3.f, half});
            }
        }
    }
}

/// A student as its template makes it: animator, capsule, character, sight with an eye 1.6 m up, and the
/// student cone made by the sight on its first frame.
void AddStudent(hp::World& world, const Vector3& at, float yaw) {
    hp::GameObject& go = world.CreateGameObject("Student");
    go.tag = "Enemy";
    go.layer = hp::LayerMask::NameToLayer("Character");
    go.transform().SetPosition(at);
    go.transform().SetEulerAngles({0.f, yaw, 0.f});
    go.AddComponent<hp::Animator>()->SetController("Student");
    go.AddComponent<hp::CapsuleCollider>()->SetCenter({0.f, 0.9f, 0.f});
    go.AddComponent<hp::Student>();
    go.AddComponent<hp::AnimationManager>();
    auto* vision = go.AddComponent<hp::StudentEnemyVision>();
    hp::GameObject& eye = world.CreateGameObject("Eye", &go.transform());
    eye.transform().SetLocalPosition({0.f, 1.6f, 0.15f});
    vision->eye = &eye.transform();
    vision->vision_template = hp::Template("StudentVisionCone");
}

/// The player with its sight target, walking round the middle of the floor.
class Stroll : public hp::Component {
public:
    float t = 0.f;
    void Update() override {
        t += 1.f / 60.f;
        const float r = kRooms * kRoom * 0.3f, c = kRooms * kRoom * 0.5f;
        transform().SetPosition({c + r * std::cos(t * 0.2f), 0.f, c + r * std::sin(t * 0.2f)});
    }
};

void AddPlayer(hp::World& world) {
    hp::GameObject& root = world.CreateGameObject("Player");
    root.tag = "Player";
    root.AddComponent<hp::PlayerController>();
    root.AddComponent<Stroll>();
    hp::GameObject& sight = world.CreateGameObject("SightTarget", &root.transform());
    sight.tag = "Player";
    sight.transform().SetLocalPosition({0.f, 0.9f, 0.f});
    sight.AddComponent<hp::BoxCollider>()->SetSize({0.6f, 1.8f, 0.6f});
    sight.AddComponent<hp::PlayerVisionTarget>();
}

double& MsPerFrameOf40() {
    static double ms = 0.0;
    return ms;
}

void BM_SightFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    hp::World world;
    // As in a window: the null backend of headless runs would spare the cones their rays.
    hp::RenderSystem::Of(world).SetBackend(hp::CreateCountingRenderBackend());
    BuildFloor(world);
    AddPlayer(world);
    Lcg random;
    constexpr float side = kRooms * kRoom;
    for (int i = 0; i < count; ++i)
        AddStudent(world, {random.Range(1.f, side - 1.f), 0.f, random.Range(1.f, side - 1.f)},
                   random.Range(0.f, 360.f));
    constexpr float kFrame = 1.f / 60.f;
    for (int i = 0; i < 60; ++i)
        world.Step(kFrame); // cones made, meshes built, first delays spent
    if (!world.FindObjectOfType<hp::VisionCone>()) return state.SkipWithError("no cone was made");

    using Clock = std::chrono::steady_clock;
    Clock::duration spent{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        world.Step(kFrame);
        spent += Clock::now() - t0;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(spent).count() / static_cast<double>(state.iterations());
    state.counters["sight_ms_per_frame_" + std::to_string(count)] = ms;
    if (count == 40) MsPerFrameOf40() = ms;
    if (count == 200 && MsPerFrameOf40() > 0.0) state.counters["sight_200_vs_40"] = ms / MsPerFrameOf40();
}
BENCHMARK(BM_SightFrame)->Arg(40)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
