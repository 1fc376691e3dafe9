// The road of one body, played through the player's own inputs with everything from its template: the
// player and the HUD, a murdered student, the pools, the dismemberment fade on the panel stack and the
// disposal sites. The player walks (is placed) into the triggers and presses what they offer.

#include "player/PlayerScene.h"

#include "core/ObjectPool.h"
#include "core/RingPools.h"
#include "evidence/DisposalSites.h"
#include "evidence/PickUpBody.h"
#include "evidence/PickUpBodyBag.h"
#include "platform/packages/ActionTrigger.h"
#include "player/PickUpWeaponEvent.h"
#include "platform/anim/Animator.h"
#include "support/Raises.h"
#include "support/SoundPlays.h"
#include "ui/PanelManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

using test::PlayerScene;

// Plays a body's whole way from murder to disposal, with the player placed at triggers and
// pressing what is offered there. RoadScene sets up the HUD, the fade panel, the bag and barrel
// pools and a murdered victim; the tests then add sites, start actions or press buttons, and let
// time run. Results are read from the player's state, the objects' active flags, the sounds
// counted and the channels raised. Tools or spade must be raised before the body is handled.
// SetField fills a component's field by its registered name, as loaded content would, which lets
// the pools receive their templates by name.
void SetField(Component& c, const char* field, const Json& value) {
    FieldReader reader("test", c.gameObject().name);
    Registry::Find(c)->FindField(field)->read(c, value, reader);
}

/// Notes the objects an object channel carried.
struct Carried {
    // Listens for as long as it lives and keeps the objects in the order raised, so create it
    // before the step under test. The channel holds its address until the destructor unsubscribes
    // the same pair.
    explicit Carried(Channel<GameObject*>& c) : channel(c) { channel.Subscribe(this, &Carried::On); }
    ~Carried() { channel.Unsubscribe(this, &Carried::On); }
    void On(GameObject* go) { objects.push_back(go); }
    Channel<GameObject*>& channel;
    std::vector<GameObject*> objects;
};

class RoadScene : public PlayerScene {
public:
    // The order matters: the object pool gets its fade template before the panel manager joins it,
    // and the pools are filled before a step runs. The victim also lives through one step before
    // it dies, so its components have had their first frame when the murder arrives.
    RoadScene() : sounds(tw, {"PickUpSound", "AttackSound", "DoorOpenSound"}) {
        Hud();
        GameObject& canvas = tw.Create("PanelCanvas");
        canvas.AddComponent<Canvas>();
        GameObject& panels = tw.Create("Panels", &canvas.transform());
        panels.AddComponent<ObjectPool>()->templates = {Template("FadeDismemberment")};
        panelManager = panels.AddComponent<PanelManager>();
        GameObject& pools = tw.Create("Pools");
        SetField(*pools.AddComponent<BodyBagPool>(), "bodyBag", "BodyBag");
        SetField(*pools.AddComponent<AcidBarrelPool>(), "acidBarrel", "AcidBarrel");
        victim = &Student({1.f, 0.f, 1.f});
        sounds.Step();
        victim->OnDieMurder(0);
    }

    /// Puts the player at `at` and lets the triggers notice it.
    void WalkTo(const Vector3& at) {
        player->transform().SetPosition(at);
        sounds.Step(3);
    }
    // Steps once after placing the site, so it has settled into its first look before a test
    // raises an offer.
    GameObject* Site(const char* name, const Vector3& at) {
        GameObject* go = Template(name).Instantiate(at, math::Identity);
        EXPECT_NE(go, nullptr) << name;
        sounds.Step();
        return go;
    }
    static bool Available(GameObject* site) { return site->transform().Find("Available")->gameObject().activeSelf(); }
    /// The action of the site's "available" look.
    static ActionTrigger& Use(GameObject* site) { return *site->GetComponentInChildren<ActionTrigger>(true); }
    // The trigger sits two levels below the body, under "PickUp", and is looked up again on each
    // call.
    ActionTrigger& BodyTrigger() const {
        return *victim->transform().Find("PickUp/Trigger")->gameObject().GetComponent<ActionTrigger>();
    }

    // The tests move time through this object rather than through the world directly, and read a
    // sound's count after a step.
    test::SoundPlays sounds;
    PanelManager* panelManager = nullptr;
    Character* victim = nullptr;
};

