// The reaction nodes in the tree every character shares: the guards, the decoy and crime reactions that
// hold the watcher while sight's flags hold and hand control back through the doubled sequences, the
// death branch, and the cadence of all of it on the agent's own tree task.

#include "perception/ReactionNodes.h"

#include "behaviour_tree/Selectors.h"
#include "behaviour_tree/Sequences.h"
#include "core/EventManager.h"
#include "npc/Student.h"
#include "persistence/AudioManager.h"

#include "behaviour_tree/ScriptedLeaf.h"
#include "npc/NpcScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace hp {
namespace {

using test::AnimOf;
using test::NpcScene;
using test::TimedLeaf;

/// A watcher's agent: counts the look-at requests of the reactions (the real agents turn the character),
/// and builds the top of every character's tree over a timetable that only notes when it is reached.
/// Unless `thinks`, it starts no tree task, so a test can evaluate the tree by hand.
class WatcherAgent : public BehaviourTreeAgent {
public:
    void StartLookAtTarget() override { ++lookAts; }
    void Start() override {
        if (thinks)
            BehaviourTreeAgent::Start();
        else
            SetupAgent();
    }

    /// "decoy_Sequence", "die_Sequence", "crime_Sequence", then the timetable behind its guard.
    NodePtr BuildTree() {
        auto* character = GetComponent<Character>();
        decoy = std::make_shared<Sequence>(
            NodeList{std::make_shared<CanReactOnDecoy>(character),
                     std::make_shared<ReactOnDecoy>(this, agent.get(), character, animationManager.get())},
            "decoy_Sequence");
        die = std::make_shared<Sequence>(NodeList{std::make_shared<CanDieNode>(character),
                                                  std::make_shared<DoDieNode>(agent.get(), gender)},
                                         "die_Sequence");
        crime = std::make_shared<Sequence>(
            NodeList{std::make_shared<CanSeeCrime>(character),
                     std::make_shared<ReactOnCrime>(this, agent.get(), character, animationManager.get())},
            "crime_Sequence");
        auto schedule = std::make_shared<DependencySequence>(
            NodeList{std::make_shared<CanExecuteSchedule>(character), timetable}, "DoSchedule");
        root = std::make_shared<DependencySelector>(NodeList{decoy, die, crime, schedule});
        return root;
    }

    bool thinks = false;
    int lookAts = 0;
    std::shared_ptr<TimedLeaf> timetable = std::make_shared<TimedLeaf>();
    std::shared_ptr<Sequence> decoy, die, crime;
    NodePtr root;

protected:
    NodePtr SetupTree() override { return BuildTree(); }
};

/// What the suspicion meter hears: every PlayerActSuspicious, with its game time.
class MeterEar : public Component {
public:
    void OnEnable() override { EventManager::PlayerActSuspicious.Subscribe(this, &MeterEar::Heard); }
    void OnDisable() override { EventManager::PlayerActSuspicious.Unsubscribe(this, &MeterEar::Heard); }
    void Heard(bool suspicious) {
        heard.push_back(suspicious);
        times.push_back(Time::time());
    }
    std::vector<bool> heard;
    std::vector<float> times;
};

struct ReactionScene {
    ReactionScene() { meter = s.tw.Create("Meter").AddComponent<MeterEar>(); }

    /// A student with its agent, walking towards the far corner when the test begins.
    WatcherAgent& Watcher(const std::string& name, const Vector3& at, bool thinks = false,
                          Gender gender = Gender::MALE) {
        Student& student = s.Npc<Student>(name, at);
        auto* watcher = student.gameObject().AddComponent<WatcherAgent>();
        watcher->thinks = thinks;
        watcher->gender = gender;
        s.tw.Step();
        if (!thinks) watcher->BuildTree();
        watcher->agent->SetDestination({8.f, 0.f, 8.f});
        AnimOf(student).SetInteger("ActionState", 1); // busy with an activity
        s.tw.Step(10);
        return *watcher;
    }

