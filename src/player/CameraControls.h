#pragma once
// CameraControls: the player's hold on the follow camera (CameraFollow on the same object). The wheel and
// a pinch zoom it between PlayerSettings' limits; the turn keys and a sideways two-finger drag swing it
// round her a step of 45 degrees at a time. The choice goes to the settings file beside the save at once
// and every level's camera takes it up again when it is made. Nothing moves while the game is paused.

#include "platform/content/Registry.h"

namespace hp {

class CameraFollow;

class CameraControls : public Component {
    HP_COMPONENT(CameraControls)
public:
    float zoomPerNotch = 1.5f;  ///< metres per wheel notch
    float zoomPerSpread = 30.f; ///< metres per share of the screen's diagonal the fingers spread or pinch
    float dragPerStep = 0.2f;   ///< share of the screen's width a two-finger drag travels for one step

    /// Closer by `metres` (farther when negative), within the limits.
    void Zoom(float metres);
    /// `steps` steps clockwise as seen from above (anticlockwise when negative).
    void Turn(int steps);

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Apply(bool save);

    CameraFollow* follow_ = nullptr;
    float drag_ = 0.f; ///< two-finger travel not yet turned into a step, shares of the screen's width
};

} // namespace hp
