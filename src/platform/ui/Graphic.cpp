/*
 * Registers the graphics' fields, reports their enabling and disabling to the EventSystem, and
 * decides whether a text shows and how full an image is.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/EventSystem.h"

#include <cmath>

namespace hp {

HP_REGISTER(Graphic) {
    type.Field("color", &Graphic::color);
    type.Field("raycastTarget", &Graphic::raycastTarget);
}

HP_REGISTER(Image) {
    type.Base<Graphic>();
    type.Field("sprite", &Image::sprite);
    // Registered on the member itself, past SetFillAmount, so fillAmount() clamps again on
    // reading.
    type.Field("fillAmount", &Image::fillAmount_);
}

// The numbers follow the order of the enumerators in TextAnchor; moving one there means
// renumbering here.
HP_ENUM(TextAnchor, {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
        {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8});

HP_REGISTER(Text) {
    type.Base<Graphic>();
    type.Field("text", &Text::text);
    type.Field("fontSize", &Text::fontSize);
    type.Field("alignment", &Text::alignment);
    type.Field("shownWith", &Text::shownWith);
}

void Graphic::OnEnable() { EventSystem::TreeChanged(world()); }
void Graphic::OnDisable() { EventSystem::TreeChanged(world()); }

// The image's colour does not count: a fully transparent one still shows its text.
bool Text::IsShowing() const {
    if (!isActiveAndEnabled()) return false;
    const Image* image = shownWith.get(); // none, or gone: the text stands on its own
    return !image || image->isActiveAndEnabled();
}

void Image::SetFillAmount(float amount) {
    if (std::isnan(amount)) return; // a broken ratio keeps the bar as it was
    fillAmount_ = math::Clamp01(amount);
}

} // namespace hp
