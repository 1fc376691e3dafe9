// Distance activation: cones hidden beyond 10 units and bodies beyond 15 (at exactly the threshold as they
// were), each from its own start; everything shown for good once a crime is discovered; closeness to a
// corpse reported on PlayerCloseToCorpse; Senpai's hearts within 3 units.

#include "perception/DistanceActivation.h"

#include "core/EventManager.h"
#include "npc/BehaviourTreeAgent.h"
#include "perception/PerceptionScene.h"
#include "platform/render/Render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace hp {
namespace {

using test::PerceptionScene;

constexpr float kAfterOneCheck = 0.07f; ///< a check every 0.05 s has come by then, whatever the phase

// Steps run in order on one scene, so a step at the exact threshold expects whatever the step
// before it left behind.
struct Step {
    float distance; ///< of the player, along +X
    bool shown;     ///< what the renderers are afterwards
};

// --- cones ---

class DisableVisionMeshTest : public ::testing::Test {
protected:
    // Shown and Hidden each need both renderers to agree. With one on and one off both return
    // false, so the tests check both rather than negating one.
    struct Cone {
        test::Watcher watcher;
        VisionCone* cone;
        bool Shown() const { return cone->render->enabled() && cone->render_far->enabled(); }
        bool Hidden() const { return !cone->render->enabled() && !cone->render_far->enabled(); }
    };
    Cone MakeCone(const std::string& name, const Vector3& at) {
        test::Watcher w = s.MakeWatcher(name, at);
        w.go.AddComponent<DisableVisionMesh>();
        VisionCone* cone = &s.ConeFromTemplate(w, "StudentVisionCone");
        return {w, cone};
    }

    // Members are initialised in declaration order, and the player is made through the scene, so
    // the scene has to stay declared first.
    PerceptionScene s;
    PlayerController& player = s.MakePlayer({20.f, 0.f, 0.f});
};

TEST_F(DisableVisionMeshTest, ConesHideBeyondTenUnitsFromThreeSecondsOn) {
    Cone c = MakeCone("Student", Vector3(0.f));
    s.tw.RunFor(2.95f);
    EXPECT_TRUE(c.Shown()) << "collected at 2 s, first check 1 s later";
    s.tw.RunFor(0.1f);
    EXPECT_TRUE(c.Hidden());

    // The watcher stands at the origin, so the player's X is the distance. The cones start hidden:
    // 9.9 shows them, 10 leaves them shown, 10.1 hides them, 10 leaves them hidden and 9.9 shows
    // them again.
    for (const Step step :
         {Step{9.9f, true}, Step{10.f, true}, Step{10.1f, false}, Step{10.f, false}, Step{9.9f, true}}) {
        SCOPED_TRACE("player at " + std::to_string(step.distance));
        player.transform().SetPosition({step.distance, 0.f, 0.f});
        s.tw.RunFor(kAfterOneCheck);
        EXPECT_EQ(c.Shown(), step.shown);
        EXPECT_EQ(c.Hidden(), !step.shown);
        EXPECT_FLOAT_EQ(c.watcher.go.GetComponent<DisableVisionMesh>()->distance, step.distance);
    }
}

TEST_F(DisableVisionMeshTest, TheLivingWatchersConesShowForGoodOnceACrimeIsDiscovered) {
    Cone living = MakeCone("Living", Vector3(0.f));
    Cone dead = MakeCone("Dead", {0.f, 0.f, 2.f});
    s.tw.RunFor(3.2f);
    ASSERT_TRUE(living.Hidden());
    // The death must come before the event is raised, because the event shows only the cones of
    // watchers alive at that moment.
    dead.watcher.character.OnDieMurder(0);

    // No frame runs between the raise and the next check, so the cones have to be shown inside the
    // call, not on a later poll.
    EventManager::DiscoveredCrimeObject.Raise(&dead.watcher.go);
    EXPECT_TRUE(living.Shown());
    EXPECT_FALSE(living.watcher.go.GetComponent<DisableVisionMesh>()->canProccess);
    // A second covers many distance checks, and at 20 units any that still acted on the living
    // watcher would hide its cones again.
    s.tw.RunFor(1.f);
    EXPECT_TRUE(living.Shown()) << "the player is still 20 units away";
    EXPECT_TRUE(dead.Hidden()) << "a dead watcher's cones go on by distance";
}

// --- bodies ---

class DisableCharacterMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The renderer sits on a child of the watcher while DisableCharacterMesh sits on the
        // watcher itself, so the tests also cover finding renderers further down the hierarchy.
        GameObject& body = s.tw.Create("Body", &w.go.transform());
        mesh = body.AddComponent<SkinnedMeshRenderer>();
        mesh->sharedMesh = MeshBuilder::Capsule(0.3f, 1.8f);
        w.go.AddComponent<DisableCharacterMesh>();
    }

    PerceptionScene s;
    PlayerController& player = s.MakePlayer({20.f, 0.f, 0.f});
    test::Watcher w = s.MakeWatcher("Student");
    SkinnedMeshRenderer* mesh = nullptr;
};

