// Cutting up a body: the bags or the barrel come from the level's ring pools (content/templates
// BodyBag and AcidBarrel), scattered within 1 unit of the body at its height, announced one by one
// before the dismemberment itself; and the fade panel under which it happens.

#include "evidence/BodyDismemberment.h"
#include "evidence/FadeScreenDismemberment.h"
#include "evidence/PickUpBodyBag.h"

#include "core/EventManager.h"
#include "core/ObjectPool.h"
#include "core/RingPools.h"
#include "platform/content/Template.h"
#include "platform/object/Transform.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"
#include "support/ContentRootScope.h"
#include "support/Raises.h"
#include "support/TestWorld.h"
#include "ui/PanelManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

/// What the dismemberment channels carried, in order: ("bag", object), ("tools", body), ("acid", body).
struct Journal {
    Journal() {
        EventManager::BodyBagInstantiated.Subscribe(this, &Journal::Bag);
        EventManager::BodyDismemberedWithTools.Subscribe(this, &Journal::Tools);
        EventManager::BodyDismemberedWithAcid.Subscribe(this, &Journal::Acid);
    }
    ~Journal() {
        EventManager::BodyBagInstantiated.Unsubscribe(this, &Journal::Bag);
        EventManager::BodyDismemberedWithTools.Unsubscribe(this, &Journal::Tools);
        EventManager::BodyDismemberedWithAcid.Unsubscribe(this, &Journal::Acid);
    }
    void Bag(GameObject* go) { entries.push_back({"bag", go}); }
    void Tools(GameObject* go) { entries.push_back({"tools", go}); }
    void Acid(GameObject* go) { entries.push_back({"acid", go}); }

    struct Entry {
        std::string what;
        GameObject* object;
    };
    std::vector<Entry> entries;
};

class DismembermentScene {
public:
    DismembermentScene() {
        EXPECT_NE(Template("EvidencePools").Instantiate(), nullptr); // the pools as the level places them
        body.transform().SetPosition({3.f, 0.5f, 4.f});
        tw.Step(); // the pools make their copies
    }

    test::ContentRootScope root_{HALLPASS_CONTENT_DIR};
    test::TestWorld tw;
    GameObject& body = tw.Create("Body");
};

struct CutCase {
    const char* name;
    bool tools; ///< else acid
    int pieces;
    const char* channel;
};

TEST(DismembermentTest, TheBodyBecomesItsPiecesAroundItAnnouncedOneByOneBeforeTheCutItself) {
    const CutCase cases[] = {{"tools", true, 2, "tools"}, {"acid", false, 1, "acid"}};
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        DismembermentScene s;
        Journal journal;
        BodyDismemberment cut(&s.body.transform(), &s.body);
        if (c.tools)
            cut.SpawnBodyBag();
        else
            cut.SpawnAcidBarrel();

        ASSERT_EQ(journal.entries.size(), static_cast<std::size_t>(c.pieces + 1));
        for (int i = 0; i < c.pieces; ++i) {
            const Journal::Entry& piece = journal.entries[static_cast<std::size_t>(i)];
            EXPECT_EQ(piece.what, "bag");
            ASSERT_NE(piece.object, nullptr);
            EXPECT_TRUE(piece.object->activeInHierarchy());
            if (c.tools)
                EXPECT_NE(piece.object->GetComponent<PickUpBodyBag>(), nullptr);
            else
                EXPECT_NE(piece.object->GetComponent<PickUpAcidBarrel>(), nullptr);
            const Vector3 at = piece.object->transform().position();
            EXPECT_FLOAT_EQ(at.y, 0.5f) << "at the body's height";
            EXPECT_LE(glm::length(Vector2(at.x - 3.f, at.z - 4.f)), 1.f + 1e-5f) << "within 1 unit";
        }
        if (c.tools) {
            EXPECT_NE(journal.entries[0].object, journal.entries[1].object) << "two bags in turn";
        }
        EXPECT_EQ(journal.entries.back().what, c.channel);
        EXPECT_EQ(journal.entries.back().object, &s.body);
        EXPECT_FALSE(s.body.activeSelf()) << "the body stays in the scene, inactive";
    }
}

// The player still stands at the body after cutting it up, so the button is offered again; a second cut
// would make bags (and evidence) out of nothing.
TEST(DismembermentTest, ABodyAlreadyCutUpIsNotCutAgain) {
    DismembermentScene s;
    BodyDismemberment(&s.body.transform(), &s.body).SpawnBodyBag();
    GameObject* lastBag = BodyBagPool::BodyBag();

    Journal journal;
    test::LogCapture log;
    BodyDismemberment(&s.body.transform(), &s.body).SpawnBodyBag();
    BodyDismemberment(&s.body.transform(), &s.body).SpawnAcidBarrel();
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_EQ(BodyBagPool::BodyBag(), lastBag) << "no bag taken";
    EXPECT_TRUE(log.Contains("not dismembered again"));
}

