// The rays' four-way tree of resting colliders, the exact shape tests and the four-wide box tests.

#include "platform/physics/detail/RayTree.h"

#include "platform/physics/detail/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hp::detail {
namespace {

// --- four floats at once ---
// SSE2 is there on every x86-64; the plain version is for other targets and does the same operations in the
// same order (min and max pick as minps and maxps do), so distances agree to the bit.

#if defined(__SSE2__)
struct F4 {
    __m128 v;
};
inline F4 Load(const float* p) { return {_mm_load_ps(p)}; }
inline F4 Splat(float x) { return {_mm_set1_ps(x)}; }
inline F4 operator-(F4 a, F4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline F4 operator*(F4 a, F4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline F4 Min(F4 a, F4 b) { return {_mm_min_ps(a.v, b.v)}; }
inline F4 Max(F4 a, F4 b) { return {_mm_max_ps(a.v, b.v)}; }
/// Bit i set where a[i] <= b[i].
inline int LessEqual(F4 a, F4 b) { return _mm_movemask_ps(_mm_cmple_ps(a.v, b.v)); }
inline void Store(float* p, F4 a) { _mm_store_ps(p, a.v); }
#else
struct F4 {
    float v[4];
};
inline F4 Load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline F4 Splat(float x) { return {{x, x, x, x}}; }
template <class Op> inline F4 Each(F4 a, F4 b, Op op) {
    return {{op(a.v[0], b.v[0]), op(a.v[1], b.v[1]), op(a.v[2], b.v[2]), op(a.v[3], b.v[3])}};
}
inline F4 operator-(F4 a, F4 b) {
    return Each(a, b, [](float x, float y) { return x - y; });
}
inline F4 operator*(F4 a, F4 b) {
    return Each(a, b, [](float x, float y) { return x * y; });
}
inline F4 Min(F4 a, F4 b) {
    return Each(a, b, [](float x, float y) { return x < y ? x : y; });
}
inline F4 Max(F4 a, F4 b) {
    return Each(a, b, [](float x, float y) { return x > y ? x : y; });
}
inline int LessEqual(F4 a, F4 b) {
    int m = 0;
    for (int i = 0; i < 4; ++i)
        m |= (a.v[i] <= b.v[i]) << i;
    return m;
}
inline void Store(float* p, F4 a) {
    for (int i = 0; i < 4; ++i)
        p[i] = a.v[i];
}
#endif

/// The ray as four copies, for testing four boxes at once.
struct Lanes {
    explicit Lanes(const RayQuery& r)
        : o{Splat(r.from.x()), Splat(r.from.y()), Splat(r.from.z())},
          inv{Splat(r.inverse[0]), Splat(r.inverse[1]), Splat(r.inverse[2])}, sign{r.sign[0], r.sign[1],
                                                                                   r.sign[2]} {}
    F4 o[3], inv[3];
    int sign[3];
};

#if defined(__GNUC__)
#define HP_HOT_INLINE [[gnu::always_inline]] inline // the walk's inner steps, which GCC would keep apart
#else
#define HP_HOT_INLINE inline
#endif

/// One axis of Slabs.
template <int Flat, bool Measured, int A>
HP_HOT_INLINE void Slab(const Lanes& l, const float (&b)[6][4], const float (&m)[6][4], F4& enter, F4& leave,
                        int& inside) {
    if constexpr ((Flat >> A) & 1) {
        inside &= LessEqual(Load(b[2 * A]), l.o[A]) & LessEqual(l.o[A], Load(b[2 * A + 1]));
    } else {
        const float* nearPlane = m[2 * A + l.sign[A]];
        const float* farPlane = m[2 * A + 1 - l.sign[A]];
        const F4 n = (Measured ? Load(nearPlane) : Load(nearPlane) - l.o[A]) * l.inv[A];
        const F4 f = (Measured ? Load(farPlane) : Load(farPlane) - l.o[A]) * l.inv[A];
        if constexpr ((Flat & ((1 << A) - 1)) == (1 << A) - 1) { // the first axis that is not flat
            enter = n, leave = f;
        } else {
            enter = Max(enter, n), leave = Min(leave, f);
        }
    }
}

/// Where the ray enters and leaves each of four boxes (near and far planes by the signs of its direction),
/// and the boxes whose slabs along the ray's flat axes hold it: a ray level with a face runs inside that
/// slab. `Flat` holds the flat axes (RayQuery::flat), known when compiled, so that a level sight ray runs
/// without a branch per box. With `Measured`, `m` holds the boxes less the ray's origin (a fan's leaves);
/// otherwise `m` is `b`.
template <int Flat, bool Measured>
HP_HOT_INLINE int Slabs(const Lanes& l, const float (&b)[6][4], const float (&m)[6][4], F4& enter,
                        F4& leave) {
    int inside = 0xF;
    Slab<Flat, Measured, 0>(l, b, m, enter, leave, inside);
    Slab<Flat, Measured, 1>(l, b, m, enter, leave, inside);
    Slab<Flat, Measured, 2>(l, b, m, enter, leave, inside);
    return inside;
}

/// Calls `f` with the ray's flat axes as a constant.
template <class F> inline void WithFlat(int flat, F&& f) {
    switch (flat) {
    case 0:
        return f(std::integral_constant<int, 0>{});
    case 1:
        return f(std::integral_constant<int, 1>{});
    case 2:
        return f(std::integral_constant<int, 2>{});
    case 3:
        return f(std::integral_constant<int, 3>{});
    case 4:
        return f(std::integral_constant<int, 4>{});
    case 5:
        return f(std::integral_constant<int, 5>{});
    default:
        return f(std::integral_constant<int, 6>{}); // a unit direction has a component that is not zero
    }
}

constexpr float kBlank = FLT_MAX; ///< a blank lane's box runs from +kBlank to -kBlank: no ray meets it
constexpr int kSplitBins = 16;
constexpr int kMedianDepth = 48; ///< below this depth splits halve, so the depth stays within the stack

void BlankLane(float (&b)[6][4], int lane) {
    for (int a = 0; a < 3; ++a) {
        b[2 * a][lane] = kBlank;
        b[2 * a + 1][lane] = -kBlank;
    }
}

float Area(const float lo[3], const float hi[3]) {
    const float x = hi[0] - lo[0], y = hi[1] - lo[1], z = hi[2] - lo[2];
    return x * y + y * z + z * x;
}

/// A rotation that only swaps or flips axes (a wall turned by 90 degrees): its box is the shape.
bool AxisAligned(const btMatrix3x3& r, int (&column)[3]) {
    for (int i = 0; i < 3; ++i) {
        column[i] = -1;
        for (int j = 0; j < 3; ++j) {
            const float v = std::abs(r[i][j]);
            if (v > 1.f - 1e-6f) {
                if (column[i] >= 0) return false;
                column[i] = j;
            } else if (v > 1e-6f) {
                return false;
            }
        }
        if (column[i] < 0) return false;
    }
    return true;
}

} // namespace

// --- the exact shape tests ---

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
        n = (o + v * t).normalized(); // not "/ r": the hit point lies on the sphere only to float precision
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
        n = (p - onAxis(p)).normalized();
        break;
    }
    }
    normal = basis * n;
    return true;
}

