#include "platform/nav/detail/NavMeshBuild.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace hp::detail {
namespace {

constexpr int kNotWalkable = 1; // area index of "Not Walkable"

/// Keeps Recast's last error line for the message we return.
class BuildContext final : public rcContext {
public:
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<std::size_t>(len));
    }
};

struct FreeRecast {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T> using RecastPtr = std::unique_ptr<T, FreeRecast>;

// Voxel counts from lengths; the small slack stops 0.4 / 0.1 from coming out as 3.
int CellsFloor(float length, float cell) { return static_cast<int>(std::floor(length / cell + 1e-3f)); }
int CellsCeil(float length, float cell) { return static_cast<int>(std::ceil(length / cell - 1e-3f)); }

/// True when the convex outline and the cell square overlap by more than a sliver; edges that merely touch
/// do not count, so a wall ending on a cell boundary does not widen by a cell.
bool OutlineOverlapsCell(const std::vector<Vector2>& outline, float x0, float z0, float x1, float z1,
                         float eps) {
    float minX = outline[0].x, maxX = minX, minZ = outline[0].y, maxZ = minZ;
    for (const Vector2& p : outline) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.y), maxZ = std::max(maxZ, p.y);
    }
    if (maxX <= x0 + eps || minX >= x1 - eps || maxZ <= z0 + eps || minZ >= z1 - eps) return false;
    const Vector2 square[4] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2 a = outline[i], b = outline[(i + 1) % n];
        const Vector2 axis{-(b.y - a.y), b.x - a.x};
        const float len = std::sqrt(axis.x * axis.x + axis.y * axis.y);
        if (len <= 0.f) continue;
        float pMin = INFINITY, pMax = -INFINITY, sMin = INFINITY, sMax = -INFINITY;
        for (const Vector2& p : outline) {
            const float d = (p.x * axis.x + p.y * axis.y) / len;
            pMin = std::min(pMin, d), pMax = std::max(pMax, d);
        }
        for (const Vector2& p : square) {
            const float d = (p.x * axis.x + p.y * axis.y) / len;
            sMin = std::min(sMin, d), sMax = std::max(sMax, d);
        }
        if (pMax <= sMin + eps || sMax <= pMin + eps) return false;
    }
    return true;
}

/// Fills the cells under a solid with an unwalkable span from its bottom to its top. Done as spans, not
/// triangles, so the inside of a tall cupboard is solid too and no island of floor is left in it.
void AddSolid(rcContext& ctx, rcHeightfield& hf, const NavBuildGeometry::Solid& solid, int mergeThreshold) {
    if (solid.outline.size() < 3) return;
    const float cs = hf.cs, ch = hf.ch;
    float minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
    for (const Vector2& p : solid.outline) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.y), maxZ = std::max(maxZ, p.y);
    }
    const int x0 = std::max(0, static_cast<int>(std::floor((minX - hf.bmin[0]) / cs)));
    const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((maxX - hf.bmin[0]) / cs)));
    const int z0 = std::max(0, static_cast<int>(std::floor((minZ - hf.bmin[2]) / cs)));
    const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((maxZ - hf.bmin[2]) / cs)));
    const int lo =
        std::clamp(static_cast<int>(std::floor((solid.ymin - hf.bmin[1]) / ch)), 0, RC_SPAN_MAX_HEIGHT - 1);
    const int hi =
        std::clamp(static_cast<int>(std::ceil((solid.ymax - hf.bmin[1]) / ch)), lo + 1, RC_SPAN_MAX_HEIGHT);
    const float eps = cs * 1e-3f;
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            const float cx0 = hf.bmin[0] + x * cs, cz0 = hf.bmin[2] + z * cs;
            if (!OutlineOverlapsCell(solid.outline, cx0, cz0, cx0 + cs, cz0 + cs, eps)) continue;
            rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(lo), static_cast<unsigned short>(hi),
                      RC_NULL_AREA, mergeThreshold);
        }
}

std::string Failed(const BuildContext& ctx, const char* step) {
    std::string message = std::string("navigation mesh: Recast could not ") + step;
    if (!ctx.lastError.empty()) message += " (" + ctx.lastError + ")";
    return message;
}

} // namespace

unsigned char RecastAreaOf(int area) {
    if (area == 0) return RC_WALKABLE_AREA;
    if (area == kNotWalkable) return RC_NULL_AREA;
    return static_cast<unsigned char>(area);
}

int AreaOfRecast(unsigned char recastArea) { return recastArea == RC_WALKABLE_AREA ? 0 : recastArea; }

