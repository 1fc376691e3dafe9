/*
 * Tests the game clock by stepping frames and comparing its time with what it announces. The
 * fixture sets the speed so that one step adds one game second, which lets a test count frames to
 * know the exact time. ClockWatcher listens to the minute, lesson and game over channels and
 * stores each message with its frame number. Most tests step once first, so that the clock has had
 * its first frame before SetTime, Stop or SkipClasses acts on it.
 */
#include "core/TimeManager.h"
#include "core/EventManager.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hp {
namespace {

/// Hears what the clock announces, with the frame it was heard in.
class ClockWatcher : public Component {
public:
    // The three lists are separate, so the frame number is what shows whether messages from
    // different channels came in the same tick.
    struct Heard {
        std::string what;
        std::uint64_t frame;
    };
    std::vector<Heard> times, classes, gameOvers;

    void OnEnable() override {
        TimeManager::InformTime.Subscribe(this, &ClockWatcher::OnTime);
        EventManager::ClassesIsStarted.Subscribe(this, &ClockWatcher::OnClasses);
        EventManager::CallGameOver.Subscribe(this, &ClockWatcher::OnGameOver);
    }
    // Mirrors OnEnable pair by pair: the channels are static and outlive the watcher.
    void OnDisable() override {
        TimeManager::InformTime.Unsubscribe(this, &ClockWatcher::OnTime);
        EventManager::ClassesIsStarted.Unsubscribe(this, &ClockWatcher::OnClasses);
        EventManager::CallGameOver.Unsubscribe(this, &ClockWatcher::OnGameOver);
    }

    std::vector<std::string> TimeTexts() const {
        std::vector<std::string> out;
        for (const auto& h : times)
            out.push_back(h.what);
        return out;
    }

private:
    void OnTime(const std::string& text) { times.push_back({text, Time::frameCount()}); }
    void OnClasses(bool started) { classes.push_back({started ? "true" : "false", Time::frameCount()}); }
    void OnGameOver() { gameOvers.push_back({"", Time::frameCount()}); }
};

// Seconds since midnight, the unit of the clock: At(8, 30) is 30600.
constexpr int At(int h, int m, int s = 0) { return h * 3600 + m * 60 + s; }

class TimeManagerTest : public ::testing::Test {
public:
    /// A clock whose speed is set as the level sets it; at 60 one frame of 1/60 s is one game second.
    void SetUp() override {
        clock = tw.Create("TimeManager").AddComponent<TimeManager>();
        FieldReader reader("test", "TimeManager");
        Registry::Find("TimeManager")->FindField("timeSpeed")->read(*clock, Json(60.f), reader);
        watcher = tw.Create("Watcher").AddComponent<ClockWatcher>();
    }

