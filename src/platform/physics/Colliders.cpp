// Colliders and Rigidbody as components, the static queries, and their content registration.

#include "platform/object/Transform.h"
#include "platform/physics/detail/PhysicsWorld.h"

#include <algorithm>

namespace hp {

using detail::PhysicsWorld;

// --- Collider ---

Collider::Collider(Shape shape) : shape_(shape) {}

// Goes through the pointer held in body_, not through world(). A collider that was never enabled
// has no body_ and nothing to undo; the same double check guards the other notifications here.
Collider::~Collider() {
    if (body_ && body_->physics) body_->physics->Forget(*this);
}

void Collider::OnEnable() { PhysicsWorld::Of(world()).Add(*this); }

void Collider::OnDisable() {
    if (body_ && body_->physics) body_->physics->Remove(*this);
}

// An unchanged value returns early and the world is not told. The flag is set before the call, so
// TriggerChanged already sees the new value.
void Collider::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    if (body_ && body_->physics) body_->physics->TriggerChanged(*this);
}

void Collider::SetCenter(const Vector3& center) {
    center_ = center;
    ShapeChanged();
}

// Setters store their value first and then call this. Outside the physics world it does nothing,
// and the stored value stays in the member.
void Collider::ShapeChanged() {
    if (body_ && body_->physics) body_->physics->ShapeChanged(*this);
}

// Null covers two cases: no Rigidbody applies, or the collider has no physics world to ask.
Rigidbody* Collider::attachedRigidbody() const {
    return body_ && body_->physics ? body_->rigidbody.get() : nullptr;
}

void BoxCollider::SetSize(const Vector3& size) {
    size_ = size;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

// The axis is stored as given, so callers must keep to 0, 1 or 2.
void CapsuleCollider::SetDirection(int axis) {
    direction_ = axis;
    ShapeChanged();
}

// --- Rigidbody ---

void Rigidbody::OnEnable() { PhysicsWorld::Of(world()).RigidbodyChanged(*this, false); }

// Looks the system up and accepts null, where OnEnable uses Of and gets a reference. With no
// physics world there is nobody to tell. The flag passed along is true for leaving and false for
// arriving.
void Rigidbody::OnDisable() {
    if (auto* physics = world().GetSystem<PhysicsWorld>()) physics->RigidbodyChanged(*this, true);
}

// --- queries ---

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction triggers) {
    PhysicsWorld* physics = PhysicsWorld::OfCurrent();
    return physics && physics->Raycast(origin, direction, maxDistance, layerMask, triggers, nullptr);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask layerMask, QueryTriggerInteraction triggers) {
    // Reset before anything else, so after a miss, or without a world, the collider is null and no
    // result of an earlier cast remains.
    hit = RaycastHit{};
    PhysicsWorld* physics = PhysicsWorld::OfCurrent();
    return physics && physics->Raycast(origin, direction, maxDistance, layerMask, triggers, &hit);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, LayerMask layerMask,
                       QueryTriggerInteraction triggers) {
    // The direction is not unit length; the reach is passed separately. From (0, 0, 0) to (3, 0,
    // 4) the direction is (3, 0, 4) and the distance 5. Equal ends give a zero direction and so no
    // hit.
    return Raycast(start, end - start, glm::length(end - start), layerMask, triggers);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, LayerMask layerMask,
                       QueryTriggerInteraction triggers) {
    return Raycast(start, end - start, hit, glm::length(end - start), layerMask, triggers);
}

int Physics::RaycastFan(const Vector3& origin, std::span<const Vector3> directions, float maxDistance,
                        std::span<float> distances, LayerMask layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* physics = PhysicsWorld::OfCurrent();
    if (!physics) {
        // Without a world each ray counts as a miss at full range. The smaller of the two sizes
        // bounds the fill: four directions and room for three distances write three.
        std::fill_n(distances.begin(), std::min(distances.size(), directions.size()), maxDistance);
        return 0;
    }
    return physics->RaycastFan(origin, directions, maxDistance, layerMask, triggers, distances);
}

// Builds a new vector on each call; code that runs every frame can pass its own to
// OverlapSphereNonAlloc.
std::vector<Collider*> Physics::OverlapSphere(const Vector3& centre, float radius, LayerMask layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> results;
    OverlapSphereNonAlloc(centre, radius, results, layerMask, triggers);
    return results;
}

int Physics::OverlapSphereNonAlloc(const Vector3& centre, float radius, std::vector<Collider*>& results,
                                   LayerMask layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* physics = PhysicsWorld::OfCurrent();
    if (!physics) {
        // Emptied here as well, so a caller looping over `results` does not meet colliders from an
        // earlier query.
        results.clear();
        return 0;
    }
    return physics->OverlapSphere(centre, radius, layerMask, triggers, results);
}

// Needed before a query that must see a long-resting collider moved since the last fixed step.
// Without a current world it does nothing.
void Physics::SyncTransforms() {
    if (PhysicsWorld* physics = PhysicsWorld::OfCurrent()) physics->SyncAll();
}

// --- content ---

HP_REGISTER(Collider) {
    // Bound to the members themselves, not to SetIsTrigger and SetCenter, so a value written this
    // way does not go through the calls that notify the physics world. The shape fields below are
    // bound in the same way.
    type.Field("isTrigger", &Collider::isTrigger_);
    type.Field("center", &Collider::center_);
}

HP_REGISTER(BoxCollider) {
    // Names the base type, where isTrigger and center are registered; only the box's own field is
    // added here.
    type.Base<Collider>();
    type.Field("size", &BoxCollider::size_);
}

HP_REGISTER(SphereCollider) {
    type.Base<Collider>();
    type.Field("radius", &SphereCollider::radius_);
}

HP_REGISTER(CapsuleCollider) {
    type.Base<Collider>();
    type.Field("radius", &CapsuleCollider::radius_);
    type.Field("height", &CapsuleCollider::height_);
    type.Field("direction", &CapsuleCollider::direction_);
}

HP_REGISTER(Rigidbody) {
    type.Field("isKinematic", &Rigidbody::isKinematic);
    type.Field("velocity", &Rigidbody::velocity);
    type.Field("angularVelocity", &Rigidbody::angularVelocity);
}

} // namespace hp
