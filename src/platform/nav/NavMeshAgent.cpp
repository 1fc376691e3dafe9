/*
 * Passes a character's movement requests to the world's navigation and reads its progress back
 * from the Detour crowd. Requests go through `nav_`, which is set only between OnEnable and
 * OnDisable; the readers look straight into the crowd slot `crowdIndex_`. The destination outlives
 * a disable, so enabling the agent again requests it anew.
 */
#include "platform/nav/NavMeshAgent.h"

#include "platform/nav/detail/NavDetour.h"

#include <cmath>

namespace hp {
namespace {
constexpr float kSameDestination = 0.05f; ///< a destination moved less than this keeps the path, metres

float Distance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
} // namespace

HP_REGISTER(NavMeshAgent) {
    type.Field("speed", &NavMeshAgent::speed);
    type.Field("acceleration", &NavMeshAgent::acceleration);
    type.Field("angularSpeed", &NavMeshAgent::angularSpeed);
    type.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    type.Field("radius", &NavMeshAgent::radius);
    type.Field("height", &NavMeshAgent::height);
    type.Field("areaMask", &NavMeshAgent::areaMask);
    type.Field("updateRotation", &NavMeshAgent::updateRotation);
    type.Method("ResetPath", &NavMeshAgent::ResetPath);
}

void NavMeshAgent::OnEnable() {
    nav_ = &NavMesh::Of(world());
    nav_->Register(*this);
    if (destinationSet_) nav_->RequestTarget(*this);
}

void NavMeshAgent::OnDisable() {
    if (nav_) nav_->Unregister(*this);
    nav_ = nullptr;
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    // Compares with the point last asked for, which stays as it was on this early return, so small
    // moves add up: steps of 2 cm pass twice, and the third, at 6 cm, plans again.
    if (hasPath_ && math::SqrMagnitude(target - destination_) <= kSameDestination * kSameDestination)
        return true;
    // Stored even while disabled: the call then returns false, but OnEnable requests the target.
    destination_ = target;
    destinationSet_ = true;
    return nav_ && nav_->RequestTarget(*this);
}

void NavMeshAgent::ResetPath() {
    destinationSet_ = false;
    if (nav_) nav_->ResetTarget(*this);
    hasPath_ = false;
}

bool NavMeshAgent::Warp(const Vector3& position) {
    if (!nav_ || !nav_->isBuilt()) return false;
    // A failed join must leave the destination standing, so it is forgotten only afterwards.
    if (!nav_->Join(*this, position, false)) return false;
    destinationSet_ = false;
    return true;
}

Vector3 NavMeshAgent::velocity() const {
    // `nav_` goes unchecked below, so the index must be -1 whenever `nav_` is null.
    if (crowdIndex_ < 0 || stopped_) return Vector3(0.f);
    const float* v = nav_->dt_->crowd->getAgent(crowdIndex_)->vel;
    return Vector3(v[0], v[1], v[2]);
}

float NavMeshAgent::remainingDistance() const {
    if (!hasPath_ || crowdIndex_ < 0) return 0.f;
    const dtCrowdAgent* ca = nav_->dt_->crowd->getAgent(crowdIndex_);
    if (arrived_) {
        // The crowd eases in on the end and never quite reaches it: within a few centimetres is there.
        const float d = Distance(ca->npos, &target_.x);
        return d <= NavMesh::kArrivedSlack ? 0.f : d;
    }
    if (ca->targetState != DT_CROWDAGENT_TARGET_VALID) return Distance(ca->npos, &target_.x);
    float length = 0.f;
    const float* from = ca->npos;
    for (int i = 0; i < ca->ncorners; ++i) {
        length += Distance(from, &ca->cornerVerts[i * 3]);
        from = &ca->cornerVerts[i * 3];
    }
    // The crowd holds only the next few corners. With corners 3 m and 4 m apart and the target 5 m
    // beyond, the result is 12; if the last corner is the end, 7.
    if (ca->ncorners == 0 || !(ca->cornerFlags[ca->ncorners - 1] & DT_STRAIGHTPATH_END))
        length += Distance(from, ca->corridor.getTarget());
    return length;
}

bool NavMeshAgent::pathPending() const {
    if (!hasPath_ || crowdIndex_ < 0) return false;
    const unsigned char state = nav_->dt_->crowd->getAgent(crowdIndex_)->targetState;
    // A failed request is not pending either, so false does not prove a path was found.
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

} // namespace hp
