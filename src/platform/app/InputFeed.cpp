/*
 * Translates SDL events into calls on the world's Input state and its EventSystem. Feed switches
 * on the event type and turns pointer positions into drawable pixels using the size that
 * SetScreenSize stored, so that call has to come before the pointer events. The mouse has one
 * fixed pointer id, while touches carry their finger's own. The object also owns the one open game
 * controller and remembers the midpoint of a two-finger gesture between events.
 */
#include "platform/app/InputFeed.h"

#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/input/Keymap.h"
#include "platform/ui/EventSystem.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string>

namespace hp {
namespace {

constexpr int kMousePointer = -1;

// Letters and digits are mapped by offset, which relies on Key listing A to Z and Alpha0 to Alpha9
// without gaps: SDLK_d is 3 past SDLK_a and becomes the value 3 past Key::A. A keycode without an
// entry gives nullopt, and Feed drops the event.
std::optional<Key> KeyOf(SDL_Keycode code) {
    if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (code - SDLK_0));
    switch (code) {
    case SDLK_UP: return Key::UpArrow;
    case SDLK_DOWN: return Key::DownArrow;
    case SDLK_LEFT: return Key::LeftArrow;
    case SDLK_RIGHT: return Key::RightArrow;
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_RETURN: return Key::Return;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    default: return std::nullopt;
    }
}

std::optional<GamepadButton> ButtonOf(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return GamepadButton::South;
    case SDL_CONTROLLER_BUTTON_B: return GamepadButton::East;
    case SDL_CONTROLLER_BUTTON_X: return GamepadButton::West;
    case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::North;
    case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
    case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
    default: return std::nullopt;
    }
}

// A Sint16 goes down to -32768, which would give about -1.00003; the clamp brings it back to -1.
float StickValue(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.f, -1.f, 1.f); }

} // namespace

InputFeed::InputFeed() = default;

InputFeed::~InputFeed() {
    if (gamepad_) SDL_GameControllerClose(static_cast<SDL_GameController*>(gamepad_));
}

void InputFeed::SetScreenSize(World& world, int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    EventSystem::Of(world).SetScreenSize(Vector2(static_cast<float>(width_), static_cast<float>(height_)));
    // The density sizes touch targets; the window is the one our GL context draws to.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    // SDL returns a negative index when it cannot tell the display; display 0 is asked then, as it
    // is without a window. If the density query fails, the UI is not given a new one.
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    float dpi = 0.f;
    if (SDL_GetDisplayDPI(std::max(display, 0), &dpi, nullptr, nullptr) == 0)
        EventSystem::Of(world).SetScreenDpi(dpi);
}

void InputFeed::LoadKeymap(World& world) {
    Input::SetKeymap(world, Keymap::Load(Application::persistentDataPath() + "/" + std::string(Keymap::kFileName)));
}

void InputFeed::Feed(World& world, const SDL_Event& e) {
    EventSystem& ui = EventSystem::Of(world);
    // SDL counts pixels from the top-left; the UI from the bottom-left.
    // Mouse positions come in window points; on a high-density display a point is several pixels.
    auto mouse = [&](int x, int y) {
        // Both axes use the horizontal ratio of drawable to window. With a drawable of 2000 by
        // 1200 and a window 1000 points wide the scale is 2, and a mouse at (100, 50) lands at
        // (200, 1100).
        float scale = 1.f;
        if (SDL_Window* window = SDL_GetWindowFromID(e.type == SDL_MOUSEMOTION ? e.motion.windowID : e.button.windowID)) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            if (w > 0) scale = static_cast<float>(width_) / static_cast<float>(w);
        }
        return Vector2(x * scale, height_ - y * scale);
    };
    auto finger = [&](float x, float y) { return Vector2(x * width_, (1.f - y) * height_); };
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (auto key = KeyOf(e.key.keysym.sym)) Input::SetKey(world, *key, e.type == SDL_KEYDOWN);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (auto button = ButtonOf(e.cbutton.button))
            Input::SetGamepadButton(world, *button, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_MOUSEBUTTONDOWN:
        // SDL can make up mouse events from touches, marked SDL_TOUCH_MOUSEID. They are skipped in
        // all the mouse cases, since the finger events already deliver the same touch.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            ui.PointerDown(kMousePointer, mouse(e.button.x, e.button.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            ui.PointerUp(kMousePointer, mouse(e.button.x, e.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) ui.PointerMove(kMousePointer, mouse(e.motion.x, e.motion.y));
        break;
    // A finger more or less makes the midpoint jump, so down and up both forget it and the next
    // gesture event starts afresh. The mask keeps the id non-negative, so a touch cannot be taken
    // for kMousePointer, which is -1.
    case SDL_FINGERDOWN: gestureStarted_ = false; ui.PointerDown(static_cast<int>(e.tfinger.fingerId & 0x7fffffff), finger(e.tfinger.x, e.tfinger.y)); break;
    case SDL_FINGERMOTION: ui.PointerMove(static_cast<int>(e.tfinger.fingerId & 0x7fffffff), finger(e.tfinger.x, e.tfinger.y)); break;
    case SDL_FINGERUP: gestureStarted_ = false; ui.PointerUp(static_cast<int>(e.tfinger.fingerId & 0x7fffffff), finger(e.tfinger.x, e.tfinger.y)); break;
    case SDL_MOUSEWHEEL:
        if (e.wheel.which != SDL_TOUCH_MOUSEID)
            Input::AddScroll(world, static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
        break;
    case SDL_MULTIGESTURE:
        // SDL gives the fingers' spread as a change of distance over the unit square and their midpoint in
        // 0..1 from the top-left; the first event of a gesture only sets where the midpoint starts.
        if (e.mgesture.numFingers == 2) {
            const Vector2 middle(e.mgesture.x, 1.f - e.mgesture.y);
            const Vector2 moved = gestureStarted_ ? middle - gestureMiddle_ : Vector2(0.f);
            gestureMiddle_ = middle;
            gestureStarted_ = true;
            // The divisor is the diagonal of the unit square, so a spread from corner to corner
            // adds up to 1.
            Input::AddTwoFingerGesture(world, e.mgesture.dDist / 1.41421356f, moved);
        }
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // Here the event's device number is an index; in the removal event it is an instance id,
        // hence the joystick lookup there. Further controllers are ignored while one is open.
        if (!gamepad_) gamepad_ = SDL_GameControllerOpen(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (gamepad_ && SDL_GameControllerGetJoystick(static_cast<SDL_GameController*>(gamepad_)) ==
                            SDL_JoystickFromInstanceID(e.cdevice.which)) {
            SDL_GameControllerClose(static_cast<SDL_GameController*>(gamepad_));
            gamepad_ = nullptr;
            // A closed controller sends no more axis events, so a stick held over at this moment
            // would otherwise stay that way.
            Input::SetGamepadStick(world, 0.f, 0.f);
        }
        break;
    case SDL_CONTROLLERAXISMOTION: {
        auto* pad = static_cast<SDL_GameController*>(gamepad_);
        if (!pad) break;
        const float x = StickValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
        const float y = -StickValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY)); // SDL's y points down
        Input::SetGamepadStick(world, x, y);
        break;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Releases made while another window has the focus may not arrive here, so whatever is
            // held is let go now.
            ui.ReleaseAll();
            Input::ResetInputAxes(world);
        }
        break;
    default: break;
    }
}

} // namespace hp