// A pool hands its bags and barrels out again after poolSize takes; one thrown away (the dumpster, the
// sewer) went with its trigger off, and comes back pick-up-able.
TEST(DismembermentTest, ABagOrABarrelThePoolHandsOutAgainCanBePickedUp) {
    struct Case {
        const char* name;
        bool barrel;
    };
    for (const Case& c : {Case{"bag", false}, Case{"barrel", true}}) {
        SCOPED_TRACE(c.name);
        test::ContentRootScope root{HALLPASS_CONTENT_DIR};
        test::TestWorld tw;
        GameObject& holder = tw.Create("Pools");
        Component* pool = c.barrel ? static_cast<Component*>(holder.AddComponent<AcidBarrelPool>())
                                   : holder.AddComponent<BodyBagPool>();
        FieldReader reader("test", "Pools");
        Registry::Find(*pool)->FindField(c.barrel ? "acidBarrel" : "bodyBag")
            ->read(*pool, c.barrel ? "AcidBarrel" : "BodyBag", reader);
        Registry::Find(*pool)->FindField("poolSize")->read(*pool, 1, reader);
        tw.Step();
        const auto take = [&](const Vector3& at) {
            if (c.barrel) {
                AcidBarrelPool::Take(at);
                return AcidBarrelPool::AcidBarrel();
            }
            BodyBagPool::Take(at);
            return BodyBagPool::BodyBag();
        };

        GameObject* piece = take({1.f, 0.f, 1.f});
        ASSERT_NE(piece, nullptr);
        GameObject& trigger = piece->transform().Find("PickUp")->gameObject();
        ASSERT_TRUE(trigger.activeSelf());
        // Taken up by its own action, which switches its trigger off, and thrown away.
        if (c.barrel)
            piece->GetComponent<PickUpAcidBarrel>()->EnableLogic(false);
        else
            piece->GetComponent<PickUpBodyBag>()->EnableLogic(false);
        piece->SetActive(false);

        ASSERT_EQ(take({5.f, 0.f, 5.f}), piece) << "the one copy again";
        EXPECT_TRUE(trigger.activeSelf());
    }
}

// --- the fade panel ---

class FadeScene {
public:
    FadeScene() {
        GameObject& canvas = tw.Create("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& holder = tw.Create("Panels", &canvas.transform());
        pool = holder.AddComponent<ObjectPool>();
        pool->templates = {Template("FadeDismemberment"), Template("GameOver")};
        panels = holder.AddComponent<PanelManager>();
        tw.Step();
    }
    Image* Fade() const {
        for (Transform* child : pool->transform().children())
            if (child->gameObject().name == "FadeDismemberment") return child->gameObject().GetComponent<Image>();
        return nullptr;
    }
    GameObject* Panel(const std::string& name) const {
        for (Transform* child : pool->transform().children())
            if (child->gameObject().name == name) return &child->gameObject();
        return nullptr;
    }

    test::ContentRootScope root_{HALLPASS_CONTENT_DIR};
    test::TestWorld tw;
    ObjectPool* pool = nullptr;
    PanelManager* panels = nullptr;
};

TEST(FadeScreenDismembermentTest, TheBodyIsReplacedUnderBlackOneSecondAfterThePressAndThePanelIsGoneAfterSix) {
    FadeScene s;
    for (int press = 0; press < 2; ++press) { // the panel comes back from the pool for a second body
        SCOPED_TRACE(press);
        test::Raises cuts(FadeScreenDismemberment::DismemberBodyPressed);
        const float pressedAt = Time::time();
        s.panels->ShowPanel("FadeDismemberment", PanelShowBehaviour::HIDE_PREVIOUS);
        Image* fade = s.Fade();
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->alpha(), 0.f) << "starts clear";

        s.tw.RunFor(0.95f);
        EXPECT_TRUE(cuts.times.empty());
        EXPECT_GT(fade->alpha(), 0.f);
        s.tw.RunFor(0.1f);
        ASSERT_EQ(cuts.times.size(), 1u);
        EXPECT_NEAR(cuts.times[0] - pressedAt, 1.f, 0.02f);
        s.tw.RunFor(1.9f);
        EXPECT_FLOAT_EQ(fade->alpha(), 1.f) << "black for 2 s after the cut";
        s.tw.RunFor(2.9f);
        EXPECT_GT(fade->alpha(), 0.f);
        EXPECT_EQ(s.panels->GetAmountPanelsInQueue(), 1);
        s.tw.RunFor(0.2f);
        EXPECT_EQ(s.panels->GetAmountPanelsInQueue(), 0) << "gone 6 s after the press";
        EXPECT_EQ(cuts.times.size(), 1u);
    }
}

// A discovery during the fade brings the game over over it; the fade's end must not take that panel down.
TEST(FadeScreenDismembermentTest, APanelShownOverTheFadeStaysWhenTheFadeWouldHaveEnded) {
    FadeScene s;
    s.panels->ShowPanel("FadeDismemberment", PanelShowBehaviour::HIDE_PREVIOUS);
    s.tw.RunFor(2.f);
    s.panels->ShowPanel("GameOver", PanelShowBehaviour::HIDE_PREVIOUS);
    s.tw.RunFor(6.f);
    EXPECT_EQ(s.panels->GetAmountPanelsInQueue(), 2);
    ASSERT_NE(s.Panel("GameOver"), nullptr);
    EXPECT_TRUE(s.Panel("GameOver")->activeSelf());
}

} // namespace
} // namespace hp
