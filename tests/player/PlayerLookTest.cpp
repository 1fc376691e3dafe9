// The player from its template wears the equipped look: the costume saved as equipped is the one on show a
// second into the level, driven by the player's own animator, and the weapon, a carried body and a carried
// bag hang on that costume's own anchors, so they follow its bones.

#include "PlayerScene.h"

#include "appearance/CharacterPreview.h"
#include "platform/anim/Animator.h"
#include "platform/render/Humanoid.h"
#include "player/PickUpWeaponEvent.h"
#include "player/WeaponManager.h"

namespace hp::test {
namespace {

/// Whether `t` lies below `ancestor` (or is it).
bool Below(const Transform* t, const Transform& ancestor) {
    for (; t; t = t->parent())
        if (t == &ancestor) return true;
    return false;
}

TEST(PlayerLookTest, APlayerStartedInCostumeThreeWearsItAndHoldsTheWeaponAndTheBodyOnItsAnchors) {
    PlayerScene s;
    GameData::currentCostumeIndex = 3;
    auto* preview = s.player->GetComponent<CharacterPreview>();
    ASSERT_NE(preview, nullptr) << "the player's template is the look";
    s.tw.RunFor(1.1f);
    ASSERT_TRUE(preview->isReady());

    // Costume 3 is worn, under the player, driven by the player's animator; costume 0 is parked.
    ASSERT_EQ(preview->playersCostumes.size(), 26u);
    GameObject& worn = *preview->playersCostumes[3];
    EXPECT_TRUE(worn.activeInHierarchy());
    EXPECT_EQ(worn.transform().parent(), &s.player->transform());
    EXPECT_FALSE(preview->playersCostumes[0]->activeInHierarchy());
    EXPECT_EQ(s.player->GetComponentsInChildren<HumanoidRig>().size(), 1u) << "one body shows: the worn costume's";
    auto* rig = worn.GetComponent<HumanoidRig>();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->FindDriver(), s.player->GetComponent<Animator>());

    // The weapon holder hangs from costume 3's right-hand anchor, and the weapon shows there in an attack.
    auto* weapons = s.player->GetComponent<WeaponManager>();
    Transform* hand = weapons->weaponHolder->parent();
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->gameObject().name, "HandPos_03");
    EXPECT_EQ(hand->parent(), rig->bone(HumanoidBone::Hand_R));
    s.tw.Create("WeaponPoint").AddComponent<PickUpWeaponEvent>()->FinishPickUp(); // the knife
    weapons->StartEnableWeapon();
    s.tw.Step();
    GameObject& knife = *weapons->weaponList[0];
    EXPECT_TRUE(knife.activeInHierarchy());
    EXPECT_LT(DistanceSqr(knife.transform().position(), rig->bone(HumanoidBone::Hand_R)->position()), 0.1f * 0.1f);

    // A body taken up is carried at costume 3's chest; a bag hangs from its right hand.
    const Transform& bodyHolder = s.controller->bodyHolder->transform();
    const Transform& bagHolder = s.controller->bodybagHolder->transform();
    ASSERT_NE(bodyHolder.parent(), nullptr);
    ASSERT_NE(bagHolder.parent(), nullptr);
    EXPECT_EQ(bodyHolder.parent()->gameObject().name, "ChestPos_03");
    EXPECT_EQ(bodyHolder.parent()->parent(), rig->bone(HumanoidBone::Chest));
    EXPECT_EQ(bagHolder.parent()->gameObject().name, "HandPos_03");
    EXPECT_TRUE(Below(bagHolder.parent(), worn.transform()));
    GameObject& body = s.tw.Create("Body");
    body.transform().SetPosition({1.f, 0.f, 0.f});
    EventManager::PickUpBody.Raise(&body);
    s.tw.RunFor(4.1f);
    ASSERT_EQ(s.controller->state, PlayerState::CARRYBODY);
    EXPECT_LT(DistanceSqr(body.transform().position(), bodyHolder.position()), 1e-6f);
    EXPECT_LT(DistanceSqr(body.transform().position(), rig->bone(HumanoidBone::Chest)->position()), 0.5f * 0.5f);
    GameData::currentCostumeIndex = 0;
}

} // namespace
} // namespace hp::test
