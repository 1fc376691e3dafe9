#pragma once
// Vector and rotation helpers on GLM. The world is Y-up with +Z forward and +X right; a positive yaw
// turns forward towards +X. Euler angles are degrees, applied Z, then X, then Y.

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hp {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

namespace math {

inline constexpr Vector3 Forward{0.f, 0.f, 1.f};
inline constexpr Vector3 Up{0.f, 1.f, 0.f};
inline constexpr Vector3 Right{1.f, 0.f, 0.f};
inline const Quaternion Identity{1.f, 0.f, 0.f, 0.f};

/// Rotation from Euler angles in degrees (Z, then X, then Y).
Quaternion Euler(const Vector3& degrees);
/// Euler angles in degrees, each in [0, 360).
Vector3 EulerAngles(const Quaternion& q);
/// Rotation whose forward is `forward` and whose up is as close to `up` as it can be.
/// A zero forward gives the identity.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up);
/// Spherical interpolation along the shorter arc, t clamped to [0, 1].
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
/// Steps from `from` towards `to` by at most `maxDegrees`.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
/// Angle between two rotations, degrees.
float Angle(const Quaternion& a, const Quaternion& b);
/// Unsigned angle between two directions, degrees.
float Angle(const Vector3& a, const Vector3& b);
/// Angle from `from` to `to` about `axis`, degrees in (-180, 180].
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);

float Distance(const Vector3& a, const Vector3& b);
float SqrMagnitude(const Vector3& v);
Vector3 Normalized(const Vector3& v); ///< zero stays zero
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance);

float Clamp01(float v);
float Lerp(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
/// The shortest signed difference from angle `current` to angle `target`, degrees in [-180, 180).
float DeltaAngle(float current, float target);
/// Steps angle `current` towards `target` by at most `maxDelta` degrees, the shorter way round; gives
/// `target` itself once within reach.
float MoveTowardsAngle(float current, float target, float maxDelta);
/// Equal within a millionth of the larger magnitude (at least 8 times the smallest positive float):
/// what survives float rounding.
bool Approximately(float a, float b);

} // namespace math
} // namespace hp
