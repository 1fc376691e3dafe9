// The surveillance countdown, one per report of surveillance switched off, and the level's switch that
// reports it. Fixed 1/60 s frames.

#include "perception/Surveillance.h"

#include "core/EventManager.h"
#include "platform/time/Time.h"
#include "platform/ui/UiFixture.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

using test::Raises;

// --- the surveillance countdown ---

class SurveillanceTest : public ::testing::Test, protected test::UiScene {
protected:
    SurveillanceTest() {
        GameObject& label = Element("DisableTimer", {960, 900}, {600, 60});
        label.SetActive(false);
        timer = label.AddComponent<Text>();
        manager = tw.Create("Hud").AddComponent<SurveillanceCameraManager>();
        manager->disableTimer = timer;
        tw.Step();
    }
    bool Shown() const { return timer->gameObject().activeSelf(); }

    Text* timer = nullptr;
    SurveillanceCameraManager* manager = nullptr;
    Raises enabled{EventManager::EnableSurveillance};
};

TEST_F(SurveillanceTest, CountsFifteenSecondsDownInTheLabelThenReportsSurveillanceBack) {
    EventManager::DisableSurveillance.Raise();
    const float start = Time::time();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(timer->text, "Surveillance disabled: 15 sec");

    std::vector<std::string> shown{timer->text};
    while (Shown() && Time::time() < start + 16.f) {
        tw.Step();
        if (shown.back() != timer->text) shown.push_back(timer->text);
    }
    EXPECT_FALSE(Shown());
    ASSERT_EQ(enabled.times.size(), 1u);
    EXPECT_NEAR(enabled.times[0] - start, 15.f + test::TestWorld::kFrame, 1.5f * test::TestWorld::kFrame);
    ASSERT_EQ(shown.size(), 16u) << "every whole second from 15 down to 0";
    EXPECT_EQ(shown[8], "Surveillance disabled: 7 sec");
    EXPECT_EQ(shown.back(), "Surveillance disabled: 0 sec");
}

TEST_F(SurveillanceTest, EveryReportRunsItsOwnCountdownAndTheFirstToEndHidesTheLabel) {
    EventManager::DisableSurveillance.Raise();
    const float start = Time::time();
    tw.RunFor(4.f);
    EventManager::DisableSurveillance.Raise();

    tw.RunFor(11.2f);
    EXPECT_FALSE(Shown()) << "hidden when the first countdown ends";
    ASSERT_EQ(enabled.times.size(), 1u);
    EXPECT_NEAR(enabled.times[0] - start, 15.f, 0.05f);

    tw.RunFor(4.f);
    ASSERT_EQ(enabled.times.size(), 2u);
    EXPECT_NEAR(enabled.times[1] - start, 19.f, 0.05f);
}

TEST(DisableSurveillanceEventTest, OnlyFinishingTheWorkSwitchesSurveillanceOff) {
    struct Heard {
        std::vector<std::string> lines;
        void Off() { lines.push_back("DisableSurveillance"); }
        void Suspicious(bool on) { lines.push_back(on ? "suspicious" : "harmless"); }
    } heard;
    EventManager::DisableSurveillance.Subscribe(&heard, &Heard::Off);
    EventManager::DoImplicitlySuspiciousAction.Subscribe(&heard, &Heard::Suspicious);

    test::TestWorld tw;
    auto* sw = tw.Create("Switch").AddComponent<DisableSurveillanceEvent>();
    sw->StartDisableSurveillance();
    sw->CancelDisableSurveillance();
    sw->StartDisableSurveillance();
    sw->FinishDisableSurveillance();

    EventManager::DisableSurveillance.Unsubscribe(&heard, &Heard::Off);
    EventManager::DoImplicitlySuspiciousAction.Unsubscribe(&heard, &Heard::Suspicious);
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"suspicious", "harmless", "suspicious",
                                                     "DisableSurveillance", "harmless"}));
}

} // namespace
} // namespace hp
