#pragma once
// Keyboard and gamepad navigation of the UI: one widget at a time has the focus, drawn with a ring by the
// UI pass, and the keys move it and work it, so every menu can be used without a pointer.
//
//   arrows, WASD (the move actions), the gamepad's stick   move the focus to the nearest widget that way
//   Tab, Shift+Tab                                         the next, the previous widget in reading order
//   Use (Space, Return, the gamepad's A)                   press the button, flip the toggle, step the drop-down
//   left and right on a slider or a drop-down              change its value instead of moving on
//
// Only widgets a pointer could press now take the focus: interactable, navigable, and on top at their
// centre (a panel in front hides the menu behind it). The keys work the UI only while nobody walks: the game
// is paused (time scale 0) or no movement controller took the move keys this frame (GameTookTheKeys); in
// play they are the game's.
// No widget has the focus until a navigation key is pressed; it goes when its widget can no longer take it.

#include "platform/object/Math.h"
#include "platform/object/Ref.h"
#include "platform/object/World.h"

#include <cstdint>
#include <vector>

namespace hp {

class Selectable;

class UiNavigation final : public WorldSystem {
public:
    explicit UiNavigation(World& world) : world_(world) {}

    /// The world's navigation, made on first use.
    static UiNavigation& Of(World& world);

    /// The widget with the focus, or null.
    Selectable* focused() const;
    void SetFocus(Selectable* widget);

    /// Whether the keys work the UI now (see above). Scenes may say so themselves: a rebinding panel that
    /// listens for any key asks for the keys to be left alone while it does.
    bool keysWorkUi() const;
    void SetSuspended(bool suspended) { suspended_ = suspended; }
    /// Called by what walks the player on the move keys, every frame it may: this frame they are the game's.
    void GameTookTheKeys();

    /// The widgets that could take the focus now, in reading order (top to bottom, left to right).
    void Candidates(std::vector<Selectable*>& out) const;

    /// After the frame's Update, on the presses of the frame: a widget pressed with a key acts before the
    /// next frame, as one clicked would.
    void EndOfFrame() override;

private:
    void Move(const Vector2& direction);
    void Step(int by);
    void Activate(Selectable& widget);
    /// Left or right on a value widget; false when the widget has no value to change.
    bool Adjust(Selectable& widget, int by);

    World& world_;
    Ref<Selectable> focused_;
    bool suspended_ = false;
    std::uint64_t gameFrame_ = 0; ///< the last frame the game took the keys
    Vector2 stick_{0.f}; ///< the gamepad's stick in the frame before, to move once per push
    mutable std::vector<Selectable*> candidates_;
};

} // namespace hp
