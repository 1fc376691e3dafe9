/*
 * Builds a Detour navigation mesh from floors, obstacles and area volumes placed in scenes,
 * answers position queries against it, and walks agents over it with a Detour crowd. A build goes
 * through Gather, which turns components into world-space geometry, then the tile builder, then
 * Install, which creates the mesh, the query and the crowd in that order. BeginBuild and
 * FinishBuild split the same path so that the tile can be made on a worker. Each frame PreUpdate
 * hands agent settings to the crowd, steps it once and copies the results to the transforms. An
 * agent's crowdIndex_ is its slot in the current crowd, or -1 when it has none.
 */
#include "platform/nav/NavMesh.h"

#include "platform/app/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/detail/NavDetour.h"
#include "platform/nav/detail/NavMeshBuild.h"

#include <DetourAlloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <utility>

namespace hp {
namespace {

// The one table of area names; an area's index is its place here, its mask bit 1 << index.
constexpr std::array<std::string_view, 5> kAreaNames = {"Walkable", "Not Walkable", "Jump", "ClassArea",
                                                        "RestrictedArea"};

// Smallest capacity Install asks for; Join makes a larger crowd when the slots run out.
constexpr int kFirstCrowdCapacity = 64;
constexpr int kQueryNodes = 2048;
constexpr float kMaxAgentRadius = 1.f; ///< widest agent the crowd's neighbour grid expects, metres
const float kPlaceExtents[3] = {1.f, 2.f,
                                1.f}; ///< how far an agent may stand off the mesh to join it, metres
const float kTargetExtents[3] = {2.f, 2.f, 2.f}; ///< how far a destination may lie off the mesh, metres
constexpr float kBrakingShare = 0.8f; ///< braking plans with this share of the acceleration, for headroom
constexpr float kRejoinSlack = 0.3f;  ///< an arrived agent pushed this much further away walks back, metres

float Distance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::string ObjectPath(const GameObject& go) {
    std::string path = go.name;
    // Walks up from the object and puts each parent in front, giving a path such as
    // House/Door/Handle.
    for (const Transform* t = go.transform().parent(); t; t = t->parent())
        path = t->gameObject().name + "/" + path;
    return path;
}

Vector3 ToWorld(const Matrix4& m, const Vector3& p) { return Vector3(m * Vector4(p, 1.f)); }

/// The eight corners of a box in an object's frame, in world space.
std::array<Vector3, 8> BoxCorners(const Transform& t, const Vector3& center, const Vector3& size) {
    const Matrix4& m = t.localToWorldMatrix();
    const Vector3 h = size * 0.5f;
    std::array<Vector3, 8> c;
    // Gather's face lists depend on this numbering: corner 5, binary 101, has +x, -y and +z.
    for (int i = 0; i < 8; ++i)
        c[i] = ToWorld(m, center + Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
    return c;
}

/// Convex hull in the horizontal plane (monotone chain), counter-clockwise.
std::vector<Vector2> Hull(std::vector<Vector2> pts) {
    // The chain needs its points from left to right, with ties in x ordered by y.
    std::sort(pts.begin(), pts.end(),
              [](const Vector2& a, const Vector2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (pts.size() < 3) return pts;
    auto cross = [](const Vector2& o, const Vector2& a, const Vector2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Each of the two passes adds a point at most once, so twice the input is room enough.
    std::vector<Vector2> hull(pts.size() * 2);
    std::size_t k = 0;
    for (const Vector2& p : pts) {
        // Drops the last point unless it makes a strict left turn, so repeats and points on a
        // straight edge go too: with (0,0), (1,0), (2,0) the cross product is 0 and (1,0) is
        // removed.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0.f)
            --k;
        hull[k++] = p;
    }
    // The way back, from the second-last point to the first, adds the upper side. The bound lower
    // stops it from removing points of the finished lower side.
    for (std::size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0.f)
            --k;
        hull[k++] = pts[i];
    }
    // The way back ends on the starting point, which is already first in the list.
    hull.resize(k - 1);
    return hull;
}

/// "" for a convex outline with some area; else what is wrong with it.
std::string CheckConvex(const std::vector<Vector2>& outline) {
    const std::size_t n = outline.size();
    float turning = 0.f, area = 0.f;
    int sign = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2 a = outline[i], b = outline[(i + 1) % n], c = outline[(i + 2) % n];
        const Vector2 e0 = b - a, e1 = c - b;
        // The sign tells which way the corner turns. Either direction is accepted as long as all
        // corners agree; nearly straight corners are not counted.
        const float cross = e0.x * e1.y - e0.y * e1.x;
        // These terms add up to twice the signed area, hence the half in the check below.
        area += a.x * b.y - b.x * a.y;
        if (std::abs(cross) > 1e-6f) {
            const int s = cross > 0.f ? 1 : -1;
            if (sign != 0 && s != sign) return "is not convex";
            sign = s;
        }
        // A square turns four times by pi/2, 2 pi in all. A five-pointed star turns 4 pi/5 at each
        // of five corners, 4 pi in all, though each turn has the same sign.
        turning += std::atan2(cross, e0.x * e1.x + e0.y * e1.y);
    }
    if (std::abs(area) * 0.5f < 1e-6f) return "has no area";
    // Turning the same way at every corner but going round twice (a star) is not convex either.
    if (std::abs(std::abs(turning) - 2.f * 3.14159265f) > 1e-2f) return "is not convex";
    return {};
}

template <class T> void Collect(const std::vector<const Scene*>& scenes, std::vector<T*>& out) {
    // The cast also accepts types derived from T. Disabled components are left out, so switching
    // one off removes it from the next build.
    for (const Scene* scene : scenes)
        for (const auto& go : scene->objects())
            for (const auto& c : go->components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled()) out.push_back(t);
}

std::string SourceError(const Component& c, std::string_view what) {
    return "navigation mesh: " + std::string(c.TypeName()) + " on \"" + ObjectPath(c.gameObject()) + "\" " +
           std::string(what);
}

std::string KnownAreas() {
    std::string s;
    for (std::string_view name : kAreaNames)
        s += (s.empty() ? "" : ", ") + std::string(name);
    return s;
}

} // namespace

// --- registration ---

HP_REGISTER(NavFloor) {
    type.Field("center", &NavFloor::center);
    type.Field("size", &NavFloor::size);
}

HP_REGISTER(NavObstacle) {
    type.Field("center", &NavObstacle::center);
    type.Field("size", &NavObstacle::size);
}

HP_REGISTER(NavArea) {
    type.Field("area", &NavArea::area);
    type.Field("center", &NavArea::center);
    type.Field("size", &NavArea::size);
    type.Field("points", &NavArea::points);
    type.Field("height", &NavArea::height);
}

// --- the system ---

NavMesh::NavMesh(World& world) : world_(world), dt_(std::make_unique<Detour>()) { agents_.reserve(256); }

/// A build between BeginBuild and FinishBuild: the worker writes `error` and `tile`, read after `done`.
struct NavMesh::PendingBuild {
    // Held by value, because the worker still reads the settings and geometry after BeginBuild has
    // returned.
    NavMeshBuildSettings settings;
    detail::NavBuildGeometry geometry;
    std::string error;
    detail::NavTileData tile;
    // Stays invalid when no worker was started, which is the case after a gathering error and in
    // the web build.
    std::future<void> done;

    ~PendingBuild() {
        // The worker writes into this object, so it has to end before the tile is freed and the
        // members are destroyed. Dropping a pending build can therefore block.
        if (done.valid()) done.wait();
        dtFree(tile.data); // null once installed
    }
};

NavMesh::~NavMesh() {
    pending_.reset();
    // No agent may keep a pointer to this system or a slot in its crowd once it is gone.
    for (NavMeshAgent* agent : agents_) {
        agent->crowdIndex_ = -1;
        agent->nav_ = nullptr;
    }
}

NavMesh& NavMesh::Of(World& world) {
    // The first call for a world adds the system; later calls find the same one.
    if (auto* nav = world.GetSystem<NavMesh>()) return *nav;
    return world.AddSystem<NavMesh>(world);
}

bool NavMesh::isBuilt() const { return dt_->mesh != nullptr; }
dtNavMesh* NavMesh::detourNavMesh() const { return dt_->mesh.get(); }

int NavMesh::GetAreaFromName(std::string_view name) {
    for (std::size_t i = 0; i < kAreaNames.size(); ++i)
        if (kAreaNames[i] == name) return static_cast<int>(i);
    return -1;
}

std::string_view NavMesh::GetAreaName(int area) {
    return area >= 0 && area < static_cast<int>(kAreaNames.size())
               ? kAreaNames[static_cast<std::size_t>(area)]
               : std::string_view();
}

// --- build ---

std::string NavMesh::Build(Scene& scene, const NavMeshBuildSettings& settings) {
    return Of(scene.world()).BuildFrom({&scene}, settings);
}

std::string NavMesh::Build(World& world, const NavMeshBuildSettings& settings) {
    std::vector<const Scene*> scenes;
    for (const auto& s : world.scenes())
        scenes.push_back(s.get());
    return Of(world).BuildFrom(scenes, settings);
}

void NavMesh::Clear() {
    // The agents stay registered and keep their destinations, so the next crowd can take them in
    // again and send them on.
    for (NavMeshAgent* agent : agents_) {
        agent->crowdIndex_ = -1;
        agent->hasPath_ = agent->arrived_ = false;
    }
    // The crowd and the query hold pointers to the mesh, so the mesh goes last.
    dt_->crowd.reset();
    dt_->query.reset();
    dt_->mesh.reset();
}

std::string NavMesh::BuildFrom(const std::vector<const Scene*>& scenes,
                               const NavMeshBuildSettings& settings) {
    // Waits for a background build that is still running and throws its result away.
    pending_.reset();
    // The old mesh goes before anything is gathered, so a failed build leaves the world without
    // one.
    Clear();
    settings_ = settings;
    detail::NavBuildGeometry geometry;
    if (std::string problem = Gather(scenes, geometry); !problem.empty()) return problem;
    detail::NavTileData tile;
    if (std::string problem = detail::BuildNavTile(geometry, settings, tile); !problem.empty())
        return problem;
    return Install(tile.data, tile.size);
}

void NavMesh::BeginBuild(Scene& scene, const NavMeshBuildSettings& settings) {
    pending_.reset();
    // The worker keeps a reference to this object. It lives on the heap, so its address stays the
    // same when FinishBuild moves the pointer.
    pending_ = std::make_unique<PendingBuild>();
    PendingBuild& build = *pending_;
    build.settings = settings;
    // Gathering reads scene objects and so runs on the calling thread; the worker sees only the
    // copied geometry.
    build.error = Gather({&scene}, build.geometry);
    // The error is kept for FinishBuild to return. With no future, buildDone answers true at once.
    if (!build.error.empty()) return;
#ifdef __EMSCRIPTEN__
    // The web build has no threads (a worker would abort the page): the build runs here and now.
    build.error = detail::BuildNavTile(build.geometry, build.settings, build.tile);
#else
    // Recast keeps no state between builds: the worker has the geometry and its context to itself.
    build.done = std::async(std::launch::async, [&build] {
        build.error = detail::BuildNavTile(build.geometry, build.settings, build.tile);
    });
#endif
}

bool NavMesh::buildDone() const {
    // Also true when no build was begun, so true alone does not mean that a mesh is waiting. The
    // zero timeout polls without blocking.
    return !pending_ || !pending_->done.valid() ||
           pending_->done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::string NavMesh::FinishBuild() {
    if (!pending_) return "navigation mesh: no build was begun";
    // Taking the build out of the member ends the pending state on each path below, errors
    // included.
    std::unique_ptr<PendingBuild> build = std::move(pending_);
    // Blocks until the worker has ended, which makes its results readable here, and passes on an
    // exception it threw.
    if (build->done.valid()) build->done.get();
    // Until this point the old mesh stays in use. It is dropped even when the new build failed.
    Clear();
    settings_ = build->settings;
    if (!build->error.empty()) return build->error;
    // Empties the build's own copy, so that its destructor does not free data that now goes to the
    // mesh.
    const detail::NavTileData tile = std::exchange(build->tile, {});
    return Install(tile.data, tile.size);
}

std::string NavMesh::Gather(const std::vector<const Scene*>& scenes, detail::NavBuildGeometry& geometry) {
    // The first problem found ends gathering and is returned as text. The geometry may be partly
    // filled by then, and callers do not use it.
    std::vector<NavFloor*> floors;
    std::vector<NavObstacle*> obstacles;
    std::vector<NavArea*> areas;
    Collect(scenes, floors);
    Collect(scenes, obstacles);
    Collect(scenes, areas);
    if (floors.empty()) {
        std::string names;
        for (const Scene* s : scenes)
            names += (names.empty() ? "\"" : ", \"") + s->name() + "\"";
        return "navigation mesh: no NavFloor in " + names + "; there is nothing to walk on";
    }

    for (NavFloor* floor : floors) {
        // Written as a negated comparison so that a NaN in x or z is refused as well. A height of
        // 0 is allowed and gives a flat sheet.
        if (!(floor->size.x > 0.f) || !(floor->size.z > 0.f) || floor->size.y < 0.f)
            return SourceError(*floor, "has no area (size x and z must be above 0)");
        const auto c = BoxCorners(floor->transform(), floor->center, floor->size);
        // A mirrored transform turns every face inside out; wind them the other way round.
        const bool mirrored = glm::determinant(glm::mat3(floor->transform().localToWorldMatrix())) < 0.f;
        auto quad = [&](int a, int b, int cc, int d) {
            // The vertex list holds three floats per vertex, so its size divided by 3 is the index
            // of the next one.
            const int base = static_cast<int>(geometry.floorVerts.size() / 3);
            for (int i : {a, b, cc, d})
                geometry.floorVerts.insert(geometry.floorVerts.end(), {c[i].x, c[i].y, c[i].z});
            // Counted from base, the triangles are 0,1,2 and 0,2,3, or 0,2,1 and 0,3,2 for a
            // mirrored object: the same halves, wound the other way.
            const int second = mirrored ? 2 : 1, third = mirrored ? 1 : 2;
            geometry.floorTris.insert(geometry.floorTris.end(), {base, base + second, base + third});
            geometry.floorTris.insert(geometry.floorTris.end(), {base, base + second + 1, base + third + 1});
        };
        // Corner i has +x when bit 0 is set, +y bit 1, +z bit 2. Each face is wound so that Recast sees its
        // outward side: the top faces up (walkable where flat), the rest never count as floor.
        quad(2, 6, 7, 3); // top
        // On a flat floor the bottom would lie in the top and the sides would have no area.
        if (floor->size.y > 0.f) {
            quad(0, 1, 5, 4); // bottom
            quad(0, 2, 3, 1); // -z
            quad(4, 5, 7, 6); // +z
            quad(0, 4, 6, 2); // -x
            quad(1, 3, 7, 5); // +x
        }
    }
    for (NavObstacle* obstacle : obstacles) {
        if (!(obstacle->size.x > 0.f) || !(obstacle->size.y > 0.f) || !(obstacle->size.z > 0.f))
            return SourceError(*obstacle, "has an empty box (every size must be above 0)");
        const auto c = BoxCorners(obstacle->transform(), obstacle->center, obstacle->size);
        // The builder gets an obstacle as an upright prism: its outline seen from above and its
        // height range. A tilted box thus blocks its whole shadow over its full height.
        detail::NavBuildGeometry::Solid solid;
        std::vector<Vector2> pts;
        // Starting from opposite infinities lets the first corner set both limits.
        solid.ymin = INFINITY, solid.ymax = -INFINITY;
        for (const Vector3& p : c) {
            pts.emplace_back(p.x, p.z);
            solid.ymin = std::min(solid.ymin, p.y), solid.ymax = std::max(solid.ymax, p.y);
        }
        // The top and bottom corners of an upright box fall on each other here, leaving four
        // outline points out of eight.
        solid.outline = Hull(std::move(pts));
        geometry.obstacles.push_back(std::move(solid));
    }
    for (NavArea* volume : areas) {
        const int area = GetAreaFromName(volume->area);
        if (area < 0)
            return SourceError(*volume, "names an unknown area \"" + volume->area +
                                            "\" (known: " + KnownAreas() + ")");
        detail::NavBuildGeometry::Volume v;
        v.area = area;
        std::vector<Vector2> outline;
        const Matrix4& m = volume->transform().localToWorldMatrix();
        // A volume without points is a box from center and size; with points it is an outline
        // raised by height.
        if (volume->points.empty()) {
            if (!(volume->size.y > 0.f)) return SourceError(*volume, "has zero height");
            if (!(volume->size.x > 0.f) || !(volume->size.z > 0.f))
                return SourceError(*volume, "has no area");
            const auto c = BoxCorners(volume->transform(), volume->center, volume->size);
            v.hmin = INFINITY, v.hmax = -INFINITY;
            for (const Vector3& p : c)
                v.hmin = std::min(v.hmin, p.y), v.hmax = std::max(v.hmax, p.y);
            // The bottom corners in the order in which they follow each other round the edge.
            // Plain counting order, 0, 1, 4, 5, would cross over itself and fail the convexity
            // check.
            for (int i : {0, 1, 5, 4})
                outline.emplace_back(c[i].x, c[i].z);
        } else {
            if (volume->points.size() < 3)
                return SourceError(*volume, "has " + std::to_string(volume->points.size()) +
                                                " points; a volume needs at least 3");
            if (!(volume->height > 0.f)) return SourceError(*volume, "has zero height");
            // The volume starts at the lowest of its points, so points of uneven height are
            // allowed.
            v.hmin = INFINITY;
            for (const Vector3& p : volume->points) {
                const Vector3 w = ToWorld(m, p);
                outline.emplace_back(w.x, w.z);
                v.hmin = std::min(v.hmin, w.y);
            }
            // The height follows the object's vertical scale, and abs keeps the top above the base
            // when that scale is negative: height 2 at scale -1.5 reaches 3 above the lowest
            // point.
            v.hmax = v.hmin + volume->height * std::abs(volume->transform().lossyScale().y);
        }
        // Checked after the transform, on the outline as it lies in the world.
        if (std::string problem = CheckConvex(outline); !problem.empty())
            return SourceError(*volume, problem);
        // The second outline coordinate is world z, since outlines live in the horizontal plane.
        for (const Vector2& p : outline)
            v.verts.insert(v.verts.end(), {p.x, v.hmin, p.y});
        geometry.volumes.push_back(std::move(v));
    }
    return {};
}

std::string NavMesh::Install(unsigned char* tileData, int tileSize) {
    std::unique_ptr<dtNavMesh, detail::FreeDetour> mesh(dtAllocNavMesh());
    // The flag hands the tile over to the mesh, which frees it when the mesh is destroyed.
    if (!mesh || dtStatusFailed(mesh->init(tileData, tileSize, DT_TILE_FREE_DATA))) {
        if (!mesh) dtFree(tileData);
        return "navigation mesh: Detour refused the built tile";
    }
    // Nothing is stored in dt_ until both objects exist. If the query fails, the new mesh is
    // released here and isBuilt stays false.
    std::unique_ptr<dtNavMeshQuery, detail::FreeDetour> query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes)))
        return "navigation mesh: Detour could not make a query object";
    dt_->mesh = std::move(mesh);
    dt_->query = std::move(query);
    // Comes last because it reads the stored mesh and query. With 10 agents the capacity is 64,
    // with 50 it is 100.
    RecreateCrowd(std::max(kFirstCrowdCapacity, static_cast<int>(agents_.size()) * 2));
    return {};
}

// --- queries ---

bool NavMesh::SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance, int areaMask) {
    World* world = World::CurrentOrNull();
    const NavMesh* nav = world ? world->GetSystem<NavMesh>() : nullptr;
    if (!nav) {
        hit = {};
        return false;
    }
    return nav->Sample(position, hit, maxDistance, areaMask);
}

