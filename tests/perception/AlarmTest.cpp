// From sight to the suspicion meter with the game's own parts: a student made from its content template
// (its tree, sight and cone), the player standing in a restricted area of a real navigation mesh, and the
// meter on a canvas. The student's decoy reaction fills the meter while it sees the player and stops it
// once the player is out of sight.

#include "npc/BehaviourTreeAgent.h"
#include "perception/EnemyVision.h"
#include "perception/PerceptionScene.h"
#include "perception/SuspiciousnessBarManager.h"
#include "platform/nav/NavMesh.h"
#include "platform/ui/UI.h"
#include "player/PlayerAreaChecker.h"

#include <gtest/gtest.h>

namespace hp {
namespace {

TEST(AlarmTest, AStudentSeeingThePlayerInARestrictedAreaFillsTheMeterUntilThePlayerIsGone) {
    test::PerceptionScene s;
    GameObject& floor = s.tw.Create("Floor");
    floor.AddComponent<NavFloor>()->size = {30.f, 0.f, 30.f};
    GameObject& staffRoom = s.tw.Create("StaffRoom");
    staffRoom.transform().SetPosition({0.f, 0.f, 4.f});
    auto* area = staffRoom.AddComponent<NavArea>();
    area->area = "RestrictedArea";
    area->size = {3.f, 2.f, 3.f};
    ASSERT_EQ(NavMesh::Build(s.tw.world.activeScene()), "");

    GameObject& canvas = s.tw.Create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& barObject = s.tw.Create("SuspicionBar", &canvas.transform());
    barObject.AddComponent<RectTransform>();
    auto* bar = barObject.AddComponent<Slider>();
    auto* meter = s.tw.Create("Hud").AddComponent<SuspiciousnessBarManager>();
    meter->progressBar = bar;

    GameObject* student = Template("Student").Instantiate(Vector3(0.f), math::Identity);
    ASSERT_NE(student, nullptr);
    PlayerController& player = s.MakePlayer({0.f, 0.f, 4.f});
    player.gameObject().AddComponent<PlayerAreaChecker>();
    player.ChangeStateEnum(PlayerState::IDLE);

    s.tw.RunFor(4.f);
    auto* character = student->GetComponent<Character>();
    EXPECT_TRUE(character->SeeDecoy());
    EXPECT_FALSE(character->SeeSuspicious());
    EXPECT_EQ(student->GetComponent<BehaviourTreeAgent>()->SuspiciousObject(),
              s.tw.world.Find("Player/SightTarget"))
        << "the student looks at the player";
    EXPECT_TRUE(barObject.activeSelf());
    EXPECT_GT(bar->value(), 0.03f) << "at least a second of reaction";
    EXPECT_LT(bar->value(), 0.03f * 4.f);

    // Out of sight: the decoy is dropped, the reaction ends and the meter stops where it was.
    player.transform().SetPosition({0.f, 0.f, -10.f});
    s.tw.RunFor(1.f);
    EXPECT_FALSE(character->SeeDecoy());
    EXPECT_FALSE(barObject.activeSelf());
    const float kept = bar->value();
    s.tw.RunFor(2.f);
    EXPECT_EQ(bar->value(), kept);
}

} // namespace
} // namespace hp
