// The sight-and-cones ray workload: 40 or 200 watchers in a 100 m square of 10 m rooms (441 static boxes),
// each with a sight tick every 0.025 s and a cone refresh (two fans of 61 rays) every 0.1 s, for 600 frames
// after 60 of warm-up. The scene is drawn from its fixed xorshift sequence, so any other caster that
// follows the same rules casts the same rays and must get the same counts (kExpected).
//
// Cast by the engine (one Physics::Raycast per ray, and the cones through Physics::RaycastFan) and, when
// Embree 3 is installed, by Embree on a triangle scene of the same boxes (rtcIntersect1, and the fans as
// rtcIntersect8 packets). Every caster's distances are checked against an exact double-precision slab test.
// Counters read by FrameBench's FigureReporter: sight_workload_us_per_ray, ray_vs_embree, fan_vs_embree8
// (for 200 watchers; the same with _40 for 40).

#include "platform/object/World.h"
#include "platform/physics/Physics.h"

#include <benchmark/benchmark.h>

#ifdef HALLPASS_HAVE_EMBREE
#include <embree3/rtcore.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

/// This thread's CPU time, seconds: a busy machine that takes the core away now and then does not count.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// 61 rays spread over the 30 degree cone: ray j points at -15 + 0.5 * j degrees, so ray 0 is at
// -15, ray 30 straight ahead and ray 60 at +15. Changing one of these three numbers alone shifts
// or narrows the fan.
constexpr int kFans = 61;
constexpr double kFirstDeg = -15.0, kStepDeg = 0.5;
constexpr float kFar = 10.f, kNear = 3.f;
constexpr double kEyeHeight = 1.6, kTurnRate = std::numbers::pi / 6.0;
// Seconds. Both periods are longer than a frame of 1/60 s, so a watcher has at most one sight tick
// and one cone refresh in a frame.
constexpr double kSightPeriod = 0.025, kConePeriod = 0.1;
constexpr int kWarmupFrames = 60, kMeasuredFrames = 600;

// Centre and half extents in metres: a box spans c - h to c + h on each axis.
struct Box {
    double c[3], h[3];
};

// Position on the floor in metres, starting turn in radians, and the times in seconds at which its
// first sight tick and first cone refresh fall due. The offsets spread the watchers' work over
// different frames.
struct Watcher {
    double x, z, yaw0, sightOffset, coneOffset;
};

struct Scene {
    std::vector<Box> boxes;
    std::vector<Watcher> watchers;
    std::array<std::array<double, 2>, 4> corpses{};
};

/// The scene as its generator draws it: xorshift32 from 12345, values rounded to the places it writes.
Scene MakeScene(int watchers) {
    // The seed must not be zero: xorshift maps zero to zero and would never leave it.
    std::uint32_t x = 12345;
    auto next = [&] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    // A 32-bit value divided by 2^32, so the result is at least 0 and below 1.
    auto unit = [&] { return next() / 4294967296.0; };
    auto index = [&](std::uint32_t n) { return next() % n; };
    auto round = [](double v, double scale) { return std::round(v * scale) / scale; };
    // Keeps a point at least 0.6 m from the centre line of its room's walls, whose half thickness
    // is 0.1 m. Room 3 with u = 0.5 gives 30 + 0.6 + 4.4 = 35.0.
    auto inRoom = [&](std::uint32_t room, double u) { return round(10.0 * room + 0.6 + 8.8 * u, 1e4); };

    Scene s;
    // The floor slab, with its top at y = 0. With the 220 boxes of each wall loop below it makes
    // 441.
    s.boxes.push_back({{50, -0.05, 50}, {50, 0.05, 50}});
    for (int i = 0; i <= 10; ++i) // walls along z, then along x; a 2 m door in the middle of each 10 m
        for (int j = 0; j < 10; ++j)
            for (double at : {10.0 * j + 2.0, 10.0 * j + 8.0})
                s.boxes.push_back({{10.0 * i, 1.5, at}, {0.1, 1.5, 2.0}});
    // Each 10 m of wall is two boxes 4 m long. For j = 0 they are centred at 2 and 8 and span 0 to
    // 4 and 6 to 10, which leaves the door from 4 to 6.
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j < 10; ++j)
            for (double at : {10.0 * j + 2.0, 10.0 * j + 8.0})
                s.boxes.push_back({{at, 1.5, 10.0 * i}, {2.0, 1.5, 0.1}});
    for (auto& corpse : s.corpses) {
        // Each draw moves the one shared sequence on, so the order of these declarations is part
        // of the scene. Swapping two of them, or adding a draw, changes everything placed
        // afterwards.
        const std::uint32_t rx = index(10), rz = index(10);
        const double ux = unit(), uz = unit();
        corpse = {inRoom(rx, ux), inRoom(rz, uz)};
    }
    for (int i = 0; i < watchers; ++i) {
        // Seven draws for each watcher, after those of the corpses. The first 40 watchers of the
        // 200 scene are therefore the same as those of the 40 scene.
        const std::uint32_t rx = index(10), rz = index(10);
        const double ux = unit(), uz = unit(), yaw = unit(), sight = unit(), cone = unit();
        s.watchers.push_back({inRoom(rx, ux), inRoom(rz, uz), round(2.0 * std::numbers::pi * yaw, 1e6),
                              round(0.025 * sight, 1e6), round(0.1 * cone, 1e6)});
    }
    return s;
}

