// Two bodies in the game's own level scene, handled through the player's triggers and on-screen buttons as
// a person would: the first is carried and put down, then cut up and its bags thrown into the dumpster;
// the second, after all that carrying, is still offered the cut: dissolved with the acid, its barrel
// poured into the sewer, and the day is won. (The other characters have gone home, so that nobody sees.)

#include "evidence/PickUpBodyBag.h"
#include "level/LevelSceneFrame.h"
#include "npc/Character.h"
#include "npc/CharacterInterfaces.h"
#include "persistence/GameData.h"
#include "platform/app/SceneManager.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/packages/ActionTrigger.h"
#include "platform/physics/Physics.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "player/ActionButtons.h"
#include "player/PlayerController.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

constexpr int kTwoTargets = 3; ///< the fourth day has two targets

class LevelSceneEvidenceTest : public ::testing::Test {
public:
    LevelSceneEvidenceTest() { GameData::currentLevel = kTwoTargets; }

    /// The day started, with only its targets left in the school, standing apart in the yard.
    void StartWithTheTargetsAlone() {
        ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(2)) << SceneManager::Of(tw.world).lastError();
        tw.RunFor(2.5f);
        GameObject* level = tw.world.Find("Levels/Level_" + std::to_string(kTwoTargets + 1));
        ASSERT_NE(level, nullptr);
        for (Character* c : level->GetComponentsInChildren<Character>())
            if (c->isTarget) targets.push_back(c);
            else c->gameObject().SetActive(false);
        ASSERT_EQ(targets.size(), 2u);
        player = tw.world.FindObjectOfType<PlayerController>();
        ASSERT_NE(player, nullptr);
        const Vector3 spots[] = {{36.f, 0.f, -12.f}, {44.f, 0.f, -12.f}};
        for (std::size_t i = 0; i < targets.size(); ++i) {
            targets[i]->GetComponent<NavMeshAgent>()->Warp(spots[i]);
            targets[i]->GetComponent<NavMeshAgent>()->ResetPath();
        }
        tw.Step();
        for (Character* target : targets) target->GetComponent<IDeath>()->OnDieMurder(0);
        tw.Step();
    }

    /// The player steps to `at` and the triggers notice.
    void WalkTo(const Vector3& at) {
        player->transform().SetPosition(at);
        Physics::SyncTransforms();
        tw.Step(3);
    }
    /// Takes the action offered by `owner`'s trigger (or one below it) and waits out its duration.
    bool TakeAction(GameObject& owner) { return test::TakeOfferedAction(tw, owner); }
    /// The action spot of a prop: the middle of its action trigger's volume, at floor height.
    static Vector3 SpotOf(const GameObject& owner) {
        const ActionTrigger* trigger = owner.GetComponentInChildren<ActionTrigger>(true);
        const Collider* volume = trigger ? trigger->GetComponent<Collider>() : nullptr;
        if (!volume) return owner.transform().position();
        Vector3 spot = trigger->transform().TransformPoint(volume->center());
        spot.y = owner.transform().position().y;
        return spot;
    }
    /// On the screen and pressable, as a person sees it: active, interactable, every image drawn.
    static bool Usable(const Component* holder) {
        if (!holder) return false;
        const Button* button = holder->gameObject().GetComponentInChildren<Button>(true);
        if (!button || !button->IsInteractable() || !button->gameObject().activeInHierarchy()) return false;
        for (const Image* image : button->gameObject().GetComponentsInChildren<Image>())
            if (!image->enabled()) return false;
        return true;
    }
    static void Press(const Component* holder) { holder->gameObject().GetComponentInChildren<Button>(true)->Press(); }

    bool Won() const {
        const GameObject* panels = tw.world.Find("HUD/Panels");
        const Transform* victory = panels ? panels->transform().Find("VictoryPanel") : nullptr;
        return victory && victory->gameObject().activeSelf();
    }

    /// Cuts the body at the player's feet with the dismember button; false when it is not offered.
    bool Cut(Character& body) {
        WalkTo(body.transform().position() - body.transform().forward() * 0.6f);
        if (!Usable(DismemberBodyButton::Instance())) return false;
        Press(DismemberBodyButton::Instance());
        tw.RunFor(6.2f); // the fade: the body is replaced 1 s in, the screen clears 6 s in
        return !body.gameObject().activeSelf();
    }
    /// Carries each piece in turn to the disposal site and uses it there.
    template <class Piece> void Dispose(GameObject& site) {
        for (Piece* piece : tw.world.FindObjectsOfType<Piece>()) {
            GameObject& go = piece->gameObject();
            WalkTo(go.transform().position() + Vector3(0.f, 0.f, 0.3f));
            ASSERT_TRUE(TakeAction(go)) << go.name << " offers no pick-up";
            ASSERT_EQ(player->state, PlayerState::CARRYBODYBAG);
            WalkTo(SpotOf(site));
            ASSERT_TRUE(TakeAction(site)) << site.name << " offers nothing to the player carrying " << go.name;
            EXPECT_FALSE(go.activeSelf()) << go.name << " is gone";
            EXPECT_EQ(player->state, PlayerState::IDLE);
        }
    }

    test::ContentRootScope root_{HALLPASS_CONTENT_DIR}; // before the world, so that it outlives it
    test::TestWorld tw{7};
    test::ScratchDataFolder data{"levelevidence"};
    std::vector<Character*> targets;
    PlayerController* player = nullptr;
};

