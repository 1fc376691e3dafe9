// Ray casts on real Bullet: layer masks, triggers, disabled colliders, shapes under rotation and scale, and
// colliders that follow their transforms.

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace hp::test {
namespace {

// Places colliders in small worlds, casts rays at them and checks which collider is hit, how far
// away, and with what point and normal. The fixture gives each test a fresh world, and most rays
// leave kEye along kAhead, so an expected distance is simply the z of the nearest face. Several
// tests change a collider between casts to show when queries notice it: some changes count at
// once, others after a step or SyncTransforms. The last test has no worked-out distances; it
// judges the rays by sphere overlaps instead.
const int kWall = LayerMask::NameToLayer("Wall");
const Vector3 kEye{0.f, 1.f, 0.f};
const Vector3 kAhead{0.f, 0.f, 1.f};

class RaycastTest : public ::testing::Test {
protected:
    TestWorld tw;
};

TEST_F(RaycastTest, LayerMaskAndLengthDecideWhatStopsTheRay) {
    // A wall on "Wall" 5 m ahead, a wall on "Default" 10 m ahead; both 0.2 m thick.
    BoxCollider& near = AddBox(tw, "Near", {0, 1, 5}, {4, 2, 0.2f}, kWall);
    BoxCollider& far = AddBox(tw, "Far", {0, 1, 10}, {4, 2, 0.2f}, 0);

    // When expected is null the ray must miss, and distance is not looked at.
    struct Case {
        const char* what;
        LayerMask mask;
        float maxDistance;
        Collider* expected;
        float distance;
    };
    // The near face is at 5 - 0.1 = 4.9 and the far one at 10 - 0.1 = 9.9. A ray of 4.8 m
    // therefore ends 0.1 m short of the near wall.
    const Case cases[] = {
        {"both layers: the near wall", LayerMask::GetMask("Wall", "Default"), 50.f, &near, 4.9f},
        {"the near wall's layer left out: it passes", LayerMask::GetMask("Default"), 50.f, &far, 9.9f},
        {"no wall's layer", LayerMask::GetMask("Obstacle"), 50.f, nullptr, 0.f},
        {"too short to reach the near wall", LayerMask::Everything, 4.8f, nullptr, 0.f},
        {"endless", LayerMask::Everything, Physics::kInfinity, &near, 4.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        ASSERT_EQ(Physics::Raycast(kEye, kAhead, hit, c.maxDistance, c.mask), c.expected != nullptr);
        // The overload without a hit result must agree with the one that fills it in.
        EXPECT_EQ(Physics::Raycast(kEye, kAhead, c.maxDistance, c.mask), c.expected != nullptr);
        if (!c.expected) continue;
        EXPECT_EQ(hit.collider, c.expected);
        EXPECT_EQ(hit.transform(), &c.expected->transform());
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        // kAhead has length 1, so the distance times the direction is the offset of the hit point.
        EXPECT_LT(Distance(hit.point, kEye + kAhead * c.distance), 1e-4f);
        EXPECT_LT(Distance(hit.normal, {0, 0, -1}), 1e-3f);
    }
}

TEST_F(RaycastTest, RayPassesThroughTriggerVolumesUnlessAskedToSeeThem) {
    // The volume spans z 2 to 4, so a ray that sees triggers stops after 2 m, well before the
    // wall.
    BoxCollider& volume = AddBox(tw, "Volume", {0, 1, 3}, {2, 2, 2}, 0, true);
    BoxCollider& wall = AddBox(tw, "Wall", {0, 1, 10}, {4, 2, 0.2f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kEye, kAhead, hit, 50.f, LayerMask::Everything));
    EXPECT_EQ(hit.collider, &wall);
    ASSERT_TRUE(
        Physics::Raycast(kEye, kAhead, hit, 50.f, LayerMask::Everything, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider, &volume);
    EXPECT_NEAR(hit.distance, 2.f, 1e-4f);
}

TEST_F(RaycastTest, DefaultMaskLeavesOutTheIgnoreRaycastLayer) {
    AddBox(tw, "Hidden", {0, 1, 5}, {4, 2, 0.2f}, LayerMask::NameToLayer("Ignore Raycast"));
    // No mask is given here, so the default one applies; the cast with Everything then proves that
    // the box does stand in the way.
    EXPECT_FALSE(Physics::Raycast(kEye, kAhead));
    EXPECT_TRUE(Physics::Raycast(kEye, kAhead, 50.f, LayerMask::Everything));
}

TEST_F(RaycastTest, RayFromInsideAColliderDoesNotHitIt) {
    // A watcher's eye sits inside its own capsule; its sight must reach the wall beyond.
    GameObject& watcher = tw.Create("Watcher");
    // With the default radius of 0.5 and height of 2 the capsule spans y 0 to 2, which puts the
    // eye at its very centre.
    watcher.AddComponent<CapsuleCollider>()->SetCenter({0, 1, 0});
    BoxCollider& wall = AddBox(tw, "Wall", {0, 1, 5}, {4, 2, 0.2f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kEye, kAhead, hit, 50.f));
    EXPECT_EQ(hit.collider, &wall);
}

TEST_F(RaycastTest, ARayLevelWithATopFaceHitsIt) {
    // A desk whose top is at eye height, turned so that its box is not aligned with the world's axes,
    // among walls on another layer: grazing rays still reach the exact test.
    AddBox(tw, "Wall", {0, 1, 9}, {4, 2, 0.2f}, kWall);
    // Centre 0.5 plus half the height of 1 puts the top face at y = 1, exactly the height of the
    // ray.
    BoxCollider& desk = AddBox(tw, "Desk", {0, 0.5f, 4}, {1.2f, 1.f, 0.8f});
    // A turn about Y keeps the top face level, so the ray still runs along it.
    desk.transform().SetEulerAngles({0, 30, 0});
    tw.Step(3);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kEye, kAhead, hit, 20.f));
    EXPECT_EQ(hit.collider, &desk);
    // The desk is on layer 0, so this mask drops it and the ray reaches the wall behind.
    EXPECT_TRUE(Physics::Raycast(kEye, kAhead, hit, 20.f, LayerMask::GetMask("Wall")));
    EXPECT_NE(hit.collider, &desk);
}

TEST_F(RaycastTest, RaysThatCannotGoAnywhereFindNothing) {
    AddBox(tw, "Wall", {0, 1, 5}, {4, 2, 0.2f});
    EXPECT_FALSE(Physics::Raycast(kEye, {0, 0, 0}, 50.f));
    EXPECT_FALSE(Physics::Raycast(kEye, kAhead, 0.f));
    EXPECT_FALSE(Physics::Raycast(kEye, kAhead, -1.f));
    EXPECT_FALSE(Physics::Linecast(kEye, kEye));
    // The front face is at z 4.9: a line ending at z 6 crosses it, one ending at z 4 stops short.
    EXPECT_TRUE(Physics::Linecast(kEye, {0, 1, 6}));
    EXPECT_FALSE(Physics::Linecast(kEye, {0, 1, 4}));
}

TEST_F(RaycastTest, OnlyEnabledCollidersOnActiveObjectsAreHit) {
    BoxCollider& wall = AddBox(tw, "Wall", {0, 1, 5}, {4, 2, 0.2f});
    EXPECT_TRUE(Physics::Raycast(kEye, kAhead, 50.f));

    wall.SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(kEye, kAhead, 50.f));
    wall.SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast(kEye, kAhead, 50.f));

    // Through the parent: a section of the school switched off.
    GameObject& section = tw.Create("Section");
    // The wall stays enabled from here on; only its parent's state decides whether it can be hit.
    wall.transform().SetParent(&section.transform());
    section.SetActive(false);
    EXPECT_FALSE(Physics::Raycast(kEye, kAhead, 50.f));
    section.SetActive(true);
    EXPECT_TRUE(Physics::Raycast(kEye, kAhead, 50.f));

    // The wall is a child of the section and goes with it. The query comes after a step, which
    // gives the destruction time to take effect.
    tw.world.Destroy(section);
    tw.Step();
    EXPECT_FALSE(Physics::Raycast(kEye, kAhead, 50.f));
}

