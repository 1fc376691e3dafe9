// The menu and the levels around it, on the game's own content: the level select's locks and marks, the
// buttons that choose and load, the loading screen, the level manager, start-up to menu to level and the
// level's pause menu, headless.

#include "level/LevelManager.h"
#include "level/SceneLoader.h"

#include "persistence/GameData.h"
#include "platform/app/Application.h"
#include "platform/app/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/object/Scene.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"
#include "ui/HudChecks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace hp {
namespace {

namespace fs = std::filesystem;

/// The game's content, a data folder of the test's own and a store at its start values.
class MenuFlowTest : public ::testing::Test {
public:
    MenuFlowTest() {
        std::string leaf = "hallpass-menu-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(leaf.begin(), leaf.end(), '/', '_');
        folder = fs::temp_directory_path() / leaf;
        fs::remove_all(folder);
        Application::SetPersistentDataPath(folder.string());
        GameData::Reset();
    }
    ~MenuFlowTest() override {
        fs::remove_all(folder);
        GameData::Reset();
        Time::SetTimeScale(1.f);
    }

    SceneManager& Scenes() { return SceneManager::Of(tw.world); }
    GameObject* LevelButton(int level) const {
        Transform* t = tw.world.Find("Menu/LevelSelect")->transform().Find("Level_" + std::to_string(level + 1));
        return t ? &t->gameObject() : nullptr;
    }
    /// Names of the level buttons shown and, for each, its marks shown, as "Level_1:Dumpster,Ground".
    std::vector<std::string> ShownLevels() const {
        std::vector<std::string> shown;
        for (int i = 0; i < 10; ++i) {
            GameObject* button = LevelButton(i);
            if (!button || !button->activeSelf()) continue;
            std::string line = button->name + ":";
            for (const char* mark : {"Dumpster", "Sewers", "Ground"})
                if (button->transform().Find(std::string("Marks/") + mark)->gameObject().activeSelf())
                    line += std::string(line.back() == ':' ? "" : ",") + mark;
            shown.push_back(line);
        }
        return shown;
    }
    /// The panel on show in the menu's stack, or empty.
    std::string TopPanel() const {
        std::string top;
        if (GameObject* pool = tw.world.Find("Menu/Panels"))
            for (Transform* child : pool->transform().children())
                if (child->gameObject().activeSelf()) top = child->gameObject().name;
        return top;
    }
    void Press(const std::string& path) {
        GameObject* object = tw.world.Find(path);
        ASSERT_NE(object, nullptr) << path;
        object->GetComponent<Button>()->Press();
    }
    /// Frames until the active scene is `buildIndex`; false after 10 s.
    bool StepUntilScene(int buildIndex) {
        for (int i = 0; i < 600 && tw.world.activeScene().buildIndex() != buildIndex; ++i)
            tw.Step();
        return tw.world.activeScene().buildIndex() == buildIndex;
    }

    fs::path folder;
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR}; // before the world, so that it outlives it
    test::TestWorld tw;
};

// --- the level select ---