    test::TestWorld tw;
    TimeManager* clock = nullptr;
    ClockWatcher* watcher = nullptr;
};

TEST_F(TimeManagerTest, DayStartsAtSevenAndFirstAnnouncementIsSevenOhOne) {
    EXPECT_EQ(clock->FormatedTimeString(), "");
    tw.Step();
    // The first tick runs in the clock's first frame.
    EXPECT_FLOAT_EQ(clock->CurrentTime(), At(7, 0, 1));
    EXPECT_EQ(clock->FormatedTimeString(), "7:00");
    EXPECT_TRUE(watcher->times.empty()) << "7:00 is never announced";

    tw.Step(60);
    ASSERT_EQ(watcher->times.size(), 1u);
    EXPECT_EQ(watcher->times[0].what, "7:01");
    // The first tick gives 7:00:01, so the sixtieth gives 7:01:00. That it is heard in frame 60
    // means the first tick runs in frame 1.
    EXPECT_EQ(watcher->times[0].frame, 60u) << "the tick that reaches 7:01:00";
}

TEST_F(TimeManagerTest, EveryNewMinuteIsAnnouncedOnce) {
    tw.Step();
    clock->SetTime(At(9, 58, 30));
    // 30 ticks reach 9:59:00, 90 reach 10:00:00 and 149 stop one second short of 10:01. The minute
    // 9:58 is announced too, in the first tick after SetTime, because it differs from the minute
    // of the tick before.
    tw.Step(149); // up to 10:00:59
    EXPECT_EQ(watcher->TimeTexts(), (std::vector<std::string>{"9:58", "9:59", "10:00"}));
}

TEST_F(TimeManagerTest, SkipToTheSameMinuteOfTheHourAnnouncesNothingUntilTheNextMinute) {
    tw.Step();
    clock->SetTime(At(9, 58, 10));
    tw.Step();
    // That tick announced 9:58 and left 58 as the last minute seen, which is the state the skip
    // needs.
    watcher->times.clear();

    EventManager::SkipClasses.Raise(39500.f); // 10:58:20
    tw.Step();
    EXPECT_FLOAT_EQ(clock->CurrentTime(), 39501.f);
    EXPECT_EQ(clock->FormatedTimeString(), "10:58");
    EXPECT_TRUE(watcher->times.empty()) << "minute 58 as in the tick before";

    // From 10:58:21 a hundred ticks lead to 11:00:01. The lesson message is thus raised in the
    // last two ticks, and the first of them must share its frame with the 11:00 announcement.
    tw.Step(100);
    ASSERT_EQ(watcher->TimeTexts(), (std::vector<std::string>{"10:59", "11:00"}));
    ASSERT_FALSE(watcher->classes.empty());
    EXPECT_EQ(watcher->classes.front().what, "false");
    EXPECT_EQ(watcher->classes.front().frame, watcher->times[1].frame) << "in the 11:00 tick";
}

TEST_F(TimeManagerTest, LessonBlocksAreRaisedOnEveryFrameOfTheirMinute) {
    struct Case {
        int minuteStart;
        const char* started;
    };
    for (const Case c : {Case{At(8, 30), "true"}, Case{At(11, 0), "false"}, Case{At(13, 0), "true"},
                         Case{At(16, 0), "false"}}) {
        tw.Step();
        // Of the 120 ticks, numbers 30 to 89 fall inside the minute. Unlike the minute
        // announcement, the lesson message is repeated in each of them, so a listener has to cope
        // with 60 equal messages at this speed.
        clock->SetTime(c.minuteStart - 30);
        watcher->classes.clear();
        tw.Step(120); // 30 s before, the whole minute, 30 s after
        ASSERT_EQ(watcher->classes.size(), 60u) << c.minuteStart;
        for (const auto& h : watcher->classes)
            EXPECT_EQ(h.what, c.started);
        EXPECT_EQ(watcher->classes.back().frame - watcher->classes.front().frame, 59u)
            << "on consecutive frames";
    }
}

TEST_F(TimeManagerTest, NineteenHundredCallsGameOverOnceAndEndsTheDay) {
    tw.Step();
    clock->SetTime(At(18, 59, 50));
    // Ten ticks reach 19:00:00; the remaining 190 would show a second call or a clock that still
    // runs.
    tw.Step(200);
    EXPECT_EQ(watcher->gameOvers.size(), 1u);
    EXPECT_EQ(clock->FormatedTimeString(), "19:00");

    // Nothing restarts the cycle: a new time is stored, but the clock no longer moves.
    const float ended = clock->CurrentTime();
    tw.Step(10);
    EXPECT_EQ(clock->CurrentTime(), ended);
    // SetTime releases a stopped clock, but not one whose day has ended.
    clock->SetTime(At(12, 0));
    tw.Step(120);
    EXPECT_EQ(clock->CurrentTime(), At(12, 0));
    EXPECT_TRUE(watcher->classes.empty());
    EXPECT_EQ(watcher->gameOvers.size(), 1u);
}

TEST_F(TimeManagerTest, StopFreezesTheClockAndSetTimeReleasesIt) {
    tw.Step(30);
    clock->Stop(true);
    const float frozen = clock->CurrentTime();
    // Long enough to pass 7:01 from 7:00:30 if the clock still ran, so the empty list below means
    // something.
    tw.Step(120);
    EXPECT_EQ(clock->CurrentTime(), frozen);
    EXPECT_TRUE(watcher->times.empty());

    clock->Stop(false);
    tw.Step();
    EXPECT_FLOAT_EQ(clock->CurrentTime(), frozen + 1.f) << "resumes from the same time";

    clock->Stop(true);
    // Called while stopped, without Stop(false): the next tick must run and reach 8:30:00.
    clock->SetTime(At(8, 29, 59));
    tw.Step();
    EXPECT_FLOAT_EQ(clock->CurrentTime(), At(8, 30));
    EXPECT_EQ(watcher->TimeTexts(), (std::vector<std::string>{"8:30"}));
}

TEST_F(TimeManagerTest, SkipClassesLeavesAStoppedClockStopped) {
    tw.Step();
    clock->Stop(true);
    // The skip stores the new time but, unlike SetTime, does not release the stop. At 16:00 a
    // running clock would raise the lesson message, so silence proves that it stands still.
    EventManager::SkipClasses.Raise(static_cast<float>(At(16, 0)));
    tw.Step(10);
    EXPECT_EQ(clock->CurrentTime(), At(16, 0));
    EXPECT_TRUE(watcher->classes.empty()) << "a stopped clock raises nothing";
}

TEST_F(TimeManagerTest, DisabledClockDoesNotHearSkipClasses) {
    tw.Step();
    clock->SetEnabled(false);
    const float before = clock->CurrentTime();
    EventManager::SkipClasses.Raise(static_cast<float>(At(16, 0)));
    // No step is needed before this check, because a raise calls its listeners directly.
    EXPECT_EQ(clock->CurrentTime(), before);
}

TEST_F(TimeManagerTest, TimeScaleZeroFreezesTheClock) {
    tw.Step();
    Time::SetTimeScale(0.f);
    const float frozen = clock->CurrentTime();
    // Frames still pass at scale zero, but they add no game time.
    tw.Step(120);
    EXPECT_EQ(clock->CurrentTime(), frozen);
    EXPECT_TRUE(watcher->times.empty());
    Time::SetTimeScale(1.f);
    tw.Step(60);
    EXPECT_FLOAT_EQ(clock->CurrentTime(), frozen + 60.f);
}

} // namespace
} // namespace hp
