// The dumpster, the sewer and the ground hole from content/templates: offered only while the player
// carries what they take, every site of a kind together; their use raises the disposal and opens the
// lid for 2 s.

#include "evidence/DisposalSites.h"
#include "evidence/LidHinge.h"

#include "core/EventManager.h"
#include "platform/anim/Animator.h"
#include "platform/content/Template.h"
#include "platform/object/Transform.h"
#include "platform/packages/ActionTrigger.h"
#include "platform/physics/Physics.h"
#include "support/ContentRootScope.h"
#include "support/Raises.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace hp {
namespace {

// Checks the three disposal sites, built from their templates in a small world, against the event
// channels that drive them. A bool raised on a kind's channel switches between the two looks of
// its sites, and starting the action inside a site raises its disposal channel and, where there is
// a lid, opens it for a while. The channels are reached through EventManager and not through the
// scene, so one raise reaches both dumpsters. The scene must be stepped once before its sites are
// judged or offered.
class SitesScene {
public:
    SitesScene() {
        dumpster = Make("Dumpster", {0.f, 0.f, 0.f});
        secondDumpster = Make("Dumpster", {10.f, 0.f, 0.f});
        sewer = Make("Sewers", {0.f, 0.f, 10.f});
        hole = Make("GroundHole", {10.f, 0.f, 10.f});
    }
    GameObject* Make(const char* name, const Vector3& at) {
        GameObject* go = Template(name).Instantiate(at, math::Identity);
        EXPECT_NE(go, nullptr) << name;
        return go;
    }
    // Reads the "Available" child and also expects "NotAvailable" to be in the opposite state, so
    // a site showing both looks or neither fails here whatever the caller expects.
    static bool Available(GameObject* site) {
        const bool shown = site->transform().Find("Available")->gameObject().activeSelf();
        EXPECT_NE(shown, site->transform().Find("NotAvailable")->gameObject().activeSelf()) << "one look at a time";
        return shown;
    }
    // This is the animator's flag, which flips at once on use. The lid's actual angle follows over
    // later frames and is read from LidHinge instead.
    static bool LidOpen(GameObject* site) {
        return site->transform().Find("Lid")->gameObject().GetComponent<Animator>()->GetBool("isOpen");
    }

    // Members are built in this order and before the constructor body, so the content root is set
    // when Make looks up templates, and it outlives the world.
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR};
    test::TestWorld tw;
    GameObject* dumpster = nullptr;
    GameObject* secondDumpster = nullptr;
    GameObject* sewer = nullptr;
    GameObject* hole = nullptr;
};

TEST(DisposalSitesTest, EachSiteIsOfferedOnlyWhileItsKindOfEvidenceIsCarriedEverySiteOfAKindTogether) {
    SitesScene s;
    s.tw.Step();
    for (GameObject* site : {s.dumpster, s.secondDumpster, s.sewer, s.hole})
        EXPECT_FALSE(SitesScene::Available(site)) << site->name << " is not offered from its first frame";

    EventManager::ActivateDampster.Raise(true); // a bag is carried
    EXPECT_TRUE(SitesScene::Available(s.dumpster));
    EXPECT_TRUE(SitesScene::Available(s.secondDumpster));
    // The bag's offer must not leak to the other kinds, since the sewer and the hole listen to
    // channels of their own.
    EXPECT_FALSE(SitesScene::Available(s.sewer));
    EXPECT_FALSE(SitesScene::Available(s.hole));
    EventManager::ActivateDampster.Raise(false);
    EXPECT_FALSE(SitesScene::Available(s.dumpster));

    EventManager::ActivateSewers.Raise(true);
    EXPECT_TRUE(SitesScene::Available(s.sewer));
    EXPECT_FALSE(SitesScene::Available(s.dumpster));
    EventManager::ActivateGroundHole.Raise(true);
    EXPECT_TRUE(SitesScene::Available(s.hole));
    EventManager::ActivateSewers.Raise(false);
    EventManager::ActivateGroundHole.Raise(false);
    EXPECT_FALSE(SitesScene::Available(s.sewer));
    EXPECT_FALSE(SitesScene::Available(s.hole));
}