namespace {
/// Finds the truly nearest point over every polygon the search box touches. Detour's own nearest-polygon
/// search counts a polygon straight below within climb height as at distance 0, which would let a
/// polygon 0.3 m down win over one 0.05 m to the side.
class NearestPoint final : public dtPolyQuery {
public:
    NearestPoint(const dtNavMeshQuery& query, const float* center) : query_(query), center_(center) {}
    // Detour may deliver the polygons in several batches, so the best result is kept in members
    // between calls. On equal distance the first one found stays, and a ref of 0 means nothing was
    // found.
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float p[3];
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], center_, p, nullptr))) continue;
            const float d = Distance(center_, p);
            if (d < best) best = d, ref = refs[i], std::memcpy(point, p, sizeof(point));
        }
    }
    float best = INFINITY;
    dtPolyRef ref = 0;
    float point[3] = {0.f, 0.f, 0.f};

private:
    const dtNavMeshQuery& query_;
    const float* center_;
};
} // namespace

bool NavMesh::Sample(const Vector3& position, NavMeshHit& hit, float maxDistance, int areaMask) const {
    hit = {};
    // The negated comparison refuses NaN along with negative distances.
    if (!dt_->query || !(maxDistance >= 0.f)) return false;
    dtQueryFilter filter;
    // The low 16 bits of the area mask serve as Detour's polygon flags. A polygon passes if it
    // shares a bit with them, so a mask of 0 finds nothing.
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    filter.setExcludeFlags(0);
    const float center[3] = {position.x, position.y, position.z};
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    NearestPoint nearest(*dt_->query, center);
    if (dtStatusFailed(dt_->query->queryPolygons(center, extents, &filter, &nearest)) || !nearest.ref)
        return false;
    // The search box reaches further at its corners than along its axes. With maxDistance 1, a
    // point 0.9 away in both x and y lies inside the box but 1.27 from the centre, and is refused.
    if (nearest.best > maxDistance) return false;
    unsigned char area = 0;
    dt_->mesh->getPolyArea(nearest.ref, &area);
    hit.position = Vector3(nearest.point[0], nearest.point[1], nearest.point[2]);
    hit.distance = nearest.best;
    // The bit for the area index: area 2 gives mask 4.
    hit.mask = 1 << area;
    hit.hit = true;
    return true;
}

