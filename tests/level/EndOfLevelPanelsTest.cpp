// The panels at the end of a level and the menu's completion, on the game's own content with the scene
// loader of the start-up scene: each panel's buttons reload the scene or go to the menu (and give a frozen
// level its time scale back), and a complete game opens the ending from the menu.

#include "level/GameCompletionCalculator.h"
#include "level/SceneLoader.h"

#include "core/ObjectPool.h"
#include "persistence/GameData.h"
#include "platform/app/Application.h"
#include "platform/app/SceneManager.h"
#include "platform/object/Scene.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"
#include "platform/packages/ReviewService.h"
#include "ui/AppRating.h"
#include "ui/PanelManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace hp {
namespace {

namespace fs = std::filesystem;

/// The game's content, a data folder of the test's own, and the game started from scene 0 up to the menu
/// with its loading picture gone.
class EndOfLevelPanelsTest : public ::testing::Test {
public:
    void StartGame() {
        std::string leaf = "hallpass-panels-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(leaf.begin(), leaf.end(), '/', '_');
        folder = fs::temp_directory_path() / leaf;
        fs::remove_all(folder);
        Application::SetPersistentDataPath(folder.string());
        ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(0)) << SceneManager::Of(tw.world).lastError();
        ASSERT_TRUE(StepUntil([&] { return Scene() == 1; }));
        tw.RunFor(7.f);
    }
    ~EndOfLevelPanelsTest() override {
        fs::remove_all(folder);
        GameData::Reset();
        Time::SetTimeScale(1.f);
    }

    int Scene() const { return tw.world.activeScene().buildIndex(); }
    template <class F> bool StepUntil(F done) {
        for (int i = 0; i < 900 && !done(); ++i) tw.Step();
        return done();
    }
    void Press(const std::string& path) {
        GameObject* object = tw.world.Find(path);
        ASSERT_NE(object, nullptr) << path;
        object->GetComponent<Button>()->Press();
    }

    /// The lock over the ending's button (found also while hidden).
    GameObject* Lock(const std::string& piece) const {
        GameObject* button = tw.world.Find(piece + "/EndingButton");
        Transform* lock = button ? button->transform().Find("Lock") : nullptr;
        return lock ? &lock->gameObject() : nullptr;
    }

    fs::path folder;
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR}; // before the world, so that it outlives it
    test::TestWorld tw;
};

TEST_F(EndOfLevelPanelsTest, EachPanelButtonReloadsOrGoesToTheMenu) {
    StartGame();
    struct Case {
        const char* panel;
        const char* button;
        bool reloads; ///< else: to the menu
    };
    const Case cases[] = {
        {"VictoryPanel", "NextLevelButton", true}, {"VictoryPanel", "MenuButton", false},
        {"GameIsCompletedPanel", "MenuButton", false}, {"GameOver", "RetryButton", true},
        {"GameOver", "MenuButton", false}, {"GameOverTutorial", "RetryButton", true},
        {"GameOverTutorial", "MenuButton", false}, {"VictoryPanelTutorial", "MenuButton", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + " " + c.button);
        // A scene of the tutorial's index with a panel stack of the one panel.
        SceneLoader::Instance()->LoadSceneByIndex(3);
        ASSERT_TRUE(StepUntil([&] { return Scene() == 3; }));
        tw.RunFor(7.f);
        // The tutorial brings a panel stack of its own; the one panel's stack takes its place.
        if (ObjectPool* own = ObjectPool::Instance()) tw.world.Destroy(own->gameObject());
        tw.Step();
        GameObject& canvas = tw.Create("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& holder = tw.Create("Panels", &canvas.transform());
        holder.AddComponent<ObjectPool>()->templates.emplace_back(c.panel);
        PanelManager* panels = holder.AddComponent<PanelManager>();
        tw.Step();
        panels->ShowPanel(c.panel, PanelShowBehaviour::HIDE_PREVIOUS);
        tw.Step(); // the panel's first frame
        Time::SetTimeScale(0.f); // frozen as after a victory

        Press(std::string("Canvas/Panels/") + c.panel + "/" + c.button);
        ASSERT_TRUE(StepUntil([&] { return !tw.world.Find("Canvas"); })) << "a scene load replaced this one";
        EXPECT_EQ(Scene(), c.reloads ? 3 : 1);
        ASSERT_TRUE(StepUntil([&] { return Time::timeScale() == 1.f; })) << "the load gives the scale back";
    }
}

TEST_F(EndOfLevelPanelsTest, AFullyMarkedGameOpensTheEndingFromTheMenu) {
    // Marks of every site on every level, as the start-up finds them (no save file: memory stays).
    for (int level = 0; level < 10; ++level)
        for (GameData::Flags* marks : {&GameData::level, &GameData::dumpster, &GameData::sewers, &GameData::ground})
            GameData::Set(*marks, level);
    StartGame();
    auto* completion = tw.world.FindObjectOfType<GameCompletionCalculator>();
    ASSERT_NE(completion, nullptr) << "the menu carries the completion";
    const std::string piece = "Menu/CompletionSlot/GameCompletion";
    EXPECT_EQ(tw.world.Find(piece + "/CompletionText")->GetComponent<Text>()->text, "Compete game 100%");
    ASSERT_NE(Lock(piece), nullptr);
    EXPECT_FALSE(Lock(piece)->activeSelf());

    Press(piece + "/EndingButton");
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_EQ(GameData::sceneToLoad, 4);
    tw.Step();
    Press("Menu/Panels/LoadSceneWindow/Window/Load");
    ASSERT_TRUE(StepUntil([&] { return Scene() == 4; }));
}

TEST_F(EndOfLevelPanelsTest, AFreshGameKeepsTheEndingLocked) {
    StartGame();
    const std::string piece = "Menu/CompletionSlot/GameCompletion";
    EXPECT_EQ(tw.world.Find(piece + "/CompletionText")->GetComponent<Text>()->text, "Compete game 0%");
    EXPECT_TRUE(Lock(piece)->activeSelf());
    Press(piece + "/EndingButton");
    tw.Step(5);
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_EQ(Scene(), 1);
}

// The review prompt comes with the start-up scene, prepares its ticket once and stays for the whole run.
TEST_F(EndOfLevelPanelsTest, TheReviewPromptStartsWithTheGameAndStays) {
    auto fake = std::make_unique<FakeReviewService>();
    FakeReviewService* service = fake.get();
    ReviewService::Install(std::move(fake));
    StartGame();
    AppRating* rating = AppRating::Instance();
    ASSERT_NE(rating, nullptr);
    SceneLoader::Instance()->LoadSceneByIndex(3);
    ASSERT_TRUE(StepUntil([&] { return Scene() == 3; }));
    tw.Step();
    EXPECT_EQ(AppRating::Instance(), rating);
    EXPECT_EQ(service->requests, 1);
    EXPECT_TRUE(rating->HasTicket());
    ReviewService::Install(nullptr);
}

} // namespace
} // namespace hp
