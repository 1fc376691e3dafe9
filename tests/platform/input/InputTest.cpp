/*
 * Checks how keys, sticks, scripted values and gamepad buttons turn into axis values and into
 * presses and releases that last one frame. A test builds a TestWorld, feeds the static Input
 * functions and reads them back, either at once or after stepping frames. Raw axes follow a key
 * immediately, while the smoothed keyboard axes and the edges change only when a frame runs.
 * EdgeCounter lives in the world and adds up what a component's Update sees, so the edge tests
 * count frames instead of looking only at the final state.
 */
#include "platform/input/Input.h"
#include "platform/input/Keymap.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace hp {
namespace {

// Opposite directions cancel, and two keys for the same direction count once: D with LeftArrow
// gives 0, D with RightArrow gives 1 and not 2.
TEST(InputTest, WasdAndArrowsReachTheRawAxesAtOnce) {
    struct Case {
        std::initializer_list<Key> keys;
        float horizontal, vertical;
    } cases[] = {
        {{Key::W}, 0, 1},
        {{Key::S}, 0, -1},
        {{Key::A}, -1, 0},
        {{Key::D}, 1, 0},
        {{Key::UpArrow}, 0, 1},
        {{Key::DownArrow}, 0, -1},
        {{Key::LeftArrow}, -1, 0},
        {{Key::RightArrow}, 1, 0},
        {{Key::W, Key::D}, 1, 1},
        {{Key::W, Key::S}, 0, 0},
        {{Key::D, Key::LeftArrow}, 0, 0},
        {{Key::D, Key::RightArrow}, 1, 0},
        {{Key::Space}, 0, 0},
    };
    // The keys are never released, so each case needs a new world that starts with none held. If W
    // stayed down from the first case, S in the second would read 0 instead of -1.
    for (const Case& c : cases) {
        test::TestWorld tw;
        for (Key k : c.keys)
            Input::SetKey(k, true);
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), c.horizontal);
        EXPECT_EQ(Input::GetAxisRaw("Vertical"), c.vertical);
    }
}

TEST(InputTest, KeyboardAxesRampOnRealTimeAndSnapThroughZeroOnATurn) {
    test::TestWorld tw;
    tw.world.clock().timeScale = 0.f; // paused: the ramp still runs
    Input::SetKey(Key::D, true);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.f); // not yet a frame
    tw.Step(10);                                  // 1/6 s at 3 units per second
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-4f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.f);
    // Another 20 frames would add 1.0 to the 0.5 already reached; the value is held at exactly 1.
    tw.Step(20);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.f);

    Input::SetKey(Key::D, false);
    // Letting go ramps down at the same rate: 5 frames are 1/12 s, times 3 is 0.25, so 1 falls to
    // 0.75. The raw axis is already back at 0.
    tw.Step(5);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.75f, 1e-4f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.f);

    Input::SetKey(Key::LeftArrow, true); // the other way: from zero, not from 0.75
    // Five frames again move the value by 0.25. Starting from the 0.75 left over would give 0.5;
    // the snap to zero first gives -0.25.
    tw.Step(5);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.25f, 1e-4f);
}

TEST(InputTest, TheLargestSourceWinsOnEachAxis) {
    test::TestWorld tw;
    Input::SetScriptedAxes(0.4f, -0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.4f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -0.5f);

    Input::SetKey(Key::W, true);
    // Sources are compared by size and not added up. The stick's -0.7 beats the scripted 0.4 and
    // keeps its sign, where a sum would give -0.3; vertically, W's 1 beats the scripted -0.5.
    Input::SetVirtualStick({-0.7f, 0.f});
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -0.7f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.f);

    // The scripted 3 counts as 1, which is still larger than the stick's 0.7. A scripted value
    // shows on the smoothed axis without a frame and without a ramp.
    Input::SetScriptedAxes(3.f, 0.f); // held to the axis range
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.f);

    // The reset must clear the held key, the virtual stick and the scripted values together; if
    // one of them were left, an axis below would not read 0.
    Input::ResetInputAxes();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.f);
}

