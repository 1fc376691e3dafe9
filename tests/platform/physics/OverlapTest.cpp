// Sphere overlaps on real Bullet: which shapes touch the sphere, masks, triggers, and the result list.

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsScene.h"

#include <gtest/gtest.h>

namespace hp::test {
namespace {

TEST(OverlapTest, SphereTouchesACapsuleOnlyWhenTheyMeet) {
    // Capsule along Y at the origin: radius 0.5, 2 m end to end, so its axis runs from y -0.5 to 0.5. A
    // sphere of radius 1 touches it when its centre is within 1.5 m of that segment.
    TestWorld tw;
    GameObject& character = tw.Create("Character");
    auto* capsule = character.AddComponent<CapsuleCollider>();
    struct Case {
        Vector3 centre;
        bool touches;
    };
    const Case cases[] = {
        {{1.4f, 0, 0}, true},     {{1.6f, 0, 0}, false},    // beside the straight part
        {{0, 1.9f, 0}, true},     {{0, 2.1f, 0}, false},    // above the top end
        {{1.2f, 1.2f, 0}, true},  {{1.3f, 1.3f, 0}, false}, // off the rounded top
        {{0, -0.3f, 0.2f}, true},                           // inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "sphere at " << c.centre.x << ", " << c.centre.y << ", " << c.centre.z);
        const std::vector<Collider*> found = Physics::OverlapSphere(c.centre, 1.f);
        EXPECT_EQ(found, c.touches ? std::vector<Collider*>{capsule} : std::vector<Collider*>{});
    }
}

TEST(OverlapTest, ReportsEachColliderOnceInCreationOrderFilteredByMaskAndTriggers) {
    TestWorld tw;
    const int character = LayerMask::NameToLayer("Character");
    // A character with two colliders, as a trappable one has: its body and its trigger.
    GameObject& student = tw.Create("Student");
    student.layer = character;
    student.transform().SetPosition({2, 0, 0});
    auto* body = student.AddComponent<CapsuleCollider>();
    auto* trap = student.AddComponent<SphereCollider>();
    trap->SetIsTrigger(true);
    BoxCollider& wall = AddBox(tw, "Wall", {-1, 0, 0}, {0.2f, 3, 3}, LayerMask::NameToLayer("Wall"));
    AddBox(tw, "FarWall", {9, 0, 0}, {0.2f, 3, 3}, LayerMask::NameToLayer("Wall"));

    std::vector<Collider*> found;
    found.reserve(8);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 4.f, found), 3);
    EXPECT_EQ(found, (std::vector<Collider*>{body, trap, &wall}));

    Physics::OverlapSphereNonAlloc({0, 0, 0}, 4.f, found, LayerMask::GetMask("Character"));
    EXPECT_EQ(found, (std::vector<Collider*>{body, trap}));
    Physics::OverlapSphereNonAlloc({0, 0, 0}, 4.f, found, LayerMask::GetMask("Character"),
                                   QueryTriggerInteraction::Ignore);
    EXPECT_EQ(found, (std::vector<Collider*>{body}));

    // A moved character is found where it is now.
    student.transform().SetPosition({20, 0, 0});
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 4.f, LayerMask::GetMask("Character")),
              std::vector<Collider*>{});
    EXPECT_EQ(Physics::OverlapSphere({20, 0, 0}, 1.f, LayerMask::GetMask("Character")),
              (std::vector<Collider*>{body, trap}));
}

TEST(OverlapTest, SphereFindsBoxesItReachesUnderRotation) {
    // A 4 m x 1 m slab turned 90 degrees about Y lies along Z.
    TestWorld tw;
    BoxCollider& slab = AddBox(tw, "Slab", {0, 0, 0}, {4, 1, 1});
    slab.transform().SetEulerAngles({0, 90, 0});
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 2.4f}, 0.5f).size(), 1u);
    EXPECT_EQ(Physics::OverlapSphere({2.4f, 0, 0}, 0.5f).size(), 0u);
}

} // namespace
} // namespace hp::test
