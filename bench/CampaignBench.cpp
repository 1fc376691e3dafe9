// The whole game headless, as `hallpass --headless --bot campaign --data-dir <empty folder>` plays it: the
// start-up scene, the menu, every day played with each of the three disposals by the level bot and back
// to the menu through the victory panel, until the menu reads 100% and the ending is loaded. One run; the
// figures are the wall-clock time of it all (campaign_wall_s) and the game time it took
// (campaign_game_minutes). A campaign that does not reach the ending reports an error instead, with the
// day it stopped at.
// Counters read by FrameBench's FigureReporter: campaign_wall_s, campaign_game_minutes.

#include "bot/CampaignBot.h"

#include "persistence/GameData.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/Random.h"
#include "platform/app/SceneManager.h"
#include "platform/audio/Synth.h"
#include "platform/content/Template.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kStartUpScene = 0;
/// Ten days thrice at most twelve game minutes each, and the menus between: far more than it takes.
constexpr long kMostFrames = 60L * 60 * 60 * 8;

void BM_Campaign(benchmark::State& state) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("hallpass-campaign-bench-" + std::to_string(::getpid()));
    double seconds = 0.0, gameMinutes = 0.0;
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // What hallpass --headless --bot campaign does before its first frame.
        hp::Random::InitState(1);
        hp::Application::SetPersistentDataPath(folder.string());
        hp::Application::SetHeadless(true);
        hp::GameData::Reset();
        const auto t0 = std::chrono::steady_clock::now();
        std::string failure;
        {
            hp::World world;
            if (!hp::Synth::LoadBank(hp::ContentRoot()) || !hp::SceneManager::Of(world).LoadScene(kStartUpScene)) {
                state.SkipWithError("the start-up scene did not load");
                break;
            }
            hp::CampaignBot* bot = world.CreateGameObject("CampaignBot").AddComponent<hp::CampaignBot>();
            for (long frame = 0; frame < kMostFrames && bot->outcome() == hp::CampaignBot::Outcome::PLAYING; ++frame)
                world.Step(kFrame);
            gameMinutes = bot->gameSeconds() / 60.0;
            if (bot->outcome() != hp::CampaignBot::Outcome::WON)
                failure = "the campaign did not reach the ending: " +
                          (bot->failure().empty() ? std::string("out of frames") : bot->failure());
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            break;
        }
    }
    std::filesystem::remove_all(folder);
    hp::GameData::Reset();
    hp::Log::SetEnabled(true); // the level switched it off
    state.counters["campaign_wall_s"] = seconds;
    state.counters["campaign_game_minutes"] = gameMinutes;
}
BENCHMARK(BM_Campaign)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
