/*
 * Drives a test world frame by frame to check coroutine tasks, method calls delayed by name, and
 * tweens. TaskHost supplies coroutines that write to a journal or count ticks, and each test
 * starts some of them, steps the world and compares the result. The expected numbers rest on sixty
 * frames a second, so 0.1 seconds take 6 frames and half a second takes 30. Time scale zero
 * freezes game time while frames go on, which separates scaled waits from real-time ones.
 */
#include "platform/content/Registry.h"
#include "platform/time/Task.h"
#include "platform/time/Tween.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace hp {

/// A component with tasks and named methods, registered so that delayed calls can find them.
class TaskHost : public Component {
    HP_COMPONENT(TaskHost)
public:
    // Tests compare the whole journal, so an entry too many or out of order fails as well as a
    // missing one.
    std::vector<std::string> journal;
    int ticks = 0;

    // The label is taken by value: it is copied into the coroutine's frame and still exists after
    // the wait, when a reference to the caller's temporary would dangle.
    Task WaitSeconds(float s, std::string label) {
        co_await Wait::Seconds(s);
        journal.push_back(label);
    }
    // Counts before it waits, so starting it already gives one tick. It has no end of its own and
    // has to be stopped from outside.
    Task Tick() {
        while (true) {
            ++ticks;
            co_await Wait::NextFrame();
        }
    }
    Task Inner() {
        journal.push_back("inner start");
        co_await Wait::NextFrame();
        journal.push_back("inner end");
    }
    Task Outer() {
        journal.push_back("outer start");
        co_await Inner();
        journal.push_back("outer end");
    }
    Task Realtime() {
        co_await Wait::Realtime(0.5f);
        journal.push_back("realtime");
    }
    Task EndOfFrame() {
        co_await Wait::EndOfFrame();
        journal.push_back("end of frame " + std::to_string(Time::frameCount()));
    }
    // The flag is read through the pointer when the condition is tested, so the variable must
    // outlive the wait.
    Task Until(const bool* flag) {
        co_await Wait::Until([flag] { return *flag; });
        journal.push_back("until");
    }
    Task DeactivateSelf() {
        co_await Wait::NextFrame();
        gameObject().SetActive(false);
        journal.push_back("after deactivate"); // the task still finishes its current step
        co_await Wait::NextFrame();
        journal.push_back("never");
    }

    Task Turn() {
        co_await Wait::NextFrame(); // one step of a turn, as a look-at turn restarted every frame
        ++ticks;
    }

    // Stamps the frame number, so a test can check when the call came as well as that it came.
    void Ring() { journal.push_back("Ring@" + std::to_string(Time::frameCount())); }
};

// Binds the string "Ring" to the member function. Invoke finds methods by this name, and one that
// isn't registered ends in a warning.
HP_REGISTER(TaskHost) { type.Method("Ring", &TaskHost::Ring); }