TEST_F(RaycastTest, ShapesTakeTheirTransformsRotationAndScale) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> build;
        Vector3 origin, direction;
        float distance;
    };
    // The returned function runs long after this call has ended, so it captures the three vectors
    // by value.
    auto at = [](Vector3 position, Vector3 euler, Vector3 scale) {
        return [=](GameObject& go) {
            go.transform().SetPosition(position);
            go.transform().SetEulerAngles(euler);
            go.transform().SetLocalScale(scale);
        };
    };
    const Case cases[] = {
        {"box stretched along X, turned to lie along Z",
         [&](GameObject& go) {
             // The 4 m side now lies along Z, so the front is at 10 - 2 = 8.
             at({0, 0, 10}, {0, 90, 0}, {4, 1, 1})(go);
             go.AddComponent<BoxCollider>();
         },
         {0, 0, 0},
         {0, 0, 1},
         8.f},
        {"the same box seen from the side is thin",
         [&](GameObject& go) {
             // The ray crosses at z 11.5, inside the box's 8 to 12, and meets its 1 m wide side at
             // x = -0.5, which is 9.5 m from x = -10.
             at({0, 0, 10}, {0, 90, 0}, {4, 1, 1})(go);
             go.AddComponent<BoxCollider>();
         },
         {-10, 0, 11.5f},
         {1, 0, 0},
         9.5f},
        {"box turned 45 degrees shows its edge",
         [&](GameObject& go) {
             // A square of side 2 seen edge on reaches half its diagonal, the square root of 2,
             // towards the ray.
             at({0, 0, 10}, {0, 45, 0}, {1, 1, 1})(go);
             go.AddComponent<BoxCollider>()->SetSize({2, 2, 2});
         },
         {0, 0, 0},
         {0, 0, 1},
         10.f - std::sqrt(2.f)},
        {"box centre is in local space and scaled",
         [&](GameObject& go) {
             // The local centre z of 1 is doubled to 2, putting the box at z 12; its half depth is
             // 0.5 x 2 = 1, so the front is at 11.
             at({0, 0, 10}, {0, 0, 0}, {1, 1, 2})(go);
             go.AddComponent<BoxCollider>()->SetCenter({0, 0, 1});
         },
         {0, 0, 0},
         {0, 0, 1},
         11.f},
        {"sphere takes the largest axis of its scale",
         [&](GameObject& go) {
             // The sphere stays round: the Y scale of 3 makes its radius 0.5 x 3 = 1.5 along Z
             // too, giving 10 - 1.5 = 8.5.
             at({0, 0, 10}, {0, 0, 0}, {1, 3, 1})(go);
             go.AddComponent<SphereCollider>();
         },
         {0, 0, 0},
         {0, 0, 1},
         8.5f},
        {"capsule along X, end on",
         [&](GameObject& go) {
             // A height of 4 counts end to end, so the tip is at x = 2 and the ray from x = 10
             // travels 8 m.
             at({0, 0, 0}, {0, 0, 0}, {1, 1, 1})(go);
             auto* c = go.AddComponent<CapsuleCollider>();
             c->SetDirection(0);
             c->SetHeight(4.f);
         },
         {10, 0, 0},
         {-1, 0, 0},
         8.f},
        {"capsule along X, from the side",
         [&](GameObject& go) {
             // The straight part runs from x -1.5 to 1.5. At x = 1.2 the ray still meets the full
             // radius of 0.5, hence 10 - 0.5 = 9.5.
             at({0, 0, 0}, {0, 0, 0}, {1, 1, 1})(go);
             auto* c = go.AddComponent<CapsuleCollider>();
             c->SetDirection(0);
             c->SetHeight(4.f);
         },
         {1.2f, 0, -10},
         {0, 0, 1},
         9.5f},
        {"capsule along Y under a parent scaled twice, height doubled",
         [&](GameObject& go) {
             at({0, 0, 0}, {0, 0, 0}, {2, 2, 2})(go);
             GameObject& child = go.scene().CreateGameObject("Child", &go.transform());
             child.AddComponent<CapsuleCollider>(); // radius 0.5 x 2, height 2 x 2
         },
         {0, 10, 0},
         {0, -1, 0},
         8.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each shape gets a world of its own so that earlier shapes cannot block its ray. The
        // fixture's tw is alive at the same time but stays empty.
        TestWorld local;
        GameObject& go = local.Create("Shape");
        c.build(go);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, hit, 50.f));
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    }
}

