// hallpass: the game, windowed or headless. See `hallpass --help`.

#include "bot/CampaignBot.h"
#include "bot/LevelBot.h"
#include "bot/LoseBot.h"
#include "bot/TutorialBot.h"
#include "level/LevelShowcase.h"
#include "persistence/DataLoader.h"
#include "persistence/GameData.h"
#include "platform/app/CommandLine.h"
#include "platform/app/GameLoop.h"
#include "platform/app/Window.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/object/Ref.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kStartUpScene = 0; ///< build index of the scene whose data loader reads the save
constexpr int kTutorialScene = 3;
/// Without --frames a bot's run lasts until the bot is done, within this many frames.
constexpr long kBotFrames = 60L * 60 * 60 * 8;


/// What every bot run shares: the bot, a component on an object of its own added once the first scene is
/// loaded, plays until it is done; the run prints its journal and a last line saying what it proved, and
/// fails unless the bot won.
template <class Bot> hp::RunHooks BotHooks(std::function<void(Bot&)> setUp) {
    auto bot = std::make_shared<hp::Ref<Bot>>();
    hp::RunHooks hooks;
    hooks.started = [bot, setUp](hp::World& world) {
        Bot* b = world.CreateGameObject("Bot").AddComponent<Bot>();
        setUp(*b);
        *bot = b;
    };
    hooks.done = [bot](hp::World&) { return *bot && (*bot)->outcome() != Bot::Outcome::PLAYING; };
    hooks.finished = [bot](hp::World&, int code) -> int {
        const Bot* b = bot->get();
        if (b)
            for (const std::string& line : b->journal()) std::printf("bot: %s\n", line.c_str());
        if (!b || b->outcome() != Bot::Outcome::WON) {
            std::printf("bot: failed: %s\n", b ? b->failure().c_str() : "the bot never started");
            return hp::kExitGameFailed;
        }
        std::printf("bot: %s\n", b->Proved().c_str());
        return code;
    };
    return hooks;
}

/// The bots by name: the scene each plays (-1: whichever the run starts in), the option that says what
/// it plays (`--method`, `--cause`) with its values, the first being the default.
struct BotEntry {
    const char* name;
    int scene;
    const char* option;
    std::vector<std::string> values;
    hp::RunHooks (*hooks)(const std::string& value);
};

const std::vector<BotEntry>& Bots() {
    static const std::vector<BotEntry> bots = {
        {"level", hp::kLevelScene, "--method", {"dumpster", "sewer", "ground"},
         [](const std::string& value) {
             return BotHooks<hp::LevelBot>([value](hp::LevelBot& bot) { hp::LevelBot::ParseMethod(value, bot.method); });
         }},
        {"lose", hp::kLevelScene, "--cause", {"seen", "suspicion", "time"},
         [](const std::string& value) {
             return BotHooks<hp::LoseBot>([value](hp::LoseBot& bot) { hp::LoseBot::ParseCause(value, bot.cause); });
         }},
        {"tutorial", kTutorialScene, "", {""},
         [](const std::string&) { return BotHooks<hp::TutorialBot>([](hp::TutorialBot&) {}); }},
        {"campaign", kStartUpScene, "", {""},
         [](const std::string&) { return BotHooks<hp::CampaignBot>([](hp::CampaignBot&) {}); }},
    };
    return bots;
}

const BotEntry* FindBot(const std::string& name) {
    for (const BotEntry& entry : Bots())
        if (name == entry.name) return &entry;
    return nullptr;
}

/// Takes the bots' own options (`--method X`, `--cause X`) out of `args`, into `values`; false with
/// `error` set when one is given twice or without a value.
bool TakeBotOptions(std::vector<std::string>& args, std::map<std::string, std::string>& values, std::string& error) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool isBotOption = false;
        for (const BotEntry& entry : Bots()) isBotOption = isBotOption || (*entry.option && args[i] == entry.option);
        if (!isBotOption) {
            rest.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0) {
            error = args[i] + " needs a value";
            return false;
        }
        if (!values.emplace(args[i], args[i + 1]).second) {
            error = args[i] + " is given twice";
            return false;
        }
        ++i;
    }
    args = std::move(rest);
    return true;
}

