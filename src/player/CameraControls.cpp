/*
 * Turns wheel, pinch, key and drag input into a camera distance and yaw. The values live in the
 * shared GameData::settings; Apply clamps them there, copies them to the CameraFollow and
 * optionally saves. Awake applies the stored values before Start snaps the camera to its target.
 */
#include "player/CameraControls.h"

#include "persistence/GameData.h"
#include "platform/app/Log.h"
#include "platform/input/Input.h"
#include "platform/object/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/time/Time.h"

#include <cmath>

namespace hp {

HP_REGISTER(CameraControls) {
    type.Field("zoomPerNotch", &CameraControls::zoomPerNotch);
    type.Field("zoomPerSpread", &CameraControls::zoomPerSpread);
    type.Field("dragPerStep", &CameraControls::dragPerStep);
    type.Method("Zoom", &CameraControls::Zoom);
    type.Method("Turn", &CameraControls::Turn);
}

void CameraControls::Awake() {
    follow_ = gameObject().GetComponent<CameraFollow>();
    if (!follow_) {
        Log::Warning("CameraControls: " + gameObject().name + " has no CameraFollow to steer");
        return;
    }
    // before the rig's first frame, so that it starts where the player left it
    GameData::settings.Clamp();
    Apply(false);
}

void CameraControls::Start() {
    if (follow_) follow_->SnapToTarget();
}

void CameraControls::Zoom(float metres) {
    // A NaN or infinite amount would otherwise enter the shared settings and be saved.
    if (!follow_ || !std::isfinite(metres)) return;
    GameData::settings.cameraDistance -= metres;
    Apply(true);
}

void CameraControls::Turn(int steps) {
    if (!follow_ || steps == 0) return;
    GameData::settings.cameraYaw += static_cast<float>(steps) * PlayerSettings::kCameraTurnStep;
    Apply(true);
}

void CameraControls::Apply(bool save) {
    GameData::settings.Clamp();
    follow_->distance = GameData::settings.cameraDistance;
    follow_->yaw = GameData::settings.cameraYaw;
    if (save) GameData::SaveSettings();
}

void CameraControls::Update() {
    // Input made during a pause is not read here, so it adds nothing to drag_.
    if (!follow_ || Time::timeScale() <= 0.f) return;
    const float zoom = Input::mouseScrollDelta() * zoomPerNotch + Input::pinchDelta() * zoomPerSpread;
    int steps = (Input::GetActionDown(InputAction::TurnRight) ? 1 : 0) - (Input::GetActionDown(InputAction::TurnLeft) ? 1 : 0);
    drag_ += Input::twoFingerDrag().x;
    // The remainder waits for later frames: at 0.2 per step, a drag_ of 0.5 gives two steps and
    // leaves about 0.1. A dragPerStep of zero must not get in, as the loops would never end.
    if (dragPerStep > 0.f) {
        // dragging the picture to the right swings the view to the left, as a map under the fingers moves
        while (drag_ >= dragPerStep) {
            drag_ -= dragPerStep;
            --steps;
        }
        while (drag_ <= -dragPerStep) {
            drag_ += dragPerStep;
            ++steps;
        }
    }
    if (zoom != 0.f) {
        // Zoom and turn of the same frame are joined here, so that the settings are saved once,
        // not twice.
        GameData::settings.cameraDistance -= zoom;
        GameData::settings.cameraYaw += static_cast<float>(steps) * PlayerSettings::kCameraTurnStep;
        Apply(true);
    } else if (steps != 0) {
        Turn(steps);
    }
}

} // namespace hp