// The dead zone works on the length of the stick vector. (0.1, 0.1) has length 0.14 and reads as
// nothing; 0.595 gives (0.595 - 0.19) / (1 - 0.19) = 0.5. (0.6, 0.8) has length 1 and is
// unchanged, whereas rescaling each axis alone would turn its 0.6 into about 0.51.
TEST(InputTest, TheGamepadStickHasARoundDeadZone) {
    struct Case {
        float x, y, horizontal, vertical;
    } cases[] = {
        {0.1f, 0.1f, 0.f, 0.f},   // inside 0.19
        {0.595f, 0.f, 0.5f, 0.f}, // the rest of the travel spread over 0..1
        {1.f, 0.f, 1.f, 0.f},     {0.f, -1.f, 0.f, -1.f},
        {0.6f, 0.8f, 0.6f, 0.8f}, // full travel on a diagonal keeps its direction
    };
    for (const Case& c : cases) {
        test::TestWorld tw;
        Input::SetGamepadStick(c.x, c.y);
        // One axis is read smoothed and the other raw, with no frame in between, so the stick must
        // reach both kinds of read directly and without the keyboard's ramp.
        EXPECT_NEAR(Input::GetAxis("Horizontal"), c.horizontal, 1e-4f) << c.x << "," << c.y;
        EXPECT_NEAR(Input::GetAxisRaw("Vertical"), c.vertical, 1e-4f) << c.x << "," << c.y;
    }
}

TEST(InputTest, AnUnknownAxisReadsZeroAndWarnsOnce) {
    test::TestWorld tw;
    test::LogCapture log;
    // Both real axes are at full, so a zero below comes from the name being unknown and not from
    // idle input.
    Input::SetScriptedAxes(1.f, 1.f);
    EXPECT_EQ(Input::GetAxis("Jump"), 0.f);
    EXPECT_EQ(Input::GetAxisRaw("Jump"), 0.f);
    EXPECT_EQ(Input::GetAxis("horizontal"), 0.f); // names are exact
    // The warning is given once for a name, across both functions: the two reads of Jump share one
    // and the lower-case horizontal adds the second.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("\"Jump\""));
}

/// Counts the frames in which a key, a gamepad button or Use went down or up.
class EdgeCounter final : public Component {
public:
    // Each query adds 0 or 1, so a total is the number of frames in which it was true. An edge
    // that lasted two frames would show up as a count that is too high.
    void Update() override {
        downs += Input::GetKeyDown(Key::E);
        ups += Input::GetKeyUp(Key::E);
        pads += Input::GetGamepadButtonDown(GamepadButton::South);
        uses += Input::GetActionDown(InputAction::Use);
        usesHeld += Input::GetAction(InputAction::Use);
    }
    int downs = 0, ups = 0, pads = 0, uses = 0, usesHeld = 0;
};

TEST(InputTest, PressesAndReleasesAreEdgesSeenForOneWholeFrame) {
    struct Case {
        const char* what;
        std::function<void(test::TestWorld&)> play; ///< feeds the input and runs the frames
        int downs, ups;
    } cases[] = {
        {"a tap between two frames", [](test::TestWorld& tw) {
             // The key is up again before a frame begins, yet the next frame must report both the
             // press and the release. The two frames after it must add nothing.
             Input::SetKey(Key::E, true);
             Input::SetKey(Key::E, false);
             tw.Step(3);
         }, 1, 1},
        {"held over many frames", [](test::TestWorld& tw) {
             Input::SetKey(Key::E, true);
             tw.Step(5);
         }, 1, 0},
        {"two taps, each in its own frame", [](test::TestWorld& tw) {
             for (int i = 0; i < 2; ++i) {
                 Input::SetKey(Key::E, true);
                 Input::SetKey(Key::E, false);
                 tw.Step();
             }
         }, 2, 2},
        {"down again while down (the key repeat)", [](test::TestWorld& tw) {
             Input::SetKey(Key::E, true);
             tw.Step();
             // Pressing a key that is already down makes no new edge, so the count stays at 1
             // however often the system repeats the key.
             Input::SetKey(Key::E, true);
             Input::SetKey(Key::E, true);
             tw.Step(2);
         }, 1, 0},
        {"up while up", [](test::TestWorld& tw) {
             Input::SetKey(Key::E, false);
             tw.Step(2);
         }, 0, 0},
        {"let go by a reset", [](test::TestWorld& tw) {
             Input::SetKey(Key::E, true);
             tw.Step();
             // A reset lets go of held keys, and the next frame reports that as an ordinary
             // release, so code waiting for the key to come up is not left hanging.
             Input::ResetInputAxes();
             tw.Step(2);
         }, 1, 1},
    };
    for (const Case& c : cases) {
        test::TestWorld tw;
        auto* counter = tw.Create("Counter").AddComponent<EdgeCounter>();
        // An idle frame comes first, so that the counter is already part of the running world when
        // the case feeds its input.
        tw.Step();
        c.play(tw);
        EXPECT_EQ(counter->downs, c.downs) << c.what;
        EXPECT_EQ(counter->ups, c.ups) << c.what;
    }
}

