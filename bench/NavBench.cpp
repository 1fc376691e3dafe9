// Navigation costs: building the mesh of a whole school floor, and a frame of NavMeshAgents against the
// bare DetourCrowd update they run on, for 40 and 200 characters walking between classrooms.

#include "platform/nav/NavMeshAgent.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using hp::Vector3;

// --- the school floor plan ---
// 120 m x 80 m: four rows of fourteen 8 m x 12 m classrooms on three corridors running east-west, one
// corridor across them north-south, the schoolyard at both ends; walls 0.2 m thick and 3 m high with
// 1.6 m doors onto the corridors; sixteen desks and a teacher's desk in every room.

constexpr float kWallHeight = 3.f, kWall = 0.2f, kDoor = 1.6f;
struct Span {
    float a, b;
};
const Span kRows[] = {{-30.f, -18.f}, {-14.f, -2.f}, {2.f, 14.f}, {18.f, 30.f}};
const Span kCorridors[] = {{-18.f, -14.f}, {-2.f, 2.f}, {14.f, 18.f}};

struct School {
    std::vector<Vector3> doors; ///< a point in front of every classroom door, on the corridor
};

void Box(hp::GameObject& parent, const char* name, const Vector3& center, const Vector3& size) {
    hp::GameObject& go = parent.world().CreateGameObject(name, &parent.transform());
    go.transform().SetPosition(center);
    go.AddComponent<hp::NavObstacle>()->size = size;
}

/// A wall along x at height z from x0 to x1, with a door centred on `door` when it is given.
void WallAlongX(hp::GameObject& parent, float z, float x0, float x1, const float* door) {
    auto piece = [&](float a, float b) {
        if (b - a > 0.01f)
            Box(parent, "Wall", {(a + b) * 0.5f, kWallHeight * 0.5f, z}, {b - a, kWallHeight, kWall});
    };
    if (!door) return piece(x0, x1);
    piece(x0, *door - kDoor * 0.5f);
    piece(*door + kDoor * 0.5f, x1);
}

School BuildSchool(hp::World& world) {
    School school;
    hp::GameObject& root = world.CreateGameObject("School");
    hp::GameObject& floor = world.CreateGameObject("Floor", &root.transform());
    floor.AddComponent<hp::NavFloor>()->size = {120.f, 0.f, 80.f};
    // Outer walls.
    WallAlongX(root, -40.f, -60.f, 60.f, nullptr);
    WallAlongX(root, 40.f, -60.f, 60.f, nullptr);
    Box(root, "Wall", {-60.f, kWallHeight * 0.5f, 0.f}, {kWall, kWallHeight, 80.f});
    Box(root, "Wall", {60.f, kWallHeight * 0.5f, 0.f}, {kWall, kWallHeight, 80.f});

    int room = 0;
    for (const Span& row : kRows) {
        for (int side = -1; side <= 1; side += 2)
            for (int i = 0; i < 7; ++i) {
                const float x0 = side < 0 ? -58.f + i * 8.f : 2.f + i * 8.f, x1 = x0 + 8.f;
                const float doorX = (x0 + x1) * 0.5f;
                hp::GameObject& classroom =
                    world.CreateGameObject("Classroom_" + std::to_string(room), &root.transform());
                for (float z : {row.a, row.b}) {
                    bool onCorridor = false;
                    for (const Span& c : kCorridors)
                        onCorridor |= z == c.a || z == c.b;
                    WallAlongX(classroom, z, x0, x1, onCorridor ? &doorX : nullptr);
                    if (onCorridor) school.doors.push_back({doorX, 0.f, z + (z == row.a ? -1.5f : 1.5f)});
                }
                for (float x : {x0, x1})
                    Box(classroom, "Wall", {x, kWallHeight * 0.5f, (row.a + row.b) * 0.5f},
                        {kWall, kWallHeight, row.b - row.a});
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                        Box(classroom, "Desk", {x0 + 1.6f + c * 1.6f, 0.375f, row.a + 3.f + r * 2.f},
                            {1.2f, 0.75f, 0.6f});
                Box(classroom, "TeacherDesk", {doorX, 0.4f, row.b - 1.5f}, {2.f, 0.8f, 0.8f});
                auto* area = classroom.AddComponent<hp::NavArea>();
                area->area = room % 9 == 4 ? "RestrictedArea" : "ClassArea"; // a staff room now and then
                area->center = {doorX, 1.f, (row.a + row.b) * 0.5f};
                area->size = {8.f - kWall, 2.f, row.b - row.a - kWall};
                ++room;
            }
    }
    return school;
}

void BM_NavMeshBuildSchool(benchmark::State& state) {
    hp::World world;
    BuildSchool(world);
    double ms = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::string error = hp::NavMesh::Build(world);
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    state.counters["ms_per_school_build"] = ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NavMeshBuildSchool)->Unit(benchmark::kMillisecond)->Iterations(10);

// --- agents against the bare crowd ---

/// Walks between two classroom doors and back; sets its destination again every half second, as the
/// characters' trees do.
class Walker : public hp::Component {
public:
    hp::NavMeshAgent* agent = nullptr;
    Vector3 ends[2];
    int leg = 0, frame = 0;
    void Update() override {
        if (!agent->pathPending() && agent->remainingDistance() < 0.5f)
            leg ^= 1, agent->SetDestination(ends[leg]);
        if (++frame % 30 == 0) agent->SetDestination(ends[leg]);
    }
};

