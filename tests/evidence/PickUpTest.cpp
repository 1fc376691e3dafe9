// The pick-up points of bodies (on the character templates), bags and barrels (the BodyBag and
// AcidBarrel templates): when their triggers are on, and what a player standing in them and pressing
// the action publishes.

#include "evidence/PickUpBody.h"
#include "evidence/PickUpBodyBag.h"

#include "core/EventManager.h"
#include "npc/Character.h"
#include "platform/content/Template.h"
#include "platform/object/Transform.h"
#include "platform/packages/ActionTrigger.h"
#include "platform/physics/Physics.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

/// Notes the objects an object channel carried.
struct Carried {
    // Subscribes on construction and unsubscribes on destruction, so a case that ends leaves no
    // listener behind for the next.
    explicit Carried(Channel<GameObject*>& c) : channel(c) { channel.Subscribe(this, &Carried::On); }
    ~Carried() { channel.Unsubscribe(this, &Carried::On); }
    void On(GameObject* go) { objects.push_back(go); }
    Channel<GameObject*>& channel;
    std::vector<GameObject*> objects;
};

// Records each value raised for the action button, in order, so a test can tell "shown, then
// hidden" from a button that was raised twice or never taken down.
struct ActionButtonShown {
    ActionButtonShown() { EventManager::ActivateActionButton.Subscribe(this, &ActionButtonShown::On); }
    ~ActionButtonShown() { EventManager::ActivateActionButton.Unsubscribe(this, &ActionButtonShown::On); }
    void On(bool shown) { raised.push_back(shown); }
    std::vector<bool> raised;
};

class PickUpScene {
public:
    GameObject& Make(const char* templateName, const Vector3& at) {
        GameObject* go = Template(templateName).Instantiate(at, math::Identity);
        EXPECT_NE(go, nullptr) << templateName;
        return *go;
    }
    /// The player's body as trigger volumes notice it: a kinematic capsule tagged "Player".
    GameObject& Player(const Vector3& at) {
        GameObject& go = tw.Create("Player");
        go.tag = "Player";
        go.transform().SetPosition(at);
        go.AddComponent<Rigidbody>()->isKinematic = true;
        go.AddComponent<CapsuleCollider>()->SetCenter({0.f, 0.9f, 0.f});
        return go;
    }
    // Finds the child by its path from the owner even while it is switched off, which the tests
    // need because a body's trigger starts inactive.
    static GameObject& Trigger(GameObject& owner, const char* path) {
        return owner.transform().Find(path)->gameObject();
    }

    // Declared before the world, so templates can be found from the start and the content root is
    // still set while the world is torn down.
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR};
    test::TestWorld tw;
};

// --- bodies ---

TEST(PickUpBodyTest, OnlyAMurderArmsItsOwnBodyAndTheBroadcastArmsEveryDeadBodyButNoLivingOne) {
    PickUpScene s;
    GameObject& murdered = s.Make("Student", {0.f, 0.f, 0.f});
    GameObject& accident = s.Make("Student", {2.f, 0.f, 0.f});
    GameObject& living = s.Make("Teacher", {4.f, 0.f, 0.f});
    // Gives the characters their first frame, in which the triggers must end up off, before the
    // deaths arrive.
    s.tw.Step();
    // The references are taken once and stay valid throughout, since the triggers are switched on
    // and off and not replaced.
    GameObject& murderedTrigger = PickUpScene::Trigger(murdered, "PickUp/Trigger");
    GameObject& accidentTrigger = PickUpScene::Trigger(accident, "PickUp/Trigger");
    GameObject& livingTrigger = PickUpScene::Trigger(living, "PickUp/Trigger");
    EXPECT_FALSE(murderedTrigger.activeSelf()) << "off from the first frame";

    murdered.GetComponent<Character>()->OnDieMurder(0);
    // The accident is the contrast to the murder: this body is dead too, but stays unarmed until
    // the broadcast below reaches it.
    accident.GetComponent<Character>()->OnDieAccident(0);
    EXPECT_TRUE(murderedTrigger.activeSelf());
    EXPECT_FALSE(accidentTrigger.activeSelf()) << "an accident does not arm its body";

    // Lowering the broadcast also disarms the murdered body, so the true that follows has to arm
    // both dead bodies anew and not merely leave one on.
    EventManager::ActivateAllPickUpLogic.Raise(false); // the player picks a body up...
    EXPECT_FALSE(murderedTrigger.activeSelf());
    EventManager::ActivateAllPickUpLogic.Raise(true); // ...and puts it down
    EXPECT_TRUE(murderedTrigger.activeSelf());
    EXPECT_TRUE(accidentTrigger.activeSelf());
    EXPECT_FALSE(livingTrigger.activeSelf()) << "a living character's trigger stays off";
}

