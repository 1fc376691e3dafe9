// The suspicion meter, which fills while a watcher reacts to mild suspicion and ends the level when full.
// Fixed 1/60 s frames; PlayerActSuspicious is raised as the decoy reactions raise it.

#include "perception/SuspiciousnessBarManager.h"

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

// --- the suspicion meter ---

class SuspicionMeterTest : public ::testing::Test, protected test::UiScene {
protected:
    SuspicionMeterTest() {
        bar = Element("SuspicionBar", {960, 1000}, {400, 30}).AddComponent<Slider>();
        meter = tw.Create("Hud").AddComponent<SuspiciousnessBarManager>();
        meter->progressBar = bar;
    }
    /// What the reactions report: a watcher reacts (true) or a reaction ends (false).
    static void React(bool reacting) { EventManager::PlayerActSuspicious.Raise(reacting); }
    bool Shown() const { return bar->gameObject().activeSelf(); }

    Slider* bar = nullptr;
    SuspiciousnessBarManager* meter = nullptr;
    Raises gameOver{EventManager::CallGameOver};
};

TEST_F(SuspicionMeterTest, FillsOnlyWhileAWatcherReactsAndKeepsItsValueInBetween) {
    tw.Step();
    EXPECT_FALSE(Shown()) << "hidden while nobody reacts";

    React(true);
    tw.RunFor(20.f);
    EXPECT_TRUE(Shown());
    EXPECT_NEAR(bar->value(), 0.6f, 0.002f) << "0.03 per second";

    React(false);
    tw.RunFor(10.f);
    EXPECT_FALSE(Shown());
    EXPECT_NEAR(bar->value(), 0.6f, 0.002f) << "it never drains";
    EXPECT_TRUE(gameOver.times.empty());

    // Another watcher reacts later: 13 1/3 s more fill the meter.
    React(true);
    const float resumed = Time::time();
    tw.RunFor(13.2f);
    EXPECT_TRUE(gameOver.times.empty());
    tw.RunFor(0.3f);
    ASSERT_FALSE(gameOver.times.empty());
    EXPECT_NEAR(gameOver.times.front() - resumed, 40.f / 3.f, 0.05f);
    EXPECT_EQ(bar->value(), 1.f);

    const std::size_t before = gameOver.times.size();
    tw.Step(10);
    EXPECT_EQ(gameOver.times.size(), before + 10) << "on every frame while a watcher reacts";
}

TEST_F(SuspicionMeterTest, AFullMeterEndsTheLevelOnlyOnTheFirstFrameOfTheNextReaction) {
    bar->SetValue(1.f);
    React(false);
    tw.RunFor(2.f);
    EXPECT_TRUE(gameOver.times.empty()) << "full, but nobody reacts";

    React(true);
    tw.Step();
    EXPECT_EQ(gameOver.times.size(), 1u);
}

TEST_F(SuspicionMeterTest, ADisabledMeterHearsNothing) {
    meter->SetEnabled(false);
    React(true);
    meter->SetEnabled(true);
    tw.RunFor(1.f);
    EXPECT_EQ(bar->value(), 0.f);
    EXPECT_FALSE(Shown());
}

} // namespace
} // namespace hp
