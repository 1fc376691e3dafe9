// The window's events as SDL delivers them, fed through InputFeed: every press counts however many events
// arrive between two frames, and pointer positions reach the UI in its bottom-up pixels.

#include "platform/app/InputFeed.h"

#include "platform/input/Input.h"
#include "support/TestWorld.h"
#include "../ui/UiFixture.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

/// Counts, frame by frame, the frames in which the Use action and Space were pressed.
class PressCounter final : public Component {
public:
    void Update() override {
        uses += Input::GetActionDown(InputAction::Use);
        spaces += Input::GetKeyDown(Key::Space);
        spaceUps += Input::GetKeyUp(Key::Space);
    }
    int uses = 0, spaces = 0, spaceUps = 0;
};

SDL_Event KeyEvent(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event PadButton(SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

/// A mouse button event in SDL's window points, from the top-left; windowID 0 is no window, so points
/// are pixels.
SDL_Event MouseButton(int x, int y, bool down, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

/// A touch, in SDL's 0..1 of the window from the top-left.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

struct FeedScene {
    FeedScene() {
        counter = ui.tw.Create("Counter").AddComponent<PressCounter>();
        feed.SetScreenSize(ui.tw.world, 1920, 1080);
    }
    void Feed(const std::vector<SDL_Event>& events) {
        for (const SDL_Event& e : events) feed.Feed(ui.tw.world, e);
    }

    test::UiScene ui;
    InputFeed feed;
    PressCounter* counter = nullptr;
};

TEST(InputFeedTest, APressLetGoBeforeTheFrameRanCountsOnceInThatFrame) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events; ///< all between two frames
        int uses, spaces, spaceUps;
    } cases[] = {
        {"a tap of Space", {KeyEvent(SDLK_SPACE, true), KeyEvent(SDLK_SPACE, false)}, 1, 1, 1},
        {"a tap of Return", {KeyEvent(SDLK_RETURN, true), KeyEvent(SDLK_RETURN, false)}, 1, 0, 0},
        {"Space with the key repeat",
         {KeyEvent(SDLK_SPACE, true), KeyEvent(SDLK_SPACE, true, true), KeyEvent(SDLK_SPACE, true, true),
          KeyEvent(SDLK_SPACE, false)},
         1, 1, 1},
        {"a tap of the gamepad's A",
         {PadButton(SDL_CONTROLLER_BUTTON_A, true), PadButton(SDL_CONTROLLER_BUTTON_A, false)}, 1, 0, 0},
        {"a tap of the gamepad's B", {PadButton(SDL_CONTROLLER_BUTTON_B, true), PadButton(SDL_CONTROLLER_BUTTON_B, false)},
         0, 0, 0},
        {"a tap of W", {KeyEvent(SDLK_w, true), KeyEvent(SDLK_w, false)}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        FeedScene s;
        s.ui.tw.Step();
        s.Feed(c.events);
        EXPECT_FALSE(Input::GetKey(Key::Space)) << c.what;
        s.ui.tw.Step(5);
        EXPECT_EQ(s.counter->uses, c.uses) << c.what;
        EXPECT_EQ(s.counter->spaces, c.spaces) << c.what;
        EXPECT_EQ(s.counter->spaceUps, c.spaceUps) << c.what;
    }
}

TEST(InputFeedTest, AHeldKeyPressesOnceAndEachTapInItsOwnFrameCounts) {
    FeedScene s;
    s.Feed({KeyEvent(SDLK_SPACE, true)});
    s.ui.tw.Step(10);
    EXPECT_TRUE(Input::GetKey(Key::Space));
    EXPECT_EQ(s.counter->uses, 1);
    s.Feed({KeyEvent(SDLK_SPACE, false)});
    s.ui.tw.Step();
    for (int tap = 0; tap < 3; ++tap) {
        s.Feed({KeyEvent(SDLK_SPACE, true), KeyEvent(SDLK_SPACE, false)});
        s.ui.tw.Step();
    }
    EXPECT_EQ(s.counter->uses, 4);
    EXPECT_EQ(s.counter->spaceUps, 4);

    // Focus lost while Space is held: it is let go, and holding it again is a new press.
    s.Feed({KeyEvent(SDLK_SPACE, true)});
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    s.Feed({focus});
    s.ui.tw.Step();
    EXPECT_FALSE(Input::GetKey(Key::Space));
    EXPECT_EQ(s.counter->uses, 5) << "the press made before the focus went still counts";
}

TEST(InputFeedTest, KeysReachTheWorldTheyAreFedTo) {
    FeedScene fed;
    InputFeed feed;
    {
        test::TestWorld other; // made last: the current world while it lives
        feed.Feed(fed.ui.tw.world, KeyEvent(SDLK_d, true));
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.f) << "a world that was not fed moved";
    }
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.f);
}

