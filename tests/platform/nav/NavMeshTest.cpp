/*
 * Builds small levels with NavTestScene, bakes them through NavMesh::Build and checks the result
 * by asking NavMesh::SamplePosition which floor lies within a given distance of a point. Build
 * hands back a message when it refuses a level, so its result is checked before any sampling. Area
 * names become indices, and 1 << index becomes the mask that limits a sample to certain areas. The
 * sampling tests share one layout, rebuilt for each of them, while the other tests set up their
 * own.
 */
#include "platform/nav/NavMesh.h"

#include "platform/nav/NavTestScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

using test::Flat;
using test::NavTestScene;

// Names match exactly, case included: "ClassArea" is 3 but "classarea" is -1, as is the unknown
// "Classroom". Only names with an index can be checked on the way back.
TEST(NavMeshAreas, NamesMapToIndicesAndBackInOneTable) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"Walkable", 0},       {"Not Walkable", 1}, {"Jump", 2},       {"ClassArea", 3},
        {"RestrictedArea", 4}, {"classarea", -1},   {"Classroom", -1}, {"", -1},
    };
    for (const auto& [name, index] : cases) {
        EXPECT_EQ(NavMesh::GetAreaFromName(name), index) << name;
        if (index >= 0) {
            EXPECT_EQ(NavMesh::GetAreaName(index), name);
        }
    }
    EXPECT_EQ(NavMesh::GetAreaName(5), "");
}

/// The door level with a class area over x 2..6, z 2..6 and a raised stage floor at 1 m.
class NavMeshSampleTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test samples a level that was not
    // built.
    void SetUp() override {
        scene.FloorWithDoor(1.6f);
        // Centre and size give the volume y 0..2, so it starts at floor level and encloses the
        // floor it marks.
        scene.Area("Classroom", "ClassArea", {4.f, 1.f, 4.f}, {4.f, 2.f, 4.f});
        scene.Floor("Stage", {-6.f, 1.f, 6.f}, {4.f, 0.f, 4.f});
        // The block fills y 0..1 below the stage, which puts its top level with the stage floor.
        scene.Obstacle("StageBlock", {-6.f, 0.5f, 6.f}, {4.f, 1.f, 4.f});
        scene.Obstacle("Cupboard", {-6.f, 1.25f, -6.f}, {2.f, 2.5f, 2.f});
        // A negative pitch lifts the +Z end. Half the length is 2 m and sin 14° is about 0.24, so
        // the ramp climbs from about 0.02 m near z -8 to about 0.98 m near z -4.
        scene.Floor("Ramp", {6.f, 0.5f, -6.f}, {2.f, 0.f, 4.f}).transform().SetEulerAngles({-14.f, 0.f, 0.f});
        ASSERT_EQ(scene.Build(), "");
    }
    NavTestScene scene;
    // These initialisers run before SetUp, so the name lookup must work without a built mesh.
    // ClassArea has index 3, which gives mask 8. The name has to be a known one, as a shift by -1
    // is undefined.
    const int classMask = 1 << NavMesh::GetAreaFromName("ClassArea");
    const int walkableMask = 1 << NavMesh::GetAreaFromName("Walkable");
    const int restrictedMask = 1 << NavMesh::GetAreaFromName("RestrictedArea");
};