TEST_F(RaycastTest, CollidersFollowTheirTransforms) {
    BoxCollider& wall = AddBox(tw, "Wall", {0, 1, 5}, {4, 2, 0.2f});
    RaycastHit hit;
    // A miss becomes -1, which is far from every expected distance and so fails the comparison.
    auto distance = [&] { return Physics::Raycast(kEye, kAhead, hit, 50.f) ? hit.distance : -1.f; };
    EXPECT_NEAR(distance(), 4.9f, 1e-4f);

    // Placed right after it was made: seen by the next query.
    wall.transform().SetPosition({0, 1, 8});
    EXPECT_NEAR(distance(), 7.9f, 1e-4f);

    // After a long rest, a move is seen from the next fixed step on.
    tw.Step(60);
    wall.transform().SetPosition({0, 1, 6});
    tw.Step(1, 0.02f);
    EXPECT_NEAR(distance(), 5.9f, 1e-4f);
    // ... and it counts as moving from then on.
    wall.transform().SetPosition({0, 1, 7});
    EXPECT_NEAR(distance(), 6.9f, 1e-4f);

    // A moved parent carries the collider; a new scale reshapes it.
    tw.Step(60);
    GameObject& holder = tw.Create("Holder");
    wall.transform().SetParent(&holder.transform());
    holder.transform().SetPosition({0, 0, 2});
    // Applies the moved parent without a step: the wall goes from z 7 to 9, and its face to 8.9.
    Physics::SyncTransforms();
    EXPECT_NEAR(distance(), 8.9f, 1e-4f);
    // Scaling the parent also carries the wall along, from local z 7 to 2 + 70 = 72. Its world
    // position is therefore set after the scale; the front is then at 12 - 1 = 11.
    holder.transform().SetLocalScale({1, 1, 10}); // the wall is 2 m thick now
    wall.transform().SetPosition({0, 1, 12});
    EXPECT_NEAR(distance(), 11.f, 1e-4f);

    // A layer changed this frame counts at once.
    wall.gameObject().layer = kWall;
    EXPECT_FALSE(Physics::Raycast(kEye, kAhead, 50.f, LayerMask::GetMask("Default")));
    EXPECT_TRUE(Physics::Raycast(kEye, kAhead, 50.f, LayerMask::GetMask("Wall")));
}

