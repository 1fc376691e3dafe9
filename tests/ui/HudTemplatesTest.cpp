// The HUD pieces as content builds them for the level scenes.

#include "appearance/AppearanceScene.h"
#include "core/EventManager.h"
#include "core/ObjectPool.h"
#include "platform/content/Template.h"
#include "platform/input/Input.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"
#include "ui/HudChecks.h"
#include "ui/PanelManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace hp {
namespace {

/// The game's content, a save folder of the test's own, and a HUD canvas with a panel stack over the
/// given templates, as the level scenes have them.
class HudCanvas {
public:
    // The references need tw to exist before Create is called, which holds because members are
    // built in the order they are declared below. Panels hangs under the canvas, so what it shows
    // is drawn as part of the UI tree.
    explicit HudCanvas(std::vector<Template> templates)
        : canvas(tw.Create("Canvas")), panels(tw.Create("Panels", &canvas.transform())) {
        canvas.AddComponent<Canvas>();
        // The pool has its templates before the PanelManager joins it on the same object, so a
        // panel can be asked for by name from the start.
        panels.AddComponent<ObjectPool>()->templates = std::move(templates);
        manager = panels.AddComponent<PanelManager>();
    }

    // Declared first so that the content root and the save folder are in place before the world is
    // built and are let go after it is destroyed.
    test::ContentRootScope root{HALLPASS_CONTENT_DIR};
    test::SaveFolderScope save;
    test::TestWorld tw;
    // Both objects belong to the world, so these references must not outlive tw.
    GameObject& canvas;
    GameObject& panels;
    PanelManager* manager = nullptr;
};

TEST(HudTemplatesTest, ThePauseButtonPausesBehindItsPanelAndResumeClosesIt) {
    HudCanvas hud({Template("PausePanel")});
    test::TestWorld& tw = hud.tw;
    GameObject& canvas = hud.canvas;
    GameObject& panels = hud.panels;
    PanelManager* manager = hud.manager;
    GameObject* pause = Template("PauseButton").Instantiate(&canvas.transform());
    GameObject* lines = Template("SpeedLines").Instantiate(&canvas.transform());
    ASSERT_TRUE(pause && lines);
    // Buttons listen from their first frame, so a Press before this step would pause nothing.
    tw.Step();

    pause->GetComponent<Button>()->Press();
    EXPECT_EQ(Time::timeScale(), 0.f);
    ASSERT_EQ(manager->GetAmountPanelsInQueue(), 1);
    // The shown panel is created under Panels, and with one panel asked for it is child 0.
    GameObject& panel = panels.transform().GetChild(0)->gameObject();
    // The time scale is 0 by now, so the window has to open on real time; 0.7 s is enough for it
    // to reach full scale.
    tw.RunFor(0.7f);
    EXPECT_EQ(panel.transform().Find("Window")->localScale(), Vector3(1.f)) << "opened over the paused game";
    panel.transform().Find("Window/Resume")->gameObject().GetComponent<Button>()->Press();
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_FALSE(manager->AnyPanelShowing());

    GameObject& effect = lines->transform().Find("Effect")->gameObject();
    EXPECT_FALSE(effect.activeSelf());
    // The argument is the state wanted, and the switch happens inside Raise: no frame is stepped
    // before the check.
    EventManager::EnableSpeedLineEffect.Raise(true);
    EXPECT_TRUE(effect.activeSelf());
    EventManager::EnableSpeedLineEffect.Raise(false);
    EXPECT_FALSE(effect.activeSelf());
}

TEST(HudTemplatesTest, EscapePAndStartOpenAndCloseThePauseMenuAndLeaveOtherPanelsAlone) {
    HudCanvas hud({Template("PausePanel"), Template("SettingsPanel"), Template("LoadSceneWindow")});
    test::TestWorld& tw = hud.tw;
    GameObject& panels = hud.panels;
    PanelManager* manager = hud.manager;
    GameObject* pause = Template("PauseButton").Instantiate(&hud.canvas.transform());
    ASSERT_NE(pause, nullptr);
    tw.Step();
    auto top = [&] { return manager->TopPanelId(); };

    // Without a key, Tap stands for the gamepad's Start, so one loop covers the three inputs.
    const std::pair<const char*, std::optional<Key>> keys[] = {
        {"Escape", Key::Escape}, {"P", Key::P}, {"the gamepad's Start", std::nullopt}};
    for (const auto& [name, key] : keys) {
        SCOPED_TRACE(name);
        test::Tap(tw, key);
        EXPECT_EQ(top(), "PausePanel");
        EXPECT_EQ(manager->GetAmountPanelsInQueue(), 1);
        EXPECT_EQ(Time::timeScale(), 0.f);
        // The same input closes what it opened, which leaves an empty stack and a running clock
        // for the next round.
        test::Tap(tw, key);
        EXPECT_FALSE(manager->AnyPanelShowing());
        EXPECT_EQ(Time::timeScale(), 1.f);
    }

    // The settings open over the pause menu, which the key comes back to before it resumes.
    test::Tap(tw, Key::Escape);
    tw.RunFor(0.7f); // the menu's buttons listen from their first frame
    // Relies on child 0 still being the pause menu after the three rounds above.
    GameObject& menu = panels.transform().GetChild(0)->gameObject();
    menu.transform().Find("Window/Settings")->gameObject().GetComponent<Button>()->Press();
    EXPECT_EQ(top(), "SettingsPanel");
    EXPECT_FALSE(menu.activeSelf()) << "covered";
    // One press goes back one panel: the settings close, the menu under them is shown again, and
    // the clock stays stopped until the menu itself closes.
    test::Tap(tw, Key::Escape);
    EXPECT_EQ(top(), "PausePanel");
    EXPECT_TRUE(menu.activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.f) << "still paused";
    test::Tap(tw, Key::P);
    EXPECT_FALSE(manager->AnyPanelShowing());
    EXPECT_EQ(Time::timeScale(), 1.f);

    // Another panel on show (a victory, a prompt) keeps the keys: no pause menu over it.
    manager->ShowPanel("LoadSceneWindow", PanelShowBehaviour::KEEP_PREVIOUS);
    test::Tap(tw, Key::Escape);
    EXPECT_EQ(top(), "LoadSceneWindow");
    EXPECT_EQ(manager->GetAmountPanelsInQueue(), 1);
    // ShowPanel does not stop the clock by itself, so a time scale of 0 here would mean that the
    // key had paused the game.
    EXPECT_EQ(Time::timeScale(), 1.f);
    // Cleared away first, or this panel alone would keep the menu shut and the next check would
    // prove nothing about the button.
    manager->HideLastPanel();

    // A greyed-out pause button does not pause by key either.
    pause->GetComponent<Button>()->SetInteractable(false);
    test::Tap(tw, Key::Escape);
    EXPECT_FALSE(manager->AnyPanelShowing());
    EXPECT_EQ(Time::timeScale(), 1.f);
}

TEST(HudTemplatesTest, TheRatingPromptsRateButtonMarksTheGameRatedSavesAndCloses) {
    test::ContentRootScope root{HALLPASS_CONTENT_DIR};
    test::SaveFolderScope save;
    test::TestWorld tw;
    GameObject& canvas = tw.Create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& panels = tw.Create("Panels", &canvas.transform());
    panels.AddComponent<ObjectPool>()->templates = {Template("RatePanel")};
    auto* manager = panels.AddComponent<PanelManager>();
    tw.Step();
    manager->ShowPanel("RatePanel", PanelShowBehaviour::KEEP_PREVIOUS);
    tw.RunFor(0.7f);
    // The last address is static and may be left from an earlier test, so it is compared with its
    // value before the press.
    const std::string opened = Application::lastOpenedURL();
    panels.transform().GetChild(0)->Find("Window/Rate")->gameObject().GetComponent<Button>()->Press();
    EXPECT_FALSE(manager->AnyPanelShowing());
    EXPECT_EQ(Application::lastOpenedURL(), opened) << "no store here: nothing opens";
    // Cleared in memory so that the flag can come back only from the save file, which proves that
    // the press wrote it.
    GameData::gameRated = false;
    GameData::LoadData();
    EXPECT_TRUE(GameData::gameRated);
}

} // namespace
} // namespace hp
