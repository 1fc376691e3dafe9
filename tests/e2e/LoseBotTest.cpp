// Days lost on purpose by the lose bot, headless, seeded and at a fixed step, one cause at a time: a strike
// in front of a close watcher, the suspicion meter filled in the staff's rooms, and the clock run out to
// 19:00. Each must end on the game-over panel, with its text, by that cause and no other, on more than
// one day; the day stays locked behind it.

#include "bot/LoseBot.h"

#include "persistence/GameData.h"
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
#include <string>
#include <tuple>

namespace hp {
namespace {

using DayAndCause = std::tuple<int, LoseBot::Cause>;

class LoseBotTest : public ::testing::TestWithParam<DayAndCause> {
public:
    test::BotSave save_{"losebot"};
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR}; // before the world, so that it outlives it
};

std::string Journal(const LoseBot& bot) {
    std::string text;
    for (const std::string& line : bot.journal()) text += "  " + line + "\n";
    return text;
}

TEST_P(LoseBotTest, TheDayIsLostByTheCauseAndTheGameOverPanelSaysSo) {
    const auto [day, cause] = GetParam();
    GameData::Set(GameData::level, day);
    GameData::currentLevel = day;
    test::TestWorld world{5};
    ASSERT_TRUE(SceneManager::Of(world.world).LoadScene(2)) << SceneManager::Of(world.world).lastError();
    LoseBot* bot = world.Create("Bot").AddComponent<LoseBot>();
    bot->cause = cause;
    // The whole day at most: the time cause needs it, the others end within minutes.
    for (int frame = 0; frame < 60 * 1500 && bot->outcome() == LoseBot::Outcome::PLAYING; ++frame) world.Step();
    ASSERT_EQ(bot->outcome(), LoseBot::Outcome::WON) << bot->failure() << "\n" << Journal(*bot);
    EXPECT_NE(bot->panelText().find("Try again"), std::string::npos) << bot->panelText();
    EXPECT_FALSE(GameData::IsSet(GameData::level, day + 1)) << "a lost day opens nothing";
    EXPECT_FALSE(GameData::IsSet(GameData::dumpster, day) || GameData::IsSet(GameData::sewers, day) ||
                 GameData::IsSet(GameData::ground, day));
}

std::string DayAndCauseName(const ::testing::TestParamInfo<DayAndCause>& info) {
    return "Day" + std::to_string(std::get<0>(info.param) + 1) + "_" + LoseBot::CauseName(std::get<1>(info.param));
}

// The first day, a day with cameras and the maid, and the last, busiest day.
INSTANTIATE_TEST_SUITE_P(Causes, LoseBotTest,
                         ::testing::Combine(::testing::Values(0, 4, 9),
                                            ::testing::Values(LoseBot::Cause::SEEN, LoseBot::Cause::SUSPICION,
                                                              LoseBot::Cause::TIME)),
                         DayAndCauseName);

} // namespace
} // namespace hp
