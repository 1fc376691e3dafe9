// The dismember button is on the screen only while a press would cut a body up: beside a whole body, with
// the tools or the acid in hand.

#include "player/PlayerScene.h"

#include "core/RingPools.h"
#include "evidence/FadeScreenDismemberment.h"
#include "evidence/PickUpBody.h"
#include "player/PickUpWeaponEvent.h"

namespace hp {
namespace {

using test::PlayerScene;

void SetField(Component& c, const char* field, const Json& value) {
    FieldReader reader("test", c.gameObject().name);
    Registry::Find(c)->FindField(field)->read(c, value, reader);
}

/// What a player sees of the button: its face's object is on and every image of it is drawn.
bool Shown() {
    const DismemberBodyButton* button = DismemberBodyButton::Instance();
    return button && button->button && button->button->activeInHierarchy() &&
           PlayerScene::Visible(button->gameObject());
}

TEST(DismemberButtonVisibilityTest, ShowsOnlyBesideAWholeBodyWithTheToolsOrTheAcid) {
    enum class Tool { Tools, Acid };
    for (const Tool tool : {Tool::Tools, Tool::Acid}) {
        SCOPED_TRACE(tool == Tool::Tools ? "tools" : "acid");
        PlayerScene s;
        s.Hud();
        GameObject& pools = s.tw.Create("Pools");
        SetField(*pools.AddComponent<BodyBagPool>(), "bodyBag", "BodyBag");
        SetField(*pools.AddComponent<AcidBarrelPool>(), "acidBarrel", "AcidBarrel");
        Character& victim = s.Student({0.8f, 0.f, 0.6f});
        s.tw.RunFor(3.2f); // the targeter lists the student
        EXPECT_FALSE(Shown()) << "no body yet";

        // A kill with only the knife: the body lies beside the player, and nothing could cut it up.
        s.controller->WeaponPickedUp(0);
        s.tw.Step();
        AttackButton::AttackButtonPressed.Raise();
        ASSERT_FALSE(victim.IsAlive());
        s.tw.RunFor(1.5f);
        ASSERT_EQ(s.controller->state, PlayerState::IDLE);
        ASSERT_EQ(s.controller->CurrentBody(), &victim.gameObject()) << "the body's trigger reported it";
        EXPECT_FALSE(Shown()) << "after a kill with only the knife";

        // The tool in hand beside the body: the cut is offered.
        if (tool == Tool::Tools) hp::GetTools::DismembermentToolsPickedUp.Raise();
        if (tool == Tool::Acid) hp::GetAcid::AcidPickedUp.Raise();
        s.tw.Step(2);
        EXPECT_TRUE(Shown()) << "beside the body with the tool";

        // Walked away, then back.
        const Vector3 beside = s.PlayerAt();
        s.player->transform().SetPosition(beside + Vector3(0.f, 0.f, -4.f));
        s.tw.Step(2);
        EXPECT_FALSE(Shown()) << "out of reach";
        s.player->transform().SetPosition(beside);
        s.tw.Step(2);
        EXPECT_TRUE(Shown()) << "back beside the body";

        // The body became bags (or a barrel) lying where it was: nothing more to cut.
        FadeScreenDismemberment::DismemberBodyPressed.Raise();
        ASSERT_FALSE(victim.gameObject().activeSelf());
        s.tw.Step(2);
        EXPECT_FALSE(Shown()) << "after the body was cut up";
    }
}

} // namespace
} // namespace hp
