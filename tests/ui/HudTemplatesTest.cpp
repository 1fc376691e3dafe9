// The HUD pieces as content builds them for the level scenes.

#include "appearance/AppearanceScene.h"
#include "core/EventManager.h"
#include "core/ObjectPool.h"
#include "platform/content/Template.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"
#include "ui/PanelManager.h"

#include <gtest/gtest.h>

namespace hp {
namespace {

TEST(HudTemplatesTest, ThePauseButtonPausesBehindItsPanelAndResumeClosesIt) {
    test::ContentRootScope root{HALLPASS_CONTENT_DIR};
    test::SaveFolderScope save;
    test::TestWorld tw;
    GameObject& canvas = tw.Create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& panels = tw.Create("Panels", &canvas.transform());
    panels.AddComponent<ObjectPool>()->templates = {Template("PausePanel")};
    auto* manager = panels.AddComponent<PanelManager>();
    GameObject* pause = Template("PauseButton").Instantiate(&canvas.transform());
    GameObject* lines = Template("SpeedLines").Instantiate(&canvas.transform());
    ASSERT_TRUE(pause && lines);
    tw.Step();

    pause->GetComponent<Button>()->Press();
    EXPECT_EQ(Time::timeScale(), 0.f);
    ASSERT_EQ(manager->GetAmountPanelsInQueue(), 1);
    GameObject& panel = panels.transform().GetChild(0)->gameObject();
    tw.RunFor(0.7f);
    EXPECT_EQ(panel.transform().Find("Window")->localScale(), Vector3(1.f)) << "opened over the paused game";
    panel.transform().Find("Window/Resume")->gameObject().GetComponent<Button>()->Press();
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_FALSE(manager->AnyPanelShowing());

    GameObject& effect = lines->transform().Find("Effect")->gameObject();
    EXPECT_FALSE(effect.activeSelf());
    EventManager::EnableSpeedLineEffect.Raise(true);
    EXPECT_TRUE(effect.activeSelf());
    EventManager::EnableSpeedLineEffect.Raise(false);
    EXPECT_FALSE(effect.activeSelf());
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
    const std::string opened = Application::lastOpenedURL();
    panels.transform().GetChild(0)->Find("Window/Rate")->gameObject().GetComponent<Button>()->Press();
    EXPECT_FALSE(manager->AnyPanelShowing());
    EXPECT_EQ(Application::lastOpenedURL(), opened) << "no store here: nothing opens";
    GameData::gameRated = false;
    GameData::LoadData();
    EXPECT_TRUE(GameData::gameRated);
}

} // namespace
} // namespace hp
