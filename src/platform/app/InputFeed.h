#pragma once
// Turns the window's events into the engine's input: keys, gamepad buttons and the gamepad stick into
// Input's states and presses (every press and release is kept, however many arrive between two frames),
// mouse and touches into UI pointer events delivered at once, window size into the canvases' screen size
// and the display's density into the UI's touch targets. SDL counts pointer positions from the top; the
// UI from the bottom, so y is turned over on the way.

#include "platform/object/Math.h"

union SDL_Event;

namespace hp {

class World;

class InputFeed {
public:
    InputFeed();
    ~InputFeed();
    InputFeed(const InputFeed&) = delete;
    InputFeed& operator=(const InputFeed&) = delete;

    /// Call once at start and whenever the drawable size changes.
    void SetScreenSize(World& world, int width, int height);
    void Feed(World& world, const SDL_Event& event);
    /// Reads the player's keys from the keymap file in the data folder (the defaults when it is missing
    /// or damaged); once at start.
    static void LoadKeymap(World& world);

private:
    void* gamepad_ = nullptr; ///< SDL_GameController*, the first one plugged in
    int width_ = 1, height_ = 1;
    bool gestureStarted_ = false; ///< a two-finger gesture's midpoint is known
    Vector2 gestureMiddle_{0.f};  ///< where it was, 0..1 of the screen, y up
};

} // namespace hp
