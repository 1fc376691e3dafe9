#include "platform/ui/VirtualJoystick.h"

#include "platform/input/Input.h"
#include "platform/object/Transform.h"

#include <cmath>

namespace hp {

HP_REGISTER(VirtualJoystick) {
    type.Field("handleRange", &VirtualJoystick::handleRange);
    type.Field("deadZone", &VirtualJoystick::deadZone);
    type.Field("background", &VirtualJoystick::background);
    type.Field("handle", &VirtualJoystick::handle);
}

namespace {
/// The base hides by deactivating its object, unless that object is the joystick's own.
void ShowBase(const VirtualJoystick& stick, RectTransform* base, bool show) {
    if (base && &base->gameObject() != &stick.gameObject()) base->gameObject().SetActive(show);
}
} // namespace

void VirtualJoystick::Start() {
    // In Start rather than at creation, so that whatever collects the stick's images at creation finds them.
    if (!held_) ShowBase(*this, background.get(), false);
}

void VirtualJoystick::OnEnable() { EventSystem::TreeChanged(world()); }

void VirtualJoystick::OnDisable() {
    EventSystem::TreeChanged(world());
    Release();
}

void VirtualJoystick::OnPointerDown(const PointerEventData& data) {
    if (held_) return; // one finger steers; a second one on the area is ignored
    held_ = true;
    pointerId_ = data.pointerId;
    center_ = data.position;
    if (RectTransform* base = background.get()) {
        ShowBase(*this, base, true);
        base->SetScreenPosition(center_);
    }
    Follow(data.position);
}

void VirtualJoystick::OnDrag(const PointerEventData& data) {
    if (held_ && data.pointerId == pointerId_) Follow(data.position);
}

void VirtualJoystick::OnPointerUp(const PointerEventData& data) {
    if (held_ && data.pointerId == pointerId_) Release();
}

void VirtualJoystick::Follow(const Vector2& screenPoint) {
    // The range is in canvas units; the joystick's frame says how many pixels that is on this screen.
    const float radius = handleRange * std::abs(RectTransform::FrameOf(transform()).scale.x);
    Vector2 v(0.f);
    if (radius > 0.f) {
        v = (screenPoint - center_) / radius;
        if (const float m = glm::length(v); m > 1.f) v /= m;
    }
    if (RectTransform* h = handle.get()) h->SetScreenPosition(center_ + v * radius);
    SetValue(glm::length(v) < deadZone ? Vector2(0.f) : v);
}

void VirtualJoystick::Release() {
    if (!held_) return;
    held_ = false;
    if (RectTransform* h = handle.get()) h->SetScreenPosition(center_);
    ShowBase(*this, background.get(), false);
    SetValue(Vector2(0.f));
}

void VirtualJoystick::SetValue(const Vector2& v) {
    if (v == value_) return;
    value_ = v;
    Input::SetVirtualStick(world(), value_);
}

} // namespace hp