namespace {

class TaskTest : public ::testing::Test {
protected:
    // Declared first because members are initialised in order: the object is created in this
    // world, and the component on that object.
    test::TestWorld tw;
    GameObject& go = tw.Create("Host");
    TaskHost& host = *go.AddComponent<TaskHost>();
};

TEST_F(TaskTest, SecondsWaitGameTimeAndFreezeUnderTimeScaleZero) {
    host.StartCoroutine(host.WaitSeconds(0.5f, "half"));
    // 29 frames are just short of half a second. The 120 frozen frames must add nothing, so one
    // further frame completes the wait; had they counted, the task would have ended long before.
    tw.Step(29);
    EXPECT_TRUE(host.journal.empty());
    Time::SetTimeScale(0.f);
    tw.Step(120);
    EXPECT_TRUE(host.journal.empty()) << "scaled time is frozen";
    Time::SetTimeScale(1.f);
    tw.Step(1);
    EXPECT_EQ(host.journal, std::vector<std::string>{"half"});
}

TEST_F(TaskTest, RealtimeWaitsRunWhileGameTimeIsFrozen) {
    Time::SetTimeScale(0.f);
    host.StartCoroutine(host.Realtime());
    tw.Step(31);
    EXPECT_EQ(host.journal, std::vector<std::string>{"realtime"});
}

TEST_F(TaskTest, AwaitedTaskRunsInsideItsParent) {
    host.StartCoroutine(host.Outer());
    // StartCoroutine runs the body up to its first wait before it returns, through the awaited
    // task as well.
    EXPECT_EQ(host.journal, (std::vector<std::string>{"outer start", "inner start"})) << "runs at once";
    tw.Step();
    // One frame finishes both: when the inner task ends, the outer one resumes in the same frame,
    // not in the next.
    EXPECT_EQ(host.journal, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
    EXPECT_EQ(tw.world.scheduler().runningTasks(), 0u);
}

TEST_F(TaskTest, EndOfFrameAndUntil) {
    bool flag = false;
    host.StartCoroutine(host.Until(&flag));
    tw.Step(3);
    EXPECT_TRUE(host.journal.empty());
    flag = true;
    tw.Step();
    EXPECT_EQ(host.journal, std::vector<std::string>{"until"});

    host.journal.clear();
    host.StartCoroutine(host.EndOfFrame()); // started between frames: ends with the next frame
    tw.Step();
    EXPECT_EQ(host.journal, std::vector<std::string>{"end of frame " + std::to_string(Time::frameCount())});
}

TEST_F(TaskTest, DeactivationEndsTasksButDisablingTheComponentDoesNot) {
    host.StartCoroutine(host.Tick());
    tw.Step(3);
    // One tick on starting and one for each of the three frames.
    EXPECT_EQ(host.ticks, 4);
    host.SetEnabled(false);
    tw.Step(2);
    EXPECT_EQ(host.ticks, 6) << "a disabled component's tasks go on";
    go.SetActive(false);
    tw.Step(2);
    go.SetActive(true);
    tw.Step(2);
    EXPECT_EQ(host.ticks, 6) << "deactivation ended the task for good";
    EXPECT_EQ(tw.world.scheduler().runningTasks(), 0u);
}

TEST_F(TaskTest, TaskThatDeactivatesItsOwnObjectEndsSafely) {
    host.StartCoroutine(host.DeactivateSelf());
    tw.Step(3);
    // The first step resumes the task, which switches its own object off and still writes its
    // entry. The next wait is where it ends, so "never" must not appear.
    EXPECT_EQ(host.journal, std::vector<std::string>{"after deactivate"});
    EXPECT_EQ(tw.world.scheduler().runningTasks(), 0u);
}

TEST_F(TaskTest, StopCoroutineAndStopAll) {
    Coroutine first = host.StartCoroutine(host.WaitSeconds(0.1f, "first"));
    host.StartCoroutine(host.WaitSeconds(0.1f, "second"));
    // The handle picks out one of two tasks that run the same coroutine with the same delay; the
    // other must finish as usual.
    host.StopCoroutine(first);
    tw.RunFor(0.2f);
    EXPECT_EQ(host.journal, std::vector<std::string>{"second"});

    host.StartCoroutine(host.WaitSeconds(0.1f, "third"));
    host.StartCoroutine(host.Tick());
    host.StopAllCoroutines();
    tw.RunFor(0.2f);
    EXPECT_EQ(host.journal, std::vector<std::string>{"second"});
}

TEST_F(TaskTest, DestroyEndsTasksAndFreesTheirFrames) {
    // Outer is suspended inside Inner at this point, so destroying the object has to end a chain
    // of two tasks.
    host.StartCoroutine(host.Outer());
    tw.world.Destroy(go);
    tw.Step(3);
    EXPECT_EQ(tw.world.scheduler().runningTasks(), 0u);
}

TEST_F(TaskTest, ATaskStartedEveryFrameTakesTheFrameTheLastOneGaveBack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer every coroutine frame is the heap's";
#endif
    std::set<void*> frames;
    for (int frame = 0; frame < 100; ++frame) {
        // Read before the task is created. From the second round on, a finished turn has given its
        // frame back, so creating the next must lower the count by exactly one.
        const std::size_t pooled = detail::PooledFrames();
        Task turn = host.Turn();
        if (frame > 0) {
            EXPECT_EQ(detail::PooledFrames(), pooled - 1) << "taken from the pool, frame " << frame;
        }
        // The address has to be noted before the move hands the task over.
        frames.insert(turn.handle().address());
        host.StartCoroutine(std::move(turn));
        // 0.01 seconds is less than one frame, so this task also ends in the step below and gives
        // its frame back each round.
        host.StartCoroutine(host.WaitSeconds(0.01f, "other")); // another size of frame between them
        tw.Step();
    }
    EXPECT_EQ(host.ticks, 100) << "every turn ran its step";
    EXPECT_EQ(host.journal.size(), 100u);
    EXPECT_LE(frames.size(), 2u) << "a turn's frame serves the turns after it";
    EXPECT_EQ(tw.world.scheduler().runningTasks(), 0u);
}

TEST_F(TaskTest, StartingOnAnInactiveObjectWarnsAndDoesNothing) {
    test::LogCapture log;
    go.SetActive(false);
    EXPECT_FALSE(host.StartCoroutine(host.Tick()));
    // Tick counts before its first wait, so zero shows that the body was never entered.
    EXPECT_EQ(host.ticks, 0);
    EXPECT_TRUE(log.Contains("inactive"));
}

TEST_F(TaskTest, DelayedCallsByNameAndTheirCancellation) {
    host.Invoke("Ring", 0.1f);
    EXPECT_TRUE(host.IsInvoking("Ring"));
    tw.Step(6);
    EXPECT_EQ(host.journal, std::vector<std::string>{"Ring@6"});
    EXPECT_FALSE(host.IsInvoking("Ring"));

    host.journal.clear();
    // The first call is due at once and the next after 0.5 and 1.0 seconds; 1.1 seconds stop short
    // of the fourth at 1.5.
    host.InvokeRepeating("Ring", 0.f, 0.5f);
    tw.RunFor(1.1f);
    EXPECT_EQ(host.journal.size(), 3u) << "at 0, 0.5 and 1.0 seconds";
    host.CancelInvoke("Ring");
    tw.RunFor(1.f);
    EXPECT_EQ(host.journal.size(), 3u);

    // Frozen by time scale 0, and not ended by deactivation.
    host.journal.clear();
    host.Invoke("Ring", 0.1f);
    Time::SetTimeScale(0.f);
    go.SetActive(false);
    tw.RunFor(1.f);
    EXPECT_TRUE(host.journal.empty());
    Time::SetTimeScale(1.f);
    // The object is still inactive here. Unlike a coroutine, a delayed call goes ahead once game
    // time runs again.
    tw.RunFor(0.2f);
    EXPECT_EQ(host.journal.size(), 1u);

    host.journal.clear();
    host.Invoke("Ring", 0.1f);
    // Without a name it cancels whatever is pending on the component.
    host.CancelInvoke();
    tw.RunFor(0.5f);
    EXPECT_TRUE(host.journal.empty());
}

TEST_F(TaskTest, DelayedCallOfAnUnknownMethodWarns) {
    test::LogCapture log;
    host.Invoke("NoSuchMethod", 0.f);
    tw.Step();
    EXPECT_TRUE(log.Contains("Trying to Invoke method: TaskHost.NoSuchMethod couldn't be called."));
}

TEST_F(TaskTest, DelayedCallEndsWithItsComponent) {
    host.Invoke("Ring", 0.1f);
    tw.world.Destroy(go);
    tw.RunFor(0.5f); // a crash here would be a call on a dead component
    EXPECT_FALSE(tw.world.Find("Host"));
}

TEST_F(TaskTest, TweensEaseWithDelayOnScaledOrRealTimeAndComplete) {
    Transform& t = go.transform();
    t.SetLocalScale(Vector3(0.f));
    bool done = false;
    // The delay comes on top of the duration, so the tween ends at 0.75 seconds. The checks fall
    // at 0.25, where it has yet to move, at 0.6, which is 0.35 / 0.5 = 70% of the way, and at 0.8,
    // after the end.
    Tween::Scale(t, Vector3(1.f), 0.5f).SetDelay(0.25f).SetEase(Ease::OutBack).OnComplete([&] { done = true; });
    tw.RunFor(0.25f);
    EXPECT_FLOAT_EQ(t.localScale().x, 0.f);
    tw.RunFor(0.35f);
    EXPECT_GT(t.localScale().x, 1.f) << "out-back overshoots before it settles";
    EXPECT_FALSE(done);
    tw.RunFor(0.2f);
    EXPECT_FLOAT_EQ(t.localScale().x, 1.f);
    EXPECT_TRUE(done);

    // Unscaled tweens play while the game is paused.
    float alpha = 1.f;
    Time::SetTimeScale(0.f);
    // SetUpdate(true) puts the tween on real time. Going linearly from 1 to 0 in half a second, it
    // is at 0.5 after a quarter second. Both lambdas refer to the local alpha, which must outlive
    // the tween.
    Tween::Float(host, [&] { return alpha; }, [&](float a) { alpha = a; }, 0.f, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
    tw.RunFor(0.25f);
    EXPECT_NEAR(alpha, 0.5f, 0.02f);
    tw.RunFor(0.3f);
    EXPECT_FLOAT_EQ(alpha, 0.f);
}

} // namespace
} // namespace hp