RayQuery::RayQuery(const btVector3& origin, const btVector3& direction, float length, bool seeTriggers)
    : from(origin), dir(direction), best(length), triggers(seeTriggers) {
    // A huge factor for a zero component (the dynamic tree's boxes take it so; the resting tree asks whether
    // the ray lies inside that slab).
#if defined(__SSE2__)
    const __m128 d = _mm_setr_ps(direction.x(), direction.y(), direction.z(), 1.f);
    const __m128 zero = _mm_cmpeq_ps(d, _mm_setzero_ps());
    const __m128 inv = _mm_div_ps(_mm_set1_ps(1.f),
                                  _mm_or_ps(_mm_and_ps(zero, _mm_set1_ps(1e-30f)), _mm_andnot_ps(zero, d)));
    alignas(16) float out[4];
    _mm_store_ps(out, inv);
    flat = _mm_movemask_ps(zero) & 7;
    for (int i = 0; i < 3; ++i) {
        inverse[i] = out[i];
        sign[i] = out[i] < 0;
    }
#else
    for (int i = 0; i < 3; ++i) {
        inverse[i] = 1 / (direction[i] == 0 ? 1e-30f : direction[i]);
        sign[i] = inverse[i] < 0;
        if (direction[i] == 0) flat |= 1 << i;
    }
#endif
}

void RayQuery::Test(const ColliderBody& body) {
    if (body.trigger && !triggers) return;
    btScalar t = 0;
    btVector3 n(0, 0, 0);
    if (RayEnters(body, from, dir, best, t, n)) {
        best = t;
        normal = n;
        hit = &body;
        hitLeaf = nullptr;
    }
}

