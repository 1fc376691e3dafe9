/*
 * Supplies the angle, rotation and stepping arithmetic as free functions without shared state.
 * Euler and EulerAngles are a pair: both depend on the order yaw * pitch * roll, so changing one
 * means changing the other. Interpolation clamps its fraction to [0, 1], and near-zero lengths are
 * caught before the divisions they would spoil.
 */
#include "platform/object/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hp::math {
namespace {
constexpr float kEpsilon = 1e-6f;

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.f);
    if (d < 0.f) d += 360.f;
    // Adding 360 to a tiny negative value can round to 360 itself; this keeps the result below
    // 360. -90 becomes 270.
    if (d >= 360.f - 1e-4f) d = 0.f;
    return d;
}
} // namespace

Quaternion Euler(const Vector3& degrees) {
    const Vector3 r = glm::radians(degrees);
    const Quaternion qx = glm::angleAxis(r.x, Right);
    const Quaternion qy = glm::angleAxis(r.y, Up);
    const Quaternion qz = glm::angleAxis(r.z, Forward);
    return qy * qx * qz;
}

Vector3 EulerAngles(const Quaternion& q) {
    // Inverse of Euler(): R = Ry * Rx * Rz, so m[2][1] (row 1 of column 2) = -sin(x).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sx = std::clamp(-m[2][1], -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    // Both atan2 pairs carry a factor cos(x), which nears 0 within about 0.8 degrees of straight
    // up or down, where yaw and roll can't be told apart.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        // With x at 90, a yaw of 30 and a roll of 10 read back as yaw 20 and roll 0, the same
        // rotation.
        z = 0.f;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    if (SqrMagnitude(forward) < kEpsilon) return Identity;
    const Vector3 f = glm::normalize(forward);
    Vector3 r = glm::cross(up, f);
    if (SqrMagnitude(r) < kEpsilon) {
        // Looking straight along `up`: any right-angle will do.
        r = glm::cross(std::abs(f.y) < 0.99f ? Up : Forward, f);
    }
    r = glm::normalize(r);
    const Vector3 u = glm::cross(f, r);
    // Right, up and forward become the columns in that order; up is recomputed from the other two
    // so that the matrix is a pure rotation.
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Clamp01(t);
    Quaternion bb = glm::dot(a, b) < 0.f ? -b : b;
    return glm::normalize(glm::slerp(a, bb, t));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value; the cap keeps rounding from
    // pushing acos out of its domain.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f);
    // Angles below about 0.16 degrees read as 0, which makes RotateTowards snap to its target.
    return d > 1.f - kEpsilon ? 0.f : glm::degrees(2.f * std::acos(d));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle <= 0.f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3.
    return Slerp(from, to, std::min(1.f, maxDegrees / angle));
}

float Angle(const Vector3& a, const Vector3& b) {
    const float denom = std::sqrt(SqrMagnitude(a) * SqrMagnitude(b));
    if (denom < 1e-15f) return 0.f;
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / denom, -1.f, 1.f)));
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    const float unsignedAngle = Angle(from, to);
    // Forward to Right about Up gives +90. A zero product counts as positive, so opposite
    // directions give +180.
    const float sign = glm::dot(axis, glm::cross(from, to)) < 0.f ? -1.f : 1.f;
    return unsignedAngle * sign;
}

float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }

Vector3 Normalized(const Vector3& v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vector3(0.f);
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    const Vector3 delta = target - current;
    const float dist = glm::length(delta);
    if (dist <= maxDistance || dist < kEpsilon) return target;
    return current + delta / dist * maxDistance;
}

float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float DeltaAngle(float current, float target) {
    float delta = std::fmod(target - current, 360.f);
    if (delta < 0.f) delta += 360.f;
    // From 350 to 10 gives 20, from 10 to 350 gives -20, and exactly half a turn gives -180.
    if (delta >= 180.f) delta -= 360.f;
    return delta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // The result isn't wrapped: 350 towards 10 by 15 gives 365.
    return MoveTowards(current, current + delta, maxDelta);
}

bool Approximately(float a, float b) {
    // The floor keeps the tolerance above 0, so two zeros pass the strict comparison. Near 1000
    // the tolerance is about 0.001.
    const float tolerance =
        std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 8.f * std::numeric_limits<float>::denorm_min());
    return std::abs(b - a) < tolerance;
}

} // namespace hp::math