TEST_F(DisableCharacterMeshTest, BodiesHideBeyondFifteenUnitsAliveOrDead) {
    s.tw.RunFor(0.95f);
    EXPECT_TRUE(mesh->enabled()) << "the first check is 1 s after the first frame";
    s.tw.RunFor(0.1f);
    EXPECT_FALSE(mesh->enabled());

    const Step steps[] = {{14.9f, true}, {15.f, true}, {15.1f, false}, {15.f, false}};
    // The list ends hidden at 15, the same state it started from, so the second pass repeats the
    // steps on the same watcher with only its death changed.
    for (const bool murdered : {false, true}) {
        if (murdered) w.character.OnDieMurder(0);
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(murdered ? "dead" : "alive") + ", player at " +
                         std::to_string(step.distance));
            player.transform().SetPosition({step.distance, 0.f, 0.f});
            s.tw.RunFor(kAfterOneCheck);
            EXPECT_EQ(mesh->enabled(), step.shown);
        }
    }
}

TEST_F(DisableCharacterMeshTest, TheBodyShowsForGoodOnceACrimeIsDiscovered) {
    s.tw.RunFor(1.1f);
    ASSERT_FALSE(mesh->enabled());
    // The object raised is the player's, not this watcher's: the body shows whichever object the
    // crime is tied to.
    EventManager::DiscoveredCrimeObject.Raise(&player.gameObject());
    EXPECT_TRUE(mesh->enabled());
    s.tw.RunFor(1.f);
    EXPECT_TRUE(mesh->enabled());
}

// --- closeness to a corpse ---

/// Notes every value raised on PlayerCloseToCorpse.
class CloseToCorpseRecorder : public Component {
public:
    std::vector<bool> heard;
    int Count(bool value) const { return static_cast<int>(std::count(heard.begin(), heard.end(), value)); }

    void OnEnable() override {
        EventManager::PlayerCloseToCorpse.Subscribe(this, &CloseToCorpseRecorder::Heard);
    }
    void OnDisable() override {
        EventManager::PlayerCloseToCorpse.Unsubscribe(this, &CloseToCorpseRecorder::Heard);
    }

private:
    void Heard(bool isClose) { heard.push_back(isClose); }
};

class DistanceToCorpseTest : public ::testing::Test {
protected:
    // A corpse here is a bare object with DistanceToCorpse, with no Character. Polling begins
    // about 1 s after it is enabled.
    GameObject& Corpse(const std::string& name, const Vector3& at) {
        GameObject& go = s.tw.Create(name);
        go.transform().SetPosition(at);
        go.AddComponent<DistanceToCorpse>();
        return go;
    }
    // Checks what was heard since the last call, then clears the record, so each call covers only
    // its own stretch of time. The count of true may be one off, as a check can fall on either
    // side of the stretch's end. That tolerance holds for an expected 0 too, so an exact zero has
    // to be checked through Count.
    void Heard(int trues, int falses) {
        EXPECT_NEAR(heard->Count(true), trues, 1) << "true on every check";
        EXPECT_EQ(heard->Count(false), falses);
        heard->heard.clear();
    }

    PerceptionScene s;
    PlayerController& player = s.MakePlayer({4.f, 0.f, 0.f});
    CloseToCorpseRecorder* heard = s.tw.Create("Recorder").AddComponent<CloseToCorpseRecorder>();
};

TEST_F(DistanceToCorpseTest, TrueOnEveryCheckWhileCloseFalseOnceOnLeaving) {
    Corpse("Corpse", Vector3(0.f));
    s.tw.RunFor(0.95f);
    Heard(0, 0);
    // This runs from 0.95 s to 1.95 s. Checks start at 1 s and come every 0.05 s, which gives
    // about 20.
    s.tw.RunFor(1.f);
    Heard(20, 0);

    player.transform().SetPosition({6.f, 0.f, 0.f});
    s.tw.RunFor(1.f);
    Heard(0, 1);
    player.transform().SetPosition({4.f, 0.f, 0.f});
    s.tw.RunFor(0.5f);
    Heard(10, 0);
    player.transform().SetPosition({6.f, 0.f, 0.f});
    s.tw.RunFor(0.5f);
    Heard(0, 1);
}

TEST_F(DistanceToCorpseTest, ExactlyFiveUnitsAwayReportsNothingEitherWay) {
    Corpse("Corpse", Vector3(0.f));
    s.tw.RunFor(1.5f);
    Heard(10, 0);

    // Close, then exactly at the threshold: neither close nor gone.
    player.transform().SetPosition({5.f, 0.f, 0.f});
    // At exactly 5 units the corpse raises nothing but still remembers that it last reported
    // close. That is why the move to 6 afterwards brings the one false.
    s.tw.RunFor(1.f);
    EXPECT_EQ(heard->Count(true), 0);
    EXPECT_EQ(heard->Count(false), 0);
    player.transform().SetPosition({6.f, 0.f, 0.f});
    s.tw.RunFor(0.5f);
    Heard(0, 1);

    // Gone, then exactly at the threshold again: still nothing.
    player.transform().SetPosition({0.f, 0.f, 5.f});
    s.tw.RunFor(1.f);
    EXPECT_EQ(heard->Count(true), 0);
    EXPECT_EQ(heard->Count(false), 0);
}