btVector3 RayQuery::HitNormal() const {
    if (!hitLeaf) return normal;
    // The face of the box is the slab the ray entered last.
    int face = 0;
    float latest = -FLT_MAX;
    for (int a = 0; a < 3; ++a) {
        if ((flat >> a) & 1) continue;
        const float t = (hitLeaf->bounds[2 * a + sign[a]][hitLane] - from[a]) * inverse[a];
        if (t > latest) latest = t, face = a;
    }
    btVector3 n(0, 0, 0);
    n[face] = sign[face] ? 1 : -1;
    return n;
}

// --- leaves ---

namespace {

/// The ray's hits among a leaf's lanes whose boxes it meets (`candidates`, entered at `at`).
void Resolve(const RayLeaf& leaf, int candidates, const float* at, RayQuery& ray) {
    if (!ray.triggers) candidates &= ~leaf.triggers;
    for (; candidates; candidates &= candidates - 1) {
        const int lane = __builtin_ctz(static_cast<unsigned>(candidates));
        if (!((leaf.boxes >> lane) & 1)) {
            ray.Test(*leaf.body[lane]);
            continue;
        }
        if (at[lane] > ray.best) continue;
        ray.best = at[lane];
        ray.hit = leaf.body[lane];
        ray.hitLeaf = &leaf;
        ray.hitLane = lane;
    }
}

/// Which lanes the ray may hit: a box where the ray enters it ahead of the origin and before the best hit,
/// another shape where its box lies (partly) ahead.
HP_HOT_INLINE int Candidates(const RayLeaf& leaf, int inside, F4 enter, F4 leave, float best) {
    const int met = inside & LessEqual(enter, leave) & LessEqual(enter, Splat(best));
    const F4 zero = Splat(0.f);
    return (met & LessEqual(zero, enter) & leaf.boxes) | (met & LessEqual(zero, leave) & leaf.shapes);
}

template <int Flat> HP_HOT_INLINE void CastLeaf(const RayLeaf& leaf, const Lanes& lanes, RayQuery& ray) {
    F4 enter, leave;
    const int inside = Slabs<Flat, false>(lanes, leaf.bounds, leaf.bounds, enter, leave);
    const int candidates = Candidates(leaf, inside, enter, leave, ray.best);
    if (!candidates) return;
    alignas(16) float at[4];
    Store(at, enter);
    Resolve(leaf, candidates, at, ray);
}

} // namespace

void RayLeaf::Cast(RayQuery& ray) const {
    const Lanes lanes(ray);
    WithFlat(ray.flat, [&](auto flat) { CastLeaf<decltype(flat)::value>(*this, lanes, ray); });
}

void RayFan::Prepare(const btVector3& origin) {
    ready_.resize(leaves.size());
    const F4 o[3] = {Splat(origin.x()), Splat(origin.y()), Splat(origin.z())};
    for (std::size_t i = 0; i < leaves.size(); ++i)
        for (int k = 0; k < 6; ++k)
            Store(ready_[i].rel[k], Load(leaves[i]->bounds[k]) - o[k / 2]);
}

void RayFan::Cast(RayQuery& ray) const {
    // The leaves' boxes were measured from the fan's origin once; the same subtractions Slabs does, so the
    // same distances as the ray's own walk.
    const Lanes lanes(ray);
    WithFlat(ray.flat, [&](auto flatAxes) {
        constexpr int Flat = decltype(flatAxes)::value;
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            const RayLeaf& leaf = *leaves[i];
            F4 enter, leave;
            const int inside = Slabs<Flat, true>(lanes, leaf.bounds, ready_[i].rel, enter, leave);
            const int candidates = Candidates(leaf, inside, enter, leave, ray.best);
            if (!candidates) continue;
            alignas(16) float at[4];
            Store(at, enter);
            Resolve(leaf, candidates, at, ray);
        }
    });
}

// --- the tree ---

