// The Animator at run time: states and normalised time, parameters, transitions (conditions, triggers,
// exit time, "Any State"), cross-fades, bad names, rebind, and what pausing does.

#include "platform/anim/Animator.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace hp {
namespace {

// Frames are 1/60 s; a state of length 1 s gains 1/60 of normalised time per frame.
constexpr float kEps = 1e-3f;

// SetUp gives this controller to the animator of each test. The frame counts and expected times
// below are worked out from its lengths, speeds, exit times and thresholds, so a change here
// shifts them. Hit and Done give no default and read as false. Stab leaves out "loop" and
// therefore holds at its end. Wave names both a state and a trigger, and the two do not clash.
const char* kController = R"({
  "parameters": [
    {"name": "Speed", "type": "Float", "default": 0.5},
    {"name": "ActionState", "type": "Int", "default": 2},
    {"name": "PickUp", "type": "Bool", "default": true},
    {"name": "Hit", "type": "Bool"},
    {"name": "Done", "type": "Bool"},
    {"name": "Wave", "type": "Trigger"}
  ],
  "layers": [
    { "defaultState": "Idle",
      "states": [
        {"name": "Idle", "length": 1.0, "loop": true},
        {"name": "Walk", "length": 1.0, "loop": true},
        {"name": "Stab", "length": 1.0},
        {"name": "Fast", "length": 1.0, "loop": true, "speed": 2.0},
        {"name": "Wave", "length": 0.5},
        {"name": "Talk", "length": 1.0, "loop": true},
        {"name": "Fall", "length": 2.0},
        {"name": "Blend", "length": 1.0, "loop": true}
      ],
      "transitions": [
        {"from": "Any State", "to": "Fall", "conditions": [{"parameter": "Hit", "mode": "If"}]},
        {"from": "Idle", "to": "Wave", "conditions": [{"parameter": "Wave", "mode": "If"}]},
        {"from": "Wave", "to": "Idle", "exitTime": 1.0},
        {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Speed", "mode": "Less", "threshold": 0.1}]},
        {"from": "Talk", "to": "Idle", "exitTime": 0.5, "conditions": [{"parameter": "Done", "mode": "If"}]},
        {"from": "Blend", "to": "Walk", "duration": 0.5,
         "conditions": [{"parameter": "ActionState", "mode": "Equals", "threshold": 0}]}
      ] },
    { "name": "Upper Body", "defaultState": "Arms Down",
      "states": [ {"name": "Arms Down", "length": 1.0, "loop": true}, {"name": "Wave Arm", "length": 2.0} ] }
  ]
})";

// GoogleTest builds the fixture anew for each test, so no state or parameter set on the animator
// in one test reaches the next.
class AnimatorTest : public ::testing::Test {
protected:
    // The component already exists here, because the member initialisers below run before SetUp.
    // If the controller cannot be read, the fatal assertion ends SetUp and GoogleTest skips the
    // test body, so no test runs on an animator without its controller.
    void SetUp() override {
        auto controller = AnimatorController::FromJson(Json::parse(kController), "Test", "inline");
        ASSERT_TRUE(controller);
        anim.SetController(controller);
    }

    AnimatorStateInfo Layer0() const { return anim.GetCurrentAnimatorStateInfo(0); }
    // Copies the name into a string of its own, so the result outlives the state info it was read
    // from and compares by text with a plain literal.
    std::string State(int layer = 0) const {
        return std::string(anim.GetCurrentAnimatorStateInfo(layer).name);
    }

    // The order of these three members matters: they are initialised top to bottom, the object is
    // created in the world and the animator is added to the object.
    test::TestWorld tw;
    GameObject& go = tw.Create("Body");
    Animator& anim = *go.AddComponent<Animator>();
};

// --- states and normalised time ---

struct TimeCase {
    const char* state;
    // Multiplies the state's own speed: Fast has speed 2, so an animator speed of 0.5 brings it
    // back to one loop a second.
    float animatorSpeed;
    int frames;
    float normalizedTime; ///< expected
    float clipFraction;   ///< expected
};

