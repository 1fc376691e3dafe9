// The UI worked with the keys and the gamepad alone: the focus moves to the nearest widget the way of
// the key, Tab goes round in reading order, Use works the focused widget, left and right change a
// slider's or a drop-down's value, a panel in front keeps the focus to itself, and in play the keys are
// the game's.

#include "platform/ui/Navigation.h"

#include "UiFixture.h"
#include "platform/input/Input.h"
#include "platform/packages/ThirdPersonController.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace hp {
namespace {

/// A menu of three buttons in a column at the left, a slider and a drop-down at the right.
struct Menu {
    Menu() {
        play = &ui.MakeButton("Play", {400, 800}, {300, 100}, &plays);
        shop = &ui.MakeButton("Shop", {400, 600}, {300, 100}, &shops);
        quit = &ui.MakeButton("Quit", {400, 400}, {300, 100}, &quits);
        volume = ui.Element("Volume", {1200, 800}, {500, 60}).AddComponent<Slider>();
        volume->SetValueWithoutNotify(0.5f);
        colours = ui.Element("Colours", {1200, 600}, {500, 80}).AddComponent<Dropdown>();
        colours->options = {"Standard", "Colour-blind safe", "Third"};
        ui.tw.Step();
    }
    void Press(Key key) {
        Input::SetKey(ui.tw.world, key, true);
        Input::SetKey(ui.tw.world, key, false);
        ui.tw.Step();
    }
    Selectable* Focused() { return UiNavigation::Of(ui.tw.world).focused(); }
    std::string FocusedName() { return Focused() ? Focused()->gameObject().name : "nothing"; }

    test::UiScene ui;
    int plays = 0, shops = 0, quits = 0;
    Button *play = nullptr, *shop = nullptr, *quit = nullptr;
    Slider* volume = nullptr;
    Dropdown* colours = nullptr;
};

TEST(NavigationTest, TheKeysMoveTheFocusTheirWayAndTabGoesRoundInReadingOrder) {
    struct Case {
        const char* what;
        std::vector<Key> keys;
        const char* focused;
    };
    const Case cases[] = {
        {"the first key only shows the focus, on the first widget", {Key::DownArrow}, "Play"},
        {"down the column", {Key::S, Key::DownArrow, Key::DownArrow}, "Quit"},
        {"nothing further down: it stays", {Key::S, Key::S, Key::S, Key::S}, "Quit"},
        {"up from the bottom", {Key::S, Key::S, Key::S, Key::UpArrow}, "Shop"},
        {"right from a button to the nearest on its row", {Key::S, Key::RightArrow}, "Volume"},
        {"down from the slider to the drop-down under it", {Key::S, Key::D, Key::S}, "Colours"},
        {"tab: reading order, along the rows", {Key::Tab, Key::Tab, Key::Tab}, "Shop"},
        {"tab round the end", {Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Tab}, "Play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menu m;
        for (Key k : c.keys)
            m.Press(k);
        EXPECT_EQ(m.FocusedName(), c.focused);
    }
}

TEST(NavigationTest, UseWorksTheFocusedWidgetAndLeftAndRightChangeAValue) {
    Menu m;
    m.Press(Key::S);
    m.Press(Key::S); // Shop
    m.Press(Key::Return);
    m.Press(Key::Space);
    EXPECT_EQ(m.shops, 2);
    EXPECT_EQ(m.plays + m.quits, 0);

    m.Press(Key::RightArrow); // to the drop-down beside it
    ASSERT_EQ(m.FocusedName(), "Colours");
    m.Press(Key::RightArrow);
    EXPECT_EQ(m.colours->value(), 1) << "right on a drop-down picks the next entry";
    m.Press(Key::LeftArrow);
    m.Press(Key::LeftArrow);
    EXPECT_EQ(m.colours->value(), 2) << "left goes round to the last";
    EXPECT_EQ(m.FocusedName(), "Colours") << "the focus stays on a widget whose value the keys change";

    m.Press(Key::UpArrow);
    ASSERT_EQ(m.FocusedName(), "Volume");
    m.Press(Key::RightArrow);
    EXPECT_NEAR(m.volume->value(), 0.55f, 1e-5f) << "a twentieth of the range a press";
    m.Press(Key::LeftArrow);
    m.Press(Key::LeftArrow);
    EXPECT_NEAR(m.volume->value(), 0.45f, 1e-5f);

    // The gamepad: the stick pushed down moves once per push, however long it is held; South works the widget.
    Input::SetGamepadStick(m.ui.tw.world, 0.f, -1.f);
    m.ui.tw.Step(5);
    Input::SetGamepadStick(m.ui.tw.world, 0.f, 0.f);
    m.ui.tw.Step();
    ASSERT_EQ(m.FocusedName(), "Colours") << "one move for a push held five frames";
    Input::SetGamepadButton(m.ui.tw.world, GamepadButton::South, true);
    m.ui.tw.Step();
    Input::SetGamepadButton(m.ui.tw.world, GamepadButton::South, false);
    m.ui.tw.Step();
    EXPECT_EQ(m.colours->value(), 0) << "the next entry, round from the last";
}

TEST(NavigationTest, APanelInFrontKeepsTheFocusAndTheFocusLeavesWithIt) {
    Menu m;
    m.Press(Key::S);
    ASSERT_EQ(m.FocusedName(), "Play");
    // A panel over the whole screen with its own two buttons.
    GameObject& panel = m.ui.Element("Panel", {960, 540}, {1920, 1080});
    int yes = 0, no = 0;
    m.ui.MakeButton("Yes", {800, 500}, {200, 100}, &yes, &panel.transform());
    m.ui.MakeButton("No", {1100, 500}, {200, 100}, &no, &panel.transform());
    m.ui.tw.Step();
    m.Press(Key::RightArrow);
    EXPECT_EQ(m.FocusedName(), "Yes") << "the menu behind the panel cannot take the focus";
    m.Press(Key::D);
    m.Press(Key::D);
    m.Press(Key::Tab);
    EXPECT_EQ(m.FocusedName(), "Yes") << "only the panel's buttons take turns";
    m.Press(Key::Space);
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(m.plays, 0);

    panel.SetActive(false);
    m.ui.tw.Step();
    m.Press(Key::DownArrow);
    EXPECT_EQ(m.FocusedName(), "Play") << "the panel gone, the focus starts again in the menu";
}

TEST(NavigationTest, InPlayTheKeysAreTheGamesAndWhilePausedTheUis) {
    Menu m;
    auto* walker = m.ui.tw.Create("Player").AddComponent<ThirdPersonController>();
    m.Press(Key::S);
    m.Press(Key::Space);
    EXPECT_EQ(m.FocusedName(), "nothing") << "walking keys walk";
    EXPECT_EQ(m.plays, 0);

    walker->lockMovement = true; // the player held in place (the game is over)
    m.Press(Key::S);
    EXPECT_EQ(m.FocusedName(), "Play");

    walker->lockMovement = false;
    Time::SetTimeScale(0.f); // paused
    m.Press(Key::S);
    EXPECT_EQ(m.FocusedName(), "Shop");
    Time::SetTimeScale(1.f);
}

} // namespace
} // namespace hp