void RayTree::Build(std::span<ColliderBody* const> bodies) {
    nodes_.clear();
    leaves_.clear();
    root_ = kNone;
    live_ = static_cast<int>(bodies.size());
    if (bodies.empty()) return;
    // The items of the last build keep their room: a rebuild of a settled world allocates nothing.
    std::vector<Item>& items = items_;
    items.clear();
    items.reserve(bodies.size());
    for (ColliderBody* b : bodies) {
        Item item{};
        item.body = b;
        const btTransform& pose = b->object.getWorldTransform();
        int column[3];
        if (b->kind == ColliderBody::Kind::Box && AxisAligned(pose.getBasis(), column)) {
            item.box = true;
            for (int a = 0; a < 3; ++a) {
                item.lo[a] = pose.getOrigin()[a] - b->half[column[a]];
                item.hi[a] = pose.getOrigin()[a] + b->half[column[a]];
            }
        } else {
            btVector3 lo, hi;
            b->object.getCollisionShape()->getAabb(pose, lo, hi);
            for (int a = 0; a < 3; ++a) {
                item.lo[a] = lo[a] - kRayTreeRoom;
                item.hi[a] = hi[a] + kRayTreeRoom;
            }
        }
        for (int a = 0; a < 3; ++a)
            item.centre[a] = 0.5f * (item.lo[a] + item.hi[a]);
        items.push_back(item);
    }
    nodes_.reserve(items.size() / 2 + 1);
    leaves_.reserve(items.size() / 2 + 1);
    root_ = items.size() <= 4 ? MakeLeaf(items, 0, items.size()) : BuildNode(items, 0, items.size(), 0);
}

std::int32_t RayTree::MakeLeaf(std::vector<Item>& items, std::size_t begin, std::size_t end) {
    const auto index = static_cast<std::int32_t>(leaves_.size());
    RayLeaf& leaf = leaves_.emplace_back();
    for (int lane = 0; lane < 4; ++lane) {
        leaf.body[lane] = nullptr;
        BlankLane(leaf.bounds, lane);
    }
    for (std::size_t i = begin; i < end; ++i) {
        const int lane = static_cast<int>(i - begin);
        const Item& item = items[i];
        for (int a = 0; a < 3; ++a) {
            leaf.bounds[2 * a][lane] = item.lo[a];
            leaf.bounds[2 * a + 1][lane] = item.hi[a];
        }
        leaf.body[lane] = item.body;
        const auto bit = static_cast<std::uint8_t>(1u << lane);
        (item.box ? leaf.boxes : leaf.shapes) |= bit;
        if (item.body->trigger) leaf.triggers |= bit;
        item.body->rayTreeLeaf = index;
        item.body->rayTreeLane = lane;
    }
    return ~index;
}

