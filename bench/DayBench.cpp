// A whole school day headless, as `hallpass --headless --level N --frames 129875` plays it: the sound bank
// and the level scene loaded, the level started, and 129,875 frames of 1/60 s (7:00 to 19:00 of the
// level's clock) with nobody at the controls, on the null backend of headless runs. One run per level;
// the figure is the wall-clock time of the whole day, loading included. Level 10's day also counts the
// heap allocations of every frame of steady play, from 10 s on (Allocations.h): the median, the mean and
// the worst frame.
// Counters read by FrameBench's FigureReporter: day_headless_s_level_N, allocations_per_frame_level_10_*.

#include "Allocations.h"

#include "persistence/GameData.h"
#include "platform/app/Application.h"
#include "platform/app/Random.h"
#include "platform/app/SceneManager.h"
#include "platform/audio/Synth.h"
#include "platform/content/Template.h"
#include "platform/object/World.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr long kDayFrames = 129875;
constexpr float kFrame = 1.f / 60.f;
constexpr int kLevelScene = 2;
/// Allocations are counted from here on (10 s): the level started 2 s in, and its people are under way.
constexpr long kSettledFrame = 600;

void BM_HeadlessDay(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0)); // 0 to 9, as --level takes it
    const bool countAllocations = level == 9;
    const auto folder =
        std::filesystem::temp_directory_path() / ("hallpass-day-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::vector<std::uint32_t> perFrame;
    perFrame.reserve(kDayFrames);
    double seconds = 0.0;
    for (auto _ : state) {
        // What hallpass --headless --level N does before its first frame.
        hp::Random::InitState(1);
        hp::Application::SetPersistentDataPath(folder.string());
        hp::Application::SetHeadless(true);
        hp::GameData::Reset();
        hp::GameData::currentLevel = level;
        hp::GameData::Set(hp::GameData::level, level);
        const auto t0 = std::chrono::steady_clock::now();
        {
            hp::World world;
            // Headless, the bank holds the clips' lengths only, as the game's headless runs make it.
            if (!hp::Synth::LoadBank(hp::ContentRoot(), true) ||
                !hp::SceneManager::Of(world).LoadScene(kLevelScene)) {
                state.SkipWithError("the level scene did not load");
                break;
            }
            for (long frame = 0; frame < kDayFrames; ++frame) {
                const bool counted = countAllocations && frame >= kSettledFrame;
                bench::TraceAllocations(counted);
                const std::size_t before = bench::Allocations();
                world.Step(kFrame);
                if (counted) perFrame.push_back(static_cast<std::uint32_t>(bench::Allocations() - before));
            }
            bench::TraceAllocations(false);
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove_all(folder);
    hp::GameData::Reset();
    state.counters["day_headless_s_level_" + std::to_string(level + 1)] = seconds;
    if (!perFrame.empty()) {
        double total = 0.0;
        for (std::uint32_t n : perFrame) total += n;
        std::sort(perFrame.begin(), perFrame.end());
        state.counters["allocations_per_frame_level_10_median"] = perFrame[perFrame.size() / 2];
        state.counters["allocations_per_frame_level_10_max"] = perFrame.back();
        state.counters["allocations_per_frame_level_10_mean"] = total / static_cast<double>(perFrame.size());
    }
}
BENCHMARK(BM_HeadlessDay)->Arg(0)->Arg(9)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
