// Skipping the rest of a lesson and the clock's labels, on the game's own panels and clock template.

#include "level/ClockDisplays.h"
#include "level/SkipTime.h"

#include "core/EventManager.h"
#include "level/LevelFlowScene.h"
#include "level/LevelSceneFrame.h"
#include "platform/app/SceneManager.h"
#include "platform/packages/ActionTrigger.h"
#include "platform/physics/Physics.h"
#include "player/PlayerController.h"
#include "platform/render/RenderSystem.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace hp::test {
namespace {

constexpr int At(int h, int m, int s = 0) { return h * 3600 + m * 60 + s; }

/// The level's frame with the skip panels in the pool, the clock template on the canvas and a clock at
/// 60 game seconds a real second (one game second a frame).
class SkipTimeTest : public LevelFlowScene {
public:
    SkipTimeTest() {
        pool->templates.emplace_back("FadeSkipTime");
        pool->templates.emplace_back("PassClasses");
        FieldReader reader("test", "TimeManager");
        Registry::Find("TimeManager")->FindField("timeSpeed")->read(*clock, Json(60.f), reader);
        hud = Template("SchoolClock").Instantiate(&tw.world.Find("Canvas")->transform());
        tw.Step(); // everyone's first frame: the clock is at 7:00
    }
    ~SkipTimeTest() override { Time::SetTimeScale(1.f); }

    /// Jumps the clock half a minute before `seconds` and runs until it has announced that minute.
    void SetClock(int seconds) {
        clock->SetTime(seconds - 30);
        tw.Step(31);
    }
    GameObject* SkipButton() const { return hud->transform().Find("Skip/Button") ? &hud->transform().Find("Skip/Button")->gameObject() : nullptr; }
    const std::string& ScheduleLabel() const {
        return hud->transform().Find("Schedule")->gameObject().GetComponent<Text>()->text;
    }
    const std::string& TimeLabel() const { return hud->transform().Find("Time")->gameObject().GetComponent<Text>()->text; }

