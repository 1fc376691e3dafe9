// The scene loader: the loading screen over every change of scene, the percentage, the time scale given
// back when the new scene is there, "MainMusic" and the fades afterwards.

#include "level/SceneLoader.h"

#include "persistence/AudioManager.h"
#include "platform/app/SceneManager.h"
#include "platform/object/Scene.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace hp {
namespace {

TEST(SceneLoaderProgressTest, TheBarIsFullAtNinetyPercentAndTheTextShowsWholePercentages) {
    struct Case {
        float load;
        float shown;
        const char* text;
    };
    const Case cases[] = {
        {0.f, 0.f, "0%"},          {-0.1f, 0.f, "0%"},         {0.45f, 0.5f, "50%"},
        {0.1125f, 0.125f, "12%"},  // 12.5 rounds to the even neighbour
        {0.3375f, 0.375f, "38%"},  // 37.5 likewise, upwards
        {0.9f, 1.f, "100%"},       {0.95f, 1.f, "100%"},       {1.f, 1.f, "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load);
        const float shown = SceneLoader::DisplayedProgress(c.load);
        EXPECT_NEAR(shown, c.shown, 1e-6f);
        EXPECT_EQ(SceneLoader::PercentText(c.shown), c.text);
    }
}

/// A loader with its loading screen, built as the start-up scene has it, over the build list of the
/// scene-manager fixtures (1 is a big scene, 2 a small one), and the sound it plays.
class SceneLoaderTest : public ::testing::Test {
public:
    SceneLoaderTest() {
        SceneManager& scenes = SceneManager::Of(tw.world);
        scenes.SetBuildList({"scenes/manager/first.json", "scenes/manager/big.json", "scenes/manager/second.json"});
        scenes.objectsPerFrame = 4; // a few frames per load, so that the progress shows

        auto* music = tw.Create("Audio").AddComponent<AudioManager>();
        Sound main;
        main.name = "MainMusic";
        main.clip = AudioClip::CreateSilent("MainMusic", 44100, 1, 60.f);
        music->sounds.push_back(main);
        audio = music;

        GameObject& screen = tw.Create("SceneLoader");
        screen.AddComponent<Canvas>();
        GameObject& picture = tw.Create("LoadingPicture", &screen.transform());
        picture.AddComponent<RectTransform>();
        fade = picture.AddComponent<Image>();
        fade->color = {0.2f, 0.3f, 0.4f, 0.f};
        picture.SetActive(false);
        GameObject& bar = tw.Create("ProgressBar", &screen.transform());
        bar.AddComponent<RectTransform>();
        slider = bar.AddComponent<Slider>();
        GameObject& percent = tw.Create("Percent", &bar.transform());
        percent.AddComponent<RectTransform>();
        text = percent.AddComponent<Text>();
        bar.SetActive(false);
        loader = screen.AddComponent<SceneLoader>();
        loader->progressBar = slider;
        loader->progressText = text;
        loader->backgroundFade = fade;
    }
    ~SceneLoaderTest() override { Time::SetTimeScale(1.f); }

    bool MusicPlaying() const { return audio->sounds[0].source && audio->sounds[0].source->isPlaying(); }
    int ActiveBuildIndex() const { return tw.world.activeScene().buildIndex(); }
    bool BarShown() const { return slider->gameObject().activeSelf(); }
    bool PictureShown() const { return fade->gameObject().activeSelf(); }

    test::ContentRootScope root_; // before the world, so that it outlives it
    test::TestWorld tw;
    AudioManager* audio = nullptr;
    SceneLoader* loader = nullptr;
    Slider* slider = nullptr;
    Text* text = nullptr;
    Image* fade = nullptr;
};

TEST_F(SceneLoaderTest, FirstFrameLoadsTheMenuUnderTheLoadingScreenThenFadesItAwayWithTheMusic) {
    std::vector<std::string> texts;
    int frames = 0;
    tw.Step(); // the loader's first frame starts the load of build index 1
    EXPECT_TRUE(BarShown());
    EXPECT_TRUE(PictureShown());
    EXPECT_EQ(fade->color, colors::White) << "opaque white over the change";
    while (ActiveBuildIndex() != 1 && frames++ < 100) {
        if (texts.empty() || texts.back() != text->text) texts.push_back(text->text);
        tw.Step();
    }
    ASSERT_EQ(ActiveBuildIndex(), 1);
    // The loader and its screen survived the load.
    EXPECT_EQ(SceneLoader::Instance(), loader);
    EXPECT_FALSE(BarShown());
    EXPECT_TRUE(PictureShown());
    EXPECT_FALSE(MusicPlaying());

    // Whole percentages up to 100, never backwards.
    ASSERT_GE(texts.size(), 3u);
    int last = -1;
    for (const std::string& t : texts) {
        ASSERT_TRUE(std::regex_match(t, std::regex("[0-9]+%"))) << t;
        const int n = std::stoi(t);
        EXPECT_GE(n, last);
        EXPECT_LE(n, 100);
        last = n;
    }
    EXPECT_EQ(texts.back(), "100%");

    // Held a second, then the music, 2 s more and a fade of 3 s.
    tw.RunFor(0.9f);
    EXPECT_FALSE(MusicPlaying());
    EXPECT_FLOAT_EQ(fade->alpha(), 1.f);
    tw.RunFor(0.2f);
    EXPECT_TRUE(MusicPlaying());
    tw.RunFor(1.8f);
    EXPECT_FLOAT_EQ(fade->alpha(), 1.f);
    tw.RunFor(1.5f);
    EXPECT_GT(fade->alpha(), 0.f);
    EXPECT_LT(fade->alpha(), 1.f);
    EXPECT_TRUE(PictureShown());
    tw.RunFor(1.7f);
    EXPECT_FALSE(PictureShown());
}

// Victory freezes the level; a reload keeps the old scene frozen until the new one is there.
TEST_F(SceneLoaderTest, TheTimeScaleComesBackOnlyWhenTheNewSceneHasLoaded) {
    tw.RunFor(8.f); // the menu, its screen gone
    ASSERT_EQ(ActiveBuildIndex(), 1);
    Time::SetTimeScale(0.f);
    loader->LoadSceneByIndex(2);
    int framesFrozen = 0;
    while (ActiveBuildIndex() != 2 && framesFrozen < 200) {
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.f);
        ++framesFrozen;
        tw.Step();
    }
    EXPECT_GE(framesFrozen, 2);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
    // The fades run on real time: a scene that pauses the game at once is not left under the picture.
    Time::SetTimeScale(0.f);
    tw.RunFor(6.5f);
    EXPECT_FALSE(PictureShown());
}

// A load started while the last one's picture fades out keeps its picture up until it is done.
TEST_F(SceneLoaderTest, ASecondLoadDuringTheFadeKeepsThePictureUp) {
    tw.RunFor(4.f); // the menu is there and its picture fading
    ASSERT_EQ(ActiveBuildIndex(), 1);
    loader->LoadSceneByIndex(2);
    tw.RunFor(2.5f); // past the end of the first fade
    EXPECT_TRUE(PictureShown());
    EXPECT_EQ(ActiveBuildIndex(), 2);
}

TEST_F(SceneLoaderTest, AnIndexOutsideTheBuildListGivesTheScreenBack) {
    tw.RunFor(8.f);
    test::LogCapture log;
    loader->LoadSceneByIndex(7);
    tw.Step();
    EXPECT_TRUE(log.Contains("build index 7"));
    EXPECT_FALSE(BarShown());
    EXPECT_FALSE(PictureShown());
    EXPECT_EQ(ActiveBuildIndex(), 1);
}

/// The message a failed load leaves up, when there is one.
const Text* LoadError(const SceneLoader& loader) {
    for (Transform* child : loader.transform().children())
        if (child->gameObject().name == "LoadError") return child->gameObject().GetComponent<Text>();
    return nullptr;
}

TEST_F(SceneLoaderTest, ABrokenSceneLeavesAMessageOverThePictureThenTheMenuComesBack) {
    SceneManager& scenes = SceneManager::Of(tw.world);
    scenes.SetBuildList({"scenes/manager/first.json", "scenes/manager/big.json", "scenes/manager/broken.json"});
    tw.RunFor(8.f); // the menu, and its fades done
    ASSERT_EQ(ActiveBuildIndex(), 1);
    loader->LoadSceneByIndex(2);
    tw.RunFor(1.f);
    const Text* message = LoadError(*loader);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->gameObject().activeInHierarchy());
    EXPECT_NE(message->text.find(scenes.lastError()), std::string::npos) << message->text;
    EXPECT_NE(message->text.find("broken.json"), std::string::npos);
    EXPECT_TRUE(PictureShown());
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(scenes.failedLoads(), 1);

    Time::SetTimeScale(0.f); // a frozen game does not hold the message
    tw.RunFor(6.f);
    EXPECT_FALSE(message->gameObject().activeInHierarchy()) << "the menu's load took the message away";
    tw.RunFor(8.f);
    EXPECT_EQ(ActiveBuildIndex(), 1);
    EXPECT_FALSE(PictureShown());
    EXPECT_EQ(scenes.failedLoads(), 1);
}

TEST_F(SceneLoaderTest, ABrokenMenuLeavesTheMessageUp) {
    SceneManager& scenes = SceneManager::Of(tw.world);
    scenes.SetBuildList({"scenes/manager/first.json", "scenes/manager/broken.json"});
    tw.RunFor(20.f);
    const Text* message = LoadError(*loader);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->gameObject().activeInHierarchy());
    EXPECT_TRUE(PictureShown());
    EXPECT_EQ(scenes.failedLoads(), 1) << "no second try";
}

} // namespace
} // namespace hp
