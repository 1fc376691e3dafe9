#pragma once
// Navigation: the walkable floor of a level as one Recast/Detour mesh, built when the level loads from
// the NavFloor, NavObstacle and NavArea components of its objects; queries on it; and the crowd that
// moves every NavMeshAgent (nav/NavMeshAgent.h) once a frame, before Update, on scaled time.
//
//   NavMesh::Build(scene)                      level loading (and tests) call it; "" or what went wrong
//   NavMesh::GetAreaFromName("ClassArea")      3; masks are 1 << area
//   NavMesh::SamplePosition(p, hit, 0.1f, 1 << area)
//
// Areas, by index: "Walkable" 0, "Not Walkable" 1 (a volume of it cuts the floor out), "Jump" 2,
// "ClassArea" 3, "RestrictedArea" 4.

#include "platform/content/Registry.h"
#include "platform/object/Math.h"
#include "platform/object/World.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class dtNavMesh;

namespace hp {

namespace detail {
struct NavBuildGeometry;
}

class NavMeshAgent;
class Scene;

/// The result of NavMesh::SamplePosition.
struct NavMeshHit {
    Vector3 position{0.f}; ///< the nearest point on the mesh, world space
    float distance = 0.f;  ///< from the sampled position to `position`, metres
    int mask = 0;          ///< 1 << the area of the polygon found
    bool hit = false;
};

struct NavMeshBuildSettings {
    float cellSize = 0.2f;    ///< horizontal voxel size, metres (0.05 to 1); area edges snap to this grid
    float cellHeight = 0.1f;  ///< vertical voxel size, metres (0.02 to 0.5)
    float agentRadius = 0.3f; ///< the walkable floor keeps this far from walls and furniture, metres
    float agentHeight = 1.8f; ///< clearance needed under anything overhead, metres
    float agentClimb = 0.4f;  ///< highest step walked up or down, metres
    float maxSlope = 45.f;    ///< steepest walkable floor, degrees (0 to 90)
};

// --- what the mesh is built from ---
// Sources count whether or not their object is active, so that parts of the school hidden while the
// player is elsewhere are still walked by the characters there; a disabled source component is left out.

/// Walkable floor: the top of a box in the object's frame (a plane when size.y is 0).
class NavFloor : public Component {
    HP_COMPONENT(NavFloor)
public:
    Vector3 center{0.f};           ///< box centre in the object's frame, metres
    Vector3 size{10.f, 0.f, 10.f}; ///< box extents in the object's frame, metres (x, z > 0; y >= 0)
};

/// A solid box nobody walks through or on: walls, furniture. One lower than the climb height is a step.
class NavObstacle : public Component {
    HP_COMPONENT(NavObstacle)
public:
    Vector3 center{0.f}; ///< box centre in the object's frame, metres
    Vector3 size{1.f};   ///< box extents in the object's frame, metres (> 0)
};

/// A convex volume that gives the floor inside it a named area. It stands upright: the outline is taken
/// in the horizontal plane after the object's transform, and the volume rises from its lowest point.
class NavArea : public Component {
    HP_COMPONENT(NavArea)
public:
    std::string area = "Walkable"; ///< one of the area names above
    Vector3 center{0.f};           ///< box centre in the object's frame (used when `points` is empty), metres
    Vector3 size{1.f};             ///< box extents (used when `points` is empty), metres (> 0)
    std::vector<Vector3> points;   ///< convex outline in the object's frame, at least 3 points; x and z count
    float height = 2.f;            ///< height of the volume above its outline, metres (> 0)
};

// --- the mesh and its agents ---

class NavMesh final : public WorldSystem {
public:
    static constexpr int AllAreas = -1; ///< an area mask with every area

    explicit NavMesh(World& world);
    ~NavMesh() override;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    /// The world's navigation, added on first use.
    static NavMesh& Of(World& world);

