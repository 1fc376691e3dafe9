/*
 * Walks NavMeshAgents through a small scene and checks where they go, when they count as arrived
 * and what interrupts them. The fixture lays a floor with a wall and a door and builds the mesh; a
 * test then adds agents, sets a destination and steps frames. SetDestination only files a request,
 * and the path stays pending until a frame has run. The transform is shared: the agent moves it
 * while walking, and a test that writes to it relocates the agent. The crowd test uses its own
 * scene because it needs agents that exist before the mesh does.
 */
#include "platform/nav/NavMeshAgent.h"

#include "platform/nav/NavTestScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace hp {
namespace {

using test::Flat;
using test::NavTestScene;

constexpr int kFrameLimit = 60 * 30; // half a minute of frames is plenty for any walk here

class NavMeshAgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.FloorWithDoor(1.6f);
        // A fatal failure in SetUp keeps the test body from running, so no test walks on a mesh
        // that was not built; Build's message is shown instead.
        ASSERT_EQ(scene.Build(), "");
    }
    // Each condition rules out a false arrival. Without a path the remaining distance is 0, which
    // would pass the distance test; while the path is pending, the distance is only the straight
    // line; and an agent inside its stopping distance may still be braking. With a stopping
    // distance of 0, remainingDistance must itself come down to 0.
    bool Arrived(const NavMeshAgent& agent) {
        return agent.hasPath() && !agent.pathPending() &&
               agent.remainingDistance() <= agent.stoppingDistance && glm::length(agent.velocity()) < 0.05f;
    }
    NavTestScene scene;
    // The two points lie on opposite sides of the wall at z = 0, so a walk between them has to use
    // the door.
    const Vector3 start{-5.f, 0.f, -4.f};
    const Vector3 behindWall{5.f, 0.f, 4.f};
};

TEST_F(NavMeshAgentTest, WalksThroughTheDoorAndStopsWithinItsStoppingDistance) {
    for (float stoppingDistance : {0.f, 0.5f, 2.f}) {
        NavMeshAgent& agent = scene.Agent("Student", start);
        agent.stoppingDistance = stoppingDistance;
        ASSERT_TRUE(agent.SetDestination(behindWall));
        bool facedTheWay = false;
        Vector3 last = agent.transform().position();
        const bool arrived = scene.StepUntil(
            [&] {
                const Vector3 now = agent.transform().position();
                // Crossing the wall line only ever happens in the gap.
                if ((last.z < 0.f) != (now.z < 0.f)) {
                    // The door is 1.6 wide around x = 0, which makes 0.8 to either side. The limit
                    // works out at 0.55, so the agent must also keep clear of the door's edges.
                    EXPECT_LT(std::abs(now.x), 0.8f - 0.3f + 0.05f);
                }
                // The direction is compared only above a speed of 1, because a velocity of zero
                // cannot be normalized. A dot product over 0.95 means within about 18 degrees, and
                // one such frame is enough, since the agent needs time to turn at first.
                if (glm::length(agent.velocity()) > 1.f &&
                    glm::dot(agent.transform().forward(), glm::normalize(agent.velocity())) > 0.95f)
                    facedTheWay = true;
                last = now;
                return Arrived(agent);
            },
            kFrameLimit);
        ASSERT_TRUE(arrived) << "stopping distance " << stoppingDistance << ", at " << last.x << ", "
                             << last.z;
        const float left = Flat(agent.transform().position(), behindWall);
        EXPECT_LE(left, stoppingDistance + 0.06f) << stoppingDistance;
        // Only the stopping distance of 2 gets here: more than 1 must be left. Without this, an
        // agent that ignored the setting and walked to the very end would pass.
        if (stoppingDistance >= 1.f) {
            EXPECT_GT(left, stoppingDistance * 0.5f); // it stopped short, as asked
        }
        EXPECT_TRUE(facedTheWay);
        // Standing there, the agent keeps still frame after frame.
        const Vector3 rest = agent.transform().position();
        scene.tw.Step(30);
        EXPECT_LT(Flat(agent.transform().position(), rest), 0.02f);
        // The agent is removed before the next round, or it would stand at the destination and
        // block the one that follows.
        scene.tw.world.DestroyImmediate(agent.gameObject());
    }
}

