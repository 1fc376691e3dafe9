// The level loaded from the menu as a windowed run loads it: the menu scene up, then the level scene
// asked for asynchronously and stepped frame by frame on the counting backend (all of a frame's work
// but the GPU's) until the level has run its first frame. A windowed frame lasts at least one refresh
// (60 Hz) under vsync, so the load's length is the sum of max(frame's work, 16.7 ms); the longest frame
// is the worst stall the player sees. The frames wait out their refresh, as the swap does. Paced by time (8 ms of work a frame, the navigation mesh on a
// worker), as windowed runs load, and by count (64 objects a frame, the mesh within the switching
// frame), as headless and fixed-step runs do.
// Counters read by FrameBench's FigureReporter: level_load_ms_windowed, load_longest_frame_ms and the
// same with _by_count.

#include "persistence/GameData.h"
#include "platform/app/Application.h"
#include "platform/app/Random.h"
#include "platform/app/SceneManager.h"
#include "platform/audio/Synth.h"
#include "platform/content/Template.h"
#include "platform/object/World.h"
#include "platform/render/Render.h"
#include "platform/render/detail/Backend.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kMenuScene = 1;
constexpr int kLevelScene = 2;
constexpr double kRefreshMs = 1000.0 / 60.0;

void BM_LevelLoad(benchmark::State& state) {
    const float budgetMs = static_cast<float>(state.range(0));
    const auto folder =
        std::filesystem::temp_directory_path() / ("hallpass-load-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    double loadMs = 0.0, longestMs = 0.0;
    for (auto _ : state) {
        hp::Random::InitState(1);
        hp::Application::SetPersistentDataPath(folder.string());
        hp::Application::SetHeadless(false);
        hp::GameData::Reset();
        hp::World world;
        hp::RenderSystem& render = hp::RenderSystem::Of(world);
        render.SetBackend(hp::CreateCountingRenderBackend());
        render.SetScreenSize(1280, 720);
        hp::SceneManager& scenes = hp::SceneManager::Of(world);
        scenes.loadFrameBudgetMs = budgetMs;
        if (!hp::Synth::LoadBank(hp::ContentRoot()) || !scenes.LoadScene(kMenuScene)) {
            state.SkipWithError("the menu scene did not load");
            break;
        }
        for (int i = 0; i < 30; ++i) world.Step(1.f / 60.f);
        auto op = scenes.LoadSceneAsync(kLevelScene);
        loadMs = longestMs = 0.0;
        // The frames of the load, and the level's first frame (every Start of its objects).
        bool done = false;
        for (int frame = 0; frame < 2000 && !done; ++frame) {
            done = op->isDone();
            const auto t0 = std::chrono::steady_clock::now();
            world.Step(1.f / 60.f);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            loadMs += std::max(ms, kRefreshMs);
            longestMs = std::max(longestMs, ms);
            // The swap waits for the screen's refresh; a worker of the load goes on meanwhile.
            std::this_thread::sleep_until(t0 + std::chrono::duration<double, std::milli>(kRefreshMs));
        }
        if (!done || op->failed()) {
            const std::string why = "the level scene did not load: " +
                                    (op->failed() ? op->error() : std::string("still loading after 2000 frames"));
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetIterationTime(loadMs * 1e-3);
    }
    std::filesystem::remove_all(folder);
    hp::GameData::Reset();
    hp::Application::SetHeadless(true);
    const std::string suffix = budgetMs > 0.f ? "" : "_by_count";
    state.counters["level_load_ms_windowed" + suffix] = loadMs;
    state.counters["load_longest_frame_ms" + suffix] = longestMs;
}
BENCHMARK(BM_LevelLoad)->Arg(8)->Arg(0)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
