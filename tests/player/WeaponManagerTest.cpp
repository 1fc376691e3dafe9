// The weapon in the player's hand: the holder hangs from the worn costume's hand bone, the bones taken
// in the order of their names; an attack shows the weapon picked up last for 3.5 s and plays its effect
// 0.5 s in.

#include "player/WeaponManager.h"

#include "persistence/GameData.h"
#include "platform/object/Transform.h"
#include "platform/render/Renderers.h"
#include "player/PickUpWeaponEvent.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace hp {
namespace {

class WeaponManagerTest : public ::testing::Test {
protected:
    // No frame runs in SetUp, so each test can still set the costume before the manager's first
    // frame, which is when the holder is attached.
    void SetUp() override {
        // The costume index is static and outlives the world, so it is kept here for TearDown to
        // put back, which gtest calls even after a failed assertion in the test.
        savedCostume = GameData::currentCostumeIndex;
        player = &tw.Create("Player");
        manager = player->AddComponent<WeaponManager>();
        holder = &tw.Create("WeaponHolder", &player->transform());
        // An offset and a turn that are not zero, so that the test can see both being cleared when
        // the holder is attached to a hand.
        holder->transform().SetLocalPosition({0.3f, 1.f, 0.2f});
        holder->transform().SetLocalEulerAngles({0.f, 45.f, 0.f});
        manager->weaponHolder = &holder->transform();
        // The level lists the hand bones out of order; their names give the costumes' order.
        for (const char* bone : {"Hand_Costume2", "Hand_Costume0", "Hand_Costume1"}) {
            GameObject& hand = tw.Create(bone, &player->transform());
            hand.transform().SetLocalPosition({0.f, 1.f, static_cast<float>(manager->weaponHandList.size())});
            manager->weaponHandList.emplace_back(&hand.transform());
        }
        // Gives index 0 Knife, 1 Bat and 2 Knife. The repeated name is what the test of several
        // models relies on.
        for (const char* weapon : {"Knife", "Bat", "Knife"}) Weapon(weapon);
    }
    void TearDown() override { GameData::currentCostumeIndex = savedCostume; }

    GameObject& Weapon(const char* name) {
        GameObject& go = tw.Create(name, &holder->transform());
        GameObject& sparks = tw.Create("Sparks", &go.transform());
        sparks.AddComponent<ParticleSystem>();
        // Weapons start hidden, so one that is active later was shown by the manager.
        go.SetActive(false);
        manager->weaponList.emplace_back(&go);
        return go;
    }
    GameObject& WeaponAt(int i) const { return *manager->weaponList[i]; }
    ParticleSystem& EffectOf(int i) const { return *WeaponAt(i).GetComponentInChildren<ParticleSystem>(true); }

    test::TestWorld tw;
    int savedCostume = 0;
    GameObject* player = nullptr;
    GameObject* holder = nullptr;
    WeaponManager* manager = nullptr;
};

TEST_F(WeaponManagerTest, TheHolderHangsFromTheWornCostumesHandByName) {
    // In the order the hands were listed, entry 1 would be Hand_Costume0; only after sorting by
    // name is it Hand_Costume1.
    GameData::currentCostumeIndex = 1;
    tw.Step();
    Transform* parent = holder->transform().parent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->gameObject().name, "Hand_Costume1");
    EXPECT_EQ(holder->transform().localPosition(), Vector3(0.f));
    EXPECT_EQ(holder->transform().localRotation(), math::Identity);
    ASSERT_EQ(manager->weaponHandList.size(), 3u);
    EXPECT_EQ(manager->weaponHandList[0]->gameObject().name, "Hand_Costume0") << "the list is kept sorted";
}

TEST_F(WeaponManagerTest, ACostumeWithoutAHandLeavesTheHolderWhereItIs) {
    // There are three hands, so the valid indices are 0 to 2. With 7 the holder keeps its parent
    // and the manager logs a line.
    GameData::currentCostumeIndex = 7;
    // Made before the frame, because it collects only the lines logged while it lives.
    test::LogCapture log;
    tw.Step();
    EXPECT_EQ(holder->transform().parent(), &player->transform());
    EXPECT_TRUE(log.Contains("no hand bone"));
}

TEST_F(WeaponManagerTest, TheWeaponPickedUpLastIsTheOneHeld) {
    tw.Step();
    auto* point = tw.Create("WeaponPoint").AddComponent<PickUpWeaponEvent>();
    point->weaponIndex = 1;
    // The point is given no reference to the manager and no frame follows, so the choice must
    // reach the manager within this call.
    point->FinishPickUp();
    EXPECT_EQ(manager->selectedWeapon.get(), &WeaponAt(1));
    point->weaponIndex = 0;
    point->FinishPickUp();
    EXPECT_EQ(manager->selectedWeapon.get(), &WeaponAt(0)) << "a second pick-up replaces the first";

    test::LogCapture log;
    // One past the last index, 2. The earlier choice stays selected and the refusal is logged.
    point->weaponIndex = 3; // the hand holds no such model
    point->FinishPickUp();
    EXPECT_EQ(manager->selectedWeapon.get(), &WeaponAt(0));
    EXPECT_TRUE(log.Contains("no weapon model 3"));
}

TEST_F(WeaponManagerTest, AnAttackShowsTheWeaponThenItsEffectThenHidesIt) {
    tw.Step();
    manager->SetWeaponIndex(1); // the bat: one model
    manager->StartEnableWeapon();
    tw.Step();
    EXPECT_TRUE(WeaponAt(1).activeSelf());
    EXPECT_FALSE(WeaponAt(0).activeSelf()) << "only the selected weapon shows";
    EXPECT_FALSE(EffectOf(1).isPlaying());
    tw.RunFor(0.5f);
    EXPECT_TRUE(EffectOf(1).isPlaying()) << "the effect plays 0.5 s in";
    // 1 + 30 + 174 frames put this check at about 3.42 s, and the 12 frames after it lead to about
    // 3.62 s, on either side of the 3.5 s.
    tw.RunFor(2.9f);
    EXPECT_TRUE(WeaponAt(1).activeSelf());
    tw.RunFor(0.2f);
    EXPECT_FALSE(WeaponAt(1).activeSelf()) << "hidden 3.5 s after the attack began";
}

TEST_F(WeaponManagerTest, EveryModelOfTheSelectedNameShowsInTurn) {
    tw.Step();
    // The index selects a name, not a single model, so both knives take part, one after the other.
    manager->SetWeaponIndex(0); // "Knife": entries 0 and 2
    manager->StartEnableWeapon();
    tw.Step();
    EXPECT_TRUE(WeaponAt(0).activeSelf());
    EXPECT_FALSE(WeaponAt(2).activeSelf());
    tw.RunFor(0.5f);
    EXPECT_TRUE(EffectOf(0).isPlaying());
    EXPECT_TRUE(WeaponAt(2).activeSelf()) << "the next model of the same name shows after the first's effect";
    tw.RunFor(0.5f);
    EXPECT_TRUE(EffectOf(2).isPlaying());
    // The second knife appears about half a second after the first, so the wait is longer than for
    // one model: 247 frames in all, about 4.1 s after the start.
    tw.RunFor(3.1f);
    EXPECT_FALSE(WeaponAt(0).activeSelf());
    EXPECT_FALSE(WeaponAt(2).activeSelf());
}

} // namespace
} // namespace hp