TEST_F(NavMeshAgentTest, StoppedAgentStandsStillUnpushedAndWalksOnWhenResumed) {
    NavMeshAgent& agent = scene.Agent("Student", start);
    agent.SetDestination(behindWall);
    scene.tw.Step(30);
    // The agent must really be moving, or the zero velocity after the stop would prove nothing.
    ASSERT_GT(glm::length(agent.velocity()), 1.f);

    agent.SetIsStopped(true);
    scene.tw.Step();
    // Exactly zero after a single frame: stopping does not brake gradually. The position to hold
    // is read after that frame, so the stop itself is not counted as a shift.
    EXPECT_EQ(agent.velocity(), Vector3(0.f));
    const Vector3 held = agent.transform().position();

    // Others make for the very spot where it stands.
    for (const Vector3& from : {Vector3(-3.f, 0.f, 0.f), Vector3(3.f, 0.f, 0.f), Vector3(0.f, 0.f, -3.f)})
        scene.Agent("Other", held + from).SetDestination(held);
    // The three others start 3 units away and make for this spot for 3 seconds. Checking in each
    // frame also catches a push that is undone later.
    for (int i = 0; i < 180; ++i) {
        scene.tw.Step();
        ASSERT_EQ(agent.velocity(), Vector3(0.f));
        ASSERT_LT(Flat(agent.transform().position(), held), 1e-4f) << "frame " << i;
    }
    // Stopping keeps the path and the destination, unlike ResetPath, which is why the agent can
    // walk on below without a new SetDestination.
    EXPECT_TRUE(agent.hasPath());
    EXPECT_EQ(agent.destination(), behindWall);

    agent.SetIsStopped(false);
    EXPECT_TRUE(scene.StepUntil([&] { return Arrived(agent); }, kFrameLimit));
    EXPECT_LE(Flat(agent.transform().position(), behindWall), 0.06f);
}

TEST_F(NavMeshAgentTest, DisabledAgentStaysAndRejoinsAtItsTransform) {
    NavMeshAgent& agent = scene.Agent("Student", start);
    agent.SetDestination(behindWall);
    scene.tw.Step(20);

    agent.SetEnabled(false);
    // Disabling takes the agent off the mesh at once, before another frame runs.
    EXPECT_FALSE(agent.isOnNavMesh());
    const Vector3 left = agent.transform().position();
    scene.tw.Step(60);
    EXPECT_EQ(agent.transform().position(), left);

    // Deactivating the object does the same.
    agent.SetEnabled(true);
    // No frame runs between enabling the agent and deactivating its object, so it has not moved
    // and can be compared with the same position as before.
    agent.gameObject().SetActive(false);
    scene.tw.Step(60);
    EXPECT_EQ(agent.transform().position(), left);

    const Vector3 elsewhere{6.f, 0.f, -6.f};
    // The object is moved while inactive. On return the agent must join the mesh here and not at
    // the place where it left, and it must do so inside SetActive, as no frame runs before the
    // checks.
    agent.transform().SetPosition(elsewhere);
    agent.gameObject().SetActive(true);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_LT(Flat(agent.transform().position(), elsewhere), 0.01f);
    // It takes its destination up again from there.
    EXPECT_TRUE(scene.StepUntil([&] { return Arrived(agent); }, kFrameLimit));
    EXPECT_LE(Flat(agent.transform().position(), behindWall), 0.06f);
}

