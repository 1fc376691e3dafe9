// The pick-up points of weapons and tools: what each raises, and in which order, called directly and
// from their templates' action triggers with the player standing in them.

#include "player/PickUpWeaponEvent.h"

#include "core/EventManager.h"
#include "platform/content/Template.h"
#include "platform/object/Transform.h"
#include "platform/packages/ActionTrigger.h"
#include "platform/physics/Physics.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

/// Writes down what the pick-up points raise, in order.
class Recorder : public Object {
public:
    // All the channels write into the one list, seen, so a test can compare the order of
    // notifications across channels and not just their number.
    Recorder() {
        EventManager::DoImplicitlySuspiciousAction.Subscribe(this, &Recorder::Suspicious);
        PickUpWeaponEvent::WeaponPickedUp.Subscribe(this, &Recorder::Weapon);
        GetTools::DismembermentToolsPickedUp.Subscribe(this, &Recorder::Tools);
        GetAcid::AcidPickedUp.Subscribe(this, &Recorder::Acid);
        GetSpade::SpadePickedUp.Subscribe(this, &Recorder::Spade);
    }
    // The channels are static and outlive the recorder, so each subscription made in the
    // constructor must be taken back here with the same method. One left behind would call into a
    // destroyed object at the next raise.
    ~Recorder() override {
        EventManager::DoImplicitlySuspiciousAction.Unsubscribe(this, &Recorder::Suspicious);
        PickUpWeaponEvent::WeaponPickedUp.Unsubscribe(this, &Recorder::Weapon);
        GetTools::DismembermentToolsPickedUp.Unsubscribe(this, &Recorder::Tools);
        GetAcid::AcidPickedUp.Unsubscribe(this, &Recorder::Acid);
        GetSpade::SpadePickedUp.Unsubscribe(this, &Recorder::Spade);
    }
    void Suspicious(bool doing) { seen.push_back(doing ? "suspicious on" : "suspicious off"); }
    void Weapon(int index) { seen.push_back("weapon " + std::to_string(index)); }
    void Tools() { seen.push_back("tools"); }
    void Acid() { seen.push_back("acid"); }
    void Spade() { seen.push_back("spade"); }

    std::vector<std::string> seen;
};

using Seen = std::vector<std::string>;

// The suspicious action wraps the grant: it starts with StartPickUp, the weapon comes while it is
// still on, and it ends last. Cancelling also ends it, so the player does not stay suspicious
// after giving up.
TEST(PickUpPointsTest, AWeaponPickUpIsASuspiciousActionThatGrantsTheWeaponOnlyWhenFinished) {
    test::TestWorld tw;
    auto* point = tw.Create("WeaponPoint").AddComponent<PickUpWeaponEvent>();
    // Any index other than the default would do; "weapon 2" below shows that the point's own
    // setting is what gets raised.
    point->weaponIndex = 2;
    Recorder r;

    point->StartPickUp();
    point->FinishPickUp();
    EXPECT_EQ(r.seen, (Seen{"suspicious on", "weapon 2", "suspicious off"}));

    r.seen.clear();
    point->StartPickUp();
    point->CancelPickUp();
    EXPECT_EQ(r.seen, (Seen{"suspicious on", "suspicious off"})) << "a cancelled pick-up grants nothing";
}

TEST(PickUpPointsTest, AToolPickUpRaisesItsOwnNotificationOnly) {
    test::TestWorld tw;
    GameObject& points = tw.Create("ToolPoints");
    Recorder r;
    points.AddComponent<GetTools>()->PickUpTools();
    points.AddComponent<GetAcid>()->PickUpAcid();
    points.AddComponent<GetSpade>()->PickUpSpade();
    EXPECT_EQ(r.seen, (Seen{"tools", "acid", "spade"})) << "no suspicious action for a tool";
}

