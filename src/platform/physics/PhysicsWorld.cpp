// The physics world: colliders in Bullet's collision world, transform sync, queries, trigger messages.

#include "platform/physics/detail/PhysicsWorld.h"

#include "platform/app/Log.h"
#include "platform/object/Transform.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace hp::detail {
namespace {

constexpr float kMinExtent = 1e-4f; ///< smallest half extent or radius a shape is built with, metres
// Overlap tests round box edges by this much, metres; Bullet's usual 0.04 would be felt at door frames.
constexpr float kBoxMargin = 0.005f;
constexpr float kRayTreeRoom = 0.01f; ///< how much the rays' trees grow each shape's box, metres

btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
Vector3 Hp(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }

int GroupOf(int layer) { return layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 0; }

ColliderBody& BodyOf(const btCollisionObject* object) {
    return *static_cast<ColliderBody*>(object->getUserPointer());
}

/// What a query looks at: the layers of the mask (read from the object now, so a layer changed this
/// frame counts), and triggers only if asked.
bool Wanted(const btBroadphaseProxy* proxy, std::uint32_t mask, bool triggers) {
    const ColliderBody& body = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (body.trigger && !triggers) return false;
    const int layer = body.owner->gameObject().layer;
    return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
}

// --- narrow phase ---
// Rays are tested against the three shapes exactly, in the collider's frame: cheaper than Bullet's general
// convex cast and without its tolerance. A ray whose origin is inside a shape does not hit it.

/// The first point where the ray (unit direction `d`) enters the shape of `b`, not beyond `best`;
/// writes its distance and outward normal, in world space.
bool RayEnters(const ColliderBody& b, const btVector3& from, const btVector3& d, btScalar best, btScalar& t,
               btVector3& normal) {
    const btTransform& pose = b.object.getWorldTransform();
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 o = (from - pose.getOrigin()) * basis; // into the shape's frame
    const btVector3 v = d * basis;
    btVector3 n(0, 0, 0);
    switch (b.kind) {
    case ColliderBody::Kind::Box: {
        btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
        int face = -1;
        for (int i = 0; i < 3; ++i) {
            const btScalar h = b.half[i];
            if (std::abs(v[i]) < btScalar(1e-12)) {
                if (std::abs(o[i]) > h) return false; // parallel to this slab and outside it
                continue;
            }
            btScalar t0 = (-h - o[i]) / v[i], t1 = (h - o[i]) / v[i];
            if (t0 > t1) std::swap(t0, t1);
            if (t0 > enter) enter = t0, face = i;
            leave = std::min(leave, t1);
            if (enter > leave) return false;
        }
        if (face < 0 || enter < 0 || enter > best) return false; // inside, behind or too far
        t = enter;
        n[face] = v[face] > 0 ? -1 : 1;
        break;
    }
    case ColliderBody::Kind::Sphere: {
        const btScalar r = b.radius;
        const btScalar c = o.length2() - r * r;
        if (c < 0) return false; // inside
        const btScalar half = o.dot(v);
        const btScalar disc = half * half - c;
        if (half > 0 || disc < 0) return false;
        t = -half - std::sqrt(disc);
        if (t > best) return false;
        n = (o + v * t) / r;
        break;
    }
    case ColliderBody::Kind::Capsule: {
        const int a = b.axis;
        const btScalar r = b.radius, h = b.halfLength;
        auto onAxis = [&](const btVector3& p) {
            btVector3 q(0, 0, 0);
            q[a] = std::clamp(p[a], -h, h);
            return q;
        };
        if ((o - onAxis(o)).length2() < r * r) return false; // inside
        btScalar first = BT_LARGE_FLOAT;
        // The straight part: the infinite cylinder, where it lies between the ends.
        btVector3 oc = o, vc = v;
        oc[a] = 0, vc[a] = 0;
        const btScalar qa = vc.length2();
        if (qa > btScalar(1e-12)) {
            const btScalar qb = oc.dot(vc), qc = oc.length2() - r * r;
            const btScalar disc = qb * qb - qa * qc;
            if (disc >= 0) {
                const btScalar tc = (-qb - std::sqrt(disc)) / qa;
                if (tc >= 0 && std::abs(o[a] + v[a] * tc) <= h) first = tc;
            }
        }
        // The two rounded ends.
        for (btScalar end : {-h, h}) {
            btVector3 oe = o;
            oe[a] -= end;
            const btScalar half = oe.dot(v), c = oe.length2() - r * r;
            const btScalar disc = half * half - c;
            if (c < 0 || half > 0 || disc < 0) continue;
            first = std::min(first, -half - std::sqrt(disc));
        }
        if (first > best) return false;
        t = first;
        const btVector3 p = o + v * t;
        n = (p - onAxis(p)) / r;
        break;
    }
    }
    normal = basis * n;
    return true;
}

/// Do two convex shapes touch? GJK on their cores, then the margins (all of a sphere or capsule's radius,
/// a thin skin of a box), so no penetration depth is ever worked out.
bool Touch(const btCollisionShape& s0, const btTransform& t0, const btCollisionShape& s1,
           const btTransform& t1) {
    const auto& c0 = static_cast<const btConvexShape&>(s0);
    const auto& c1 = static_cast<const btConvexShape&>(s1);
    btGjkEpaSolver2::sResults result;
    btVector3 guess = t0.getOrigin() - t1.getOrigin();
    if (guess.fuzzyZero()) guess.setValue(1, 0, 0);
    if (btGjkEpaSolver2::Distance(&c0, t0, &c1, t1, guess, result))
        return result.distance <= c0.getMargin() + c1.getMargin();
    if (result.status == btGjkEpaSolver2::sResults::Penetrating) return true; // the cores overlap
    return btGjkEpaSolver2::Penetration(&c0, t0, &c1, t1, guess, result);     // GJK could not tell: ask EPA
}

/// A ray on its way through the trees, keeping the nearest hit.
struct SightRay {
    SightRay(const btVector3& origin, const btVector3& direction, btScalar length, bool t)
        : from(origin), dir(direction), best(length), triggers(t) {
        for (int i = 0; i < 3; ++i) inverse[i] = direction[i] == 0 ? BT_LARGE_FLOAT : 1 / direction[i];
    }
    void Test(const ColliderBody& body) {
        if (body.trigger && !triggers) return;
        btScalar t = 0;
        btVector3 n(0, 0, 0);
        if (RayEnters(body, from, dir, best, t, n)) {
            best = t;
            normal = n;
            hit = &body;
        }
    }
    btVector3 from, dir, inverse;
    btScalar best;
    bool triggers;
    const ColliderBody* hit = nullptr;
    btVector3 normal{0, 0, 0};
};

/// Collects the colliders whose leaves a sphere's box reaches and that the sphere touches.
struct SphereQuery final : btDbvt::ICollide {
    SphereQuery(const btCollisionShape& s, const btTransform& t, std::uint32_t m, bool tr,
                std::vector<Collider*>& r)
        : sphere(s), at(t), mask(m), triggers(tr), results(r) {}
    void Process(const btDbvtNode* leaf) override {
        const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        if (!Wanted(proxy, mask, triggers)) return;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (Touch(sphere, at, *object->getCollisionShape(), object->getWorldTransform()))
            results.push_back(BodyOf(object).owner);
    }
    const btCollisionShape& sphere;
    const btTransform& at;
    std::uint32_t mask;
    bool triggers;
    std::vector<Collider*>& results;
};

/// Keeps only pairs with a trigger in the broadphase's pair cache: the cache exists for trigger messages.
struct TriggerPairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return BodyOf(static_cast<const btCollisionObject*>(p0->m_clientObject)).trigger ||
               BodyOf(static_cast<const btCollisionObject*>(p1->m_clientObject)).trigger;
    }
};

