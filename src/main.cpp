// hallpass: the game, windowed or headless. See `hallpass --help`.

#include "bot/LevelBot.h"
#include "persistence/DataLoader.h"
#include "persistence/GameData.h"
#include "platform/app/CommandLine.h"
#include "platform/app/GameLoop.h"
#include "platform/app/Window.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/object/Ref.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kStartUpScene = 0; ///< build index of the scene whose data loader reads the save


/// `--bot level`: the level bot plays the level picked with --level; the run fails unless it wins.
hp::RunHooks LevelBotHooks() {
    auto bot = std::make_shared<hp::Ref<hp::LevelBot>>();
    hp::RunHooks hooks;
    hooks.started = [bot](hp::World& world) { *bot = world.CreateGameObject("LevelBot").AddComponent<hp::LevelBot>(); };
    hooks.done = [bot](hp::World&) { return *bot && (*bot)->outcome() != hp::LevelBot::Outcome::PLAYING; };
    hooks.finished = [bot](hp::World&, int code) -> int {
        const hp::LevelBot* b = bot->get();
        if (b)
            for (const std::string& line : b->journal()) std::printf("bot: %s\n", line.c_str());
        if (!b || b->outcome() != hp::LevelBot::Outcome::WON) {
            std::printf("bot: Level_%d not won%s%s\n", hp::GameData::currentLevel + 1,
                        b && !b->failure().empty() ? ": " : "", b ? b->failure().c_str() : "");
            return hp::kExitGameFailed;
        }
        std::printf("bot: level won; Level_%d is next\n", hp::GameData::currentLevel + 1);
        return code;
    };
    return hooks;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = hp::ParseCommandLine(args, error);
    if (options && !options->bot.empty() && options->bot != "level") error = "unknown bot \"" + options->bot + "\"";
    if (options && options->bot == "level" && options->sceneGiven && options->scene != hp::kLevelScene)
        error = "--bot level plays the level scene (--scene " + std::to_string(hp::kLevelScene) + "), not scene " +
                std::to_string(options->scene);
    if (!options || !error.empty()) {
        std::fprintf(stderr, "hallpass: %s\n%s", error.c_str(), hp::Usage());
        return hp::kExitBadInput;
    }
    if (options->help) {
        std::printf("%s", hp::Usage());
        return hp::kExitSuccess;
    }
    // A plain start with nowhere to show the game: the headless demo plays the first day with the level
    // bot, in a data folder of its own, so that nobody's saved progress changes.
    std::filesystem::path demoFolder;
    if (!options->headless && !hp::HasDisplay() && !options->sceneGiven && !options->level &&
        options->bot.empty() && options->dataDir.empty()) {
        std::printf("hallpass: no display; the demo plays the first day with the level bot\n");
        options->bot = "level";
        options->level = 0;
        std::error_code ignored;
        demoFolder = std::filesystem::temp_directory_path(ignored) / ("hallpass-demo-" + std::to_string(::getpid()));
        std::filesystem::create_directories(demoFolder, ignored);
        options->dataDir = demoFolder.string();
    }
    hp::RunHooks hooks;
    if (options->bot == "level") {
        if (!options->sceneGiven) options->scene = hp::kLevelScene;
        hooks = LevelBotHooks();
    }
    hooks.prepare = [&options = *options] {
        // A run that starts past the start-up scene plays on top of the saved game, as if it had come
        // through the start-up scene: otherwise its first save would write defaults over real progress.
        if (options.scene != kStartUpScene) hp::DataLoader::LoadSavedGame();
        if (options.level) {
            // The level scene starts the level picked in the menu; --level picks it here, unlocked.
            hp::GameData::currentLevel = *options.level;
            hp::GameData::Set(hp::GameData::level, *options.level);
        }
    };
    const int code = hp::RunGame(*options, hooks);
    if (!demoFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(demoFolder, ignored);
    }
    return code;
}