TEST_F(DistanceToCorpseTest, EachCorpseReportsForItself) {
    Corpse("Near", Vector3(0.f));
    Corpse("Far", {24.f, 0.f, 0.f});
    s.tw.RunFor(2.f);
    // Near is 4 units from the player and reports true about 20 times in the second after its
    // first check. Far is 20 units away and reports false once, although it never reported close.
    Heard(20, 1);
    // Near repeats true on every check, so the single false from Far does not have the last word
    // on the player's flag.
    EXPECT_TRUE(player.GetComponentInChildren<PlayerVisionTarget>()->isPlayerCloseToCorpse);
}

TEST_F(DistanceToCorpseTest, ACorpseSwitchedOffAfterReportingCloseReportsFalseOnce) {
    GameObject& corpse = Corpse("Corpse", Vector3(0.f));
    s.tw.RunFor(1.5f);
    Heard(10, 0);

    corpse.SetActive(false); // buried, or picked up
    // The false comes from within SetActive, since no frame has run since the corpse was switched
    // off.
    Heard(0, 1);
    s.tw.RunFor(1.f);
    Heard(0, 0);

    // Polling starts afresh on every enable, 1 s later.
    player.transform().SetPosition({6.f, 0.f, 0.f});
    corpse.SetActive(true);
    // The wait covers about a second of checks with the player 6 units away. They stay silent
    // because false was already reported at the switch-off, and that memory outlasts being
    // disabled.
    s.tw.RunFor(2.f);
    Heard(0, 0);
    corpse.SetActive(false);
    Heard(0, 0); // it had not reported the player close
    player.transform().SetPosition({4.f, 0.f, 0.f});
    corpse.SetActive(true);
    // The 1 s delay counts from this latest enable: nothing is due at 0.95 s, and the next 0.1 s
    // takes in the first check.
    s.tw.RunFor(0.95f);
    Heard(0, 0);
    s.tw.RunFor(0.1f);
    EXPECT_GE(heard->Count(true), 1);
}

// --- Senpai's hearts ---

/// Senpai's agent as far as the hearts care: an agent of that name, with no tree of its own here.
class SenpaiBT : public BehaviourTreeAgent {
protected:
    NodePtr SetupTree() override { return nullptr; }
};

/// Any other student's agent.
class OtherStudentBT : public BehaviourTreeAgent {
protected:
    NodePtr SetupTree() override { return nullptr; }
};

class DistanceToSenpaiTest : public ::testing::Test {
protected:
    void SetUp() override {
        hearts = &s.tw.Create("Hearts");
        // The hearts start switched off, so finding them active later means the admirer's
        // component turned them on.
        hearts->SetActive(false);
        GameObject& lover = s.tw.Create("Admirer");
        lover.AddComponent<DistanceToSenpai>()->heartsFX = hearts;
    }

    PerceptionScene s;
    GameObject* hearts = nullptr;
};

TEST_F(DistanceToSenpaiTest, HeartsShowWithinThreeUnitsOfSenpai) {
    GameObject& senpai = s.tw.Create("Senpai");
    senpai.AddComponent<SenpaiBT>();
    senpai.transform().SetPosition({2.f, 0.f, 0.f});
    s.tw.RunFor(3.95f);
    EXPECT_FALSE(hearts->activeSelf()) << "Senpai is looked for at 3 s, the first check is 1 s later";
    s.tw.RunFor(0.1f);
    EXPECT_TRUE(hearts->activeSelf());

    // Hearts are already showing from 2 units. They stay at 3, go at 3.1, stay off at 3 and return
    // at 2.9.
    for (const Step step : {Step{3.f, true}, Step{3.1f, false}, Step{3.f, false}, Step{2.9f, true}}) {
        SCOPED_TRACE("Senpai at " + std::to_string(step.distance));
        senpai.transform().SetPosition({step.distance, 0.f, 0.f});
        s.tw.RunFor(0.12f);
        EXPECT_EQ(hearts->activeSelf(), step.shown);
    }
}

TEST_F(DistanceToSenpaiTest, NoSenpaiNoHearts) {
    // One unit is well within range, so only the kind of agent keeps the hearts off.
    s.tw.Create("Student").AddComponent<OtherStudentBT>()->transform().SetPosition({1.f, 0.f, 0.f});
    // Six seconds goes past both the search at 3 s and the first check due at 4 s, so the hearts
    // had their chance to show.
    s.tw.RunFor(6.f);
    EXPECT_FALSE(hearts->activeSelf());
}

} // namespace
} // namespace hp