World* cachedWorld = nullptr;
PhysicsWorld* cachedPhysics = nullptr;

} // namespace

// --- set-up ---

PhysicsWorld::PhysicsWorld() {
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    pairFilter_ = std::make_unique<TriggerPairFilter>();
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(pairFilter_.get());
    collisionWorld_ =
        std::make_unique<btCollisionWorld>(dispatcher_.get(), broadphase_.get(), configuration_.get());
    collisionWorld_->setForceUpdateAllAabbs(false);
    // Sized for a school; a steady frame then allocates nothing.
    bodies_.reserve(2048);
    awake_.reserve(256);
    pairs_.reserve(256);
    found_.reserve(256);
    events_.reserve(256);
    receivers_.reserve(64);
}

PhysicsWorld::~PhysicsWorld() {
    if (cachedPhysics == this) cachedWorld = nullptr, cachedPhysics = nullptr;
    for (ColliderBody* b : bodies_) {
        collisionWorld_->removeCollisionObject(&b->object);
        Uproot(*b);
        b->index = -1;
        b->awakeIndex = -1;
        b->physics = nullptr;
    }
}

PhysicsWorld& PhysicsWorld::Of(World& world) {
    if (auto* p = world.GetSystem<PhysicsWorld>()) return *p;
    return world.AddSystem<PhysicsWorld>();
}

