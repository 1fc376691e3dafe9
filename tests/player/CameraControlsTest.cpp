// The player's hold on the follow camera: the wheel and a pinch zoom it within its limits, the turn keys
// and a two-finger drag swing it a step at a time, nothing moves while paused, and the choice is kept in
// the settings file for the next camera, of this run or the next.

#include "player/CameraControls.h"

#include "level/LevelSceneFrame.h"
#include "persistence/GameData.h"
#include "platform/input/Input.h"
#include "platform/object/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/time/Time.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace hp {
namespace {

struct Rig {
    Rig() {
        GameObject& player = tw.Create("Player");
        GameObject& camera = tw.Create("Main Camera");
        camera.tag = "MainCamera";
        camera.AddComponent<Camera>();
        follow = camera.AddComponent<CameraFollow>();
        follow->target = &player.transform();
        controls = camera.AddComponent<CameraControls>();
        tw.Step();
    }
    test::TestWorld tw;
    CameraFollow* follow = nullptr;
    CameraControls* controls = nullptr;
};

TEST(CameraControlsTest, TheWheelAPinchTheKeysAndADragZoomAndTurnWithinTheLimits) {
    struct Case {
        const char* what;
        std::function<void(World&)> input;
        float distance, yaw;
    };
    const auto key = [](Key k) {
        return [k](World& w) {
            Input::SetKey(w, k, true);
            Input::SetKey(w, k, false);
        };
    };
    const Case cases[] = {
        {"three notches away from the player: closer", [](World& w) { Input::AddScroll(w, 3.f); }, 10.5f, 0.f},
        {"far too many notches in: the nearest", [](World& w) { Input::AddScroll(w, 40.f); },
         PlayerSettings::kMinCameraDistance, 0.f},
        {"far too many out: the farthest", [](World& w) { Input::AddScroll(w, -40.f); },
         PlayerSettings::kMaxCameraDistance, 0.f},
        {"fingers spread a tenth of the screen: closer", [](World& w) { Input::AddTwoFingerGesture(w, 0.1f, {0.f, 0.f}); },
         12.f, 0.f},
        {"the turn-right key: a step clockwise", key(Key::E), 15.f, 45.f},
        {"the turn-left key: a step back round the circle", key(Key::Q), 15.f, 315.f},
        {"two fingers drag a quarter of the screen to the left", [](World& w) {
             Input::AddTwoFingerGesture(w, 0.f, {-0.25f, 0.f});
         },
         15.f, 45.f},
        {"a small drag turns nothing", [](World& w) { Input::AddTwoFingerGesture(w, 0.f, {0.1f, 0.f}); }, 15.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        test::ScratchDataFolder data{"cameracontrols"};
        rig.tw.Step();
        c.input(rig.tw.world);
        rig.tw.Step(2);
        EXPECT_FLOAT_EQ(rig.follow->distance, c.distance);
        EXPECT_FLOAT_EQ(rig.follow->yaw, c.yaw);
    }
}

TEST(CameraControlsTest, NothingMovesWhilePaused) {
    Rig rig;
    test::ScratchDataFolder data{"cameracontrols-paused"};
    Time::SetTimeScale(0.f);
    Input::AddScroll(rig.tw.world, 3.f);
    Input::SetKey(rig.tw.world, Key::E, true);
    rig.tw.Step(2);
    Input::SetKey(rig.tw.world, Key::E, false);
    EXPECT_FLOAT_EQ(rig.follow->distance, 15.f);
    EXPECT_FLOAT_EQ(rig.follow->yaw, 0.f);
}

TEST(CameraControlsTest, TheChoiceIsKeptInTheSettingsFileForTheNextCamera) {
    test::TestWorld outer; // outlives the folder, which puts the time scale back through the current world
    test::ScratchDataFolder data{"cameracontrols-kept"};
    {
        Rig rig;
        Input::AddScroll(rig.tw.world, -4.f);
        Input::SetKey(rig.tw.world, Key::E, true);
        rig.tw.Step(2);
        EXPECT_FLOAT_EQ(rig.follow->distance, 21.f);
    }
    EXPECT_TRUE(std::filesystem::exists(data.folder / "settings.json"));
    // The next start: the store begins afresh and reads the file, and the level's camera starts there.
    GameData::Reset();
    GameData::LoadSettings();
    Rig next;
    EXPECT_FLOAT_EQ(next.follow->distance, 21.f);
    EXPECT_FLOAT_EQ(next.follow->yaw, 45.f);
    EXPECT_NEAR(glm::distance(next.follow->transform().position(), next.follow->DesiredPosition()), 0.f, 1e-3f)
        << "the camera starts where the player left it";
}

} // namespace
} // namespace hp