TEST(EvidenceRoadTest, WithTheToolsTheDismemberButtonLeavesTwoBagsUnderTheFadeAndNothingMoreOnASecondPress) {
    RoadScene s;
    // Raised before the player reaches the body, so the button can be visible as soon as the
    // trigger reports it.
    GetTools::DismembermentToolsPickedUp.Raise();
    s.WalkTo({1.f, 0.f, 1.5f});
    ASSERT_EQ(s.controller->CurrentBody(), &s.victim->gameObject()) << "the body's trigger reported it";
    ASSERT_TRUE(PlayerScene::Visible(PlayerScene::Dismember()));

    Carried bags(EventManager::BodyBagInstantiated);
    Carried cut(EventManager::BodyDismemberedWithTools);
    PlayerScene::PressOf(PlayerScene::Dismember()).Press();
    // The fade is on the stack in the same frame as the press, while the bags come later.
    EXPECT_EQ(s.panelManager->GetAmountPanelsInQueue(), 1);
    // 0.95 s and then 0.1 s more check at 0.95 s and 1.05 s, on either side of the moment, 1 s in,
    // when the body is replaced by bags.
    s.sounds.RunFor(0.95f);
    EXPECT_TRUE(bags.objects.empty()) << "not before the screen is black";
    s.sounds.RunFor(0.1f);
    ASSERT_EQ(bags.objects.size(), 2u);
    EXPECT_NE(bags.objects[0], bags.objects[1]);
    EXPECT_EQ(cut.objects, std::vector<GameObject*>{&s.victim->gameObject()});
    EXPECT_FALSE(s.victim->gameObject().activeSelf());
    // 0.95 + 0.1 + 4.8 = 5.85 s, when the panel must still be up; the next 0.2 s makes 6.05 s,
    // when it must be gone. The fade therefore ends between the two.
    s.sounds.RunFor(4.8f);
    EXPECT_EQ(s.panelManager->GetAmountPanelsInQueue(), 1) << "5.85 s after the press";
    s.sounds.RunFor(0.2f);
    EXPECT_EQ(s.panelManager->GetAmountPanelsInQueue(), 0) << "6.05 s after the press";

    // The player still stands at the cut-up body with the tools: there is nothing more to cut, so the
    // button is not offered, and a press that comes anyway does not cut the body a second time.
    EXPECT_FALSE(PlayerScene::Visible(PlayerScene::Dismember()));
    PlayerScene::PressOf(PlayerScene::Dismember()).Press();
    // Longer than the whole fade, so a second cut started by this press would have delivered its
    // bags by now.
    s.sounds.RunFor(6.1f);
    EXPECT_EQ(bags.objects.size(), 2u);
    EXPECT_EQ(cut.objects.size(), 1u);
    EXPECT_EQ(s.panelManager->GetAmountPanelsInQueue(), 0);
}

TEST(EvidenceRoadTest, TheDumpsterTakesTheCarriedBagAndLeavesNothingToReArm) {
    RoadScene s;
    GameObject* dumpster = s.Site("Dumpster", {6.f, 0.f, 6.f});
    GameObject* sewer = s.Site("Sewers", {-6.f, 0.f, 6.f});
    // Takes a bag from the pool directly, without cutting a body, and then asks the pool for the
    // one just placed.
    BodyBagPool::Take({2.f, 0.f, -2.f});
    GameObject* bag = BodyBagPool::BodyBag();
    ASSERT_NE(bag, nullptr);
    GameObject& bagTrigger = bag->transform().Find("PickUp")->gameObject();

    s.WalkTo({2.f, 0.f, -1.8f});
    // Picking up a bag takes effect within the call: the state is checked with no frame in
    // between, unlike a body, which needs about 4 s.
    bagTrigger.GetComponent<ActionTrigger>()->StartAction();
    ASSERT_EQ(s.controller->state, PlayerState::CARRYBODYBAG);
    EXPECT_TRUE(RoadScene::Available(dumpster));
    EXPECT_FALSE(RoadScene::Available(sewer));

    test::Raises disposals(EventManager::DisposeBodyBag);
    s.WalkTo({6.f, 0.f, 6.8f});
    ASSERT_TRUE(RoadScene::Use(dumpster).isOffered());
    // Counted before the use, because picking up the bag may already have played the same sound;
    // the later check is relative to this.
    const int soundsBefore = s.sounds.Count("PickUpSound");
    RoadScene::Use(dumpster).StartAction();
    EXPECT_EQ(disposals.times.size(), 1u);
    EXPECT_EQ(s.controller->state, PlayerState::IDLE);
    EXPECT_FALSE(bag->activeSelf()) << "the bag is gone";
    // No step has run since the action, so the bag, the player's state and the offer must all have
    // changed inside that one call.
    EXPECT_FALSE(RoadScene::Available(dumpster)) << "in the same frame";
    EXPECT_FALSE(bagTrigger.activeSelf()) << "the gone bag is not re-armed";
    s.sounds.Step();
    EXPECT_EQ(s.sounds.Count("PickUpSound"), soundsBefore + 1);

    EventManager::ActivateAllPickUpLogic.Raise(true); // the next put-down of a body
    EXPECT_FALSE(bagTrigger.activeSelf()) << "an inactive bag hears no broadcast";
    // Just past the 2 s the lid stays open, so the flag must be down again.
    s.sounds.RunFor(2.1f);
    EXPECT_FALSE(dumpster->transform().Find("Lid")->gameObject().GetComponent<Animator>()->GetBool("isOpen"));
}

