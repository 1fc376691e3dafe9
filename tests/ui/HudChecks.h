#pragma once
// What the HUD's tests share: the contrast between two colours as legibility rules measure it, and a tap
// of a key (or of the gamepad's Start) as a player makes one.

#include "platform/input/Input.h"
#include "platform/ui/Graphic.h"
#include "support/TestWorld.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace hp::test {

/// The relative luminance of an sRGB colour, 0 (black) to 1 (white).
inline float Luminance(const Color& c) {
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

/// 1 (none) to 21 (black on white); large text wants 3 at least, small text 4.5.
inline float Contrast(const Color& a, const Color& b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

/// One press of the key (the gamepad's Start without one), let go again; the frame after the press sees it.
inline void Tap(TestWorld& tw, std::optional<Key> key) {
    if (key)
        Input::SetKey(*key, true);
    else
        Input::SetGamepadButton(GamepadButton::Start, true);
    tw.Step();
    if (key)
        Input::SetKey(*key, false);
    else
        Input::SetGamepadButton(GamepadButton::Start, false);
    tw.Step();
}

} // namespace hp::test
