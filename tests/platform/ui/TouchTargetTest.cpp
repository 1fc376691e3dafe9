// Small buttons take presses over at least 48 dp, centred on their drawing, and never at the cost of
// what is drawn above them or of another widget's own drawing.

#include "UiFixture.h"

namespace hp {
namespace {

// A phone in portrait: 1080 x 2340 pixels at 480 dpi, where 48 dp are 144 pixels.
struct Phone : test::UiScene {
    explicit Phone(float dpi = 480.f) {
        EventSystem& events = EventSystem::Of(tw.world);
        events.SetScreenSize({1080.f, 2340.f});
        events.SetScreenDpi(dpi);
        // Canvas units are screen pixels here, so sizes below are what the screen shows.
        canvas->referenceResolution = {1080.f, 2340.f};
    }
    static constexpr Vector2 kCentre{540.f, 1170.f};
};

TEST(TouchTargetTest, ATwentyPixelButtonTakesPressesWithinFortyEightDp) {
    struct Case {
        float dpi;
        Vector2 offset; ///< from the button's centre, pixels
        bool clicks;
    };
    const Case cases[] = {
        {480.f, {0.f, 0.f}, true},   {480.f, {30.f, 0.f}, true}, // 20 px right of its drawing
        {480.f, {0.f, -30.f}, true},                             // 20 px below it
        {480.f, {71.f, 71.f}, true},                             // the corner of the 144 px square
        {480.f, {75.f, 0.f}, false},                             // past 72 px
        {160.f, {30.f, 0.f}, false}, // on a desktop 48 dp are 48 px: 24 px from the centre at most
        {160.f, {20.f, 0.f}, true},
    };
    for (const Case& c : cases) {
        Phone ui(c.dpi);
        int clicks = 0;
        Button& button = ui.MakeButton("Small", Phone::kCentre, {20.f, 20.f}, &clicks);
        ui.pointer.Click(Phone::kCentre + c.offset);
        EXPECT_EQ(clicks == 1, c.clicks) << "dpi " << c.dpi << " offset " << c.offset.x << "," << c.offset.y;
        // The drawing keeps its size: only the hit area grows.
        test::ExpectRect(RectTransform::FrameOf(button.transform()).screenRect(), Phone::kCentre - 10.f,
                         Phone::kCentre + 10.f);
    }
}

TEST(TouchTargetTest, ButtonsAtLeastFortyEightDpAndOtherGraphicsKeepTheirDrawnArea) {
    Phone ui;
    int clicks = 0;
    ui.MakeButton("Wide", Phone::kCentre, {400.f, 20.f}, &clicks); // wide enough, too low
    ui.pointer.Click(Phone::kCentre + Vector2(210.f, 0.f));
    EXPECT_EQ(clicks, 0) << "past its wide side";
    ui.pointer.Click(Phone::kCentre + Vector2(150.f, 60.f));
    EXPECT_EQ(clicks, 1) << "within 72 px of its middle line";

    GameObject& icon = ui.Element("Icon", {200.f, 200.f}, {20.f, 20.f});
    auto* trigger = icon.AddComponent<EventTrigger>();
    int presses = 0;
    trigger->onPointerDown.AddListener([&] { ++presses; });
    ui.pointer.Click({230.f, 200.f});
    EXPECT_EQ(presses, 0);
}

TEST(TouchTargetTest, TheMarginYieldsToWhatIsAboveAndToOtherWidgetsDrawings) {
    Phone ui;
    int backgroundPresses = 0, neighbourClicks = 0, smallClicks = 0;
    // A full-screen backdrop that catches presses, a big neighbour, the small button, then a panel on top.
    GameObject& backdrop = ui.Element("Backdrop", {540.f, 1170.f}, {1080.f, 2340.f});
    backdrop.AddComponent<EventTrigger>()->onPointerDown.AddListener([&] { ++backgroundPresses; });
    ui.MakeButton("Neighbour", Phone::kCentre + Vector2(-140.f, 0.f), {200.f, 200.f}, &neighbourClicks);
    ui.MakeButton("Small", Phone::kCentre, {20.f, 20.f}, &smallClicks);
    ui.Element("Panel", Phone::kCentre + Vector2(0.f, 90.f), {300.f, 100.f}); // covers y 1210..1310

    ui.pointer.Click(Phone::kCentre + Vector2(30.f, 0.f)); // margin over the backdrop: the small button's
    EXPECT_EQ(smallClicks, 1);
    EXPECT_EQ(backgroundPresses, 0);
    ui.pointer.Click(Phone::kCentre + Vector2(-45.f, 0.f)); // margin over the neighbour's drawing
    EXPECT_EQ(neighbourClicks, 1);
    EXPECT_EQ(smallClicks, 1);
    ui.pointer.Click(Phone::kCentre + Vector2(0.f, 50.f)); // margin under the panel
    EXPECT_EQ(smallClicks, 1);
    EXPECT_EQ(ui.tw.world.GetSystem<EventSystem>()->EventTargetAt(Phone::kCentre + Vector2(0.f, 50.f)),
              nullptr);
}

} // namespace
} // namespace hp
