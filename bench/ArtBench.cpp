// The art built at start-up: every texture recipe of the shipped content painted, and every prop built
// once at the size of a desk. One whole build per iteration.
// Counter read by FrameBench's FigureReporter: art_build_ms.

#include "platform/content/ContentFiles.h"
#include "platform/content/Template.h"
#include "platform/render/Props.h"
#include "platform/render/Textures.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void BM_ArtBuild(benchmark::State& state) {
    const std::string path = hp::ContentRoot() + "/art/textures.json";
    std::vector<hp::TextureRecipe> recipes;
    try {
        recipes = hp::ProceduralTextures::ParseRecipes(*hp::content::ReadJsonFile(path), path);
    } catch (const hp::ContentError& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state) {
        for (const hp::TextureRecipe& recipe : recipes)
            benchmark::DoNotOptimize(hp::ProceduralTextures::Paint(recipe));
        for (std::string_view prop : hp::Props::Names())
            benchmark::DoNotOptimize(hp::Props::Build(prop, {1.2f, 0.8f, 0.6f}));
    }
    state.counters["art_build_ms"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ArtBuild)->Unit(benchmark::kMillisecond);

} // namespace