TEST_F(NavMeshAgentTest, WarpAndMovingTheTransformPutTheAgentElsewhereWithoutAPath) {
    NavMeshAgent& agent = scene.Agent("Student", start);
    agent.SetDestination(behindWall);
    scene.tw.Step(10);

    const Vector3 there{-6.f, 0.f, 6.f};
    // Warp takes effect immediately and drops the path. The 30 frames after it show that the agent
    // does not set off for its old destination again.
    ASSERT_TRUE(agent.Warp(there));
    EXPECT_LT(Flat(agent.transform().position(), there), 0.01f);
    EXPECT_FALSE(agent.hasPath());
    scene.tw.Step(30);
    EXPECT_LT(Flat(agent.transform().position(), there), 0.01f);

    // Far off the floor it refuses and stays.
    EXPECT_FALSE(agent.Warp({40.f, 0.f, 40.f}));
    // A refused Warp changes nothing, so the agent is still at the last valid place.
    EXPECT_LT(Flat(agent.transform().position(), there), 0.01f);

    // A teleport by hand is followed by the crowd instead of being undone.
    agent.SetDestination(behindWall);
    scene.tw.Step(10);
    agent.transform().SetPosition({6.f, 0.f, -6.f});
    scene.tw.Step(30);
    EXPECT_LT(Flat(agent.transform().position(), {6.f, 0.f, -6.f}), 0.01f);
    // Moving the transform of a running agent drops its path, whereas the agent that was moved
    // while its object was inactive kept its destination.
    EXPECT_FALSE(agent.hasPath());

    // Moved off the floor by hand, it leaves the mesh rather than being pulled back; Warp brings it back.
    agent.transform().SetPosition({40.f, 0.f, 40.f});
    scene.tw.Step(5);
    EXPECT_FALSE(agent.isOnNavMesh());
    // The comparison is exact: off the mesh, the agent must not write to the transform at all.
    EXPECT_EQ(agent.transform().position(), Vector3(40.f, 0.f, 40.f));
    // Warp depends on the target point being on the floor, not on where the agent stands, so it
    // also works for an agent that is off the mesh.
    EXPECT_TRUE(agent.Warp(there));
    EXPECT_TRUE(agent.isOnNavMesh());
}

TEST_F(NavMeshAgentTest, TimeScaleZeroFreezesAgents) {
    NavMeshAgent& agent = scene.Agent("Student", start);
    agent.SetDestination(behindWall);
    scene.tw.Step(20);
    Time::SetTimeScale(0.f);
    const Vector3 held = agent.transform().position();
    const Quaternion facing = agent.transform().rotation();
    // The frames still run but no game time passes. The comparisons are exact, so even a tiny
    // drift or turn in a frame would fail.
    scene.tw.Step(120);
    EXPECT_EQ(agent.transform().position(), held);
    EXPECT_EQ(agent.transform().rotation(), facing);

    Time::SetTimeScale(1.f);
    scene.tw.Step(10);
    // The walk goes on without a new request, which shows that the path survived the pause.
    EXPECT_GT(Flat(agent.transform().position(), held), 0.2f);
}

TEST_F(NavMeshAgentTest, SettingTheSameDestinationAgainKeepsThePath) {
    NavMeshAgent& agent = scene.Agent("Student", start);
    ASSERT_TRUE(agent.SetDestination(behindWall));
    EXPECT_TRUE(agent.pathPending());
    scene.tw.Step();
    ASSERT_FALSE(agent.pathPending());

    // As a tree does on every evaluation; the path is not planned again.
    float remaining = agent.remainingDistance();
    // The target is shifted by 0.01, so the request is close to the old one but not equal to it.
    // It must still count as the same destination, or a slightly moving target would put the path
    // back to pending on each call.
    for (int i = 0; i < 60; ++i) {
        EXPECT_TRUE(agent.SetDestination(behindWall + Vector3(0.01f, 0.f, 0.f)));
        EXPECT_FALSE(agent.pathPending());
        scene.tw.Step();
    }
    // After a second of repeated requests the agent must have come more than 2 units closer;
    // planning again in each frame could hold it back.
    EXPECT_LT(agent.remainingDistance(), remaining - 2.f);

    ASSERT_TRUE(agent.SetDestination({-6.f, 0.f, -6.f}));
    // This destination is far from the old one, so it is a new request and the path is pending
    // again until a frame runs.
    EXPECT_TRUE(agent.pathPending());
    EXPECT_GT(agent.remainingDistance(), 0.f); // straight to the end until planned
}