TEST_F(NavMeshSampleTest, AreaIsFoundJustInsideItsVolumeAndNotJustOutside) {
    struct Case {
        Vector3 at;
        int mask;
        bool found;
    };
    const std::vector<Case> cases = {
        {{2.05f, 0.f, 4.f}, classMask, true},   // 0.05 inside the west edge
        {{5.95f, 0.f, 5.95f}, classMask, true}, // 0.05 inside a corner
        {{1.8f, 0.f, 4.f}, classMask, false},   // 0.2 outside
        {{4.f, 0.f, 6.2f}, classMask, false},
        {{1.8f, 0.f, 4.f}, walkableMask, true}, // the plain floor beside it
        {{4.f, 0.f, 4.f}, walkableMask, false}, // the middle of the room is class area only
        {{4.f, 0.f, 4.f}, restrictedMask, false},
        {{4.f, 0.f, 4.f}, NavMesh::AllAreas, true},
    };
    for (const Case& c : cases) {
        // A fresh hit for each case, so that no result carries over from the one before.
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition(c.at, hit, 0.1f, c.mask), c.found)
            << "at " << c.at.x << ", " << c.at.z << " mask " << c.mask;
        EXPECT_EQ(hit.hit, c.found);
        if (c.found) {
            // The mask in the hit tells which area was found, and it must share a bit with the
            // areas asked for.
            EXPECT_NE(hit.mask & c.mask, 0);
        }
    }
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({4.f, 0.f, 4.f}, hit, 0.1f, NavMesh::AllAreas));
    // Equality, not just a shared bit: the volume replaces Walkable on the floor it covers and
    // does not add to it.
    EXPECT_EQ(hit.mask, classMask);
}

