#pragma once
// Cameras and the follow rig.
//
// A camera looks along its object's forward (+Z) with its up (+Y) up and +X to the right of the picture,
// so the left-handed world shows unmirrored. Cameras draw in order of `depth` (lower first); those with
// a target texture draw before those on the screen, so the minimap is ready when the screen shows it.
// The main camera is the first enabled one tagged "MainCamera".

#include "platform/content/Registry.h"
#include "platform/render/Material.h"

#include <cstdint>
#include <memory>

namespace hp {

class RenderSystem;

enum class CameraClearFlags {
    SolidColor, ///< colour and depth
    Depth,      ///< depth only: draws over the cameras before it
    Nothing,
};

struct Ray {
    Vector3 origin{0.f};
    Vector3 direction{0.f, 0.f, 1.f}; ///< unit length
};

class Camera final : public Component {
    HP_COMPONENT(Camera)
public:
    float fieldOfView = 60.f;    ///< vertical, degrees, 1..179
    float nearClipPlane = 0.3f;  ///< metres, above 0
    float farClipPlane = 1000.f; ///< metres, beyond the near plane; nothing farther is drawn
    bool orthographic = false;
    float orthographicSize = 5.f; ///< half the view's height, metres
    float depth = 0.f;            ///< drawing order, lower first
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.53f, 0.72f, 0.86f, 1.f};
    int cullingMask = -1; ///< bit n set: objects on layer n are drawn; -1 draws every layer
    std::shared_ptr<RenderTexture> targetTexture; ///< null: the screen

    /// The first enabled camera tagged "MainCamera" in the current world, or null.
    static Camera* main();

    int pixelWidth() const; ///< of the target texture, or of the screen
    int pixelHeight() const;
    float aspect() const;

    /// World to view space, the right-handed view space the projection expects (looking down -Z).
    Matrix4 worldToCameraMatrix() const;
    Matrix4 projectionMatrix() const;

    /// x, y from 0 (left, bottom) to 1 (right, top); z metres in front of the camera.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    /// x, y in pixels from the bottom-left corner; z metres in front of the camera.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    /// The ray from the camera through a screen pixel (from the bottom-left corner).
    Ray ScreenPointToRay(const Vector3& screen) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr;
};

/// Third-person follow at a top-down angle, as suits a phone: the camera sits `distance` from the
/// target's look point, pitched down by `pitch`, and eases after it. Runs in LateUpdate, after the
/// player has moved; scaled time, so it holds still while the game is paused.
class CameraFollow final : public Component {
    HP_COMPONENT(CameraFollow)
public:
    Ref<Transform> target;
    float distance = 11.f;    ///< from the look point, metres, above 0
    float pitch = 57.f;       ///< downward angle, degrees 0..89
    float yaw = 0.f;          ///< heading of the view, degrees; 0 looks along +Z
    float lookHeight = 1.f;   ///< look point above the target's origin, metres
    float smoothTime = 0.12f; ///< seconds to close most of a gap; 0 snaps
    /// What stands between the camera and the target is cut away around the line of sight (SeeThrough.h).
    bool seeThrough = true;
    float seeThroughRadius = 1.6f; ///< of the cut around the target's line of sight, metres

    /// The pose the rig eases towards.
    Vector3 DesiredPosition() const;
    /// Jumps to the desired pose (on the first frame, after a teleport).
    void SnapToTarget();

    void Start() override;
    void LateUpdate() override;
};

} // namespace hp