    GameObject* hud = nullptr;
};

TEST_F(SkipTimeTest, TheButtonShowsInsideTheLessonBlocksAndTheJumpLandsBeforeTheirEnd) {
    struct Case {
        int time;
        bool shown;
        float after; ///< the clock right after the jump
    };
    const Case cases[] = {
        {At(8, 30), false, At(8, 30)},            // the block starts after 8:30:00
        {At(8, 30, 1), true, At(10, 58, 20)},     //
        {At(10, 58, 19), true, At(10, 58, 20)},   //
        {At(10, 58, 20), true, At(10, 58, 20)},   // at the jump's time: shown, nothing to skip
        {At(10, 59), true, At(10, 59)},           // still shown, the jump changes nothing
        {At(11, 0), false, At(11, 0)},            //
        {At(12, 0), false, At(12, 0)},            //
        {At(13, 0, 1), true, At(15, 58, 20)},     //
        {At(15, 58, 19), true, At(15, 58, 20)},   //
        {At(16, 0), false, At(16, 0)},            // hidden for the rest of the day
        {At(18, 0), false, At(18, 0)},            //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(skip_time::CanSkipAt(static_cast<float>(c.time)), c.shown);
        clock->SetTime(c.time);
        skip_time::SkipClasses();
        EXPECT_FLOAT_EQ(clock->CurrentTime(), c.after);
    }
    // The button follows the clock minute by minute.
    SetClock(At(9, 0));
    EXPECT_TRUE(SkipButton()->activeSelf());
    SetClock(At(16, 0));
    EXPECT_FALSE(SkipButton()->activeSelf());
}

TEST_F(SkipTimeTest, TheSkipButtonFadesToBlackJumpsAndTheDayGoesOnAsUsual) {
    SetClock(At(8, 30));
    SetClock(At(9, 0));
    EXPECT_EQ(ScheduleLabel(), "First Class");
    ASSERT_TRUE(SkipButton()->activeSelf());
    SkipButton()->GetComponent<Button>()->Press();
    ASSERT_EQ(Showing(), (std::vector<std::string>{"FadeSkipTime"}));
    Image* black = tw.world.Find("Canvas/Panels/FadeSkipTime")->GetComponent<Image>();
    const float pressed = clock->CurrentTime();

    tw.RunFor(1.9f);
    EXPECT_GT(black->alpha(), 0.8f);
    EXPECT_NEAR(clock->CurrentTime(), pressed + 1.9f * 60.f, 2.f) << "no jump before the screen is black";
    tw.RunFor(0.15f);
    EXPECT_FLOAT_EQ(black->alpha(), 1.f);
    EXPECT_NEAR(clock->CurrentTime(), At(10, 58, 20), 10.f) << "the jump, while the screen is black";

    // "11:00" comes about 100 game seconds after the jump, as on any other day.
    tw.RunFor(100.f / 60.f);
    EXPECT_EQ(ScheduleLabel(), "Lunchtime");
    EXPECT_FALSE(SkipButton()->activeSelf());

    // Black for 2 s, 3 s back to the level, and the panel closes: 7 s after the press.
    tw.RunFor(6.9f - 2.05f - 100.f / 60.f);
    EXPECT_EQ(Showing(), (std::vector<std::string>{"FadeSkipTime"}));
    EXPECT_GT(black->alpha(), 0.f);
    tw.RunFor(0.2f);
    EXPECT_EQ(Showing(), (std::vector<std::string>{}));
    EXPECT_FLOAT_EQ(black->alpha(), 0.f);
    EXPECT_EQ(panels->GetAmountPanelsInQueue(), 0);
}

// A panel shown over the fade (game over) is not the one the fade closes.
TEST_F(SkipTimeTest, AFadeCoveredByAnotherPanelLeavesThatPanelOnShow) {
    SetClock(At(9, 0));
    SkipButton()->GetComponent<Button>()->Press();
    tw.RunFor(1.f);
    panels->ShowPanel("GameOver", PanelShowBehaviour::HIDE_PREVIOUS);
    tw.RunFor(8.f);
    EXPECT_EQ(panels->GetAmountPanelsInQueue(), 2);
    EXPECT_EQ(Showing(), (std::vector<std::string>{"GameOver"}));
}

TEST_F(SkipTimeTest, ThePromptAsksForTheBlockItIsInPausesAndItsAnswerJumpsAndResumes) {
    struct Case {
        int time;
        const char* title;
        float after; ///< 0: where the clock stood
    };
    const Case cases[] = {
        {At(14, 0), "skip to 16:00?", At(15, 58, 20)},
        {At(9, 15), "skip to 11:00?", At(10, 58, 20)},
        {At(10, 59), "skip to 11:00?", 0}, // too late to jump: the prompt still closes and resumes
        {At(12, 0), "skip the lesson?", 0}, // outside the blocks the title keeps its text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Each time a new prompt; the one handed out again is the next test's.
        pool->templates.clear();
        pool->templates.emplace_back("PassClasses");
        SetClock(c.time);
        panels->ShowPanel("PassClasses", PanelShowBehaviour::HIDE_PREVIOUS);
        tw.Step();
        GameObject* prompt = pool->transform().children().back()->gameObject().activeSelf()
                                 ? &pool->transform().children().back()->gameObject()
                                 : nullptr;
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->transform().Find("Window/Title")->gameObject().GetComponent<Text>()->text, c.title);
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.f);
        const float frozen = clock->CurrentTime();
        tw.RunFor(1.f);
        EXPECT_FLOAT_EQ(clock->CurrentTime(), frozen) << "the level waits behind the prompt";

        prompt->transform().Find("Window/Skip")->gameObject().GetComponent<Button>()->Press();
        EXPECT_FLOAT_EQ(clock->CurrentTime(), c.after > 0 ? c.after : frozen);
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
        EXPECT_FALSE(prompt->activeSelf());
        EXPECT_TRUE(IsPlaying("ButtonSound"));
        tw.Step();
        prompt->SetActive(false);
        tw.world.Destroy(*prompt); // the next case makes its own
        tw.Step();
    }
}