std::int32_t RayTree::BuildNode(std::vector<Item>& items, std::size_t begin, std::size_t end, int depth) {
    // Split the range in two, then the widest part again, until there are four (or nothing to split).
    struct Part {
        std::size_t begin, end;
        float lo[3], hi[3];
    };
    auto bound = [&](std::size_t b, std::size_t e) {
        Part p{b, e, {FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
        for (std::size_t i = b; i < e; ++i)
            for (int a = 0; a < 3; ++a) {
                p.lo[a] = std::min(p.lo[a], items[i].lo[a]);
                p.hi[a] = std::max(p.hi[a], items[i].hi[a]);
            }
        return p;
    };
    std::array<Part, 4> parts{};
    int count = 1;
    parts[0] = bound(begin, end);
    while (count < 4) {
        int widest = -1;
        bool widestBig = false;
        float widestArea = -1.f;
        for (int i = 0; i < count; ++i) {
            const std::size_t n = parts[i].end - parts[i].begin;
            // Ranges too big for a leaf go first; a leaf of four costs as much as one of a single shape.
            const bool big = n > 4;
            const float area = Area(parts[i].lo, parts[i].hi);
            if (n > 1 && (big > widestBig || (big == widestBig && area > widestArea)))
                widest = i, widestBig = big, widestArea = area;
        }
        if (widest < 0) break;
        const Part p = parts[widest];
        const std::size_t mid = Split(items, p.begin, p.end, depth);
        parts[widest] = bound(p.begin, mid);
        parts[count++] = bound(mid, p.end);
    }
    const auto index = static_cast<std::int32_t>(nodes_.size());
    nodes_.emplace_back();
    for (int i = 0; i < 4; ++i) {
        std::int32_t child = kNone;
        if (i < count) {
            const Part& p = parts[i];
            child = p.end - p.begin <= 4 ? MakeLeaf(items, p.begin, p.end)
                                         : BuildNode(items, p.begin, p.end, depth + 1);
        }
        Node& node = nodes_[static_cast<std::size_t>(index)]; // the vector may have grown
        node.child[i] = child;
        for (int a = 0; a < 3; ++a) {
            node.bounds[2 * a][i] = i < count ? parts[i].lo[a] : kBlank;
            node.bounds[2 * a + 1][i] = i < count ? parts[i].hi[a] : -kBlank;
        }
    }
    return index;
}

std::size_t RayTree::Split(std::vector<Item>& items, std::size_t begin, std::size_t end, int depth) const {
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (std::size_t i = begin; i < end; ++i)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], items[i].centre[a]);
            hi[a] = std::max(hi[a], items[i].centre[a]);
        }
    int longest = 0;
    for (int a = 1; a < 3; ++a)
        if (hi[a] - lo[a] > hi[longest] - lo[longest]) longest = a;
    auto halves = [&](int axis) {
        const std::size_t mid = begin + (end - begin) / 2;
        std::nth_element(items.begin() + static_cast<std::ptrdiff_t>(begin),
                         items.begin() + static_cast<std::ptrdiff_t>(mid),
                         items.begin() + static_cast<std::ptrdiff_t>(end),
                         [axis](const Item& x, const Item& y) { return x.centre[axis] < y.centre[axis]; });
        return mid;
    };
    if (depth >= kMedianDepth || !(hi[longest] > lo[longest])) return halves(longest);

    // Binned surface area heuristic over the centres, on every axis.
    float bestCost = FLT_MAX;
    int bestAxis = -1, bestBin = 0;
    for (int a = 0; a < 3; ++a) {
        if (!(hi[a] > lo[a])) continue;
        const float scale = kSplitBins / (hi[a] - lo[a]);
        struct Bin {
            float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
            int count = 0;
        };
        std::array<Bin, kSplitBins> bins{};
        for (std::size_t i = begin; i < end; ++i) {
            const int k = std::min(kSplitBins - 1, static_cast<int>((items[i].centre[a] - lo[a]) * scale));
            Bin& bin = bins[static_cast<std::size_t>(k)];
            ++bin.count;
            for (int c = 0; c < 3; ++c) {
                bin.lo[c] = std::min(bin.lo[c], items[i].lo[c]);
                bin.hi[c] = std::max(bin.hi[c], items[i].hi[c]);
            }
        }
        // Sweep from the right for the right side's areas, then from the left.
        std::array<float, kSplitBins> rightArea{};
        Bin right;
        for (int k = kSplitBins - 1; k > 0; --k) {
            const Bin& bin = bins[static_cast<std::size_t>(k)];
            right.count += bin.count;
            for (int c = 0; c < 3; ++c) {
                right.lo[c] = std::min(right.lo[c], bin.lo[c]);
                right.hi[c] = std::max(right.hi[c], bin.hi[c]);
            }
            rightArea[static_cast<std::size_t>(k)] =
                right.count ? Area(right.lo, right.hi) * right.count : 0.f;
        }
        Bin left;
        for (int k = 0; k < kSplitBins - 1; ++k) {
            const Bin& bin = bins[static_cast<std::size_t>(k)];
            left.count += bin.count;
            for (int c = 0; c < 3; ++c) {
                left.lo[c] = std::min(left.lo[c], bin.lo[c]);
                left.hi[c] = std::max(left.hi[c], bin.hi[c]);
            }
            const int rightCount = static_cast<int>(end - begin) - left.count;
            if (!left.count || !rightCount) continue;
            const float cost =
                Area(left.lo, left.hi) * left.count + rightArea[static_cast<std::size_t>(k + 1)];
            if (cost < bestCost) bestCost = cost, bestAxis = a, bestBin = k;
        }
    }
    if (bestAxis < 0) return halves(longest);
    const float scale = kSplitBins / (hi[bestAxis] - lo[bestAxis]);
    const float from = lo[bestAxis];
    const auto middle = std::partition(
        items.begin() + static_cast<std::ptrdiff_t>(begin), items.begin() + static_cast<std::ptrdiff_t>(end),
        [&](const Item& item) {
            return std::min(kSplitBins - 1, static_cast<int>((item.centre[bestAxis] - from) * scale)) <=
                   bestBin;
        });
    const auto mid = static_cast<std::size_t>(middle - items.begin());
    return mid == begin || mid == end ? halves(longest) : mid;
}

