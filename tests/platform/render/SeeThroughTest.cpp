// Seeing the player through the school's walls, in the level scene's corridor on the first day, where
// the follow camera looks over the corridor's south wall: the wall is cut where it hides her, the floor,
// the wall behind her and the walls off to the side are not. The OpenGL case draws the picture with her
// and without her and finds her there (set HALLPASS_SCREENSHOT_DIR to keep the pictures as PNGs).

#include "platform/render/SeeThrough.h"

#include "level/LevelSceneFrame.h"
#include "platform/app/SceneManager.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderers.h"
#include "platform/render/detail/Backend.h"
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

/// In the corridor (z 10..14) just north of its south wall, between the cafeteria's door and the lockers.
const Vector3 kBesideTheSouthWall{16.f, 0.f, 10.45f};
/// The wall's face towards the camera.
constexpr float kSouthWallFace = 9.9f;

class CorridorScene {
public:
    /// Loads the first day and puts the player beside the corridor's south wall, the camera on her, the
    /// world frozen so that pictures taken one after the other differ only in what the test changes.
    void Start() {
        ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(2)) << SceneManager::Of(tw.world).lastError();
        tw.RunFor(2.5f, 0.1f);
        player = tw.world.FindObjectOfType<PlayerController>();
        ASSERT_NE(player, nullptr);
        Camera* main = Camera::main();
        ASSERT_NE(main, nullptr);
        follow = main->gameObject().GetComponent<CameraFollow>();
        ASSERT_NE(follow, nullptr);
        player->transform().SetPosition(kBesideTheSouthWall);
        Time::SetTimeScale(0.f);
        follow->SnapToTarget();
        tw.Step();
    }
    Vector3 Eye() const { return Camera::main()->transform().position(); }
    Vector3 Look() const { return player->transform().position() + Vector3(0.f, follow->lookHeight, 0.f); }
    const SeeThroughCut& Cut() { return RenderSystem::Of(tw.world).seeThrough(); }

    test::ContentRootScope root_{HALLPASS_CONTENT_DIR}; // before the world, so that it outlives it
    test::TestWorld tw{11};
    test::ScratchDataFolder data{"seethrough"};
    PlayerController* player = nullptr;
    CameraFollow* follow = nullptr;
};

TEST(SeeThroughTest, TheCorridorsSouthWallIsCutWhereItHidesThePlayerAndNothingElseIs) {
    CorridorScene s;
    RenderSystem::Of(s.tw.world).SetBackend(CreateCountingRenderBackend());
    s.Start();
    if (::testing::Test::HasFatalFailure()) return;

    // The wall does hide her: the line of sight from the camera meets it.
    const Vector3 eye = s.Eye(), look = s.Look();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Linecast(eye, look, hit, LayerMask::GetMask("Wall")));
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->gameObject().name.rfind("Wall_CorridorSouth", 0), 0u) << hit.collider->gameObject().name;

    const SeeThroughCut& cut = s.Cut();
    ASSERT_GE(cut.count, 1);
    const float t = (kSouthWallFace - eye.z) / (look.z - eye.z);
    const Vector3 onTheWall = eye + (look - eye) * t;
    struct Case {
        const char* what;
        Vector3 point;
        bool cut;
    };
    const Vector3 feet = s.player->transform().position();
    for (const Case& c : {Case{"the wall where it hides her", onTheWall, true},
                          Case{"the wall's top above her", {feet.x, 2.9f, kSouthWallFace}, true},
                          Case{"the wall's skirting", {feet.x, 0.2f, kSouthWallFace}, false},
                          Case{"the floor in front of her", feet + Vector3(0.f, 0.01f, -0.5f), false},
                          Case{"her own front", look + Vector3(0.f, 0.f, -0.25f), false},
                          Case{"the corridor's north wall behind her", {feet.x, 1.5f, 13.9f}, false},
                          Case{"the south wall 4 m along", {feet.x - 4.f, 1.5f, kSouthWallFace}, false}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SeeThroughCuts(cut, c.point), c.cut);
    }

    // A camera told not to cut cuts nothing.
    s.follow->seeThrough = false;
    s.tw.Step();
    EXPECT_EQ(s.Cut().count, 0);
}

// --- the picture ---

class SeeThroughGlTest : public test::LandscapeGlWindowTest {
protected:
    static std::vector<std::uint8_t> Picture(World& world, const char* name) {
        std::vector<std::uint8_t> rgba;
        int width = 0, height = 0;
        EXPECT_TRUE(RenderSystem::Of(world).ReadPixels(rgba, width, height));
        if (const char* dir = std::getenv("HALLPASS_SCREENSHOT_DIR"))
            RenderSystem::Of(world).Screenshot((std::filesystem::path(dir) / name).string());
        return rgba;
    }
    /// Pixels within `half` of (x, y from the top) that differ clearly between the two pictures.
    static int Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width,
                         int height, int x, int y, int half) {
        int n = 0;
        for (int py = std::max(y - half, 0); py < std::min(y + half, height); ++py)
            for (int px = std::max(x - half, 0); px < std::min(x + half, width); ++px) {
                const std::size_t i = (static_cast<std::size_t>(py) * width + px) * 4;
                const int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
                if (d > 60) ++n;
            }
        return n;
    }
};

TEST_F(SeeThroughGlTest, ThePlayerBesideTheCorridorsSouthWallShowsThroughIt) {
    CorridorScene s;
    OpenGl(s.tw.world);
    if (IsSkipped() || HasFatalFailure()) return;
    s.Start();
    if (HasFatalFailure()) return;
    // The picture of the school alone: the first day's hint stands in the middle of the screen.
    GameObject* hud = s.tw.world.Find("HUD");
    ASSERT_NE(hud, nullptr);
    hud->SetActive(false);
    const int width = RenderSystem::Of(s.tw.world).screenWidth(), height = RenderSystem::Of(s.tw.world).screenHeight();
    const Vector3 at = Camera::main()->WorldToScreenPoint(s.Look());
    const int x = static_cast<int>(at.x), y = height - static_cast<int>(at.y);
    ASSERT_TRUE(x > 40 && x < width - 40 && y > 40 && y < height - 40) << "she is in the picture";

    std::vector<Renderer*> body = s.player->gameObject().GetComponentsInChildren<Renderer>();
    ASSERT_FALSE(body.empty());
    auto show = [&](bool on) {
        for (Renderer* r : body)
            r->SetEnabled(on);
        s.tw.Step();
    };
    struct Case {
        const char* what;
        bool seeThrough;
        bool seen;
    };
    for (const Case& c : {Case{"without the cut the wall hides her", false, false},
                          Case{"with the cut she shows", true, true}}) {
        SCOPED_TRACE(c.what);
        s.follow->seeThrough = c.seeThrough;
        show(true);
        const std::string name = std::string("corridor-") + (c.seeThrough ? "cut" : "uncut");
        const auto with = Picture(s.tw.world, (name + ".png").c_str());
        show(false);
        const auto without = Picture(s.tw.world, (name + "-empty.png").c_str());
        const int differing = Differing(with, without, width, height, x, y, 40);
        if (c.seen)
            EXPECT_GT(differing, 300) << "her body in the picture";
        else
            EXPECT_LT(differing, 40) << "the wall stands in front of her";
    }
    show(true);
}

} // namespace
} // namespace hp