TEST_F(NavMeshAgentTest, ResetPathHaltsTheAgentAndASecondRequestPlansAgain) {
    NavMeshAgent& agent = scene.Agent("Student", start);
    agent.SetDestination(behindWall);
    scene.tw.Step(30);
    agent.ResetPath();
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.remainingDistance(), 0.f);
    // The agent may brake to a halt here, so a second passes before its speed is checked, while
    // SetIsStopped must give zero after one frame.
    scene.tw.Step(60);
    EXPECT_LT(glm::length(agent.velocity()), 0.01f);

    // The same destination as before is a new request after a reset.
    ASSERT_TRUE(agent.SetDestination(behindWall));
    // No frame has run yet, so hasPath is already true for a request still waiting to be planned.
    // This is why Arrived asks for pathPending as well.
    EXPECT_TRUE(agent.hasPath());
    EXPECT_TRUE(scene.StepUntil([&] { return Arrived(agent); }, kFrameLimit));
}

TEST_F(NavMeshAgentTest, AgentKeepsToItsAreasAndStopsAtTheNearestReachablePoint) {
    scene.Area("DoorGuard", "RestrictedArea", {0.f, 1.f, 0.f}, {2.f, 2.f, 2.f});
    // The area was added after the fixture's build, so the mesh must be built again before it has
    // an effect on the doorway.
    ASSERT_EQ(scene.Build(), "");
    NavMeshAgent& agent = scene.Agent("Student", start);
    // The mask has one bit for each area index, so index 3 would be 8. With only Walkable set, the
    // restricted doorway is closed to this agent and no way through the wall is left.
    agent.areaMask = 1 << NavMesh::GetAreaFromName("Walkable");
    // The request succeeds although the point cannot be reached; the path then ends at the nearest
    // point that can.
    ASSERT_TRUE(agent.SetDestination(behindWall));
    Vector3 last = agent.transform().position();
    EXPECT_TRUE(scene.StepUntil(
        [&] {
            last = agent.transform().position();
            EXPECT_FALSE(std::abs(last.x) < 0.95f && last.z > -0.95f) << "entered the restricted doorway";
            EXPECT_LT(last.z, 0.f) << "went through the wall";
            // The agent stops about 4.4 short of its destination, so it can only count as arrived
            // if remainingDistance runs to the end of the path and not to the requested point.
            return Arrived(agent);
        },
        kFrameLimit));
    // As near as it may come: against the wall, across from its destination.
    EXPECT_LT(Flat(last, {5.f, 0.f, -0.4f}), 0.3f) << last.x << ", " << last.z;
}

TEST(NavMeshAgentCrowd, AgentsEnabledBeforeTheBuildOrBeyondTheFirstCrowdJoin) {
    NavTestScene fresh;
    fresh.Floor("Floor", {0.f, 0.f, 0.f}, {40.f, 0.f, 40.f});
    std::vector<NavMeshAgent*> agents;
    // The agents stand in a 10 by 10 grid, 4 apart: i % 10 gives the column and the whole-number i
    // / 10 the row, so agent 0 is at (-18, -18) and agent 99 at (18, 18).
    for (int i = 0; i < 100; ++i)
        agents.push_back(&fresh.Agent("Student", {-18.f + (i % 10) * 4.f, 0.f, -18.f + (i / 10) * 4.f}));
    EXPECT_FALSE(agents[0]->isOnNavMesh());
    // There is no mesh yet, so the destination has to be remembered and taken up when the build
    // lets the agent join.
    agents[0]->SetDestination({0.f, 0.f, 0.f});
    ASSERT_EQ(fresh.Build(), "");
    for (NavMeshAgent* agent : agents)
        EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_TRUE(agents[0]->hasPath());

    // More join after the build than the crowd first had room for.
    for (int i = 0; i < 80; ++i)
        agents.push_back(&fresh.Agent("Late", {-19.f + (i % 10) * 4.f, 0.f, 19.f - (i / 10) * 0.5f}));
    for (NavMeshAgent* agent : agents)
        EXPECT_TRUE(agent->isOnNavMesh());
    // Making room for the 80 late agents must not cost those already in the crowd their paths.
    EXPECT_TRUE(agents[0]->hasPath());
    fresh.tw.Step(60);
    EXPECT_LT(glm::length(agents[0]->transform().position()), 25.f);
    // The straight way from (-18, -18) to the middle is about 25.5, so less than 24 may remain
    // after a second. This shows that agent 0 really walks and does not merely hold a path.
    EXPECT_LT(agents[0]->remainingDistance(), Flat(Vector3(-18.f, 0.f, -18.f), Vector3(0.f)) - 1.5f);
}

} // namespace
} // namespace hp
