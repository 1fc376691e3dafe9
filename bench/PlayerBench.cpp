// The player's idle frame: the state machine's per-frame work (the nearest of 40 targets, the attack and
// the dismember buttons commanded, four buttons listening), 10,000 frames in a row, and how many heap
// allocations that frame makes. The program's operator new counts every allocation; only the ones made
// inside the measured frames are reported (Allocations.h).
// Counters read by FrameBench's FigureReporter: player_idle_ns_per_frame, player_idle_allocs_per_frame.

#include "Allocations.h"

#include "platform/app/Log.h"
#include "platform/content/Template.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/ui/Canvas.h"
#include "player/PlayerController.h"
#include "player/PlayerStates.h"
#include "player/Targeter.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace {

constexpr int kFrames = 10000;
constexpr int kTargets = 40;

void BM_PlayerIdleFrames(benchmark::State& state) {
    const std::size_t setUpStart = bench::Allocations();
    hp::World world;
    hp::GameObject* player = hp::Template("Player").Instantiate(hp::Vector3(0.f), hp::math::Identity);
    hp::GameObject& canvas = world.CreateGameObject("Canvas");
    canvas.AddComponent<hp::Canvas>();
    for (const char* name : {"AttackButton", "DismemberBodyButton", "PutDownBodyButton", "PutDownBagButton"})
        hp::Template(name).Instantiate(&canvas.transform());
    if (!player) {
        state.SkipWithError("no player template");
        return;
    }
    auto* controller = player->GetComponent<hp::PlayerController>();
    auto* targeter = player->GetComponent<hp::Targeter>();
    for (int i = 0; i < kTargets; ++i) {
        hp::GameObject& target = world.CreateGameObject("Target");
        target.transform().SetPosition({static_cast<float>(i % 8) * 2.f - 7.f, 0.f, static_cast<float>(i / 8) * 2.f + 1.f});
        targeter->AddTargetToList(&target);
    }
    hp::GameObject& body = world.CreateGameObject("Body");
    body.transform().SetPosition({0.5f, 0.f, 0.5f});
    world.Step(1.f / 60.f); // the first frame enters idle
    controller->SetClosestBody(&body);
    if (!dynamic_cast<hp::PlayerIdleState*>(controller->currentState())) {
        state.SkipWithError("the player is not idle");
        return;
    }

    // Shown in the table, to see that the count works: setting the scene up allocates plenty.
    state.counters["set_up_allocations"] =
        static_cast<double>(bench::Allocations() - setUpStart);

    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = bench::Allocations();
        for (int f = 0; f < kFrames; ++f) controller->Update();
        allocations += bench::Allocations() - before;
        benchmark::DoNotOptimize(controller->Target());
    }
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    state.counters["player_idle_ns_per_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["player_idle_allocs_per_frame"] = static_cast<double>(allocations) / frames;
}
BENCHMARK(BM_PlayerIdleFrames)->Unit(benchmark::kMillisecond);

} // namespace