TEST_F(AnimatorTest, NormalisedTimeGrowsPastOneAndTheClipLoopsOrHolds) {
    // The expected time is frames / 60 * state speed * animator speed / length. Fast for 21 frames
    // gives 21 / 60 * 2 = 0.7, and Fall for 60 frames gives 1 / 2 = 0.5. The clip fraction drops
    // the whole loops of a looping state (1.5 becomes 0.5) and stops at 1 for the others.
    const TimeCase cases[] = {
        {"Walk", 1.f, 90, 1.5f, 0.5f},  // looping: the clip starts over
        {"Stab", 1.f, 90, 1.5f, 1.f},   // not looping: time still grows, the clip holds its last pose
        {"Fast", 1.f, 21, 0.7f, 0.7f},  // the state's own speed
        {"Fast", 0.5f, 30, 0.5f, 0.5f}, // times the animator's
        {"Fall", 1.f, 60, 0.5f, 0.5f},  // length 2 s
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.state);
        // The cases share one animator, and Fast is played twice in a row. Play without a time
        // lets a running state go on, so without the rebind the second Fast would start at 0.7
        // instead of 0.
        anim.Rebind();
        anim.speed = c.animatorSpeed;
        anim.Play(c.state);
        EXPECT_EQ(State(), c.state);
        EXPECT_FLOAT_EQ(Layer0().normalizedTime, 0.f) << "a state played starts at its beginning";
        tw.Step(c.frames);
        EXPECT_EQ(State(), c.state);
        // The time is a sum of many float steps, so it is compared within kEps and not exactly as
        // the fresh 0 above is.
        EXPECT_NEAR(Layer0().normalizedTime, c.normalizedTime, kEps);
        EXPECT_NEAR(Layer0().ClipFraction(), c.clipFraction, kEps);
    }
}

TEST_F(AnimatorTest, PlayWithoutTimeLetsARunningStateGoOnAndWithATimeRestartsIt) {
    anim.Play("Walk");
    tw.Step(30);
    anim.Play("Walk");
    EXPECT_NEAR(Layer0().normalizedTime, 0.5f, kEps) << "already playing: goes on";
    // The layer has to be written out to reach the time argument. The explicit 0 is what restarts
    // the state; leaving it out is a different request from passing 0.
    anim.Play("Walk", 0, 0.f);
    EXPECT_FLOAT_EQ(Layer0().normalizedTime, 0.f);
}

TEST_F(AnimatorTest, PlayAtANormalisedTimeOnALayerStartsThereAndLeavesOtherLayersAlone) {
    anim.Play("Walk", 0, 3.25f); // another animator's looping time, as a carried body follows the player
    EXPECT_EQ(State(), "Walk");
    // The whole loops are kept and not wrapped away: 3.25 stays 3.25, and the clip is at 0.25 of
    // its fourth loop. The 15 frames that follow add 0.25.
    EXPECT_FLOAT_EQ(Layer0().normalizedTime, 3.25f);
    EXPECT_FLOAT_EQ(Layer0().ClipFraction(), 0.25f);
    tw.Step(15);
    EXPECT_NEAR(Layer0().normalizedTime, 3.5f, kEps);

    anim.Play("Wave Arm"); // no layer given: the first layer that has the state
    EXPECT_EQ(State(1), "Wave Arm");
    EXPECT_EQ(State(0), "Walk");
    EXPECT_NEAR(Layer0().normalizedTime, 3.5f, kEps);
}

// --- parameters ---

TEST_F(AnimatorTest, ParametersOfEveryKindStartAtTheirDefaultsAndKeepWhatIsSet) {
    EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 0.5f);
    EXPECT_EQ(anim.GetInteger("ActionState"), 2);
    EXPECT_TRUE(anim.GetBool("PickUp"));
    // Hit has no default in the controller, so a bool left without one is false.
    EXPECT_FALSE(anim.GetBool("Hit"));

    anim.SetFloat("Speed", 2.75f);
    anim.SetInteger("ActionState", -3);
    anim.SetBool("PickUp", false);
    anim.SetBool("Done", true);
    // A frame passes between setting and reading, which shows that running the animator does not
    // put the defaults back.
    tw.Step();
    EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 2.75f);
    EXPECT_EQ(anim.GetInteger("ActionState"), -3);
    EXPECT_FALSE(anim.GetBool("PickUp"));
    EXPECT_TRUE(anim.GetBool("Done"));
}

TEST_F(AnimatorTest, FloatAndIntConditionsDriveTransitions) {
    anim.Play("Walk");
    // Exactly the threshold of Walk's transition to Idle, to pin down that Less is strict.
    anim.SetFloat("Speed", 0.1f);
    tw.Step();
    EXPECT_EQ(State(), "Walk") << "0.1 is not less than 0.1";
    anim.SetFloat("Speed", 0.05f);
    tw.Step();
    EXPECT_EQ(State(), "Idle");

    anim.Play("Blend");
    // Any value but 0 keeps Blend where it is, as its transition asks for equality with 0.
    anim.SetInteger("ActionState", 1);
    tw.Step(5);
    EXPECT_EQ(State(), "Blend");
    anim.SetInteger("ActionState", 0);
    // One frame and no more: Speed is still 0.05, so Walk's own condition for going to Idle
    // already holds.
    tw.Step();
    EXPECT_EQ(State(), "Walk");
}