bool NavMesh::MoveAlongSurface(const Vector3& start, const Vector3& end, Vector3& reached,
                               int areaMask) const {
    // On each failure below the caller gets the start back unchanged.
    reached = start;
    if (!dt_->query) return false;
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    filter.setExcludeFlags(0);
    const float from[3] = {start.x, start.y, start.z};
    dtPolyRef ref = 0;
    float onMesh[3];
    // The walk needs a polygon to start from, so the start is first moved to the nearest one
    // within the placing range that the mask allows.
    if (dtStatusFailed(dt_->query->findNearestPoly(from, kPlaceExtents, &filter, &ref, onMesh)) || !ref)
        return false;
    // A frame's step crosses a few polygons at most; a longer walk stops at the last one visited, which is
    // short of the goal but never through a wall.
    constexpr int kMaxVisited = 32;
    dtPolyRef visited[kMaxVisited];
    int visitedCount = 0;
    // The goal takes the height of the snapped start; end.y has no influence on the result.
    const float to[3] = {end.x, onMesh[1], end.z};
    float result[3];
    if (dtStatusFailed(dt_->query->moveAlongSurface(ref, onMesh, to, &filter, result, visited, &visitedCount,
                                                    kMaxVisited)) ||
        visitedCount == 0)
        return false;
    // The walk runs in the horizontal plane; the height comes from the polygon it ends on.
    const dtPolyRef last = visited[visitedCount - 1];
    float height = result[1];
    // The height lookup can fail when the point lies just outside the polygon. The nearest point
    // on it then gives the height, and if that fails too the walk's own height stays.
    if (dtStatusFailed(dt_->query->getPolyHeight(last, result, &height))) {
        float closest[3];
        if (dtStatusSucceed(dt_->query->closestPointOnPoly(last, result, closest, nullptr)))
            height = closest[1];
    }
    reached = Vector3(result[0], height, result[2]);
    return true;
}