TEST_F(MenuFlowTest, TheLevelSelectShowsUnlockedLevelsOnlyEachWithTheSitesItWasWonWith) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        std::vector<int> unlocked;
        std::vector<int> dumpster, sewers, ground;
        Lines shown;
    };
    const Case cases[] = {
        {"a fresh save: the first level", {0}, {}, {}, {}, {"Level_1:"}},
        {"one victory more reveals the next", {0, 1}, {0}, {}, {}, {"Level_1:Dumpster", "Level_2:"}},
        {"two sites on one level", {0, 1, 2}, {1}, {}, {1}, {"Level_1:", "Level_2:Dumpster,Ground", "Level_3:"}},
        {"every level, every site on the last", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {9}, {9}, {9},
         {"Level_1:", "Level_2:", "Level_3:", "Level_4:", "Level_5:", "Level_6:", "Level_7:", "Level_8:",
          "Level_9:", "Level_10:Dumpster,Sewers,Ground"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameData::Reset();
        for (int i : c.unlocked) GameData::Set(GameData::level, i);
        for (int i : c.dumpster) GameData::Set(GameData::dumpster, i);
        for (int i : c.sewers) GameData::Set(GameData::sewers, i);
        for (int i : c.ground) GameData::Set(GameData::ground, i);
        ASSERT_TRUE(Scenes().LoadScene(1)) << Scenes().lastError();
        tw.Step(); // the buttons' first frame
        EXPECT_EQ(ShownLevels(), c.shown);
    }
}

TEST_F(MenuFlowTest, ALevelButtonOrTheTutorialChoosesWhatTheLoadWindowLoads) {
    for (int i : {0, 1, 2, 3}) GameData::Set(GameData::level, i);
    ASSERT_TRUE(Scenes().LoadScene(1));
    tw.Step();
    Press("Menu/LevelSelect/Level_4");
    EXPECT_EQ(GameData::currentLevel, 3);
    EXPECT_EQ(GameData::sceneToLoad, 2);
    EXPECT_EQ(TopPanel(), "LoadSceneWindow");
    tw.Step(); // the window's first frame: its buttons listen from now on
    Press("Menu/Panels/LoadSceneWindow/Window/Back");
    EXPECT_EQ(TopPanel(), "");

    Press("Menu/Tutorial");
    EXPECT_EQ(GameData::sceneToLoad, 3);
    EXPECT_EQ(GameData::currentLevel, 3) << "the tutorial leaves the level as it was";
    EXPECT_EQ(TopPanel(), "LoadSceneWindow");
    tw.Step();
    // Started on its own, the menu has no scene loader: the load button only clicks.
    Press("Menu/Panels/LoadSceneWindow/Window/Load");
    tw.Step(5);
    EXPECT_EQ(tw.world.activeScene().buildIndex(), 1);
    Press("Menu/Panels/LoadSceneWindow/Window/Back");

    // The other screens of the menu open over it.
    Press("Menu/SettingsButton");
    EXPECT_EQ(TopPanel(), "SettingsPanel");
    tw.Step();
    Press("Menu/Panels/SettingsPanel/Window/Close");
    Press("Menu/ShopSlot/ShopButton");
    EXPECT_EQ(TopPanel(), "ShopPanel");
}

// A locked day is not shown as a button; in its place the menu says which victory opens it. An open
// day's button covers that place: the same rectangle, drawn after it.
TEST_F(MenuFlowTest, LockedDaysSayWhichVictoryOpensThem) {
    GameData::Set(GameData::level, 1);
    ASSERT_TRUE(Scenes().LoadScene(1));
    tw.Step();
    Transform& select = tw.world.Find("Menu/LevelSelect")->transform();
    EXPECT_EQ(select.Find("Locked_1"), nullptr) << "the first day is always open";
    for (int day = 2; day <= 10; ++day) {
        SCOPED_TRACE(day);
        Transform* locked = select.Find("Locked_" + std::to_string(day));
        ASSERT_NE(locked, nullptr);
        EXPECT_TRUE(locked->gameObject().activeInHierarchy());
        EXPECT_EQ(locked->Find("Hint")->gameObject().GetComponent<Text>()->text,
                  "Win day " + std::to_string(day - 1) + " to open");
        GameObject* button = LevelButton(day - 1);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->activeSelf(), day == 2);
        const UiRect under = locked->gameObject().GetComponent<RectTransform>()->screenRect();
        const UiRect over = button->GetComponent<RectTransform>()->screenRect();
        EXPECT_EQ(under.min, over.min);
        EXPECT_EQ(under.max, over.max);
        EXPECT_LT(locked->GetSiblingIndex(), button->transform().GetSiblingIndex())
            << "drawn under the button";
    }
}

// --- start-up to the menu to a level ---