TEST(PickUpBodyTest, ThePlayerAtAMurderedBodyMakesItHisCurrentBodyAndTheActionPicksItUp) {
    PickUpScene s;
    GameObject& body = s.Make("Student", {0.f, 0.f, 0.f});
    s.tw.Step();
    // The murder comes before the player does, because the trigger is off until then and could not
    // notice him.
    body.GetComponent<Character>()->OnDieMurder(0);
    // Both listeners exist before the player is created, since the body is reported during the
    // steps that follow.
    Carried current(EventManager::SetCurrentBody);
    Carried picked(EventManager::PickUpBody);
    s.Player({0.5f, 0.f, 0.5f});
    s.tw.Step(3);
    // Exactly one entry after three frames: standing in the trigger reports the body on entering
    // and not again on each frame.
    EXPECT_EQ(current.objects, std::vector<GameObject*>{&body});

    auto* trigger = PickUpScene::Trigger(body, "PickUp/Trigger").GetComponent<ActionTrigger>();
    ASSERT_TRUE(trigger->isOffered());
    // The object published is the character itself and not the trigger two levels below it that
    // ran the action.
    trigger->StartAction();
    EXPECT_EQ(picked.objects, std::vector<GameObject*>{&body});
}

// --- bags and barrels ---

struct PieceCase {
    const char* templateName;
    // A reference to the shared channel itself, so the case listens where the piece publishes.
    Channel<GameObject*>& channel;
};

TEST(PickUpBodyBagTest, ThePieceOffersTheActionButtonAndItsActionPicksItUpAndSwitchesItsTriggerOff) {
    const PieceCase cases[] = {{"BodyBag", EventManager::PickUpBodyBag},
                               {"AcidBarrel", EventManager::PickUpAcidBarrel}};
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.templateName);
        // Each piece gets a world of its own, so the first one's trigger and player cannot add to
        // the second one's button record.
        PickUpScene s;
        GameObject& piece = s.Make(c.templateName, {1.f, 0.f, 1.f});
        // On a bag or barrel the trigger is the "PickUp" child itself, while on a body it is one
        // level deeper, at "PickUp/Trigger".
        GameObject& trigger = PickUpScene::Trigger(piece, "PickUp");
        // Subscribed before the player arrives, so the first true is caught; a later start would
        // miss the offer.
        ActionButtonShown button;
        Carried picked(c.channel);
        s.Player({1.f, 0.f, 1.5f});
        s.tw.Step(3);
        EXPECT_EQ(button.raised, std::vector<bool>{true});

        trigger.GetComponent<ActionTrigger>()->StartAction();
        EXPECT_EQ(picked.objects, std::vector<GameObject*>{&piece});
        // No frame passes between the action and these checks, so the trigger goes off and the
        // button comes down within the call.
        EXPECT_FALSE(trigger.activeSelf()) << "its own action switches the trigger off";
        EXPECT_EQ(button.raised, (std::vector<bool>{true, false})) << "and takes the button down";

        // The broadcast follows the player's handling of bodies in both directions.
        EventManager::ActivateAllPickUpLogic.Raise(true);
        // Here the broadcast re-arms a piece that its own action had switched off, because the
        // piece is still active; the next raise shows that it can also disarm it.
        EXPECT_TRUE(trigger.activeSelf());
        EventManager::ActivateAllPickUpLogic.Raise(false);
        EXPECT_FALSE(trigger.activeSelf());
    }
}

} // namespace
} // namespace hp