// --- the crowd ---

void NavMesh::RecreateCrowd(int capacity) {
    // These slots belong to the old crowd. If they were kept, the Leave inside Join would remove
    // whichever agent has that slot in the new one.
    for (NavMeshAgent* agent : agents_) {
        agent->crowdIndex_ = -1;
        agent->hasPath_ = agent->arrived_ = false;
    }
    dt_->crowd.reset();
    // The filters live inside the crowd, so the list of masks starts again with it.
    dt_->filterCount = 0;
    if (!dt_->mesh) return;
    std::unique_ptr<dtCrowd, detail::FreeDetour> crowd(dtAllocCrowd());
    if (!crowd || !crowd->init(capacity, kMaxAgentRadius, dt_->mesh.get())) {
        Log::Error("navigation: Detour could not make a crowd of " + std::to_string(capacity) + " agents");
        return;
    }
    // Medium-quality avoidance: 22 velocity samples per agent and frame.
    dtObstacleAvoidanceParams avoidance;
    // The crowd gives read-only access to its presets, so preset 0 is copied, changed and set
    // again. Join selects the same preset for each agent.
    std::memcpy(&avoidance, crowd->getObstacleAvoidanceParams(0), sizeof(avoidance));
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &avoidance);
    dt_->crowd = std::move(crowd);
    dt_->capacity = capacity;
    // Must be the first filter made: slot 0 is the one FilterFor falls back to when the slots run
    // out.
    FilterFor(AllAreas);
    // Agents join where their transforms stand. Joining clears the path, so those with a
    // destination must ask for it again.
    for (NavMeshAgent* agent : agents_) {
        if (!Join(*agent, agent->transform().position())) continue;
        if (agent->destinationSet_) RequestTarget(*agent);
    }
}

