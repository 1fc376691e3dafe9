// The level's HUD drawn once: the UI's share of a windowed frame (the walk of the interface objects, their
// text laid out, the quads written for the GPU) on a 1280 x 720 screen, with the level scene loaded and
// the level under way. The cameras are switched off for the measured frames, so that the render system
// draws the UI and nothing else; the counting backend does all the frame's work but the GPU's.
// Counters read by FrameBench's FigureReporter: ui_frame_us.

#include "persistence/GameData.h"
#include "platform/app/Application.h"
#include "platform/app/Random.h"
#include "platform/app/SceneManager.h"
#include "platform/audio/Synth.h"
#include "platform/content/Template.h"
#include "platform/object/World.h"
#include "platform/render/Render.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/detail/Backend.h"
#include "platform/ui/EventSystem.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void BM_LevelHud(benchmark::State& state) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("hallpass-hud-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    hp::Random::InitState(1);
    hp::Application::SetPersistentDataPath(folder.string());
    hp::GameData::Reset();
    {
        hp::World world;
        hp::RenderSystem& render = hp::RenderSystem::Of(world);
        render.SetBackend(hp::CreateCountingRenderBackend());
        render.SetScreenSize(1280, 720);
        hp::EventSystem::Of(world).SetScreenSize({1280.f, 720.f});
        if (!hp::Synth::LoadBank(hp::ContentRoot()) || !hp::SceneManager::Of(world).LoadScene(2)) {
            state.SkipWithError("the level scene did not load");
            return;
        }
        for (int i = 0; i < 300; ++i) world.Step(1.f / 60.f); // the level started, its HUD up
        for (hp::Camera* camera : world.FindObjectsOfType<hp::Camera>()) camera->SetEnabled(false);
        render.Render();
        for (auto _ : state) render.Render();
        state.counters["ui_quads"] = render.ui().quadCount();
        state.counters["ui_frame_us"] = benchmark::Counter(
            static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    std::filesystem::remove_all(folder);
    hp::GameData::Reset();
}
BENCHMARK(BM_LevelHud)->Unit(benchmark::kMicrosecond);

} // namespace
