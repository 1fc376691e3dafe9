#include "platform/input/Input.h"

#include "platform/app/Log.h"
#include "platform/object/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace hp {
namespace {

enum Axis { kHorizontal, kVertical, kAxisCount };

/// The input state of one world; its PreUpdate advances the keyboard ramp before the frame's Update.
class InputSystem final : public WorldSystem {
public:
    explicit InputSystem(World& world) : world_(world) {}

    void PreUpdate() override {
        const float dt = world_.clock().unscaledDeltaTime;
        for (int a = 0; a < kAxisCount; ++a) {
            const float target = KeyboardRaw(a);
            float& v = keyboardSmoothed[a];
            if (target != 0.f && v * target < 0.f) v = 0.f; // a turn snaps through zero
            v = target != 0.f ? math::MoveTowards(v, target, Input::keySensitivity * dt)
                              : math::MoveTowards(v, 0.f, Input::keyGravity * dt);
        }
    }

    float KeyboardRaw(int axis) const {
        const auto held = [this](Key a, Key b) { return keys[int(a)] || keys[int(b)] ? 1.f : 0.f; };
        if (axis == kHorizontal) return held(Key::D, Key::RightArrow) - held(Key::A, Key::LeftArrow);
        return held(Key::W, Key::UpArrow) - held(Key::S, Key::DownArrow);
    }

    Vector2 GamepadWithDeadZone() const {
        const float m = glm::length(gamepad);
        if (m <= deadZone || m == 0.f) return Vector2(0.f);
        const float scaled = (std::min(m, 1.f) - deadZone) / (1.f - deadZone);
        return gamepad * (scaled / m);
    }

    float Read(int axis, bool raw) const {
        const Vector2 pad = GamepadWithDeadZone();
        const float sources[] = {raw ? KeyboardRaw(axis) : keyboardSmoothed[axis], pad[axis],
                                 virtualStick[axis], scripted[axis]};
        float best = 0.f;
        for (float s : sources)
            if (std::abs(s) > std::abs(best)) best = s;
        return std::clamp(best, -1.f, 1.f);
    }

    void WarnUnknown(std::string_view name) {
        for (const auto& n : warned)
            if (n == name) return;
        warned.emplace_back(name);
        Log::Warning("Input axis \"" + std::string(name) + "\" is not set up; it reads 0");
    }

    std::array<bool, static_cast<int>(Key::Count)> keys{};
    float keyboardSmoothed[kAxisCount] = {0.f, 0.f};
    Vector2 gamepad{0.f};
    float deadZone = 0.19f;
    Vector2 virtualStick{0.f};
    Vector2 scripted{0.f};
    std::vector<std::string> warned;

private:
    World& world_;
};

InputSystem* State(World* world = World::CurrentOrNull()) {
    if (!world) return nullptr;
    if (auto* found = world->GetSystem<InputSystem>()) return found;
    return &world->AddSystem<InputSystem>(*world);
}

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

} // namespace

float Input::GetAxis(std::string_view axisName) { return ReadAxis(axisName, false); }
float Input::GetAxisRaw(std::string_view axisName) { return ReadAxis(axisName, true); }

void Input::SetKey(Key key, bool down) {
    if (key == Key::Count) return;
    if (InputSystem* s = State()) s->keys[static_cast<int>(key)] = down;
}

bool Input::GetKey(Key key) {
    InputSystem* s = State();
    return s && key != Key::Count && s->keys[static_cast<int>(key)];
}

void Input::SetGamepadStick(float x, float y) {
    if (InputSystem* s = State()) s->gamepad = {Clamp1(x), Clamp1(y)};
}

void Input::SetGamepadDeadZone(float radius) {
    if (InputSystem* s = State()) s->deadZone = std::isnan(radius) ? 0.19f : std::clamp(radius, 0.f, 0.99f);
}

void Input::SetVirtualStick(const Vector2& value) {
    if (World* world = World::CurrentOrNull()) SetVirtualStick(*world, value);
}

void Input::SetVirtualStick(World& world, const Vector2& value) {
    State(&world)->virtualStick = {Clamp1(value.x), Clamp1(value.y)};
}

void Input::SetScriptedAxes(float horizontal, float vertical) {
    if (InputSystem* s = State()) s->scripted = {Clamp1(horizontal), Clamp1(vertical)};
}

void Input::ResetInputAxes() {
    InputSystem* s = State();
    if (!s) return;
    s->keys.fill(false);
    s->keyboardSmoothed[kHorizontal] = s->keyboardSmoothed[kVertical] = 0.f;
    s->gamepad = s->virtualStick = s->scripted = Vector2(0.f);
}

} // namespace hp
