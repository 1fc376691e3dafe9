// Draw calls of day 10 as a window would draw it at each quality level: the day played headless (the null
// backend, as fast as a headless run), and every 100 s of game time one frame drawn on the counting
// backend (every draw a GL frame would make, shadow pass included) at each quality level, on a 1280 x 720
// screen. The figure is the most of any sampled frame, with its shadow-pass share beside it.
// Counters read by FrameBench's FigureReporter: draw_calls_level_10_quality_N, shadow_draw_calls_...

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
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr long kDayFrames = 129875;
constexpr long kSampleEvery = 6000;
constexpr int kDay10 = 9;

void BM_DrawCallsDay10(benchmark::State& state) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("hallpass-draws-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    int most[3] = {}, mostShadow[3] = {};
    for (auto _ : state) {
        hp::Random::InitState(1);
        hp::Application::SetPersistentDataPath(folder.string());
        hp::Application::SetHeadless(true);
        hp::GameData::Reset();
        hp::GameData::currentLevel = kDay10;
        hp::GameData::Set(hp::GameData::level, kDay10);
        hp::World world;
        hp::RenderSystem& render = hp::RenderSystem::Of(world);
        render.SetScreenSize(1280, 720);
        if (!hp::Synth::LoadBank(hp::ContentRoot(), true) ||
            !hp::SceneManager::Of(world).LoadScene(2)) {
            state.SkipWithError("the level scene did not load");
            break;
        }
        for (long frame = 1; frame <= kDayFrames; ++frame) {
            world.Step(1.f / 60.f);
            if (frame % kSampleEvery) continue;
            render.SetBackend(hp::CreateCountingRenderBackend());
            for (int quality = 0; quality < 3; ++quality) {
                hp::QualitySettings::SetQualityLevel(quality);
                render.Render();
                most[quality] = std::max(most[quality], render.stats().drawCalls);
                mostShadow[quality] = std::max(mostShadow[quality], render.stats().shadowDrawCalls);
            }
            hp::QualitySettings::SetQualityLevel(1);
            render.SetBackend(nullptr);
        }
    }
    std::filesystem::remove_all(folder);
    hp::GameData::Reset();
    for (int quality = 0; quality < 3; ++quality) {
        state.counters["draw_calls_level_10_quality_" + std::to_string(quality)] = most[quality];
        state.counters["shadow_draw_calls_level_10_quality_" + std::to_string(quality)] = mostShadow[quality];
    }
}
BENCHMARK(BM_DrawCallsDay10)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
