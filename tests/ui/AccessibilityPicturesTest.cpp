// The accessibility settings as the player sees them, drawn through OpenGL (under Xvfb; skipped without a
// display): the settings at the largest interface size with the keyboard's focus ringed, the cones in the
// colour-safe palette, and a caption over the level. Set HALLPASS_SCREENSHOT_DIR to keep the pictures.

#include "ui/AccessibilitySettings.h"

#include "appearance/AppearanceScene.h"
#include "level/LevelSceneFrame.h"
#include "persistence/AudioManager.h"
#include "persistence/GameData.h"
#include "platform/app/SceneManager.h"
#include "platform/content/Template.h"
#include "platform/render/RenderSystem.h"
#include "platform/time/Time.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/UI.h"
#include "player/PlayerController.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace hp {
namespace {

// Each test builds a scene, attaches the window's OpenGL to its world, steps it until the change
// has been drawn, then reads the frame back as raw pixels. Two tests judge the picture by counting
// pixels in a colour range, the caption test by the text object itself. The level tests share one
// frozen day, so the world's setup and the window's must both succeed before anything is read.
class AccessibilityPicturesTest : public test::LandscapeGlWindowTest {
protected:
    // Returns the frame as four bytes a pixel and fills in its size. A failed read is recorded but
    // does not stop the test, and a file is written only when the folder variable is set.
    static std::vector<std::uint8_t> Picture(World& world, const char* name, int& width, int& height) {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(RenderSystem::Of(world).ReadPixels(rgba, width, height));
        if (const char* dir = std::getenv("HALLPASS_SCREENSHOT_DIR"))
            RenderSystem::Of(world).Screenshot((std::filesystem::path(dir) / name).string());
        return rgba;
    }
    /// Pixels of the focus ring's yellow.
    static int RingPixels(const std::vector<std::uint8_t>& rgba) {
        int n = 0;
        // The green band separates the ring from white and pure yellow: (255, 210, 40) counts,
        // (255, 255, 40) does not. Alpha is ignored.
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
            if (rgba[i] > 230 && rgba[i + 1] > 190 && rgba[i + 1] < 235 && rgba[i + 2] < 60) ++n;
        return n;
    }
};

TEST_F(AccessibilityPicturesTest, TheSettingsAtTheLargestSizeShowWhichControlHasTheKeyboard) {
    test::ContentRootScope root{HALLPASS_CONTENT_DIR};
    test::SaveFolderScope save;
    test::TestWorld tw;
    OpenGl(tw.world);
    // A skip or fatal failure inside a helper returns only from that helper, so the test has to
    // check and leave by itself.
    if (IsSkipped() || HasFatalFailure()) return;
    const Vector2 screen(static_cast<float>(window->width()), static_cast<float>(window->height()));
    EventSystem::Of(tw.world).SetScreenSize(screen);
    auto* canvas = tw.Create("Canvas").AddComponent<Canvas>();
    canvas->matchWidthOrHeight = 0.5f;
    GameObject* panel = Template("SettingsPanel").Instantiate(&canvas->transform());
    ASSERT_NE(panel, nullptr);
    tw.Step(2);
    panel->transform().Find("Window/UiScale/Slider")->gameObject().GetComponent<Slider>()->SetValue(200.f);
    tw.Step(2);

    int width = 0, height = 0;
    // This picture proves the panel has no colour of its own that would pass for the ring, so
    // pixels counted later come from the focus.
    const auto unfocused = Picture(tw.world, "settings-200.png", width, height);
    EXPECT_EQ(RingPixels(unfocused), 0) << "no ring before a key is pressed";
    Input::SetKey(tw.world, Key::Tab, true);
    Input::SetKey(tw.world, Key::Tab, false);
    tw.Step(2);
    ASSERT_NE(UiNavigation::Of(tw.world).focused(), nullptr);
    const auto focused = Picture(tw.world, "settings-200-focus.png", width, height);
    // Width plus height is half the perimeter: a 300 by 40 widget needs more than 340 ring pixels.
    const UiRect r = UiNavigation::Of(tw.world).focused()->gameObject().GetComponent<RectTransform>()->screenRect();
    // The ring runs round the widget: at least its outline's length in pixels.
    EXPECT_GT(RingPixels(focused), static_cast<int>(r.width() + r.height()));
    EventSystem::Of(tw.world).SetUiScale(1.f);
}

/// The first day, frozen with the player in the yard, seen through the window.
class DayPicture {
public:
    // A failed load returns only from here, so callers check for a fatal failure afterwards.
    void Start() {
        ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(2)) << SceneManager::Of(tw.world).lastError();
        tw.RunFor(3.f, 0.1f);
        // Frozen only after three seconds of play, so that two pictures taken later can be
        // compared pixel by pixel.
        Time::SetTimeScale(0.f);
        tw.Step();
    }
    // Declared before the world, so it is destroyed after it.
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR};
    test::TestWorld tw{5};
    test::ScratchDataFolder data{"accessibility-pictures"};
};

TEST_F(AccessibilityPicturesTest, TheColourSafePaletteRecoloursTheConesInThePicture) {
    DayPicture day;
    OpenGl(day.tw.world);
    if (IsSkipped() || HasFatalFailure()) return;
    day.Start();
    if (HasFatalFailure()) return;
    int width = 0, height = 0;
    const auto standard = Picture(day.tw.world, "cones-standard.png", width, height);
    GameData::settings.palette = ColourPalette::ColourSafe;
    day.tw.Step(2);
    const auto safe = Picture(day.tw.world, "cones-colour-safe.png", width, height);
    int bluer = 0;
    // Blue must rise by more than 25 and red fall by more than 15: (200, 150, 80) turning (90,
    // 150, 200) counts. Both pictures must have the same size, since one index reads both.
    for (std::size_t i = 0; i + 3 < safe.size(); i += 4)
        if (safe[i + 2] > standard[i + 2] + 25 && safe[i] + 15 < standard[i]) ++bluer;
    // One pixel in 400 must change, which is 2304 of a 1280 by 720 picture.
    EXPECT_GT(bluer, width * height / 400) << "the cones on the floor turned from warm to the palette's blue";
}

TEST_F(AccessibilityPicturesTest, ACaptionShowsOverTheLevelWhenADoorOpens) {
    DayPicture day;
    OpenGl(day.tw.world);
    if (IsSkipped() || HasFatalFailure()) return;
    GameData::settings.captions = true;
    day.Start();
    if (HasFatalFailure()) return;
    ASSERT_NE(AudioManager::Instance(), nullptr);
    // Game time is already stopped here, so the caption has to appear without it.
    AudioManager::Instance()->Play("DoorOpenSound");
    day.tw.Step(2);
    GameObject* line = day.tw.world.Find("HUD/Captions/Line");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->activeInHierarchy());
    EXPECT_EQ(line->transform().Find("Text")->gameObject().GetComponent<Text>()->text, "[a door opens]");
    int width = 0, height = 0;
    Picture(day.tw.world, "caption.png", width, height);
}

} // namespace
} // namespace hp
