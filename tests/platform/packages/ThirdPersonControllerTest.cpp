// The player's movement controller on a real navigation mesh: walls, the lock, the speed multiplier,
// the immediate stop, camera-relative steering and turning, and what the animator is told.

#include "platform/packages/ThirdPersonController.h"

#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/nav/NavTestScene.h"
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace hp {
namespace {

using test::NavTestScene;

// How far, in metres, a player may be off and still count as not having moved.
constexpr float kEps = 1e-4f;

/// A player standing on the navigation mesh of a NavTestScene.
struct Walker {
    // With `wall` the floor is split by a wall with a 1.6 m door; without it the player has 40 by
    // 40 m of open floor.
    explicit Walker(bool wall = true) {
        if (wall)
            s.FloorWithDoor(1.6f);
        else
            s.Floor("Floor", {0.f, 0.f, 0.f}, {40.f, 0.f, 40.f});
        // EXPECT and not ASSERT, because a gtest ASSERT returns from its function and cannot be
        // used in a constructor.
        EXPECT_EQ(s.Build(), "");
    }
    // The component belongs to the world inside `s`, so the reference is good for as long as this
    // Walker and the player's object live.
    ThirdPersonController& Player(const Vector3& at, std::string name = "Player") {
        GameObject& go = s.tw.Create(std::move(name));
        go.transform().SetPosition(at);
        return *go.AddComponent<ThirdPersonController>();
    }
    // The axes are shared by the whole program: they steer every controller in the scene alike,
    // and they outlast the Walker. Some tests below therefore set them back to zero at their end.
    void Stick(float h, float v) { Input::SetScriptedAxes(h, v); }
    void Frames(int n, float seconds = test::TestWorld::kFrame) { s.tw.Step(n, seconds); }

    NavTestScene s;
};

Vector3 Pos(const ThirdPersonController& c) { return c.transform().position(); }

TEST(ThirdPersonControllerTest, WallsStopThePlayerWhereverItPushes) {
    // The wall runs along z = 0 with a 1.6 m door at x = 0; the player starts 3 m in front of it.
    struct Case {
        const char* what;
        Vector2 stick;
        float runSpeed;
        float frame; // seconds
        Vector3 start;
        bool throughTheDoor;
    };
    // In the third case one frame covers 60 * 0.1 = 6 m, which from z = -3 would land at z = 3,
    // beyond the wall. Checking the end of the step alone would let the player through; the way
    // there has to be checked too. The slanting stick (0.6, 0.8) has length 1, so it asks for full
    // speed.
    const Case cases[] = {
        {"straight into the wall", {0.f, 1.f}, 5.f, 1.f / 60.f, {5.f, 0.f, -3.f}, false},
        {"slanting into it: slides along, away from the door",
         {0.6f, 0.8f},
         5.f,
         1.f / 60.f,
         {1.5f, 0.f, -3.f},
         false},
        {"steps longer than the wall is thick", {0.f, 1.f}, 60.f, 0.1f, {5.f, 0.f, -3.f}, false},
        {"through the door", {0.f, 1.f}, 5.f, 1.f / 60.f, {0.f, 0.f, -3.f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walker w;
        ThirdPersonController& player = w.Player(c.start);
        player.runSpeed = c.runSpeed;
        w.Stick(c.stick.x, c.stick.y);
        // The greatest z of all frames is kept, so a player who dips into the wall and is pushed
        // back out is still caught. It starts below any z the player can have.
        float furthest = -100.f;
        for (int i = 0; i < 300; ++i) {
            w.Frames(1, c.frame);
            furthest = std::max(furthest, Pos(player).z);
        }
        const Vector3 end = Pos(player);
        if (c.throughTheDoor) {
            EXPECT_GT(end.z, 5.f);
            continue;
        }
        // Together with the next check this leaves a band from -0.6 to -0.1 for the player: close
        // to the wall but not in it.
        EXPECT_LT(furthest, -0.1f) << "the player passed into the wall";
        EXPECT_GT(end.z, -0.6f) << "the player should stand at the wall";
        EXPECT_NEAR(end.y, 0.f, 0.11f) << "on the floor's surface";
        if (c.stick.x > 0.f) {
            EXPECT_GT(end.x, c.start.x + 4.f) << "it slides along the wall";
        }
        // velocity() has to follow the distance really covered and not the stick, which is still
        // pushed all the way.
        EXPECT_LT(glm::length(player.velocity()), 0.5f) << "pushing a wall is not walking";
    }
}

TEST(ThirdPersonControllerTest, BlockingCollidersStopThePlayerOverTheMesh) {
    // A shut door (here as wide as the floor): a thin box on "Wall" on open floor 3 m ahead, across the way.
    const int wall = LayerMask::NameToLayer("Wall");
    struct Case {
        const char* what;
        // The layers whose colliders stop the player; an empty mask makes her ignore the door.
        LayerMask mask;
        Vector2 stick;
        // The door's near face is at 3 - 0.1 / 2 = 2.95, so ending between 2.6 and 2.72 means
        // stopping 0.23 to 0.35 m before it, about the player's radius.
        float minZ, maxZ; // where the player ends
        float minX;
    };
    const Case cases[] = {
        {"not blocking: walks through it", LayerMask{0}, {0.f, 1.f}, 4.f, 99.f, -1.f},
        {"blocking: stops its radius before it", LayerMask::GetMask("Wall"), {0.f, 1.f}, 2.6f, 2.72f, -1.f},
        {"slanting: slides along it", LayerMask::GetMask("Wall"), {0.6f, 0.8f}, 2.6f, 2.72f, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mesh is built here, before the door exists, so it runs on under the door without a
        // gap. Just the collider and `blockingMask` can stop the player.
        Walker w(false);
        GameObject& door = w.s.tw.Create("Door");
        door.layer = wall;
        door.transform().SetPosition({0.f, 1.f, 3.f});
        door.AddComponent<BoxCollider>()->SetSize({30.f, 2.f, 0.1f});
        ThirdPersonController& player = w.Player({0.f, 0.f, 0.f});
        player.blockingMask = c.mask;
        w.Stick(c.stick.x, c.stick.y);
        // At 5 m/s these 1.5 s are good for about 7 m, enough to get well past the door when
        // nothing blocks.
        w.Frames(90);
        EXPECT_GE(Pos(player).z, c.minZ);
        EXPECT_LE(Pos(player).z, c.maxZ);
        EXPECT_GE(Pos(player).x, c.minX);
    }
    Input::SetScriptedAxes(0.f, 0.f);
}

TEST(ThirdPersonControllerTest, AClosingLeafPushesThePlayerOutOfTheDoorwayToHerSide) {
    // A 1.6 m doorway in the wall along z = 0; its leaf hangs on a hinge at x = -0.8 and swings shut from
    // standing open along +z or -z while the player stands still where it closes. A leaf that meets her on
    // its way carries her on to the side it closes towards; one that shuts beside her pushes her off it.
    struct Case {
        const char* what;
        Vector3 at;
        // A yaw of -90 turns the leaf's +x towards +z, so it stands open to the north and closes
        // southwards; that is why those cases expect side -1. With +90 it is the other way round.
        float openAngle; // the hinge's yaw before it closes, degrees
        float side;      // the side of the wall she ends on: +1 north, -1 south
    };
    const Case cases[] = {
        {"in the leaf's way just north of where it shuts, from the north", {-0.4f, 0.f, 0.05f}, -90.f, -1.f},
        {"just south of where it shuts, from the north", {-0.4f, 0.f, -0.05f}, -90.f, -1.f},
        {"north of where its tip shuts, from the south", {-0.1f, 0.f, 0.02f}, 90.f, 1.f},
        {"in the middle of the leaf's sweep, from the north", {-0.5f, 0.f, 0.35f}, -90.f, -1.f},
    };
    const LayerMask walls = LayerMask::GetMask("Wall");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walker w;
        GameObject& hinge = w.s.tw.Create("Hinge");
        hinge.transform().SetPosition({-0.8f, 0.f, 0.f});
        hinge.transform().SetEulerAngles({0.f, c.openAngle, 0.f});
        GameObject& leaf = w.s.tw.Create("Leaf", &hinge.transform());
        leaf.layer = LayerMask::NameToLayer("Wall");
        // Half the leaf's width from the hinge, so the shut leaf reaches from x = -0.8 to x = 0,
        // and half its height up, so it stands on the floor.
        leaf.transform().SetLocalPosition({0.4f, 1.05f, 0.f});
        leaf.AddComponent<BoxCollider>()->SetSize({0.8f, 2.1f, 0.06f});
        ThirdPersonController& player = w.Player(c.at);
        player.blockingMask = walls;
        w.Stick(0.f, 0.f);
        w.Frames(2);
        for (int i = 1; i <= 30; ++i) {
            // Closes in equal steps over 30 frames, 3 degrees each: from -90 the tenth frame is at
            // -60, and the last is at exactly 0, shut.
            hinge.transform().SetEulerAngles({0.f, c.openAngle * (1.f - i / 30.f), 0.f});
            w.Frames(1);
            const Vector3 knee = Pos(player) + Vector3(0.f, 0.5f, 0.f);
            // Checked in every frame of the swing, as a player who is overlapped for a while and
            // freed at the end would still be wrong. The sphere is 2 cm smaller than her radius,
            // so a leaf that merely touches her does not count.
            ASSERT_TRUE(Physics::OverlapSphere(knee, player.radius - 0.02f, walls, QueryTriggerInteraction::Ignore).empty())
                << "the leaf stands inside the player at frame " << i << ", at " << Pos(player).x << ", "
                << Pos(player).z;
        }
        // Multiplying by `side` makes her side positive in both directions: on the south side z =
        // -0.3 becomes 0.3, so one comparison serves all cases.
        EXPECT_GT(Pos(player).z * c.side, player.radius - 0.05f) << "out of the leaf, on her side";
        // She walks away from the shut door on her side, and the leaf stops her going back.
        w.Stick(0.f, c.side);
        w.Frames(60);
        EXPECT_GT(Pos(player).z * c.side, 2.f) << "free to walk away";
        // Pushing into the shut leaf's middle from her side gets her no further than before it.
        player.transform().SetPosition({-0.4f, 0.f, 2.f * c.side});
        // Two seconds of pushing from 2 m away, more than enough to reach the leaf and press
        // against it.
        w.Stick(0.f, -c.side);
        w.Frames(120);
        EXPECT_GT(Pos(player).z * c.side, player.radius - 0.05f) << "the shut leaf still stops her";
    }
    Input::SetScriptedAxes(0.f, 0.f);
}

TEST(ThirdPersonControllerTest, ALockedPlayerNeitherWalksNorTurns) {
    Walker w;
    ThirdPersonController& player = w.Player({0.f, 0.f, -5.f});
    // One frame runs before the place and facing are noted, so a correction made on the first
    // frame would not be taken for walking.
    w.Frames(1);
    const Vector3 at = Pos(player);
    const Quaternion facing = player.transform().rotation();
    player.lockMovement = true;
    w.Stick(1.f, 0.f);
    w.Frames(60);
    EXPECT_LT(math::Distance(Pos(player), at), kEps);
    EXPECT_LT(math::Angle(player.transform().rotation(), facing), 0.01f);
    // Exactly zero and not just small: while locked there must be no leftover speed for others to
    // read.
    EXPECT_EQ(player.velocity(), Vector3(0.f));

    player.lockMovement = false;
    // The stick is still held to the right, so lifting the lock alone has to set her walking and
    // turning from +z towards +x.
    w.Frames(30);
    EXPECT_GT(Pos(player).x, at.x + 0.5f);
    EXPECT_GT(math::Angle(player.transform().rotation(), facing), 45.f);
}

// Both players stand in one world and follow the same stick, so they get the same frames and
// differ in `speedMultiplier` alone. A stick of 1 makes them run; 0.5 is below the run threshold
// of 0.75, so they walk.
TEST(ThirdPersonControllerTest, SpeedMultiplierScalesWalkingAndRunning) {
    for (float stick : {1.f, 0.5f}) {
        SCOPED_TRACE(stick);
        Walker w(false);
        ThirdPersonController& normal = w.Player({-5.f, 0.f, -15.f}, "Normal");
        ThirdPersonController& carrying = w.Player({5.f, 0.f, -15.f}, "Carrying");
        carrying.speedMultiplier = 0.5f;
        w.Stick(0.f, stick);
        w.Frames(30); // both up to speed
        const Vector3 a0 = Pos(normal), b0 = Pos(carrying);
        w.Frames(90);
        // Measured from the places noted after the first 30 frames, so the time spent speeding up
        // does not blur the ratio of 0.5.
        const float a = math::Distance(Pos(normal), a0), b = math::Distance(Pos(carrying), b0);
        ASSERT_GT(a, 1.f);
        EXPECT_NEAR(b / a, 0.5f, 1e-3f);
    }
}

TEST(ThirdPersonControllerTest, StopImmediatelyLeavesNoDrift) {
    struct Case {
        const char* what;
        bool holdStick, stop, lock;
        bool drifts;
    };
    const Case cases[] = {
        {"let go: slows down over a short way", false, false, false, true},
        {"let go and stopped", false, true, false, false},
        {"stopped and locked with the stick still held", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walker w(false);
        ThirdPersonController& player = w.Player({0.f, 0.f, -15.f});
        w.Stick(0.f, 1.f);
        w.Frames(30);
        // Confirms that the player is at full speed first; a stop from a standstill would prove
        // nothing.
        ASSERT_NEAR(glm::length(player.velocity()), player.runSpeed, 0.01f);
        if (!c.holdStick) w.Stick(0.f, 0.f);
        if (c.stop) {
            player.StopImmediately();
            // Read before another frame runs, so the call itself has to clear the velocity and not
            // the next update.
            EXPECT_EQ(player.velocity(), Vector3(0.f));
        }
        // Needed in the third case: the stick is still held there, and without the lock the player
        // would set off again on the next frame.
        player.lockMovement = c.lock;
        const Vector3 at = Pos(player);
        w.Frames(60);
        const float drift = math::Distance(Pos(player), at);
        if (c.drifts) {
            EXPECT_GT(drift, 0.1f);
        } else {
            EXPECT_LT(drift, kEps);
        }
        // Holds for the drifting case as well: a second is enough for the slowing down to end in a
        // full stop.
        EXPECT_EQ(player.velocity(), Vector3(0.f));
    }
}

TEST(ThirdPersonControllerTest, MovesRelativeToTheCameraYaw) {
    struct Case {
        const char* what;
        bool camera;
        Vector3 cameraEuler; // degrees
        Vector2 stick;
        Vector3 expected; // direction on the ground
    };
    // Just the camera's yaw may count. A pitch of 30 degrees must neither tilt nor slow the walk,
    // and a camera looking straight down, whose forward has no part along the ground, still gives
    // +z from its yaw of 0.
    const Case cases[] = {
        {"no camera: world axes", false, {}, {1.f, 0.f}, {1.f, 0.f, 0.f}},
        {"camera turned right, pitched down: forward", true, {30.f, 90.f, 0.f}, {0.f, 1.f}, {1.f, 0.f, 0.f}},
        {"camera turned right: right", true, {30.f, 90.f, 0.f}, {1.f, 0.f}, {0.f, 0.f, -1.f}},
        {"camera turned round", true, {0.f, 180.f, 0.f}, {0.f, 1.f}, {0.f, 0.f, -1.f}},
        {"camera looking straight down", true, {90.f, 0.f, 0.f}, {0.f, 1.f}, {0.f, 0.f, 1.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walker w(false);
        ThirdPersonController& player = w.Player({0.f, 0.f, 0.f});
        if (c.camera) {
            GameObject& camera = w.s.tw.Create("Camera");
            camera.transform().SetPosition({0.f, 5.f, -5.f});
            camera.transform().SetEulerAngles(c.cameraEuler);
            player.cameraTransform = &camera.transform();
        }
        w.Stick(c.stick.x, c.stick.y);
        const Vector3 start = Pos(player);
        w.Frames(60);
        const Vector3 moved = Pos(player) - start;
        ASSERT_GT(glm::length(moved), 1.f);
        // Height is dropped before normalising, so a small step onto the mesh does not spoil the
        // direction. A dot product above 0.999 allows for about 2.5 degrees.
        EXPECT_GT(glm::dot(math::Normalized(Vector3(moved.x, 0.f, moved.z)), c.expected), 0.999f);
        EXPECT_GT(glm::dot(player.transform().forward(), c.expected), 0.999f) << "faces where it walks";
    }
}

TEST(ThirdPersonControllerTest, TurnsTowardsTheWayAtTurnSpeed) {
    Walker w(false);
    ThirdPersonController& player = w.Player({0.f, 0.f, 0.f});
    player.turnSpeed = 90.f;
    w.Stick(1.f, 0.f); // facing +z, told to go +x
    // 30 frames are half a second, and at 90 degrees a second that makes a turn of 45.
    w.Frames(30);
    EXPECT_NEAR(math::Angle(player.transform().forward(), math::Forward), 45.f, 0.1f);
    // Another second would be enough for 90 degrees, but 45 are left: the turn has to end at +x
    // and not swing past it.
    w.Frames(60);
    EXPECT_NEAR(math::Angle(player.transform().forward(), math::Right), 0.f, 0.1f);
}

TEST(ThirdPersonControllerTest, TellsTheAnimatorTheShareOfFullSpeedWalked) {
    const nlohmann::json controller = nlohmann::json::parse(R"({
      "parameters": [ {"name": "Speed", "type": "Float", "default": 0} ],
      "layers": [ { "defaultState": "Idle", "states": [ {"name": "Idle", "length": 1, "loop": true} ] } ] })");
    struct Case {
        const char* what;
        Vector2 stick;
        Vector3 start;
        // Below the run threshold the speed grows with the stick: 0.375 / 0.75 * 2 m/s = 1 m/s,
        // which is 1 / 5 = 0.2 of running. Against the wall the share is 0, since the speed really
        // walked counts.
        float speed; // share of running speed
    };
    // walkSpeed 2 and runSpeed 5: walking at the threshold is 0.4 of running.
    const Case cases[] = {
        {"half way to the run threshold", {0.f, 0.375f}, {5.f, 0.f, -8.f}, 0.2f},
        {"at the run threshold: walking", {0.f, 0.75f}, {5.f, 0.f, -8.f}, 0.4f},
        {"running", {0.f, 1.f}, {5.f, 0.f, -8.f}, 1.f},
        {"running on the spot against a wall", {0.f, 1.f}, {5.f, 0.f, -1.f}, 0.f},
        {"standing", {0.f, 0.f}, {5.f, 0.f, -8.f}, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walker w;
        ThirdPersonController& player = w.Player(c.start);
        auto* animator = player.gameObject().AddComponent<Animator>();
        animator->SetController(AnimatorController::FromJson(controller, "Walker", "test"));
        w.Stick(c.stick.x, c.stick.y);
        // Half a second lets the speed settle, and in the wall case it covers the last metre, so
        // the player is already pressed against the wall when "Speed" is read.
        w.Frames(30);
        EXPECT_NEAR(animator->GetFloat("Speed"), c.speed, 0.02f);
    }

    SCOPED_TRACE("an animator without \"Speed\" is left alone");
    test::LogCapture log;
    Walker w(false);
    ThirdPersonController& player = w.Player({0.f, 0.f, 0.f});
    // This controller declares no parameters at all. The player then walks for ten frames, and
    // trying to set "Speed" regardless could show up as a warning in `log`.
    player.gameObject().AddComponent<Animator>()->SetController(AnimatorController::FromJson(
        nlohmann::json::parse(R"({"layers": [{"states": [{"name": "Idle", "length": 1}]}]})"), "Bare",
        "test"));
    w.Stick(0.f, 1.f);
    w.Frames(10);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST(ThirdPersonControllerTest, StandsStillWhenPausedOrOffTheMesh) {
    {
        SCOPED_TRACE("time scale 0");
        Walker w(false);
        ThirdPersonController& player = w.Player({0.f, 0.f, 0.f});
        w.Stick(1.f, 1.f);
        w.Frames(10);
        const Vector3 at = Pos(player);
        const Quaternion facing = player.transform().rotation();
        // Paused in the middle of a run with the stick still held, so neither the speed already
        // gained nor the unfinished turn may carry on.
        w.s.tw.world.clock().timeScale = 0.f;
        w.Frames(60);
        EXPECT_LT(math::Distance(Pos(player), at), kEps);
        EXPECT_LT(math::Angle(player.transform().rotation(), facing), 0.01f);
    }
    {
        SCOPED_TRACE("no navigation mesh: still, with one warning");
        test::LogCapture log;
        // A bare world is used here because a Walker builds a mesh in its constructor.
        test::TestWorld tw;
        GameObject& go = tw.Create("Player");
        auto* player = go.AddComponent<ThirdPersonController>();
        Input::SetScriptedAxes(0.f, 1.f);
        tw.Step(30);
        EXPECT_LT(glm::length(Pos(*player)), kEps);
        // Thirty frames without a mesh but one warning: it must not be repeated frame by frame.
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    }
}

} // namespace
} // namespace hp
