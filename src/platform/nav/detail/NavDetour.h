#pragma once
// The Detour objects behind NavMesh, shared by the mesh and its agents.

#include "platform/nav/NavMesh.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <array>
#include <memory>

namespace hp {
namespace detail {
struct FreeDetour {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
} // namespace detail

struct NavMesh::Detour {
    std::unique_ptr<dtNavMesh, detail::FreeDetour> mesh;
    std::unique_ptr<dtNavMeshQuery, detail::FreeDetour> query;
    std::unique_ptr<dtCrowd, detail::FreeDetour> crowd;
    int capacity = 0; ///< agent slots in the crowd
    /// The crowd's query filters, one per distinct area mask; slot 0 is every area.
    std::array<int, DT_CROWD_MAX_QUERY_FILTER_TYPE> filterMasks{};
    int filterCount = 0;
};

} // namespace hp
