// The game-over view of the level scene: after a discovery the game-over camera looks at the crime and at
// the witness who saw it, both marked on the floor, and keeps them in the picture behind the panel; after
// a general cause (the clock, the suspicion meter) it looks at the player. The OpenGL case draws the view
// and finds both marks in the picture (set HALLPASS_SCREENSHOT_DIR to keep it as a PNG).

#include "level/GameOverManager.h"

#include "core/EventManager.h"
#include "level/LevelSceneFrame.h"
#include "npc/Character.h"
#include "npc/CharacterInterfaces.h"
#include "platform/app/SceneManager.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "player/PlayerController.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace hp {
namespace {

namespace fs = std::filesystem;

/// The first day of the level scene, with a dead target and a student who saw it from a few metres off.
class GameOverViewScene {
public:
    /// Loads the scene and lays out the crime in the yard: the body at `bodyAt`, the witness at `witnessAt`,
    /// the player a step from the body. `frame`: the frame time of the wait for the level (long frames for
    /// a drawn world, which draws every one).
    void Start(const Vector3& bodyAt, const Vector3& witnessAt, float frame = test::TestWorld::kFrame) {
        ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(2)) << SceneManager::Of(tw.world).lastError();
        tw.RunFor(2.5f, frame);
        GameObject* level = tw.world.Find("Levels/Level_1");
        ASSERT_NE(level, nullptr);
        for (Character* c : level->GetComponentsInChildren<Character>()) {
            if (c->isTarget && !victim) victim = c;
            else if (!c->isTarget && !witness && c->gameObject().name.rfind("Student", 0) == 0) witness = c;
        }
        ASSERT_TRUE(victim && witness);
        player = tw.world.FindObjectOfType<PlayerController>();
        pivot = tw.world.Find("GameOverPivot");
        ASSERT_EQ(pivot, nullptr) << "the game-over view is switched off until the game is over";
        manager = GameOverManager::Instance();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->gameOverCameraPivot, nullptr);
        victim->GetComponent<NavMeshAgent>()->Warp(bodyAt);
        witness->GetComponent<NavMeshAgent>()->Warp(witnessAt);
        witness->GetComponent<NavMeshAgent>()->ResetPath();
        player->transform().SetPosition(bodyAt + Vector3(0.f, 0.f, -0.8f));
        tw.Step();
    }
    /// What a watcher does on seeing the murdered body inside its near range.
    void Discover() {
        victim->GetComponent<IDeath>()->OnDieMurder(0);
        witness->CrimeDetectedPlayer(true);
        EventManager::DiscoveredCrimeObject.Raise(&victim->gameObject());
        tw.Step(2);
    }

    GameObject* Pivot() const { return manager->gameOverCameraPivot.get(); }
    Camera* View() const { return Pivot()->GetComponentInChildren<Camera>(); }
    GameObject* Mark(const char* name) const { return &Pivot()->transform().Find(name)->gameObject(); }
    /// In the picture: in front of the camera and inside its frame with a margin.
    static bool InFrame(const Camera& camera, const Vector3& p) {
        const Vector3 v = camera.WorldToViewportPoint(p);
        return v.z > 0.f && v.x > 0.05f && v.x < 0.95f && v.y > 0.05f && v.y < 0.95f;
    }
    float Flat(const Vector3& a, const Vector3& b) const { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

    test::ContentRootScope root_{HALLPASS_CONTENT_DIR}; // before the world, so that it outlives it
    test::TestWorld tw{7};
    test::ScratchDataFolder data{"gameoverview"};
    Character* victim = nullptr;
    Character* witness = nullptr;
    PlayerController* player = nullptr;
    GameObject* pivot = nullptr;
    GameOverManager* manager = nullptr;
};