TEST_F(NavMeshSampleTest, PointsComeBackOnTheFloorAndWithinTheDistance) {
    NavMeshHit hit;
    // Heights are those of the flat floors, anywhere on them, also beside a ramp.
    for (float x = -9.5f; x <= 9.5f; x += 0.25f)
        for (float z = -9.5f; z <= 9.5f; z += 0.25f) {
            // The ramp covers x 5..7 and z -8..-4. The skipped box is half a metre larger on each
            // side, x 4.5..7.5 and z -8.5..-3.5, so the floor just beyond that is still checked.
            if (std::abs(x - 6.f) < 1.5f && std::abs(z + 6.f) < 2.5f) continue; // the ramp itself
            const bool onStage = std::abs(x + 6.f) < 2.f && std::abs(z - 6.f) < 2.f;
            const Vector3 at(x, onStage ? 1.f : 0.f, z);
            if (!NavMesh::SamplePosition(at, hit, 0.1f, NavMesh::AllAreas)) continue; // walls, furniture
            // Flat ignores height, so a hit at the wrong height is not skipped here and still
            // reaches the check below.
            if (Flat(hit.position, at) > 1e-3f) continue; // the edge of the floor, found beside
            EXPECT_NEAR(hit.position.y, at.y, 0.02f) << x << ", " << z;
        }
    // The sweep passes over points without a hit, so it would not notice a missing stage. This
    // sample insists on one.
    ASSERT_TRUE(NavMesh::SamplePosition({-6.f, 1.f, 6.f}, hit, 0.1f, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 1.f, 0.02f);

    // Half a metre above the floor: out of reach at 0.4, found at 0.6, straight below.
    EXPECT_FALSE(NavMesh::SamplePosition({1.f, 0.5f, 4.f}, hit, 0.4f, NavMesh::AllAreas));
    // The distance includes height: the point hangs 0.5 m over the floor, and x and z must come
    // back unchanged.
    ASSERT_TRUE(NavMesh::SamplePosition({1.f, 0.5f, 4.f}, hit, 0.6f, NavMesh::AllAreas));
    EXPECT_NEAR(hit.distance, 0.5f, 0.02f);
    EXPECT_NEAR(hit.position.x, 1.f, 1e-3f);
    EXPECT_NEAR(hit.position.z, 4.f, 1e-3f);
}

TEST_F(NavMeshSampleTest, WallsAndFurnitureAreCarvedOutWithTheAgentRadius) {
    NavMeshHit hit;
    // The floor keeps at least an agent radius (0.3) from the wall face at z = ±0.1, rounded up to
    // whole cells.
    EXPECT_FALSE(NavMesh::SamplePosition({-5.f, 0.f, 0.f}, hit, 0.3f, NavMesh::AllAreas));
    // The floor can begin no nearer than 0.1 + 0.3 = 0.4, and a search from 0.35 reaches just that
    // far. The next sample reaches 0.75, so rounding to cells may not push the edge beyond that.
    EXPECT_FALSE(NavMesh::SamplePosition({-5.f, 0.f, 0.35f}, hit, 0.05f, NavMesh::AllAreas));
    EXPECT_TRUE(NavMesh::SamplePosition({-5.f, 0.f, 0.7f}, hit, 0.05f, NavMesh::AllAreas));
    // The door gap is open.
    EXPECT_TRUE(NavMesh::SamplePosition({0.f, 0.f, 0.f}, hit, 0.05f, NavMesh::AllAreas));
    // Nothing walkable inside or on top of a tall cupboard.
    EXPECT_FALSE(NavMesh::SamplePosition({-6.f, 0.f, -6.f}, hit, 0.5f, NavMesh::AllAreas));
    // The top of an obstacle is no floor by itself. The stage can be walked on because it has a
    // NavFloor of its own.
    EXPECT_FALSE(NavMesh::SamplePosition({-6.f, 2.5f, -6.f}, hit, 0.5f, NavMesh::AllAreas));
}

TEST(NavMeshAreaVolumes, PolygonVolumesMarkAndNotWalkableCutsOut) {
    NavTestScene scene;
    scene.Floor("Floor", {0.f, 0.f, 0.f}, {20.f, 0.f, 20.f});
    NavArea& hall = scene.Area("Hall", "RestrictedArea", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
    // Points replace the box given by size: (-3, -3) is found although the 1 m box ends at 0.5.
    // The slanted edge runs along x + z = -4, so (-3, -3) with sum -6 is inside and (-0.5, -0.5)
    // with sum -1 is outside.
    hall.points = {{-4.f, -0.5f, -4.f}, {0.f, -0.5f, -4.f}, {-4.f, -0.5f, 0.f}}; // a triangle
    hall.height = 2.f;
    // The hole spans x 4..6 and z 4..6. From its middle the nearest floor is 1 m away, out of
    // reach at 0.5.
    scene.Area("Hole", "Not Walkable", {5.f, 0.f, 5.f}, {2.f, 2.f, 2.f});
    ASSERT_EQ(scene.Build(), "");

    const int restricted = 1 << NavMesh::GetAreaFromName("RestrictedArea");
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({-3.f, 0.f, -3.f}, hit, 0.1f, restricted));
    EXPECT_FALSE(
        NavMesh::SamplePosition({-0.5f, 0.f, -0.5f}, hit, 0.1f, restricted)); // beyond the slanted edge
    EXPECT_FALSE(NavMesh::SamplePosition({5.f, 0.f, 5.f}, hit, 0.5f, NavMesh::AllAreas));
    EXPECT_TRUE(NavMesh::SamplePosition({7.f, 0.f, 5.f}, hit, 0.1f, NavMesh::AllAreas));
}

TEST(NavMeshBuild, BadContentIsRefusedWithAMessageNamingTheObject) {
    struct Case {
        const char* what;
        // Turns a valid volume into a bad one, so the change made here is the only reason for the
        // build to fail.
        std::function<void(NavArea&)> spoil;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"unknown area", [](NavArea& a) { a.area = "Classroom"; }, "unknown area \"Classroom\""},
        {"two points",
         [](NavArea& a) {
             a.points = {{0, 0, 0}, {1, 0, 0}};
         },
         "has 2 points"},
        {"zero height polygon",
         [](NavArea& a) {
             a.points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
             a.height = 0.f;
         },
         "zero height"},
        {"flat box", [](NavArea& a) { a.size.y = 0.f; }, "zero height"},
        {"points in a line",
         [](NavArea& a) {
             a.points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
         },
         "has no area"},
        {"arrow",
         [](NavArea& a) {
             // The corner at (1, 1) turns the opposite way to the other three.
             a.points = {{0, 0, 0}, {2, 0, 1}, {0, 0, 2}, {1, 0, 1}};
         },
         "is not convex"},
        {"star",
         [](NavArea& a) {
             // Every corner of this star turns the same way, but the outline goes round twice.
             // Comparing the direction of the turns alone would accept it.
             a.points = {{0, 0, 2}, {1.2f, 0, -1.6f}, {-1.9f, 0, 0.6f}, {1.9f, 0, 0.6f}, {-1.2f, 0, -1.6f}};
         },
         "is not convex"},
    };
    for (const Case& c : cases) {
        NavTestScene scene;
        scene.Floor("Floor", {0.f, 0.f, 0.f}, {10.f, 0.f, 10.f});
        // The first build has to succeed, or the checks at the end could not show that the second
        // one dropped its mesh.
        ASSERT_EQ(scene.Build(), "");
        NavArea& volume = scene.Area("Zone", "ClassArea", {0.f, 0.f, 0.f}, {2.f, 2.f, 2.f});
        c.spoil(volume);
        const std::string error = scene.Build();
        EXPECT_NE(error.find("NavArea on \"Level/Zone\""), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        // The failed build leaves no mesh behind, not the one built before.
        NavMeshHit hit;
        EXPECT_FALSE(NavMesh::Of(scene.tw.world).isBuilt()) << c.what;
        // This point is on the floor and outside the zone, so the first mesh would have found it.
        EXPECT_FALSE(NavMesh::SamplePosition({3.f, 0.f, 3.f}, hit, 0.5f, NavMesh::AllAreas)) << c.what;
    }
}

TEST(NavMeshBuild, ASceneWithoutFloorOrWithNothingLeftToWalkOnIsRefused) {
    NavTestScene empty;
    empty.Obstacle("Desk", {0.f, 0.4f, 0.f}, {1.f, 0.8f, 1.f});
    const std::string error = empty.Build();
    EXPECT_NE(error.find("no NavFloor in \"Untitled\""), std::string::npos) << error;

    NavTestScene covered;
    covered.Floor("Floor", {0.f, 0.f, 0.f}, {4.f, 0.f, 4.f});
    // The crate overhangs the 4 m floor by half a metre on every side, so no strip is left along
    // the edges.
    covered.Obstacle("Crate", {0.f, 1.f, 0.f}, {5.f, 2.f, 5.f});
    EXPECT_NE(covered.Build().find("nothing to walk on"), std::string::npos);
}

TEST(NavMeshBuild, MirroredTurnedAndThickFloorsAreWalkableOnTop) {
    NavTestScene scene;
    // A negative scale on one axis reverses the winding of the faces, yet the top must still count
    // as the top. The floor is 1 m thick around y 0, so one walks at 0.5.
    scene.Floor("Mirrored", {0.f, 0.f, 0.f}, {6.f, 1.f, 6.f}).transform().SetLocalScale({-1.f, 1.f, 1.f});
    // Turned by 45 degrees, the square reaches 3 * √2 ≈ 4.24 m from its centre along x and z. So z
    // 3.5 is on it, though an unturned square would end at 3, while offsets of 3 and 2.5 add up to
    // 5.5 and fall outside.
    scene.Floor("Turned", {12.f, 0.f, 0.f}, {6.f, 0.f, 6.f}).transform().SetEulerAngles({0.f, 45.f, 0.f});
    ASSERT_EQ(scene.Build(), "");
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({0.f, 0.5f, 0.f}, hit, 0.1f, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 0.5f, 0.02f);
    EXPECT_TRUE(
        NavMesh::SamplePosition({12.f, 0.f, 3.5f}, hit, 0.1f, NavMesh::AllAreas)); // a corner of the diamond
    EXPECT_FALSE(NavMesh::SamplePosition({15.f, 0.f, 2.5f}, hit, 0.1f, NavMesh::AllAreas));
}

TEST(NavMeshBuild, SourcesOnInactiveObjectsCountDisabledSourcesDoNot) {
    NavTestScene scene;
    scene.Floor("Floor", {0.f, 0.f, 0.f}, {10.f, 0.f, 10.f});
    // The three floors lie far apart, so a hit at x 20 can come only from the gym.
    scene.Floor("Gym", {20.f, 0.f, 0.f}, {6.f, 0.f, 6.f}).gameObject().SetActive(false);
    scene.Floor("Yard", {-20.f, 0.f, 0.f}, {6.f, 0.f, 6.f}).SetEnabled(false);
    ASSERT_EQ(scene.Build(), "");
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({20.f, 0.f, 0.f}, hit, 0.1f, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition({-20.f, 0.f, 0.f}, hit, 0.5f, NavMesh::AllAreas));
}

} // namespace
} // namespace hp
