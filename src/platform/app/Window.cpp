/*
 * Brings up SDL's video, event and controller subsystems, creates a window with an OpenGL context,
 * and turns SDL events into world pauses and fullscreen switches. Open builds the state that the
 * other methods use, and its early returns rely on the destructor to undo whatever part was made.
 * A frame loop calls PumpEvents for input and Present to show what was drawn.
 */
#include "platform/app/Window.h"

#include "platform/app/Log.h"
#include "platform/object/World.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

namespace hp {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool fullscreen = false;
};

bool HasDisplay() {
#ifdef __EMSCRIPTEN__
    return true; // the page's canvas
#endif
    // Only the environment is looked at: a variable that is set but empty counts as no display,
    // and no connection is tried.
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    // WebGL 2 is OpenGL ES 3.0; a core-profile request fails there. The multisampled frame is blitted
    // to the canvas, which needs an alpha channel to match.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
#else
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    // From here on an early return destroys w, and its destructor releases the subsystems started
    // above. The error text is built first, before that clean-up can change what SDL_GetError
    // reports.
    std::unique_ptr<Window> w(new Window());
    w->impl_ = std::make_unique<Impl>();
    w->impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->impl_->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
    if (!w->impl_->context) {
        error = std::string("cannot create an OpenGL context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetSwapInterval(1); // vsync
    return w;
}

Window::~Window() {
    if (!impl_) return;
    // The context goes before the window it was made for, and the subsystems last. Either handle
    // may be null when Open gave up halfway.
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    // SDL counts subsystem starts, so these flags must match those in Open.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

bool Window::PumpEvents(World& world, const std::function<void(const SDL_Event&)>& onEvent) {
    bool open = true;
    // The loop drains the queue even after a quit event, so events queued behind it still reach
    // onEvent and the world.
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (onEvent) onEvent(e);
        switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_KEYDOWN: {
            const bool altEnter = e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT);
            // Holding the key sends repeated key-down events; without the repeat test the window
            // would flip back and forth.
            if ((e.key.keysym.sym == SDLK_F11 || altEnter) && !e.key.repeat) ToggleFullscreen();
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) world.SetApplicationPaused(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) world.SetApplicationPaused(false);
            break;
        case SDL_APP_WILLENTERBACKGROUND: world.SetApplicationPaused(true); break;
        case SDL_APP_DIDENTERFOREGROUND: world.SetApplicationPaused(false); break;
        default: break;
        }
    }
    return open;
}

void Window::Present() { SDL_GL_SwapWindow(impl_->window); }

void Window::ToggleFullscreen() {
    impl_->fullscreen = !impl_->fullscreen;
    SDL_SetWindowFullscreen(impl_->window, impl_->fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

int Window::width() const {
    int w = 0, h = 0;
    // On a high-DPI display the drawable can be larger than the window size passed to Open, so
    // viewports need this size.
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

} // namespace hp
