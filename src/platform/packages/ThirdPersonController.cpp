/*
 * Drives the walk from Update: StickDirection turns the axes into a ground direction and a travel,
 * WantedSpeed turns the travel into a goal for speed_, and Unblocked shortens the resulting step
 * before the navigation mesh carries it out. KeepClearOfBlocking then corrects the position, and
 * PublishSpeed comes last because it reads the velocity_ measured during the walk. That velocity
 * leaves out the correction, so being pushed aside does not play as walking. speed_ and direction_
 * carry over between frames and let the player coast to a halt.
 */
#include "platform/packages/ThirdPersonController.h"

#include "platform/anim/Animator.h"
#include "platform/app/Log.h"
#include "platform/input/Input.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/physics/Physics.h"
#include "platform/time/Time.h"
#include "platform/ui/Navigation.h"

#include <algorithm>
#include <cmath>

namespace hp {

HP_REGISTER(ThirdPersonController) {
    type.Field("cameraTransform", &ThirdPersonController::cameraTransform);
    type.Field("animator", &ThirdPersonController::animator);
    type.Field("walkSpeed", &ThirdPersonController::walkSpeed);
    type.Field("runSpeed", &ThirdPersonController::runSpeed);
    type.Field("runThreshold", &ThirdPersonController::runThreshold);
    type.Field("acceleration", &ThirdPersonController::acceleration);
    type.Field("turnSpeed", &ThirdPersonController::turnSpeed);
    type.Field("speedMultiplier", &ThirdPersonController::speedMultiplier);
    type.Field("lockMovement", &ThirdPersonController::lockMovement);
    type.Field("areaMask", &ThirdPersonController::areaMask);
    type.Field("blockingMask", &ThirdPersonController::blockingMask);
    type.Field("radius", &ThirdPersonController::radius);
    type.Method("StopImmediately", &ThirdPersonController::StopImmediately);
    type.Method("SetLockMovement", &ThirdPersonController::SetLockMovement);
    type.Method("SetSpeedMultiplier", &ThirdPersonController::SetSpeedMultiplier);
}

namespace {
constexpr float kNoStick = 1e-3f; ///< stick travel below this reads as let go
} // namespace

// Fills only an empty reference, so an animator assigned in content wins. PublishSpeed copes with
// finding none at all.
void ThirdPersonController::Start() {
    if (!animator) animator = GetComponent<Animator>();
}

// Publishes at once, so the animator need not wait for the next Update to see zero. A stick still
// held then speeds the player up again from nothing, unless movement is locked.
void ThirdPersonController::StopImmediately() {
    speed_ = 0.f;
    velocity_ = Vector3(0.f);
    PublishSpeed();
}

Vector3 ThirdPersonController::StickDirection(float& travel) const {
    const Vector2 stick(Input::GetAxis("Horizontal"), Input::GetAxis("Vertical"));
    const float length = glm::length(stick);
    travel = std::min(length, 1.f); // a keyboard diagonal reads longer than the stick's travel
    // Returns before the divisions by length below; `travel` is set to exactly 0, which callers
    // test for.
    if (length < kNoStick) {
        travel = 0.f;
        return Vector3(0.f);
    }
    Vector3 forward = math::Forward, right = math::Right;
    if (const Transform* camera = cameraTransform.get()) {
        // The camera's yaw only; a camera looking straight down takes its up as the way ahead.
        Vector3 ahead = camera->forward();
        ahead.y = 0.f;
        if (math::SqrMagnitude(ahead) < 1e-6f) ahead = camera->up(), ahead.y = 0.f;
        // When neither the camera's forward nor its up has a usable flat part, the world axes set
        // above stay in force.
        if (math::SqrMagnitude(ahead) > 1e-6f) {
            forward = math::Normalized(ahead);
            right = glm::cross(math::Up, forward);
        }
    }
    // Divides by the unclamped length: a keyboard diagonal of (1, 1) has length 1.41, which gives
    // travel 1 and still a unit direction.
    return math::Normalized(right * (stick.x / length) + forward * (stick.y / length));
}

// With the default speeds and threshold, travel 0.375 gives 2 * 0.375 / 0.75 = 1 m/s, 0.75 gives 2
// m/s and anything above gives 5 m/s. The clamp keeps the division away from zero; a threshold of
// 1 means the player never runs, as travel does not exceed 1.
float ThirdPersonController::WantedSpeed(float travel) const {
    if (lockMovement || travel <= 0.f) return 0.f;
    const float threshold = std::clamp(runThreshold, 1e-3f, 1.f);
    const float speed = travel > threshold ? runSpeed : walkSpeed * travel / threshold;
    return std::max(0.f, speed * speedMultiplier);
}

void ThirdPersonController::Update() {
    const float dt = Time::deltaTime();
    // Written as a negation so that a NaN also returns; the velocity below divides by dt.
    if (!(dt > 0.f)) return; // paused: everything stays as it is

    // free to walk, the move keys are the player's, not the menus'
    if (!lockMovement) UiNavigation::Of(world()).GameTookTheKeys();
    float travel = 0.f;
    const Vector3 stick = StickDirection(travel);
    // At 25 m/s² and a frame of 0.02 s the speed changes by at most 0.5 m/s, so reaching 5 m/s
    // takes ten frames.
    speed_ = math::MoveTowards(speed_, WantedSpeed(travel), std::max(acceleration, 0.f) * dt);
    // A lock skips the slowing down that a released stick gets.
    if (lockMovement) speed_ = 0.f;

    Transform& t = transform();
    if (!lockMovement && travel > 0.f) {
        // Kept when the stick is let go, so the remaining speed runs out along the last heading.
        direction_ = stick;
        t.SetRotation(math::RotateTowards(t.rotation(), math::LookRotation(stick), turnSpeed * dt));
    }

    // Cleared first, so a frame that does not walk, or finds no mesh, reports zero.
    velocity_ = Vector3(0.f);
    if (speed_ > 0.f && math::SqrMagnitude(direction_) > 0.f) {
        const NavMesh* nav = world().GetSystem<NavMesh>();
        const Vector3 from = t.position();
        Vector3 reached = from;
        const Vector3 step = Unblocked(from, direction_ * (speed_ * dt));
        if (nav && nav->MoveAlongSurface(from, from + step, reached, areaMask)) {
            // Arms the warning again: each stretch off the mesh logs once, not each frame.
            warnedOffMesh_ = false;
            // Taken from the distance really covered. Against a wall this drops to about zero
            // while speed_ stays at the wanted value.
            velocity_ = (reached - from) / dt;
            t.SetPosition(reached);
        } else if (!warnedOffMesh_) {
            warnedOffMesh_ = true;
            Log::Warning("ThirdPersonController on \"" + gameObject().name +
                         "\": no navigation mesh under the player; it stands still");
        }
    }
    // Also runs while locked or standing still, since a moving leaf can reach a player who is not
    // walking.
    KeepClearOfBlocking();
    PublishSpeed();
}

void ThirdPersonController::KeepClearOfBlocking() {
    if (blockingMask.value == 0) return;
    const float keep = std::max(radius, 0.f);
    Transform& t = transform();
    const Vector3 knee = t.position() + Vector3(0.f, 0.5f, 0.f);
    Physics::OverlapSphereNonAlloc(knee, keep, touching_, blockingMask, QueryTriggerInteraction::Ignore);
    if (touching_.empty()) return;
    Vector3 push(0.f);
    for (Collider* c : touching_) {
        const auto* box = dynamic_cast<const BoxCollider*>(c);
        if (!box) continue;
        const Transform& bt = box->transform();
        // Includes the push from earlier boxes, so each box is measured from the place already
        // corrected.
        const Vector3 at = knee + push;
        const Vector3 local = bt.InverseTransformPoint(at) - box->center();
        const Vector3 half = box->size() * 0.5f;
        // Clamping to the half extents gives the box's nearest point in its own space; it goes
        // back to world space before distances are compared, so scale and rotation count.
        const Vector3 inside = glm::clamp(local, -half, half);
        Vector3 away = at - bt.TransformPoint(inside + box->center());
        away.y = 0.f;
        const float distance = glm::length(away);
        if (distance >= keep) continue;
        if (distance > 1e-4f) {
            // With 0.3 to keep and a distance of 0.2, `away` is scaled by 0.5: a push of 0.1 that
            // restores the full 0.3.
            push += away * ((keep - distance) / distance);
            continue;
        }
        // Inside the box (a leaf swung over her): out through the nearer of its two upright faces.
        const Vector3 scale = bt.lossyScale();
        // Depth to each face, scaled to world metres so the two can be compared on a stretched
        // box.
        const float outX = (half.x - std::abs(local.x)) * std::abs(scale.x);
        const float outZ = (half.z - std::abs(local.z)) * std::abs(scale.z);
        Vector3 axis = outX < outZ ? bt.right() * (local.x < 0.f ? -1.f : 1.f)
                                   : bt.forward() * (local.z < 0.f ? -1.f : 1.f);
        axis.y = 0.f;
        if (math::SqrMagnitude(axis) < 1e-8f) continue;
        // Crosses the remaining depth and then the clearance: 0.05 deep with a radius of 0.3 moves
        // her 0.35.
        push += glm::normalize(axis) * (std::min(outX, outZ) + keep);
    }
    if (math::SqrMagnitude(push) < 1e-10f) return;
    const NavMesh* nav = world().GetSystem<NavMesh>();
    const Vector3 from = t.position();
    Vector3 reached = from;
    // Goes over the mesh too, so a push cannot carry her where walking could not.
    if (nav && nav->MoveAlongSurface(from, from + push, reached, areaMask)) t.SetPosition(reached);
}

Vector3 ThirdPersonController::Unblocked(const Vector3& from, const Vector3& move) const {
    if (blockingMask.value == 0) return move;
    const float keep = std::max(radius, 0.f);
    const Vector3 knee = from + Vector3(0.f, 0.5f, 0.f);
    Vector3 done(0.f), want = move;
    // Twice: the move up to the collider, then what is left of it along the collider's face.
    for (int leg = 0; leg < 2; ++leg) {
        const float length = glm::length(want);
        if (length < 1e-6f) break;
        const Vector3 way = want / length;
        RaycastHit hit;
        // The ray is longer than the step by `keep`, so a face just beyond the step's end still
        // shortens it.
        if (!Physics::Raycast(knee + done, way, hit, length + keep, blockingMask)) {
            done += want;
            break;
        }
        // A hit at 0.5 with a radius of 0.3 allows 0.2. Closer than the radius allows 0, never a
        // step back; that is left to KeepClearOfBlocking.
        const float allowed = std::max(hit.distance - keep, 0.f);
        done += way * allowed;
        const Vector3 normal(hit.normal.x, 0.f, hit.normal.z);
        if (math::SqrMagnitude(normal) < 1e-8f) break;
        const Vector3 face = glm::normalize(normal);
        const Vector3 rest = want - way * allowed;
        // Removes the part heading into the face: a rest of (0.1, 0, 0.1) against a face of (-1,
        // 0, 0) becomes (0, 0, 0.1). Head-on nothing is left, and the next leg ends at once.
        want = rest - face * glm::dot(rest, face);
    }
    return done;
}

void ThirdPersonController::PublishSpeed() {
    Animator* anim = animator.get();
    if (!anim) return;
    // Looked up again when the animator's controller changes; an animator without "Speed" is left alone.
    const AnimatorController* controller = anim->runtimeController();
    if (controller != speedParameterOf_) {
        speedParameterOf_ = controller;
        speedParameter_ = controller ? controller->FindParameter("Speed") : -1;
        // A "Speed" of another type counts as absent, so SetFloat is not called on it.
        if (speedParameter_ >= 0 &&
            controller->parameters()[static_cast<std::size_t>(speedParameter_)].type !=
                AnimatorParameterType::Float)
            speedParameter_ = -1;
    }
    if (speedParameter_ < 0) return;
    const float flat = glm::length(Vector2(velocity_.x, velocity_.z));
    // Measured against runSpeed without the multiplier: walking 2 m/s of 5 gives 0.4, and a run
    // halved by the multiplier gives 0.5.
    anim->SetFloat("Speed", runSpeed > 0.f ? math::Clamp01(flat / runSpeed) : 0.f);
}

} // namespace hp