TEST_F(SkipTimeTest, ThePromptHandedOutAgainAsksForTheBlockItIsInAndPausesEveryTime) {
    // The panel stack parks the answered prompt and hands the same one out again in the afternoon.
    GameObject* prompt = nullptr;
    for (const auto& [time, title] : {std::pair{At(9, 15), "skip to 11:00?"}, std::pair{At(14, 0), "skip to 16:00?"}}) {
        SCOPED_TRACE(title);
        SetClock(time);
        panels->ShowPanel("PassClasses", PanelShowBehaviour::HIDE_PREVIOUS);
        tw.Step();
        GameObject* shown = &pool->transform().children().back()->gameObject();
        ASSERT_TRUE(shown->activeSelf());
        if (prompt) {
            EXPECT_EQ(shown, prompt) << "the parked prompt, not a new one";
        }
        prompt = shown;
        EXPECT_EQ(prompt->transform().Find("Window/Title")->gameObject().GetComponent<Text>()->text, title);
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.f) << "the level waits behind the prompt";
        prompt->transform().Find("Window/Skip")->gameObject().GetComponent<Button>()->Press();
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
        EXPECT_FALSE(prompt->activeSelf());
    }
    EXPECT_FLOAT_EQ(clock->CurrentTime(), At(15, 58, 20)) << "the afternoon's answer jumped the afternoon";
}

TEST_F(SkipTimeTest, TheLabelsShowTheDayTheTimeAndThePartOfTheDay) {
    EXPECT_EQ(ScheduleLabel(), "Morning") << "what the level gave it, until 7:01";
    tw.Step(60);
    EXPECT_EQ(TimeLabel(), "Day: 1 Time: 7:01");
    EXPECT_EQ(ScheduleLabel(), "Before class");
    GameData::currentLevel = 1;
    SetClock(At(9, 5));
    EXPECT_EQ(TimeLabel(), "Day: 2 Time: 9:05");
    EXPECT_EQ(ScheduleLabel(), "Before class") << "9:05 changes no part of the day";

    const std::pair<const char*, const char*> parts[] = {
        {"7:01", "Before class"}, {"8:30", "First Class"},   {"11:00", "Lunchtime"},   {"13:00", "Second Class"},
        {"16:00", "Cleaning time"}, {"17:00", "After school"}, {"17:01", nullptr}, {"8:3", nullptr}, {"08:30", nullptr},
    };
    for (const auto& [time, label] : parts) {
        SCOPED_TRACE(time);
        const char* got = DisplaySchedule::LabelAt(time);
        if (label)
            EXPECT_STREQ(got, label);
        else
            EXPECT_EQ(got, nullptr);
    }
}

