#pragma once
// CameraSettings: on the main camera. Applies the stored far clipping distance on the first frame and
// again whenever the settings change it (CameraFOVEvent).

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace hp {

class Camera;

class CameraSettings : public Component {
    HP_COMPONENT(CameraSettings)
public:
    /// The far clipping distance from GameData.farClipPlane.
    void SetCameraFOW();

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    Ref<Camera> mainCamera; ///< the camera on the same object, taken on the first frame
};

} // namespace hp