PhysicsWorld* PhysicsWorld::OfCurrent() {
    World* w = World::CurrentOrNull();
    if (!w) return nullptr;
    if (w != cachedWorld) {
        cachedPhysics = &Of(*w);
        cachedWorld = w;
    }
    return cachedPhysics;
}

// --- colliders ---

void PhysicsWorld::Add(Collider& c) {
    if (!c.body_) c.body_ = std::make_unique<ColliderBody>(c);
    ColliderBody& b = *c.body_;
    if (b.index >= 0) return;
    b.physics = this;
    b.serial = nextSerial_++;
    b.trigger = c.isTrigger_;
    b.layer = c.gameObject().layer;
    b.object.setUserPointer(&b);
    b.object.setCollisionFlags(b.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0);
    FindRigidbody(b, nullptr);
    b.pose = c.transform().localToWorldMatrix();
    b.scale = Vector3(-1.f); // forces a fresh shape
    Place(b);
    collisionWorld_->addCollisionObject(&b.object, GroupOf(b.layer), -1);
    Plant(b);
    b.index = static_cast<int>(bodies_.size());
    bodies_.push_back(&b);
    // Just enabled: likely to be placed this frame (instantiated, then moved), so looked at before queries.
    b.movedStep = fixedSteps_;
    Wake(b);
}

void PhysicsWorld::Remove(Collider& c) {
    if (!c.body_ || c.body_->index < 0) return;
    Unlink(*c.body_, true);
    Drain();
}

void PhysicsWorld::Forget(Collider& c) {
    if (!c.body_ || c.body_->index < 0) return;
    Unlink(*c.body_, false); // queued exits hold handles, which read as empty once it is gone
}

void PhysicsWorld::Unlink(ColliderBody& b, bool sendExits) {
    collisionWorld_->removeCollisionObject(&b.object);
    Uproot(b);
    if (b.awakeIndex >= 0) Rest(b);
    ColliderBody* last = bodies_.back();
    bodies_[static_cast<std::size_t>(b.index)] = last;
    last->index = b.index;
    bodies_.pop_back();
    b.index = -1;
    b.physics = nullptr;

    auto keep = pairs_.begin();
    for (Pair& p : pairs_) {
        if (p.a != &b && p.b != &b) {
            *keep++ = p;
            continue;
        }
        if (sendExits && (p.enteredA || p.enteredB))
            events_.push_back({Message::Exit, p.sa, p.sb, p.a->owner, p.b->owner, p.enteredA, p.enteredB});
    }
    pairs_.erase(keep, pairs_.end());
}