int NavMesh::FilterFor(int areaMask) {
    // Agents whose masks agree in these bits share a filter: 0x10003 and 3 count as the same. A
    // slot is not given back until the crowd is recreated.
    const int flags = areaMask & 0xffff;
    for (int i = 0; i < dt_->filterCount; ++i)
        if (dt_->filterMasks[static_cast<std::size_t>(i)] == flags) return i;
    if (dt_->filterCount == DT_CROWD_MAX_QUERY_FILTER_TYPE) {
        Log::Warning("navigation: more than 16 different area masks; the rest walk on every area");
        return 0;
    }
    const int i = dt_->filterCount++;
    dt_->filterMasks[static_cast<std::size_t>(i)] = flags;
    dtQueryFilter* filter = dt_->crowd->getEditableFilter(i);
    filter->setIncludeFlags(static_cast<unsigned short>(flags));
    filter->setExcludeFlags(0);
    return i;
}

void NavMesh::Register(NavMeshAgent& agent) {
    agents_.push_back(&agent);
    // Without a crowd the agent is only listed, and RecreateCrowd joins it once a mesh is
    // installed.
    if (dt_->crowd) Join(agent, agent.transform().position());
}

void NavMesh::Unregister(NavMeshAgent& agent) {
    Leave(agent);
    std::erase(agents_, &agent);
}