// --- transitions ---

TEST_F(AnimatorTest, ATriggerIsUsedUpByTheTransitionItFires) {
    anim.SetTrigger("Wave");
    tw.Step();
    EXPECT_EQ(State(), "Wave");
    // 40 frames are 0.67 s. Wave is over after about 30 of them, and the rest are spent in Idle.
    // Had the trigger stayed set, Idle would have gone straight back into Wave.
    tw.Step(40); // Wave lasts 0.5 s, then back to Idle by exit time
    EXPECT_EQ(State(), "Idle");
    tw.Step(60);
    EXPECT_EQ(State(), "Idle") << "the trigger fired once";
}

TEST_F(AnimatorTest, ATriggerWaitsUntilATransitionCanTakeItOrIsReset) {
    anim.Play("Walk");
    anim.SetTrigger("Wave"); // nothing from Walk uses it
    tw.Step(10);
    EXPECT_EQ(State(), "Walk");
    anim.Play("Idle");
    tw.Step();
    EXPECT_EQ(State(), "Wave") << "still set when Idle could take it";

    tw.Step(40);
    // Fatal, because the second half needs Idle as its start and the first trigger used up;
    // otherwise the reset below would prove nothing.
    ASSERT_EQ(State(), "Idle");
    anim.Play("Walk");
    anim.SetTrigger("Wave");
    // The reset comes before Idle is played, so there is no frame in which Idle could take the
    // trigger.
    anim.ResetTrigger("Wave");
    anim.Play("Idle");
    tw.Step(5);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheStateToPlayThatFar) {
    anim.Play("Wave"); // 0.5 s, to Idle at exit time 1
    // 29 frames are 0.483 s, or 0.967 of Wave's 0.5 s, just short of the exit time. Two more give
    // 1.033. The 30th frame lands on 1 give or take float rounding, so the test does not say on
    // which of the two frames the change comes.
    tw.Step(29);
    EXPECT_EQ(State(), "Wave");
    tw.Step(2);
    EXPECT_EQ(State(), "Idle");
    // 0.05 is three frames of Idle. A time carried over from Wave would be about 1 and fail.
    EXPECT_LT(Layer0().normalizedTime, 0.05f) << "the target starts at 0";
}

TEST_F(AnimatorTest, AnExitTimeBelowOneOnALoopIsReachedInTheSecondPartOfEveryLoop) {
    anim.Play("Talk"); // loop of 1 s, to Idle once Done and past 0.5 of a loop
    tw.Step(54);       // 0.9 of the first loop
    anim.SetBool("Done", true);
    tw.Step();
    EXPECT_EQ(State(), "Idle") << "inside the window: fires at once";

    // Cleared before Talk is played again, or Talk would leave as soon as it passed 0.5 in its
    // first loop.
    anim.SetBool("Done", false);
    anim.Play("Talk");
    // 66 frames give 1.1, which is past 0.5 as a plain number but only 0.1 into the second loop.
    // The exit time is measured within the loop, so setting Done here must not fire until 1.5: 86
    // frames give 1.43 and 91 give 1.52.
    tw.Step(66); // 1.1: early in the second loop
    anim.SetBool("Done", true);
    tw.Step(20); // 1.43
    EXPECT_EQ(State(), "Talk");
    tw.Step(5); // past 1.5
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirstAndDoNotRestartTheirTargetUnlessAllowed) {
    anim.Play("Walk");
    anim.SetFloat("Speed", 0.f); // Walk's own transition to Idle holds too
    anim.SetBool("Hit", true);
    tw.Step();
    EXPECT_EQ(State(), "Fall");
    // The frame that took the transition left Fall at 0, so just these 30 frames count: 30 / 60 s
    // over a length of 2 s is 0.25. A restart on each frame would leave it near 0.
    tw.Step(30);
    EXPECT_EQ(State(), "Fall");
    EXPECT_NEAR(Layer0().normalizedTime, 30.f / 120.f, kEps) << "the condition still holds, but Fall goes on";

    auto selfish = AnimatorController::FromJson(Json::parse(R"({
      "parameters": [ {"name": "Hit", "type": "Bool", "default": true} ],
      "layers": [ { "states": [ {"name": "Idle", "length": 1}, {"name": "Fall", "length": 2} ],
        "transitions": [ {"from": "Any State", "to": "Fall", "canTransitionToSelf": true,
                          "conditions": [ {"parameter": "Hit", "mode": "If"} ]} ] } ] })"),
                                                "Selfish", "inline");
    ASSERT_TRUE(selfish);
    anim.SetController(selfish);
    // Hit is true by default in this controller, so the transition into Fall fires without a
    // parameter being set, and fires again from Fall itself.
    tw.Step(30);
    EXPECT_EQ(State(), "Fall");
    EXPECT_FLOAT_EQ(Layer0().normalizedTime, 0.f) << "restarted on every frame";
}

