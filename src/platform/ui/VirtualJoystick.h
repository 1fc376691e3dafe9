#pragma once
// VirtualJoystick: the on-screen movement stick for touch and mouse. It floats: the stick's base appears
// where a pointer goes down inside the joystick's area (the raycast-target graphic of its object or of its
// children) and the handle follows that pointer, never further than handleRange from the base's centre.
// The value is the handle's offset over handleRange, magnitude 0..1, and reads zero inside the dead zone.
// It feeds the movement axes of its world (Input::SetVirtualStick) and goes back to zero when the pointer is
// released or the joystick is disabled.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace hp {

class VirtualJoystick final : public Component, public PointerHandler {
    HP_COMPONENT(VirtualJoystick)
public:
    float handleRange = 100.f; ///< farthest the handle goes from the base's centre, canvas units, above 0
    float deadZone = 0.1f;     ///< share of handleRange within which the value is zero, 0..1
    /// The stick's base: shown at the press point while held, hidden otherwise. May be empty.
    Ref<RectTransform> background;
    /// Follows the pointer within handleRange. May be empty.
    Ref<RectTransform> handle;

    /// x right, y up; magnitude 0..1.
    const Vector2& value() const { return value_; }
    float Horizontal() const { return value_.x; }
    float Vertical() const { return value_.y; }
    bool held() const { return held_; }
    /// Where the base is while held: the press point, screen pixels.
    const Vector2& baseCenter() const { return center_; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;

private:
    void Follow(const Vector2& screenPoint);
    void Release();
    void SetValue(const Vector2& v);

    Vector2 value_{0.f};
    Vector2 center_{0.f}; ///< the base's centre, screen pixels
    bool held_ = false;
    int pointerId_ = 0;
};

} // namespace hp
