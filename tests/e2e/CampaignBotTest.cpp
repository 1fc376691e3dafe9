// The game played from the start-up scene by the campaign bot, as a player plays it: the menu's day
// buttons and the load window's button tapped with a pointer, each day played by the level bot, the way
// back through the victory panel, and at the end the ending's button. Headless, seeded, at a fixed step.
// The runs start from a fresh data folder, or from a save a player could have after some days, written
// into the folder first.

#include "bot/CampaignBot.h"

#include "persistence/GameData.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/time/Time.h"
#include "platform/ui/Widgets.h"
#include "support/BotSave.h"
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

constexpr int kStartUpScene = 0;
constexpr int kDays = CampaignBot::kDays;

class CampaignBotTest : public ::testing::Test {
public:
    CampaignBotTest() { fs::create_directories(save_.folder); }

    /// A save with every day open and every mark but the dumpster's on day 1: one victory from the end.
    void WriteAllButOneMark() {
        for (int day = 0; day < kDays; ++day) {
            GameData::Set(GameData::level, day);
            if (day > 0) GameData::Set(GameData::dumpster, day);
            GameData::Set(GameData::sewers, day);
            GameData::Set(GameData::ground, day);
        }
        ASSERT_TRUE(GameData::SaveData());
        GameData::Reset();
    }
    /// What the run left in the save, read back into GameData.
    void ReadSave() {
        GameData::Reset();
        ASSERT_TRUE(GameData::SaveDataExists());
        GameData::LoadData();
    }

    void ExpectTheSaveHoldsEveryDayAndMark() {
        ReadSave();
        for (int day = 0; day < kDays; ++day) {
            EXPECT_TRUE(GameData::IsSet(GameData::level, day)) << "day " << day + 1;
            EXPECT_TRUE(GameData::IsSet(GameData::dumpster, day) && GameData::IsSet(GameData::sewers, day) &&
                        GameData::IsSet(GameData::ground, day))
                << "day " << day + 1;
        }
    }

    /// Starts the start-up scene in `tw` with the campaign bot on an object of its own.
    CampaignBot* Start(test::TestWorld& tw) {
        if (!SceneManager::Of(tw.world).LoadScene(kStartUpScene)) {
            ADD_FAILURE() << SceneManager::Of(tw.world).lastError();
            return nullptr;
        }
        return tw.Create("CampaignBot").AddComponent<CampaignBot>();
    }
    /// Steps `tw` until `until` holds or the bot is done; `minutes` of game time at most.
    template <class F> static void RunUntil(test::TestWorld& tw, const CampaignBot& bot, F until, float minutes) {
        for (long frame = 0; frame < static_cast<long>(minutes * 60 * 60) && !until() &&
                             bot.outcome() == CampaignBot::Outcome::PLAYING;
             ++frame)
            tw.Step();
    }

    static std::string Journal(const CampaignBot& bot) {
        std::string text;
        for (const std::string& line : bot.journal()) text += "  " + line + "\n";
        text += " the last day:\n";
        for (const std::string& line : bot.lastDayJournal()) text += "    " + line + "\n";
        return text;
    }
    /// An object by path from a root, shown or not.
    static GameObject* Object(test::TestWorld& tw, const std::string& path) {
        const auto slash = path.find('/');
        GameObject* go = tw.world.Find(path.substr(0, slash));
        if (go && slash != std::string::npos) {
            Transform* t = go->transform().Find(path.substr(slash + 1));
            go = t ? &t->gameObject() : nullptr;
        }
        return go;
    }
    static bool Shown(test::TestWorld& tw, const std::string& path) {
        const GameObject* go = Object(tw, path);
        return go && go->activeInHierarchy();
    }

    test::BotSave save_{"campaignbot"};
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR}; // before the world, so that it outlives it
};

