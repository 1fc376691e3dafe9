#pragma once
// Turns the window's events into the engine's input: keys and the gamepad stick into the movement
// axes, mouse and touches into UI pointer events, window size into the canvases' screen size and the
// display's density into the UI's touch targets.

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

private:
    void* gamepad_ = nullptr; ///< SDL_GameController*, the first one plugged in
    int width_ = 1, height_ = 1;
};

} // namespace hp
