/*
 * Each LateUpdate works the scale out afresh from the unscaled sizes of element and parent.
 */
#include "platform/ui/FitInScreen.h"

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace hp {

HP_REGISTER(FitInScreen) { type.Field("margin", &FitInScreen::margin); }

void FitInScreen::LateUpdate() {
    const auto* rect = gameObject().GetComponent<RectTransform>();
    const Transform* parent = transform().parent();
    if (!rect || !parent) return;
    const UiFrame outer = RectTransform::FrameOf(*parent);
    // This size leaves out the element's own local scale, so last frame's result does not feed
    // back into this one.
    const Vector2 size = rect->rect().size();
    if (size.x <= 0.f || size.y <= 0.f) return;
    const Vector2 room = outer.size * (1.f - 2.f * std::clamp(margin, 0.f, 0.4f));
    // With margin 0.02 a parent 1080 high leaves 1036.8, so a window 1296 high gets 0.8.
    const float scale = std::min({1.f, room.x / size.x, room.y / size.y});
    const Vector3 now = transform().localScale();
    if (now.x != scale || now.y != scale) transform().SetLocalScale(Vector3(scale, scale, 1.f));
}

} // namespace hp
