#pragma once
// The physics world of one engine World: Bullet's collision world with a dynamic AABB tree broadphase,
// the colliders in it, the transform sync, the queries and the trigger bookkeeping. Game code goes through
// Physics.h; this header is for the physics facility itself and for benchmarks that compare with Bullet.

#include "platform/object/Ref.h"
#include "platform/object/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/detail/RayTree.h"

#include <btBulletCollisionCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace hp::detail {

class PhysicsWorld;

/// How much the rays' trees grow the box of a shape that is not its own box, metres: a ray that grazes a
/// face (eyes level with a desk top) still gets to the exact test, which counts it.
inline constexpr float kRayTreeRoom = 0.01f;

/// Bullet's side of one collider.
struct ColliderBody {
    explicit ColliderBody(Collider& c) : owner(&c), transform(&c.transform()) {}

    btCollisionObject object;
    std::variant<std::monostate, btBoxShape, btSphereShape, btCapsuleShape, btCapsuleShapeX, btCapsuleShapeZ>
        shape;

    Collider* owner;
    Transform* transform;            ///< the owner's, kept here to save a look-up per sync
    PhysicsWorld* physics = nullptr; ///< set while in a world
    Matrix4 pose{0.f};               ///< the transform's world matrix at the last sync
    Vector3 scale{0.f};              ///< the scale the shape was built for
    Ref<Rigidbody> rigidbody;        ///< attached one, if any
    std::uint64_t serial = 0;        ///< new every time the collider enters the world; names its pairs
    std::uint64_t movedStep = 0;     ///< fixed step of the last move
    int index = -1;                  ///< in PhysicsWorld::bodies_, -1 when out of the world
    int awakeIndex = -1;             ///< in PhysicsWorld::awake_, -1 when resting
    int layer = 0;     ///< the object's layer as Bullet's filter group has it (queries read the object's)
    int rayLayer = -1; ///< the layer whose ray trees hold it, -1 for none
    btDbvtNode* rayLeaf = nullptr; ///< in the dynamic ray tree of `rayLayer`, or
    int rayTreeLeaf = -1;          ///< in the resting ray tree of `rayLayer`: its leaf and lane there
    int rayTreeLane = -1;
    bool trigger = false;

    // The shape as built, in the collider's frame, for the ray tests.
    enum class Kind { Box, Sphere, Capsule } kind = Kind::Box;
    Vector3 half{0.f};      ///< box: half extents, metres
    float radius = 0.f;     ///< sphere, capsule: metres
    float halfLength = 0.f; ///< capsule: from the centre to the centre of each rounded end, metres
    int axis = 1;           ///< capsule: 0 X, 1 Y, 2 Z
};

class PhysicsWorld final : public WorldSystem {
public:
    /// A collider at rest this many fixed steps (half a second) is only looked at in the fixed step.
    static constexpr std::uint64_t kRestSteps = 25;
    /// Rays asked to go on for ever stop here, metres.
    static constexpr float kMaxRayLength = 100000.f;

    PhysicsWorld();
    ~PhysicsWorld() override;

    /// The physics world of `world`, made on first use.
    static PhysicsWorld& Of(World& world);
    /// The physics world of World::Current(), or null when there is no world.
    static PhysicsWorld* OfCurrent();

    void FixedStep() override;

    // --- colliders ---
    void Add(Collider& c);
    /// Out of the world, with exits for its pairs sent at once.
    void Remove(Collider& c);
    /// Out of the world without any message (the collider is being destroyed as an object).
    void Forget(Collider& c);
    void ShapeChanged(Collider& c);
    void TriggerChanged(Collider& c);
    /// A Rigidbody was enabled or is going away: the colliders below it look again for theirs.
    void RigidbodyChanged(Rigidbody& rb, bool leaving);

    // --- sync ---
    /// Every collider in the world.
    void SyncAll();
    /// The colliders likely to move (with a Rigidbody, or enabled or moved lately).
    void SyncMoving();

    // --- queries ---
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, std::uint32_t mask,
                 QueryTriggerInteraction triggers, RaycastHit* hit);
    /// Physics::RaycastFan: the distances into `distances`, the number of hits returned.
    int RaycastFan(const Vector3& origin, std::span<const Vector3> directions, float maxDistance,
                   std::uint32_t mask, QueryTriggerInteraction triggers, std::span<float> distances);
    int OverlapSphere(const Vector3& centre, float radius, std::uint32_t mask,
                      QueryTriggerInteraction triggers, std::vector<Collider*>& results);

    btCollisionWorld& collisionWorld() { return *collisionWorld_; }
    int colliderCount() const { return static_cast<int>(bodies_.size()); }
    int movingCount() const { return static_cast<int>(awake_.size()); }
    /// Colliders that the rays find in the resting trees.
    int restingCount() const;

