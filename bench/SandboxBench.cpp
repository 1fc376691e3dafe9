// The sandbox wing from content, as the game loads it: draw calls and CPU time of one whole frame
// (the world step, drawing included) at each quality level, on the counting backend.
// Counters read by FrameBench's FigureReporter: sandbox_draw_calls_quality_N, sandbox_frame_ms_quality_N.

#include "platform/app/SceneManager.h"
#include "platform/audio/Synth.h"
#include "platform/content/Template.h"
#include "platform/render/Render.h"
#include "platform/render/detail/Backend.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kSandbox = 5;

void BM_SandboxFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    hp::QualitySettings::SetQualityLevel(level);
    hp::World world;
    hp::RenderSystem& render = hp::RenderSystem::Of(world);
    render.SetBackend(hp::CreateCountingRenderBackend());
    render.SetScreenSize(1280, 720);
    hp::Synth::LoadBank(hp::ContentRoot());
    if (!hp::SceneManager::Of(world).LoadScene(kSandbox)) {
        state.SkipWithError(hp::SceneManager::Of(world).lastError().c_str());
        return;
    }
    for (int i = 0; i < 60; ++i) world.Step(1.f / 60.f); // statics merged, everyone on the way
    for (auto _ : state) world.Step(1.f / 60.f);
    const std::string suffix = std::to_string(level);
    state.counters["sandbox_draw_calls_quality_" + suffix] = render.stats().drawCalls;
    state.counters["sandbox_frame_ms_quality_" + suffix] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    hp::QualitySettings::SetQualityLevel(1);
}
BENCHMARK(BM_SandboxFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
