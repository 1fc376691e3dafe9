#pragma once
// Graphics: the UI components that draw something, and that pointers hit. A graphic is hit where its
// object's rectangle is, when it is a raycast target, enabled and on an active object, whatever its
// colour: a fully transparent image still catches pointers (an invisible touch area).

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Math.h"
#include "platform/object/Ref.h"

#include <string>

namespace hp {

/// Red, green, blue and alpha, each 0..1 (glm's .r .g .b .a name them).
using Color = Vector4;

namespace colors {
inline constexpr Color White{1.f, 1.f, 1.f, 1.f};
inline constexpr Color Clear{0.f, 0.f, 0.f, 0.f};
} // namespace colors

class Graphic : public Component {
    HP_COMPONENT(Graphic)
public:
    Color color = colors::White;
    bool raycastTarget = true;

    /// The colour's alpha, 0..1; what fades tween (Tween::Fade).
    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }

    /// The colour a widget multiplies in (pressed, disabled); white when no widget drives this graphic.
    const Color& tint() const { return tint_; }
    void SetTint(const Color& tint) { tint_ = tint; }

    /// Whether pointers may hit this graphic now.
    bool IsRaycastable() const { return raycastTarget && isActiveAndEnabled(); }

    void OnEnable() override;
    void OnDisable() override;

protected:
    Graphic() = default;

private:
    Color tint_ = colors::White;
};

class Image final : public Graphic {
    HP_COMPONENT(Image)
public:
    std::string sprite; ///< the sprite's name; empty draws the plain colour

    /// The shown share of the image from its left edge, 0..1 (bars).
    float fillAmount() const { return math::Clamp01(fillAmount_); }
    void SetFillAmount(float amount);

private:
    float fillAmount_ = 1.f;
};

/// Where a text sits inside its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text final : public Graphic {
    HP_COMPONENT(Text)
public:
    std::string text;
    int fontSize = 14; ///< glyph height, canvas units, 1 or more
    TextAnchor alignment = TextAnchor::UpperLeft;
    /// When set, the text shows only while that image does (enabled, on an active object): a caption
    /// that comes and goes with its button's face.
    Ref<Image> shownWith;

    /// Whether the text is drawn now: enabled and active, and its image showing if it has one.
    bool IsShowing() const;
};

} // namespace hp
