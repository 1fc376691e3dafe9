#include "ui/CameraSettings.h"

#include "core/EventManager.h"
#include "persistence/GameData.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/render/Camera.h"

namespace hp {

HP_REGISTER(CameraSettings) { type.Method("SetCameraFOW", &CameraSettings::SetCameraFOW); }

void CameraSettings::OnEnable() { EventManager::CameraFOVEvent.Subscribe(this, &CameraSettings::SetCameraFOW); }
void CameraSettings::OnDisable() { EventManager::CameraFOVEvent.Unsubscribe(this, &CameraSettings::SetCameraFOW); }

void CameraSettings::Start() {
    mainCamera = GetComponent<Camera>();
    if (!mainCamera) Log::Warning("CameraSettings on \"" + gameObject().name + "\" has no camera");
    SetCameraFOW();
}

void CameraSettings::SetCameraFOW() {
    Camera* camera = mainCamera.get();
    if (!camera) return; // before the first frame; Start applies it
    // No distance yet means the start-up scene never ran (a scene started on its own): a far plane at 0
    // would draw nothing, so the camera keeps its own.
    if (!(GameData::farClipPlane > camera->nearClipPlane)) return;
    camera->farClipPlane = GameData::farClipPlane;
}

} // namespace hp