bool NavMesh::Join(NavMeshAgent& agent, const Vector3& position, bool warn) {
    if (!dt_->crowd) return false;
    // The agent's own filter limits the search, so it is not placed on an area it may not walk on.
    const int filterIndex = FilterFor(agent.areaMask);
    const float at[3] = {position.x, position.y, position.z};
    dtPolyRef ref = 0;
    float snapped[3];
    if (dtStatusFailed(dt_->query->findNearestPoly(at, kPlaceExtents, dt_->crowd->getFilter(filterIndex),
                                                   &ref, snapped)) ||
        !ref) {
        if (warn)
            Log::Warning("navigation: the NavMeshAgent on \"" + ObjectPath(agent.gameObject()) +
                         "\" is not on the navigation mesh");
        return false;
    }
    // The old slot is given up only after a new place was found; a failed Join leaves the agent in
    // the crowd as it was.
    Leave(agent);
    dtCrowdAgentParams params;
    std::memset(&params, 0, sizeof(params));
    params.radius = agent.radius;
    params.height = agent.height;
    params.maxAcceleration = agent.acceleration;
    params.maxSpeed = agent.stopped_ ? 0.f : agent.speed;
    // Both ranges grow with the agent: a radius of 0.5 gives 6 and 15 metres. PushParameters uses
    // the same factors, and the two places must agree.
    params.collisionQueryRange = agent.radius * 12.f;
    params.pathOptimizationRange = agent.radius * 30.f;
    // No separation steering: with it, agents meeting in a narrow doorway jam there for good.
    params.separationWeight = 0.f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_VIS |
                         DT_CROWD_OPTIMIZE_TOPO;
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = static_cast<unsigned char>(filterIndex);
    int index = dt_->crowd->addAgent(snapped, &params);
    if (index < 0) {
        // Full: a bigger crowd, which joins every agent again, this one too.
        RecreateCrowd(std::max(dt_->capacity * 2, static_cast<int>(agents_.size()) + 16));
        return agent.crowdIndex_ >= 0;
    }
    agent.crowdIndex_ = index;
    // Records what the crowd was given, for PushParameters to compare against.
    agent.pushed_ = {params.maxSpeed, agent.acceleration, agent.radius, agent.height, agent.areaMask};
    agent.hasPath_ = false;
    agent.arrived_ = false;
    // BeforeCrowdStep compares the transform with this point to notice moves made from outside.
    agent.placed_ = Vector3(snapped[0], snapped[1], snapped[2]);
    agent.transform().SetPosition(agent.placed_);
    return true;
}