/// The same walkers straight on a dtCrowd, as a hand-written user of Detour would keep them.
class RawCrowd {
public:
    RawCrowd(dtNavMesh* mesh, int capacity) : crowd_(dtAllocCrowd()), query_(dtAllocNavMeshQuery()) {
        crowd_->init(capacity, 1.f, mesh);
        query_->init(mesh, 2048);
        dtObstacleAvoidanceParams avoidance;
        std::memcpy(&avoidance, crowd_->getObstacleAvoidanceParams(0), sizeof(avoidance));
        avoidance.velBias = 0.5f;
        avoidance.adaptiveDivs = 5;
        avoidance.adaptiveRings = 2;
        avoidance.adaptiveDepth = 2;
        crowd_->setObstacleAvoidanceParams(0, &avoidance);
        crowd_->getEditableFilter(0)->setIncludeFlags(0xffff);
    }
    ~RawCrowd() {
        dtFreeCrowd(crowd_);
        dtFreeNavMeshQuery(query_);
    }
    void Add(const Vector3& at, const Vector3& a, const Vector3& b) {
        dtCrowdAgentParams p;
        std::memset(&p, 0, sizeof(p));
        p.radius = 0.3f, p.height = 1.8f, p.maxAcceleration = 8.f, p.maxSpeed = 3.5f;
        p.collisionQueryRange = p.radius * 12.f, p.pathOptimizationRange = p.radius * 30.f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_VIS |
                        DT_CROWD_OPTIMIZE_TOPO;
        const int index = crowd_->addAgent(&at.x, &p);
        walkers_.push_back({index, {a, b}, 0});
        Request(walkers_.back());
    }
    void Step(float dt) {
        crowd_->update(dt, nullptr);
        for (Walker& w : walkers_) {
            const float* p = crowd_->getAgent(w.index)->npos;
            const Vector3& t = w.ends[w.leg];
            if ((p[0] - t.x) * (p[0] - t.x) + (p[2] - t.z) * (p[2] - t.z) < 0.25f) w.leg ^= 1, Request(w);
        }
    }

private:
    struct Walker {
        int index;
        Vector3 ends[2];
        int leg;
    };
    void Request(const Walker& w) {
        const float extents[3] = {2.f, 2.f, 2.f};
        dtPolyRef ref = 0;
        float at[3];
        query_->findNearestPoly(&w.ends[w.leg].x, extents, crowd_->getFilter(0), &ref, at);
        crowd_->requestMoveTarget(w.index, ref, at);
    }
    dtCrowd* crowd_;
    dtNavMeshQuery* query_;
    std::vector<Walker> walkers_;
};

void BM_AgentVsRawCrowd(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    hp::World world;
    const School school = BuildSchool(world);
    if (!hp::NavMesh::Build(world).empty()) return state.SkipWithError("the school did not build");
    RawCrowd raw(hp::NavMesh::Of(world).detourNavMesh(), count);

    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, school.doors.size() - 1);
    for (int i = 0; i < count; ++i) {
        const Vector3 a = school.doors[pick(random)], b = school.doors[pick(random)];
        hp::GameObject& go = world.CreateGameObject("Student");
        go.transform().SetPosition(a);
        auto* walker = go.AddComponent<Walker>();
        walker->agent = go.AddComponent<hp::NavMeshAgent>();
        walker->ends[0] = a, walker->ends[1] = b, walker->leg = 1,
        walker->frame = i; // staggered, as trees are
        walker->agent->SetDestination(b);
        raw.Add(a, a, b);
    }
    constexpr float kFrame = 1.f / 60.f;
    for (int i = 0; i < 120; ++i)
        world.Step(kFrame), raw.Step(kFrame); // everyone under way

    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, bare{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        world.Step(kFrame);
        const auto t1 = Clock::now();
        raw.Step(kFrame);
        const auto t2 = Clock::now();
        ours += t1 - t0, bare += t2 - t1;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["agent_ns"] = std::chrono::duration<double, std::nano>(ours).count() / frames / count;
    state.counters["raw_ns"] = std::chrono::duration<double, std::nano>(bare).count() / frames / count;
    state.counters["agent_vs_raw_crowd_" + std::to_string(count)] =
        std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(bare).count();
}
BENCHMARK(BM_AgentVsRawCrowd)->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

/// A tree setting an unchanged destination on every evaluation: no new path is planned.
void BM_SetSameDestination(benchmark::State& state) {
    hp::World world;
    const School school = BuildSchool(world);
    if (!hp::NavMesh::Build(world).empty()) return state.SkipWithError("the school did not build");
    hp::GameObject& go = world.CreateGameObject("Student");
    go.transform().SetPosition(school.doors[0]);
    auto* agent = go.AddComponent<hp::NavMeshAgent>();
    agent->SetDestination(school.doors[40]);
    world.Step(1.f / 60.f);
    for (auto _ : state)
        benchmark::DoNotOptimize(agent->SetDestination(school.doors[40]));
}
BENCHMARK(BM_SetSameDestination);

/// A new destination every call, for comparison: a nearest-polygon search and a crowd request.
void BM_SetNewDestination(benchmark::State& state) {
    hp::World world;
    const School school = BuildSchool(world);
    if (!hp::NavMesh::Build(world).empty()) return state.SkipWithError("the school did not build");
    hp::GameObject& go = world.CreateGameObject("Student");
    go.transform().SetPosition(school.doors[0]);
    auto* agent = go.AddComponent<hp::NavMeshAgent>();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(agent->SetDestination(school.doors[++i % school.doors.size()]));
}
BENCHMARK(BM_SetNewDestination);

} // namespace