std::string BuildNavTile(const NavBuildGeometry& geometry, const NavMeshBuildSettings& settings,
                         NavTileData& out) {
    out = {};
    BuildContext ctx;
    const float cs = settings.cellSize, ch = settings.cellHeight;
    if (!(cs > 0.f) || !(ch > 0.f)) return "navigation mesh: cell size and cell height must be above 0";

    // --- bounds ---
    // The grid starts on a multiple of the cell size, so area volumes drawn on that grid keep exact edges;
    // and a hair above a multiple of the cell height, so floors at such heights are not lifted by
    // rounding the top of their voxels up a whole cell.
    float bmin[3] = {INFINITY, INFINITY, INFINITY}, bmax[3] = {-INFINITY, -INFINITY, -INFINITY};
    auto include = [&](float x, float y, float z) {
        bmin[0] = std::min(bmin[0], x), bmin[1] = std::min(bmin[1], y), bmin[2] = std::min(bmin[2], z);
        bmax[0] = std::max(bmax[0], x), bmax[1] = std::max(bmax[1], y), bmax[2] = std::max(bmax[2], z);
    };
    for (std::size_t i = 0; i + 2 < geometry.floorVerts.size(); i += 3)
        include(geometry.floorVerts[i], geometry.floorVerts[i + 1], geometry.floorVerts[i + 2]);
    if (bmin[0] > bmax[0]) return "navigation mesh: there is no floor";
    for (const auto& solid : geometry.obstacles)
        bmax[1] = std::max(bmax[1], solid.ymax);
    bmin[0] = std::floor(bmin[0] / cs) * cs;
    bmin[2] = std::floor(bmin[2] / cs) * cs;
    bmin[1] = (std::floor(bmin[1] / ch) - 1.f) * ch + 0.01f * ch;
    bmax[0] += cs, bmax[2] += cs;
    bmax[1] += settings.agentHeight + ch;

    const int walkableHeight = std::max(3, CellsCeil(settings.agentHeight, ch));
    const int walkableClimb = std::max(0, CellsFloor(settings.agentClimb, ch));
    const int walkableRadius = std::max(0, CellsCeil(settings.agentRadius, cs));
    int width = 0, height = 0;
    rcCalcGridSize(bmin, bmax, cs, &width, &height);

    // --- voxels: floors, then solids over them (spans merge by order: a solid must come second) ---
    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, width, height, bmin, bmax, cs, ch))
        return Failed(ctx, "make the voxel grid");
    const int nverts = static_cast<int>(geometry.floorVerts.size() / 3);
    const int ntris = static_cast<int>(geometry.floorTris.size() / 3);
    std::vector<unsigned char> triAreas(static_cast<std::size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, settings.maxSlope, geometry.floorVerts.data(), nverts,
                            geometry.floorTris.data(), ntris, triAreas.data());
    if (!rcRasterizeTriangles(&ctx, geometry.floorVerts.data(), nverts, geometry.floorTris.data(),
                              triAreas.data(), ntris, *solid, walkableClimb))
        return Failed(ctx, "rasterise the floors");
    for (const auto& s : geometry.obstacles)
        AddSolid(ctx, *solid, s, walkableClimb);

    rcFilterLowHangingWalkableObstacles(&ctx, walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *solid, *chf))
        return Failed(ctx, "compact the voxel grid");
    solid.reset();

    // --- areas: cut-outs before the erosion, so agents keep their radius from them too; the rest after ---
    auto mark = [&](const NavBuildGeometry::Volume& v) {
        rcMarkConvexPolyArea(&ctx, v.verts.data(), static_cast<int>(v.verts.size() / 3), v.hmin, v.hmax,
                             RecastAreaOf(v.area), *chf);
    };
    for (const auto& v : geometry.volumes)
        if (v.area == kNotWalkable) mark(v);
    if (!rcErodeWalkableArea(&ctx, walkableRadius, *chf)) return Failed(ctx, "keep the floor clear of walls");
    for (const auto& v : geometry.volumes)
        if (v.area != kNotWalkable) mark(v);

    // --- regions, outlines, polygons ---
    if (!rcBuildDistanceField(&ctx, *chf)) return Failed(ctx, "build the distance field");
    if (!rcBuildRegions(&ctx, *chf, 0, 16, 400)) return Failed(ctx, "split the floor into regions");
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, 1.3f, static_cast<int>(12.f / cs), *contours))
        return Failed(ctx, "trace the region outlines");
    RecastPtr<rcPolyMesh> mesh(rcAllocPolyMesh());
    if (!mesh || !rcBuildPolyMesh(&ctx, *contours, DT_VERTS_PER_POLYGON, *mesh))
        return Failed(ctx, "make polygons of the floor");
    if (mesh->npolys == 0)
        return "navigation mesh: the floors leave nothing to walk on (covered, too steep, too low or too "
               "narrow)";
    RecastPtr<rcPolyMeshDetail> detailMesh(rcAllocPolyMeshDetail());
    if (!detailMesh || !rcBuildPolyMeshDetail(&ctx, *mesh, *chf, cs * 3.f, ch * 0.5f, *detailMesh))
        return Failed(ctx, "work out the floor heights");

    // Detour filters by polygon flags, never by area: every polygon's flag is its area's mask bit (a
    // polygon with flags 0 would be refused by every query).
    for (int i = 0; i < mesh->npolys; ++i) {
        const int area = AreaOfRecast(mesh->areas[i]);
        mesh->areas[i] = static_cast<unsigned char>(area);
        mesh->flags[i] = static_cast<unsigned short>(1u << area);
    }
    // Recast lifts the height samples one cell above the voxel tops; put them back on the floor.
    for (int i = 0; i < detailMesh->nverts; ++i)
        detailMesh->verts[i * 3 + 1] -= ch;

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = mesh->verts;
    params.vertCount = mesh->nverts;
    params.polys = mesh->polys;
    params.polyAreas = mesh->areas;
    params.polyFlags = mesh->flags;
    params.polyCount = mesh->npolys;
    params.nvp = mesh->nvp;
    params.detailMeshes = detailMesh->meshes;
    params.detailVerts = detailMesh->verts;
    params.detailVertsCount = detailMesh->nverts;
    params.detailTris = detailMesh->tris;
    params.detailTriCount = detailMesh->ntris;
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentClimb;
    rcVcopy(params.bmin, mesh->bmin);
    rcVcopy(params.bmax, mesh->bmax);
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size))
        return "navigation mesh: Detour could not store the mesh (" + std::to_string(mesh->nverts) +
               " vertices; one tile holds at most 65535)";
    return {};
}

} // namespace hp::detail
