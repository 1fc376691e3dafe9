#pragma once
// Input: the movement axes "Horizontal" (right positive) and "Vertical" (forward, up positive), each in
// [-1, 1], read by the player's movement. Four sources feed them, and on each axis the source with the
// largest magnitude wins (a tie goes to the earlier one in this list):
//
//   keyboard    D and the right arrow against A and the left arrow; W and the up arrow against S and the
//               down arrow. The window layer feeds the key states (SetKey) from its events.
//   gamepad     the left stick (SetGamepadStick, y up), with a round dead zone: inside it the stick reads
//               zero, outside it the rest of the travel is spread over 0..1.
//   on-screen   the virtual joystick of the HUD (it calls SetVirtualStick).
//   scripted    values set by bots and tests (SetScriptedAxes), held until changed or cleared.
//
// GetAxisRaw gives the keyboard as -1, 0 or 1. GetAxis ramps the keyboard instead, as common engines do:
// towards a held direction at keySensitivity units per second, back to zero at keyGravity units per
// second once the keys are let go, and straight through zero when the opposite direction is pressed.
// The ramp runs on real time, once per frame before Update. The analogue sources read the same in both.
//
// An unknown axis name reads 0, with a warning the first time it is asked for.
// Input state belongs to the current world (World::Current()); with no world every axis reads 0.

#include "platform/object/Math.h"

#include <string_view>

namespace hp {

class World;

enum class Key {
    W,
    A,
    S,
    D,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Space,
    Escape,
    Return,
    LeftShift,
    Count
};

class Input {
public:
    static constexpr float keySensitivity = 3.f; ///< keyboard ramp towards a held direction, units per second
    static constexpr float keyGravity = 3.f;     ///< keyboard ramp back to rest, units per second

    static float GetAxis(std::string_view axisName);
    static float GetAxisRaw(std::string_view axisName);

    // --- sources ---
    static void SetKey(Key key, bool down);
    static bool GetKey(Key key);
    /// The gamepad's left stick, each axis -1..1, y up.
    static void SetGamepadStick(float x, float y);
    /// Radius of the gamepad dead zone, 0..1 of the stick's travel (default 0.19).
    static void SetGamepadDeadZone(float radius);
    /// The on-screen joystick's value, magnitude 0..1; the joystick feeds the world it lives in.
    static void SetVirtualStick(const Vector2& value);
    static void SetVirtualStick(World& world, const Vector2& value);
    static void SetScriptedAxes(float horizontal, float vertical);
    static void ClearScriptedAxes() { SetScriptedAxes(0.f, 0.f); }

    /// Lets go of every key and stick and sets the keyboard ramp back to rest (focus lost, scene change).
    static void ResetInputAxes();
};

} // namespace hp
