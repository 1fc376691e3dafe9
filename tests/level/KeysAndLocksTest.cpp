// Keys and locked doors from content/templates (Key, Key_1, LockableDoor) with the level's
// KeysManager, and the random choice of the locked doors.

#include "level/DoorLockerManager.h"
#include "level/KeyPickUpEvent.h"
#include "level/KeysManager.h"
#include "level/RandomDoors.h"
#include "level/SimpleDoor.h"

#include "core/EventManager.h"
#include "platform/content/Template.h"
#include "platform/object/Transform.h"
#include "platform/packages/ActionTrigger.h"
#include "platform/physics/Physics.h"
#include "platform/time/Time.h"
#include "support/ContentRootScope.h"
#include "support/SoundPlays.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

/// Notes what DoImplicitlySuspiciousAction carries.
struct SuspiciousActions {
    // Subscribing and unsubscribing pass the same object and method, so the process-wide channel
    // keeps no pointer to this recorder once it is destroyed.
    SuspiciousActions() { EventManager::DoImplicitlySuspiciousAction.Subscribe(this, &SuspiciousActions::On); }
    ~SuspiciousActions() { EventManager::DoImplicitlySuspiciousAction.Unsubscribe(this, &SuspiciousActions::On); }
    void On(bool isDoing) { raised.push_back(isDoing); }
    std::vector<bool> raised;
};

// Starts each test with a KeysManager and one locked door at the origin, and runs a step before
// the test body looks at either. The test body then drives them through the event channels or
// direct calls.
class KeysScene {
public:
    KeysScene() : sounds(tw, {"DoorOpenSound", "PickUpSound"}) {
        keys = tw.Create("Keys").AddComponent<KeysManager>();
        GameObject* go = Template("LockableDoor").Instantiate(Vector3(0.f), math::Identity);
        EXPECT_NE(go, nullptr);
        door = go->GetComponent<SimpleDoor>();
        lock = go->GetComponent<DoorLockerManager>();
        keysShown = &go->transform().Find("Lock/Keys")->gameObject();
        noKeysShown = &go->transform().Find("Lock/NoKeys")->gameObject();
        sounds.Step();
    }

    // Yaw is in degrees. The body is kinematic, so gravity and contacts leave it exactly where the
    // test puts it, and the capsule is centred 0.9 above the given position, which therefore marks
    // the feet.
    GameObject& Player(const Vector3& position, float yaw) {
        GameObject& go = tw.Create("Player");
        go.tag = "Player";
        go.transform().SetPosition(position);
        go.transform().SetEulerAngles({0.f, yaw, 0.f});
        go.AddComponent<Rigidbody>()->isKinematic = true;
        go.AddComponent<CapsuleCollider>()->SetCenter({0.f, 0.9f, 0.f});
        return go;
    }

    // Members are built in this order and destroyed in reverse: the content root outlives the
    // world, and the sounds, whose initialiser takes the world, go before it.
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR};
    test::TestWorld tw;
    test::SoundPlays sounds;
    // Plain pointers to objects living in the world, filled in by the constructor body and usable
    // only as long as it exists.
    KeysManager* keys = nullptr;
    SimpleDoor* door = nullptr;
    DoorLockerManager* lock = nullptr;
    GameObject* keysShown = nullptr;
    GameObject* noKeysShown = nullptr;
};

