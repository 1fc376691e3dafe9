// The pick-up points of weapons and tools: what each raises, and in which order.

#include "player/PickUpWeaponEvent.h"

#include "core/EventManager.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

/// Writes down what the pick-up points raise, in order.
class Recorder : public Object {
public:
    Recorder() {
        EventManager::DoImplicitlySuspiciousAction.Subscribe(this, &Recorder::Suspicious);
        PickUpWeaponEvent::WeaponPickedUp.Subscribe(this, &Recorder::Weapon);
        GetTools::DismembermentToolsPickedUp.Subscribe(this, &Recorder::Tools);
        GetAcid::AcidPickedUp.Subscribe(this, &Recorder::Acid);
        GetSpade::SpadePickedUp.Subscribe(this, &Recorder::Spade);
    }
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

TEST(PickUpPointsTest, AWeaponPickUpIsASuspiciousActionThatGrantsTheWeaponOnlyWhenFinished) {
    test::TestWorld tw;
    auto* point = tw.Create("WeaponPoint").AddComponent<PickUpWeaponEvent>();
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

} // namespace
} // namespace hp