    /// Builds the world's mesh from the sources of one scene, or of every loaded scene. Returns "" on
    /// success, else what is wrong, naming the object at fault. A failed build leaves no mesh, so a level
    /// never walks on the floor of the one before. Agents already enabled rejoin on the new mesh.
    static std::string Build(Scene& scene, const NavMeshBuildSettings& settings = {});
    static std::string Build(World& world, const NavMeshBuildSettings& settings = {});
    /// The same build in two halves, so that Recast's work runs on a worker thread while frames go on:
    /// BeginBuild reads the sources of `scene` now, as they stand, and starts the work; FinishBuild puts
    /// the new mesh in the place of the old one (which the world walks on meanwhile), waiting for the
    /// worker if it is not done, and returns "" or what is wrong, as Build does.
    void BeginBuild(Scene& scene, const NavMeshBuildSettings& settings = {});
    /// True when no build is under way, or the worker has done its part.
    bool buildDone() const;
    std::string FinishBuild();
    /// Drops the mesh; agents leave it until the next build.
    void Clear();
    bool isBuilt() const;
    const NavMeshBuildSettings& settings() const { return settings_; }

    /// The area index for a name, -1 for an unknown name.
    static int GetAreaFromName(std::string_view name);
    /// The name of an area index, empty when there is none.
    static std::string_view GetAreaName(int area);

    /// The nearest point of the current world's mesh, within maxDistance (metres, measured in three
    /// dimensions) of `position`, on polygons whose area is in `areaMask`. False when there is none.
    static bool SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance, int areaMask);
    bool Sample(const Vector3& position, NavMeshHit& hit, float maxDistance, int areaMask) const;
    /// Walks from `start` towards `end` over the mesh's surface, on polygons whose area is in `areaMask`,
    /// as a walker does: it slides along walls and never passes one. `reached` is where the walk ends, at
    /// the surface's height. False, and `reached` is `start`, when `start` is not within 1 m sideways and
    /// 2 m up or down of the mesh. Allocates nothing (the player's controller calls it every frame).
    bool MoveAlongSurface(const Vector3& start, const Vector3& end, Vector3& reached, int areaMask) const;

    /// The Detour mesh, for debug drawing and benchmarks; null before a build.
    dtNavMesh* detourNavMesh() const;
    /// Agents enabled now, on the mesh or waiting for one.
    std::size_t agentCount() const { return agents_.size(); }

    void PreUpdate() override;

private:
    friend class NavMeshAgent;
    struct Detour;

    /// The crowd eases in on a target and never quite ends on it; this close counts as there, metres.
    static constexpr float kArrivedSlack = 0.05f;

    struct PendingBuild;

    std::string BuildFrom(const std::vector<const Scene*>& scenes, const NavMeshBuildSettings& settings);
    /// The Recast input of the scenes' sources; "" or the first source at fault.
    static std::string Gather(const std::vector<const Scene*>& scenes, detail::NavBuildGeometry& geometry);
    /// Makes Detour's mesh, query and crowd of a built tile (which it takes).
    std::string Install(unsigned char* tileData, int tileSize);
    void RecreateCrowd(int capacity);

    // --- agent bookkeeping (NavMeshAgent calls these) ---
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    /// Puts the agent into the crowd at the mesh point nearest `position`; false, and nothing changes, when
    /// there is none near.
    bool Join(NavMeshAgent& agent, const Vector3& position, bool warn = true);
    void Leave(NavMeshAgent& agent);
    bool RequestTarget(NavMeshAgent& agent);
    void ResetTarget(NavMeshAgent& agent);
    int FilterFor(int areaMask);
    void PushParameters(NavMeshAgent& agent);
    void BeforeCrowdStep(NavMeshAgent& agent);
    void AfterCrowdStep(NavMeshAgent& agent, float dt);

    World& world_;
    NavMeshBuildSettings settings_;
    std::unique_ptr<Detour> dt_;
    std::vector<NavMeshAgent*> agents_; ///< enabled agents; each removes itself when disabled
    std::unique_ptr<PendingBuild> pending_; ///< a build begun and not yet finished
};

} // namespace hp