// Totals of the measured frames alone. `rays` is sightRays plus 122 for each refresh; farHits and
// nearHits count the fan rays that stopped short of their full length.
struct Counts {
    long rays = 0, ticks = 0, sightRays = 0, seen = 0, refreshes = 0, farHits = 0, nearHits = 0;
    bool operator==(const Counts&) const = default;
};

// 600 frames are 10 s, so 40 watchers make 40 * 400 = 16000 ticks and 40 * 100 = 4000 refreshes;
// 4000 * 122 + 120 sight rays = 488120 rays. Any change to the scene, the periods or the cone
// rules needs new numbers here.
constexpr Counts kExpected40{488120, 16000, 120, 40, 4000, 188878, 59165};
constexpr Counts kExpected200{2440833, 80000, 833, 370, 20000, 957145, 304364};

using Vec = hp::Vector3;

/// What a caster does: one ray's hit distance (or `length` when it hits nothing), and a fan of rays from one
/// origin, each writing its distance the same way.
struct Caster {
    std::function<float(const Vec& origin, const Vec& dir, float length)> ray;
    std::function<void(const Vec& origin, const Vec* dirs, int count, float length, float* out)> fan;
};

/// Runs the 660 frames; with `record`, keeps every measured ray's distance in casting order.
Counts RunWorkload(const Scene& s, const Caster& caster, std::vector<float>* record) {
    // The due times live here and not in the scene, so each run starts from the same offsets and
    // the scene stays const.
    struct State {
        double nextSight, nextCone;
    };
    std::vector<State> states;
    for (const Watcher& w : s.watchers)
        states.push_back({w.sightOffset, w.coneOffset});
    // The cone test compares cosines, which spares an arc cosine: an angle within 15 degrees has a
    // cosine above about 0.966.
    const double cosHalfCone = std::cos(15.0 * std::numbers::pi / 180.0);
    std::array<std::array<double, 2>, kFans> local{}; // (x, z) of each fan ray before the watcher's turn
    for (int j = 0; j < kFans; ++j) {
        const double a = (kFirstDeg + kStepDeg * j) * std::numbers::pi / 180.0;
        // Angle 0 looks along -z, the same convention as the forward vector (fx, fz) below.
        local[j] = {-std::sin(a), -std::cos(a)};
    }
    std::array<Vec, kFans> dirs{};
    std::array<float, kFans> far{}, near{};
    Counts counts;
    // Time is worked out afresh from k, so rounding errors do not pile up over the frames. Warm-up
    // frames run the same casts and move the same due times on, but leave counts and record alone.
    for (int k = 1; k <= kWarmupFrames + kMeasuredFrames; ++k) {
        const bool measured = k > kWarmupFrames;
        const double t = k / 60.0;
        std::array<std::array<double, 3>, 5> targets{};
        // The moving target circles the middle of the square at 20 m. It stands first in the list,
        // so a tick that sees it never tries the corpses.
        targets[0] = {50.0 + 20.0 * std::cos(0.1 * t), 0.5, 50.0 + 20.0 * std::sin(0.1 * t)};
        for (int i = 0; i < 4; ++i)
            targets[i + 1] = {s.corpses[i][0], 0.5, s.corpses[i][1]};
        for (std::size_t wi = 0; wi < s.watchers.size(); ++wi) {
            const Watcher& w = s.watchers[wi];
            State& st = states[wi];
            const double yaw = w.yaw0 + kTurnRate * t;
            const double fx = -std::sin(yaw), fz = -std::cos(yaw);
            const double ex = w.x, ey = kEyeHeight, ez = w.z;
            const Vec eye{static_cast<float>(ex), static_cast<float>(ey), static_cast<float>(ez)};
            while (st.nextSight <= t) {
                // Adds the period to the due time, not to the current time, so a tick served late
                // does not delay those after it. An offset of 0.010 s gives due times 0.010,
                // 0.035, 0.060 and 0.085, served in frames 1, 3, 4 and 6.
                st.nextSight += kSightPeriod;
                if (measured) ++counts.ticks;
                for (const auto& target : targets) {
                    const double dx = target[0] - ex, dz = target[2] - ez, dy = target[1] - ey;
                    const double h = std::sqrt(dx * dx + dz * dz);
                    // The quotient is the cosine of the horizontal angle between forward and
                    // target: 10 degrees off gives 0.985 and passes, 20 degrees gives 0.940 and
                    // fails. `h > 0.0` has to stand before the division.
                    const bool inCone = h < 10.0 && dy < 1.0 && dy > -10.0 && h > 0.0 &&
                                        (fx * dx + fz * dz) / h > cosHalfCone;
                    const bool touching = std::sqrt(h * h + dy * dy) < 1.0;
                    if (!inCone && !touching) continue;
                    // The ray runs level at eye height and is as long as the horizontal distance.
                    // The walls are 3 m high, so a level ray at 1.6 m still meets them.
                    const Vec dir{static_cast<float>(dx / h), 0.f, static_cast<float>(dz / h)};
                    const float length = static_cast<float>(h);
                    const float d = caster.ray(eye, dir, length);
                    // The targets are not boxes in the scene, so anything hit before the full
                    // length is a wall in between. This relies on the caster returning exactly
                    // `length` when it hits nothing.
                    const bool seen = !(d < length);
                    if (measured) {
                        ++counts.sightRays, ++counts.rays;
                        if (seen) ++counts.seen;
                        if (record) record->push_back(d);
                    }
                    // One seen target ends the tick. A caster that wrongly sees or misses a target
                    // thus changes the number of rays cast, which shows up in the counts.
                    if (seen) break;
                }
            }
            while (st.nextCone <= t) {
                st.nextCone += kConePeriod;
                const double c = std::cos(yaw), sn = std::sin(yaw);
                // Turns each local direction by the watcher's yaw, which gives (-sin(a + yaw),
                // -cos(a + yaw)). Ray 30, with a = 0, comes out as the forward vector.
                for (int j = 0; j < kFans; ++j)
                    dirs[j] = {static_cast<float>(local[j][0] * c + local[j][1] * sn), 0.f,
                               static_cast<float>(local[j][1] * c - local[j][0] * sn)};
                // The near fan repeats the far fan's directions with a shorter limit, and is cast
                // in full rather than derived from the far distances.
                caster.fan(eye, dirs.data(), kFans, kFar, far.data());
                caster.fan(eye, dirs.data(), kFans, kNear, near.data());
                if (!measured) continue;
                ++counts.refreshes;
                counts.rays += 2 * kFans;
                for (int j = 0; j < kFans; ++j) {
                    // Each comparison adds 0 or 1. A ray that hits nothing returns exactly the
                    // limit and is not counted.
                    counts.farHits += far[j] < kFar;
                    counts.nearHits += near[j] < kNear;
                }
                if (record) {
                    // The 61 far distances go first, then the 61 near ones. Recorded runs are
                    // compared index by index, so this order must be the same for every caster.
                    record->insert(record->end(), far.begin(), far.end());
                    record->insert(record->end(), near.begin(), near.end());
                }
            }
        }
    }
    return counts;
}