void PhysicsWorld::ShapeChanged(Collider& c) {
    if (!c.body_ || c.body_->index < 0) return;
    ColliderBody& b = *c.body_;
    b.scale = Vector3(-1.f);
    Place(b);
    collisionWorld_->updateSingleAabb(&b.object);
    Plant(b);
    b.movedStep = fixedSteps_;
    if (b.awakeIndex < 0) Wake(b);
}

void PhysicsWorld::TriggerChanged(Collider& c) {
    if (!c.body_ || c.body_->index < 0) return;
    ColliderBody& b = *c.body_;
    b.trigger = c.isTrigger_;
    b.object.setCollisionFlags(b.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0);
    // The broadphase filters its pairs when they begin; entering it again lets it find them anew. Pairs
    // that no longer qualify end at the next fixed step.
    btBroadphaseProxy* proxy = b.object.getBroadphaseHandle();
    const int group = proxy->m_collisionFilterGroup, mask = proxy->m_collisionFilterMask;
    collisionWorld_->removeCollisionObject(&b.object);
    collisionWorld_->addCollisionObject(&b.object, group, mask);
}

void PhysicsWorld::RigidbodyChanged(Rigidbody& rb, bool leaving) {
    // Inactive ones too: during a deactivation the children still read as active, or already do not.
    for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(true)) {
        if (!c->body_ || c->body_->index < 0) continue;
        FindRigidbody(*c->body_, leaving ? &rb : nullptr);
        if (c->body_->awakeIndex < 0) Wake(*c->body_);
    }
}

void PhysicsWorld::FindRigidbody(ColliderBody& b, const Rigidbody* leaving) {
    b.rigidbody.reset();
    for (Transform* t = &b.owner->transform(); t; t = t->parent())
        for (const auto& component : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(component.get());
                rb && rb != leaving && rb->IsAlive() && rb->isActiveAndEnabled()) {
                b.rigidbody = rb;
                return;
            }
}

// --- sync ---

void PhysicsWorld::SyncAll() {
    for (ColliderBody* b : bodies_)
        Sync(*b);
}

void PhysicsWorld::SyncMoving() {
    // Nothing moved since the last look (the rays of one cone refresh, say): nothing to compare.
    if (Transform::changeCount() == syncedChanges_ && wakes_ == syncedWakes_) return;
    for (ColliderBody* b : awake_)
        Sync(*b);
    syncedChanges_ = Transform::changeCount();
    syncedWakes_ = wakes_;
}

bool PhysicsWorld::Sync(ColliderBody& b) {
    // Transforms keep their world matrix cached, so a collider at rest costs one comparison.
    const Matrix4& m = b.transform->localToWorldMatrix();
    if (std::memcmp(&m, &b.pose, sizeof m) == 0) return false;
    b.pose = m;
    Place(b);
    collisionWorld_->updateSingleAabb(&b.object);
    Plant(b);
    b.movedStep = fixedSteps_;
    if (b.awakeIndex < 0) Wake(b);
    if (const int layer = b.owner->gameObject().layer; layer != b.layer) {
        b.layer = layer;
        b.object.getBroadphaseHandle()->m_collisionFilterGroup = GroupOf(layer);
    }
    // A move may be a change of parent: the Rigidbody it belongs to may be another one now.
    Rigidbody* rb = b.rigidbody.get();
    if (!rb || !rb->isActiveAndEnabled() || !b.transform->IsChildOf(rb->transform()))
        FindRigidbody(b, nullptr);
    return true;
}

void PhysicsWorld::Place(ColliderBody& b) {
    const Matrix4& m = b.pose;
    const Vector3 scale(glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2])));
    if (scale != b.scale) {
        b.scale = scale;
        BuildShape(b);
    }
    const Vector3 origin(m * Vector4(b.owner->center_, 1.f));
    const Quaternion q = b.transform->rotation();
    b.object.setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(origin)));
}

