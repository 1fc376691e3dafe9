#include "platform/input/Input.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace hp {
namespace {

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
    tw.Step(20);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.f);

    Input::SetKey(Key::D, false);
    tw.Step(5);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.75f, 1e-4f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.f);

    Input::SetKey(Key::LeftArrow, true); // the other way: from zero, not from 0.75
    tw.Step(5);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.25f, 1e-4f);
}

TEST(InputTest, TheLargestSourceWinsOnEachAxis) {
    test::TestWorld tw;
    Input::SetScriptedAxes(0.4f, -0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.4f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -0.5f);

    Input::SetKey(Key::W, true);
    Input::SetVirtualStick({-0.7f, 0.f});
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -0.7f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.f);

    Input::SetScriptedAxes(3.f, 0.f); // held to the axis range
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.f);

    Input::ResetInputAxes();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.f);
}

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
        EXPECT_NEAR(Input::GetAxis("Horizontal"), c.horizontal, 1e-4f) << c.x << "," << c.y;
        EXPECT_NEAR(Input::GetAxisRaw("Vertical"), c.vertical, 1e-4f) << c.x << "," << c.y;
    }
}

TEST(InputTest, AnUnknownAxisReadsZeroAndWarnsOnce) {
    test::TestWorld tw;
    test::LogCapture log;
    Input::SetScriptedAxes(1.f, 1.f);
    EXPECT_EQ(Input::GetAxis("Jump"), 0.f);
    EXPECT_EQ(Input::GetAxisRaw("Jump"), 0.f);
    EXPECT_EQ(Input::GetAxis("horizontal"), 0.f); // names are exact
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("\"Jump\""));
}

} // namespace
} // namespace hp
