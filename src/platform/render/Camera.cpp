/*
 * Turns a camera's pose and lens settings into matrices, converts points between world and screen
 * with them, and moves a camera that follows a target. The projection methods all build on
 * worldToCameraMatrix and projectionMatrix, which are computed anew on each call, so a changed
 * field takes effect at once. Picture size comes from the target texture if there is one, else
 * from the render system's screen. The follow rig derives its wanted position from angles and a
 * distance, jumps there in Start and eases towards it in LateUpdate.
 */
#include "platform/render/Camera.h"

#include "platform/object/Transform.h"
#include "platform/render/RenderSystem.h"
#include "platform/time/Time.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace hp {

HP_ENUM(CameraClearFlags, {"SolidColor", static_cast<int>(CameraClearFlags::SolidColor)},
        {"Depth", static_cast<int>(CameraClearFlags::Depth)},
        {"Nothing", static_cast<int>(CameraClearFlags::Nothing)});

HP_REGISTER(Camera) {
    type.Field("fieldOfView", &Camera::fieldOfView);
    type.Field("nearClipPlane", &Camera::nearClipPlane);
    type.Field("farClipPlane", &Camera::farClipPlane);
    type.Field("orthographic", &Camera::orthographic);
    type.Field("orthographicSize", &Camera::orthographicSize);
    type.Field("depth", &Camera::depth);
    type.Field("clearFlags", &Camera::clearFlags);
    type.Field("backgroundColor", &Camera::backgroundColor);
    type.Field("cullingMask", &Camera::cullingMask);
    type.Field("targetTexture", &Camera::targetTexture);
}

Camera* Camera::main() {
    RenderSystem* system = RenderSystem::OfCurrent();
    return system ? system->mainCamera() : nullptr;
}

int Camera::pixelWidth() const {
    if (targetTexture) return targetTexture->width();
    // Without system_ the render system is looked up through the camera's world, so the size can
    // be asked for either way.
    return system_ ? system_->screenWidth() : RenderSystem::Of(world()).screenWidth();
}

int Camera::pixelHeight() const {
    if (targetTexture) return targetTexture->height();
    return system_ ? system_->screenHeight() : RenderSystem::Of(world()).screenHeight();
}

float Camera::aspect() const {
    const int h = pixelHeight();
    // A height of 0 gives a square aspect instead of a division by zero.
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.f;
}

Matrix4 Camera::worldToCameraMatrix() const {
    // The inverse of the camera's pose (scale left out), then z flipped: the world is left-handed with
    // the camera looking along +Z, GL's view space is right-handed looking along -Z. The flip keeps +X
    // on the right of the picture.
    const Transform& t = transform();
    // The conjugate equals the inverse only for a unit quaternion, so the rotation must stay
    // normalised. The translation is applied first, then the rotation.
    Matrix4 view = glm::mat4_cast(glm::conjugate(t.rotation())) * glm::translate(Matrix4(1.f), -t.position());
    // glm indexes by column first, so this negates the third row. A point 5 m straight ahead goes
    // from z = 5 to z = -5.
    for (int column = 0; column < 4; ++column)
        view[column][2] = -view[column][2];
    return view;
}

