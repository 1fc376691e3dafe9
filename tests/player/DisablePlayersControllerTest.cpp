// Locking and unlocking the player: the on-screen controls go and come back, the movement controller
// stops dead and is locked; level objects ask for it through EnablePlayerControllers. After a witness's
// discovery the player stays locked, and unlocking only makes it stand up.

#include "player/DisablePlayersController.h"

#include "core/EventManager.h"
#include "platform/anim/Animator.h"
#include "platform/packages/ThirdPersonController.h"
#include "platform/physics/Physics.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace hp {
namespace {

class DisablePlayersControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject& player = tw.Create("Player");
        player.tag = "Player";
        player.AddComponent<Animator>()->SetController("Player");
        body = player.AddComponent<Rigidbody>();
        // A kinematic body is not moved by gravity or forces, so the velocity a test assigns
        // changes only when code sets it.
        body->isKinematic = true;
        movement = player.AddComponent<ThirdPersonController>();
        lock = player.AddComponent<DisablePlayersController>();
        joystick = &tw.Create("Joystick");
        actionButton = &tw.Create("ActionButton");
        lock->elementsToDisable = {joystick, actionButton};
        // Sits on an object of its own with no reference to the lock, so its requests can reach
        // the player only through the broadcast channel.
        levelObject = tw.Create("Bench").AddComponent<DisablePlayerControllersEvent>();
        // Runs a frame so that the components have started before a test sends them anything.
        tw.Step();
    }

    bool ControlsShown() const { return joystick->activeSelf() && actionButton->activeSelf(); }
    // Not the negation of ControlsShown: with one control shown and the other hidden both return
    // false, so a lock that reaches only part of the list fails either check.
    bool ControlsHidden() const { return !joystick->activeSelf() && !actionButton->activeSelf(); }
    Animator& anim() const { return *lock->GetComponent<Animator>(); }

    test::TestWorld tw;
    Rigidbody* body = nullptr;
    ThirdPersonController* movement = nullptr;
    DisablePlayersController* lock = nullptr;
    DisablePlayerControllersEvent* levelObject = nullptr;
    GameObject* joystick = nullptr;
    GameObject* actionButton = nullptr;
};

TEST_F(DisablePlayersControllerTest, LockingStopsThePlayerAndHidesTheControlsUntilUnlocked) {
    // Gives the player some speed first, since a zero velocity after locking would otherwise prove
    // nothing.
    body->velocity = {1.f, 0.f, 2.f};
    levelObject->DisableControllers();
    EXPECT_TRUE(ControlsHidden());
    EXPECT_TRUE(movement->lockMovement);
    EXPECT_EQ(body->velocity, Vector3(0.f));
    EXPECT_EQ(movement->currentSpeed(), 0.f);

    levelObject->EnableControllers();
    EXPECT_TRUE(ControlsShown());
    EXPECT_FALSE(movement->lockMovement);
}

TEST_F(DisablePlayersControllerTest, UnlockingMakesASeatedPlayerStandUp) {
    lock->PlaySitAnimation();
    EXPECT_TRUE(anim().GetBool("Sit"));
    // Read without stepping the world, so the sitting state has to be entered within the call
    // itself.
    EXPECT_EQ(anim().GetCurrentAnimatorStateInfo(0).name, "Sit");
    lock->EnablePlayerController();
    EXPECT_FALSE(anim().GetBool("Sit"));
}

TEST_F(DisablePlayersControllerTest, AfterADiscoveryThePlayerStaysLocked) {
    lock->PlaySitAnimation();
    levelObject->DisableControllers();
    // The discovery is raised with no object, so the lock must set gameover without using the
    // argument.
    EventManager::DiscoveredCrimeObject.Raise(nullptr);
    EXPECT_TRUE(lock->gameover);

    // Unlocking now does only half its work: it clears "Sit" but leaves the controls and the
    // movement as the earlier lock set them.
    levelObject->EnableControllers();
    EXPECT_TRUE(ControlsHidden()) << "the controls stay hidden";
    EXPECT_TRUE(movement->lockMovement) << "the movement stays locked";
    EXPECT_FALSE(anim().GetBool("Sit")) << "but the player stands up";
}

TEST_F(DisablePlayersControllerTest, ADisabledLockHearsNoChannel) {
    lock->SetEnabled(false);
    // Had the lock heard this, the controls would be hidden and the movement locked; the discovery
    // after it would set gameover.
    levelObject->DisableControllers();
    EventManager::DiscoveredCrimeObject.Raise(nullptr);
    EXPECT_TRUE(ControlsShown());
    EXPECT_FALSE(movement->lockMovement);
    EXPECT_FALSE(lock->gameover);
}

} // namespace
} // namespace hp
