/*
 * Keeps the input state of each world in an InputSystem, which the static Input functions find, or
 * create on first use, through State. Setters write held states, stick values and running sums at
 * once; PreUpdate then takes the presses and sums over for the frame and advances the keyboard
 * ramp. Held states and raw axes therefore show a change immediately, while presses, wheel,
 * gestures and the smoothed keyboard wait for the next PreUpdate. Setters and readers that name no
 * world do nothing, or give a resting value, when there is no current one.
 */
#include "platform/input/Input.h"

#include "platform/app/Log.h"
#include "platform/input/Keymap.h"
#include "platform/object/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace hp {
namespace {

// The values index keyboardSmoothed and also the components of the stick vectors, so horizontal
// must stay 0 (x) and vertical 1 (y).
enum Axis { kHorizontal, kVertical, kAxisCount };

/// Held states with the edges between frames: what went down or up since the last frame began, and what
/// did in the frame before it (the one being run).
template <std::size_t N> struct Switches {
    std::array<bool, N> held{};
    std::array<bool, N> wentDown{}, wentUp{};       ///< since the running frame began
    std::array<bool, N> downInFrame{}, upInFrame{}; ///< taken over when it began

    // Records an edge only when the state really changes. A key pressed and released between two
    // frames leaves held false but both wentDown and wentUp true, so the next frame sees the press
    // and the release.
    void Set(std::size_t i, bool down) {
        if (held[i] == down) return; // the system's key repeat is no new press
        held[i] = down;
        (down ? wentDown : wentUp)[i] = true;
    }
    // The copy must come before the clearing, or the edges gathered since the last call would be
    // lost. Each edge is visible for exactly one frame.
    void BeginFrame() {
        downInFrame = wentDown;
        upInFrame = wentUp;
        wentDown.fill(false);
        wentUp.fill(false);
    }
    // Goes through Set so that whatever was held also gets its release edge; switches already up
    // are left alone.
    void ReleaseAll() {
        for (std::size_t i = 0; i < N; ++i) Set(i, false);
    }
};

constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
constexpr std::size_t kPadButtons = static_cast<std::size_t>(GamepadButton::Count);

/// The input state of one world; its PreUpdate takes over the presses and advances the keyboard ramp
/// before the frame's Update.
class InputSystem final : public WorldSystem {
public:
    explicit InputSystem(World& world) : world_(world) {}

    // Has to run once per frame: a second call would replace the frame's presses and sums with the
    // empty ones just started.
    void PreUpdate() override {
        keys.BeginFrame();
        pad.BeginFrame();
        scrollInFrame = scroll;
        spreadInFrame = spread;
        dragInFrame = drag;
        scroll = spread = 0.f;
        drag = Vector2(0.f);
        const float dt = world_.clock().unscaledDeltaTime;
        for (int a = 0; a < kAxisCount; ++a) {
            const float target = KeyboardRaw(a);
            float& v = keyboardSmoothed[a];
            // With v at 0.6 and the opposite key held, v first drops to 0, then a step of 0.1 s at
            // 3 units per second takes it to -0.3.
            if (target != 0.f && v * target < 0.f) v = 0.f; // a turn snaps through zero
            // Opposite keys held together give a target of 0, so the ramp then falls back to rest
            // at the gravity rate.
            v = target != 0.f ? math::MoveTowards(v, target, Input::keySensitivity * dt)
                              : math::MoveTowards(v, 0.f, Input::keyGravity * dt);
        }
    }

    bool ActionHeld(InputAction action) const {
        // The keys index the array directly, so a keymap must hold real keys only, not Key::Count.
        for (Key k : keymap.KeysOf(action))
            if (keys.held[static_cast<std::size_t>(k)]) return true;
        return false;
    }

    bool ActionDown(InputAction action) const {
        for (Key k : keymap.KeysOf(action))
            if (keys.downInFrame[static_cast<std::size_t>(k)]) return true;
        return false;
    }

    // Held is counted per action, not per key: two keys bound to MoveRight still give 1, and left
    // and right together give 0.
    float KeyboardRaw(int axis) const {
        const auto held = [this](InputAction a) { return ActionHeld(a) ? 1.f : 0.f; };
        if (axis == kHorizontal) return held(InputAction::MoveRight) - held(InputAction::MoveLeft);
        return held(InputAction::MoveForward) - held(InputAction::MoveBack);
    }

    Vector2 GamepadWithDeadZone() const {
        const float m = glm::length(gamepad);
        // The length is tested rather than each axis, which makes the zone round. Returning here
        // for a zero length also keeps the division by m below from dividing by zero.
        if (m <= deadZone || m == 0.f) return Vector2(0.f);
        // Rescales the travel so that the value starts from 0 at the zone's edge: with a radius of
        // 0.2, a length of 0.6 becomes 0.4 / 0.8 = 0.5. Lengths above 1, such as 1.41 in a square
        // stick's corner, count as 1. The radius must stay below 1, or the divisor reaches zero.
        const float scaled = (std::min(m, 1.f) - deadZone) / (1.f - deadZone);
        return gamepad * (scaled / m);
    }

