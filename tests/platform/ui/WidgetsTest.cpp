/*
 * Drives the UI widgets in a test scene with a simulated pointer and checks the value each one
 * holds, what it shows and which notifications it sends. The slider and dropdown fixtures build
 * one widget and collect what it notifies in heard, which their tests clear before a step whose
 * notifications they compare exactly. The slider's case table and the toggle and event trigger
 * tests build a scene of their own. Presses are given in screen coordinates, so the centre and
 * size passed to Element decide what a click hits.
 */
#include "UiFixture.h"

#include <cmath>
#include <limits>
#include <vector>

namespace hp {
namespace {

TEST(UiEventTest, ListenersMayRemoveThemselvesAndAddOthersWhileRaised) {
    UiEvent<int> e;
    std::vector<int> calls;
    int self = 0;
    // The lambda holds self by reference because the id exists only once AddListener returns; it
    // is assigned before the first Invoke reads it.
    self = e.AddListener([&](int v) {
        calls.push_back(1);
        e.RemoveListener(self);
        e.AddListener([&](int) { calls.push_back(3); }); // waits for the next raise
    });
    // The number carries both the listener and its argument: raising 0 records 20 and raising 5
    // records 25.
    e.AddListener([&](int v) { calls.push_back(2 * 10 + v); });
    e.Invoke(0);
    EXPECT_EQ(calls, (std::vector<int>{1, 20}));
    calls.clear();
    // The first listener is gone and the one it added stands at the end of the list, so the second
    // listener's 25 now comes before the 3.
    e.Invoke(5);
    EXPECT_EQ(calls, (std::vector<int>{25, 3}));

    // Removing every listener from inside one stops the rest at once.
    e.AddListener([&](int) { e.RemoveAllListeners(); });
    // Would leave a 99 in calls if the raise went on after the listener before it had emptied the
    // list.
    e.AddListener([&](int) { calls.push_back(99); });
    calls.clear();
    e.Invoke(0);
    EXPECT_EQ(calls, (std::vector<int>{20, 3}));
    EXPECT_EQ(e.listenerCount(), 0u);
}

class CaptionTest : public ::testing::Test, protected test::UiScene {};

TEST_F(CaptionTest, ACaptionShownWithAnImageComesAndGoesWithIt) {
    GameObject& face = Element("Face", {100, 100}, {200, 200});
    GameObject& label = tw.Create("Label", &face.transform());
    Text* caption = label.AddComponent<Text>();
    EXPECT_TRUE(caption->IsShowing()); // on its own
    caption->shownWith = face.GetComponent<Image>();
    EXPECT_TRUE(caption->IsShowing());
    face.GetComponent<Image>()->SetEnabled(false);
    EXPECT_FALSE(caption->IsShowing());
    face.GetComponent<Image>()->SetEnabled(true);
    // The image is on again here, so only the caption's own switch can hide it: a caption shows
    // when both it and its image are enabled.
    caption->SetEnabled(false);
    EXPECT_FALSE(caption->IsShowing());
}

class SliderTest : public ::testing::Test, protected test::UiScene {
protected:
    // The scene is a base class and is complete before this body runs, which is why Element can be
    // called here.
    SliderTest() {
        GameObject& go = Element("Volume", {500, 100}, {200, 20});
        slider = go.AddComponent<Slider>();
        slider->onValueChanged.AddListener([this](float v) { heard.push_back(v); });
    }
    Slider* slider = nullptr;
    std::vector<float> heard;
};

// The range runs from the smaller to the larger bound, whichever is called min: with 1..0, setting
// 2 gives 1 and 0.3 stays. Whole numbers round as well, so 3.6 in 0..10 becomes 4.
TEST_F(SliderTest, ValueIsClampedToTheRangeAndNotifiedOnlyWhenItChanges) {
    struct Case {
        float min, max;
        bool whole;
        float set, expect;
    } cases[] = {
        {0, 1, false, 0.25f, 0.25f},
        {0, 1, false, 3.f, 1.f},
        {0, 1, false, -2.f, 0.f},
        {-80, 0, false, -20.f, -20.f},
        {-80, 0, false, 5.f, 0.f},
        {0, 10, true, 2.5f, 2.f}, // halves to even
        {0, 10, true, 3.6f, 4.f},
        {1, 0, false, 0.3f, 0.3f},
        {1, 0, false, 2.f, 1.f},                                     // a backwards range
        {0, 1, false, std::numeric_limits<float>::quiet_NaN(), 0.f}, // refused: the value stays
    };
    for (const Case& c : cases) {
        // Each case gets a fresh scene and slider, so no range, rounding mode or value carries
        // over from the case before.
        test::UiScene ui;
        auto* s = ui.Element("Volume", {500, 100}, {200, 20}).AddComponent<Slider>();
        s->SetWholeNumbers(c.whole);
        s->SetMinValue(c.min);
        s->SetMaxValue(c.max);
        // Starts at the low end, before the listener is attached, so got can hold only what
        // SetValue below raises.
        s->SetValueWithoutNotify(std::min(c.min, c.max));
        std::vector<float> got;
        s->onValueChanged.AddListener([&](float v) { got.push_back(v); });
        s->SetValue(c.set);
        EXPECT_FLOAT_EQ(s->value(), c.expect) << c.min << ".." << c.max << " set " << c.set;
        // A set that ends on the starting value must be silent: -2 in 0..1 clamps to 0, which the
        // slider already holds. 0.25 is a change and must be heard exactly once, with the value
        // stored and not the one asked for.
        if (c.expect != std::min(c.min, c.max))
            EXPECT_EQ(got, (std::vector<float>{c.expect})) << c.set;
        else
            EXPECT_TRUE(got.empty()) << c.set;
    }

    // The same value again, or set without notification: nobody hears.
    slider->SetMinValue(0.f);
    slider->SetMaxValue(1.f);
    slider->SetWholeNumbers(false);
    slider->SetValue(0.7f);
    heard.clear();
    slider->SetValue(0.7f);
    slider->SetValueWithoutNotify(0.1f);
    EXPECT_TRUE(heard.empty());
    EXPECT_FLOAT_EQ(slider->value(), 0.1f);

    // Narrowing the range under the value pulls it in, and says so.
    slider->SetValue(0.9f);
    heard.clear();
    // The value 0.9 no longer fits 0..0.5, so changing the bound counts as a value change and is
    // notified once with 0.5.
    slider->SetMaxValue(0.5f);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    EXPECT_EQ(heard, (std::vector<float>{0.5f}));
}

// The value is min plus the pointer's share of the track times the range. At x = 450 the share is
// (450 - 400) / 200 = 0.25, which gives -80 + 0.25 * 80 = -60; at 550 it is 0.75, which gives -20.
// A pointer past the end counts as a share of 1.
TEST_F(SliderTest, DraggingSetsTheValueAlongTheTrackAndMovesTheFill) {
    GameObject& fill = Element("Fill", {100, 10}, {0, 0}, &slider->transform());
    slider->fillRect = fill.GetComponent<RectTransform>();
    fill.GetComponent<RectTransform>()->Stretch();
    slider->SetMinValue(-80.f);
    slider->SetMaxValue(0.f);

    // The track is the fill's parent, the slider itself: 400..600 on x.
    pointer.Press({450, 100});
    EXPECT_NEAR(slider->value(), -60.f, 1e-3f);
    pointer.Move({700, 100}); // beyond the right end
    EXPECT_FLOAT_EQ(slider->value(), 0.f);
    pointer.Move({550, 100});
    pointer.Release();
    EXPECT_NEAR(slider->value(), -20.f, 1e-3f);
    // The fill shows the same share through its right anchor: 0.75 of the 200 wide track puts its
    // right edge at 400 + 150 = 550.
    EXPECT_NEAR(fill.GetComponent<RectTransform>()->anchorMax.x, 0.75f, 1e-5f);
    test::ExpectRect(fill.GetComponent<RectTransform>()->screenRect(), {400, 90}, {550, 110});
    // Stops the test here if nothing was heard, because back() on an empty vector is undefined.
    ASSERT_FALSE(heard.empty());
    EXPECT_NEAR(heard.back(), -20.f, 1e-3f);

    slider->SetInteractable(false);
    // On a usable slider a press at the left end would give -80, so a value still at -20 shows
    // that the press was ignored.
    pointer.Click({400, 100});
    EXPECT_NEAR(slider->value(), -20.f, 1e-3f);
}

class DropdownTest : public ::testing::Test, protected test::UiScene {
protected:
    DropdownTest() {
        GameObject& go = Element("Quality", {960, 600}, {300, 50});
        caption = Element("Caption", {150, 25}, {300, 50}, &go.transform()).AddComponent<Text>();
        dropdown = go.AddComponent<Dropdown>();
        // The caption is connected before the options arrive; the first test expects it to read
        // "Low" without any value having been set.
        dropdown->captionText = caption;
        dropdown->AddOptions({"Low", "High", "Ultra"});
        dropdown->onValueChanged.AddListener([this](int v) { heard.push_back(v); });
    }
    Dropdown* dropdown = nullptr;
    Text* caption = nullptr;
    std::vector<int> heard;
};

TEST_F(DropdownTest, ValueIsClampedToTheOptionsAndShownInTheCaption) {
    EXPECT_EQ(caption->text, "Low");
    struct Case {
        int set, expect;
    } cases[] = {{1, 1}, {7, 2}, {-3, 0}, {0, 0}};
    for (const Case& c : cases) {
        // Needed to tell a change from a repeat: the last case sets 0 while the value is already
        // 0, so heard must stay empty.
        const int before = dropdown->value();
        heard.clear();
        dropdown->SetValue(c.set);
        EXPECT_EQ(dropdown->value(), c.expect);
        EXPECT_EQ(caption->text, dropdown->options[c.expect]);
        EXPECT_EQ(heard, c.expect == before ? std::vector<int>{} : std::vector<int>{c.expect}) << c.set;
    }

    // A listener that shows the chosen value again does not hear itself (the quality setting does this).
    dropdown->onValueChanged.AddListener([this](int v) { dropdown->SetValue(v); });
    heard.clear();
    // The value goes from 0 to 2 and the added listener sets 2 again from inside the raise. That
    // inner call must find 2 already stored and stay silent, or the two would call each other
    // without end.
    dropdown->SetValue(2);
    EXPECT_EQ(heard, (std::vector<int>{2}));

    heard.clear();
    dropdown->SetValueWithoutNotify(1);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(caption->text, "High");

    dropdown->ClearOptions();
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(caption->text, "");
}

TEST_F(DropdownTest, AClickOpensTheListAndTheNextPicksARowOrClosesIt) {
    int behind = 0;
    // Covers 660..1260 by 200..600, so it lies behind the rows of the open list; sibling index 0
    // places it beneath the dropdown.
    MakeButton("Behind", {960, 400}, {600, 400}, &behind).transform().SetSiblingIndex(0);

    pointer.Click({960, 600});
    ASSERT_TRUE(dropdown->expanded());
    // Rows below the header (575..625), 50 high: "Low" 525..575, "High" 475..525, "Ultra" 425..475.
    test::ExpectRect(dropdown->OptionScreenRect(2), {810, 425}, {1110, 475});
    // Inside the "Ultra" row and also inside the button behind it, so a press that got through the
    // list would count in behind.
    pointer.Click({900, 450});
    EXPECT_FALSE(dropdown->expanded());
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(heard, (std::vector<int>{2}));
    EXPECT_EQ(behind, 0); // the open list took the press, not the button under it

    pointer.Click({960, 600});
    pointer.Click({100, 100}); // anywhere else closes it, changing nothing
    EXPECT_FALSE(dropdown->expanded());
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(behind, 0);
    pointer.Click({960, 300});
    EXPECT_EQ(behind, 1); // closed: presses reach the screen again

    dropdown->SetInteractable(false);
    pointer.Click({960, 600});
    EXPECT_FALSE(dropdown->expanded());
}

TEST(ToggleTest, AClickFlipsItAndShowsTheCheckMark) {
    test::UiScene ui;
    GameObject& go = ui.Element("Mute", {100, 100}, {80, 80});
    Image* check = ui.Element("Check", {40, 40}, {60, 60}, &go.transform()).GetComponent<Image>();
    // The check mark lies over the toggle's centre, where the clicks land, so it is taken out of
    // the pointer's hit test.
    check->raycastTarget = false;
    auto* toggle = go.AddComponent<Toggle>();
    toggle->graphic = check;
    std::vector<bool> heard;
    toggle->onValueChanged.AddListener([&](bool on) { heard.push_back(on); });

    ui.pointer.Click({100, 100});
    ui.pointer.Click({100, 100});
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(check->enabled());
    toggle->SetIsOn(false); // unchanged: not heard
    toggle->SetInteractable(false);
    ui.pointer.Click({100, 100});
    // The toggle starts on, so the first click reports false and the second true; the silent set,
    // the unchanged set and the click while not interactable add nothing.
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    EXPECT_FALSE(toggle->isOn());
}

TEST(EventTriggerTest, RaisesOnThePressEvenBesideANonInteractableButton) {
    test::UiScene ui;
    int clicks = 0, downs = 0;
    Button& b = ui.MakeButton("Dismember", {300, 300}, {100, 100}, &clicks);
    b.gameObject().AddComponent<EventTrigger>()->onPointerDown.AddListener([&] { ++downs; });
    ui.pointer.Press({300, 300});
    EXPECT_EQ(downs, 1); // on the press, before any release
    ui.pointer.Release();
    b.SetInteractable(false);
    ui.pointer.Click({300, 300});
    EXPECT_EQ(downs, 2);
    // Only the first press and release made a click. The second raised the trigger's notification
    // but not the button's, as the trigger does not look at whether the button is interactable.
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace hp