TEST(KeysTest, TheDoorShowsWhetherTheLastKeyWasItsOwnAndUnlocksWithItsKeyHeld) {
    KeysScene s;
    ASSERT_EQ(s.lock->doorIndex, 0);
    EXPECT_FLOAT_EQ(s.door->angleOfOpen, 0.f) << "locked";
    s.lock->UnlockDoor();
    EXPECT_FLOAT_EQ(s.door->angleOfOpen, 0.f) << "no key, no unlocking";

    // Created before the pick-up, so that the message logged by it is caught.
    test::LogCapture log;
    KeyPickUpEvent& picker = *s.tw.Create("Key").AddComponent<KeyPickUpEvent>();
    picker.PickUpKey(0);
    s.sounds.Poll();
    EXPECT_TRUE(s.keys->keyArray[0]);
    EXPECT_TRUE(s.keysShown->activeSelf());
    EXPECT_FALSE(s.noKeysShown->activeSelf());
    EXPECT_EQ(s.sounds.Count("PickUpSound"), 1);
    EXPECT_TRUE(log.Contains("KeyPickedUp"));

    // Held keys add up while the marks follow only the latest pick-up: after 0 and then 1 both
    // array entries are true, yet door 0 shows its no-keys mark. Unlocking below must therefore go
    // by the held keys, not by the mark.
    picker.PickUpKey(1);
    s.sounds.Poll();
    EXPECT_TRUE(s.keys->keyArray[1]);
    EXPECT_FALSE(s.keysShown->activeSelf()) << "the last key was another door's";
    EXPECT_TRUE(s.noKeysShown->activeSelf());
    EXPECT_EQ(s.sounds.Count("PickUpSound"), 2);

    s.lock->UnlockDoor();
    EXPECT_FLOAT_EQ(s.door->angleOfOpen, 90.f) << "the key is still held";
}

TEST(KeysTest, TheSecondLockableDoorNeedsTheSecondKey) {
    KeysScene s;
    GameObject* second = Template("LockableDoor_1").Instantiate(Vector3(5.f, 0.f, 0.f), math::Identity);
    ASSERT_NE(second, nullptr);
    s.sounds.Step();
    auto* lock = second->GetComponent<DoorLockerManager>();
    ASSERT_EQ(lock->doorIndex, 1);
    // Raising the channel directly stands for a pick-up without a key object. Both doors share the
    // channel, so the index alone decides which one may unlock.
    EventManager::KeyPickedUp.Raise(0);
    lock->UnlockDoor();
    EXPECT_FLOAT_EQ(second->GetComponent<SimpleDoor>()->angleOfOpen, 0.f) << "key 0 is the other door's";
    EventManager::KeyPickedUp.Raise(1);
    EXPECT_TRUE(second->transform().Find("Lock/Keys")->gameObject().activeSelf());
    lock->UnlockDoor();
    EXPECT_FLOAT_EQ(second->GetComponent<SimpleDoor>()->angleOfOpen, 90.f);
}

TEST(KeysTest, AKeyIndexOutsideTheTwoKeysIsRefused) {
    KeysScene s;
    test::LogCapture log;
    // The values just outside the valid range 0 to 1, one on each side; neither may change the
    // array.
    EventManager::KeyPickedUp.Raise(2);
    EventManager::KeyPickedUp.Raise(-1);
    EXPECT_FALSE(s.keys->keyArray[0]);
    EXPECT_FALSE(s.keys->keyArray[1]);
    EXPECT_TRUE(log.Contains("there is no key 2"));
}

TEST(KeysTest, TheKeyTemplatePicksUpItsKeyAsASuspiciousActionThatEndsWithThePickUp) {
    KeysScene s;
    GameObject* key = Template("Key_1").Instantiate(Vector3(5.f, 0.f, 5.f), math::Identity);
    ASSERT_NE(key, nullptr);
    s.Player({5.f, 0.f, 5.f}, 0.f);
    SuspiciousActions actions;
    // The recorder already listens here, so anything raised before the action starts would also
    // show up in the exact comparisons below.
    s.sounds.Step(2);
    auto* trigger = key->GetComponent<ActionTrigger>();
    ASSERT_TRUE(trigger->isOffered());

    trigger->StartAction();
    EXPECT_EQ(actions.raised, std::vector<bool>{true});
    // Starting only announces the action; the key is handed over when its duration has run out,
    // which the 1.1 s below cover.
    EXPECT_FALSE(s.keys->keyArray[1]);
    s.sounds.RunFor(1.1f);
    EXPECT_TRUE(s.keys->keyArray[1]);
    EXPECT_FALSE(s.keys->keyArray[0]);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(actions.raised, (std::vector<bool>{true, false}));
    EXPECT_FALSE(key->activeSelf()) << "taken away";
}

