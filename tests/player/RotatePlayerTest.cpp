// Level helpers around the player: following another object's ground position and rotation, and
// distraction objects that switch themselves off 10 s after each activation.

#include "player/DistractorTimer.h"
#include "player/RotatePlayer.h"

#include "platform/object/Transform.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace hp {
namespace {

TEST(RotatePlayerTest, FollowsTheGroundPositionAndRotationUntilStopped) {
    test::TestWorld tw;
    auto* follower = tw.Create("Player").AddComponent<RotatePlayer>();
    GameObject& seat = tw.Create("Seat");
    seat.transform().SetPositionAndRotation({2.f, 0.5f, 3.f}, math::Euler({0.f, 90.f, 0.f}));

    follower->StartLookAtTarget(&seat);
    tw.Step();
    EXPECT_EQ(follower->transform().position(), Vector3(2.f, 0.f, 3.f)) << "on the ground under the seat";
    EXPECT_EQ(follower->transform().rotation(), seat.transform().rotation());

    seat.transform().SetPositionAndRotation({4.f, 1.f, -1.f}, math::Euler({0.f, -45.f, 0.f}));
    tw.Step();
    EXPECT_EQ(follower->transform().position(), Vector3(4.f, 0.f, -1.f)) << "every frame";
    EXPECT_EQ(follower->transform().rotation(), seat.transform().rotation());

    follower->StopLookAtTarget();
    tw.Step();
    seat.transform().SetPosition({9.f, 0.f, 9.f});
    tw.Step(3);
    EXPECT_EQ(follower->transform().position(), Vector3(4.f, 0.f, -1.f)) << "stopped";
}

TEST(DistractorTimerTest, EachActivationLastsTenSeconds) {
    test::TestWorld tw;
    GameObject& distraction = tw.Create("Radio");
    distraction.AddComponent<DistractorTimer>();
    tw.RunFor(9.9f);
    EXPECT_TRUE(distraction.activeSelf());
    tw.RunFor(0.2f);
    EXPECT_FALSE(distraction.activeSelf());

    // Switched off after 6 s and on again: a fresh 10 s from the new activation.
    distraction.SetActive(true);
    tw.RunFor(6.f);
    distraction.SetActive(false);
    distraction.SetActive(true);
    tw.RunFor(9.9f);
    EXPECT_TRUE(distraction.activeSelf()) << "the old wait ended with the deactivation";
    tw.RunFor(0.2f);
    EXPECT_FALSE(distraction.activeSelf());

    // Switching off only the timer ends its wait too.
    distraction.SetActive(true);
    auto* timer = distraction.GetComponent<DistractorTimer>();
    tw.RunFor(6.f);
    timer->SetEnabled(false);
    timer->SetEnabled(true);
    tw.RunFor(9.9f);
    EXPECT_TRUE(distraction.activeSelf());
    tw.RunFor(0.2f);
    EXPECT_FALSE(distraction.activeSelf());
}

} // namespace
} // namespace hp
