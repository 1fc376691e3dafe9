// The player's area checker on a real navigation mesh: a floor with a classroom ("ClassArea") and a
// staff room ("RestrictedArea") marked on it. Both flags are false until the player's first frame and
// follow the player every 0.1 s from then on.

#include "player/PlayerAreaChecker.h"

#include "platform/nav/NavMesh.h"
#include "platform/object/Transform.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace hp {
namespace {

class PlayerAreaCheckerTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw.Create("Floor").AddComponent<NavFloor>()->size = {30.f, 0.f, 30.f};
        Area("Classroom", "ClassArea", {-8.f, 0.f, 0.f});
        Area("StaffRoom", "RestrictedArea", {8.f, 0.f, 0.f});
        ASSERT_EQ(NavMesh::Build(tw.world.activeScene()), "");
        GameObject& player = tw.Create("Player");
        player.tag = "Player";
        player.transform().SetPosition(kCorridor);
        checker = player.AddComponent<PlayerAreaChecker>();
    }

    void Area(const char* name, const char* area, const Vector3& at) {
        GameObject& go = tw.Create(name);
        go.transform().SetPosition(at);
        auto* a = go.AddComponent<NavArea>();
        a->area = area;
        a->size = {6.f, 2.f, 6.f};
    }

    void MoveTo(const Vector3& at) { checker->transform().SetPosition(at); }

    static constexpr Vector3 kCorridor{0.f, 0.f, 0.f};
    static constexpr Vector3 kClassroom{-8.f, 0.f, 0.f};
    static constexpr Vector3 kStaffRoom{8.f, 0.f, 0.f};

    test::TestWorld tw;
    PlayerAreaChecker* checker = nullptr;
};

TEST_F(PlayerAreaCheckerTest, ReportsTheAreaUnderThePlayer) {
    EXPECT_FALSE(checker->OutsideClassArea()) << "false until the first check";
    EXPECT_FALSE(checker->RestrictedArea());
    EXPECT_EQ(PlayerAreaChecker::Instance(), checker);

    struct Case {
        const char* where;
        Vector3 at;
        bool outsideClass;
        bool restricted;
    };
    const Case cases[] = {
        {"in the corridor", kCorridor, true, false},
        {"in the classroom", kClassroom, false, false},
        {"in the staff room", kStaffRoom, true, true},
        {"at the classroom's far corner", kClassroom + Vector3(-2.5f, 0.f, 2.5f), false, false},
        {"a metre beyond the classroom", kClassroom + Vector3(4.f, 0.f, 0.f), true, false},
        {"on a table above the classroom", kClassroom + Vector3(0.f, 0.8f, 0.f), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        MoveTo(c.at);
        tw.RunFor(0.12f);
        EXPECT_EQ(checker->OutsideClassArea(), c.outsideClass);
        EXPECT_EQ(checker->RestrictedArea(), c.restricted);
    }
}

TEST_F(PlayerAreaCheckerTest, ChecksOnTheFirstFrameThenEveryTenthOfASecond) {
    tw.Step();
    EXPECT_TRUE(checker->OutsideClassArea()) << "checked on the first frame";

    // The checks fall at 0, 0.1, 0.2... s: a move just after one is seen at the next, not before.
    tw.RunFor(0.15f);
    MoveTo(kClassroom);
    tw.Step();
    EXPECT_TRUE(checker->OutsideClassArea()) << "not yet checked again";
    tw.RunFor(0.1f);
    EXPECT_FALSE(checker->OutsideClassArea());
}

TEST_F(PlayerAreaCheckerTest, ASecondCheckerGivesWayToTheFirst) {
    GameObject& other = tw.Create("Other");
    other.AddComponent<PlayerAreaChecker>();
    tw.Step();
    EXPECT_EQ(PlayerAreaChecker::Instance(), checker);
    EXPECT_EQ(tw.world.Find("Other"), nullptr);
}

} // namespace
} // namespace hp
