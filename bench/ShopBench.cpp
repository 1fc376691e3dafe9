// The shop's hat page: showing it runs, a quarter second later, the check of each of its 91 equip buttons,
// which marks its hat unlocked and saves the game; with the saves of that frame written once at its end,
// the page must still show within one frame (16 ms). Each iteration shows the page from the shop panel's
// tab and runs the frames up to 0.3 s later; the figure is the longest of those frames (the frame of the
// checks and the save), the median over the iterations, and the worst. Nearly all of it is the one save's
// flush to the disk; the checks themselves take about half a millisecond.
// Counter read by FrameBench's FigureReporter: shop_hat_page_ms.

#include "appearance/CharacterPreview.h"
#include "core/ObjectPool.h"
#include "persistence/GameData.h"
#include "platform/app/Application.h"
#include "platform/content/Template.h"
#include "platform/object/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/detail/Backend.h"
#include "platform/ui/UI.h"
#include "ui/PanelManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Press(hp::GameObject& shop, const char* path) {
    shop.transform().Find(path)->gameObject().GetComponent<hp::Button>()->Press();
}

void BM_ShopHatPage(benchmark::State& state) {
    const std::string saved = hp::ContentRoot();
    hp::SetContentRoot(HALLPASS_CONTENT_DIR);
    // The save goes where a player's would: a folder on the machine's disk (not a memory file system).
    const auto folder = std::filesystem::current_path() / ("hallpass-shop-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    hp::Application::SetPersistentDataPath(folder.string());
    hp::GameData::Reset();
    {
        hp::World world;
        // The frame draws, on the counting backend (the null one would skip it).
        hp::RenderSystem::Of(world).SetBackend(hp::CreateCountingRenderBackend());
        hp::GameObject& canvas = world.CreateGameObject("Canvas");
        canvas.AddComponent<hp::Canvas>();
        hp::GameObject& panels = world.CreateGameObject("Panels", &canvas.transform());
        panels.AddComponent<hp::ObjectPool>()->templates = {hp::Template("ShopPanel")};
        auto* manager = panels.AddComponent<hp::PanelManager>();
        world.Step(1.f / 60.f);
        manager->ShowPanel("ShopPanel", hp::PanelShowBehaviour::HIDE_PREVIOUS);
        hp::GameObject& shop = panels.transform().GetChild(0)->gameObject();
        for (int i = 0; i < 90; ++i) world.Step(1.f / 60.f); // the preview model is ready, the costumes shown
        std::vector<double> longestFrames;
        for (auto _ : state) {
            std::fill(hp::GameData::hatUnlocked.begin(), hp::GameData::hatUnlocked.end(), false);
            Press(shop, "HatsTab");
            double longest = 0.0;
            for (int frame = 0; frame < 18; ++frame) {
                const auto t0 = std::chrono::steady_clock::now();
                world.Step(1.f / 60.f);
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                longest = std::max(longest, ms);
            }
            state.SetIterationTime(longest * 1e-3);
            longestFrames.push_back(longest);
            Press(shop, "CostumesTab");
            for (int frame = 0; frame < 18; ++frame) world.Step(1.f / 60.f);
        }
        // The median: the disk's flush time jumps about while others use the machine.
        std::sort(longestFrames.begin(), longestFrames.end());
        state.counters["shop_hat_page_ms"] = longestFrames[longestFrames.size() / 2];
        state.counters["shop_hat_page_worst_ms"] = longestFrames.back();
    }
    std::filesystem::remove_all(folder);
    hp::SetContentRoot(saved);
    hp::GameData::Reset();
}
BENCHMARK(BM_ShopHatPage)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
