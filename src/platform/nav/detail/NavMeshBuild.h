#pragma once
// The Recast part of the navigation mesh build: world-space geometry in, Detour tile data out.

#include "platform/nav/NavMesh.h"

#include <string>
#include <vector>

namespace hp::detail {

struct NavBuildGeometry {
    /// Floor triangles, world space; their tops are walkable where flat enough.
    std::vector<float> floorVerts; ///< x, y, z per vertex, metres
    std::vector<int> floorTris;    ///< three vertex indices per triangle

    /// A solid upright prism: a convex outline in the horizontal plane between two heights.
    struct Solid {
        std::vector<Vector2> outline; ///< (x, z) world space, metres, convex
        float ymin = 0.f, ymax = 0.f; ///< metres
    };
    std::vector<Solid> obstacles;

    struct Volume {
        std::vector<float> verts;     ///< convex outline, x, y, z per point, world space
        float hmin = 0.f, hmax = 0.f; ///< metres
        int area = 0;                 ///< area index (NavMesh::GetAreaFromName)
    };
    std::vector<Volume> volumes; ///< later volumes win where they overlap
};

/// Tile data for dtNavMesh::init, allocated with dtAlloc.
struct NavTileData {
    unsigned char* data = nullptr;
    int size = 0;
};

/// Builds the tile; "" on success, else why not.
std::string BuildNavTile(const NavBuildGeometry& geometry, const NavMeshBuildSettings& settings,
                         NavTileData& out);

/// The Recast area id for an area index, and back: "Walkable" is Recast's walkable area, "Not Walkable"
/// its null area, the others keep their index.
unsigned char RecastAreaOf(int area);
int AreaOfRecast(unsigned char recastArea);

} // namespace hp::detail
