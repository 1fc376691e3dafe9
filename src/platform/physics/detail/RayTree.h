#pragma once
// The rays' tree of the colliders at rest on one layer: a flat four-way tree built top-down by surface area,
// whose leaves hold up to four shapes side by side, so that one four-wide box test serves a node and another
// a leaf. Walls never move, and a school is mostly walls: this is where a sight ray spends its time. A
// collider that moves leaves the tree at once (its slot goes blank) for the physics world's dynamic tree,
// and comes back when the tree is next built.
//
// The four-wide tests use SSE2 where the compiler has it and plain floats elsewhere, with the same
// arithmetic, so both give the same distances.

#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <span>
#include <vector>

namespace hp::detail {

struct ColliderBody;

/// The first point where the ray (unit direction `d`) enters the shape of `b`, not beyond `best`; writes its
/// distance and outward normal, in world space. Exact for the three shapes; a ray whose origin is inside a
/// shape does not hit it.
bool RayEnters(const ColliderBody& b, const btVector3& from, const btVector3& d, btScalar best, btScalar& t,
               btVector3& normal);

/// A ray on its way through the trees, keeping the nearest hit.
struct RayQuery {
    RayQuery(const btVector3& origin, const btVector3& direction, float length, bool seeTriggers);

    btVector3 from, dir;
    float inverse[3]; ///< 1 / dir, a large number for a zero component
    int sign[3];      ///< 1 where dir is negative: the far plane of a box is met first
    int flat = 0;     ///< bit a set where dir[a] is zero: the ray runs inside that slab or never meets it
    float best;       ///< the nearest hit so far, or the ray's length
    bool triggers;
    const ColliderBody* hit = nullptr;

    /// The exact test against one collider of the dynamic tree.
    void Test(const ColliderBody& body);
    /// The surface normal at the hit, world space.
    btVector3 HitNormal() const;

    // Where the hit came from: an axis-aligned box of a leaf (the face is found when asked), or a shape
    // whose test gave the normal.
    const struct RayLeaf* hitLeaf = nullptr;
    int hitLane = 0;
    btVector3 normal{0, 0, 0};
};

/// Up to four shapes of a leaf, their boxes side by side: a lane is an axis-aligned box (the test is exact),
/// another shape (its box, grown a little, only says where to look closer) or blank.
struct alignas(16) RayLeaf {
    float bounds[6][4]; ///< min x, max x, min y, max y, min z, max z of each lane
    const ColliderBody* body[4];
    std::uint8_t boxes = 0;    ///< lanes whose box is the shape itself
    std::uint8_t shapes = 0;   ///< lanes to test exactly once their box is met
    std::uint8_t triggers = 0; ///< lanes that are triggers

    /// Tests the ray against the leaf's shapes, keeping the nearest hit in `ray`.
    void Cast(RayQuery& ray) const;
};

/// The leaves that a fan of rays from one origin may hit, measured from that origin once for all its rays.
class RayFan {
public:
    std::vector<const RayLeaf*> leaves;

    /// After the leaves were gathered.
    void Prepare(const btVector3& origin);
    /// Tests one of the fan's rays against every leaf: the same answer as its walk through the trees.
    void Cast(RayQuery& ray) const;

private:
    struct alignas(16) Ready {
        float rel[6][4]; ///< the leaf's bounds less the origin
    };
    std::vector<Ready> ready_;
};

class RayTree {
public:
    /// Rebuilds the tree from these colliders, at rest where they are now; each learns its slot.
    void Build(std::span<ColliderBody* const> bodies);
    /// Blanks the collider's slot: it moved, changed layer or left the world.
    void Remove(ColliderBody& body);
    /// The collider became a trigger or stopped being one.
    void SetTrigger(const ColliderBody& body);

    bool empty() const { return live_ == 0; }
    int size() const { return live_; }

    /// The nearest hit along the ray, if nearer than `ray.best`.
    void Cast(RayQuery& ray) const;
    /// Adds the leaves whose boxes meet the box to `out`; false (with `out` partly filled) as soon as it
    /// would pass `limit`.
    bool Gather(const float lo[3], const float hi[3], std::vector<const RayLeaf*>& out,
                std::size_t limit) const;

private:
    struct alignas(16) Node {
        float bounds[6][4];
        std::int32_t child[4]; ///< an inner node, a leaf (~index) or kNone
    };
    static constexpr std::int32_t kNone = 0x7fffffff;
    static constexpr int kStack = 256; ///< the build keeps the depth under a third of this

    struct Item {
        float lo[3], hi[3], centre[3];
        ColliderBody* body;
        bool box; ///< the shape is its box
    };
    template <int Flat> void Walk(RayQuery& ray) const;
    std::int32_t BuildNode(std::vector<Item>& items, std::size_t begin, std::size_t end, int depth);
    std::int32_t MakeLeaf(std::vector<Item>& items, std::size_t begin, std::size_t end);
    std::size_t Split(std::vector<Item>& items, std::size_t begin, std::size_t end, int depth) const;

    std::vector<Node> nodes_;
    std::vector<RayLeaf> leaves_;
    std::vector<Item> items_; ///< the build's own, kept between builds
    std::int32_t root_ = kNone; ///< a node, or a leaf when the tree is small
    int live_ = 0;
};

} // namespace hp::detail
