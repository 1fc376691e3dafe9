// Rays among colliders at rest, which the physics world keeps in a flat tree of its own, and fans of rays:
// they must answer as the rays of a world whose colliders have just been placed, and follow every change.

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/detail/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace hp::test {
namespace {

// Compares rays against colliders that have come to rest with rays against the same colliders just
// placed. Settle steps a world until its colliders rest, and Resting reads the count back, so each
// test can prove which state it is in before it casts. BuildClutter and Rays draw from one seeded
// generator passed by reference, so scene and rays form a single repeatable sequence. Further
// tests change a resting collider, or check RaycastFan against one Raycast per direction.
const int kWall = LayerMask::NameToLayer("Wall");
// These lookups run while the program starts, before the first test, so the layer names must
// already resolve by then.
const int kObstacle = LayerMask::NameToLayer("Obstacle");
const Vector3 kEye{0.f, 1.f, 0.f};
const Vector3 kAhead{0.f, 0.f, 1.f};

/// Half a second without a move and a few steps more: the colliders are in the resting tree.
void Settle(TestWorld& tw) { tw.Step(45); }

int Resting(TestWorld& tw) { return detail::PhysicsWorld::Of(tw.world).restingCount(); }

// The state lives in the object, so functions share one sequence by taking it by reference; a copy
// would draw the same numbers again. The top 24 bits are used because they fit a float exactly.
struct Lcg {
    std::uint32_t state;
    float operator()(float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

/// Walls along the axes (some turned by 90 or 180 degrees, some scaled), desks turned any way, balls and
/// pillars, a few trigger volumes; on two layers.
void BuildClutter(TestWorld& tw, Lcg& random) {
    for (int i = 0; i < 120; ++i) {
        GameObject& go = tw.Create("Thing");
        // Every fourth thing is an obstacle, 30 of the 120; the rest are on the wall layer.
        go.layer = i % 4 == 0 ? kObstacle : kWall;
        go.transform().SetPosition({random(-20, 20), random(-2, 3), random(-20, 20)});
        switch (i % 6) {
        case 0:
        case 1: { // a wall piece, level, along an axis
            // In these two cases i % 3 is 0 or 1, so the pieces lie along X or, turned by 90
            // degrees, along Z.
            go.transform().SetEulerAngles({0, 90.f * static_cast<float>(i % 3), 0});
            go.transform().SetLocalScale({1, random(0.5f, 2), 1});
            go.AddComponent<BoxCollider>()->SetSize({random(1, 6), 3, 0.2f});
            break;
        }
        case 2: // a desk at any angle
            go.transform().SetEulerAngles({random(0, 360), random(0, 360), random(0, 360)});
            go.AddComponent<BoxCollider>()->SetSize({random(0.3f, 2), random(0.3f, 2), random(0.3f, 2)});
            break;
        case 3:
            go.AddComponent<SphereCollider>()->SetRadius(random(0.2f, 1.2f));
            break;
        case 4: {
            auto* capsule = go.AddComponent<CapsuleCollider>();
            // Here i is 4, 10, 16 and so on, which gives i % 3 = 1 each time, so the pillars all
            // have the same direction.
            capsule->SetDirection(i % 3);
            capsule->SetRadius(random(0.2f, 0.8f));
            capsule->SetHeight(random(0.5f, 3));
            break;
        }
        case 5: { // a volume, either a trigger or a plain crate
            auto* box = go.AddComponent<BoxCollider>();
            box->SetSize({random(0.5f, 3), random(0.5f, 3), random(0.5f, 3)});
            // Here i is 5, 11, 17 and so on, so i % 4 alternates between 1 and 3 and every second
            // volume is a trigger. As i is odd, these volumes are all on the wall layer.
            box->SetIsTrigger(i % 4 == 1);
            break;
        }
        }
    }
}

struct Ray {
    Vector3 origin, direction;
};

/// Rays every way, level ones (the sight rays' kind), and rays from the tops of the walls and from inside
/// shapes.
std::vector<Ray> Rays(Lcg& random) {
    std::vector<Ray> rays;
    for (int i = 0; i < 400; ++i) {
        const Vector3 origin{random(-22, 22), random(-2, 4), random(-22, 22)};
        Vector3 direction{random(-1, 1), random(-0.4f, 0.4f), random(-1, 1)};
        // Odd rays are made level by dropping their slope. The directions are not unit vectors;
        // only the way they point matters to the cast.
        if (i % 2) direction.y = 0.f;
        // Every seventh ray replaces the direction drawn above: i = 7 points level along Z, while
        // i = 21 slants down at 45 degrees. The draws have been made by then, so the random
        // sequence is not disturbed.
        if (i % 7 == 0) direction = {0.f, i % 3 ? 0.f : -1.f, 1.f};
        rays.push_back({origin, direction});
    }
    return rays;
}

struct Answer {
    bool found;
    RaycastHit hit;
};

// Keeps the answers in the order of the rays, misses included, so that two runs can be compared
// index by index.
std::vector<Answer> Cast(const std::vector<Ray>& rays, LayerMask mask, QueryTriggerInteraction triggers) {
    std::vector<Answer> answers;
    for (const Ray& r : rays) {
        Answer a{};
        a.found = Physics::Raycast(r.origin, r.direction, a.hit, 30.f, mask, triggers);
        answers.push_back(a);
    }
    return answers;
}

struct Query {
    const char* what;
    LayerMask mask;
    QueryTriggerInteraction triggers;
};
const Query kQueries[] = {
    {"every layer", LayerMask::Everything, QueryTriggerInteraction::Ignore},
    {"every layer and the triggers", LayerMask::Everything, QueryTriggerInteraction::Collide},
    {"the walls alone", LayerMask::GetMask("Wall"), QueryTriggerInteraction::Ignore},
    {"the obstacles alone", LayerMask::GetMask("Obstacle"), QueryTriggerInteraction::Collide},
};

TEST(RestingRayTest, CollidersAtRestAnswerAsJustPlacedOnes) {
    TestWorld tw;
    Lcg random{11};
    BuildClutter(tw, random);
    const std::vector<Ray> rays = Rays(random);
    std::vector<std::vector<Answer>> fresh;
    // The first answers must come from colliders not yet at rest, or the test would compare the
    // resting tree with itself.
    ASSERT_EQ(Resting(tw), 0);
    for (const Query& q : kQueries)
        fresh.push_back(Cast(rays, q.mask, q.triggers));

    Settle(tw);
    ASSERT_EQ(Resting(tw), 120) << "every collider has come to rest";
    int hits = 0;
    // The queries are repeated in the order used above, so fresh[k] belongs to kQueries[k].
    for (std::size_t k = 0; k < std::size(kQueries); ++k) {
        SCOPED_TRACE(kQueries[k].what);
        const std::vector<Answer> now = Cast(rays, kQueries[k].mask, kQueries[k].triggers);
        for (std::size_t i = 0; i < rays.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "ray " << i);
            const Answer &a = fresh[k][i], &b = now[i];
            // Stops the test at the first ray that hits in one state and misses in the other,
            // since there would be no pair of hits to compare.
            ASSERT_EQ(b.found, a.found);
            if (!a.found) continue;
            ++hits;
            EXPECT_EQ(b.hit.collider, a.hit.collider);
            EXPECT_NEAR(b.hit.distance, a.hit.distance, 1e-4f);
            EXPECT_LT(Distance(b.hit.point, a.hit.point), 1e-3f);
            EXPECT_LT(Distance(b.hit.normal, a.hit.normal), 1e-3f);
        }
    }
    // There are 4 queries of 400 rays, 1600 answers in all; too few hits would make the comparison
    // mean little.
    EXPECT_GT(hits, 400) << "the clutter stops many of the rays";
}

TEST(RestingRayTest, ExactRulesHoldForBoxesAtRest) {
    // A box 2 m wide, 1 m high (top at 1 m, the eye's height) and 0.2 m deep, 5 m ahead.
    struct Case {
        const char* what;
        Vector3 origin, direction;
        float distance; ///< negative: no hit
    };
    // The box spans x -1 to 1, y 0 to 1 and z 4.9 to 5.1. Rays running exactly in a face count as
    // hits, while 0.0001 above it is a miss. A start inside, or on the far face going outwards,
    // finds nothing. The slanted ray goes from x -3, z 3 to the side at x -1, z 5: 2 m along each
    // axis, so 2 times the square root of 2.
    const Case cases[] = {
        {"straight at it", {0, 0.5f, 0}, kAhead, 4.9f},
        {"level with its top face", kEye, kAhead, 4.9f},
        {"a hair above its top face", {0, 1.0001f, 0}, kAhead, -1.f},
        {"level with its side face", {1.f, 0.5f, 0}, kAhead, 4.9f},
        {"from inside it", {0, 0.5f, 5.f}, kAhead, -1.f},
        {"from its far face, outwards", {0, 0.5f, 5.1f}, kAhead, -1.f},
        {"from behind it, back at it", {0, 0.5f, 10.f}, -kAhead, 4.9f},
        {"down onto its top", {0, 3.f, 5.f}, {0, -1, 0}, 2.f},
        {"at a slant onto its end",
         {-3.f, 0.5f, 3.f},
         glm::normalize(Vector3(1, 0, 1)),
         2.f * std::sqrt(2.f)},
        {"beside it", {1.5f, 0.5f, 0}, kAhead, -1.f},
        {"a short direction", {0, 0.5f, 0}, kAhead * 0.5f, 4.9f}, // only the way it points counts
    };
    // The same table runs in both states, so the two ways of finding a box cannot drift apart at
    // its edges.
    for (const bool resting : {false, true}) {
        TestWorld tw;
        AddBox(tw, "Box", {0, 0.5f, 5}, {2, 1, 0.2f});
        if (resting) Settle(tw);
        ASSERT_EQ(Resting(tw), resting ? 1 : 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (resting ? ", at rest" : ", just placed"));
            RaycastHit hit;
            ASSERT_EQ(Physics::Raycast(c.origin, c.direction, hit, 20.f), c.distance >= 0.f);
            if (c.distance >= 0.f) {
                EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
            }
        }
    }
}

TEST(RestingRayTest, ChangesToAColliderAtRestCountAtOnceOrAtTheNextStep) {
    struct Case {
        const char* what;
        std::function<void(TestWorld&, BoxCollider&)> change;
        bool step; ///< the change is seen from the next fixed step on
        LayerMask mask;
        QueryTriggerInteraction triggers;
        float distance; ///< negative: no hit
    };
    const auto ignore = QueryTriggerInteraction::Ignore;
    // Layer, enabled state, trigger flag and size must count at the very next query. A move or a
    // destruction is promised only from the next fixed step, so those cases set step.
    const Case cases[] = {
        {"unchanged", [](TestWorld&, BoxCollider&) {}, false, LayerMask::Everything, ignore, 4.9f},
        {"another layer: gone from its old one",
         [](TestWorld&, BoxCollider& b) { b.gameObject().layer = kObstacle; }, false,
         LayerMask::GetMask("Wall"), ignore, -1.f},
        {"another layer: there in its new one",
         [](TestWorld&, BoxCollider& b) { b.gameObject().layer = kObstacle; }, false,
         LayerMask::GetMask("Obstacle"), ignore, 4.9f},
        {"disabled", [](TestWorld&, BoxCollider& b) { b.SetEnabled(false); }, false, LayerMask::Everything,
         ignore, -1.f},
        {"its object deactivated", [](TestWorld&, BoxCollider& b) { b.gameObject().SetActive(false); }, false,
         LayerMask::Everything, ignore, -1.f},
        {"made a trigger", [](TestWorld&, BoxCollider& b) { b.SetIsTrigger(true); }, false,
         LayerMask::Everything, ignore, -1.f},
        {"made a trigger, seen by a ray that sees triggers",
         [](TestWorld&, BoxCollider& b) { b.SetIsTrigger(true); }, false, LayerMask::Everything,
         QueryTriggerInteraction::Collide, 4.9f},
        {"made thicker",
         [](TestWorld&, BoxCollider& b) {
             // Two metres thick around z 5 puts the front at 5 - 1 = 4.
             b.SetSize({4, 2, 2});
         },
         false, LayerMask::Everything, ignore, 4.f},
        {"moved",
         [](TestWorld&, BoxCollider& b) {
             b.transform().SetPosition({0, 1, 8});
         },
         true, LayerMask::Everything, ignore, 7.9f},
        {"moved aside",
         [](TestWorld&, BoxCollider& b) {
             // The wall now spans x 8 to 12, clear of the ray at x 0 and also of the neighbour's
             // ray at x 6.
             b.transform().SetPosition({10, 1, 5});
         },
         true, LayerMask::Everything, ignore, -1.f},
        {"destroyed", [](TestWorld& tw, BoxCollider& b) { tw.world.Destroy(b.gameObject()); }, true,
         LayerMask::Everything, ignore, -1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a new world, so no change carries over to the next.
        TestWorld tw;
        BoxCollider& wall = AddBox(tw, "Wall", {0, 1, 5}, {4, 2, 0.2f}, kWall);
        AddBox(tw, "Neighbour", {6, 1, 5}, {4, 2, 0.2f}, kWall);
        Settle(tw);
        // Both boxes must be at rest before the change, or it would not be tested on the resting
        // tree.
        ASSERT_EQ(Resting(tw), 2);
        c.change(tw, wall);
        if (c.step) tw.Step(2);
        // An ASSERT inside a lambda leaves only the lambda, so after a failure the second check
        // below still runs.
        auto check = [&] {
            RaycastHit hit;
            ASSERT_EQ(Physics::Raycast(kEye, kAhead, hit, 20.f, c.mask, c.triggers), c.distance >= 0.f);
            if (c.distance >= 0.f) {
                EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
            }
            // The neighbour never moved: it still stops its rays.
            EXPECT_TRUE(Physics::Raycast({6, 1, 0}, kAhead, 20.f, LayerMask::GetMask("Wall")));
        };
        check();
        // Still so once the changed collider has come to rest again.
        Settle(tw);
        check();
    }
}

/// Casts the fan both ways: one RaycastFan and one Raycast per direction must give the same distances.
void ExpectFanAsSingleRays(const Vector3& origin, const std::vector<Vector3>& directions, float maxDistance,
                           LayerMask mask, QueryTriggerInteraction triggers, int& hits) {
    // No distance can be -1, so an entry that the fan failed to write shows up as a mismatch.
    std::vector<float> distances(directions.size(), -1.f);
    const int fanHits = Physics::RaycastFan(origin, directions, maxDistance, distances, mask, triggers);
    int singleHits = 0;
    for (std::size_t i = 0; i < directions.size(); ++i) {
        RaycastHit hit;
        const bool found = Physics::Raycast(origin, directions[i], hit, maxDistance, mask, triggers);
        singleHits += found;
        // The comparison is exact, without a tolerance. A miss is reported as maxDistance, which
        // also works for endless rays because infinity equals itself.
        EXPECT_EQ(distances[i], found ? hit.distance : maxDistance) << "ray " << i;
    }
    EXPECT_EQ(fanHits, singleHits);
    // Adds to the caller's total, so that many fans can be judged together at the end.
    hits += fanHits;
}

TEST(RestingRayTest, AFanFindsWhatItsRaysFindOneByOne) {
    struct Case {
        const char* what;
        bool resting;
        int movers; ///< characters with a Rigidbody, always in the dynamic tree
        float maxDistance;
        Query query;
    };
    const Case cases[] = {
        {"just placed", false, 0, 10.f, kQueries[0]},
        {"at rest", true, 0, 10.f, kQueries[0]},
        {"at rest, with characters walking among them", true, 12, 10.f, kQueries[0]},
        {"at rest, triggers seen", true, 12, 10.f, kQueries[1]},
        {"at rest, one layer", true, 12, 10.f, kQueries[2]},
        {"long rays, cast in parts", true, 12, 60.f, kQueries[0]},
        {"endless rays", true, 0, Physics::kInfinity, kQueries[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld tw;
        Lcg random{23};
        BuildClutter(tw, random);
        std::vector<Transform*> movers;
        for (int i = 0; i < c.movers; ++i) {
            GameObject& go = tw.Create("Character");
            go.layer = i % 2 ? kWall : kObstacle;
            // The Rigidbody keeps a character out of the resting tree, so a fan has to combine
            // hits from both trees.
            go.AddComponent<Rigidbody>()->isKinematic = true;
            go.AddComponent<CapsuleCollider>()->SetCenter({0, 1, 0});
            movers.push_back(&go.transform());
        }
        if (c.resting) Settle(tw);
        // The characters move after the others have settled, and no step follows: colliders with a
        // Rigidbody are found where they are now.
        for (Transform* t : movers)
            t->SetPosition({random(-15, 15), 0, random(-15, 15)});
        int hits = 0;
        for (int f = 0; f < 40; ++f) {
            const Vector3 origin{random(-18, 18), random(-1, 3), random(-18, 18)};
            // Every third fan is tilted; the others are level.
            const float yaw = random(0, 6.283f), tilt = f % 3 ? 0.f : random(-0.3f, 0.3f);
            std::vector<Vector3> directions;
            for (int j = 0; j < 61; ++j) {
                // The 61 rays are half a degree apart around the yaw, from -15 to +15 degrees,
                // with ray 30 in the middle.
                const float a = yaw + 0.5f * static_cast<float>(j - 30) * 3.14159265f / 180.f;
                directions.emplace_back(-std::sin(a), tilt, -std::cos(a));
            }
            // One useless direction among good ones must yield maxDistance for itself and leave
            // its neighbours alone.
            directions[7] = Vector3(0.f); // goes nowhere
            // The distance must not shrink or grow with the length of the direction.
            directions[8] *= 3.f;         // not a unit vector
            ExpectFanAsSingleRays(origin, directions, c.maxDistance, c.query.mask, c.query.triggers, hits);
        }
        // Out of 40 fans of 61 rays, 2440 in all, enough must hit for the agreement to mean
        // something.
        EXPECT_GT(hits, 200);
    }
}

TEST(RestingRayTest, FansThatCannotGoAnywhereFindNothing) {
    TestWorld tw;
    AddBox(tw, "Wall", {0, 1, 5}, {4, 2, 0.2f});
    Settle(tw);
    const std::vector<Vector3> directions = {kAhead, kAhead, {0, 0, 0}};
    std::vector<float> distances(3, -1.f);
    EXPECT_EQ(Physics::RaycastFan(kEye, directions, 20.f, distances), 2);
    // The two equal rays must give exactly the same distance, and the zero direction gets the full
    // length of 20.
    EXPECT_EQ(distances, (std::vector<float>{distances[0], distances[0], 20.f}));
    EXPECT_NEAR(distances[0], 4.9f, 1e-4f);
    EXPECT_EQ(Physics::RaycastFan(kEye, directions, 0.f, distances), 0);
    // A miss is written as maxDistance, which is 0 here; the distances of the call before must not
    // remain.
    EXPECT_EQ(distances, std::vector<float>(3, 0.f));
    // An origin that is not a number makes every ray a miss, so all three entries read 20.
    EXPECT_EQ(Physics::RaycastFan({NAN, 1, 0}, directions, 20.f, distances), 0);
    EXPECT_EQ(distances, std::vector<float>(3, 20.f));
    std::vector<float> fewer(1, -1.f);
    EXPECT_EQ(Physics::RaycastFan(kEye, directions, 20.f, fewer), 1) << "as many rays as there is room for";
}

} // namespace
} // namespace hp::test
