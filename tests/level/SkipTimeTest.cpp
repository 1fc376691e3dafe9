// Skipping the rest of a lesson and the clock's labels, on the game's own panels and clock template.

#include "level/ClockDisplays.h"
#include "level/SkipTime.h"

#include "core/EventManager.h"
#include "level/LevelFlowScene.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <cmath>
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
