#pragma once
// Input: the movement axes "Horizontal" (right positive) and "Vertical" (forward, up positive), each in
// [-1, 1], read by the player's movement, and the keys and gamepad buttons with their presses. Four
// sources feed the axes, and on each axis the source with the largest magnitude wins (a tie goes to the
// earlier one in this list):
//
//   keyboard    the keys bound to MoveRight against MoveLeft and to MoveForward against MoveBack (by
//               default D and the right arrow, A and the left arrow, W and the up arrow, S and the down
//               arrow; see Keymap.h). The window layer feeds the key states (SetKey) from its events.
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
// Presses are edges, not states: GetKeyDown is true for the whole frame after a key went down, even when
// it was let go again before that frame ran (a quick tap between two frames at a low frame rate), and
// GetKeyUp likewise after it went up. A key that goes down while already down (the system's key repeat)
// is no new press. The edges of one frame are taken over before its Update, so a press made during a
// frame counts in the next one.
//
// An unknown axis name reads 0, with a warning the first time it is asked for.
// Input state belongs to the current world (World::Current()), or to the world named; with no world every
// axis reads 0 and nothing is pressed.

#include "platform/object/Math.h"

#include <optional>
#include <string_view>

namespace hp {

class Keymap;
class World;

enum class Key {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Space,
    Escape,
    Return,
    Tab,
    Backspace,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Count
};

/// The key's name in files ("W", "Alpha1", "Space", "LeftShift"); empty for Count.
std::string_view KeyName(Key key);
/// The key with that exact name, if any.
std::optional<Key> KeyFromName(std::string_view name);

/// The gamepad's buttons by where they sit: South is A on most pads, East B, West X, North Y.
enum class GamepadButton { South, East, West, North, Back, Start, Count };

/// What the keys are bound to (Keymap.h). Use takes the action offered where the player stands; the
/// turns swing the follow camera round her a step at a time.
enum class InputAction { MoveForward, MoveBack, MoveLeft, MoveRight, Use, TurnLeft, TurnRight, Count };

class Input {
public:
    static constexpr float keySensitivity = 3.f; ///< keyboard ramp towards a held direction, units per second
    static constexpr float keyGravity = 3.f;     ///< keyboard ramp back to rest, units per second

    static float GetAxis(std::string_view axisName);
    static float GetAxisRaw(std::string_view axisName);

    // --- keys ---
    static void SetKey(Key key, bool down);
    static void SetKey(World& world, Key key, bool down);
    static bool GetKey(Key key);
    /// The key went down since the frame before this one (see above).
    static bool GetKeyDown(Key key);
    /// The key went up since the frame before this one.
    static bool GetKeyUp(Key key);

    // --- gamepad ---
    /// The gamepad's left stick, each axis -1..1, y up.
    static void SetGamepadStick(float x, float y);
    static void SetGamepadStick(World& world, float x, float y);
    /// Radius of the gamepad dead zone, 0..1 of the stick's travel (default 0.19).
    static void SetGamepadDeadZone(float radius);
    static void SetGamepadButton(GamepadButton button, bool down);
    static void SetGamepadButton(World& world, GamepadButton button, bool down);
    static bool GetGamepadButton(GamepadButton button);
    /// Pressed since the frame before this one, as GetKeyDown.
    static bool GetGamepadButtonDown(GamepadButton button);

    // --- actions, through the keymap ---
    /// A key bound to the action is held (for Use, the gamepad's South button too).
    static bool GetAction(InputAction action);
    /// A key bound to the action (for Use, the gamepad's South button too) went down since the frame
    /// before this one.
    static bool GetActionDown(InputAction action);
    /// The current world's keymap (the defaults until one is set).
    static const Keymap& keymap();
    static void SetKeymap(const Keymap& keymap);
    static void SetKeymap(World& world, const Keymap& keymap);

    // --- the wheel and two-finger gestures, summed between frames and taken over like the presses ---
    /// Wheel notches since the frame before this one; rolling away from the player is positive.
    static float mouseScrollDelta();
    static void AddScroll(World& world, float notches);
    /// Two fingers on the screen since the frame before this one: how much they spread apart (positive) or
    /// pinched together, as a share of the screen's diagonal.
    static float pinchDelta();
    /// How far the two fingers' midpoint moved, as shares of the screen's width and height (y up).
    static Vector2 twoFingerDrag();
    static void AddTwoFingerGesture(World& world, float spread, const Vector2& drag);

    // --- other sources ---
    /// The on-screen joystick's value, magnitude 0..1; the joystick feeds the world it lives in.
    static void SetVirtualStick(const Vector2& value);
    static void SetVirtualStick(World& world, const Vector2& value);
    static void SetScriptedAxes(float horizontal, float vertical);
    static void ClearScriptedAxes() { SetScriptedAxes(0.f, 0.f); }

    /// Lets go of every key, button and stick and sets the keyboard ramp back to rest (focus lost, scene
    /// change). Presses already made still count in the next frame; the releases count with them.
    static void ResetInputAxes();
    static void ResetInputAxes(World& world);
};

} // namespace hp
