// The sight registry: who joins it when and in which order (level objects at creation, the murdered at
// death, the player on its first state), and the player's target, which leaves it while the player
// stands idle next to a corpse and comes back behind whatever joined meanwhile.

#include "perception/VisionTarget.h"
#include "perception/PlayerVisionTarget.h"

#include "core/EventManager.h"
#include "perception/PerceptionScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

using test::PerceptionScene;

/// The registry as the names of the targets' objects; "(gone)" for a destroyed one.
std::vector<std::string> Registry() {
    // The result follows the list as it is, so one comparison with a Names literal checks who is
    // registered, in which order and how often. A destroyed target must be caught by the test on
    // the Ref before its object is touched.
    std::vector<std::string> names;
    for (const Ref<VisionTarget>& t : VisionTarget::GetAll())
        names.push_back(t ? t->gameObject().name : "(gone)");
    return names;
}

using Names = std::vector<std::string>;

TEST(VisionTargetRegistryTest, ObjectsJoinAtCreationTheMurderedAtDeathThePlayerOnItsFirstState) {
    PerceptionScene s;
    PlayerController& player = s.MakePlayer();
    test::Watcher victim = s.MakeWatcher("Victim");
    test::Watcher accident = s.MakeWatcher("Accident");
    s.tw.Create("Poster").AddComponent<VisionTarget>();
    EXPECT_EQ(Registry(), (Names{"Poster"})) << "the player's target waits for its first status check";

    // The check after the murder finds only two names, so a frame by itself brings in neither the
    // player nor a living watcher.
    s.tw.Step();
    victim.character.OnDieMurder(0);
    EXPECT_EQ(Registry(), (Names{"Poster", "Victim"})) << "a murdered body at once";
    accident.character.OnDieAccident(0);
    EXPECT_EQ(Registry(), (Names{"Poster", "Victim"})) << "never a body that died by accident";

    player.ChangeStateEnum(PlayerState::IDLE);
    EXPECT_EQ(Registry(), (Names{"Poster", "Victim", "SightTarget"}));
    // ATTACK is a state in which the player is seen, so this asks for the target while it is
    // already listed.
    player.ChangeStateEnum(PlayerState::ATTACK);
    EXPECT_EQ(Registry(), (Names{"Poster", "Victim", "SightTarget"})) << "once only";

    // Targets destroyed with their objects keep their places, empty.
    GameObject* poster = s.tw.world.Find("Poster");
    ASSERT_NE(poster, nullptr);
    // The list is read only after another frame, so the check does not depend on the moment at
    // which Destroy takes effect.
    s.tw.world.Destroy(*poster);
    s.tw.Step();
    // Later entries do not move up, so whoever walks the list has to test each Ref before using
    // it.
    EXPECT_EQ(Registry(), (Names{"(gone)", "Victim", "SightTarget"}));
}

// Starts each test with an idle player away from corpses, its target registered and its collider
// enabled. The scene is declared before the player because the player is made from it.
class PlayerVisionTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        s.tw.Step();
        target = player.GetComponentInChildren<PlayerVisionTarget>();
        box = target->GetComponent<BoxCollider>();
        // The first state makes the target join. Tests that look at the order rely on this, as it
        // puts SightTarget ahead of every watcher killed later.
        player.ChangeStateEnum(PlayerState::IDLE);
    }
    // Compares pointers, not names, so no other object can pass for the player's target.
    bool Registered() const {
        for (const Ref<VisionTarget>& t : VisionTarget::GetAll())
            if (t.get() == target) return true;
        return false;
    }

    PerceptionScene s;
    PlayerController& player = s.MakePlayer();
    PlayerVisionTarget* target = nullptr;
    BoxCollider* box = nullptr;
};