void NavMesh::Leave(NavMeshAgent& agent) {
    // An agent that is in no crowd passes through with its state cleared. The destination is kept
    // in each case.
    if (agent.crowdIndex_ >= 0 && dt_->crowd) dt_->crowd->removeAgent(agent.crowdIndex_);
    agent.crowdIndex_ = -1;
    agent.hasPath_ = false;
    agent.arrived_ = false;
}

bool NavMesh::RequestTarget(NavMeshAgent& agent) {
    agent.hasPath_ = false;
    agent.arrived_ = false;
    if (agent.crowdIndex_ < 0 || !dt_->crowd) return false;
    const dtCrowdAgent* ca = dt_->crowd->getAgent(agent.crowdIndex_);
    const float at[3] = {agent.destination_.x, agent.destination_.y, agent.destination_.z};
    dtPolyRef ref = 0;
    float target[3];
    // A destination off the mesh is moved to the nearest allowed polygon within reach.
    if (dtStatusFailed(dt_->query->findNearestPoly(
            at, kTargetExtents, dt_->crowd->getFilter(ca->params.queryFilterType), &ref, target)) ||
        !ref || !dt_->crowd->requestMoveTarget(agent.crowdIndex_, ref, target)) {
        // Without this the agent would go on walking to its previous destination.
        dt_->crowd->resetMoveTarget(agent.crowdIndex_);
        return false;
    }
    agent.target_ = Vector3(target[0], target[1], target[2]);
    // Set as soon as the request is accepted. The path itself is found in later crowd updates, and
    // AfterCrowdStep clears this again if that fails.
    agent.hasPath_ = true;
    return true;
}

void NavMesh::ResetTarget(NavMeshAgent& agent) {
    agent.hasPath_ = false;
    agent.arrived_ = false;
    if (agent.crowdIndex_ >= 0 && dt_->crowd) dt_->crowd->resetMoveTarget(agent.crowdIndex_);
}

void NavMesh::PushParameters(NavMeshAgent& agent) {
    // Braking: the top speed from which the agent can still stop at its stopping distance. The crowd's own
    // slow-down only starts two radii from the end, too late for a walker at full speed.
    float maxSpeed = agent.stopped_ ? 0.f : std::max(0.f, agent.speed);
    if (maxSpeed > 0.f && agent.hasPath_ && !agent.arrived_) {
        // From v squared = 2 * a * d: with acceleration 8, 1 metre to go and the 0.8 share, the
        // limit is the square root of 12.8, about 3.6 m/s. At or inside the stopping distance it
        // is 0.
        const float ahead = agent.remainingDistance() - agent.stoppingDistance;
        maxSpeed =
            std::min(maxSpeed, std::sqrt(2.f * kBrakingShare * agent.acceleration * std::max(0.f, ahead)));
    }
    const NavMeshAgent::Pushed now{maxSpeed, agent.acceleration, agent.radius, agent.height, agent.areaMask};
    const NavMeshAgent::Pushed& was = agent.pushed_;
    // Exact comparison is enough, as these are copies of the same values. An agent with unchanged
    // settings costs no crowd update; a braking one is updated as its limit falls.
    if (now.maxSpeed == was.maxSpeed && now.acceleration == was.acceleration && now.radius == was.radius &&
        now.height == was.height && now.areaMask == was.areaMask)
        return;
    // Starting from the current parameters keeps the update flags, the avoidance preset and the
    // filter.
    dtCrowdAgentParams params = dt_->crowd->getAgent(agent.crowdIndex_)->params;
    params.radius = agent.radius;
    params.height = agent.height;
    params.maxAcceleration = agent.acceleration;
    params.maxSpeed = maxSpeed;
    params.collisionQueryRange = agent.radius * 12.f;
    params.pathOptimizationRange = agent.radius * 30.f;
    if (now.areaMask != was.areaMask)
        params.queryFilterType = static_cast<unsigned char>(FilterFor(agent.areaMask));
    dt_->crowd->updateAgentParameters(agent.crowdIndex_, &params);
    agent.pushed_ = now;
}