TEST(InputTest, APressMadeDuringAFrameCountsInTheNextOne) {
    test::TestWorld tw;
    auto* counter = tw.Create("Counter").AddComponent<EdgeCounter>();
    tw.Step();
    Input::SetKey(Key::E, true); // as from a component's Update, after this frame's edges were taken over
    EXPECT_FALSE(Input::GetKeyDown(Key::E)) << "not before a frame has begun with it";
    tw.Step();
    // Edges stay readable from outside after Step returns and change only with the next frame,
    // which is why the test can ask here without a component.
    EXPECT_TRUE(Input::GetKeyDown(Key::E));
    tw.Step();
    EXPECT_FALSE(Input::GetKeyDown(Key::E));
    EXPECT_EQ(counter->downs, 1);
}

TEST(InputTest, UseIsItsKeysOrTheGamepadsSouthButton) {
    test::TestWorld tw;
    auto* counter = tw.Create("Counter").AddComponent<EdgeCounter>();
    // Press and release both come before the frame, so each call makes one edge of each kind and
    // leaves nothing held. The parameter is generic because the lambdas passed in have different
    // types.
    const auto tap = [&](auto press) {
        press(true);
        press(false);
        tw.Step();
    };
    tap([](bool down) { Input::SetKey(Key::Space, down); });
    tap([](bool down) { Input::SetKey(Key::Return, down); });
    tap([](bool down) { Input::SetGamepadButton(GamepadButton::South, down); });
    tap([](bool down) { Input::SetGamepadButton(GamepadButton::East, down); });
    tap([](bool down) { Input::SetKey(Key::E, down); });
    // Space, Return and South count; East and E are not bound to Use by default and add nothing.
    EXPECT_EQ(counter->uses, 3);
    EXPECT_EQ(counter->pads, 1);
    EXPECT_EQ(counter->usesHeld, 0) << "every tap was let go before its frame";

    Input::SetGamepadButton(GamepadButton::South, true);
    tw.Step(4);
    // Holding South for four frames adds a single press, 3 + 1 = 4, while the held count grows
    // once in each of the four frames.
    EXPECT_EQ(counter->uses, 4);
    EXPECT_EQ(counter->usesHeld, 4);
}

TEST(InputTest, ReboundKeysMoveAndUseInsteadOfTheDefaults) {
    test::TestWorld tw;
    auto* counter = tw.Create("Counter").AddComponent<EdgeCounter>();
    Keymap keys;
    // Bind replaces the action's whole list: MoveForward loses both W and UpArrow. MoveLeft is not
    // bound here and keeps its default keys.
    keys.Bind(InputAction::MoveForward, {Key::I});
    keys.Bind(InputAction::MoveRight, {Key::L, Key::RightArrow});
    keys.Bind(InputAction::Use, {Key::E});
    Input::SetKeymap(keys);

    Input::SetKey(Key::W, true);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.f) << "W is bound to nothing now";
    Input::SetKey(Key::I, true);
    Input::SetKey(Key::L, true);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.f);
    // L gives +1 and A gives -1, so a rebound key and a default key cancel in the same way as two
    // defaults.
    Input::SetKey(Key::A, true); // still MoveLeft: cancels the right
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.f);

    Input::SetKey(Key::Space, true);
    tw.Step();
    EXPECT_EQ(counter->uses, 0) << "Space no longer uses";
    Input::SetKey(Key::E, true);
    tw.Step();
    EXPECT_EQ(counter->uses, 1);
}

} // namespace
} // namespace hp
