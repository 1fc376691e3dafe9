#include "UiFixture.h"

#include "platform/input/Input.h"

namespace hp {
namespace {

// A stick area over the left half of the screen, with a base and a handle as children.
class VirtualJoystickTest : public ::testing::Test, protected test::UiScene {
protected:
    VirtualJoystickTest() {
        GameObject& area = Element("Analog", {480, 540}, {960, 1080});
        area.GetComponent<Image>()->color = colors::Clear; // an invisible touch area
        base = Element("Base", {0, 0}, {200, 200}, &area.transform()).GetComponent<RectTransform>();
        knob = Element("Handle", {100, 100}, {80, 80}, &base->transform()).GetComponent<RectTransform>();
        knob->anchorMin = knob->anchorMax = Vector2(0.5f);
        knob->anchoredPosition = Vector2(0.f);
        stick = area.AddComponent<VirtualJoystick>();
        stick->handleRange = 100.f;
        stick->deadZone = 0.2f;
        stick->background = base;
        stick->handle = knob;
        tw.Step(); // Start hides the base
    }

    static void ExpectNear(Vector2 a, Vector2 b, float eps = 1e-3f) {
        EXPECT_NEAR(a.x, b.x, eps);
        EXPECT_NEAR(a.y, b.y, eps);
    }

    VirtualJoystick* stick = nullptr;
    RectTransform* base = nullptr;
    RectTransform* knob = nullptr;
};

TEST_F(VirtualJoystickTest, TheStickAppearsUnderThePointerAndFeedsTheAxes) {
    EXPECT_FALSE(base->gameObject().activeSelf());
    pointer.Press({300, 400});
    EXPECT_TRUE(base->gameObject().activeSelf());
    ExpectNear(base->screenPosition(), {300, 400});
    ExpectNear(knob->screenPosition(), {300, 400});
    EXPECT_EQ(stick->value(), Vector2(0.f));

    pointer.Move({350, 400}); // half the range to the right
    ExpectNear(stick->value(), {0.5f, 0.f});
    EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), 0.5f, 1e-4f);
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.f, 1e-4f);

    pointer.Move({300, 100}); // far below: held at the range, straight down
    ExpectNear(stick->value(), {0.f, -1.f});
    ExpectNear(knob->screenPosition(), {300, 300});
    EXPECT_NEAR(Input::GetAxis("Vertical"), -1.f, 1e-4f);

    pointer.Release();
    EXPECT_FALSE(base->gameObject().activeSelf());
    EXPECT_EQ(stick->value(), Vector2(0.f));
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.f);
}

TEST_F(VirtualJoystickTest, InsideTheDeadZoneTheStickReadsZero) {
    pointer.Press({500, 500});
    pointer.Move({515, 510}); // 0.18 of the range
    EXPECT_EQ(stick->value(), Vector2(0.f));
    ExpectNear(knob->screenPosition(), {515, 510}); // the handle still follows
    pointer.Move({512, 520});                       // 0.23 of the range
    ExpectNear(stick->value(), {0.12f, 0.2f});
}

TEST_F(VirtualJoystickTest, TheRangeScalesWithTheCanvas) {
    Canvas::SetScreenSize({3840, 2160}); // canvas scale 2: a range of 100 units is 200 pixels
    pointer.Press({600, 800});
    pointer.Move({800, 800});
    ExpectNear(stick->value(), {1.f, 0.f});
    ExpectNear(knob->screenPosition(), {800, 800});
    pointer.Move({700, 800});
    ExpectNear(stick->value(), {0.5f, 0.f});
}

TEST_F(VirtualJoystickTest, OnlyThePointerThatGrabbedItSteersIt) {
    ScriptedPointer finger0(tw.world, 0), finger1(tw.world, 1);
    finger1.Press({1500, 500}); // outside the area: not the stick's
    finger1.Move({1600, 500});
    EXPECT_FALSE(stick->held());

    finger0.Press({300, 300});
    finger1.Release();
    finger1.Press({600, 300}); // a second finger on the area changes nothing
    finger1.Move({600, 600});
    finger0.Move({300, 360});
    ExpectNear(stick->value(), {0.f, 0.6f});
    finger1.Release();
    EXPECT_TRUE(stick->held());

    // Switched off while held (a conversation hides the controls): it lets go and the axes rest.
    stick->SetEnabled(false);
    EXPECT_FALSE(stick->held());
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.f);
    finger0.Release();
}

} // namespace
} // namespace hp