// In the game's own level scene: the player's seat in each classroom offers to sit the lesson out during
// the lesson blocks only, and taking it opens the prompt.
TEST(LevelSceneSkipTest, EachClassroomsSeatOpensThePromptDuringTheLessonsOnly) {
    ContentRootScope root{HALLPASS_CONTENT_DIR};
    TestWorld tw{7};
    ScratchDataFolder data{"levelskip"};
    ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(2)) << SceneManager::Of(tw.world).lastError();
    tw.RunFor(2.5f); // the first day is on
    TimeManager* clock = TimeManager::Instance();
    PlayerController* player = tw.world.FindObjectOfType<PlayerController>();
    GameObject* panels = tw.world.Find("HUD/Panels");
    ASSERT_TRUE(clock && player && panels);
    const auto setClock = [&](int seconds) {
        clock->SetTime(static_cast<float>(seconds) - 1.f);
        tw.RunFor(0.2f); // the clock announces the minute
    };
    for (const char* seatName : {"Props/LessonSeat_1", "Props/LessonSeat_2"}) {
        SCOPED_TRACE(seatName);
        GameObject* seat = tw.world.Find(seatName);
        ASSERT_NE(seat, nullptr);
        GameObject& offer = seat->transform().Find("Offer")->gameObject();
        player->transform().SetPosition(seat->transform().position());
        Physics::SyncTransforms();

        for (const int outside : {At(8, 0), At(12, 0), At(16, 30)}) {
            setClock(outside);
            EXPECT_FALSE(offer.activeSelf()) << "no lesson at " << outside / 3600 << ":" << outside % 3600 / 60;
        }
        struct Block {
            int at;
            const char* title;
            int after;
        };
        for (const Block& b : {Block{At(9, 0), "skip to 11:00?", At(10, 58, 20)},
                               Block{At(14, 0), "skip to 16:00?", At(15, 58, 20)}}) {
            SCOPED_TRACE(b.title);
            setClock(b.at);
            ASSERT_TRUE(offer.activeSelf());
            tw.Step(3);
            ActionTrigger* action = offer.GetComponent<ActionTrigger>();
            ASSERT_TRUE(action->isOffered()) << "the player sitting there is offered the skip";
            action->StartAction();
            tw.Step();
            const Transform* prompt = panels->transform().Find("PassClasses");
            ASSERT_TRUE(prompt && prompt->gameObject().activeSelf());
            EXPECT_EQ(prompt->Find("Window/Title")->gameObject().GetComponent<Text>()->text, b.title);
            EXPECT_FLOAT_EQ(Time::timeScale(), 0.f);
            prompt->Find("Window/Skip")->gameObject().GetComponent<Button>()->Press();
            EXPECT_FLOAT_EQ(clock->CurrentTime(), static_cast<float>(b.after));
            EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
        }
    }
}

/// The prompt as a player sees it in the level scene, in a window of the phone's landscape shape (set
/// HALLPASS_SCREENSHOT_DIR to keep the picture as a PNG).
class LevelSceneSkipGlTest : public LandscapeGlWindowTest {};

TEST_F(LevelSceneSkipGlTest, ThePromptShowsItsQuestionOverTheClassroom) {
    ContentRootScope root{HALLPASS_CONTENT_DIR};
    TestWorld tw{7};
    ScratchDataFolder data{"levelskipgl"};
    OpenGl(tw.world);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(2)) << SceneManager::Of(tw.world).lastError();
    tw.RunFor(2.5f, 0.1f); // long frames: every frame is drawn
    GameObject* seat = tw.world.Find("Props/LessonSeat_1");
    PlayerController* player = tw.world.FindObjectOfType<PlayerController>();
    ASSERT_TRUE(seat && player);
    player->transform().SetPosition(seat->transform().position());
    TimeManager::Instance()->SetTime(At(9, 15) - 1);
    tw.RunFor(1.5f, 0.1f); // the camera catches up with the player
    ActionTrigger* action = seat->GetComponentInChildren<ActionTrigger>();
    ASSERT_TRUE(action && action->isOffered());
    action->StartAction();
    tw.Step(3);

    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(RenderSystem::Of(tw.world).ReadPixels(rgba, width, height));
    if (const char* dir = std::getenv("HALLPASS_SCREENSHOT_DIR"))
        RenderSystem::Of(tw.world).Screenshot((std::filesystem::path(dir) / "skip-prompt.png").string());
    // The prompt's window in the middle of the screen, with its question written in white across its top.
    const auto at = [&](int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; };
    const std::uint8_t* middle = at(width / 2, height / 2);
    EXPECT_NEAR(middle[0], 41, 12);
    EXPECT_NEAR(middle[1], 46, 12);
    EXPECT_NEAR(middle[2], 66, 12);
    int white = 0;
    for (int y = height / 4; y < height / 2; ++y)
        for (int x = width / 4; x < width * 3 / 4; ++x)
            if (const std::uint8_t* px = at(x, y); px[0] > 220 && px[1] > 220 && px[2] > 220) ++white;
    EXPECT_GT(white, 200) << "the question";
}

TEST(ClassroomScaleTimeTest, SetsTheGlobalTimeScale) {
    TestWorld tw;
    auto* scale = tw.Create("Scale").AddComponent<ClassroomScaleTime>();
    scale->ScaleTime(2.5f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 2.5f);
    scale->ScaleTime(1.f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
}

} // namespace
} // namespace hp::test
