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

/// Collects the colliders of a dynamic ray tree whose leaves a fan's box meets, as many as it may.
struct FanGather final : btDbvt::ICollide {
    FanGather(std::vector<const ColliderBody*>& b, std::size_t l) : bodies(b), limit(l) {}
    void Process(const btDbvtNode* leaf) override {
        if (bodies.size() >= limit) {
            full = true;
            return;
        }
        bodies.push_back(static_cast<const ColliderBody*>(leaf->data));
    }
    std::vector<const ColliderBody*>& bodies;
    std::size_t limit;
    bool full = false;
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
    if (b.rayLayer >= 0) restingTrees_[static_cast<std::size_t>(b.rayLayer)].SetTrigger(b);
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
    if (b.rayLeaf) settling_[static_cast<std::size_t>(b.rayLayer)] = true;
    ColliderBody* last = awake_.back();
    awake_[static_cast<std::size_t>(b.awakeIndex)] = last;
    last->awakeIndex = b.awakeIndex;
    awake_.pop_back();
    b.awakeIndex = -1;
}

// --- queries ---

namespace {

/// Where the ray (inverse direction `inv`) enters the box, if it does before `best`.
bool EntersBox(const btDbvtVolume& box, const btVector3& from, const float (&inv)[3], btScalar best,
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

void WalkRay(const btDbvtNode* root, RayQuery& ray,
             std::vector<std::pair<const btDbvtNode*, btScalar>>& stack) {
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
    RayQuery ray(Bt(origin), Bt(dir), length, triggers == QueryTriggerInteraction::Collide);
    if (GameObjectLayer::changeCount() != layersSeen_) ReplantChangedLayers();
    CastRay(ray, mask);
    if (!ray.hit) return false;
    if (hit) {
        hit->distance = ray.best;
        hit->point = origin + dir * ray.best;
        hit->normal = Hp(ray.HitNormal());
        hit->collider = ray.hit->owner;
    }
    return true;
}

void PhysicsWorld::CastRay(RayQuery& ray, std::uint32_t mask) {
    for (std::uint32_t layers = mask; layers; layers &= layers - 1) {
        const auto layer = static_cast<std::size_t>(std::countr_zero(layers));
        restingTrees_[layer].Cast(ray);
        WalkRay(rayTrees_[layer].m_root, ray, rayStack_);
    }
}

namespace {
/// The most leaves and colliders a fan's box may meet before the fan is cast in halves: past that, the
/// rays would test more shapes each than their own walks would.
constexpr std::size_t kFanLeaves = 24;
constexpr std::size_t kFanBodies = 16;
} // namespace

int PhysicsWorld::RaycastFan(const Vector3& origin, std::span<const Vector3> directions, float maxDistance,
                             std::uint32_t mask, QueryTriggerInteraction triggers,
                             std::span<float> distances) {
    const std::size_t count = std::min(directions.size(), distances.size());
    std::fill_n(distances.begin(), count, maxDistance);
    if (!(maxDistance > 0.f) || !std::isfinite(origin.x + origin.y + origin.z) || count == 0) return 0;
    SyncMoving();
    if (GameObjectLayer::changeCount() != layersSeen_) ReplantChangedLayers();
    fanOrigin_ = Bt(origin);
    fanDirections_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The same unit direction as Raycast makes of it, so the same distances.
        const Vector3& d = directions[i];
        const float length2 = glm::dot(d, d);
        fanDirections_[i] =
            length2 > 0.f && std::isfinite(length2) ? Bt(d / std::sqrt(length2)) : btVector3(0, 0, 0);
    }
    int hits = 0;
    CastFan(0, count, std::min(maxDistance, kMaxRayLength), mask,
            triggers == QueryTriggerInteraction::Collide, distances, maxDistance, hits);
    return hits;
}

void PhysicsWorld::CastFan(std::size_t begin, std::size_t end, float length, std::uint32_t mask,
                           bool triggers, std::span<float> distances, float missed, int& hits) {
    // The box round the fan's rays, grown by a centimetre against rounding, gathers what any of them can
    // hit; each ray then tests those alone. A fan whose box meets too much is cast in halves.
    float lo[3], hi[3];
    for (int a = 0; a < 3; ++a)
        lo[a] = hi[a] = fanOrigin_[a];
    for (std::size_t i = begin; i < end; ++i)
        for (int a = 0; a < 3; ++a) {
            const float to = fanOrigin_[a] + fanDirections_[i][a] * length;
            lo[a] = std::min(lo[a], to), hi[a] = std::max(hi[a], to);
        }
    for (int a = 0; a < 3; ++a)
        lo[a] -= kRayTreeRoom, hi[a] += kRayTreeRoom;
    fan_.leaves.clear();
    fanBodies_.clear();
    bool fits = true;
    const btDbvtVolume box =
        btDbvtVolume::FromMM(btVector3(lo[0], lo[1], lo[2]), btVector3(hi[0], hi[1], hi[2]));
    FanGather gather(fanBodies_, kFanBodies);
    for (std::uint32_t layers = mask; layers && fits; layers &= layers - 1) {
        const auto layer = static_cast<std::size_t>(std::countr_zero(layers));
        fits = restingTrees_[layer].Gather(lo, hi, fan_.leaves, kFanLeaves);
        if (fits && rayTrees_[layer].m_root)
            rayTrees_[layer].collideTVNoStackAlloc(rayTrees_[layer].m_root, box, queryStack_, gather);
        fits = fits && !gather.full;
    }
    if (!fits && end - begin > 1) {
        const std::size_t mid = begin + (end - begin) / 2;
        CastFan(begin, mid, length, mask, triggers, distances, missed, hits);
        CastFan(mid, end, length, mask, triggers, distances, missed, hits);
        return;
    }
    if (fits) fan_.Prepare(fanOrigin_);
    for (std::size_t i = begin; i < end; ++i) {
        if (fanDirections_[i].isZero()) continue;
        RayQuery ray(fanOrigin_, fanDirections_[i], length, triggers);
        if (fits) {
            fan_.Cast(ray);
            for (const ColliderBody* body : fanBodies_)
                ray.Test(*body);
        } else {
            CastRay(ray, mask);
        }
        if (!ray.hit) continue;
        distances[i] = ray.best;
        ++hits;
    }
}

void PhysicsWorld::Plant(ColliderBody& b) {
    const int layer = b.owner->gameObject().layer;
    if (b.rayLayer >= 0 && layer != b.rayLayer) Uproot(b);
    if (layer < 0 || layer >= 32) return;
    // Moved or changed: out of the resting tree (its slot goes blank) into the dynamic one.
    restingTrees_[static_cast<std::size_t>(layer)].Remove(b);
    btVector3 lo, hi;
    b.object.getCollisionShape()->getAabb(b.object.getWorldTransform(), lo, hi);
    const btVector3 room(kRayTreeRoom, kRayTreeRoom, kRayTreeRoom);
    const btDbvtVolume box = btDbvtVolume::FromMM(lo - room, hi + room);
    btDbvt& tree = rayTrees_[static_cast<std::size_t>(layer)];
    if (b.rayLeaf) {
        tree.update(b.rayLeaf, const_cast<btDbvtVolume&>(box));
    } else {
        b.rayLeaf = tree.insert(box, &b);
        ++rayTreeInserts_[static_cast<std::size_t>(layer)];
    }
    b.rayLayer = layer;
}

void PhysicsWorld::TendRayTrees() {
    for (std::size_t layer = 0; layer < rayTrees_.size(); ++layer) {
        // Colliders that came to rest join the resting tree, built anew, at most every half second.
        if (settling_[layer] && fixedSteps_ >= restingBuilt_[layer] + kRestSteps)
            BuildRestingTree(static_cast<int>(layer));
        // Leaves inserted one by one (a level being built) make a poor tree: rebuild it whole once many came
        // in, and otherwise improve it a little every step as Bullet does with its own.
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

void PhysicsWorld::BuildRestingTree(int layer) {
    // Everything of the layer at rest: what the tree held (still in place, or it would have left) and what
    // waits in the dynamic tree.
    building_.clear();
    btDbvt& dynamic = rayTrees_[static_cast<std::size_t>(layer)];
    for (ColliderBody* b : bodies_) {
        if (b->rayLayer != layer) continue;
        if (b->rayTreeLeaf >= 0) {
            building_.push_back(b);
        } else if (b->rayLeaf && b->awakeIndex < 0) {
            dynamic.remove(b->rayLeaf);
            b->rayLeaf = nullptr;
            building_.push_back(b);
        }
    }
    restingTrees_[static_cast<std::size_t>(layer)].Build(building_);
    settling_[static_cast<std::size_t>(layer)] = false;
    restingBuilt_[static_cast<std::size_t>(layer)] = fixedSteps_;
}

int PhysicsWorld::restingCount() const {
    int n = 0;
    for (const RayTree& tree : restingTrees_)
        n += tree.size();
    return n;
}

void PhysicsWorld::Uproot(ColliderBody& b) {
    if (b.rayLayer < 0) return;
    const auto layer = static_cast<std::size_t>(b.rayLayer);
    if (b.rayLeaf) rayTrees_[layer].remove(b.rayLeaf);
    restingTrees_[layer].Remove(b);
    b.rayLeaf = nullptr;
    b.rayLayer = -1;
}

void PhysicsWorld::ReplantChangedLayers() {
    for (ColliderBody* b : bodies_)
        if (b->owner->gameObject().layer != b->rayLayer) {
            Plant(*b);
            // At rest in its new layer's dynamic tree: back into a resting tree at the next build.
            if (b->awakeIndex < 0 && b->rayLayer >= 0)
                settling_[static_cast<std::size_t>(b->rayLayer)] = true;
        }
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
