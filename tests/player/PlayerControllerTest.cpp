// The player's state machine played through its own inputs: the on-screen buttons, the pick-up points'
// notifications and the channels the level raises, on the player, HUD and students from their templates.

#include "player/PlayerScene.h"

#include "evidence/PickUpBody.h"
#include "core/RingPools.h"
#include "evidence/FadeScreenDismemberment.h"
#include "evidence/PickUpBodyBag.h"
#include "platform/packages/ActionTrigger.h"
#include "player/ButtonInfo.h"
#include "player/PickUpWeaponEvent.h"
#include "player/PlayerStates.h"
#include "platform/object/Math.h"

#include <cmath>

namespace hp {
namespace {

using test::PlayerScene;

// Writes one field by its registered name, through the same reader that parses a JSON value, so a
// test can set up a component without a scene file. The component's type has to be registered and
// `field` has to be one of its names, because both lookup results are dereferenced at once.
void SetField(Component& c, const char* field, const Json& value) {
    FieldReader reader("test", c.gameObject().name);
    Registry::Find(c)->FindField(field)->read(c, value, reader);
}

/// A bag as the pool hands one out: under a pool object, with its pick-up trigger (already switched off
/// by its own action, as the level does when the player takes it).
struct Bag {
    GameObject& go;
    GameObject& logic;
};

// Builds the pool > bag > logic hierarchy and wires `logic` into the pick-up component; `PickUp`
// decides whether the object is a bag or a barrel. The pool parent matters: a later drop is
// checked by the bag having no parent at all. The logic object starts active, so callers switch it
// off themselves after raising the pick-up.
template <class PickUp> Bag MakeBag(test::TestWorld& tw, const Vector3& at) {
    GameObject& pool = tw.Create("Pool");
    GameObject& bag = tw.Create("Bag", &pool.transform());
    bag.transform().SetPosition(at);
    GameObject& logic = tw.Create("Logic", &bag.transform());
    bag.AddComponent<PickUp>()->logic = &logic;
    return {bag, logic};
}

// Covers what the first frame alone does: one state published, the sight target registered, and
// both carry holders re-parented to the anchors whose suffix matches the costume index, here 3 and
// "_03".
TEST(PlayerControllerTest, TheFirstFrameEntersIdleAndHangsTheHoldersOnTheWornCostume) {
    PlayerScene s;
    // Set before the first step, because the holders are hung during that frame. The index is
    // static and outlives the scene, so the test puts it back to 0 at its end.
    GameData::currentCostumeIndex = 3;
    std::vector<PlayerState> published;
    struct Listener {
        std::vector<PlayerState>* out;
        void On(PlayerState st) { out->push_back(st); }
    } listener{&published};
    // Subscribed before the step, or the entry into idle would be missed. The listener lives on
    // this stack frame, so it has to be unsubscribed before the test returns.
    EventManager::PlayerStateChanged.Subscribe(&listener, &Listener::On);
    s.tw.Step();
    EventManager::PlayerStateChanged.Unsubscribe(&listener, &Listener::On);

    // Comparing the whole list also rules out a second publication or a passing state before idle.
    EXPECT_EQ(published, std::vector<PlayerState>{PlayerState::IDLE});
    EXPECT_NE(dynamic_cast<PlayerIdleState*>(s.controller->currentState()), nullptr);
    ASSERT_EQ(VisionTarget::GetAll().size(), 1u) << "the player's sight target joins on its first state";
    EXPECT_EQ(VisionTarget::GetAll()[0]->gameObject().name, "SightTarget");

    const Transform& body = s.controller->bodyHolder->transform();
    const Transform& bag = s.controller->bodybagHolder->transform();
    ASSERT_NE(body.parent(), nullptr);
    ASSERT_NE(bag.parent(), nullptr);
    EXPECT_EQ(body.parent()->gameObject().name, "ChestPos_03");
    EXPECT_EQ(bag.parent()->gameObject().name, "HandPos_03");
    EXPECT_FLOAT_EQ(body.localPosition().y, 0.15f) << "the holder keeps its local pose on the bone";
    GameData::currentCostumeIndex = 0;
}

// Reach is compared as a squared distance: 1.9 passes and 2.1 does not, so the limit lies between
// them. The three cases separate the two conditions: near without a weapon, near with one, and too
// far with one. Only the middle case makes the button pressable, although it stays visible in all
// of them.
TEST(PlayerControllerTest, TheAttackButtonIsPressableWithinReachOnceAWeaponIsHeld) {
    struct Case {
        float d2;
        bool weapon;
        bool pressable;
    };
    for (const Case& c : {Case{1.9f, false, false}, Case{1.9f, true, true}, Case{2.1f, true, false}}) {
        SCOPED_TRACE(testing::Message() << "d2 " << c.d2 << (c.weapon ? " with" : " without") << " a weapon");
        PlayerScene s;
        s.Hud();
        // The table holds squared distances, so the root gives the offset along x: 1.9 puts the
        // student about 1.378 units away, and 2.1 about 1.449.
        s.Student({std::sqrt(c.d2), 0.f, 0.f});
        s.tw.RunFor(3.2f); // the targeter lists the characters 3 s in
        // A target is found even in the 2.1 case, so being targeted is not the same as being
        // within reach.
        ASSERT_NE(s.controller->Target(), nullptr);
        EXPECT_FALSE(PlayerScene::Interactable(PlayerScene::Attack()));
        EXPECT_TRUE(PlayerScene::Visible(PlayerScene::Attack()));

        auto* point = s.tw.Create("WeaponPoint").AddComponent<PickUpWeaponEvent>();
        // Starting the pick-up enters the suspicious state at once. Finishing and cancelling both
        // return to idle, and only finishing arms the player.
        point->StartPickUp();
        EXPECT_EQ(s.controller->state, PlayerState::PERFORMSUSPICIOUSACTION);
        if (c.weapon)
            point->FinishPickUp();
        else
            point->CancelPickUp();
        EXPECT_EQ(s.controller->state, PlayerState::IDLE);
        EXPECT_EQ(s.controller->IsGotWeapon(), c.weapon);
        // The button's state is refreshed by the idle state's frame, not by the pick-up itself, so
        // one step has to pass before it is read.
        s.tw.Step();
        EXPECT_EQ(PlayerScene::Interactable(PlayerScene::Attack()), c.pressable) << "on the next frame";
        EXPECT_EQ(PlayerScene::Attack().GetComponent<Image>()->sprite, c.weapon ? "Arrow" : "Circle")
            << "any weapon puts its icon on the button's face";
    }
}

// Splits the attack in two: what happens inside the button press, checked with no step in between,
// and what is held over the following second.
TEST(PlayerControllerTest, AnAttackKillsAtOnceAndHoldsThePlayerBehindTheVictimForASecond) {
    PlayerScene s;
    s.Hud();
    // Squared distance 1 + 0.25 = 1.25, well inside the attack's reach, so the button accepts the
    // press once the weapon is held.
    Character& victim = s.Student({1.f, 0.f, 0.5f});
    s.tw.RunFor(3.2f);
    s.tw.Create("WeaponPoint").AddComponent<PickUpWeaponEvent>()->FinishPickUp();
    s.tw.Step();
    test::BoolLog speedLines(EventManager::EnableSpeedLineEffect);
    std::vector<GameObject*> killed;
    struct Listener {
        std::vector<GameObject*>* out;
        void On(GameObject* go) { out->push_back(go); }
    } listener{&killed};
    EventManager::EnemyKilled.Subscribe(&listener, &Listener::On);

    // A real press through the HUD. The kill listener is removed on the next line, so the kill has
    // to be raised within this call to be recorded.
    PlayerScene::PressOf(PlayerScene::Attack()).Press();
    EventManager::EnemyKilled.Unsubscribe(&listener, &Listener::On);
    EXPECT_EQ(s.controller->state, PlayerState::ATTACK);
    EXPECT_FALSE(victim.IsAlive()) << "the victim dies before the stab has played";
    EXPECT_EQ(killed, std::vector<GameObject*>{&victim.gameObject()});
    EXPECT_TRUE(s.controller->noiseFX->activeSelf());
    EXPECT_EQ(speedLines.values, std::vector<bool>{true});

    const Transform& v = victim.transform();
    // The player is still attacking after 59 frames and idle after two more, so the end may fall
    // on either of the last two frames without failing the test.
    for (int frame = 1; frame <= 59; ++frame) {
        s.tw.Step();
        ASSERT_EQ(s.controller->state, PlayerState::ATTACK) << "frame " << frame;
        // Recomputed from the victim's transform on every frame, so the check follows the body if
        // it moves. The 1e-6 limit is a squared distance, which allows 0.001 units.
        const Vector3 behind = v.position() - 0.5f * v.forward();
        ASSERT_LT(test::DistanceSqr(s.PlayerAt(), behind), 1e-6f) << "frame " << frame;
        const Vector3 toVictim = glm::normalize(v.position() - s.PlayerAt());
        // A dot product above 0.999 between unit vectors means the player is turned less than
        // about 2.6 degrees away from the victim.
        ASSERT_GT(glm::dot(s.player->transform().forward(), toVictim), 0.999f) << "facing the victim";
    }
    s.tw.Step(2);
    EXPECT_EQ(s.controller->state, PlayerState::IDLE) << "a second later";
    EXPECT_FALSE(s.controller->noiseFX->activeSelf());
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ(speedLines.values, (std::vector<bool>{true, false}));
}

// Victim and witness stand on one line in front of the player, at z 0.5 and 2.5, and the witness
// is turned by 180 degrees to look back along it.
TEST(PlayerControllerTest, AWitnessFromItsTemplateSeesThePlayerItselfAttacking) {
    // The player's own capsule must not stand between a watcher's eye and the player's sight target.
    PlayerScene s;
    Character& victim = s.Student({0.f, 0.f, 0.5f});
    GameObject* witness = Template("Student").Instantiate(Vector3(0.f, 0.f, 2.5f), math::Euler({0.f, 180.f, 0.f}));
    ASSERT_NE(witness, nullptr);
    s.tw.RunFor(3.2f);
    std::vector<GameObject*> discovered;
    struct Listener {
        std::vector<GameObject*>* out;
        void On(GameObject* go) { out->push_back(go); }
    } listener{&discovered};
    EventManager::DiscoveredCrimeObject.Subscribe(&listener, &Listener::On);
    // Arms the player directly with weapon 0, so no pick-up point is needed in the scene.
    s.controller->WeaponPickedUp(0);
    s.tw.Step();
    ASSERT_EQ(s.controller->Target(), &victim.gameObject()) << "the nearer of the two";
    // This scene builds no HUD, so the test raises the button's channel instead of pressing the
    // button.
    AttackButton::AttackButtonPressed.Raise();
    s.tw.RunFor(0.5f);
    EventManager::DiscoveredCrimeObject.Unsubscribe(&listener, &Listener::On);
    ASSERT_FALSE(discovered.empty());
    // Only the first entry is checked, as the order is what matters; the body may follow it in the
    // list.
    EXPECT_EQ(discovered[0]->name, "SightTarget") << "the attacking player, listed before the body";
}

// Starting another interaction while carrying has to release the load first. The test compares the
// bag just before and just after StartPickUp, then moves the player away to show that nothing is
// still attached.
TEST(PlayerControllerTest, AWeaponPickUpWhileCarryingABagDropsItAtThePlayersFeetReArmed) {
    PlayerScene s;
    s.tw.Step();
    Bag bag = MakeBag<PickUpBodyBag>(s.tw, {1.f, 0.f, 1.f});
    // The log has to exist before the pick-up is raised, as the first `true` is sent by that call
    // and the `false` by the drop.
    test::BoolLog dumpster(EventManager::ActivateDampster);
    EventManager::PickUpBodyBag.Raise(&bag.go);
    // Stands in for the trigger's own action, which is not run here. Without it the later check
    // that the drop switches the logic back on would pass without proving anything.
    bag.logic.SetActive(false);
    EXPECT_EQ(s.controller->state, PlayerState::CARRYBODYBAG);
    EXPECT_FLOAT_EQ(s.movement->speedMultiplier, 0.7f);

    s.player->transform().SetPosition({3.f, 0.f, 2.f});
    s.tw.Step(3);
    // Glued in Update, to where the hand was at the end of the last frame's animation.
    const Vector3 held = bag.go.transform().position();
    EXPECT_LT(test::DistanceSqr(held, s.controller->bodybagHolder->transform().position()), 0.05f * 0.05f)
        << "glued to the holder";
    EXPECT_GT(held.y, s.PlayerAt().y + 0.3f) << "carried in the hand, above the ground";

    auto* point = s.tw.Create("WeaponPoint").AddComponent<PickUpWeaponEvent>();
    point->StartPickUp();
    EXPECT_EQ(s.controller->state, PlayerState::PERFORMSUSPICIOUSACTION);
    // Read with no step after StartPickUp, so the drop has to happen inside that call. The bag
    // keeps the x and z it had in the hand, and only its height changes to the player's.
    const Vector3 dropped = bag.go.transform().position();
    EXPECT_EQ(bag.go.transform().parent(), nullptr) << "detached from the pool object";
    EXPECT_FLOAT_EQ(dropped.x, held.x);
    EXPECT_FLOAT_EQ(dropped.z, held.z);
    EXPECT_FLOAT_EQ(dropped.y, s.PlayerAt().y) << "on the player's ground";
    EXPECT_TRUE(bag.logic.activeSelf()) << "pick-up-able again";
    EXPECT_FLOAT_EQ(s.movement->speedMultiplier, 1.f);
    EXPECT_EQ(dumpster.values, (std::vector<bool>{true, false}));

    point->FinishPickUp();
    // Moved well away and stepped, so a bag still glued to the holder would travel along. The
    // position is then compared exactly, with no tolerance.
    s.player->transform().SetPosition({-3.f, 0.f, -2.f});
    s.tw.Step(3);
    EXPECT_EQ(s.controller->state, PlayerState::IDLE);
    EXPECT_EQ(bag.go.transform().position(), dropped) << "the player carries nothing after the interaction";
}

// Runs the same carry twice, with the pick-up channel, speed and disposal channel chosen by
// `barrel`. Both end idle within the disposal call itself, with no step in between.
TEST(PlayerControllerTest, DisposingOfABagOrABarrelEndsIdleWithTheObjectGone) {
    // The dumpster's bag is switched off before the carry ends, so it is not re-armed; the sewer's barrel
    // is re-armed always, its trigger waiting on the inactive barrel for the pool to hand it out again.
    for (const bool barrel : {false, true}) {
        SCOPED_TRACE(barrel ? "barrel into the sewer" : "bag into the dumpster");
        PlayerScene s;
        s.tw.Step();
        Bag carried = barrel ? MakeBag<PickUpAcidBarrel>(s.tw, {1.f, 0.f, 1.f})
                             : MakeBag<PickUpBodyBag>(s.tw, {1.f, 0.f, 1.f});
        if (barrel)
            EventManager::PickUpAcidBarrel.Raise(&carried.go);
        else
            EventManager::PickUpBodyBag.Raise(&carried.go);
        carried.logic.SetActive(false);
        EXPECT_EQ(s.controller->state, PlayerState::CARRYBODYBAG) << "a barrel reports carrying a bag too";
        // Both loads share one state, so the speed is what tells them apart here: 0.6 for the
        // barrel and 0.7 for the bag.
        EXPECT_FLOAT_EQ(s.movement->speedMultiplier, barrel ? 0.6f : 0.7f);
        s.tw.Step(2);
        if (barrel)
            EventManager::DisposeAcidBarrel.Raise();
        else
            EventManager::DisposeBodyBag.Raise();
        EXPECT_EQ(s.controller->state, PlayerState::IDLE);
        EXPECT_FALSE(carried.go.activeSelf());
        // activeSelf reads the object's own flag and ignores its parents, so the barrel's logic
        // can report true while the barrel above it is switched off.
        EXPECT_EQ(carried.logic.activeSelf(), barrel);
    }
}

// Bags and barrels share the carrying state, and so the put-down button. Unlike a disposal, the
// put-down leaves the barrel active in the world, on the player's ground and ready to be taken
// again.
TEST(PlayerControllerTest, ThePutDownBagButtonDropsABarrelToo) {
    PlayerScene s;
    s.Hud();
    s.tw.Step();
    Bag barrel = MakeBag<PickUpAcidBarrel>(s.tw, {1.f, 0.f, 1.f});
    EventManager::PickUpAcidBarrel.Raise(&barrel.go);
    barrel.logic.SetActive(false);
    // Gives the carrying state a frame in which to enable the button. A greyed-out button ignores
    // its press, which is why the next line asserts rather than expects.
    s.tw.Step();
    ASSERT_TRUE(PlayerScene::Interactable(PlayerScene::PutDownBag()));
    PlayerScene::PressOf(PlayerScene::PutDownBag()).Press();
    EXPECT_EQ(s.controller->state, PlayerState::IDLE);
    EXPECT_TRUE(barrel.go.activeSelf());
    EXPECT_TRUE(barrel.logic.activeSelf());
    EXPECT_FLOAT_EQ(barrel.go.transform().position().y, s.PlayerAt().y);
}

// Each timed phase is bracketed: after 3.9 s the state still holds, and 0.2 s later, at 4.1 s, it
// has moved on. The path is PICKUPBODY, CARRYBODY, PUTDOWNBODY, IDLE, with movement locked in the
// first and third.
TEST(PlayerControllerTest, ABodyIsLiftedCarriedAndLaidDownFourSecondsEachWithMovementLocked) {
    PlayerScene s;
    s.Hud();
    Character& victim = s.Student({1.f, 0.f, 1.f});
    s.tw.Step();
    victim.OnDieMurder(0);
    auto* pickUp = victim.GetComponentInChildren<PickUpBody>();
    ASSERT_NE(pickUp, nullptr);
    // Find gives null when the path has no match, so it is tested before the game object is taken
    // from it; the assertion below then reports the failure.
    GameObject* trigger = victim.transform().Find("PickUp/Trigger") ? &victim.transform().Find("PickUp/Trigger")->gameObject() : nullptr;
    ASSERT_NE(trigger, nullptr);
    ASSERT_TRUE(trigger->activeSelf()) << "the murder arms the body's trigger";

    // Reports the body as the current one without changing the player's state; only the PickUp
    // call that follows starts the lift.
    pickUp->SetCurrentBody();
    EXPECT_EQ(s.controller->CurrentBody(), &victim.gameObject());
    pickUp->PickUp();
    EXPECT_EQ(s.controller->state, PlayerState::PICKUPBODY);
    EXPECT_TRUE(s.movement->lockMovement);
    EXPECT_FALSE(trigger->activeSelf()) << "every pick-up trigger is off while a body is handled";
    const Vector3 behind = victim.transform().position() - 0.5f * victim.transform().forward();
    EXPECT_LT(test::DistanceSqr(s.PlayerAt(), behind), 1e-6f) << "half a unit behind the body";

    s.tw.RunFor(3.9f);
    EXPECT_EQ(s.controller->state, PlayerState::PICKUPBODY);
    s.tw.RunFor(0.2f);
    EXPECT_EQ(s.controller->state, PlayerState::CARRYBODY);
    EXPECT_FALSE(s.movement->lockMovement);
    EXPECT_FLOAT_EQ(s.movement->speedMultiplier, 0.5f);
    // The player is moved far from where the body lay, so the body can only match the holder if it
    // really follows it.
    s.player->transform().SetPosition({-4.f, 0.f, 3.f});
    s.tw.Step(2);
    const Transform& holder = s.controller->bodyHolder->transform();
    EXPECT_LT(test::DistanceSqr(victim.transform().position(), holder.position()), 1e-6f);
    EXPECT_FALSE(PlayerScene::Visible(PlayerScene::Attack())) << "no attack while carrying";

    PlayerScene::PressOf(PlayerScene::PutDownBody()).Press();
    EXPECT_EQ(s.controller->state, PlayerState::PUTDOWNBODY);
    EXPECT_TRUE(s.movement->lockMovement);
    // The slow-down ends with the carry, before the lock does: the multiplier is already 1 while
    // movement stays locked for the put-down.
    EXPECT_FLOAT_EQ(s.movement->speedMultiplier, 1.f);
    s.tw.RunFor(3.9f);
    EXPECT_EQ(s.controller->state, PlayerState::PUTDOWNBODY);
    EXPECT_FALSE(trigger->activeSelf());
    s.tw.RunFor(0.2f);
    EXPECT_EQ(s.controller->state, PlayerState::IDLE);
    EXPECT_FALSE(s.movement->lockMovement);
    EXPECT_TRUE(trigger->activeSelf()) << "the triggers are back after the put-down";
}

// Disposal through the hole separates the body from the player's timer: the body is gone within
// the call, yet the player still goes through the whole locked put-down.
TEST(PlayerControllerTest, TheGroundHoleTakesTheCarriedBodyAtOnceAndThePlayerStandsUpFourSecondsLater) {
    PlayerScene s;
    Character& victim = s.Student({1.f, 0.f, 1.f});
    s.tw.Step();
    // The spade has to be held before the body is taken up, because the hole's offer is checked
    // straight after the pick-up is raised.
    hp::GetSpade::SpadePickedUp.Raise();
    ASSERT_TRUE(s.controller->IsGotSpade());
    victim.OnDieMurder(0);
    test::BoolLog hole(EventManager::ActivateGroundHole);
    EventManager::PickUpBody.Raise(&victim.gameObject());
    EXPECT_EQ(hole.values, std::vector<bool>{true}) << "the hole offers itself to a player with the spade";
    s.tw.RunFor(4.1f);
    ASSERT_EQ(s.controller->state, PlayerState::CARRYBODY);

    EventManager::DisposeBody.Raise();
    EXPECT_EQ(s.controller->state, PlayerState::PUTDOWNBODY);
    EXPECT_FALSE(victim.gameObject().activeSelf()) << "the body disappears at once";
    EXPECT_TRUE(s.movement->lockMovement);
    s.tw.RunFor(4.1f);
    EXPECT_EQ(s.controller->state, PlayerState::IDLE);
    EXPECT_FALSE(s.movement->lockMovement);
    EXPECT_EQ(hole.values, (std::vector<bool>{true, false}));
}

// The tool decides the number of pieces: two for the tools, one for the acid, none without either,
// in which case the body stays. The first piece is then taken up and put down, to show that a
// pooled piece works like any other bag.
TEST(PlayerControllerTest, ADismembermentCutsTheCurrentBodyByTheToolHeldAndItsBagIsCarriedFromItsTrigger) {
    enum class Tool { None, Tools, Acid };
    for (const Tool tool : {Tool::None, Tool::Tools, Tool::Acid}) {
        SCOPED_TRACE(tool == Tool::None ? "no tool" : tool == Tool::Tools ? "tools" : "acid");
        PlayerScene s;
        GameObject& pools = s.tw.Create("Pools");
        // The pools are created bare, so each is given the name of the template for its pieces
        // here, before the first step.
        SetField(*pools.AddComponent<BodyBagPool>(), "bodyBag", "BodyBag");
        SetField(*pools.AddComponent<AcidBarrelPool>(), "acidBarrel", "AcidBarrel");
        Character& victim = s.Student({1.f, 0.f, 1.f});
        s.tw.Step();
        if (tool == Tool::Tools) hp::GetTools::DismembermentToolsPickedUp.Raise();
        if (tool == Tool::Acid) hp::GetAcid::AcidPickedUp.Raise();
        victim.OnDieMurder(0);
        // The cut acts on the current body, so the body only has to be reported, not carried.
        victim.GetComponentInChildren<PickUpBody>()->SetCurrentBody();
        std::vector<GameObject*> pieces;
        struct Listener {
            std::vector<GameObject*>* out;
            void On(GameObject* go) { out->push_back(go); }
        } listener{&pieces};
        EventManager::BodyBagInstantiated.Subscribe(&listener, &Listener::On);
        FadeScreenDismemberment::DismemberBodyPressed.Raise(); // the fade is at full black
        EventManager::BodyBagInstantiated.Unsubscribe(&listener, &Listener::On);

        EXPECT_EQ(pieces.size(), tool == Tool::Tools ? 2u : tool == Tool::Acid ? 1u : 0u);
        EXPECT_EQ(victim.gameObject().activeSelf(), tool == Tool::None) << "the body goes with the cut";
        EXPECT_EQ(s.controller->state, PlayerState::IDLE) << "the state does not change";
        if (pieces.empty()) continue;

        // The piece's own trigger: the player steps in and takes it up.
        GameObject& piece = *pieces[0];
        // Placed right on the piece and stepped, so the trigger can notice the player; the action
        // below is started only once playerInside holds.
        s.player->transform().SetPosition(piece.transform().position());
        s.tw.Step(3);
        auto* trigger = piece.GetComponentInChildren<ActionTrigger>();
        ASSERT_NE(trigger, nullptr);
        ASSERT_TRUE(trigger->playerInside());
        // Goes through the piece's real trigger, which switches itself off, so nothing has to be
        // switched off by hand here.
        trigger->StartAction();
        ASSERT_EQ(s.controller->state, PlayerState::CARRYBODYBAG);
        EXPECT_FALSE(trigger->gameObject().activeSelf()) << "its action switched it off";
        s.player->transform().SetPosition({-3.f, 0.f, 4.f});
        s.tw.Step(3);
        // Taken just before the put-down, which has to keep x and z and replace only the height.
        const Vector3 carried = piece.transform().position();
        PutDownBagButton::PutDownBodyBagAction.Raise();
        EXPECT_EQ(s.controller->state, PlayerState::IDLE);
        EXPECT_TRUE(trigger->gameObject().activeSelf()) << "put down, it can be taken up again";
        EXPECT_EQ(piece.transform().parent(), nullptr);
        EXPECT_FLOAT_EQ(piece.transform().position().x, carried.x);
        EXPECT_FLOAT_EQ(piece.transform().position().y, s.PlayerAt().y);
        EXPECT_FLOAT_EQ(piece.transform().position().z, carried.z);
    }
}

// Three parts: refused presses, untimed states that outlast any timer, and a timed state cut
// short. The 10 s waits are well beyond the 4 s that lifting and laying down a body take.
TEST(PlayerControllerTest, OnlyTimedStatesLeaveByThemselvesAndButtonsRefuseOutsideTheirStates) {
    PlayerScene s;
    s.Hud();
    s.tw.Step();
    // Idle: the put-down buttons are hidden and greyed out, so their presses go nowhere.
    PlayerScene::PressOf(PlayerScene::PutDownBody()).Press();
    PlayerScene::PressOf(PlayerScene::PutDownBag()).Press();
    EXPECT_EQ(s.controller->state, PlayerState::IDLE);
    EXPECT_FALSE(PlayerScene::Visible(PlayerScene::PutDownBody()));

    // The untimed states stay for as long as nothing ends them.
    EventManager::DoImplicitlySuspiciousAction.Raise(true);
    s.tw.RunFor(10.f);
    EXPECT_EQ(s.controller->state, PlayerState::PERFORMSUSPICIOUSACTION);
    PlayerScene::PressOf(PlayerScene::Attack()).Press();
    EXPECT_EQ(s.controller->state, PlayerState::PERFORMSUSPICIOUSACTION) << "the attack button is not listed";
    EventManager::DoImplicitlySuspiciousAction.Raise(false);
    s.tw.RunFor(10.f);
    EXPECT_EQ(s.controller->state, PlayerState::IDLE);

    // A trigger that arrives during a timed state ends it early, and its exit unlocks the player.
    Character& victim = s.Student({1.f, 0.f, 1.f});
    s.tw.Step();
    victim.OnDieMurder(0);
    EventManager::PickUpBody.Raise(&victim.gameObject());
    EXPECT_TRUE(s.movement->lockMovement);
    // One second into the four-second lift, so about three are left when the interruption comes.
    s.tw.RunFor(1.f);
    EventManager::DoImplicitlySuspiciousAction.Raise(true);
    EXPECT_EQ(s.controller->state, PlayerState::PERFORMSUSPICIOUSACTION);
    EXPECT_FALSE(s.movement->lockMovement);
    // Five more seconds pass the moment at which the abandoned lift would have ended, so a timer
    // left running would show up as a change to CARRYBODY.
    s.tw.RunFor(5.f);
    EXPECT_EQ(s.controller->state, PlayerState::PERFORMSUSPICIOUSACTION) << "the pick-up's timer went with it";
}

// Each case counts the commands sent to the button over two idle frames, one per frame. The limit
// is a strict squared distance of 2: offsets of 1 and 0.9 give 1.81 and enable it, 1 and 1 give
// exactly 2 and do not, 1 and 1.1 give 2.21 and do not.
TEST(PlayerControllerTest, TheDismemberButtonIsOfferedNextToAWholeBodyOnlyWithTheToolsOrTheAcid) {
    enum class Tool { None, Tools, Acid, Spade };
    struct Case {
        const char* what;
        Tool tool;
        Vector3 offset;                     ///< of the body from the player
        std::vector<ButtonCommand> expected; ///< sent in two idle frames
        bool cutUp = false;                  ///< the body became bags (it is switched off)
    };
    const std::vector<Case> cases = {
        {"tools within reach", Tool::Tools, {1.f, 0.f, 0.9f}, {ButtonCommand::ENABLE, ButtonCommand::ENABLE}},
        {"acid within reach", Tool::Acid, {1.f, 0.f, 0.9f}, {ButtonCommand::ENABLE, ButtonCommand::ENABLE}},
        {"the spade within reach", Tool::Spade, {1.f, 0.f, 0.9f}, {ButtonCommand::DISABLE, ButtonCommand::DISABLE}},
        {"nothing within reach", Tool::None, {1.f, 0.f, 0.9f}, {ButtonCommand::DISABLE, ButtonCommand::DISABLE}},
        {"tools at exactly 2", Tool::Tools, {1.f, 0.f, 1.f}, {ButtonCommand::DISABLE, ButtonCommand::DISABLE}},
        {"tools beyond reach", Tool::Tools, {1.f, 0.f, 1.1f}, {ButtonCommand::DISABLE, ButtonCommand::DISABLE}},
        {"tools beside a body already cut up", Tool::Tools, {1.f, 0.f, 0.9f}, {ButtonCommand::DISABLE, ButtonCommand::DISABLE},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerScene s;
        s.Hud();
        s.tw.Step();
        if (c.tool == Tool::Tools) hp::GetTools::DismembermentToolsPickedUp.Raise();
        if (c.tool == Tool::Acid) hp::GetAcid::AcidPickedUp.Raise();
        if (c.tool == Tool::Spade) hp::GetSpade::SpadePickedUp.Raise();
        GameObject& body = s.tw.Create("Body");
        body.transform().SetPosition(s.PlayerAt() + c.offset);
        EventManager::SetCurrentBody.Raise(&body);
        // Switched off only after being reported, so it is still the current body and near enough;
        // being inactive is all that rules it out.
        if (c.cutUp) body.SetActive(false);
        // Created after the set-up, so commands sent during the first step are not counted.
        test::CommandLog log;
        s.tw.Step(2);
        EXPECT_EQ(log.To("DismemberBodyButton"), c.expected);
    }
    // No body was ever reported: hidden every frame.
    PlayerScene s;
    s.Hud();
    // No step has run in this scene yet, so the log also covers the frame in which idle is
    // entered.
    test::CommandLog log;
    s.tw.Step(2);
    EXPECT_EQ(log.To("DismemberBodyButton"), (std::vector<ButtonCommand>{ButtonCommand::DISABLE, ButtonCommand::DISABLE}));
    EXPECT_FALSE(PlayerScene::Visible(PlayerScene::Dismember()));
}

// The tools are exclusive: raising one channel clears the flag of the tool held before. The acid
// is checked again after the spade, to show that it does not come back.
TEST(PlayerControllerTest, EachToolReplacesTheOneHeldBefore) {
    PlayerScene s;
    s.tw.Step();
    hp::GetAcid::AcidPickedUp.Raise();
    EXPECT_TRUE(s.controller->IsGotAcid());
    hp::GetTools::DismembermentToolsPickedUp.Raise();
    EXPECT_TRUE(s.controller->IsGotTools());
    EXPECT_FALSE(s.controller->IsGotAcid());
    hp::GetSpade::SpadePickedUp.Raise();
    EXPECT_TRUE(s.controller->IsGotSpade());
    EXPECT_FALSE(s.controller->IsGotTools());
    EXPECT_FALSE(s.controller->IsGotAcid());
    EXPECT_EQ(s.controller->state, PlayerState::IDLE) << "a tool pick-up is not a suspicious action";
}

} // namespace
} // namespace hp
