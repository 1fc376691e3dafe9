// The objectives and game over in the game's own level scene: the level's targets announce themselves to
// the HUD's counters, and the end of a level shows its panel from the scene's own stack.

#include "level/GameManager.h"
#include "level/GameOverManager.h"

#include "core/EventManager.h"
#include "npc/Character.h"
#include "persistence/GameData.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/SceneManager.h"
#include "platform/object/Scene.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace hp {
namespace {

namespace fs = std::filesystem;

/// The level scene loaded on its own with the first level picked, 2.5 s in (the level starts at 2 s).
class LevelSceneObjectivesTest : public ::testing::Test {
public:
    LevelSceneObjectivesTest() {
        std::string leaf = "hallpass-levelscene-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = fs::temp_directory_path() / leaf;
        fs::remove_all(folder);
        Application::SetPersistentDataPath(folder.string());
        GameData::Reset();
        GameData::Set(GameData::level, 0);
    }
    ~LevelSceneObjectivesTest() override {
        fs::remove_all(folder);
        GameData::Reset();
        Time::SetTimeScale(1.f);
        Log::SetEnabled(true);
    }
    void StartLevel() {
        ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(2)) << SceneManager::Of(tw.world).lastError();
        tw.RunFor(2.5f);
    }
    std::string Label(const char* name) const {
        GameObject* o = tw.world.Find(std::string("HUD/ObjectiveCounters/") + name);
        return o ? o->GetComponent<Text>()->text : "(no label)";
    }
    /// Ids of the panels showing in the level's stack.
    std::vector<std::string> Showing() const {
        std::vector<std::string> ids;
        if (GameObject* pool = tw.world.Find("HUD/Panels"))
            for (Transform* child : pool->transform().children())
                if (child->gameObject().activeSelf()) ids.push_back(child->gameObject().name);
        return ids;
    }
    std::vector<Character*> Targets() const {
        std::vector<Character*> targets;
        for (Character* c : tw.world.FindObjectsOfType<Character>())
            if (c->isTarget) targets.push_back(c);
        return targets;
    }

    fs::path folder;
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR}; // before the world, so that it outlives it
    test::TestWorld tw;
};

// The first level played to its end by the channels its parts raise: the targets counted from their own
// announcements, each murdered and buried, and the last burial wins the level from the level's own panel.
TEST_F(LevelSceneObjectivesTest, TheFirstLevelsTargetsAreCountedAndTheirBurialsWinIt) {
    StartLevel();
    const std::vector<Character*> targets = Targets();
    ASSERT_FALSE(targets.empty()) << "the first level has targets";
    const int count = static_cast<int>(targets.size());
    EXPECT_EQ(Label("TargetsText"), "Targets: " + std::to_string(count));
    EXPECT_EQ(Label("EvidenceText"), "Evidence left: 0");
    EXPECT_FALSE(Log::Enabled()) << "the level switched the log off";

    for (Character* target : targets) target->OnDieMurder(0);
    EXPECT_EQ(Label("TargetsText"), "Targets: 0");
    EXPECT_EQ(Label("EvidenceText"), "Evidence left: " + std::to_string(count));
    for (int body = 0; body < count; ++body) {
        EXPECT_TRUE(Showing().empty());
        EventManager::DisposeBody.Raise();
    }
    EXPECT_EQ(Showing(), std::vector<std::string>{"VictoryPanel"});
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_EQ(GameData::currentLevel, 1);
    EXPECT_TRUE(GameData::IsSet(GameData::level, 1));
    EXPECT_TRUE(GameData::IsSet(GameData::ground, 0));
    EXPECT_TRUE(GameData::SaveDataExists());
}

// The end of the day in the level: the game-over camera goes to the player and the level's panel shows.
TEST_F(LevelSceneObjectivesTest, TheEndOfTheDayShowsTheLevelsGameOverPanel) {
    StartLevel();
    GameObject* player = tw.world.Find("Player");
    ASSERT_NE(player, nullptr);
    EventManager::CallGameOver.Raise();
    EXPECT_EQ(Showing(), std::vector<std::string>{"GameOver"});
    GameObject* pivot = tw.world.Find("GameOverPivot");
    ASSERT_NE(pivot, nullptr);
    EXPECT_LT(glm::distance(pivot->transform().position(), player->transform().position()), 1e-4f);
    ASSERT_NE(GameOverManager::Instance(), nullptr);
    EXPECT_TRUE(GameOverManager::Instance()->isActivated);
}

} // namespace
} // namespace hp