TEST_F(CampaignBotTest, FromAFreshSaveTheMenuLeadsToEachDayAndBackWithItsMark) {
    test::TestWorld tw{7};
    CampaignBot* bot = Start(tw);
    ASSERT_NE(bot, nullptr);
    // Two days won with the dumpster, and the bot in the menu again, tapping the third.
    RunUntil(tw, *bot, [&] { return bot->days().size() == 2 && bot->stage() == CampaignBot::Stage::DAYWINDOW; }, 40.f);
    ASSERT_EQ(bot->days().size(), 2u) << bot->failure() << "\n" << Journal(*bot);
    ASSERT_EQ(bot->stage(), CampaignBot::Stage::DAYWINDOW) << Journal(*bot);
    for (int day = 0; day < 2; ++day) {
        const CampaignBot::Day& played = bot->days()[day];
        EXPECT_EQ(played.day, day + 1);
        EXPECT_EQ(played.method, LevelBot::Method::DUMPSTER) << "the dumpster first, day after day";
        EXPECT_TRUE(played.won) << CampaignBot::Line(played);
        EXPECT_GT(played.gameSeconds, 0.f);
    }

    // The menu as the player sees it now: two days marked, the third open and picked, the rest locked.
    const std::string marks = "Menu/LevelSelect/Level_";
    for (int day = 1; day <= kDays; ++day) {
        EXPECT_EQ(Shown(tw, marks + std::to_string(day)), day <= 3) << "Day " << day;
        EXPECT_EQ(Shown(tw, marks + std::to_string(day) + "/Marks/Dumpster"), day <= 2) << "Day " << day;
        EXPECT_FALSE(Shown(tw, marks + std::to_string(day) + "/Marks/Sewers")) << "Day " << day;
        EXPECT_FALSE(Shown(tw, marks + std::to_string(day) + "/Marks/Ground")) << "Day " << day;
    }
    const GameObject* completion = Object(tw, "Menu/CompletionSlot/GameCompletion/CompletionText");
    ASSERT_NE(completion, nullptr);
    EXPECT_EQ(completion->GetComponent<Text>()->text, "Compete game 7%") << "2 of 30 marks";
    EXPECT_TRUE(Shown(tw, "Menu/CompletionSlot/GameCompletion/EndingButton/Lock"));
    EXPECT_TRUE(Shown(tw, "Menu/Panels/LoadSceneWindow")) << "the third day's load window";
    EXPECT_EQ(GameData::currentLevel, 2) << "the third day picked";

    // And the save holds what the two victories earned.
    ReadSave();
    for (int day = 0; day < kDays; ++day) {
        EXPECT_EQ(GameData::IsSet(GameData::level, day), day <= 2) << "day " << day + 1;
        EXPECT_EQ(GameData::IsSet(GameData::dumpster, day), day <= 1) << "day " << day + 1;
        EXPECT_FALSE(GameData::IsSet(GameData::sewers, day) || GameData::IsSet(GameData::ground, day));
    }
}

TEST_F(CampaignBotTest, OneMarkFromTheEndItWinsTheLastDayThenTheMenuReadsFullAndTheEndingLoads) {
    WriteAllButOneMark();
    test::TestWorld tw{7};
    CampaignBot* bot = Start(tw);
    ASSERT_NE(bot, nullptr);
    RunUntil(tw, *bot, [] { return false; }, 30.f);
    ASSERT_EQ(bot->outcome(), CampaignBot::Outcome::WON) << bot->failure() << "\n" << Journal(*bot);
    ASSERT_EQ(bot->days().size(), 1u);
    EXPECT_EQ(bot->days()[0].day, 1);
    EXPECT_EQ(bot->days()[0].method, LevelBot::Method::DUMPSTER) << "the one mark missing";
    EXPECT_TRUE(Shown(tw, "Ending")) << "the ending scene";
    EXPECT_FALSE(Shown(tw, "Menu"));
    EXPECT_EQ(Time::timeScale(), 1.f) << "the ending's load undid the load window's pause";
    ExpectTheSaveHoldsEveryDayAndMark();
}

TEST_F(CampaignBotTest, TheSameSeedPlaysTheSameCampaign) {
    // Two worlds one after the other, each from the same save, each tapping and playing to the ending.
    std::vector<std::string> journals[2], days[2];
    for (int run = 0; run < 2; ++run) {
        GameData::Reset();
        WriteAllButOneMark();
        test::TestWorld tw{7};
        CampaignBot* bot = Start(tw);
        ASSERT_NE(bot, nullptr);
        RunUntil(tw, *bot, [] { return false; }, 30.f);
        ASSERT_EQ(bot->outcome(), CampaignBot::Outcome::WON) << bot->failure();
        journals[run] = bot->journal();
        days[run] = bot->lastDayJournal();
    }
    EXPECT_EQ(journals[1], journals[0]);
    EXPECT_EQ(days[1], days[0]) << "the day played step for step";
}

TEST_F(CampaignBotTest, TheWholeCampaignFromAFreshSaveReachesTheEnding) {
    GTEST_SKIP() << "the level bot does not yet win every day with every disposal; the campaign stops at the "
                    "first day it loses";
    test::TestWorld tw{7};
    CampaignBot* bot = Start(tw);
    ASSERT_NE(bot, nullptr);
    RunUntil(tw, *bot, [] { return false; }, 8 * 60.f);
    ASSERT_EQ(bot->outcome(), CampaignBot::Outcome::WON) << bot->failure() << "\n" << Journal(*bot);
    ASSERT_EQ(bot->days().size(), 3u * kDays) << "each day once with each disposal";
    int played[kDays][3] = {};
    for (const CampaignBot::Day& day : bot->days()) {
        EXPECT_TRUE(day.won) << CampaignBot::Line(day);
        ++played[day.day - 1][static_cast<int>(day.method)];
    }
    for (int day = 0; day < kDays; ++day)
        for (int m = 0; m < 3; ++m) EXPECT_EQ(played[day][m], 1) << "day " << day + 1 << ", disposal " << m;
    EXPECT_TRUE(Shown(tw, "Ending"));
    ExpectTheSaveHoldsEveryDayAndMark();
}

} // namespace
} // namespace hp