Matrix4 Camera::projectionMatrix() const {
    const float nearClip = std::max(nearClipPlane, 1e-4f);
    // The far plane is held beyond the near plane already corrected above: near 0.3 with far 0.1
    // gives far 0.301, so the depth range cannot be empty.
    const float farClip = std::max(farClipPlane, nearClip + 1e-3f);
    const float a = aspect();
    if (orthographic) {
        const float h = std::max(orthographicSize, 1e-4f);
        // orthographicSize is half the height, and the aspect widens it: size 5 at aspect 1.6
        // shows 8 m to each side.
        return glm::ortho(-h * a, h * a, -h, h, nearClip, farClip);
    }
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.f, 179.f)), a, nearClip, farClip);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector4 view = worldToCameraMatrix() * Vector4(world, 1.f);
    const Vector4 clip = projectionMatrix() * view;
    // Keeps the division finite for a point in the camera's own plane. Behind a perspective camera
    // w is negative and x and y come out mirrored, so callers must check that z is positive.
    const float w = std::abs(clip.w) > 1e-8f ? clip.w : 1e-8f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 v = WorldToViewportPoint(world);
    return {v.x * pixelWidth(), v.y * pixelHeight(), v.z};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    const float w = static_cast<float>(std::max(pixelWidth(), 1)),
                h = static_cast<float>(std::max(pixelHeight(), 1));
    // Maps pixels to -1..1: x = 600 on a screen 800 wide gives 0.5. The z of the argument is
    // ignored.
    const Vector2 ndc(screen.x / w * 2.f - 1.f, screen.y / h * 2.f - 1.f);
    const Matrix4 inverse = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    // Takes the pixel back to the world at both ends of the clip depth, -1 and 1. The ray
    // therefore starts on the near plane, not at the camera's position.
    Vector4 nearPoint = inverse * Vector4(ndc, -1.f, 1.f), farPoint = inverse * Vector4(ndc, 1.f, 1.f);
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    return {Vector3(nearPoint), math::Normalized(Vector3(farPoint - nearPoint))};
}

void Camera::OnEnable() { RenderSystem::Of(world()).Register(*this); }
void Camera::OnDisable() {
    if (system_) system_->Unregister(*this);
}

// --- follow rig ---

HP_REGISTER(CameraFollow) {
    type.Field("target", &CameraFollow::target);
    type.Field("distance", &CameraFollow::distance);
    type.Field("pitch", &CameraFollow::pitch);
    type.Field("yaw", &CameraFollow::yaw);
    type.Field("lookHeight", &CameraFollow::lookHeight);
    type.Field("smoothTime", &CameraFollow::smoothTime);
    type.Field("seeThrough", &CameraFollow::seeThrough);
    type.Field("seeThroughRadius", &CameraFollow::seeThroughRadius);
}

namespace {
Vector3 ViewDirection(float pitchDegrees, float yawDegrees) {
    // Stopping at 89 degrees keeps cos(p) above zero, so the heading still shows in the vector.
    // Pitch 57 and yaw 0 give about (0, -0.84, 0.54).
    const float p = glm::radians(std::clamp(pitchDegrees, 0.f, 89.f)), y = glm::radians(yawDegrees);
    return {std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p)};
}
} // namespace

Vector3 CameraFollow::DesiredPosition() const {
    const Transform* t = target.get();
    const Vector3 look = (t ? t->position() : Vector3(0.f)) + Vector3(0.f, lookHeight, 0.f);
    // Steps back from the look point against the view: distance 11 at pitch 57 puts the camera
    // about 9.2 m above it and 6 m behind. Without a target the look point stands over the world's
    // origin.
    return look - ViewDirection(pitch, yaw) * std::max(distance, 0.01f);
}

void CameraFollow::SnapToTarget() {
    if (!target) return;
    transform().SetPositionAndRotation(DesiredPosition(), math::LookRotation(ViewDirection(pitch, yaw)));
}

void CameraFollow::Start() { SnapToTarget(); }

void CameraFollow::LateUpdate() {
    const Transform* t = target.get();
    if (!t) return;
    const float dt = Time::deltaTime();
    // Exponential easing closes the same share of a gap over a given time at any frame rate: with
    // smoothTime 0.12, a frame of 1/60 s closes about 13%. A dt of 0 leaves the position alone,
    // and a smoothTime of 0 skips the division.
    const float blend = smoothTime <= 0.f ? 1.f : 1.f - std::exp(-dt / smoothTime);
    const Vector3 position = math::Lerp(transform().position(), DesiredPosition(), blend);
    const Vector3 look = t->position() + Vector3(0.f, lookHeight, 0.f);
    const Vector3 toLook = look - position;
    // Aims from the eased position, not the desired one, so the target stays centred while the
    // camera lags. Within 0.1 mm of the look point there is no usable direction, and the old
    // rotation is kept.
    transform().SetPositionAndRotation(
        position, math::SqrMagnitude(toLook) > 1e-8f ? math::LookRotation(toLook) : transform().rotation());
}

} // namespace hp