// The loading screen carries the game's title from the first frame of every load, with the bar while
// the scene loads; the title stays on the picture after the bar goes and fades away with it.
TEST_F(MenuFlowTest, TheLoadingScreenShowsTheTitleAndTheBarFromTheFirstFrame) {
    ASSERT_TRUE(Scenes().LoadScene(0)) << Scenes().lastError();
    tw.Step();
    GameObject* picture = tw.world.Find("SceneLoader/LoadingPicture");
    GameObject* title = tw.world.Find("SceneLoader/LoadingPicture/Title");
    GameObject* bar = tw.world.Find("SceneLoader/ProgressBar");
    ASSERT_TRUE(picture && title && bar);
    Image& fade = *picture->GetComponent<Image>();
    Text& name = *title->GetComponent<Text>();
    EXPECT_EQ(name.text, "Hallpass");
    EXPECT_TRUE(title->activeInHierarchy());
    EXPECT_TRUE(bar->activeInHierarchy()) << "the first frame of the load";
    EXPECT_GT(test::Contrast(name.color, fade.color), 7.f) << "dark on the white picture";

    ASSERT_TRUE(StepUntilScene(1));
    EXPECT_FALSE(bar->activeSelf());
    EXPECT_TRUE(title->activeInHierarchy()) << "the picture holds with the title on it";
    EXPECT_FLOAT_EQ(name.alpha(), 1.f);
    tw.RunFor(4.5f); // half way through the fade
    EXPECT_GT(fade.alpha(), 0.f);
    EXPECT_LT(fade.alpha(), 1.f);
    EXPECT_FLOAT_EQ(name.alpha(), fade.alpha()) << "the title fades with the picture";
    tw.RunFor(2.f);
    EXPECT_FALSE(picture->activeSelf());

    // The next load brings it back whole.
    SceneLoader::Instance()->LoadSceneByIndex(3);
    tw.Step();
    EXPECT_TRUE(title->activeInHierarchy());
    EXPECT_TRUE(bar->activeInHierarchy());
    EXPECT_FLOAT_EQ(name.alpha(), 1.f);
    EXPECT_FLOAT_EQ(fade.alpha(), 1.f);
}



TEST_F(MenuFlowTest, StartUpReachesTheMenuAndTheLoadButtonStartsThePickedLevel) {
    ASSERT_TRUE(Scenes().LoadScene(0)) << Scenes().lastError();
    ASSERT_TRUE(StepUntilScene(1));
    // The start-up read (here: made) the save before the menu came.
    EXPECT_EQ(GameData::launchCount, 1);
    EXPECT_TRUE(GameData::SaveDataExists());
    tw.Step();
    EXPECT_EQ(ShownLevels(), (std::vector<std::string>{"Level_1:"}));
    ASSERT_NE(SceneLoader::Instance(), nullptr);

    tw.RunFor(7.f); // the loading picture fades away
    Press("Menu/LevelSelect/Level_1");
    tw.Step();
    Press("Menu/Panels/LoadSceneWindow/Window/Load");
    ASSERT_TRUE(StepUntilScene(2));
    EXPECT_EQ(tw.world.activeScene().name(), "level");
    EXPECT_EQ(tw.world.Find("Menu"), nullptr) << "the menu was unloaded";
    // The persistent parts came along, once each.
    EXPECT_EQ(tw.world.FindObjectsOfType<SceneLoader>().size(), 1u);
    // The level manager starts the picked day 2 s in.
    GameObject* levels = tw.world.Find("Levels");
    ASSERT_NE(levels, nullptr);
    EXPECT_FALSE(levels->transform().Find("Level_1")->gameObject().activeSelf());
    tw.RunFor(2.1f);
    EXPECT_TRUE(levels->transform().Find("Level_1")->gameObject().activeSelf());
    EXPECT_FALSE(levels->transform().Find("Level_2")->gameObject().activeSelf());

    // And back: the loader reloads the level scene on request, and loads the menu by index.
    SceneLoader::Instance()->LoadSceneByIndex(1);
    ASSERT_TRUE(StepUntilScene(1));
    tw.Step();
    EXPECT_EQ(GameData::launchCount, 1) << "the save is read once per start";
}