/// A player who walks into a pick-up point made from its template and presses the action button.
struct PointFromTemplate {
    // The player starts 6 m from the point, which stands at the origin, so entering its trigger is
    // a separate move made by Press. The body and collider let physics notice the player there.
    explicit PointFromTemplate(const char* templateName) {
        GameObject& go = tw.Create("Player");
        go.tag = "Player";
        go.transform().SetPosition({6.f, 0.f, 0.f});
        go.AddComponent<Rigidbody>()->isKinematic = true;
        go.AddComponent<CapsuleCollider>()->SetCenter({0.f, 0.9f, 0.f});
        player = &go;
        point = Template(templateName).Instantiate(Vector3(0.f), math::Identity);
        tw.Step(2);
    }
    /// Steps in, and presses the button when the point offers its action.
    bool Press() {
        // Moves to 0.3 m from the point's centre; the steps that follow give physics time to
        // report the contact and the trigger time to make its offer.
        player->transform().SetPosition({0.3f, 0.f, 0.f});
        tw.Step(2);
        ActionTrigger* offered = ActionOffers::Of(tw.world).current();
        // Returns false when nothing is offered or the offer belongs to another object, so a test
        // never starts the wrong action.
        if (!offered || &offered->gameObject() != point) return false;
        offered->StartAction();
        return true;
    }

    // Declared first and so destroyed last; player and point are plain pointers to objects in this
    // world and do not own them.
    test::TestWorld tw;
    GameObject* player = nullptr;
    GameObject* point = nullptr;
};

TEST(PickUpPointsTest, TheWeaponPointTemplateGrantsItsWeaponAfterItsActionAndIsGone) {
    PointFromTemplate s("PickUps/WeaponPickUp");
    ASSERT_NE(s.point, nullptr);
    // Created after the point, so it records nothing from setting up, and destroyed before the
    // scene.
    Recorder r;
    ASSERT_TRUE(s.Press());
    // Pressing only begins the action: the weapon must not be granted yet.
    EXPECT_EQ(r.seen, (Seen{"suspicious on"}));
    // Long enough for the timed action to run to its end, which grants the weapon and then closes
    // the suspicious action.
    s.tw.RunFor(1.6f);
    EXPECT_EQ(r.seen, (Seen{"suspicious on", "weapon 0", "suspicious off"}));
    EXPECT_FALSE(s.point->activeSelf()) << "the weapon was taken off the table";
}

TEST(PickUpPointsTest, WalkingOutOfTheWeaponPointCancelsThePickUp) {
    PointFromTemplate s("PickUps/WeaponPickUp");
    Recorder r;
    ASSERT_TRUE(s.Press());
    s.tw.RunFor(0.5f);
    s.player->transform().SetPosition({6.f, 0.f, 0.f});
    // With the 0.5 s before leaving this makes 2 s in all, more than the 1.6 s in which the test
    // above sees the pick-up completed, so one that was not cancelled would have shown its weapon
    // by now.
    s.tw.RunFor(1.5f);
    EXPECT_EQ(r.seen, (Seen{"suspicious on", "suspicious off"}));
    EXPECT_TRUE(s.point->activeSelf()) << "the weapon is still there";
}

TEST(PickUpPointsTest, EachToolPointTemplateGivesItsToolAtOnceAndStays) {
    const std::pair<const char*, const char*> cases[] = {
        {"PickUps/DismembermentToolsPickUp", "tools"},
        {"PickUps/AcidPickUp", "acid"},
        {"PickUps/SpadePickUp", "spade"},
    };
    for (const auto& [templateName, tool] : cases) {
        SCOPED_TRACE(templateName);
        PointFromTemplate s(templateName);
        ASSERT_NE(s.point, nullptr);
        Recorder r;
        ASSERT_TRUE(s.Press());
        // One frame is enough, unlike the weapon's action, because a tool is granted without a
        // wait.
        s.tw.Step();
        // Comparing the whole list also rules out a suspicious action and any other tool's
        // notification.
        EXPECT_EQ(r.seen, (Seen{tool}));
        EXPECT_TRUE(s.point->activeSelf()) << "another tool can be swapped back later";
    }
}

} // namespace
} // namespace hp