TEST(EvidenceRoadTest, TheGroundHoleTakesTheBodyAtOnceWithASoundAndAnotherWhenThePlayerStandsUp) {
    RoadScene s;
    GameObject* hole = s.Site("GroundHole", {6.f, 0.f, 6.f});
    // The spade has to be in hand before the pick-up starts, since that is when the hole's offer
    // is decided for this body.
    GetSpade::SpadePickedUp.Raise();
    s.WalkTo({1.f, 0.f, 1.5f});
    ASSERT_TRUE(s.BodyTrigger().isOffered());
    s.BodyTrigger().StartAction();
    ASSERT_EQ(s.controller->state, PlayerState::PICKUPBODY);
    EXPECT_TRUE(RoadScene::Available(hole)) << "offered from the start of the pick-up, with the spade";
    // The pick-up is still running when the action returns; after 4.1 s it has ended and the
    // player carries the body.
    s.sounds.RunFor(4.1f);
    ASSERT_EQ(s.controller->state, PlayerState::CARRYBODY);

    s.WalkTo({6.f, 0.f, 6.f});
    ASSERT_TRUE(RoadScene::Use(hole).isOffered());
    test::Raises burials(EventManager::DisposeBody);
    const int soundsBefore = s.sounds.Count("PickUpSound");
    RoadScene::Use(hole).StartAction();
    EXPECT_EQ(burials.times.size(), 1u);
    EXPECT_FALSE(s.victim->gameObject().activeSelf()) << "the body vanishes at once";
    EXPECT_EQ(s.controller->state, PlayerState::PUTDOWNBODY);
    s.sounds.Step();
    EXPECT_EQ(s.sounds.Count("PickUpSound"), soundsBefore + 1);

    s.sounds.RunFor(1.f);
    EXPECT_TRUE(RoadScene::Use(hole).isOffered()) << "the hole is still offered while the player stands up";
    // Started a second time while still offered: neither the burial count nor the put-down may
    // change.
    RoadScene::Use(hole).StartAction();
    EXPECT_EQ(burials.times.size(), 1u) << "but buries one body per offer";
    EXPECT_EQ(s.controller->state, PlayerState::PUTDOWNBODY);

    // With the 1 s above, about 3.8 s have passed since the burial and the put-down still runs.
    // Another 0.3 s brings it to about 4.1 s, when the player is idle and the offer is withdrawn.
    s.sounds.RunFor(2.8f);
    EXPECT_EQ(s.controller->state, PlayerState::PUTDOWNBODY);
    EXPECT_TRUE(RoadScene::Available(hole)) << "until the put-down ends";
    s.sounds.RunFor(0.3f);
    EXPECT_EQ(s.controller->state, PlayerState::IDLE);
    EXPECT_FALSE(RoadScene::Available(hole));
    EXPECT_EQ(s.sounds.Count("PickUpSound"), soundsBefore + 2) << "once on the burial, once standing up";
}

TEST(EvidenceRoadTest, WithoutTheSpadeTheGroundHoleIsNotOfferedForTheWholeCarry) {
    RoadScene s;
    // The site is in place before the pick-up, so it would have heard an offer had one been
    // raised.
    GameObject* hole = s.Site("GroundHole", {6.f, 0.f, 6.f});
    s.WalkTo({1.f, 0.f, 1.5f});
    s.BodyTrigger().StartAction();
    ASSERT_EQ(s.controller->state, PlayerState::PICKUPBODY);
    s.sounds.RunFor(4.1f);
    ASSERT_EQ(s.controller->state, PlayerState::CARRYBODY);
    GetSpade::SpadePickedUp.Raise(); // picked up while carrying: too late for this body
    s.WalkTo({6.f, 0.f, 6.f});
    EXPECT_FALSE(RoadScene::Available(hole));
    EXPECT_FALSE(RoadScene::Use(hole).isOffered());
}

} // namespace
} // namespace hp