void RayTree::Remove(ColliderBody& body) {
    if (body.rayTreeLeaf < 0) return;
    RayLeaf& leaf = leaves_[static_cast<std::size_t>(body.rayTreeLeaf)];
    const int lane = body.rayTreeLane;
    BlankLane(leaf.bounds, lane);
    leaf.body[lane] = nullptr;
    const auto keep = static_cast<std::uint8_t>(~(1u << lane));
    leaf.boxes &= keep, leaf.shapes &= keep, leaf.triggers &= keep;
    body.rayTreeLeaf = body.rayTreeLane = -1;
    --live_;
}

void RayTree::SetTrigger(const ColliderBody& body) {
    if (body.rayTreeLeaf < 0) return;
    RayLeaf& leaf = leaves_[static_cast<std::size_t>(body.rayTreeLeaf)];
    const auto bit = static_cast<std::uint8_t>(1u << body.rayTreeLane);
    leaf.triggers = static_cast<std::uint8_t>(body.trigger ? leaf.triggers | bit : leaf.triggers & ~bit);
}

void RayTree::Cast(RayQuery& ray) const {
    if (root_ == kNone) return;
    WithFlat(ray.flat, [&](auto flat) { Walk<decltype(flat)::value>(ray); });
}

template <int Flat> void RayTree::Walk(RayQuery& ray) const {
    const Lanes lanes(ray);
    const F4 zero = Splat(0.f);
    struct Entry {
        std::int32_t node;
        float at;
    };
    Entry stack[kStack];
    int top = 0;
    std::int32_t id = root_;
    while (true) {
        if (id < 0) {
            CastLeaf<Flat>(leaves_[static_cast<std::size_t>(~id)], lanes, ray);
        } else {
            const Node& node = nodes_[static_cast<std::size_t>(id)];
            F4 enter, leave;
            const int inside = Slabs<Flat, false>(lanes, node.bounds, node.bounds, enter, leave);
            enter = Max(enter, zero);
            leave = Min(leave, Splat(ray.best));
            int met = inside & LessEqual(enter, leave);
            if (met) {
                alignas(16) float at[4];
                Store(at, enter);
                // The nearest child next, the others onto the stack farthest first.
                const int first = __builtin_ctz(static_cast<unsigned>(met));
                met &= met - 1;
                if (!met) {
                    id = node.child[first];
                    continue;
                }
                Entry found[4];
                int n = 0;
                found[n++] = {node.child[first], at[first]};
                for (; met; met &= met - 1) {
                    const int i = __builtin_ctz(static_cast<unsigned>(met));
                    const Entry x{node.child[i], at[i]};
                    int k = n++;
                    for (; k > 0 && found[k - 1].at < x.at; --k)
                        found[k] = found[k - 1];
                    found[k] = x;
                }
                for (int i = 0; i < n - 1; ++i)
                    stack[top++] = found[i];
                id = found[n - 1].node;
                continue;
            }
        }
        // The next box off the stack that still begins before the nearest hit.
        while (top > 0 && stack[top - 1].at > ray.best)
            --top;
        if (top == 0) return;
        id = stack[--top].node;
    }
}

bool RayTree::Gather(const float lo[3], const float hi[3], std::vector<const RayLeaf*>& out,
                     std::size_t limit) const {
    if (root_ == kNone) return true;
    if (root_ < 0) {
        if (out.size() >= limit) return false;
        out.push_back(&leaves_[static_cast<std::size_t>(~root_)]);
        return true;
    }
    const F4 lx = Splat(lo[0]), ly = Splat(lo[1]), lz = Splat(lo[2]);
    const F4 hx = Splat(hi[0]), hy = Splat(hi[1]), hz = Splat(hi[2]);
    std::int32_t stack[kStack];
    int top = 0;
    stack[top++] = root_;
    while (top > 0) {
        const Node& node = nodes_[static_cast<std::size_t>(stack[--top])];
        int met = LessEqual(Load(node.bounds[0]), hx) & LessEqual(lx, Load(node.bounds[1])) &
                  LessEqual(Load(node.bounds[2]), hy) & LessEqual(ly, Load(node.bounds[3])) &
                  LessEqual(Load(node.bounds[4]), hz) & LessEqual(lz, Load(node.bounds[5]));
        for (; met; met &= met - 1) {
            const std::int32_t child = node.child[__builtin_ctz(static_cast<unsigned>(met))];
            if (child >= 0) {
                stack[top++] = child;
                continue;
            }
            if (out.size() >= limit) return false;
            out.push_back(&leaves_[static_cast<std::size_t>(~child)]);
        }
    }
    return true;
}

} // namespace hp::detail