    NpcScene s;
    MeterEar* meter = nullptr;
};

Character& CharacterOf(const Component& c) { return *c.GetComponent<Character>(); }

bool Walking(const WatcherAgent& w) { return w.agent->hasPath() && !w.agent->isStopped(); }

// --- guards ---

TEST(ReactionGuardsTest, EachGuardAdmitsOnlyItsSituation) {
    constexpr NodeState S = NodeState::SUCCESS, F = NodeState::FAILURE;
    const struct {
        const char* situation;
        bool dead, unconscious, seeDecoy, seeSuspicious, crimeDetected;
        NodeState decoy, crime, die, schedule;
    } cases[] = {
        {"nothing going on", false, false, false, false, false, F, F, F, S},
        {"mild suspicion", false, false, true, false, false, S, F, F, F},
        {"mild suspicion, knocked out", false, true, true, false, false, F, F, F, F},
        {"knocked out", false, true, false, false, false, F, F, F, F},
        {"a crime in sight", false, false, false, true, false, F, S, F, F},
        {"a crime in sight, knocked out", false, true, false, true, false, F, S, F, F},
        {"crime detected", false, false, false, false, true, F, F, F, F},
        {"dead with every flag still set", true, false, true, true, false, F, F, S, F},
    };
    NpcScene s;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        Student& student = s.Npc<Student>("Student_" + std::to_string(n++));
        s.tw.Step();
        student.SetUnconscious(c.unconscious);
        student.SeeDecoy(c.seeDecoy);
        student.SeeSuspicious(c.seeSuspicious);
        student.CrimeDetectedPlayer(c.crimeDetected);
        if (c.dead) student.OnDieMurder(0);

        EXPECT_EQ(CanReactOnDecoy(&student).Evaluate(), c.decoy);
        EXPECT_EQ(CanSeeCrime(&student).Evaluate(), c.crime);
        EXPECT_EQ(CanDieNode(&student).Evaluate(), c.die);
        EXPECT_EQ(CanExecuteSchedule(&student).Evaluate(), c.schedule);
    }
}