TEST_F(LevelSceneEvidenceTest, ASecondBodyIsCutUpAfterTheFirstWasCarriedPutDownCutUpAndThrownAway) {
    StartWithTheTargetsAlone();
    if (HasFatalFailure()) return;
    const std::string props = "Levels/Level_" + std::to_string(kTwoTargets + 1) + "/Props/";
    GameObject* tools = tw.world.Find(props + "ToolsPickUp");
    GameObject* acid = tw.world.Find(props + "AcidPickUp");
    GameObject* dumpster = tw.world.Find(props + "Dumpster");
    GameObject* sewer = tw.world.Find(props + "Sewers");
    ASSERT_TRUE(tools && acid && dumpster && sewer);

    WalkTo(SpotOf(*tools));
    ASSERT_TRUE(TakeAction(*tools));
    ASSERT_TRUE(player->IsGotTools());

    // The first body: carried a few steps and put down.
    Character& first = *targets[0];
    WalkTo(first.transform().position() - first.transform().forward() * 0.6f);
    ASSERT_TRUE(TakeAction(first.transform().Find("PickUp")->gameObject())) << "the body offers no pick-up";
    tw.RunFor(4.1f);
    ASSERT_EQ(player->state, PlayerState::CARRYBODY);
    EXPECT_FALSE(Usable(DismemberBodyButton::Instance())) << "nothing to cut while carrying";
    WalkTo(player->transform().position() + Vector3(2.f, 0.f, 0.f));
    ASSERT_TRUE(Usable(PutDownBodyButton::Instance()));
    Press(PutDownBodyButton::Instance());
    tw.RunFor(4.1f);
    ASSERT_EQ(player->state, PlayerState::IDLE);

    // Put down, it is cut up and its two bags go into the dumpster.
    ASSERT_TRUE(Cut(first)) << "a body carried and put down is offered the cut";
    Dispose<PickUpBodyBag>(*dumpster);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(Won()) << "one target's evidence is still lying about";

    // The second body, after three carries: dissolved with the acid, the barrel poured into the sewer.
    WalkTo(SpotOf(*acid));
    ASSERT_TRUE(TakeAction(*acid));
    ASSERT_TRUE(player->IsGotAcid());
    ASSERT_TRUE(Cut(*targets[1])) << "beside the second body with the acid, the cut is offered";
    Dispose<PickUpAcidBarrel>(*sewer);
    if (HasFatalFailure()) return;
    tw.Step(2);
    EXPECT_TRUE(Won());
}

} // namespace
} // namespace hp
