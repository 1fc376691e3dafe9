// The player's target list: filled with the characters tagged "Enemy" 3 s into the level, emptied of
// each murdered one, and searched for the nearest character on every idle frame.

#include "player/Targeter.h"

#include "core/EventManager.h"
#include "platform/object/Transform.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace hp {
namespace {

class TargeterTest : public ::testing::Test {
protected:
    void SetUp() override { targeter = tw.Create("Player").AddComponent<Targeter>(); }

    // No frame runs here, so a test can place its characters before the targeter's first frame.
    GameObject& Character(const char* name, const Vector3& at, const char* tag = "Enemy") {
        GameObject& go = tw.Create(name);
        go.tag = tag;
        go.transform().SetPosition(at);
        return go;
    }

    test::TestWorld tw;
    Targeter* targeter = nullptr;
};

TEST_F(TargeterTest, ListsTheEnemiesThreeSecondsIntoTheLevel) {
    GameObject& a = Character("A", {1.f, 0.f, 0.f});
    GameObject& b = Character("B", {2.f, 0.f, 0.f});
    // Differs from the other two in its tag, so the count of two below shows that the tag decides
    // who is listed.
    Character("Teacher", {3.f, 0.f, 0.f}, "Untagged");
    // 2.9 s is 174 frames and the 0.2 s below 12 more, so the two checks fall on either side of
    // the 3 s mark.
    tw.RunFor(2.9f);
    EXPECT_TRUE(targeter->targetLst.empty());
    EXPECT_EQ(targeter->GetClosestEnemy(), nullptr) << "nothing to attack before the list is filled";
    tw.RunFor(0.2f);
    ASSERT_EQ(targeter->targetLst.size(), 2u);
    EXPECT_EQ(targeter->targetLst[0].get(), &a);
    EXPECT_EQ(targeter->targetLst[1].get(), &b);
}

// This test runs no frame, so the list holds only what is added by hand, in that order.
TEST_F(TargeterTest, TheNearestCharacterIsChosenAndTheFirstListedOnATie) {
    GameObject& far = Character("Far", {0.f, 0.f, 9.f});
    GameObject& nearLeft = Character("NearLeft", {-2.f, 0.f, 0.f});
    GameObject& nearRight = Character("NearRight", {2.f, 0.f, 0.f});
    GameObject& above = Character("Above", {0.f, 1.9f, 0.f});
    targeter->transform().SetPosition({0.f, 0.f, 0.f});

    targeter->AddTargetToList(&far);
    EXPECT_EQ(targeter->GetClosestEnemy(), &far) << "there is no maximum range";
    // NearRight was created after NearLeft but is listed before it. Both are 2 m away, so the tie
    // shows that list order decides and not the order of creation.
    targeter->AddTargetToList(&nearRight);
    targeter->AddTargetToList(&nearLeft);
    EXPECT_EQ(targeter->GetClosestEnemy(), &nearRight) << "the one listed first wins the tie";
    targeter->AddTargetToList(&above);
    EXPECT_EQ(targeter->GetClosestEnemy(), &above) << "the distance is measured over three axes";
}

TEST_F(TargeterTest, AMurderRemovesOneEntryAndAnAccidentNone) {
    GameObject& victim = Character("Victim", {1.f, 0.f, 0.f});
    GameObject& other = Character("Other", {5.f, 0.f, 0.f});
    tw.RunFor(3.1f); // the tagged victim is listed once...
    targeter->AddTargetToList(&victim); // ...and once more by its own AddToTargetList
    // The list now reads victim, other, victim.
    ASSERT_EQ(targeter->targetLst.size(), 3u);

    EventManager::EnemyAccidentDeath.Raise(&victim);
    EXPECT_EQ(targeter->targetLst.size(), 3u) << "an accident leaves the character listed";

    EventManager::EnemyKilled.Raise(&victim);
    ASSERT_EQ(targeter->targetLst.size(), 2u) << "one murder removes one of the two entries";
    // Other has moved to the front, so it was the first of the victim's two entries that went.
    EXPECT_EQ(targeter->targetLst[0].get(), &other);

    // The first raise takes out the second entry and leaves only Other; the next one finds no
    // match and must leave Other alone.
    EventManager::EnemyKilled.Raise(&victim);
    EventManager::EnemyKilled.Raise(&victim); // no longer listed: nothing happens
    ASSERT_EQ(targeter->targetLst.size(), 1u);
    EXPECT_EQ(targeter->GetClosestEnemy(), &other);

    targeter->gameObject().SetActive(false); // disabled, it no longer hears murders
    EventManager::EnemyKilled.Raise(&other);
    // Other stays listed although its murder was raised, because the inactive targeter did not
    // hear it.
    EXPECT_EQ(targeter->targetLst.size(), 1u);
}

TEST_F(TargeterTest, ADestroyedCharacterIsSkipped) {
    GameObject& a = Character("A", {1.f, 0.f, 0.f});
    GameObject& b = Character("B", {2.f, 0.f, 0.f});
    tw.RunFor(3.1f);
    tw.world.Destroy(a);
    tw.Step();
    // A was the nearer one, at 1 m against B's 2 m, so B is the answer only if A's dead entry is
    // passed over.
    EXPECT_EQ(targeter->GetClosestEnemy(), &b);
}

} // namespace
} // namespace hp