TEST(ReactionGuardsTest, AGuardBuiltWithoutItsCharacterFailsAndSaysSoOnce) {
    test::LogCapture log;
    CanExecuteSchedule guard(nullptr);
    EXPECT_EQ(guard.Evaluate(), NodeState::FAILURE);
    EXPECT_EQ(guard.Evaluate(), NodeState::FAILURE);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

// --- the two stares ---

/// One reaction branch, doubled as every tree holds it: (guard, reaction, guard, reaction).
struct Stare {
    const char* name;
    void (Character::*flag)(bool);
    bool fillsTheMeter; ///< the decoy reaction tells the suspicion meter; the crime reaction does not
    bool endsActivity;  ///< the decoy reaction puts "ActionState" back to 0
    std::shared_ptr<Sequence> WatcherAgent::*branch;
};

const Stare kStares[] = {
    {"decoy", &Character::SeeDecoy, true, true, &WatcherAgent::decoy},
    {"crime", &Character::SeeSuspicious, false, false, &WatcherAgent::crime},
};

TEST(ReactionBranchTest, HoldsTheWatcherWhileItSeesAndAnswersFailureOnceItIsOver) {
    for (const Stare& stare : kStares) {
        SCOPED_TRACE(stare.name);
        ReactionScene r;
        WatcherAgent& w = r.Watcher("Student", {0.f, 0.f, 0.f});
        Character& c = CharacterOf(w);
        Sequence& branch = *(w.*stare.branch);
        ASSERT_TRUE(Walking(w));

        (c.*stare.flag)(true);
        EXPECT_EQ(branch.Evaluate(), NodeState::RUNNING);
        EXPECT_TRUE(c.LookAtTarget());
        EXPECT_EQ(w.lookAts, 1);
        EXPECT_TRUE(w.agent->isStopped());
        EXPECT_FALSE(w.agent->hasPath());
        EXPECT_EQ(AnimOf(w).GetInteger("ActionState"), stare.endsActivity ? 0 : 1);
        // It stands where it is while it stares.
        const Vector3 stoodAt = w.transform().position();
        r.s.tw.RunFor(0.5f);
        EXPECT_LT(math::Distance(w.transform().position(), stoodAt), 1e-3f);

        EXPECT_EQ(branch.Evaluate(), NodeState::RUNNING);
        EXPECT_EQ(w.lookAts, 2);

        // Seeing nothing any more: the reaction succeeds, the second copy of the guard fails at once, and
        // the branch hands control back.
        (c.*stare.flag)(false);
        EXPECT_EQ(branch.Evaluate(), NodeState::FAILURE);
        EXPECT_FALSE(c.LookAtTarget());
        EXPECT_FALSE(w.agent->isStopped()); // free to walk wherever its timetable sends it next
        w.agent->SetDestination({-8.f, 0.f, -8.f});
        r.s.tw.RunFor(0.5f);
        EXPECT_GT(math::Distance(w.transform().position(), stoodAt), 0.3f);

        // The branch is ready for the next time.
        (c.*stare.flag)(true);
        EXPECT_EQ(branch.Evaluate(), NodeState::RUNNING);
        EXPECT_EQ(w.lookAts, 3);

        const std::vector<bool> meter =
            stare.fillsTheMeter ? std::vector<bool>{true, true, false, true} : std::vector<bool>{};
        EXPECT_EQ(r.meter->heard, meter);
    }
}

TEST(ReactionTreeTest, AStareTakesEverySecondEvaluationAndTheTimetableComesBackWhenItEnds) {
    ReactionScene r;
    WatcherAgent& w = r.Watcher("Student", {0.f, 0.f, 0.f});
    Character& c = CharacterOf(w);
    c.SeeDecoy(true);

    EXPECT_EQ(w.root->Evaluate(), NodeState::RUNNING); // the decoy reaction
    EXPECT_EQ(w.root->Evaluate(), NodeState::FAILURE); // the branches after it, none of which runs
    EXPECT_EQ(w.root->Evaluate(), NodeState::RUNNING); // the decoy reaction again
    EXPECT_EQ(r.meter->heard, (std::vector<bool>{true, true}));
    EXPECT_TRUE(w.timetable->times.empty());

    // Seeing nothing any more. The off-beat evaluation already finds the timetable free and runs it; the
    // reaction itself ends on its own turn, where the meter is told and the watcher let go.
    c.SeeDecoy(false);
    EXPECT_EQ(w.root->Evaluate(), NodeState::RUNNING);
    EXPECT_EQ(w.timetable->times.size(), 1u);
    EXPECT_TRUE(c.LookAtTarget());
    EXPECT_EQ(w.root->Evaluate(), NodeState::FAILURE); // past the last branch: nothing evaluated
    EXPECT_EQ(w.root->Evaluate(), NodeState::RUNNING);
    EXPECT_EQ(r.meter->heard, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(c.LookAtTarget());
    EXPECT_FALSE(w.agent->isStopped());
    EXPECT_EQ(w.timetable->times.size(), 2u); // the branch failed and the tree moved on in the same call
}

TEST(ReactionTreeTest, AKnockedOutWatcherIgnoresMildSuspicionButStillStaresAtACrime) {
    ReactionScene r;
    WatcherAgent& w = r.Watcher("Student", {0.f, 0.f, 0.f});
    Character& c = CharacterOf(w);
    c.SetUnconscious(true);
    c.SeeDecoy(true);

    for (int i = 0; i < 4; ++i)
        w.root->Evaluate();
    EXPECT_TRUE(r.meter->heard.empty());
    EXPECT_FALSE(c.LookAtTarget());
    EXPECT_TRUE(Walking(w)); // nothing stops the walk it was on
    EXPECT_TRUE(w.timetable->times.empty());

    c.SeeSuspicious(true);
    w.root->Evaluate();
    w.root->Evaluate();
    EXPECT_TRUE(c.LookAtTarget());
    EXPECT_TRUE(w.agent->isStopped());
    EXPECT_TRUE(r.meter->heard.empty());
}

TEST(ReactionTreeTest, OneWatcherLookingAwayStopsTheMeterUntilTheOtherSaysTrueAgain) {
    ReactionScene r;
    WatcherAgent& a = r.Watcher("Student_A", {-2.f, 0.f, 0.f});
    WatcherAgent& b = r.Watcher("Student_B", {2.f, 0.f, 0.f});
    CharacterOf(a).SeeDecoy(true);
    CharacterOf(b).SeeDecoy(true);
    a.root->Evaluate();
    b.root->Evaluate();

    CharacterOf(a).SeeDecoy(false);
    a.root->Evaluate(); // off-beat
    a.root->Evaluate(); // past the last branch
    a.root->Evaluate(); // A's reaction ends
    EXPECT_EQ(r.meter->heard.back(), false);
    EXPECT_TRUE(CharacterOf(b).LookAtTarget()); // B still stares
    b.root->Evaluate();                         // off-beat
    b.root->Evaluate();
    EXPECT_EQ(r.meter->heard, (std::vector<bool>{true, true, false, true}));
}

// --- death ---

TEST(ReactionTreeTest, AWatcherKilledWhileStaringAtACrimeCriesOnceAndFallsSilentForGood) {
    const struct {
        Gender gender;
        const char* cry;
    } cases[] = {{Gender::MALE, "MaleDeathSound"}, {Gender::FEMALE, "FemaleDeathSound"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cry);
        ReactionScene r;
        auto* audio = r.s.tw.Create("AudioManager").AddComponent<AudioManager>();
        for (const char* name : {"MaleDeathSound", "FemaleDeathSound", "AttackSound"}) {
            Sound sound;
            sound.name = name;
            sound.clip = AudioClip::CreateSilent(name, 44100, 1, 2.f);
            audio->sounds.push_back(sound);
        }
        WatcherAgent& w = r.Watcher("Student", {0.f, 0.f, 0.f}, false, c.gender);
        Character& victim = CharacterOf(w);
        victim.SeeSuspicious(true);
        w.root->Evaluate();
        ASSERT_TRUE(w.agent->isStopped());

        victim.OnDieMurder(0);
        r.meter->heard.clear();
        test::LogCapture log;
        for (int i = 0; i < 6; ++i)
            w.root->Evaluate();

        std::vector<std::string> playing;
        for (const Sound& sound : audio->sounds)
            if (sound.source->isPlaying()) playing.push_back(sound.name);
        EXPECT_EQ(playing, std::vector<std::string>{c.cry});
        EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "Play"), 1); // cried once
        EXPECT_FALSE(w.agent->enabled());
        EXPECT_FALSE(w.agent->hasPath());
        EXPECT_EQ(w.die->Evaluate(), NodeState::RUNNING);
        EXPECT_TRUE(w.timetable->times.empty());
        EXPECT_TRUE(r.meter->heard.empty());
    }
}

