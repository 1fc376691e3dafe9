// The days of the level scene played to victory by the level bot, headless, seeded and at a fixed step:
// the bot walks the player with the movement axes, takes the weapon and the method's tool at their points
// through the action button, strikes each target while nobody watches and gets rid of the body by the
// method (two bags to the dumpster, a barrel to the sewer, the body to the ground hole), until the victory
// panel shows and the save marks the day won with that method. Every day with every method, each with a
// few seeds: a day won only by one lucky seed is not won.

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
#include "support/BotSave.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace hp {
namespace {

namespace fs = std::filesystem;

class LevelBotTest : public ::testing::Test {
public:
    LevelBotTest() {
        GameData::Set(GameData::level, 0);
        GameData::currentLevel = 0;
    }

    test::BotSave save_{"levelbot"};
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR}; // before the world, so that it outlives it
    test::TestWorld tw{7};
};

std::string Journal(const LevelBot& bot) {
    std::string text;
    for (const std::string& line : bot.journal()) text += "  " + line + "\n";
    return text;
}

/// Loads the level scene into `world`, lets the bot play until it wins or loses (the whole school day at
/// most; the clock's 19:00 ends it anyway) and returns it.
LevelBot* Play(test::TestWorld& world, LevelBot::Method method = LevelBot::Method::DUMPSTER) {
    if (!SceneManager::Of(world.world).LoadScene(2)) {
        ADD_FAILURE() << SceneManager::Of(world.world).lastError();
        return nullptr;
    }
    LevelBot* bot = world.Create("Bot").AddComponent<LevelBot>();
    bot->method = method;
    for (int frame = 0; frame < 60 * 2400 && bot->outcome() == LevelBot::Outcome::PLAYING; ++frame) world.Step();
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

// --- every day, every method ---

using DayAndMethod = std::tuple<int, LevelBot::Method>;

/// The save's marks of a method.
const GameData::Flags& Marks(LevelBot::Method method) {
    switch (method) {
    case LevelBot::Method::DUMPSTER: return GameData::dumpster;
    case LevelBot::Method::SEWER: return GameData::sewers;
    case LevelBot::Method::GROUND: return GameData::ground;
    }
    return GameData::dumpster;
}

class LevelBotDayTest : public ::testing::TestWithParam<DayAndMethod> {
public:
    test::BotSave save_{"levelbot-day"};
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR};
};

/// The days the bot does not win yet with a method, and how it loses them. Each shows as skipped with its
/// reason, so that the list is seen and shrinks; a day taken off it must win under every seed.
struct NotYet {
    int day;
    LevelBot::Method method;
    const char* why;
};
constexpr const char* kSuspicionCarrying = "the suspicion meter fills while the bags are carried past watchers";
constexpr const char* kSuspicionStalking = "the suspicion meter fills while the bot shadows the targets";
constexpr const char* kCameras = "the cameras' cones lie over the way; the bot does not work their switch yet";
constexpr const char* kNeverAlone = "no target is left unwatched within the bot's patience";
constexpr const char* kCarriedSeen = "the body carried whole is seen on the way to the hole";
const NotYet kNotYet[] = {
    {3, LevelBot::Method::DUMPSTER, kSuspicionCarrying}, {4, LevelBot::Method::DUMPSTER, kCameras},
    {6, LevelBot::Method::DUMPSTER, kSuspicionStalking}, {7, LevelBot::Method::DUMPSTER, kCameras},
    {8, LevelBot::Method::DUMPSTER, kNeverAlone},        {9, LevelBot::Method::DUMPSTER, kSuspicionCarrying},
    {7, LevelBot::Method::SEWER, kCameras},              {8, LevelBot::Method::SEWER, kNeverAlone},
    {9, LevelBot::Method::SEWER, kSuspicionStalking},    {3, LevelBot::Method::GROUND, kCarriedSeen},
    {4, LevelBot::Method::GROUND, kCarriedSeen},         {6, LevelBot::Method::GROUND, kCarriedSeen},
    {7, LevelBot::Method::GROUND, kCameras},             {8, LevelBot::Method::GROUND, kCarriedSeen},
    {9, LevelBot::Method::GROUND, kCameras},
};

TEST_P(LevelBotDayTest, TheBotWinsTheDayWithTheMethodWhateverTheSeed) {
    const auto [day, method] = GetParam();
    for (const NotYet& open : kNotYet)
        if (open.day == day && open.method == method) GTEST_SKIP() << "not won yet: " << open.why;
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GameData::Reset();
        GameData::Set(GameData::level, day);
        GameData::currentLevel = day;
        test::TestWorld world{seed};
        LevelBot* bot = Play(world, method);
        ASSERT_NE(bot, nullptr);
        ASSERT_EQ(bot->outcome(), LevelBot::Outcome::WON) << bot->failure() << "\n" << Journal(*bot);
        EXPECT_TRUE(GameData::IsSet(Marks(method), day)) << "the day is marked won with the method";
        for (LevelBot::Method other : {LevelBot::Method::DUMPSTER, LevelBot::Method::SEWER, LevelBot::Method::GROUND})
            if (other != method) {
                EXPECT_FALSE(GameData::IsSet(Marks(other), day)) << LevelBot::MethodName(other);
            }
        if (day < 9) {
            EXPECT_TRUE(GameData::IsSet(GameData::level, day + 1)) << "the next day is unlocked";
        }
    }
}

std::string DayAndMethodName(const ::testing::TestParamInfo<DayAndMethod>& info) {
    return "Day" + std::to_string(std::get<0>(info.param) + 1) + "_" + LevelBot::MethodName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(EveryDay, LevelBotDayTest,
                         ::testing::Combine(::testing::Range(0, 10),
                                            ::testing::Values(LevelBot::Method::DUMPSTER, LevelBot::Method::SEWER,
                                                              LevelBot::Method::GROUND)),
                         DayAndMethodName);

} // namespace
} // namespace hp
