/*
 * Works out how a canvas maps its layout units to screen pixels and keeps it registered with the
 * world's EventSystem while enabled. The scale factor is derived afresh on each call from the
 * screen size, the reference resolution and the user's scale, so a resize needs no notification
 * here.
 */
#include "platform/ui/Canvas.h"

#include "platform/object/Transform.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Navigation.h"

#include <algorithm>
#include <cmath>

namespace hp {

HP_REGISTER(Canvas) {
    type.Field("referenceResolution", &Canvas::referenceResolution);
    type.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    type.Field("sortingOrder", &Canvas::sortingOrder);
    type.Field("minimumLayout", &Canvas::minimumLayout);
}

namespace {
Vector2 ScreenOf(const World& world) {
    const EventSystem* events = EventSystem::Find(world);
    return events ? events->screenSize() : Vector2(1920.f, 1080.f);
}
} // namespace

float Canvas::scaleFactor() const {
    const Vector2 screen = ScreenOf(world());
    if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f || screen.x <= 0.f || screen.y <= 0.f)
        return 1.f;
    // Blending the logarithms keeps the factor fair: a screen twice as wide and half as high gives 1 at 0.5.
    const float logWidth = std::log2(screen.x / referenceResolution.x);
    const float logHeight = std::log2(screen.y / referenceResolution.y);
    // A 3840x1080 screen against a 1920x1080 reference has logarithms 1 and 0; a match of 0.5
    // gives 2^0.5, about 1.41.
    const float fitted = std::exp2(math::Lerp(logWidth, logHeight, math::Clamp01(matchWidthOrHeight)));
    const EventSystem* events = EventSystem::Find(world());
    float user = events ? events->uiScale() : 1.f;
    // On a 1920 pixel wide screen with fitted 1 and a minimum width of 1280, a user scale of 2 is
    // cut to 1.5. The inner maximum of 1 keeps this limit from shrinking the canvas below its
    // fitted size.
    if (minimumLayout.x > 0.f) user = std::min(user, std::max(1.f, screen.x / (fitted * minimumLayout.x)));
    if (minimumLayout.y > 0.f) user = std::min(user, std::max(1.f, screen.y / (fitted * minimumLayout.y)));
    return fitted * user;
}

UiFrame Canvas::rootFrame() const {
    const float k = scaleFactor();
    UiFrame f;
    f.scale = Vector2(k);
    // Dividing by the scale gives canvas units: 3840x2160 pixels at scale 2 is a 1920x1080 layout.
    f.size = ScreenOf(world()) / k;
    return f;
}

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

Vector2 Canvas::screenSize() {
    const World* world = World::CurrentOrNull();
    return world ? ScreenOf(*world) : Vector2(1920.f, 1080.f);
}

void Canvas::SetScreenSize(const Vector2& pixels) { EventSystem::current().SetScreenSize(pixels); }

void Canvas::OnEnable() {
    UiNavigation::Of(world()); // a UI on the screen can be worked with the keys
    EventSystem& events = EventSystem::Of(world());
    // Every enable draws a new serial, so switching a canvas off and on lifts it above others of
    // equal sortingOrder.
    enableSerial_ = events.NextCanvasSerial();
    events.AddCanvas(*this);
    EventSystem::TreeChanged(world());
}

void Canvas::OnDisable() {
    // Looks up without creating, so disabling a canvas never makes an event system.
    if (EventSystem* events = EventSystem::Find(world())) events->RemoveCanvas(*this);
    EventSystem::TreeChanged(world());
}

} // namespace hp
