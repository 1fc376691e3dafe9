/*
 * Lets an agent patrol between two points on a flat mesh and checks the order in which it reaches
 * them.
 */
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/packages/PatrolPoints.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace hp {
namespace {

TEST(PatrolPointsTest, WalksThePointsInTurnAndComesBack) {
    test::TestWorld tw;
    tw.Create("Floor").AddComponent<NavFloor>()->size = {20.f, 0.f, 20.f};
    ASSERT_EQ(NavMesh::Build(tw.world), "");

    GameObject& walker = tw.Create("Walker");
    walker.SetActive(false); // fields first, then wake
    walker.AddComponent<NavMeshAgent>()->speed = 4.f;
    auto* patrol = walker.AddComponent<PatrolPoints>();
    patrol->points = {{5, 0, 0}, {-5, 0, 0}};
    patrol->waitSeconds = 0.5f;
    walker.SetActive(true);

    auto nearest = [&] {
        const Vector3 p = walker.transform().position();
        return math::Distance(p, {5, 0, 0}) < 0.5f ? 0 : math::Distance(p, {-5, 0, 0}) < 0.5f ? 1 : -1;
    };
    std::vector<int> visits;
    // Without acceleration the arrivals fall at about 1.25, 4.25, 7.25 and 10.25 s; a fifth would
    // come at 13.25 s, after these 12 s.
    for (int frame = 0; frame < 60 * 12; ++frame) {
        tw.Step();
        const int at = nearest();
        // Notes a point just when it differs from the last, so the frames spent waiting there
        // count as one visit.
        if (at >= 0 && (visits.empty() || visits.back() != at)) visits.push_back(at);
    }
    EXPECT_EQ(visits, (std::vector<int>{0, 1, 0, 1})) << "10 m at 4 m/s plus a half-second wait, in turn";
}

} // namespace
} // namespace hp
