#pragma once
// WaypointMarkers: draws the level's waypoint indicators on the HUD, and a warning over every watcher that
// is about to see too much. Each frame, for every indicator that is switched on (its object active, the
// component enabled) a marker with its caption stands over the point on the screen; a point off the screen
// or behind the camera puts the marker at the screen's edge instead, with an arrow towards it, below the
// HUD's top row and clear of the other edge markers. A watcher
// that sees a crime or a corpse further off than its near range (it stares, and a student's near range
// grows towards it) gets a red "!"; one that finds the player merely suspicious an orange "?".
//
// The markers are a fixed pool made on the first frame under this object; the indicators and the
// watchers are collected once, inactive ones included, since the days switch their people on later.

#include "platform/content/Registry.h"
#include "platform/content/Template.h"
#include "platform/object/Component.h"
#include "platform/object/Math.h"
#include "platform/object/Ref.h"
#include "platform/ui/RectTransform.h"

#include <string>
#include <vector>

namespace hp {

class Camera;
class Character;
class GameObject;
class Image;
class Text;
class WaypointIndicator;

class WaypointMarkers final : public Component {
    HP_COMPONENT(WaypointMarkers)
public:
    Template marker;                ///< one marker: a backing with a "Label" text and a "Pointer" dot
    int poolSize = 16;              ///< markers on the screen at most
    float witnessHeight = 2.3f;     ///< the warning's height over a watcher's feet, metres
    float edgeGap = 12.f;           ///< a marker at the edge stays this far inside the screen, pixels
    float topInset = 250.f;         ///< edge markers stay below the HUD's top row (objective, clock), canvas units
    Vector4 crimeColor{0.98f, 0.3f, 0.25f, 1.f};   ///< the "!" over a watcher who sees a crime
    Vector4 suspectColor{1.f, 0.65f, 0.2f, 1.f};   ///< the "?" over a watcher who finds the player suspicious

    /// The arrow for a direction on the screen (degrees counter-clockwise from +X) and the caption beside
    /// it, the arrow on the side it points to.
    static std::string EdgeCaption(const std::string& label, float angle);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // --- channel handlers: once the day is lost the game-over view takes the screen, unmarked ---
    void CrimeDiscovered(GameObject* seen);
    void GameOver();

    /// How many markers the last frame showed (tests).
    int shown() const { return shown_; }

private:
    struct Slot {
        Ref<GameObject> object;
        Ref<RectTransform> rect;
        Ref<Text> label;
        Ref<GameObject> pointer;
        Ref<Image> pointerImage;
    };
    /// Puts the next free marker over `world` with `label`; false when the pool is used up.
    bool Show(const Vector3& world, const std::string& label, const Vector4& color, const Matrix4& viewProjection,
              const Vector2& screen, float edgeMargin);

    /// Moves an edge marker along its edge off the edge markers placed before it this frame.
    UiRect Separate(UiRect r, const Vector2& along, const Vector2& screen) const;

    std::vector<Slot> slots_;
    std::vector<UiRect> edgeRects_; ///< the edge markers placed this frame
    std::vector<Ref<WaypointIndicator>> indicators_;
    std::vector<Ref<Character>> watchers_;
    std::vector<Ref<Character>> owners_; ///< the character an indicator rides on (a target), or none
    int shown_ = 0;
    bool over_ = false; ///< the day is lost: nothing more is marked
};

} // namespace hp