/// The bots' lines of the usage text.
std::string BotUsage() {
    std::string text = "bots (--bot NAME):\n";
    for (const BotEntry& entry : Bots()) {
        text += std::string("  ") + entry.name;
        if (*entry.option) {
            text += std::string(" [") + entry.option + " ";
            for (std::size_t i = 0; i < entry.values.size(); ++i) text += (i ? "|" : "") + entry.values[i];
            text += "]";
        }
        text += "\n";
    }
    return text;
}

/// `--show NAME`: the level scene on the day that shows NAME, staged for a look.
hp::RunHooks ShowcaseHooks(const std::string& name) {
    hp::RunHooks hooks;
    hooks.started = [name](hp::World& world) {
        world.CreateGameObject("LevelShowcase").AddComponent<hp::LevelShowcase>()->what = name;
    };
    return hooks;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::map<std::string, std::string> botValues;
    std::optional<hp::LaunchOptions> options;
    if (TakeBotOptions(args, botValues, error)) options = hp::ParseCommandLine(args, error);
    const BotEntry* bot = options ? FindBot(options->bot) : nullptr;
    if (options && !options->bot.empty() && !bot) error = "unknown bot \"" + options->bot + "\"";
    if (bot && bot->scene >= 0 && options->sceneGiven && options->scene != bot->scene)
        error = std::string("--bot ") + bot->name + " plays " +
                (bot->scene == hp::kLevelScene ? "the level scene" : "a scene of its own") + " (--scene " +
                std::to_string(bot->scene) + "), not scene " + std::to_string(options->scene);
    if (bot && bot->scene >= 0 && bot->scene != hp::kLevelScene && options->level)
        error = std::string("--bot ") + bot->name + " plays no day of --level's choosing";
    std::string botValue = bot ? bot->values.front() : "";
    for (const auto& [option, value] : botValues) {
        if (!bot || option != bot->option) {
            error = option + " goes with a bot that takes it";
        } else if (std::find(bot->values.begin(), bot->values.end(), value) == bot->values.end()) {
            error = option + " " + value + " is not one of the bot's";
        } else {
            botValue = value;
        }
    }
    if (options && !options->show.empty()) {
        if (hp::LevelShowcase::LevelOf(options->show) < 0) {
            error = "nothing to show by the name \"" + options->show + "\"";
        } else if (!options->bot.empty() || options->level || options->sceneGiven) {
            error = "--show picks its own day of the level scene; it goes with no --bot, --level or --scene";
        } else {
            options->level = hp::LevelShowcase::LevelOf(options->show);
            options->scene = hp::kLevelScene;
        }
    }
    if (!options || !error.empty()) {
        std::fprintf(stderr, "hallpass: %s\n%s%s", error.c_str(), hp::Usage(), BotUsage().c_str());
        return hp::kExitBadInput;
    }
    if (options->help) {
        std::printf("%s%s", hp::Usage(), BotUsage().c_str());
        return hp::kExitSuccess;
    }
    // A plain start with nowhere to show the game: the headless demo plays the first day with the level
    // bot, in a data folder of its own, so that nobody's saved progress changes.
    std::filesystem::path demoFolder;
    if (!options->headless && !hp::HasDisplay() && !options->sceneGiven && !options->level &&
        options->bot.empty() && options->dataDir.empty()) {
        std::printf("hallpass: no display; the demo plays the first day with the level bot\n");
        options->bot = "level";
        bot = FindBot("level");
        botValue = bot->values.front();
        options->level = 0;
        std::error_code ignored;
        demoFolder = std::filesystem::temp_directory_path(ignored) / ("hallpass-demo-" + std::to_string(::getpid()));
        std::filesystem::create_directories(demoFolder, ignored);
        options->dataDir = demoFolder.string();
    }
    hp::RunHooks hooks;
    if (bot) {
        if (!options->sceneGiven && bot->scene >= 0) options->scene = bot->scene;
        hooks = bot->hooks(botValue);
        if (!options->frames) options->frames = kBotFrames;
    }
    if (!options->show.empty()) hooks = ShowcaseHooks(options->show);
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