    float Read(int axis, bool raw) const {
        const Vector2 stick = GamepadWithDeadZone();
        const float sources[] = {raw ? KeyboardRaw(axis) : keyboardSmoothed[axis], stick[axis],
                                 virtualStick[axis], scripted[axis]};
        // The strict comparison lets the earlier source win a tie: keyboard 1 against scripted -1
        // gives 1, while keyboard 0.5 against stick -0.8 gives -0.8. Sources are chosen, not added
        // up.
        float best = 0.f;
        for (float s : sources)
            if (std::abs(s) > std::abs(best)) best = s;
        return std::clamp(best, -1.f, 1.f);
    }

    // Remembers the names already reported, per world, so a script that asks every frame does not
    // fill the log.
    void WarnUnknown(std::string_view name) {
        for (const auto& n : warned)
            if (n == name) return;
        warned.emplace_back(name);
        Log::Warning("Input axis \"" + std::string(name) + "\" is not set up; it reads 0");
    }

    Switches<kKeys> keys;
    Switches<kPadButtons> pad;
    Keymap keymap;
    // Indexed by Axis and moved only by PreUpdate and ResetInputAxes, so reading an axis several
    // times in a frame does not speed up the ramp.
    float keyboardSmoothed[kAxisCount] = {0.f, 0.f};
    Vector2 gamepad{0.f};
    // Kept within 0 to 0.99 by SetGamepadDeadZone.
    float deadZone = 0.19f;
    Vector2 virtualStick{0.f};
    Vector2 scripted{0.f};
    float scroll = 0.f, spread = 0.f; ///< since the running frame began
    Vector2 drag{0.f};
    float scrollInFrame = 0.f, spreadInFrame = 0.f; ///< taken over when it began
    Vector2 dragInFrame{0.f};
    std::vector<std::string> warned;

private:
    World& world_;
};

// Gives null only when there is no world, which is why the functions that are handed a World& use
// the result without a test. The default argument is evaluated anew at each call, so it follows a
// change of the current world.
InputSystem* State(World* world = World::CurrentOrNull()) {
    if (!world) return nullptr;
    if (auto* found = world->GetSystem<InputSystem>()) return found;
    return &world->AddSystem<InputSystem>(*world);
}

// NaN needs its own case because std::clamp would let it through; infinities end at -1 or 1.
float Clamp1(float v) { return std::isnan(v) ? 0.f : std::clamp(v, -1.f, 1.f); }

int AxisOf(std::string_view name) {
    if (name == "Horizontal") return kHorizontal;
    if (name == "Vertical") return kVertical;
    return -1;
}

float ReadAxis(std::string_view name, bool raw) {
    InputSystem* s = State();
    if (!s) return 0.f;
    const int axis = AxisOf(name);
    if (axis < 0) {
        s->WarnUnknown(name);
        return 0.f;
    }
    return s->Read(axis, raw);
}

std::size_t KeyIndex(Key key) { return static_cast<std::size_t>(key); }
std::size_t PadIndex(GamepadButton button) { return static_cast<std::size_t>(button); }

// The order must match enum Key, since the index is the key's value: "Alpha1" sits at 27, after 26
// letters and "Alpha0". The assertion below checks the count only, so swapped names would still
// compile.
constexpr std::string_view kKeyNames[] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5",
    "Alpha6", "Alpha7", "Alpha8", "Alpha9", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "Space",
    "Escape", "Return", "Tab", "Backspace", "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt", "RightAlt"};
static_assert(std::size(kKeyNames) == kKeys, "every key has a name");

} // namespace

std::string_view KeyName(Key key) { return key == Key::Count ? std::string_view() : kKeyNames[KeyIndex(key)]; }