/// A fan cast one ray at a time through the caster's single ray.
void FanOfSingles(const Caster& c, const Vec& origin, const Vec* dirs, int count, float length, float* out) {
    // `out` needs room for `count` values. The caster's own fan is not used, so its fan may be
    // built on this function without recursion.
    for (int i = 0; i < count; ++i)
        out[i] = c.ray(origin, dirs[i], length);
}

// --- the exact test: double-precision slabs over the boxes of the rooms the ray's box touches ---

class ExactCaster {
public:
    // Lists each box under every cell its footprint touches. A wall centred at x = 10 spans 9.9 to
    // 10.1 and goes into the cells on both sides, so a ray in either room finds it.
    explicit ExactCaster(const Scene& s) : boxes_(s.boxes) {
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
            const Box& b = boxes_[i];
            for (int cx = Cell(b.c[0] - b.h[0]); cx <= Cell(b.c[0] + b.h[0]); ++cx)
                for (int cz = Cell(b.c[2] - b.h[2]); cz <= Cell(b.c[2] + b.h[2]); ++cz)
                    cells_[cx * kCells + cz].push_back(static_cast<int>(i));
        }
    }
    // Tries the boxes of every cell in the rectangle around the ray, not just the cells it
    // crosses. A box met twice through two cells does no harm, because only the smallest distance
    // is kept. `d` must have unit length for the result to be in metres.
    float Cast(const Vec& o, const Vec& d, float length) const {
        double best = length;
        const double x1 = o[0] + d[0] * static_cast<double>(length),
                     z1 = o[2] + d[2] * static_cast<double>(length);
        for (int cx = Cell(std::min<double>(o[0], x1)); cx <= Cell(std::max<double>(o[0], x1)); ++cx)
            for (int cz = Cell(std::min<double>(o[2], z1)); cz <= Cell(std::max<double>(o[2], z1)); ++cz)
                for (int i : cells_[cx * kCells + cz])
                    best = std::min(best, Enter(boxes_[i], o, d, best));
        return static_cast<float>(best);
    }