// One row per kind of site: the template, the channel that offers it, the channel its use raises,
// and whether it has a lid to check.
struct UseCase {
    const char* site;
    Channel<bool>& offer;
    Channel<>& disposal;
    bool lid;
};

TEST(DisposalSitesTest, ThePlayerUsingAnOfferedSiteRaisesItsDisposalAndTheLidIsOpenForTwoSeconds) {
    const UseCase cases[] = {{"Dumpster", EventManager::ActivateDampster, EventManager::DisposeBodyBag, true},
                             {"Sewers", EventManager::ActivateSewers, EventManager::DisposeAcidBarrel, true},
                             {"GroundHole", EventManager::ActivateGroundHole, EventManager::DisposeBody, false}};
    for (const UseCase& c : cases) {
        SCOPED_TRACE(c.site);
        test::ContentRootScope root{HALLPASS_CONTENT_DIR};
        // A new world for each row keeps the previous site and player from taking part in this
        // one.
        test::TestWorld tw;
        GameObject* site = Template(c.site).Instantiate(Vector3(0.f), math::Identity);
        ASSERT_NE(site, nullptr);
        tw.Step();
        c.offer.Raise(true);
        // The player stands at the site's "available" look, whose action uses the site.
        GameObject& player = tw.Create("Player");
        player.tag = "Player";
        player.transform().SetPosition({0.f, 0.f, 0.8f});
        player.AddComponent<Rigidbody>()->isKinematic = true;
        player.AddComponent<CapsuleCollider>()->SetCenter({0.f, 0.9f, 0.f});
        // The player was placed by hand, so a few frames pass for the trigger volume to notice the
        // capsule before the offer is asserted.
        tw.Step(3);
        auto* use = site->GetComponentInChildren<ActionTrigger>();
        ASSERT_NE(use, nullptr);
        ASSERT_TRUE(use->isOffered());

        test::Raises disposals(c.disposal);
        use->StartAction();
        EXPECT_EQ(disposals.times.size(), 1u);
        // The ground hole has no lid, so its row ends with the disposal count.
        if (!c.lid) continue;
        EXPECT_TRUE(SitesScene::LidOpen(site));
        const LidHinge& hinge = *site->transform().Find("Lid")->gameObject().GetComponent<LidHinge>();
        // 1.9 s and then 0.2 s more put the two checks at 1.9 s and 2.1 s after the use, on either
        // side of the 2 s limit.
        tw.RunFor(1.9f);
        EXPECT_TRUE(SitesScene::LidOpen(site));
        EXPECT_FLOAT_EQ(hinge.angle(), hinge.openAngle) << "the lid swung open";
        tw.RunFor(0.2f);
        EXPECT_FALSE(SitesScene::LidOpen(site)) << "closed 2 s after the use";
        // The flag is already false here; the extra second gives the hinge time to swing back to
        // 0.
        tw.RunFor(1.f);
        EXPECT_FLOAT_EQ(hinge.angle(), 0.f) << "and swung shut";
    }
}

TEST(DisposalSitesTest, ADumpsterWithoutALidAnimatorSaysSoAndStillTakesBags) {
    SitesScene s;
    // Cleared before the first step, because that step is expected to log the message; the capture
    // is set up before it for the same reason.
    s.dumpster->GetComponent<DumpsterController>()->dumpster = nullptr;
    test::LogCapture log;
    s.tw.Step();
    EXPECT_TRUE(log.Contains("Animator component not found on the target object."));
    EXPECT_FALSE(SitesScene::Available(s.dumpster));

    test::Raises disposals(EventManager::DisposeBodyBag);
    // Called directly, with no player and no offer, so the count shows that the disposal does not
    // depend on the lid's animator.
    s.dumpster->GetComponent<DumpsterController>()->DisposeBodyBag();
    EXPECT_EQ(disposals.times.size(), 1u);
}

} // namespace
} // namespace hp
