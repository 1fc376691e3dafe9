// The first day of the level scene played to victory by the level bot, headless, seeded and at a fixed
// step: the bot walks the player with the movement axes, takes the weapon and the tools at their points
// through the action button, strikes the target while nobody watches, cuts the body up and carries both
// bags to the dumpster, until the victory panel shows and the save marks the day won with the dumpster.

#include "bot/LevelBot.h"

#include "persistence/GameData.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/packages/ActionButton.h"
#include "player/ActionHandlers.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/time/Time.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace hp {
namespace {

namespace fs = std::filesystem;

class LevelBotTest : public ::testing::Test {
public:
    LevelBotTest() {
        folder = fs::temp_directory_path() / ("hallpass-levelbot-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        Application::SetPersistentDataPath(folder.string());
        GameData::Reset();
        GameData::Set(GameData::level, 0);
        GameData::currentLevel = 0;
    }
    ~LevelBotTest() override {
        fs::remove_all(folder);
        GameData::Reset();
        Time::SetTimeScale(1.f);
        Log::SetEnabled(true);
        Input::ClearScriptedAxes();
    }

    fs::path folder;
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR}; // before the world, so that it outlives it
    test::TestWorld tw{7};
};

std::string Journal(const LevelBot& bot) {
    std::string text;
    for (const std::string& line : bot.journal()) text += "  " + line + "\n";
    return text;
}

/// Loads the level scene into `world`, lets the bot play until it wins or loses (twelve minutes of the
/// level at most; it is done in far less) and returns it.
LevelBot* Play(test::TestWorld& world) {
    if (!SceneManager::Of(world.world).LoadScene(2)) {
        ADD_FAILURE() << SceneManager::Of(world.world).lastError();
        return nullptr;
    }
    LevelBot* bot = world.Create("Bot").AddComponent<LevelBot>();
    for (int frame = 0; frame < 60 * 60 * 12 && bot->outcome() == LevelBot::Outcome::PLAYING; ++frame) world.Step();
    return bot;
}

TEST_F(LevelBotTest, TheBotWinsTheFirstDayWithTheDumpster) {
    LevelBot* bot = Play(tw);
    ASSERT_NE(bot, nullptr);
    ASSERT_EQ(bot->outcome(), LevelBot::Outcome::WON) << bot->failure() << "\n" << Journal(*bot);
    std::printf("%s", Journal(*bot).c_str());
    EXPECT_EQ(Time::timeScale(), 0.f) << "the level stands still behind the victory panel";
    EXPECT_TRUE(GameData::IsSet(GameData::dumpster, 0));
    EXPECT_FALSE(GameData::IsSet(GameData::ground, 0));
    EXPECT_TRUE(GameData::IsSet(GameData::level, 1));
    EXPECT_EQ(GameData::currentLevel, 1);
    EXPECT_TRUE(GameData::SaveDataExists());
}

TEST_F(LevelBotTest, TheSameSeedPlaysTheSameDay) {
    // Two worlds one after the other (the scene's singletons allow one at a time), each from a fresh start.
    std::vector<std::string> journals[2];
    Vector3 ends[2];
    for (int run = 0; run < 2; ++run) {
        GameData::Reset();
        GameData::Set(GameData::level, 0);
        GameData::currentLevel = 0;
        Time::SetTimeScale(1.f);
        test::TestWorld world{7};
        LevelBot* bot = Play(world);
        ASSERT_NE(bot, nullptr);
        journals[run] = bot->journal();
        ends[run] = world.world.Find("Player")->transform().position();
    }
    EXPECT_EQ(journals[1], journals[0]);
    EXPECT_EQ(ends[1], ends[0]) << "step for step, to the bit";
}

} // namespace
} // namespace hp
