// The game's own templates hear each other: the player template's noise turns a student made from the
// student template towards it.

#include "npc/NpcScene.h"
#include "platform/content/Template.h"
#include "player/PlayerController.h"

#include <gtest/gtest.h>

namespace hp {
namespace {

TEST(TemplateHearingTest, ThePlayersNoiseTurnsAStudentFromItsTemplate) {
    test::NpcScene s; // a floor with its navigation mesh
    GameObject* player = Template("Player").Instantiate(Vector3(0.f), math::Identity);
    GameObject* student = Template("Student").Instantiate(Vector3(2.f, 0.f, 0.f), math::Identity); // faces +Z
    ASSERT_NE(player, nullptr);
    ASSERT_NE(student, nullptr);
    s.tw.Step(2);

    player->GetComponent<PlayerController>()->ProdueceNoise();
    s.tw.RunFor(1.f);
    const Vector3 facing = student->transform().forward();
    EXPECT_LT(facing.x, -0.9f) << "the student turned to face the player at -X";
}

} // namespace
} // namespace hp