private:
    static constexpr int kCells = 12; // 10 m rooms, one more on each side
    static int Cell(double v) {
        // The shift by one gives coordinates just below 0 a cell of their own: -0.1 goes to 0, 35
        // to 4 and 100.1 to 11. Anything further out is clamped into the border cells.
        return std::clamp(static_cast<int>(std::floor(v / 10.0)) + 1, 0, kCells - 1);
    }
    // Narrows the stretch of the ray that lies inside the box, one axis at a time, and returns
    // `best` unchanged on a miss. A ray along +x from x = 5 towards the wall at x = 10 enters at
    // 9.9 - 5 = 4.9 and leaves at 5.1, so the answer is 4.9.
    static double Enter(const Box& b, const Vec& o, const Vec& d, double best) {
        double t0 = 0.0, t1 = best;
        for (int i = 0; i < 3; ++i) {
            const double lo = b.c[i] - b.h[i], hi = b.c[i] + b.h[i];
            // A ray parallel to the slab would divide by zero, so the origin alone decides. All
            // rays here are level, and this is where the floor drops out: its top is at 0 and the
            // eye at 1.6.
            if (d[i] == 0.f) {
                if (o[i] < lo || o[i] > hi) return best;
                continue;
            }
            double a = (lo - o[i]) / d[i], c = (hi - o[i]) / d[i];
            // With a negative direction the far face comes first, so the two are put in order.
            if (a > c) std::swap(a, c);
            t0 = std::max(t0, a), t1 = std::min(t1, c);
            if (t0 > t1) return best;
        }
        return t0 > 0.0 ? t0 : best; // from inside, no hit
    }
    std::vector<Box> boxes_;
    // Indices into boxes_, by cx * kCells + cz.
    std::array<std::vector<int>, kCells * kCells> cells_;
};