void NavMesh::PreUpdate() {
    // This pointer must hold for the whole step. It does, because a warp in BeforeCrowdStep frees
    // the agent's slot before taking one, so Join does not run out of slots and replace the crowd.
    dtCrowd* crowd = dt_->crowd.get();
    const float dt = world_.clock().deltaTime;
    if (!crowd || !(dt > 0.f)) return; // a time scale of 0 freezes every agent where it stands
    // Three separate passes, because the crowd moves all agents against each other in one step:
    // inputs for all, the step, then results for all.
    for (NavMeshAgent* agent : agents_)
        BeforeCrowdStep(*agent);
    crowd->update(dt, nullptr);
    for (NavMeshAgent* agent : agents_)
        AfterCrowdStep(*agent, dt);
}

void NavMesh::BeforeCrowdStep(NavMeshAgent& agent) {
    if (agent.crowdIndex_ < 0) return;
    // A transform moved by something else than the crowd: the agent is warped there, or leaves the mesh
    // when it was moved off it.
    const Vector3 at = agent.transform().position();
    // A squared distance, so the tolerance is 1 mm. A real move also cancels the destination.
    if (math::SqrMagnitude(at - agent.placed_) > 1e-6f) {
        agent.destinationSet_ = false;
        // Off the mesh the agent loses its slot, and both per-frame steps skip it until it joins
        // again.
        if (!Join(agent, at)) return Leave(agent);
    }
    PushParameters(agent);
    if (agent.stopped_) {
        dtCrowdAgent* ca = dt_->crowd->getEditableAgent(agent.crowdIndex_);
        for (float* v : {ca->vel, ca->nvel, ca->dvel})
            v[0] = v[1] = v[2] = 0.f;
        // Taken after a possible warp, so the agent is held at its new place.
        agent.stoppedAt_ = Vector3(ca->npos[0], ca->npos[1], ca->npos[2]);
    }
}

void NavMesh::AfterCrowdStep(NavMeshAgent& agent, float dt) {
    if (agent.crowdIndex_ < 0) return;
    dtCrowdAgent* ca = dt_->crowd->getEditableAgent(agent.crowdIndex_);
    if (agent.stopped_) {
        // Others bumping into a stopped agent do not shift it.
        for (float* v : {ca->vel, ca->nvel, ca->dvel})
            v[0] = v[1] = v[2] = 0.f;
        // Reads the vector's x, y and z as three consecutive floats.
        const float* was = &agent.stoppedAt_.x;
        if (Distance(ca->npos, was) > 0.f) {
            std::memcpy(ca->npos, was, sizeof(ca->npos));
            // The corridor keeps its own start point, which has to follow the restored position.
            ca->corridor.movePosition(ca->npos, dt_->query.get(),
                                      dt_->crowd->getFilter(ca->params.queryFilterType));
        }
    }
    if (ca->targetState == DT_CROWDAGENT_TARGET_FAILED) agent.hasPath_ = false;

    // Arrival: the crowd stops steering once the agent is within its stopping distance.
    if (agent.hasPath_ && ca->targetState == DT_CROWDAGENT_TARGET_VALID && !agent.arrived_) {
        // The slack is a lower limit, so an agent with a stopping distance of 0 can still arrive.
        if (agent.remainingDistance() <= std::max(agent.stoppingDistance, kArrivedSlack)) {
            // Where the path ends: the destination, or the nearest reachable point to it.
            const float* end = ca->corridor.getTarget();
            agent.target_ = Vector3(end[0], end[1], end[2]);
            // Ends the steering but leaves hasPath_ set, so an arrived agent has both flags true.
            dt_->crowd->resetMoveTarget(agent.crowdIndex_);
            agent.arrived_ = true;
        }
    } else if (agent.arrived_ && agent.remainingDistance() > agent.stoppingDistance + kRejoinSlack) {
        // Starts again from the requested destination and clears arrived_. With a stopping
        // distance of 0.5 this happens beyond 0.8, and the gap keeps an agent at the edge from
        // switching between arrived and walking.
        RequestTarget(agent); // pushed off the spot
    }

    Transform& t = agent.transform();
    const Vector3 pos(ca->npos[0], ca->npos[1], ca->npos[2]);
    const Vector3 flat(ca->vel[0], 0.f, ca->vel[2]);
    // Below 0.01 m/s the direction means little, so the rotation is kept. Leaving out the vertical
    // part of the velocity keeps the agent upright on slopes.
    if (agent.updateRotation && math::SqrMagnitude(flat) > 1e-4f) {
        const Quaternion facing = math::LookRotation(flat);
        // Turns by at most angularSpeed times the step: 120 over 0.02 s allows 2.4.
        t.SetPositionAndRotation(pos, math::RotateTowards(t.rotation(), facing, agent.angularSpeed * dt));
    } else {
        t.SetPosition(pos);
    }
    // Must match what was just written to the transform, or the next frame would take the crowd's
    // own movement for a warp.
    agent.placed_ = pos;
}

} // namespace hp