// --- pointers: a click through the window's events, top-down positions turned over ---

TEST(InputFeedTest, AClickOrTapBetweenTwoFramesPressesTheButtonUnderItOnce) {
    // Two buttons, one near the top of the screen and its mirror image near the bottom: SDL's y counts
    // from the top, the UI's from the bottom.
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        int top, bottom;
    } cases[] = {
        {"a left click near the top", {MouseButton(200, 100, true), MouseButton(200, 100, false)}, 1, 0},
        {"a left click near the bottom", {MouseButton(200, 980, true), MouseButton(200, 980, false)}, 0, 1},
        {"a right click", {MouseButton(200, 100, true, SDL_BUTTON_RIGHT), MouseButton(200, 100, false, SDL_BUTTON_RIGHT)},
         0, 0},
        {"a press near the top let go near the bottom", {MouseButton(200, 100, true), MouseMotion(200, 980),
                                                         MouseButton(200, 980, false)}, 0, 0},
        {"a tap near the top", {Finger(SDL_FINGERDOWN, 3, 200.f / 1920, 100.f / 1080),
                                Finger(SDL_FINGERUP, 3, 200.f / 1920, 100.f / 1080)}, 1, 0},
        // SDL also reports a touch as a mouse click from its touch mouse: that copy must not press again.
        {"a tap with the mouse copy SDL makes of it",
         {Finger(SDL_FINGERDOWN, 3, 200.f / 1920, 980.f / 1080),
          MouseButton(200, 980, true, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          Finger(SDL_FINGERUP, 3, 200.f / 1920, 980.f / 1080),
          MouseButton(200, 980, false, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
         0, 1},
    };
    for (const Case& c : cases) {
        FeedScene s;
        int top = 0, bottom = 0;
        s.ui.MakeButton("Top", {200.f, 980.f}, {160.f, 120.f}, &top);
        s.ui.MakeButton("Bottom", {200.f, 100.f}, {160.f, 120.f}, &bottom);
        s.ui.tw.Step();
        s.Feed(c.events);
        s.ui.tw.Step();
        EXPECT_EQ(top, c.top) << c.what;
        EXPECT_EQ(bottom, c.bottom) << c.what;
    }
}

/// Writes down where the pointer was at each press and drag, in the UI's pixels.
class Spots final : public Component, public PointerHandler {
public:
    void OnPointerDown(const PointerEventData& d) override { points.push_back(d.position); }
    void OnDrag(const PointerEventData& d) override { points.push_back(d.position); }
    std::vector<Vector2> points;
};

TEST(InputFeedTest, PointerPositionsArriveInTheUisPixelsFromTheBottomLeft) {
    FeedScene s;
    s.feed.SetScreenSize(s.ui.tw.world, 1280, 720);
    EXPECT_EQ(EventSystem::Of(s.ui.tw.world).screenSize(), Vector2(1280.f, 720.f));
    auto* spots = s.ui.Element("Screen", {960.f, 540.f}, {4000.f, 4000.f}).AddComponent<Spots>();
    s.ui.tw.Step();

    s.Feed({MouseButton(100, 20, true), MouseMotion(400, 300), MouseButton(400, 300, false)});
    s.Feed({Finger(SDL_FINGERDOWN, 1, 0.25f, 0.f), Finger(SDL_FINGERMOTION, 1, 0.75f, 1.f),
            Finger(SDL_FINGERUP, 1, 0.75f, 1.f)});
    const std::vector<Vector2> expected = {{100.f, 700.f}, {400.f, 420.f}, {320.f, 720.f}, {960.f, 0.f}};
    EXPECT_EQ(spots->points, expected);
}

} // namespace
} // namespace hp