TEST_F(AnimatorTest, ACrossFadeChangesTheStateAtOnceAndBlendsThePoseOverItsDuration) {
    anim.Play("Blend");
    anim.SetInteger("ActionState", 0);
    tw.Step();
    AnimatorLayerPose pose = anim.GetLayerPose(0);
    EXPECT_EQ(pose.current.name, "Walk");
    EXPECT_EQ(pose.previous.name, "Blend");
    // In the frame that takes the transition the new state's name is already reported while the
    // pose is still wholly the old one.
    EXPECT_FLOAT_EQ(pose.blend, 0.f);
    // 15 frames are 0.25 s, half of the 0.5 s fade. Blend has also played the frame before the
    // fade, which makes its time 16 / 60.
    tw.Step(15);
    pose = anim.GetLayerPose(0);
    EXPECT_NEAR(pose.blend, 0.5f, kEps);
    EXPECT_NEAR(pose.previous.normalizedTime, 16.f / 60.f, kEps)
        << "the state left keeps playing while it fades";
    // 31 frames into a fade of 30, so it is over: the previous state is emptied and the weight
    // stays at 1.
    tw.Step(16);
    pose = anim.GetLayerPose(0);
    EXPECT_TRUE(pose.previous.name.empty());
    EXPECT_FLOAT_EQ(pose.blend, 1.f);
}

// --- bad names ---

struct BadCall {
    const char* what;
    // Takes the animator as an argument, so a row captures nothing and the loop decides what it
    // acts on.
    std::function<void(Animator&)> call;
    const char* logged; ///< part of the warning
};

TEST_F(AnimatorTest, AnUnknownStateOrParameterWarnsAndChangesNothing) {
    // Besides unknown names, the rows cover a right name used with the wrong kind, a state that
    // exists on another layer, and layer 2, the first number past layers 0 and 1. "Pickup" differs
    // from "PickUp" in case alone and must not match.
    const BadCall calls[] = {
        {"unknown state", [](Animator& a) { a.Play("Dance"); }, "\"Dance\""},
        {"state of another layer", [](Animator& a) { a.Play("Wave Arm", 0, 0.f); }, "\"Wave Arm\""},
        {"no such layer", [](Animator& a) { a.Play("Walk", 2, 0.f); }, "no layer 2"},
        {"unknown float", [](Animator& a) { a.SetFloat("Sped", 3.f); }, "\"Sped\""},
        {"int set as a float", [](Animator& a) { a.SetFloat("ActionState", 3.f); }, "of kind Int, not Float"},
        {"float set as an int", [](Animator& a) { a.SetInteger("Speed", 3); }, "\"Speed\""},
        {"unknown bool", [](Animator& a) { a.SetBool("Pickup", false); }, "\"Pickup\""},
        {"bool set as a trigger", [](Animator& a) { a.SetTrigger("Hit"); }, "\"Hit\""},
        {"trigger set as a bool", [](Animator& a) { a.SetBool("Wave", true); }, "\"Wave\""},
        {"unknown trigger reset", [](Animator& a) { a.ResetTrigger("Wav"); }, "\"Wav\""},
    };
    anim.Play("Walk", 0, 0.25f);
    for (const BadCall& c : calls) {
        SCOPED_TRACE(c.what);
        // A new capture for each row, so the count of one warning belongs to that call.
        test::LogCapture log;
        c.call(anim);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        // The first line is shown on failure, and the check for an empty log keeps that from
        // reading past the end when nothing was logged.
        EXPECT_TRUE(log.Contains(c.logged)) << (log.lines.empty() ? "" : log.lines[0]);
        EXPECT_TRUE(log.Contains("\"Body\"")) << "names the object";
        EXPECT_EQ(State(), "Walk");
        EXPECT_FLOAT_EQ(Layer0().normalizedTime, 0.25f);
        EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 0.5f);
        EXPECT_EQ(anim.GetInteger("ActionState"), 2);
        EXPECT_TRUE(anim.GetBool("PickUp"));
        EXPECT_FALSE(anim.GetBool("Hit"));
    }
    test::LogCapture log;
    EXPECT_EQ(anim.GetInteger("Nope"), 0);
    // Speed exists with the value 0.5 but is a Float; reading it as a bool gives false and does
    // not convert it.
    EXPECT_FALSE(anim.GetBool("Speed"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2) << "reading a bad name warns too";

    // Made after the count above, because its calls write warnings into the same capture.
    Animator& bare = *tw.Create("Bare").AddComponent<Animator>();
    bare.Play("Walk");
    bare.SetFloat("Speed", 1.f);
    EXPECT_TRUE(log.Contains("no controller"));
    EXPECT_TRUE(bare.GetCurrentAnimatorStateInfo(0).name.empty());
    tw.Step(); // an animator without a controller has nothing to run
}

