#include "level/GameManager.h"

#include "core/EventManager.h"
#include "level/GameCompletionCalculator.h"
#include "level/LevelFlowScene.h"
#include "npc/Character.h"
#include "platform/packages/ReviewService.h"
#include "platform/time/Time.h"
#include "ui/AppRating.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace hp {
namespace {

class GameManagerTest : public test::LevelFlowScene {
public:
    /// A level's objectives with their two labels, after the first frame.
    GameManager& Objectives() {
        GameObject& hud = tw.Create("Hud");
        auto* targetsLabel = tw.Create("TargetsText", &hud.transform()).AddComponent<Text>();
        auto* evidenceLabel = tw.Create("EvidenceText", &hud.transform()).AddComponent<Text>();
        targetsLabel->text = evidenceLabel->text = "from the level";
        GameManager* objectives = tw.Create("GameManager").AddComponent<GameManager>();
        objectives->targetsText = targetsLabel;
        objectives->evidenceText = evidenceLabel;
        return *objectives;
    }
    /// A character of the level; targets announce themselves on their first frame.
    GameObject& Pupil(const char* name, bool target) {
        GameObject& o = tw.Create(name);
        o.AddComponent<Character>()->isTarget = target;
        return o;
    }
    /// The character's own death, which announces it.
    static void Dies(GameObject& pupil, bool murdered) {
        if (murdered)
            pupil.GetComponent<Character>()->OnDieMurder(0);
        else
            pupil.GetComponent<Character>()->OnDieAccident(0);
    }
    static std::string Labels(const GameManager& m) { return m.targetsText->text + " | " + m.evidenceText->text; }
};

// One level played through: every channel moves the counts as it should, and only the last disposal,
// with no target left, wins.
TEST_F(GameManagerTest, CountsFollowTheChannelsAndTheLastDisposalWins) {
    GameManager& objectives = Objectives();
    GameObject& first = Pupil("FirstTarget", true);
    GameObject& second = Pupil("SecondTarget", true);
    GameObject& bystander = Pupil("Bystander", false);
    EXPECT_EQ(Labels(objectives), "from the level | from the level") << "until the first channel";
    tw.Step();
    EXPECT_EQ(Labels(objectives), "Targets: 2 | Evidence left: 0");

    struct Step {
        const char* what;
        std::function<void()> raise;
        const char* labels;
    };
    const Step steps[] = {
        {"a target murdered", [&] { Dies(first, true); }, "Targets: 1 | Evidence left: 1"},
        {"a bystander murdered", [&] { Dies(bystander, true); }, "Targets: 1 | Evidence left: 2"},
        {"a target dead by accident", [&] { Dies(second, false); }, "Targets: 0 | Evidence left: 2"},
        {"a body cut into two bags", [&] { EventManager::BodyDismemberedWithTools.Raise(&first); },
         "Targets: 0 | Evidence left: 3"},
        {"a body dissolved into one barrel", [&] { EventManager::BodyDismemberedWithAcid.Raise(&bystander); },
         "Targets: 0 | Evidence left: 3"},
        {"the first bag", [] { EventManager::DisposeBodyBag.Raise(); }, "Targets: 0 | Evidence left: 2"},
        {"the second bag", [] { EventManager::DisposeBodyBag.Raise(); }, "Targets: 0 | Evidence left: 1"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.raise();
        EXPECT_EQ(Labels(objectives), s.labels);
        EXPECT_TRUE(Showing().empty()) << "no victory before the last piece of evidence";
        EXPECT_EQ(Time::timeScale(), 1.f);
    }
    EventManager::DisposeAcidBarrel.Raise();
    EXPECT_EQ(Labels(objectives), "Targets: 0 | Evidence left: 0") << "the labels are refreshed before victory";
    EXPECT_EQ(Showing(), std::vector<std::string>{"VictoryPanel"});
    EXPECT_TRUE(objectives.dumpster);
    EXPECT_TRUE(objectives.sewers);
    EXPECT_FALSE(objectives.ground);
}

// A murder or a dismemberment never wins; the last target's accident does when no evidence is left, since
// an accident leaves nothing whose disposal could win later. Counts driven below zero show as negative
// and keep the level from being won.
TEST_F(GameManagerTest, AccidentsWinOnlyWithNothingLeftAndNegativeCountsNever) {
    GameManager& objectives = Objectives();
    GameObject& first = Pupil("First", true);
    GameObject& second = Pupil("Second", true);
    GameObject& bystander = Pupil("Bystander", false);
    tw.Step();
    Dies(first, true);
    Dies(second, false);
    EXPECT_EQ(Labels(objectives), "Targets: 0 | Evidence left: 1");
    EXPECT_TRUE(Showing().empty()) << "the first target's body is still lying there";
    EventManager::DisposeBody.Raise();
    EXPECT_EQ(Showing(), std::vector<std::string>{"VictoryPanel"});
    EXPECT_TRUE(objectives.ground);

    // A fresh level: its only target dies by accident, nothing to dispose of.
    GameData::Reset();
    Time::SetTimeScale(1.f);
    while (panels->AnyPanelShowing()) panels->HideLastPanel();
    tw.world.Destroy(objectives.gameObject());
    GameManager& next = Objectives();
    GameObject& only = Pupil("Only", true);
    tw.Step();
    Dies(bystander, false);
    EXPECT_TRUE(Showing().empty()) << "a bystander's accident decides nothing";
    Dies(only, false);
    EXPECT_EQ(Labels(next), "Targets: 0 | Evidence left: 0");
    EXPECT_EQ(Showing(), std::vector<std::string>{"VictoryPanel"});
    EXPECT_EQ(GameData::currentLevel, 1);
    EXPECT_FALSE(next.dumpster || next.sewers || next.ground) << "no site was used";

    // Another: a disposal with nothing counted drives the evidence below zero.
    GameData::Reset();
    Time::SetTimeScale(1.f);
    while (panels->AnyPanelShowing()) panels->HideLastPanel();
    tw.world.Destroy(next.gameObject());
    GameManager& miscounted = Objectives();
    tw.Step();
    EventManager::DisposeBody.Raise();
    EXPECT_EQ(Labels(miscounted), "Targets: 0 | Evidence left: -1");
    EXPECT_TRUE(Showing().empty());
    EXPECT_FALSE(GameData::IsSet(GameData::level, 1));
}

// Victory's steps on a low level, a middle one and the last one: marks, the next level, the panel, the
// music, the stopped clock, the save and the frozen level.
struct VictoryCase {
    int level;
    const char* panel;
    int next;
};
void PrintTo(const VictoryCase& c, std::ostream* os) { *os << "level " << c.level; }
class GameManagerVictoryTest : public GameManagerTest, public ::testing::WithParamInterface<VictoryCase> {};

TEST_P(GameManagerVictoryTest, VictoryMarksUnlocksSavesAndFreezes) {
    const VictoryCase c = GetParam();
    GameData::currentLevel = c.level;
    GameData::Set(GameData::sewers, c.level); // an earlier victory on this level, by the sewers
    GameData::Set(GameData::level, c.level);
    Objectives();
    GameObject& first = Pupil("First", false);
    GameObject& second = Pupil("Second", false);
    tw.Step();
    audio->Play("MainMusic");
    EXPECT_FALSE(Log::Enabled()) << "the level's first frame switches the log off";
    const float clockAtVictory = clock->CurrentTime();

    // Two bystanders: one cut up and put in the dumpster, the other buried.
    EventManager::EnemyKilled.Raise(&first);
    EventManager::EnemyKilled.Raise(&second);
    EventManager::BodyDismemberedWithTools.Raise(&first);
    EventManager::DisposeBodyBag.Raise();
    EventManager::DisposeBodyBag.Raise();
    EXPECT_TRUE(Showing().empty());
    EventManager::DisposeBody.Raise();

    EXPECT_EQ(Showing(), std::vector<std::string>{c.panel});
    EXPECT_EQ(GameData::currentLevel, c.next);
    EXPECT_TRUE(GameData::IsSet(GameData::level, c.next));
    EXPECT_FALSE(GameData::IsSet(GameData::level, c.next + 1));
    EXPECT_TRUE(IsPlaying("VictoryMusic"));
    EXPECT_FALSE(IsPlaying("MainMusic"));
    EXPECT_EQ(Time::timeScale(), 0.f) << "the level stands still behind the panel";

    // The clock was stopped as well: it stays put once the scale is back.
    Time::SetTimeScale(1.f);
    tw.Step(30);
    EXPECT_EQ(clock->CurrentTime(), clockAtVictory);

    // The save holds the marks of this level, the earlier one kept, and the unlock.
    GameData::Reset();
    ASSERT_EQ(GameData::LoadData(), GameData::LoadResult::Loaded);
    EXPECT_TRUE(GameData::IsSet(GameData::dumpster, c.level));
    EXPECT_TRUE(GameData::IsSet(GameData::ground, c.level));
    EXPECT_TRUE(GameData::IsSet(GameData::sewers, c.level)) << "marks are only ever added";
    EXPECT_TRUE(GameData::IsSet(GameData::level, c.next));
    EXPECT_EQ(GameData::dumpster.size(), 12u) << "the saved arrays keep their 12 entries";
    for (int other = 0; other < 12; ++other)
        if (other != c.level) {
            EXPECT_FALSE(GameData::IsSet(GameData::dumpster, other)) << other;
        }
}

INSTANTIATE_TEST_SUITE_P(Levels, GameManagerVictoryTest,
                         ::testing::Values(VictoryCase{0, "VictoryPanel", 1}, VictoryCase{4, "VictoryPanel", 5},
                                           VictoryCase{9, "GameIsCompletedPanel", 9}));

// Every victory asks for the review prompt first.
TEST_F(GameManagerTest, VictoryAsksForTheReviewPrompt) {
    auto fake = std::make_unique<FakeReviewService>();
    FakeReviewService* service = fake.get();
    ReviewService::Install(std::move(fake));
    tw.Create("AppRating").AddComponent<AppRating>();
    Objectives();
    GameObject& victim = Pupil("Victim", false);
    tw.Step(2);
    ASSERT_EQ(service->requests, 1) << "a ticket is prepared on the first frame";

    EventManager::EnemyKilled.Raise(&victim);
    EventManager::DisposeBody.Raise();
    tw.Step(2); // the prompt's task runs at the scale of 0
    EXPECT_EQ(service->launches, 1);
    ReviewService::Install(nullptr);
}

// The whole game: all three sites used on each of the ten levels bring the menu's completion to 100 %.
TEST_F(GameManagerTest, AllSitesOnEveryLevelCompleteTheGame) {
    GameData::Set(GameData::level, 0);
    for (int level = 0; level < 10; ++level) {
        SCOPED_TRACE(level);
        Time::SetTimeScale(1.f); // what the next scene load does
        GameManager& objectives = Objectives();
        GameObject& a = Pupil("A", true);
        GameObject& b = Pupil("B", false);
        GameObject& c = Pupil("C", false);
        tw.Step();
        EventManager::EnemyKilled.Raise(&a);
        EventManager::EnemyKilled.Raise(&b);
        EventManager::EnemyKilled.Raise(&c);
        EventManager::BodyDismemberedWithTools.Raise(&a);
        EventManager::BodyDismemberedWithAcid.Raise(&b);
        EventManager::DisposeBodyBag.Raise();
        EventManager::DisposeBodyBag.Raise();
        EventManager::DisposeAcidBarrel.Raise();
        EventManager::DisposeBody.Raise();
        EXPECT_EQ(Time::timeScale(), 0.f) << "won";
        for (GameObject* o : {&objectives.gameObject(), &a, &b, &c}) tw.world.Destroy(*o);
        while (panels->AnyPanelShowing()) panels->HideLastPanel();
    }
    EXPECT_EQ(GameData::currentLevel, 9);

    GameData::Reset();
    GameData::LoadData();
    auto* completion = tw.Create("Completion").AddComponent<GameCompletionCalculator>();
    tw.Step();
    EXPECT_EQ(completion->Percent(), 100.f);
    EXPECT_TRUE(completion->gameComplete);
}

// The HUD's counters come with their objectives: the template's GameManager writes its own two labels.
TEST_F(GameManagerTest, CountersTemplateWritesItsOwnLabels) {
    GameObject* counters = Template("ObjectiveCounters").Instantiate();
    ASSERT_NE(counters, nullptr);
    tw.Step();
    const Transform& t = counters->transform();
    Text* targetsLabel = t.Find("TargetsText")->gameObject().GetComponent<Text>();
    Text* evidenceLabel = t.Find("EvidenceText")->gameObject().GetComponent<Text>();
    EXPECT_EQ(targetsLabel->text, "Targets: 0");
    EventManager::AddTarget.Raise();
    EventManager::EnemyKilled.Raise(&Pupil("Bystander", false));
    EXPECT_EQ(targetsLabel->text, "Targets: 1");
    EXPECT_EQ(evidenceLabel->text, "Evidence left: 1");

    // Switched off, it hears nothing more.
    counters->GetComponent<GameManager>()->SetEnabled(false);
    EventManager::AddTarget.Raise();
    EXPECT_EQ(targetsLabel->text, "Targets: 1");
}

} // namespace
} // namespace hp