TEST(GameOverViewTest, ADiscoveryShowsTheCrimeAndTheWitnessMarkedFromAViewOverTheMainCamera) {
    struct Case {
        const char* name;
        Vector3 body, witness;
    };
    // Close by, further off to the side, and straight along the view's heading.
    for (const Case& c : {Case{"close", {40.f, 0.f, -10.f}, {42.f, 0.f, -8.f}},
                          Case{"to the side", {40.f, 0.f, -10.f}, {49.f, 0.f, -10.f}},
                          Case{"ahead", {40.f, 0.f, -16.f}, {40.f, 0.f, -6.f}}}) {
        SCOPED_TRACE(c.name);
        GameOverViewScene s;
        s.Start(c.body, c.witness);
        if (::testing::Test::HasFatalFailure()) return;
        s.Discover();

        ASSERT_TRUE(s.Pivot()->activeInHierarchy());
        Camera* view = s.View();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(Camera::main(), nullptr);
        EXPECT_GT(view->depth, Camera::main()->depth) << "drawn over the player's camera";
        const Vector3 body = s.victim->transform().position(), seenBy = s.witness->transform().position();
        EXPECT_TRUE(GameOverViewScene::InFrame(*view, body)) << "the crime is in the picture";
        EXPECT_TRUE(GameOverViewScene::InFrame(*view, seenBy + Vector3(0.f, 1.6f, 0.f)))
            << "the witness is in the picture, head and feet";
        EXPECT_TRUE(GameOverViewScene::InFrame(*view, seenBy));
        EXPECT_TRUE(s.Mark("Crime")->activeInHierarchy());
        EXPECT_LT(s.Flat(s.Mark("Crime")->transform().position(), body), 0.1f);
        EXPECT_NEAR(s.Mark("Crime")->transform().position().y, 0.f, 0.15f) << "on the floor";
        EXPECT_TRUE(s.Mark("Witness")->activeInHierarchy());
        EXPECT_LT(s.Flat(s.Mark("Witness")->transform().position(), seenBy), 0.1f);

        // Behind the panel, five seconds on, the view still shows both.
        s.tw.RunFor(5.5f);
        EXPECT_TRUE(GameOverViewScene::InFrame(*view, s.witness->transform().position()));
        EXPECT_TRUE(GameOverViewScene::InFrame(*view, body));
    }
}

TEST(GameOverViewTest, AGeneralGameOverShowsThePlayerWithNoMarks) {
    GameOverViewScene s;
    s.Start({40.f, 0.f, -10.f}, {46.f, 0.f, -10.f});
    if (::testing::Test::HasFatalFailure()) return;
    EventManager::CallGameOver.Raise();
    s.tw.Step(2);
    ASSERT_TRUE(s.Pivot()->activeInHierarchy());
    EXPECT_TRUE(GameOverViewScene::InFrame(*s.View(), s.player->transform().position()));
    EXPECT_FALSE(s.Mark("Crime")->activeInHierarchy()) << "nobody saw a crime";
    EXPECT_FALSE(s.Mark("Witness")->activeInHierarchy());
}

// --- the picture ---

class GameOverViewGlTest : public test::LandscapeGlWindowTest {
protected:
    /// Counts the crime ring's red and the witness ring's yellow in the picture (the school has neither),
    /// and keeps the picture as `name` when HALLPASS_SCREENSHOT_DIR names a folder.
    static void CountMarks(World& world, const char* name, int& red, int& yellow, int& pixels) {
        std::vector<std::uint8_t> rgba;
        int width = 0, height = 0;
        ASSERT_TRUE(RenderSystem::Of(world).ReadPixels(rgba, width, height));
        if (const char* dir = std::getenv("HALLPASS_SCREENSHOT_DIR"))
            RenderSystem::Of(world).Screenshot((fs::path(dir) / name).string());
        red = yellow = 0;
        pixels = width * height;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
            const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
            if (r > 170 && g < 100 && b < 100) ++red;
            if (r > 190 && g > 150 && b < 80) ++yellow;
        }
    }
};

TEST_F(GameOverViewGlTest, ThePictureShowsTheCrimeAndTheWitnessMarkedAlsoBehindThePanel) {
    GameOverViewScene s;
    OpenGl(s.tw.world);
    if (IsSkipped() || HasFatalFailure()) return;
    s.Start({40.f, 0.f, -10.f}, {46.f, 0.f, -7.f}, 0.1f);
    if (HasFatalFailure()) return;
    s.Discover();
    s.tw.Step(3);
    int red = 0, yellow = 0, pixels = 1;
    CountMarks(s.tw.world, "game-over-view.png", red, yellow, pixels);
    EXPECT_GT(red, pixels / 2000) << "the crime's ring";
    EXPECT_GT(yellow, pixels / 2000) << "the witness's ring";

    // The panel comes 5 s after the discovery; the picture stays in sight around its title and buttons.
    s.tw.RunFor(5.5f, 0.1f);
    ASSERT_TRUE(s.tw.world.Find("HUD/Panels/GameOver")) << "the game-over panel shows";
    CountMarks(s.tw.world, "game-over-panel.png", red, yellow, pixels);
    EXPECT_GT(red, pixels / 2000) << "the crime's ring behind the panel";
    EXPECT_GT(yellow, pixels / 2000) << "the witness's ring behind the panel";
}

} // namespace
} // namespace hp
