// Physics costs: the engine's ray cast against Bullet's own rayTest on the same world, and one fixed step
// of a school-sized world (transform sync and trigger messages).
// Counters read by FrameBench's FigureReporter: raycast_vs_raw_bullet*, us_per_physics_step.

#include "platform/app/Log.h"
#include "platform/object/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/physics/detail/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

/// A small fixed random sequence, so that every run casts the same rays.
struct Lcg {
    std::uint32_t state = 12345;
    float Next() { // 0 to 1
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

/// Classroom walls and furniture: `count` static boxes over 120 m x 80 m, on "Wall" and "Obstacle".
void BuildSchool(hp::World& world, int count, Lcg& random) {
    const int wall = hp::LayerMask::NameToLayer("Wall"), obstacle = hp::LayerMask::NameToLayer("Obstacle");
    for (int i = 0; i < count; ++i) {
        hp::GameObject& go = world.CreateGameObject("Box");
        const bool isWall = i % 3 != 0;
        go.layer = isWall ? wall : obstacle;
        go.transform().SetPosition({random.Range(0.f, 120.f), 1.f, random.Range(0.f, 80.f)});
        go.transform().SetEulerAngles({0.f, random.Range(0.f, 180.f), 0.f});
        auto* box = go.AddComponent<hp::BoxCollider>();
        box->SetSize(isWall ? hp::Vector3(random.Range(3.f, 10.f), 3.f, 0.2f)
                            : hp::Vector3(random.Range(0.5f, 2.f), 1.f, random.Range(0.5f, 2.f)));
    }
}

struct Ray {
    hp::Vector3 origin, direction;
};

std::vector<Ray> SightRays(int count, Lcg& random) {
    std::vector<Ray> rays;
    for (int i = 0; i < count; ++i) {
        const float yaw = random.Range(0.f, 6.2831853f);
        rays.push_back(
            {{random.Range(0.f, 120.f), 1.5f, random.Range(0.f, 80.f)}, {std::sin(yaw), 0.f, std::cos(yaw)}});
    }
    return rays;
}

/// Casts the same sight rays (20 m, walls and obstacles) through Physics::Raycast and through Bullet's
/// rayTest with its closest-hit callback, alternating which goes first. With `movers`, that many
/// characters with a Rigidbody stand in the world, which every engine query looks at first.
void RaycastVsRawBullet(benchmark::State& state, int movers) {
    constexpr int kBoxes = 400, kRays = 256;
    constexpr float kLength = 20.f;
    hp::World world;
    Lcg random;
    BuildSchool(world, kBoxes, random);
    for (int i = 0; i < movers; ++i) {
        hp::GameObject& go = world.CreateGameObject("Character");
        go.layer = hp::LayerMask::NameToLayer("Character");
        go.transform().SetPosition({random.Range(0.f, 120.f), 0.f, random.Range(0.f, 80.f)});
        go.AddComponent<hp::Rigidbody>()->isKinematic = true;
        go.AddComponent<hp::CapsuleCollider>()->SetCenter({0.f, 1.f, 0.f});
    }
    for (int i = 0; i < 60; ++i)
        world.Step(1.f / 60.f); // the walls come to rest
    const std::vector<Ray> rays = SightRays(kRays, random);
    const hp::LayerMask mask = hp::LayerMask::GetMask("Wall", "Obstacle");
    btCollisionWorld& bullet = hp::detail::PhysicsWorld::Of(world).collisionWorld();

    double engineSeconds = 0.0, bulletSeconds = 0.0;
    int engineHits = 0, bulletHits = 0;
    bool engineFirst = true;
    auto castEngine = [&] {
        const auto t0 = Clock::now();
        hp::RaycastHit hit;
        for (const Ray& r : rays)
            if (hp::Physics::Raycast(r.origin, r.direction, hit, kLength, mask)) {
                ++engineHits;
                benchmark::DoNotOptimize(hit.distance);
            }
        engineSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    };
    auto castBullet = [&] {
        const auto t0 = Clock::now();
        for (const Ray& r : rays) {
            const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
            const hp::Vector3 end = r.origin + r.direction * kLength;
            const btVector3 to(end.x, end.y, end.z);
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            closest.m_collisionFilterMask = static_cast<int>(mask.value);
            bullet.rayTest(from, to, closest);
            if (closest.hasHit()) {
                ++bulletHits;
                benchmark::DoNotOptimize(closest.m_closestHitFraction);
            }
        }
        bulletSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    };
    for (auto _ : state) {
        if (engineFirst) {
            castEngine();
            castBullet();
        } else {
            castBullet();
            castEngine();
        }
        engineFirst = !engineFirst;
    }
    if (engineHits != bulletHits) {
        const std::string why = "the engine and Bullet disagree about the hits: " + std::to_string(engineHits) +
                                " against " + std::to_string(bulletHits);
        state.SkipWithError(why.c_str());
    }
    const double rayCount = static_cast<double>(state.iterations()) * kRays;
    const char* ratioName = movers ? "raycast_vs_raw_bullet_40_movers" : "raycast_vs_raw_bullet";
    state.counters[ratioName] = engineSeconds / bulletSeconds;
    state.counters["engine_ns_per_ray"] = engineSeconds * 1e9 / rayCount;
    state.counters["bullet_ns_per_ray"] = bulletSeconds * 1e9 / rayCount;
    state.counters["hit_share"] = static_cast<double>(engineHits) / rayCount;
}

void BM_RaycastVsRawBullet(benchmark::State& state) { RaycastVsRawBullet(state, 0); }
BENCHMARK(BM_RaycastVsRawBullet)->Unit(benchmark::kMicrosecond);

void BM_RaycastVsRawBullet40Movers(benchmark::State& state) { RaycastVsRawBullet(state, 40); }
BENCHMARK(BM_RaycastVsRawBullet40Movers)->Unit(benchmark::kMicrosecond);

/// Counts nothing; it only has to be a component for the trigger messages to reach.
class Listener : public hp::Component {
public:
    int heard = 0;
    void OnTriggerStay(hp::Collider&) override { ++heard; }
};

/// One fixed step of a school: 1000 resting boxes, 40 door volumes, 40 characters walking through them.
void BM_PhysicsFixedStep(benchmark::State& state) {
    hp::World world;
    Lcg random;
    BuildSchool(world, 1000, random);
    std::vector<hp::Transform*> walkers;
    for (int i = 0; i < 40; ++i) {
        const hp::Vector3 at{3.f * static_cast<float>(i), 1.f, 100.f};
        hp::GameObject& door = world.CreateGameObject("Door");
        door.transform().SetPosition(at);
        auto* volume = door.AddComponent<hp::BoxCollider>();
        volume->SetSize({2.f, 2.5f, 2.f});
        volume->SetIsTrigger(true);
        door.AddComponent<Listener>();
        hp::GameObject& walker = world.CreateGameObject("Character");
        walker.transform().SetPosition(at);
        walker.AddComponent<hp::Rigidbody>()->isKinematic = true;
        walker.AddComponent<hp::CapsuleCollider>();
        walker.AddComponent<Listener>();
        walkers.push_back(&walker.transform());
    }
    for (int i = 0; i < 60; ++i)
        world.Step(1.f / 60.f);
    auto& physics = hp::detail::PhysicsWorld::Of(world);
    float t = 0.f;
    for (auto _ : state) {
        t += 0.02f;
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            const hp::Vector3 p = walkers[i]->position();
            walkers[i]->SetPosition({p.x, p.y, 100.f + 1.2f * std::sin(t + static_cast<float>(i))});
        }
        physics.FixedStep();
    }
    state.counters["us_per_physics_step"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["colliders"] = physics.colliderCount();
}
BENCHMARK(BM_PhysicsFixedStep)->Unit(benchmark::kMicrosecond);

} // namespace