void PhysicsWorld::BuildShape(ColliderBody& b) {
    const Vector3 s = b.scale;
    btCollisionShape* shape = nullptr;
    switch (b.owner->shape_) {
    case Collider::Shape::Box: {
        const Vector3 half =
            glm::max(0.5f * glm::abs(static_cast<BoxCollider&>(*b.owner).size_) * s, Vector3(kMinExtent));
        auto& box = b.shape.emplace<btBoxShape>(Bt(half));
        // The margin lies inside the box; it may not exceed a quarter of the thinnest side.
        box.setMargin(std::min(kBoxMargin, 0.25f * std::min({half.x, half.y, half.z})));
        b.kind = ColliderBody::Kind::Box;
        b.half = half;
        shape = &box;
        break;
    }
    case Collider::Shape::Sphere: {
        const float r = std::abs(static_cast<SphereCollider&>(*b.owner).radius_) * std::max({s.x, s.y, s.z});
        b.kind = ColliderBody::Kind::Sphere;
        b.radius = std::max(r, kMinExtent);
        shape = &b.shape.emplace<btSphereShape>(b.radius);
        break;
    }
    case Collider::Shape::Capsule: {
        const auto& capsule = static_cast<CapsuleCollider&>(*b.owner);
        int axis = capsule.direction_;
        if (axis < 0 || axis > 2) {
            Log::Warning("capsule collider on \"" + capsule.gameObject().name + "\": direction " +
                         std::to_string(axis) + " is not 0, 1 or 2; using 1 (Y)");
            axis = 1;
        }
        const float along = s[axis];
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float r = std::max(std::abs(capsule.radius_) * across, kMinExtent);
        // The height is end to end; Bullet's is the distance between the centres of the two ends.
        const float between = std::max(std::abs(capsule.height_) * along - 2.f * r, 0.f);
        b.kind = ColliderBody::Kind::Capsule;
        b.radius = r;
        b.halfLength = 0.5f * between;
        b.axis = axis;
        if (axis == 0)
            shape = &b.shape.emplace<btCapsuleShapeX>(r, between);
        else if (axis == 1)
            shape = &b.shape.emplace<btCapsuleShape>(r, between);
        else
            shape = &b.shape.emplace<btCapsuleShapeZ>(r, between);
        break;
    }
    }
    b.object.setCollisionShape(shape);
}

void PhysicsWorld::Wake(ColliderBody& b) {
    b.awakeIndex = static_cast<int>(awake_.size());
    awake_.push_back(&b);
    ++wakes_;
}

void PhysicsWorld::Rest(ColliderBody& b) {
    ColliderBody* last = awake_.back();
    awake_[static_cast<std::size_t>(b.awakeIndex)] = last;
    last->awakeIndex = b.awakeIndex;
    awake_.pop_back();
    b.awakeIndex = -1;
}

// --- queries ---