// --- rebind, avatar, pause ---

TEST_F(AnimatorTest, RebindReturnsToTheDefaultStatesAndParameterDefaults) {
    anim.SetAvatar("Costume_3");
    anim.Play("Stab");
    anim.Play("Wave Arm");
    anim.SetFloat("Speed", 9.f);
    anim.SetInteger("ActionState", 0);
    anim.SetBool("PickUp", false);
    tw.Step(10);
    // Stab has no transition that takes this trigger, so it is still pending when Rebind runs.
    // Idle would take it on the next frame if it survived.
    anim.SetTrigger("Wave");

    anim.SetAvatar("Costume_7");
    EXPECT_EQ(State(), "Stab") << "swapping the avatar alone keeps the state";
    anim.Rebind();
    EXPECT_EQ(anim.GetAvatar(), "Costume_7");
    EXPECT_EQ(State(0), "Idle");
    EXPECT_EQ(State(1), "Arms Down");
    EXPECT_FLOAT_EQ(Layer0().normalizedTime, 0.f);
    EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 0.5f);
    EXPECT_EQ(anim.GetInteger("ActionState"), 2);
    EXPECT_TRUE(anim.GetBool("PickUp"));
    tw.Step();
    EXPECT_EQ(State(), "Idle") << "the pending trigger was cleared";
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesTimeAndTransitions) {
    anim.Play("Wave");
    tw.Step(15);
    Time::SetTimeScale(0.f);
    anim.SetBool("Hit", true);
    // 120 frames would carry Wave far past its exit time at normal speed. It also ignores Hit
    // meanwhile, and takes it on the first frame after the scale is back at 1.
    tw.Step(120);
    EXPECT_EQ(State(), "Wave");
    EXPECT_NEAR(Layer0().normalizedTime, 0.5f, kEps);
    Time::SetTimeScale(1.f);
    tw.Step();
    EXPECT_EQ(State(), "Fall");
}

TEST_F(AnimatorTest, SpeedZeroHoldsThePoseButTransitionsStillRun) {
    anim.Play("Wave");
    anim.speed = 0.f;
    // Twice Wave's length, yet its exit time is never reached because its own time stands still. A
    // transition that depends on a condition alone still fires, unlike with a time scale of 0.
    tw.Step(60);
    EXPECT_EQ(State(), "Wave");
    EXPECT_FLOAT_EQ(Layer0().normalizedTime, 0.f);
    anim.SetBool("Hit", true);
    tw.Step();
    EXPECT_EQ(State(), "Fall");
}

TEST_F(AnimatorTest, ADisabledAnimatorHoldsItsStateUntilEnabledAgain) {
    anim.Play("Walk");
    tw.Step(30);
    anim.SetEnabled(false);
    tw.Step(30);
    EXPECT_NEAR(Layer0().normalizedTime, 0.5f, kEps);
    anim.SetEnabled(true);
    // The 30 disabled frames are not caught up: 30 + 15 frames give 0.75.
    tw.Step(15);
    EXPECT_NEAR(Layer0().normalizedTime, 0.75f, kEps);

    // Switching the whole object off and on behaves like disabling the component: it neither
    // rebinds to Idle nor loses its time.
    go.SetActive(false);
    tw.Step(30);
    go.SetActive(true);
    EXPECT_EQ(State(), "Walk");
    EXPECT_NEAR(Layer0().normalizedTime, 0.75f, kEps);
}

} // namespace
} // namespace hp