// The match is exact, case included, so "space" finds nothing.
std::optional<Key> KeyFromName(std::string_view name) {
    for (std::size_t i = 0; i < kKeys; ++i)
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

float Input::GetAxis(std::string_view axisName) { return ReadAxis(axisName, false); }
float Input::GetAxisRaw(std::string_view axisName) { return ReadAxis(axisName, true); }

void Input::SetKey(Key key, bool down) {
    if (World* world = World::CurrentOrNull()) SetKey(*world, key, down);
}

void Input::SetKey(World& world, Key key, bool down) {
    // Key::Count is one past the last slot of the arrays, so it is dropped here and tested in the
    // readers too.
    if (key != Key::Count) State(&world)->keys.Set(KeyIndex(key), down);
}

bool Input::GetKey(Key key) {
    InputSystem* s = State();
    return s && key != Key::Count && s->keys.held[KeyIndex(key)];
}

bool Input::GetKeyDown(Key key) {
    InputSystem* s = State();
    // Reads the edges PreUpdate took over, not held, so it can be true while GetKey is already
    // false after a quick tap.
    return s && key != Key::Count && s->keys.downInFrame[KeyIndex(key)];
}

bool Input::GetKeyUp(Key key) {
    InputSystem* s = State();
    return s && key != Key::Count && s->keys.upInFrame[KeyIndex(key)];
}

void Input::SetGamepadStick(float x, float y) {
    if (World* world = World::CurrentOrNull()) SetGamepadStick(*world, x, y);
}

void Input::SetGamepadStick(World& world, float x, float y) { State(&world)->gamepad = {Clamp1(x), Clamp1(y)}; }

void Input::SetGamepadDeadZone(float radius) {
    // The upper limit keeps the rescaling in GamepadWithDeadZone from dividing by zero; NaN
    // restores the default radius.
    if (InputSystem* s = State()) s->deadZone = std::isnan(radius) ? 0.19f : std::clamp(radius, 0.f, 0.99f);
}

void Input::SetGamepadButton(GamepadButton button, bool down) {
    if (World* world = World::CurrentOrNull()) SetGamepadButton(*world, button, down);
}

void Input::SetGamepadButton(World& world, GamepadButton button, bool down) {
    if (button != GamepadButton::Count) State(&world)->pad.Set(PadIndex(button), down);
}

bool Input::GetGamepadButton(GamepadButton button) {
    InputSystem* s = State();
    return s && button != GamepadButton::Count && s->pad.held[PadIndex(button)];
}

bool Input::GetGamepadButtonDown(GamepadButton button) {
    InputSystem* s = State();
    return s && button != GamepadButton::Count && s->pad.downInFrame[PadIndex(button)];
}

bool Input::GetAction(InputAction action) {
    InputSystem* s = State();
    if (!s || action == InputAction::Count) return false;
    // The South button is tied to Use here and not through the keymap, so changing the keymap
    // leaves it working.
    return s->ActionHeld(action) || (action == InputAction::Use && s->pad.held[PadIndex(GamepadButton::South)]);
}

bool Input::GetActionDown(InputAction action) {
    InputSystem* s = State();
    if (!s || action == InputAction::Count) return false;
    // Edges are looked at per key, so pressing a second key bound to the action counts as a new
    // press even while the first is still held.
    return s->ActionDown(action) ||
           (action == InputAction::Use && s->pad.downInFrame[PadIndex(GamepadButton::South)]);
}

// The reference points into the world's own state, so a later SetKeymap shows through it; copy the
// keymap to keep the old one.
const Keymap& Input::keymap() {
    static const Keymap defaults;
    InputSystem* s = State();
    return s ? s->keymap : defaults;
}

void Input::SetKeymap(const Keymap& keymap) {
    if (World* world = World::CurrentOrNull()) SetKeymap(*world, keymap);
}

void Input::SetKeymap(World& world, const Keymap& keymap) { State(&world)->keymap = keymap; }

float Input::mouseScrollDelta() {
    InputSystem* s = State();
    return s ? s->scrollInFrame : 0.f;
}

void Input::AddScroll(World& world, float notches) {
    // Several events before one frame add up, so 1, 1 and -0.5 give 1.5. A value that is not
    // finite is dropped, as it would spoil the whole sum.
    if (std::isfinite(notches)) State(&world)->scroll += notches;
}

float Input::pinchDelta() {
    InputSystem* s = State();
    return s ? s->spreadInFrame : 0.f;
}

Vector2 Input::twoFingerDrag() {
    InputSystem* s = State();
    return s ? s->dragInFrame : Vector2(0.f);
}

void Input::AddTwoFingerGesture(World& world, float spread, const Vector2& drag) {
    InputSystem* s = State(&world);
    // Spread and drag are tested apart, so a bad value in one does not lose the other; the drag is
    // taken with both components or not at all.
    if (std::isfinite(spread)) s->spread += spread;
    if (std::isfinite(drag.x) && std::isfinite(drag.y)) s->drag += drag;
}

void Input::SetVirtualStick(const Vector2& value) {
    if (World* world = World::CurrentOrNull()) SetVirtualStick(*world, value);
}

void Input::SetVirtualStick(World& world, const Vector2& value) {
    // Each axis is limited separately and no dead zone applies, so (1, 1) stays (1, 1) here,
    // unlike on the gamepad stick.
    State(&world)->virtualStick = {Clamp1(value.x), Clamp1(value.y)};
}

void Input::SetScriptedAxes(float horizontal, float vertical) {
    if (InputSystem* s = State()) s->scripted = {Clamp1(horizontal), Clamp1(vertical)};
}

void Input::ResetInputAxes() {
    if (World* world = World::CurrentOrNull()) ResetInputAxes(*world);
}

void Input::ResetInputAxes(World& world) {
    InputSystem* s = State(&world);
    s->keys.ReleaseAll();
    s->pad.ReleaseAll();
    // Without this, GetAxis would still glide back from full travel for a third of a second after
    // the keys were released.
    s->keyboardSmoothed[kHorizontal] = s->keyboardSmoothed[kVertical] = 0.f;
    // The keymap, the dead zone and any wheel or gesture sums still waiting are left as they are.
    s->gamepad = s->virtualStick = s->scripted = Vector2(0.f);
}

} // namespace hp