namespace {

/// Where the ray (inverse direction `inv`) enters the box, if it does before `best`.
bool EntersBox(const btDbvtVolume& box, const btVector3& from, const btVector3& inv, btScalar best,
               btScalar& enter) {
    btScalar t0 = 0, t1 = best;
    for (int i = 0; i < 3; ++i) {
        btScalar a = (box.Mins()[i] - from[i]) * inv[i], b = (box.Maxs()[i] - from[i]) * inv[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    enter = t0;
    return true;
}

void WalkRay(const btDbvtNode* root, SightRay& ray, std::vector<std::pair<const btDbvtNode*, btScalar>>& stack) {
    // Nearest box first, and nothing that begins beyond the best hit so far: Bullet's own walk visits
    // every box along the whole length of the ray.
    if (!root) return;
    btScalar enter = 0;
    if (!EntersBox(root->volume, ray.from, ray.inverse, ray.best, enter)) return;
    stack.clear();
    stack.emplace_back(root, enter);
    while (!stack.empty()) {
        const auto [node, at] = stack.back();
        stack.pop_back();
        if (at > ray.best) continue;
        if (node->isleaf()) {
            ray.Test(*static_cast<const ColliderBody*>(node->data));
            continue;
        }
        btScalar e0 = 0, e1 = 0;
        const bool in0 = EntersBox(node->childs[0]->volume, ray.from, ray.inverse, ray.best, e0);
        const bool in1 = EntersBox(node->childs[1]->volume, ray.from, ray.inverse, ray.best, e1);
        if (in0 && in1) {
            const bool firstNearer = e0 <= e1;
            stack.emplace_back(node->childs[firstNearer ? 1 : 0], firstNearer ? e1 : e0);
            stack.emplace_back(node->childs[firstNearer ? 0 : 1], firstNearer ? e0 : e1);
        } else if (in0) {
            stack.emplace_back(node->childs[0], e0);
        } else if (in1) {
            stack.emplace_back(node->childs[1], e1);
        }
    }
}

} // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                           std::uint32_t mask, QueryTriggerInteraction triggers, RaycastHit* hit) {
    const float length2 = glm::dot(direction, direction);
    if (!(length2 > 0.f) || !std::isfinite(length2) || !(maxDistance > 0.f) ||
        !std::isfinite(origin.x + origin.y + origin.z))
        return false;
    SyncMoving();
    const Vector3 dir = direction / std::sqrt(length2);
    const float length = std::min(maxDistance, kMaxRayLength);
    SightRay ray(Bt(origin), Bt(dir), length, triggers == QueryTriggerInteraction::Collide);
    if (GameObjectLayer::changeCount() != layersSeen_) ReplantChangedLayers();
    for (std::uint32_t layers = mask; layers; layers &= layers - 1)
        WalkRay(rayTrees_[static_cast<std::size_t>(std::countr_zero(layers))].m_root, ray, rayStack_);
    if (!ray.hit) return false;
    if (hit) {
        hit->distance = ray.best;
        hit->point = origin + dir * ray.best;
        hit->normal = Hp(ray.normal);
        hit->collider = ray.hit->owner;
    }
    return true;
}

int PhysicsWorld::RaycastFan(const Vector3& origin, std::span<const Vector3> directions, float maxDistance,
                             std::uint32_t mask, QueryTriggerInteraction triggers, std::span<float> distances) {
    const std::size_t count = std::min(directions.size(), distances.size());
    int hits = 0;
    RaycastHit hit;
    for (std::size_t i = 0; i < count; ++i) {
        const bool found = Raycast(origin, directions[i], maxDistance, mask, triggers, &hit);
        distances[i] = found ? hit.distance : maxDistance;
        hits += found;
    }
    return hits;
}

void PhysicsWorld::Plant(ColliderBody& b) {
    const int layer = b.owner->gameObject().layer;
    if (b.rayLeaf && layer != b.rayLayer) Uproot(b);
    if (layer < 0 || layer >= 32) return;
    btVector3 lo, hi;
    b.object.getCollisionShape()->getAabb(b.object.getWorldTransform(), lo, hi);
    // A little room round the shape: a ray that grazes a face (eyes level with a desk top) still gets to
    // the exact test, which counts it.
    const btVector3 room(kRayTreeRoom, kRayTreeRoom, kRayTreeRoom);
    const btDbvtVolume box = btDbvtVolume::FromMM(lo - room, hi + room);
    btDbvt& tree = rayTrees_[static_cast<std::size_t>(layer)];
    if (b.rayLeaf) {
        tree.update(b.rayLeaf, const_cast<btDbvtVolume&>(box));
    } else {
        b.rayLeaf = tree.insert(box, &b);
        b.rayLayer = layer;
        ++rayTreeInserts_[static_cast<std::size_t>(layer)];
    }
}

void PhysicsWorld::TendRayTrees() {
    // Leaves inserted one by one (a level being built) make a poor tree: rebuild it whole once many came
    // in, and otherwise improve it a little every step as Bullet does with its own.
    for (std::size_t layer = 0; layer < rayTrees_.size(); ++layer) {
        btDbvt& tree = rayTrees_[layer];
        if (tree.empty()) continue;
        if (rayTreeInserts_[layer] > tree.m_leaves / 4) {
            tree.optimizeTopDown();
            rayTreeInserts_[layer] = 0;
        } else {
            tree.optimizeIncremental(1 + tree.m_leaves / 100);
        }
    }
}

void PhysicsWorld::Uproot(ColliderBody& b) {
    if (!b.rayLeaf) return;
    rayTrees_[static_cast<std::size_t>(b.rayLayer)].remove(b.rayLeaf);
    b.rayLeaf = nullptr;
    b.rayLayer = -1;
}

void PhysicsWorld::ReplantChangedLayers() {
    for (ColliderBody* b : bodies_)
        if (b->owner->gameObject().layer != b->rayLayer) Plant(*b);
    layersSeen_ = GameObjectLayer::changeCount();
}

int PhysicsWorld::OverlapSphere(const Vector3& centre, float radius, std::uint32_t mask,
                                QueryTriggerInteraction triggers, std::vector<Collider*>& results) {
    results.clear();
    if (!(radius >= 0.f) || !std::isfinite(radius) || !std::isfinite(centre.x + centre.y + centre.z))
        return 0;
    SyncMoving();
    const float r = std::max(radius, kMinExtent);
    querySphere_.setUnscaledRadius(r);
    btTransform at;
    at.setIdentity();
    at.setOrigin(Bt(centre));
    SphereQuery query(querySphere_, at, mask, triggers == QueryTriggerInteraction::Collide, results);
    const btDbvtVolume box = btDbvtVolume::FromCR(Bt(centre), r);
    for (btDbvt& tree : broadphase_->m_sets)
        tree.collideTVNoStackAlloc(tree.m_root, box, queryStack_, query);
    std::sort(results.begin(), results.end(),
              [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return static_cast<int>(results.size());
}

// --- trigger bookkeeping ---

void PhysicsWorld::FixedStep() {
    ++fixedSteps_;
    SyncAll();
    broadphase_->calculateOverlappingPairs(dispatcher_.get());
    TendRayTrees();
    FindTriggerPairs();

    // Both lists are sorted: what is only in the old one has ended, only in the new one has begun.
    auto before = [](const Pair& x, const Pair& y) { return x.sa != y.sa ? x.sa < y.sa : x.sb < y.sb; };
    std::size_t i = 0, j = 0;
    while (i < pairs_.size() || j < found_.size()) {
        if (j == found_.size() || (i < pairs_.size() && before(pairs_[i], found_[j]))) {
            const Pair& p = pairs_[i++];
            events_.push_back({Message::Exit, p.sa, p.sb, p.a->owner, p.b->owner, p.enteredA, p.enteredB});
        } else if (i == pairs_.size() || before(found_[j], pairs_[i])) {
            const Pair& p = found_[j++];
            events_.push_back({Message::Enter, p.sa, p.sb, nullptr, nullptr, true, true});
        } else {
            found_[j].enteredA = pairs_[i].enteredA;
            found_[j].enteredB = pairs_[i].enteredB;
            events_.push_back({Message::Stay, found_[j].sa, found_[j].sb, nullptr, nullptr, true, true});
            ++i, ++j;
        }
    }
    pairs_.swap(found_);
    Drain();

    for (std::size_t k = awake_.size(); k-- > 0;) {
        ColliderBody& b = *awake_[k];
        if (!b.rigidbody && fixedSteps_ - b.movedStep > kRestSteps) Rest(b);
    }
}

bool PhysicsWorld::Reports(const ColliderBody& a, const ColliderBody& b) const {
    if (!a.trigger && !b.trigger) return false;
    const Rigidbody* ra = a.rigidbody.get();
    const Rigidbody* rb = b.rigidbody.get();
    if (!ra && !rb) return false; // two pieces of static geometry
    if (ra == rb) return false;   // parts of one body
    return &a.owner->gameObject() != &b.owner->gameObject();
}

void PhysicsWorld::FindTriggerPairs() {
    found_.clear();
    btBroadphasePairArray& candidates = broadphase_->getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < candidates.size(); ++i) {
        auto* oa = static_cast<btCollisionObject*>(candidates[i].m_pProxy0->m_clientObject);
        auto* ob = static_cast<btCollisionObject*>(candidates[i].m_pProxy1->m_clientObject);
        ColliderBody* a = &BodyOf(oa);
        ColliderBody* b = &BodyOf(ob);
        if (!Reports(*a, *b)) continue;
        if (!Touch(*oa->getCollisionShape(), oa->getWorldTransform(), *ob->getCollisionShape(),
                   ob->getWorldTransform()))
            continue;
        if (a->serial > b->serial) std::swap(a, b);
        found_.push_back({a, b, a->serial, b->serial});
    }
    std::sort(found_.begin(), found_.end(),
              [](const Pair& x, const Pair& y) { return x.sa != y.sa ? x.sa < y.sa : x.sb < y.sb; });
}

PhysicsWorld::Pair* PhysicsWorld::FindPair(std::uint64_t sa, std::uint64_t sb) {
    auto it =
        std::lower_bound(pairs_.begin(), pairs_.end(), std::pair(sa, sb), [](const Pair& p, const auto& key) {
            return p.sa != key.first ? p.sa < key.first : p.sb < key.second;
        });
    return it != pairs_.end() && it->sa == sa && it->sb == sb ? &*it : nullptr;
}

void PhysicsWorld::Drain() {
    // Messages run game code, which may disable, deactivate or destroy colliders. Those only queue their
    // exits here, and each message checks that its pair still exists when its turn comes; a side hears
    // stay and exit only after it heard enter.
    if (draining_) return;
    draining_ = true;
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const Event e = events_[i]; // a copy: the queue may grow meanwhile
        if (e.message == Message::Exit) {
            if (e.toA && e.a && e.b) Send(Message::Exit, *e.a, *e.b);
            if (e.toB && e.a && e.b) Send(Message::Exit, *e.b, *e.a);
            continue;
        }
        Pair* p = FindPair(e.sa, e.sb);
        if (!p) continue;
        if (e.message == Message::Enter) p->enteredA = true;
        if (p->enteredA) Send(e.message, *p->a->owner, *p->b->owner);
        p = FindPair(e.sa, e.sb);
        if (!p) continue;
        if (e.message == Message::Enter) p->enteredB = true;
        if (p->enteredB) Send(e.message, *p->b->owner, *p->a->owner);
    }
    events_.clear();
    draining_ = false;
}

void PhysicsWorld::Send(Message message, Collider& self, Collider& other) {
    GameObject& go = self.gameObject();
    SendTo(go, message, other);
    // The object that holds the collider's Rigidbody hears about its children's colliders too.
    if (Rigidbody* rb = self.body_ ? self.body_->rigidbody.get() : nullptr; rb && &rb->gameObject() != &go)
        SendTo(rb->gameObject(), message, other);
}

void PhysicsWorld::SendTo(GameObject& go, Message message, Collider& other) {
    if (!go.activeInHierarchy()) return;
    const std::size_t start = receivers_.size();
    for (const auto& c : go.components())
        receivers_.push_back(c.get());
    for (std::size_t i = start; i < receivers_.size(); ++i) {
        Component* c = receivers_[i];
        if (!other.IsAlive()) break;
        if (!c->IsAlive() || !c->isActiveAndEnabled()) continue;
        switch (message) {
        case Message::Enter:
            c->OnTriggerEnter(other);
            break;
        case Message::Stay:
            c->OnTriggerStay(other);
            break;
        case Message::Exit:
            c->OnTriggerExit(other);
            break;
        }
    }
    receivers_.resize(start);
}

} // namespace hp::detail