TEST_F(RaycastTest, CollidersWithARigidbodyAreAlwaysUpToDate) {
    BoxCollider& door = AddBox(tw, "Door", {0, 1, 5}, {4, 2, 0.2f});
    door.gameObject().AddComponent<Rigidbody>()->isKinematic = true;
    tw.Step(120);
    // No step or sync follows this move, even after 120 steps at rest: unlike a bare collider, one
    // with a Rigidbody must be seen in its new place, at 3 - 0.1 = 2.9.
    door.transform().SetPosition({0, 1, 3});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kEye, kAhead, hit, 50.f));
    EXPECT_NEAR(hit.distance, 2.9f, 1e-4f);
}

TEST_F(RaycastTest, HitsTheFirstShapeOnTheWayInAClutteredRoom) {
    // Boxes, spheres and capsules of every size, turned and scaled every way. Sphere overlaps (Bullet's own
    // GJK) judge the rays: the way up to a hit is clear, and just behind the hit surface is the hit collider.
    std::uint32_t seed = 7;
    // A linear congruential generator with a fixed seed, so that a failure can be repeated. The
    // state wraps at 32 bits; the low 8 bits, the least random ones, are dropped, and the 24 left
    // fit a float exactly.
    auto random = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 150; ++i) {
        GameObject& go = tw.Create("Thing");
        go.transform().SetPosition({random(-20, 20), random(-3, 3), random(-20, 20)});
        go.transform().SetEulerAngles({random(0, 360), random(0, 360), random(0, 360)});
        go.transform().SetLocalScale({random(0.5f, 2), random(0.5f, 2), random(0.5f, 2)});
        switch (i % 3) {
        case 0:
            go.AddComponent<BoxCollider>()->SetSize({random(0.2f, 3), random(0.2f, 3), random(0.2f, 3)});
            break;
        case 1:
            go.AddComponent<SphereCollider>()->SetRadius(random(0.2f, 1.5f));
            break;
        case 2: {
            auto* capsule = go.AddComponent<CapsuleCollider>();
            // Even i gives direction 2 and odd i gives 0; the random rotation above turns either
            // one any way.
            capsule->SetDirection(i % 2 ? 0 : 2);
            capsule->SetRadius(random(0.2f, 1));
            capsule->SetHeight(random(0.5f, 4));
            break;
        }
        }
    }
    // A sphere of 1 mm radius stands in for a point.
    auto touching = [](const Vector3& p) { return Physics::OverlapSphere(p, 1e-3f, LayerMask::Everything); };
    auto contains = [](const std::vector<Collider*>& found, Collider* c) {
        return std::find(found.begin(), found.end(), c) != found.end();
    };
    constexpr float kLength = 30.f, kStep = 0.1f;
    int hits = 0, casts = 0;
    for (int i = 0; i < 300; ++i) {
        const Vector3 origin{random(-25, 25), random(-4, 4), random(-25, 25)};
        const Vector3 direction = glm::normalize(Vector3(random(-1, 1), random(-0.3f, 0.3f), random(-1, 1)));
        if (!touching(origin).empty()) continue; // rays from inside shapes have their own test
        ++casts;
        SCOPED_TRACE(testing::Message() << "ray " << i);
        RaycastHit hit;
        const bool found = Physics::Raycast(origin, direction, hit, kLength, LayerMask::Everything);
        // Probing stops 3 mm before the hit, so that the 1 mm sphere does not touch the surface
        // that was rightly hit.
        const float clear = found ? hit.distance - 3e-3f : kLength;
        // Running one step past clear and clamping makes the last probe land on the end itself.
        // With clear at 0.25 the probes are at 0, 0.1, 0.2 and 0.25.
        for (float s = 0.f; s < clear + kStep; s += kStep) {
            const float at = std::min(s, clear);
            std::vector<Collider*> near = touching(origin + direction * at);
            // Only the hit collider is forgiven, and only over the last 0.1 m; any other shape
            // there still counts as missed.
            if (found && hit.distance - at < 0.1f)
                std::erase(near, hit.collider); // a glancing ray skims it first
            ASSERT_TRUE(near.empty()) << "missed a shape " << at << " m along";
        }
        if (!found) continue;
        ++hits;
        EXPECT_LT(Distance(hit.point, origin + direction * hit.distance), 1e-4f);
        EXPECT_NEAR(glm::length(hit.normal), 1.f, 1e-4f);
        EXPECT_LT(glm::dot(hit.normal, direction), 0.f) << "the normal faces the ray";
        // A probe 4 mm behind the surface, against the normal, must touch the collider that was
        // reported.
        EXPECT_TRUE(contains(touching(hit.point - hit.normal * 4e-3f), hit.collider));
    }
    // Rays that start inside a shape are skipped, so this makes sure that enough of the 300 were
    // really cast.
    EXPECT_GT(casts, 200);
    EXPECT_GT(hits, 60) << "the room is cluttered enough to test anything";
}

} // namespace
} // namespace hp::test
