#pragma once
// Small helpers the scenes put on interface elements and scene objects: billboards, the speed-line
// overlay, spinning pick-ups, invisible markers, scrolling guide lines and objects that go away by
// themselves.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

#include <memory>

namespace hp {

class LineRenderer;
class Material;
class MeshRenderer;

/// Turns every frame to face away from the main camera (as world-space labels read), or towards it with
/// `invert`.
class CanvasLookAtCamera : public Component {
    HP_COMPONENT(CanvasLookAtCamera)
public:
    bool invert = false;

    void LateUpdate() override;
};

/// Shows the speed-line overlay while the player's attack asks for it (EnableSpeedLineEffect).
class AnimeSpeedLineController : public Component {
    HP_COMPONENT(AnimeSpeedLineController)
public:
    Ref<GameObject> effect; ///< the speed-line overlay

    void EnableEffect(bool enable);
    void OnEnable() override;
    void OnDisable() override;
};

/// Deactivates its own object `time` seconds of game time after its first frame.
class DisableTimer : public Component {
    HP_COMPONENT(DisableTimer)
public:
    float time = 5.f; ///< seconds of game time, paused with the game

    void DisableObject();
    void Start() override;
};

/// Spins about its own up axis.
class ItemRotate : public Component {
    HP_COMPONENT(ItemRotate)
public:
    float rotationSpeed = 90.f; ///< degrees per second of game time

    void Update() override;
};

/// Switches its own mesh renderer off on its first frame: the object stays, unseen (trigger volumes,
/// markers that only the editor needs to see).
class DisableMeshRenderer : public Component {
    HP_COMPONENT(DisableMeshRenderer)
public:
    Ref<MeshRenderer> mesh; ///< its own, taken on the first frame

    void Start() override;
};

/// Scrolls its line's texture along the line, two texture lengths a second, so that the line seems to
/// run towards where it leads.
class LineController : public Component {
    HP_COMPONENT(LineController)
public:
    Ref<LineRenderer> lineRenderer; ///< its own, taken at creation

    void Awake() override;
    void Update() override;
};

} // namespace hp
