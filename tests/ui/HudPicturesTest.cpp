// The first day's HUD as the player sees it, drawn through OpenGL (under Xvfb; skipped without a display):
// the objective with the markers on the target and the things to fetch, a pick-up's line, the warning
// over a watcher who is about to see a crime, the dismember button beside a body, and the rating panel
// over the victory. Set HALLPASS_SCREENSHOT_DIR to keep the pictures.

#include "core/EventManager.h"
#include "level/LevelSceneFrame.h"
#include "npc/Character.h"
#include "npc/CharacterInterfaces.h"
#include "platform/app/SceneManager.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/object/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UI.h"
#include "player/ActionButtons.h"
#include "player/PlayerController.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"
#include "ui/PanelManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace hp {
namespace {

class HudPicturesTest : public test::GlWindowTest {
protected:
    static void SetUpTestSuite() {
        if (!HasDisplay()) return;
        std::string error;
        window = Window::Open("Hallpass HUD pictures", 1280, 720, error).release();
        if (!window) openError = error;
    }

    void StartDayOne() {
        OpenGl(tw.world);
        if (IsSkipped() || HasFatalFailure()) return;
        EventSystem::Of(tw.world).SetScreenSize(
            Vector2(static_cast<float>(window->width()), static_cast<float>(window->height())));
        GameData::Set(GameData::level, 0);
        GameData::currentLevel = 0;
        ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(2)) << SceneManager::Of(tw.world).lastError();
        tw.RunFor(3.5f);
        player = tw.world.FindObjectOfType<PlayerController>();
        ASSERT_NE(player, nullptr);
        for (Character* c : tw.world.Find("Levels/Level_1")->GetComponentsInChildren<Character>()) {
            if (c->isTarget && !target) target = c;
            if (!c->isTarget && !watcher) watcher = c;
        }
        ASSERT_NE(target, nullptr);
        ASSERT_NE(watcher, nullptr);
    }
    void WalkTo(const Vector3& at) {
        player->transform().SetPosition(at);
        Physics::SyncTransforms();
        tw.Step(3);
    }
    GameObject& Prop(const std::string& name) { return *tw.world.Find("Levels/Level_1/Props/" + name); }
    /// Pixels of `pred` in the picture, which is kept as `name` when asked for.
    int Picture(const char* name, const std::function<bool(int, int, int)>& pred) {
        tw.Step();
        std::vector<std::uint8_t> rgba;
        int width = 0, height = 0;
        EXPECT_TRUE(RenderSystem::Of(tw.world).ReadPixels(rgba, width, height));
        if (const char* dir = std::getenv("HALLPASS_SCREENSHOT_DIR"))
            RenderSystem::Of(tw.world).Screenshot((std::filesystem::path(dir) / name).string());
        int n = 0;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
            if (pred(rgba[i], rgba[i + 1], rgba[i + 2])) ++n;
        return n;
    }
    static bool MarkerRed(int r, int g, int b) { return r > 220 && g > 80 && g < 140 && b > 70 && b < 130; }

    test::ContentRootScope root_{HALLPASS_CONTENT_DIR};
    test::TestWorld tw;
    test::ScratchDataFolder data_{"hud-pictures"};
    PlayerController* player = nullptr;
    Character* target = nullptr;
    Character* watcher = nullptr;
};

TEST_F(HudPicturesTest, TheDayShowsItsObjectiveMarkersFeedbackAndWarnings) {
    StartDayOne();
    if (IsSkipped() || HasFatalFailure()) return;

    // The target where the player stands, and the markers of the day.
    target->GetComponent<NavMeshAgent>()->Warp(player->transform().position() + Vector3(3.f, 0.f, 4.f));
    target->GetComponent<NavMeshAgent>()->ResetPath();
    EXPECT_GT(Picture("hud-day1-objective-and-markers.png", MarkerRed), 50) << "the target's marker";

    // A pick-up's line.
    GameObject& knife = Prop("WeaponPickUp");
    WalkTo(knife.transform().position() + Vector3(0.f, 0.f, 0.3f));
    ASSERT_TRUE(test::TakeOfferedAction(tw, knife));
    const auto toastInk = [](int r, int g, int b) { return r > 235 && g > 220 && b > 150 && b < 200; };
    EXPECT_GT(Picture("hud-pickup-toast.png", toastInk), 50) << "the toast's letters";

    // A watcher staring at a crime it has not yet come close enough to discover.
    watcher->GetComponent<NavMeshAgent>()->Warp(player->transform().position() + Vector3(-3.f, 0.f, 3.f));
    watcher->GetComponent<NavMeshAgent>()->ResetPath();
    watcher->SeeSuspicious(true);
    const auto warningRed = [](int r, int g, int b) { return r > 230 && g > 60 && g < 110 && b > 40 && b < 90; };
    EXPECT_GT(Picture("hud-witness-warning.png", warningRed), 20) << "the red \"!\"";
    watcher->SeeSuspicious(false);
    EventManager::PlayerActSuspicious.Raise(true);
    tw.RunFor(3.f);
    Picture("hud-suspicion-meter.png", MarkerRed);
    EventManager::PlayerActSuspicious.Raise(false);

    // The dismember button beside the body, with the tools in hand.
    GameObject& tools = Prop("ToolsPickUp");
    WalkTo(tools.transform().position() + Vector3(0.f, 0.f, 0.3f));
    ASSERT_TRUE(test::TakeOfferedAction(tw, tools));
    target->GetComponent<NavMeshAgent>()->Warp(player->transform().position() + Vector3(0.8f, 0.f, 0.6f));
    tw.Step(2);
    target->GetComponent<IDeath>()->OnDieMurder(0);
    WalkTo(target->transform().position() - Vector3(0.8f, 0.f, 0.6f));
    tw.RunFor(1.f);
    const DismemberBodyButton* button = DismemberBodyButton::Instance();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->button && button->button->activeInHierarchy()) << "offered beside the body";
    Picture("hud-dismember-beside-body.png", MarkerRed);

    // The game's own rating panel, as a victory shows it on a platform without a store.
    Time::SetTimeScale(0.f);
    PanelManager* panels = tw.world.Find("HUD/Panels")->GetComponent<PanelManager>();
    panels->ShowPanel("VictoryPanel", PanelShowBehaviour::HIDE_PREVIOUS);
    panels->ShowPanel("RatePanel", PanelShowBehaviour::KEEP_PREVIOUS);
    tw.RunFor(1.f); // the window opens on real time
    const auto rateGreen = [](int r, int g, int b) { return r < 90 && g > 120 && g < 160 && b > 70 && b < 110; };
    EXPECT_GT(Picture("hud-rate-panel.png", rateGreen), 200) << "the rate button";
}

} // namespace
} // namespace hp