// --- cadence on the agent's own tree task ---

TEST(ReactionTreeTest, AStareTellsTheMeterEverySecondOfGameTimeAndNotWhilePaused) {
    ReactionScene r;
    WatcherAgent& w = r.Watcher("Student", {0.f, 0.f, 0.f}, true);
    r.s.tw.RunFor(1.5f); // past the random first delay
    CharacterOf(w).SeeDecoy(true);
    r.s.tw.RunFor(4.f);

    auto spacing = [&] {
        const std::vector<float>& t = r.meter->times;
        for (std::size_t i = 1; i < t.size(); ++i)
            EXPECT_NEAR(t[i] - t[i - 1], 1.f, test::TestWorld::kFrame + 1e-4f) << "report " << i;
    };
    EXPECT_GE(r.meter->times.size(), 3u);
    spacing();

    const std::size_t before = r.meter->times.size();
    r.s.tw.world.clock().timeScale = 0.f;
    r.s.tw.RunFor(3.f);
    EXPECT_EQ(r.meter->times.size(), before);

    r.s.tw.world.clock().timeScale = 1.f;
    r.s.tw.RunFor(2.f);
    EXPECT_GE(r.meter->times.size(), before + 2);
    spacing();
    for (bool suspicious : r.meter->heard)
        EXPECT_TRUE(suspicious);
}

} // namespace
} // namespace hp