TEST(KeysTest, AnUnlockedDoorSwingsOpenForThePlayerAtItsNextOpening) {
    KeysScene s;
    // Stands 0.6 in front of the door and is turned half round to face it.
    s.Player({0.f, 0.f, 0.6f}, 180.f);
    s.sounds.RunFor(1.f);
    ASSERT_EQ(s.door->state, SimpleDoor::DoorState::Opened) << "a locked door opens without moving";
    Transform* left = s.door->leftDoorPivot.get();
    EXPECT_NEAR(left->localEulerAngles().y, 0.f, 1e-4f);

    EventManager::KeyPickedUp.Raise(0);
    // The door already counts as opened at angle 0, so the new angle shows only after it has
    // closed and begun to open again.
    s.lock->UnlockDoor();
    s.sounds.RunFor(4.8f); // the timer closes it and the player facing it opens it again, now for real
    EXPECT_EQ(s.door->state, SimpleDoor::DoorState::Opening);
    // A swing of 90 degrees in the negative direction reads as 270, since 0 - 90 wraps round to
    // 270. The pivot has arrived although the state is still Opening.
    EXPECT_NEAR(left->localEulerAngles().y, 270.f, 1e-3f);
}

TEST(RandomDoorsTest, EachDoorIsLockedInAboutHalfOfTheStartsIndependentlyOfTheOther) {
    int locked0 = 0, locked1 = 0, both = 0;
    constexpr int kStarts = 400;
    // A fresh world per seed makes every start repeatable, so the counts are the same on each run.
    for (int seed = 1; seed <= kStarts; ++seed) {
        test::TestWorld tw(static_cast<std::uint32_t>(seed));
        auto* doors = tw.Create("RandomDoors").AddComponent<RandomDoors>();
        // Three entries per door: open version, closed version, key. Door d starts at 3 * d, so
        // door 1 uses 3, 4 and 5.
        GameObject* objects[6];
        const char* names[6] = {"Open0", "Close0", "Key0", "Open1", "Close1", "Key1"};
        for (int i = 0; i < 6; ++i) objects[i] = &tw.Create(names[i]);
        doors->door_0_Open = objects[0];
        doors->door_0_Close = objects[1];
        doors->key_0 = objects[2];
        doors->door_1_Open = objects[3];
        doors->door_1_Close = objects[4];
        doors->key_1 = objects[5];
        // The draw has to wait for this step, because the fields are assigned only after the
        // component is added.
        tw.Step();
        for (int d = 0; d < 2; ++d) {
            const bool closed = objects[3 * d + 1]->activeSelf();
            ASSERT_EQ(objects[3 * d + 2]->activeSelf(), closed) << "the key lies out exactly for a locked door";
            ASSERT_NE(objects[3 * d]->activeSelf(), closed) << "one version of the door";
        }
        const bool l0 = objects[1]->activeSelf(), l1 = objects[4]->activeSelf();
        locked0 += l0;
        locked1 += l1;
        both += l0 && l1;
    }
    // 400 fair draws: 200 +- 40 is well over three standard deviations (10).
    EXPECT_NEAR(locked0, kStarts / 2, 40);
    EXPECT_NEAR(locked1, kStarts / 2, 40);
    // Independent halves give 400 / 4 = 100 with a standard deviation of about 8.7, so 35 is about
    // four of them. One draw shared by both doors would give about 200, and always opposite doors
    // 0; both fail here though each door alone would pass.
    EXPECT_NEAR(both, kStarts / 4, 35);
}

} // namespace
} // namespace hp