private:
    struct Pair {
        ColliderBody* a;
        ColliderBody* b;
        std::uint64_t sa, sb; ///< serials, sa < sb
        bool enteredA = false, enteredB = false;
    };
    enum class Message { Enter, Stay, Exit };
    struct Event {
        Message message;
        std::uint64_t sa, sb;
        Ref<Collider> a, b; ///< for exits, whose pair record is gone
        bool toA = true, toB = true;
    };

    bool Sync(ColliderBody& b);
    void Place(ColliderBody& b);
    void BuildShape(ColliderBody& b);
    void Wake(ColliderBody& b);
    void Rest(ColliderBody& b);
    void FindRigidbody(ColliderBody& b, const Rigidbody* leaving);
    bool Reports(const ColliderBody& a, const ColliderBody& b) const;
    void Unlink(ColliderBody& b, bool sendExits);

    // --- trigger bookkeeping ---
    void FindTriggerPairs();
    Pair* FindPair(std::uint64_t sa, std::uint64_t sb);
    void Drain();
    void Send(Message message, Collider& self, Collider& other);
    void SendTo(GameObject& go, Message message, Collider& other);

    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btOverlapFilterCallback> pairFilter_;
    std::unique_ptr<btCollisionWorld> collisionWorld_;

    std::vector<ColliderBody*> bodies_; ///< every collider in the world
    std::vector<ColliderBody*> awake_;  ///< the ones looked at before every query
    std::uint64_t wakes_ = 0;           ///< colliders that joined `awake_` so far
    // What SyncMoving last looked at: with no transform change and no new waker since, it has nothing to do.
    std::uint64_t syncedChanges_ = ~std::uint64_t{0};
    std::uint64_t syncedWakes_ = ~std::uint64_t{0};
    std::uint64_t fixedSteps_ = 0;
    std::uint64_t nextSerial_ = 1;

    std::vector<Pair> pairs_, found_; ///< sorted by (sa, sb)
    std::vector<Event> events_;
    std::vector<Component*> receivers_;
    bool draining_ = false;

    /// The rays' own trees, two per layer: a ray walks only the layers of its mask, so a cone's rays
    /// among two hundred students see the walls' trees and nothing else. The colliders at rest sit in a
    /// flat four-way tree, rebuilt when some have come to rest; the others (moved lately, or changed)
    /// in Bullet's dynamic tree. Bullet's broadphase serves the trigger pairs and the sphere overlaps.
    std::array<btDbvt, 32> rayTrees_;
    std::array<int, 32> rayTreeInserts_{}; ///< leaves inserted since the tree was last rebuilt
    std::array<RayTree, 32> restingTrees_;
    std::array<bool, 32> settling_{};              ///< colliders at rest wait in the dynamic tree
    std::array<std::uint64_t, 32> restingBuilt_{}; ///< fixed step of the last build
    void TendRayTrees();
    void BuildRestingTree(int layer);
    std::uint64_t layersSeen_ = 0; ///< GameObjectLayer::changeCount() when the trees last matched
    void Plant(ColliderBody& b);   ///< into the dynamic tree of its object's layer, or up to date there
    void Uproot(ColliderBody& b);
    void ReplantChangedLayers();
    void CastRay(RayQuery& ray, std::uint32_t mask);
    void CastFan(std::size_t begin, std::size_t end, float length, std::uint32_t mask, bool triggers,
                 std::span<float> distances, float missed, int& hits);

    btSphereShape querySphere_{1.f};
    std::vector<std::pair<const btDbvtNode*, btScalar>> rayStack_;
    btAlignedObjectArray<const btDbvtNode*> queryStack_;
    std::vector<ColliderBody*> building_;
    // A fan's rays and what its box meets.
    btVector3 fanOrigin_;
    std::vector<btVector3> fanDirections_; ///< unit, or zero for a ray that goes nowhere
    RayFan fan_;
    std::vector<const ColliderBody*> fanBodies_;
};

} // namespace hp::detail
