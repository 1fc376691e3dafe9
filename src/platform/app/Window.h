#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context (drawn by render/), vsync, resizing,
// fullscreen on F11 and Alt+Enter, and the application's focus notifications.

#include <functional>
#include <memory>
#include <string>

union SDL_Event;

namespace hp {

class World;

class Window {
public:
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Opens the window; null (with `error` set) when there is no display or no OpenGL 3.3.
    static std::unique_ptr<Window> Open(const std::string& title, int width, int height, std::string& error);

    /// Handles pending events; false once the window was closed. `onEvent` sees every event first
    /// (input, UI); focus changes reach the world as OnApplicationPause.
    bool PumpEvents(World& world, const std::function<void(const SDL_Event&)>& onEvent);
    void Present();
    void ToggleFullscreen();

    int width() const;  ///< drawable size in pixels
    int height() const;

private:
    Window() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// True when a display server is reachable (X11 or Wayland).
bool HasDisplay();

} // namespace hp
