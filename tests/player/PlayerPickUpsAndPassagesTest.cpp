// The player from its template with the pick-up points, the weapon in its hand and the passages: what a
// weapon pick-up does to the player's state and flags, the weapon shown in the worn costume's hand during
// an attack, the tool points replacing each other, and a passage taken while carrying a body.

#include "PlayerScene.h"

#include "platform/packages/ActionTrigger.h"
#include "platform/ui/Graphic.h"
#include "player/PickUpWeaponEvent.h"
#include "player/PlayerTeleportManager.h"
#include "player/WeaponManager.h"

namespace hp::test {
namespace {

/// A pick-up point from its template at `at`, and the player pressing its action from inside.
GameObject& Point(PlayerScene& s, const char* templateName, const Vector3& at) {
    // The check is an EXPECT because the ASSERT macros return without a value, which a function
    // returning a reference cannot do.
    GameObject* point = Template(templateName).Instantiate(at, math::Identity);
    EXPECT_NE(point, nullptr) << templateName;
    return *point;
}
// Stands the player 0.3 units from the point and gives the volume two frames to notice. The action
// starts only if the current offer belongs to this very point; with no offer, or another point's,
// it returns false and starts nothing.
bool Press(PlayerScene& s, GameObject& point) {
    s.player->transform().SetPosition(point.transform().position() + Vector3(0.3f, 0.f, 0.f));
    s.tw.Step(2);
    ActionTrigger* offered = ActionOffers::Of(s.tw.world).current();
    if (!offered || &offered->gameObject() != &point) return false;
    offered->StartAction();
    return true;
}

TEST(PlayerPickUpsAndPassagesTest, AWeaponPickUpIsSpentSuspiciousAndArmsThePlayerWithThatWeapon) {
    PlayerScene s;
    s.tw.Step();
    GameObject& point = Point(s, "PickUps/WeaponPickUp", {4.f, 0.f, 0.f});
    // Index 1 picks the baseball bat. It is set before the action starts, so the pick-up carries
    // it through to the weapon manager.
    point.GetComponent<PickUpWeaponEvent>()->weaponIndex = 1;
    auto* weapons = s.player->GetComponent<WeaponManager>();

    ASSERT_TRUE(Press(s, point));
    EXPECT_EQ(s.controller->state, PlayerState::PERFORMSUSPICIOUSACTION);
    // The pick-up takes time: the state is suspicious right after the press and idle again within
    // 1.6 s, when the weapon is in hand.
    s.tw.RunFor(1.6f);
    EXPECT_EQ(s.controller->state, PlayerState::IDLE);
    EXPECT_TRUE(s.controller->IsGotWeapon());
    ASSERT_TRUE(weapons->selectedWeapon);
    EXPECT_EQ(weapons->selectedWeapon->name, "BaseballBat");
}

// The opposite of the completed pick-up: leaving the volume half a second in cancels it, and the
// point stays active.
TEST(PlayerPickUpsAndPassagesTest, ACancelledWeaponPickUpLeavesThePlayerIdleAndUnarmed) {
    PlayerScene s;
    s.tw.Step();
    GameObject& point = Point(s, "PickUps/WeaponPickUp", {4.f, 0.f, 0.f});
    ASSERT_TRUE(Press(s, point));
    s.tw.RunFor(0.5f);
    s.player->transform().SetPosition({-4.f, 0.f, 0.f}); // walks off before the weapon is in hand
    // Two seconds in all since the press, longer than the 1.6 s in which an undisturbed pick-up
    // completes, so a missed cancellation would leave the player armed.
    s.tw.RunFor(1.5f);
    EXPECT_EQ(s.controller->state, PlayerState::IDLE);
    EXPECT_FALSE(s.controller->IsGotWeapon());
    EXPECT_FALSE(s.player->GetComponent<WeaponManager>()->selectedWeapon);
    EXPECT_TRUE(point.activeSelf());
}

TEST(PlayerPickUpsAndPassagesTest, TheWeaponShowsInTheWornCostumesHandDuringAnAttack) {
    GameData::currentCostumeIndex = 0;
    PlayerScene s;
    // Changed after the scene is built but before its first frame, so the costume put on has to
    // come from the value read while the level runs.
    GameData::currentCostumeIndex = 12;
    s.tw.RunFor(1.1f); // the look puts the costume on a second into the level
    // The static index can go back to 0 now: the costume is already on, and the checks below still
    // find the anchor of costume 12.
    GameData::currentCostumeIndex = 0;
    auto* weapons = s.player->GetComponent<WeaponManager>();
    ASSERT_EQ(weapons->weaponList.size(), 3u);
    Transform* hand = weapons->weaponHolder->parent();
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->gameObject().name, "HandPos_12");
    EXPECT_EQ(hand->parent()->gameObject().name, "Hand_R") << "the hand point rides on the rig's right hand";

