// The day's objective on the HUD: the targets still to deal with, counted from the channels, in words
// that fit the count.

#include "ui/ObjectiveLine.h"

#include "core/EventManager.h"
#include "level/LevelSceneFrame.h"
#include "npc/Character.h"
#include "platform/app/SceneManager.h"
#include "platform/content/Template.h"
#include "platform/object/Scene.h"
#include "platform/ui/UI.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

TEST(ObjectiveLineTest, TheLineNamesTheTargetsLeftInTheirNumber) {
    struct Case {
        int left;
        bool announced;
        const char* line;
    };
    const Case cases[] = {
        {0, false, "Deal with the day's targets,\nleave no evidence"},
        {1, true, "Deal with 1 target,\nleave no evidence"},
        {2, true, "Deal with 2 targets,\nleave no evidence"},
        {4, true, "Deal with 4 targets,\nleave no evidence"},
        {0, true, "Targets dealt with:\nleave no evidence"},
        {-1, true, "Targets dealt with:\nleave no evidence"}, // a death counted twice shows no negative count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ObjectiveLine::Objective(c.left, c.announced), c.line);
    }
}

class ObjectiveLineChannelsTest : public ::testing::Test {
public:
    GameObject& Pupil(const char* name, bool target) {
        GameObject& o = tw.Create(name);
        o.AddComponent<Character>()->isTarget = target;
        return o;
    }
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR};
    test::TestWorld tw;
};

// The counters' template brings the line: the targets announce themselves and fall one by one, by murder
// or by accident; a bystander's death changes nothing.
TEST_F(ObjectiveLineChannelsTest, TheCountersLineCountsDownAsTargetsFall) {
    GameObject* counters = Template("ObjectiveCounters").Instantiate();
    ASSERT_NE(counters, nullptr);
    tw.Step();
    Text* line = counters->transform().Find("Objective")->gameObject().GetComponent<Text>();
    EXPECT_EQ(line->text, "Deal with the day's targets,\nleave no evidence");

    GameObject& first = Pupil("First", true);
    GameObject& second = Pupil("Second", true);
    GameObject& bystander = Pupil("Bystander", false);
    struct Step {
        const char* what;
        std::function<void()> raise;
        const char* line;
    };
    const Step steps[] = {
        {"two targets announce",
         [] {
             EventManager::AddTarget.Raise();
             EventManager::AddTarget.Raise();
         },
         "Deal with 2 targets,\nleave no evidence"},
        {"a bystander dies", [&] { EventManager::EnemyKilled.Raise(&bystander); },
         "Deal with 2 targets,\nleave no evidence"},
        {"the first is murdered", [&] { EventManager::EnemyKilled.Raise(&first); },
         "Deal with 1 target,\nleave no evidence"},
        {"the second has an accident", [&] { EventManager::EnemyAccidentDeath.Raise(&second); },
         "Targets dealt with:\nleave no evidence"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.raise();
        EXPECT_EQ(line->text, s.line);
    }

    // Switched off, it hears nothing more.
    counters->GetComponent<ObjectiveLine>()->SetEnabled(false);
    EventManager::AddTarget.Raise();
    EXPECT_EQ(line->text, "Targets dealt with:\nleave no evidence");
}

// In the game's own level scene the line names the first day's targets once the day has started.
TEST_F(ObjectiveLineChannelsTest, TheLevelsLineNamesItsDaysTargets) {
    test::ScratchDataFolder data("objective-line");
    GameData::Set(GameData::level, 0);
    ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(2)) << SceneManager::Of(tw.world).lastError();
    tw.RunFor(2.5f);
    std::vector<Character*> targets;
    for (Character* c : tw.world.FindObjectsOfType<Character>())
        if (c->isTarget) targets.push_back(c);
    ASSERT_FALSE(targets.empty());
    GameObject* line = tw.world.Find("HUD/ObjectiveCounters/Objective");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetComponent<Text>()->text,
              ObjectiveLine::Objective(static_cast<int>(targets.size()), true));
    for (Character* target : targets)
        target->OnDieMurder(0);
    EXPECT_EQ(line->GetComponent<Text>()->text, "Targets dealt with:\nleave no evidence");
}

} // namespace
} // namespace hp
