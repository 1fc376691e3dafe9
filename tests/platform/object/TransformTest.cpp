/*
 * Checks the rotation and angle helpers, then the way transforms combine with their parents, and
 * last the handles that empty themselves when their target is destroyed. The expected values are
 * worked out by hand from a few axis-aligned poses, with angles in degrees. Transform tests change
 * a parent or a child and read the other side, so they also cover world poses that have to follow
 * a later change.
 */
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace hp {
namespace {

// The tolerance is absolute and applies to each component separately.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, EulerAndLookRotationAgreeOnTheAxes) {
    // A positive yaw turns forward (+Z) towards +X; pitch down is positive X.
    ExpectNear(math::Euler({0, 90, 0}) * math::Forward, {1, 0, 0});
    ExpectNear(math::Euler({90, 0, 0}) * math::Forward, {0, -1, 0});
    ExpectNear(math::LookRotation({1, 0, 0}) * math::Forward, {1, 0, 0});
    ExpectNear(math::LookRotation({0, 0, -1}) * math::Up, {0, 1, 0});
    // Looking straight up does not collapse.
    ExpectNear(math::LookRotation({0, 1, 0}) * math::Forward, {0, 1, 0});
    // A zero vector has no direction, so the result is no rotation at all.
    EXPECT_EQ(math::LookRotation({0, 0, 0}), math::Identity);

    for (Vector3 e : {Vector3{10, 20, 30}, Vector3{350, 200, 5}, Vector3{0, 270, 0}}) {
        const Quaternion q = math::Euler(e);
        // Different Euler angles can describe the same rotation, so the rotations are compared and
        // not the three numbers.
        EXPECT_LT(math::Angle(math::Euler(math::EulerAngles(q)), q), 0.01f) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(MathTest, SlerpTakesTheShorterArc) {
    const Quaternion a = math::Euler({0, 10, 0});
    const Quaternion b = math::Euler({0, 350, 0});
    // From 10 to 350 degrees it is 20 degrees through 0 and 340 the other way, so halfway is 0 and
    // not 180.
    ExpectNear(math::EulerAngles(math::Slerp(a, b, 0.5f)), {0, 0, 0}, 1e-3f);
    EXPECT_NEAR(math::Angle(math::RotateTowards(a, b, 5.f), a), 5.f, 1e-2f);
}

TEST(MathTest, AnglesStepTheShorterWayRoundAndLandOnTheTarget) {
    EXPECT_FLOAT_EQ(math::DeltaAngle(350.f, 10.f), 20.f);
    EXPECT_FLOAT_EQ(math::DeltaAngle(10.f, 350.f), -20.f);
    // -90 and 270 are the same direction, a full turn apart.
    EXPECT_FLOAT_EQ(math::DeltaAngle(-90.f, 270.f), 0.f);
    EXPECT_FLOAT_EQ(math::MoveTowardsAngle(350.f, 10.f, 5.f), 355.f);
    EXPECT_FLOAT_EQ(math::MoveTowardsAngle(0.f, -90.f, 30.f), -30.f);
    EXPECT_EQ(math::MoveTowardsAngle(-88.f, -90.f, 5.f), -90.f) << "within reach it is the target itself";
    // The target comes back as it was given, 270 and not the equivalent -90, and exactly, so
    // callers can compare with ==.
    EXPECT_EQ(math::MoveTowardsAngle(0.f, 270.f, 500.f), 270.f);

    EXPECT_TRUE(math::Approximately(0.f, 0.f));
    EXPECT_TRUE(math::Approximately(90.f, 90.00005f));
    EXPECT_FALSE(math::Approximately(90.f, 90.001f));
    EXPECT_FALSE(math::Approximately(-90.f, 90.f));
    // The tolerance shrinks with the values: a difference of 0.00005 is accepted at 90, but next
    // to 0 even 1e-30 counts as different.
    EXPECT_FALSE(math::Approximately(0.f, 1e-30f));
}

TEST(TransformTest, WorldPoseFollowsTheParentAndConvertsIntoLocalFrames) {
    test::TestWorld tw;
    Transform& parent = tw.Create("P").transform();
    Transform& child = tw.Create("C", &parent).transform();
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale(Vector3(2.f));
    child.SetLocalPosition({0, 0, 1});

    ExpectNear(child.position(), {12, 0, 0}); // forward of the parent is +X, scaled by 2
    ExpectNear(child.forward(), {1, 0, 0});
    ExpectNear(parent.InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    // A direction is only turned, neither moved nor scaled; dividing by the scale of 2 would give
    // a length of 0.5.
    ExpectNear(parent.InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    ExpectNear(child.lossyScale(), Vector3(2.f));

    child.SetPosition({10, 4, 0});
    // The offset from the parent is (0, 4, 0). The yaw leaves it as it is and the scale halves it
    // to (0, 2, 0).
    ExpectNear(child.localPosition(), {0, 2, 0});
    parent.SetPosition({0, 0, 0}); // the cached world pose of the child follows
    ExpectNear(child.position(), {0, 4, 0});
}

TEST(TransformTest, ReparentingKeepsWorldOrLocalPose) {
    test::TestWorld tw;
    Transform& a = tw.Create("A").transform();
    Transform& b = tw.Create("B").transform();
    Transform& item = tw.Create("Item").transform();
    a.SetPosition({5, 0, 0});
    b.SetPosition({0, 0, 5});
    b.SetEulerAngles({0, 180, 0});
    item.SetParent(&a, false);
    item.SetLocalPosition({1, 0, 0});
    ExpectNear(item.position(), {6, 0, 0});

    // With true the world pose stays and the local one is recomputed: (6, 0, 0) - (0, 0, 5) = (6,
    // 0, -5), turned back by 180 degrees, is (-6, 0, 5).
    item.SetParent(&b, true);
    ExpectNear(item.position(), {6, 0, 0});
    ExpectNear(item.localPosition(), {-6, 0, 5});
    ExpectNear(item.forward(), {0, 0, 1});

    // With false the local pose stays and the world one moves: (-6, 0, 5) + (5, 0, 0) = (-1, 0,
    // 5).
    item.SetParent(&a, false);
    ExpectNear(item.localPosition(), {-6, 0, 5});
    ExpectNear(item.position(), {-1, 0, 5});
    EXPECT_EQ(a.childCount(), 1);
    EXPECT_EQ(b.childCount(), 0);

    // A cycle is refused.
    a.SetParent(&item);
    // The item is a child of A at this point, so A remains a root.
    EXPECT_EQ(a.parent(), nullptr);
}

TEST(TransformTest, ReparentingUnderAnInactiveParentDeactivates) {
    test::TestWorld tw;
    GameObject& holder = tw.Create("Holder");
    GameObject& item = tw.Create("Item");
    holder.SetActive(false);
    item.transform().SetParent(&holder.transform());
    EXPECT_FALSE(item.activeInHierarchy());
    // The item's own flag was never touched, so it is active again as soon as it leaves the
    // inactive holder.
    item.transform().SetParent(nullptr);
    EXPECT_TRUE(item.activeInHierarchy());
}

TEST(RefTest, HandlesReadEmptyOnceTheTargetIsDestroyed) {
    test::TestWorld tw;
    GameObject& go = tw.Create("A");
    Ref<GameObject> a = &go;
    Ref<GameObject> copy = a;
    Ref<Transform> t = &go.transform();
    // A handle to a derived type converts to one of its base and must go empty along with it.
    Ref<Component> base = t;
    EXPECT_TRUE(a == copy);
    EXPECT_EQ(base.get(), &go.transform());

    tw.world.Destroy(go);
    // Destruction waits for the end of the frame, so the handles are read only after a step.
    tw.Step();
    for (bool alive : {static_cast<bool>(a), static_cast<bool>(copy), static_cast<bool>(t), static_cast<bool>(base)})
        EXPECT_FALSE(alive);
    EXPECT_TRUE(a == nullptr);
    EXPECT_TRUE(Ref<GameObject>() == a) << "empty handles compare equal to dead ones";
}

} // namespace
} // namespace hp