    s.tw.Create("WeaponPoint").AddComponent<PickUpWeaponEvent>()->FinishPickUp(); // the knife
    // Holding a weapon does not show it: after the pick-up all three are still hidden, until
    // StartEnableWeapon runs.
    for (const Ref<GameObject>& weapon : weapons->weaponList) EXPECT_FALSE(weapon->activeSelf());
    weapons->StartEnableWeapon();
    s.tw.Step();
    EXPECT_TRUE(weapons->weaponList[0]->activeInHierarchy());
    EXPECT_FALSE(weapons->weaponList[1]->activeSelf());
    // The weapon is shown for a limited time and hides itself again, with no call from the test,
    // within 3.6 s.
    s.tw.RunFor(3.6f);
    EXPECT_FALSE(weapons->weaponList[0]->activeSelf());
}

// The acid point is used first and last, so the test also shows that a point can be used again and
// that a tool once replaced can be regained.
TEST(PlayerPickUpsAndPassagesTest, EachToolPointReplacesTheToolHeldBefore) {
    PlayerScene s;
    s.tw.Step();
    GameObject& acid = Point(s, "PickUps/AcidPickUp", {4.f, 0.f, 0.f});
    GameObject& spade = Point(s, "PickUps/SpadePickUp", {-4.f, 0.f, 0.f});
    GameObject& tools = Point(s, "PickUps/DismembermentToolsPickUp", {0.f, 0.f, 5.f});
    struct Step {
        GameObject* point;
        bool tools, acid, spade;
    };
    for (const Step& step : {Step{&acid, false, true, false}, Step{&spade, false, false, true},
                             Step{&tools, true, false, false}, Step{&acid, false, true, false}}) {
        SCOPED_TRACE(step.point->name);
        ASSERT_TRUE(Press(s, *step.point));
        s.tw.Step();
        EXPECT_EQ(s.controller->IsGotTools(), step.tools);
        EXPECT_EQ(s.controller->IsGotAcid(), step.acid);
        EXPECT_EQ(s.controller->IsGotSpade(), step.spade);
        EXPECT_EQ(s.controller->state, PlayerState::IDLE) << "a tool is not a suspicious action";
        // At least 6.4 units from each of the three points, so the next Press starts from outside
        // every volume.
        s.player->transform().SetPosition({0.f, 0.f, -5.f}); // out of the volume again
        s.tw.Step(2);
    }
}

// The passage moves only the player; the body arrives because the carrying state keeps gluing it
// to the holder, which the test checks both before and after the move.
TEST(PlayerPickUpsAndPassagesTest, ABodyCarriedThroughAPassageArrivesWithThePlayer) {
    PlayerScene s;
    GameObject& body = s.tw.Create("Body");
    body.transform().SetPosition({1.f, 0.f, 0.f});
    GameObject& gymMarker = s.tw.Create("GymMarker");
    gymMarker.transform().SetPosition({8.f, 0.f, 8.f});
    GameObject& fade = s.tw.Create("FadeScreen");
    // The fade starts out disabled, so nothing covers the screen before the passage is taken.
    fade.AddComponent<Image>()->SetEnabled(false);
    auto* passages = s.tw.Create("Passages").AddComponent<PlayerTeleportManager>();
    passages->fadeScreen = &fade;
    passages->gym = &gymMarker.transform();
    s.tw.Step();

    EventManager::PickUpBody.Raise(&body);
    s.tw.RunFor(4.1f);
    ASSERT_EQ(s.controller->state, PlayerState::CARRYBODY);
    EXPECT_LT(DistanceSqr(body.transform().position(), s.controller->bodyHolder->transform().position()), 1e-6f);

    passages->SchoolyardToGym();
    s.tw.RunFor(3.1f);
    EXPECT_LT(DistanceSqr(s.PlayerAt(), gymMarker.transform().position()), 1e-6f);
    // One more frame after the move, so the carried body can catch up with the holder before the
    // two are compared.
    s.tw.Step();
    EXPECT_EQ(s.controller->state, PlayerState::CARRYBODY);
    EXPECT_LT(DistanceSqr(body.transform().position(), s.controller->bodyHolder->transform().position()), 1e-6f)
        << "the body is in the player's arms at the destination";
    // A squared distance below 4 means within 2 units of the marker. The marker is about 11.3
    // units from the origin, so a body left behind would fail by far.
    EXPECT_LT(DistanceSqr(body.transform().position(), gymMarker.transform().position()), 4.f);
}

} // namespace
} // namespace hp::test