// --- Embree ---

#ifdef HALLPASS_HAVE_EMBREE
class EmbreeCaster {
public:
    explicit EmbreeCaster(const Scene& s) {
        device_ = rtcNewDevice("threads=1");
        scene_ = rtcNewScene(device_);
        RTCGeometry geometry = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
        const auto n = static_cast<unsigned>(s.boxes.size());
        // Embree allocates both buffers and the geometry owns them; they are only filled here. 441
        // boxes take 3528 vertices and 5292 triangles.
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0,
                                                              RTC_FORMAT_FLOAT3, 3 * sizeof(float), 8 * n));
        auto* t = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), 12 * n));
        // Corner k has bit 0 for x, 1 for y, 2 for z; two triangles per face.
        static constexpr unsigned kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                                  {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        for (unsigned b = 0; b < n; ++b) {
            const Box& box = s.boxes[b];
            // Corner 5 is binary 101: +x, -y, +z.
            for (unsigned k = 0; k < 8; ++k)
                for (int a = 0; a < 3; ++a)
                    v[24 * b + 3 * k + a] =
                        static_cast<float>(box.c[a] + ((k >> a) & 1 ? box.h[a] : -box.h[a]));
            for (unsigned f = 0; f < 6; ++f) {
                const unsigned* q = kFaces[f];
                // Splits the face along the diagonal from q[0] to q[2]. This works because kFaces
                // lists the corners in order round the face; in another order the triangles would
                // overlap and leave a gap.
                const unsigned tri[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
                for (int i = 0; i < 6; ++i)
                    t[36 * b + 6 * f + i] = 8 * b + tri[i];
            }
        }
        // The geometry is committed after its buffers are filled, and the scene after the geometry
        // is attached. The scene keeps its own reference, so ours can be released at once.
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(scene_, geometry);
        rtcReleaseGeometry(geometry);
        rtcCommitScene(scene_);
    }
    ~EmbreeCaster() {
        rtcReleaseScene(scene_);
        rtcReleaseDevice(device_);
    }
    // The class owns two raw handles, and a copy would release them a second time.
    EmbreeCaster(const EmbreeCaster&) = delete;
    EmbreeCaster& operator=(const EmbreeCaster&) = delete;

    float Cast(const Vec& o, const Vec& d, float length) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit rh{};
        rh.ray.org_x = o[0], rh.ray.org_y = o[1], rh.ray.org_z = o[2];
        rh.ray.dir_x = d[0], rh.ray.dir_y = d[1], rh.ray.dir_z = d[2];
        rh.ray.tnear = 0.f, rh.ray.tfar = length, rh.ray.mask = ~0u;
        // Embree writes geomID only on a hit, so it must start as invalid for the test below to
        // recognise a miss. On a hit tfar is overwritten with the distance.
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene_, &context, &rh);
        return rh.hit.geomID == RTC_INVALID_GEOMETRY_ID ? length : rh.ray.tfar;
    }
    // Casts the fan in packets of eight. 61 rays make eight packets, the last with five live lanes
    // and three switched off.
    void Fan8(const Vec& o, const Vec* dirs, int count, float length, float* out) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        context.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
        for (int first = 0; first < count; first += 8) {
            alignas(32) RTCRayHit8 rh{};
            alignas(32) int valid[8];
            for (int i = 0; i < 8; ++i) {
                // Idle lanes repeat the last direction, so that nothing is read past the end of
                // `dirs`; `valid` (-1 on, 0 off) keeps them out of the cast.
                const int k = std::min(first + i, count - 1);
                valid[i] = first + i < count ? -1 : 0;
                rh.ray.org_x[i] = o[0], rh.ray.org_y[i] = o[1], rh.ray.org_z[i] = o[2];
                rh.ray.dir_x[i] = dirs[k][0], rh.ray.dir_y[i] = dirs[k][1], rh.ray.dir_z[i] = dirs[k][2];
                rh.ray.tnear[i] = 0.f, rh.ray.tfar[i] = length, rh.ray.mask[i] = ~0u;
                rh.hit.geomID[i] = RTC_INVALID_GEOMETRY_ID;
            }
            rtcIntersect8(valid, scene_, &context, &rh);
            // Stops at `count`, so the idle lanes never write past the end of `out`.
            for (int i = 0; i < 8 && first + i < count; ++i)
                out[first + i] = rh.hit.geomID[i] == RTC_INVALID_GEOMETRY_ID ? length : rh.ray.tfar[i];
        }
    }