// The level's pause menu: Escape pauses, "Restart the day" loads the level scene again with the same
// day (the game stays frozen until it is there), and "Quit to menu" goes to the menu through the loader.
TEST_F(MenuFlowTest, ThePauseMenuRestartsTheDayAndQuitsToTheMenu) {
    for (int i : {0, 1, 2}) GameData::Set(GameData::level, i);
    ASSERT_TRUE(Scenes().LoadScene(0)) << Scenes().lastError();
    ASSERT_TRUE(StepUntilScene(1));
    tw.RunFor(7.f);
    Press("Menu/LevelSelect/Level_3");
    tw.Step();
    Press("Menu/Panels/LoadSceneWindow/Window/Load");
    ASSERT_TRUE(StepUntilScene(2));
    tw.RunFor(7.f); // the day has started and the loading picture is gone
    const Scene* first = &tw.world.activeScene();

    test::Tap(tw, Key::Escape);
    EXPECT_EQ(Time::timeScale(), 0.f);
    ASSERT_NE(tw.world.Find("HUD/Panels/PausePanel"), nullptr);
    EXPECT_TRUE(tw.world.Find("HUD/Panels/PausePanel")->activeSelf());
    Press("HUD/Panels/PausePanel/Window/Restart");
    int frozen = 0;
    for (; &tw.world.activeScene() == first && frozen < 600; ++frozen) {
        ASSERT_EQ(Time::timeScale(), 0.f) << "frozen until the day is there again";
        tw.Step();
    }
    ASSERT_NE(&tw.world.activeScene(), first) << "the level scene was loaded again";
    EXPECT_EQ(tw.world.activeScene().buildIndex(), 2);
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_EQ(GameData::currentLevel, 2);
    tw.RunFor(2.5f);
    EXPECT_TRUE(tw.world.Find("Levels")->transform().Find("Level_3")->gameObject().activeSelf())
        << "the same day";

    test::Tap(tw, Key::P);
    EXPECT_EQ(Time::timeScale(), 0.f);
    Press("HUD/Panels/PausePanel/Window/Quit");
    ASSERT_TRUE(StepUntilScene(1));
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_EQ(tw.world.FindObjectsOfType<SceneLoader>().size(), 1u);
}

// --- the level manager ---

TEST(LevelManagerTest, TwoSecondsInTheChosenLevelStarts) {
    struct Case {
        int currentLevel;
        bool loadManualy;
        int manualLevel;
        int started; ///< -1: none
    };
    const Case cases[] = {
        {0, false, 0, 0},
        {5, false, 0, 5}, // victory on level 4 advanced currentLevel: the reload starts level 5
        {2, true, 7, 7},  // the manual level, whatever was picked
        {12, false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentLevel);
        test::TestWorld tw;
        GameData::currentLevel = c.currentLevel;
        auto* manager = tw.Create("LevelManager").AddComponent<LevelManager>();
        manager->loadManualy = c.loadManualy;
        manager->manualLevel = c.manualLevel;
        std::vector<GameObject*> levels;
        for (int i = 0; i < 10; ++i) {
            GameObject& level = tw.Create("Level_" + std::to_string(i));
            level.SetActive(false);
            manager->level.emplace_back(&level);
            levels.push_back(&level);
        }
        test::LogCapture log;
        tw.RunFor(1.95f);
        for (GameObject* level : levels) EXPECT_FALSE(level->activeSelf());
        tw.RunFor(0.1f);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(levels[i]->activeSelf(), i == c.started) << i;
        EXPECT_EQ(log.Count(LogLevel::Error), c.started < 0 ? 1 : 0);
    }
    GameData::currentLevel = 0;
}

} // namespace
} // namespace hp