TEST_F(PlayerVisionTargetTest, SeenUnlessIdleNextToACorpse) {
    for (int value = 0; value <= 9; ++value)
        for (const bool close : {false, true}) {
            const auto state = static_cast<PlayerState>(value);
            SCOPED_TRACE("state " + std::to_string(value) +
                         (close ? ", next to a corpse" : ", away from corpses"));
            // Each case starts from the other side of the rule.
            const bool seen = !(state == PlayerState::IDLE && close);
            // For IDLE next to a corpse, seen is false, so the case starts visible, in ATTACK with
            // the flag off. For the other 19 cases it starts hidden, idle with the flag on. A rule
            // that did nothing would fail either way.
            const bool startHidden = seen;
            player.ChangeStateEnum(startHidden ? PlayerState::IDLE : PlayerState::ATTACK);
            EventManager::PlayerCloseToCorpse.Raise(startHidden);
            ASSERT_EQ(Registered(), !startHidden);

            player.ChangeStateEnum(state);
            EventManager::PlayerCloseToCorpse.Raise(close);
            EXPECT_EQ(target->isPlayerCloseToCorpse, close);
            EXPECT_EQ(Registered(), seen);
            EXPECT_EQ(box->enabled(), seen) << "sight rays hit the player only while it is a target";
            // No watcher dies in this test, so the list can hold just the player's target: one
            // entry or none.
            EXPECT_LE(VisionTarget::GetAll().size(), 1u) << "never twice";
        }
}

TEST_F(PlayerVisionTargetTest, ComesBackBehindTargetsThatJoinedMeanwhile) {
    test::Watcher first = s.MakeWatcher("First");
    test::Watcher second = s.MakeWatcher("Second");
    s.tw.Step();
    first.character.OnDieMurder(0);
    EXPECT_EQ(Registry(), (Names{"SightTarget", "First"}));

    EventManager::PlayerCloseToCorpse.Raise(true);
    EXPECT_EQ(Registry(), (Names{"First"})) << "watchers look past the idle player at the corpse";
    second.character.OnDieMurder(0);
    // Leaving IDLE is enough to bring the target back, although the corpse flag is still set. It
    // joins at the end, behind Second.
    player.ChangeStateEnum(PlayerState::PICKUPBODY);
    EXPECT_EQ(Registry(), (Names{"First", "Second", "SightTarget"}));

    player.ChangeStateEnum(PlayerState::IDLE);
    EventManager::PlayerCloseToCorpse.Raise(false); // walked away
    EXPECT_EQ(Registry(), (Names{"First", "Second", "SightTarget"}));
}

TEST_F(PlayerVisionTargetTest, DismemberingTakesTheBodyOutAndPutsThePlayerBack) {
    struct Case {
        const char* what;
        Channel<GameObject*>& channel;
    };
    for (const Case& c : {Case{"cut up with tools", EventManager::BodyDismemberedWithTools},
                          Case{"dissolved in acid", EventManager::BodyDismemberedWithAcid}}) {
        SCOPED_TRACE(c.what);
        // Empties the registry itself, dropping the entry left by SetUp or by the previous pass,
        // so that both passes compare against the same order.
        VisionTarget::GetAll().clear();
        player.ChangeStateEnum(PlayerState::IDLE);
        test::Watcher body = s.MakeWatcher("Body");
        test::Watcher other = s.MakeWatcher("Other");
        s.tw.Step();
        body.character.OnDieMurder(0);
        other.character.OnDieMurder(0);
        EventManager::PlayerCloseToCorpse.Raise(true);
        ASSERT_EQ(Registry(), (Names{"Body", "Other"}));
        ASSERT_FALSE(box->enabled());

        // The body travels with the event: its target leaves the list, and the player's returns
        // without a PlayerCloseToCorpse event to clear the flag.
        c.channel.Raise(&body.go);
        EXPECT_EQ(Registry(), (Names{"Other", "SightTarget"}));
        EXPECT_FALSE(target->isPlayerCloseToCorpse);
        EXPECT_FALSE(box->enabled()) << "the collider is left as it was";

        c.channel.Raise(&other.go); // the player is already in: not twice
        EXPECT_EQ(Registry(), (Names{"SightTarget"}));
        s.tw.world.Destroy(body.go);
        s.tw.world.Destroy(other.go);
        s.tw.Step();
    }
}

TEST_F(PlayerVisionTargetTest, DeafWhileDisabled) {
    // Disabling the component neither takes the target out of the registry nor switches off its
    // collider; it just stops reacting.
    target->SetEnabled(false);
    EventManager::PlayerCloseToCorpse.Raise(true);
    EXPECT_TRUE(Registered());
    EXPECT_TRUE(box->enabled());
    EXPECT_FALSE(target->isPlayerCloseToCorpse);

    target->SetEnabled(true);
    // Raised afresh, so the test asks that listening resumes, not that the missed event is made up
    // for.
    EventManager::PlayerCloseToCorpse.Raise(true);
    EXPECT_FALSE(Registered());
}

} // namespace
} // namespace hp