private:
    RTCDevice device_ = nullptr;
    RTCScene scene_ = nullptr;
};
#endif

/// The engine's world of the same boxes, on the Default layer, at rest.
void BuildEngineScene(hp::World& world, const Scene& s) {
    for (const Box& b : s.boxes) {
        hp::GameObject& go = world.CreateGameObject("Box");
        go.transform().SetPosition(
            {static_cast<float>(b.c[0]), static_cast<float>(b.c[1]), static_cast<float>(b.c[2])});
        // The collider takes full edge lengths, hence the doubled half extents.
        go.AddComponent<hp::BoxCollider>()->SetSize(
            {static_cast<float>(2 * b.h[0]), static_cast<float>(2 * b.h[1]), static_cast<float>(2 * b.h[2])});
    }
    for (int i = 0; i < 60; ++i)
        world.Step(1.f / 60.f); // the walls come to rest
}

void BM_SightWorkload(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Scene scene = MakeScene(n);
    // Every count other than 40 is held to the numbers for 200, so a new Arg needs its own
    // constants here.
    const Counts& expected = n == 40 ? kExpected40 : kExpected200;
    hp::World world;
    BuildEngineScene(world, scene);
    constexpr hp::LayerMask kMask = 1u; // the boxes' layer alone

    struct Entry {
        const char* name;
        Caster caster;
        std::vector<double> seconds;
    };
    // The order matters: the counters at the end take engine, engine fan, embree and embree8 by
    // index 0 to 3.
    std::vector<Entry> entries;
    Caster engine;
    engine.ray = [&](const Vec& o, const Vec& d, float length) {
        hp::RaycastHit hit;
        return hp::Physics::Raycast(o, d, hit, length, kMask) ? hit.distance : length;
    };
    // Captures `engine` by reference, and the copy in `entries` still refers to this local, which
    // must therefore live until the last run.
    engine.fan = [&](const Vec& o, const Vec* dirs, int count, float length, float* out) {
        FanOfSingles(engine, o, dirs, count, length, out);
    };
    entries.push_back({"engine", engine, {}});
    // Keeps the single ray for the sight ticks and replaces the fan alone.
    Caster engineFan = engine;
    engineFan.fan = [&](const Vec& o, const Vec* dirs, int count, float length, float* out) {
        hp::Physics::RaycastFan(o, {dirs, static_cast<std::size_t>(count)}, length,
                                {out, static_cast<std::size_t>(count)}, kMask);
    };
    entries.push_back({"engine fan", engineFan, {}});
#ifdef HALLPASS_HAVE_EMBREE
    const EmbreeCaster embree(scene);
    Caster embree1;
    embree1.ray = [&](const Vec& o, const Vec& d, float length) { return embree.Cast(o, d, length); };
    embree1.fan = [&](const Vec& o, const Vec* dirs, int count, float length, float* out) {
        FanOfSingles(embree1, o, dirs, count, length, out);
    };
    entries.push_back({"embree", embree1, {}});
    Caster embree8 = embree1;
    embree8.fan = [&](const Vec& o, const Vec* dirs, int count, float length, float* out) {
        embree.Fan8(o, dirs, count, length, out);
    };
    entries.push_back({"embree8", embree8, {}});
#endif

    // Every caster once, untimed: the counts and every distance against the exact test.
    const ExactCaster exact(scene);
    Caster exactCaster;
    exactCaster.ray = [&](const Vec& o, const Vec& d, float length) { return exact.Cast(o, d, length); };
    exactCaster.fan = [&](const Vec& o, const Vec* dirs, int count, float length, float* out) {
        FanOfSingles(exactCaster, o, dirs, count, length, out);
    };
    std::vector<float> truth, got;
    // Checks the scene and the frame rules themselves before any caster is judged, and fills
    // `truth` on the way.
    if (RunWorkload(scene, exactCaster, &truth) != expected)
        return state.SkipWithError("the exact test does not get the workload's counts");
    double worstOff = 0.0;
    for (const Entry& e : entries) {
        got.clear();
        const Counts counts = RunWorkload(scene, e.caster, &got);
        // Equal counts and lengths come first, because only then does index i mean the same ray in
        // both lists.
        if (counts != expected || got.size() != truth.size()) {
            const std::string why = std::string(e.name) +
                                    " gets other counts: " + std::to_string(counts.rays) + " rays, " +
                                    std::to_string(counts.seen) + " seen, " + std::to_string(counts.farHits) +
                                    " far and " + std::to_string(counts.nearHits) + " near hits";
            return state.SkipWithError(why.c_str());
        }
        long off = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const double delta = std::abs(static_cast<double>(got[i]) - truth[i]);
            worstOff = std::max(worstOff, delta);
            off += delta > 1e-3;
        }
        if (off) {
            const std::string why =
                std::string(e.name) + ": " + std::to_string(off) + " rays more than 1 mm off";
            return state.SkipWithError(why.c_str());
        }
    }

    // Five timed runs of each (CPU time), in turn, so that each caster sees the same state of the machine.
    for (auto _ : state) {
        for (int rep = 0; rep < 5; ++rep)
            for (Entry& e : entries) {
                const double t0 = ThreadSeconds();
                // No recording in the timed runs, so storing distances costs nothing.
                // DoNotOptimize keeps the compiler from dropping the otherwise unused result.
                benchmark::DoNotOptimize(RunWorkload(scene, e.caster, nullptr));
                e.seconds.push_back(ThreadSeconds() - t0);
            }
    }
    auto usPerRay = [&](Entry& e) {
        // Sorts the entry's times in place and takes the middle one: index 2 of five, so one or
        // two slow runs do not move the figure.
        std::sort(e.seconds.begin(), e.seconds.end());
        return e.seconds[e.seconds.size() / 2] * 1e6 / static_cast<double>(expected.rays);
    };
    const std::string suffix = n == 200 ? "" : "_" + std::to_string(n);
    const double ours = usPerRay(entries[0]), oursFan = usPerRay(entries[1]);
    state.counters["sight_workload_us_per_ray" + suffix] = ours;
    state.counters["sight_workload_fan_us_per_ray" + suffix] = oursFan;
    state.counters["worst_mm_off"] = worstOff * 1e3;
    // More than two entries means that Embree was built in. A ratio above 1 means the engine is
    // slower: 0.3 us against 0.2 us gives 1.5.
    if (entries.size() > 2) {
        const double single = usPerRay(entries[2]), packets = usPerRay(entries[3]);
        state.counters["embree_us_per_ray" + suffix] = single;
        state.counters["embree8_us_per_ray" + suffix] = packets;
        state.counters["ray_vs_embree" + suffix] = ours / single;
        state.counters["fan_vs_embree8" + suffix] = oursFan / packets;
    }
}
// One iteration is enough because the five repetitions are inside the loop; it also keeps the
// library from calling the function again, with its scene building and checks, to find an
// iteration count.
BENCHMARK(BM_SightWorkload)->Arg(40)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
