// Cameras see the left-handed world unmirrored (+X on the right, +Y up), project and unproject
// consistently, and the follow rig keeps its top-down angle while it eases after the player.

#include "RenderFixture.h"

namespace hp {
namespace {

using test::RenderTest;

TEST_F(RenderTest, APointToTheCameraRightShowsOnTheRightOfThePicture) {
    struct Case {
        const char* what;
        Vector3 euler;   ///< camera rotation, degrees
        Vector3 point;   ///< world point
        int side, above; ///< expected: -1 left / below, 0 centre, 1 right / above
    };
    const Case cases[] = {
        {"+X seen looking along +Z", {0, 0, 0}, {2, 0, 10}, 1, 0},
        {"-X seen looking along +Z", {0, 0, 0}, {-2, 0, 10}, -1, 0},
        {"+Y seen looking along +Z", {0, 0, 0}, {0, 2, 10}, 0, 1},
        {"-Z seen looking along +X (yaw 90)", {0, 90, 0}, {10, 0, -2}, 1, 0},
        {"+X seen looking down, +Z up the picture", {90, 0, 0}, {2, -10, 1}, 1, 1},
    };
    // The camera stays at the origin while it turns, so each world point is also its offset from
    // the camera.
    Camera& camera = MakeCamera({0, 0, 0});
    for (const Case& c : cases) {
        camera.transform().SetEulerAngles(c.euler);
        // A mirrored picture could come from either projection matrix, so each case runs through
        // both.
        for (bool ortho : {false, true}) {
            camera.orthographic = ortho;
            const Vector3 v = camera.WorldToViewportPoint(c.point);
            // The middle of the viewport is 0.5 on both axes. Values within 1e-4 of it count as
            // centred, so rounding does not turn a 0 into a side.
            auto sign = [](float f) { return f > 0.5f + 1e-4f ? 1 : f < 0.5f - 1e-4f ? -1 : 0; };
            EXPECT_EQ(sign(v.x), c.side) << c.what << (ortho ? " (orthographic)" : "");
            EXPECT_EQ(sign(v.y), c.above) << c.what << (ortho ? " (orthographic)" : "");
            // The depth is the distance along the view direction, not the straight-line distance.
            // For {2, 0, 10} seen along +Z it is 10, not 10.2, and the orthographic camera must
            // give the same.
            EXPECT_NEAR(v.z,
                        glm::length(c.point) *
                            std::abs(glm::dot(math::Normalized(c.point), camera.transform().forward())),
                        1e-3f);
        }
    }
}

TEST_F(RenderTest, AScreenPointsRayPassesThroughWhatShowsThere) {
    Camera& camera = MakeCamera({3, 8, -6}, {50, 20, 0});
    const Vector3 world(4.f, 0.5f, 2.f);
    const Vector3 screen = camera.WorldToScreenPoint(world);
    EXPECT_GT(screen.x, 0.f);
    EXPECT_LT(screen.x, camera.pixelWidth());
    const Ray ray = camera.ScreenPointToRay(screen);
    // The point of the ray nearest to `world`. The formula holds only if `ray.direction` has
    // length 1, so a direction that is not normalized fails here too.
    const Vector3 along = ray.origin + ray.direction * glm::dot(world - ray.origin, ray.direction);
    EXPECT_LT(glm::length(along - world), 1e-3f);
}

TEST_F(RenderTest, TheProjectionFollowsTheTargetTexturesShape) {
    Camera& camera = MakeCamera({0, 0, 0});
    render().SetScreenSize(1920, 1080);
    EXPECT_FLOAT_EQ(camera.aspect(), 1920.f / 1080.f);
    // From here on the texture's shape replaces that of the screen, which is still 1920 by 1080.
    camera.targetTexture = std::make_shared<RenderTexture>("Square", 256, 256);
    EXPECT_FLOAT_EQ(camera.aspect(), 1.f);
    // A point 45 degrees off to the side sits at the edge of a 90-degree square view.
    camera.fieldOfView = 90.f;
    // Half of 90 degrees is 45, whose tangent is 1. At depth 5 the view therefore reaches 5 to the
    // side, and x = 5 lands on the right edge, 1 in viewport terms.
    EXPECT_NEAR(camera.WorldToViewportPoint({5, 0, 5}).x, 1.f, 1e-4f);
}

// --- follow rig ---

class CameraFollowTest : public RenderTest {
protected:
    // Runs no frame, so a test can still place the player before the rig's first update.
    void SetUp() override {
        RenderTest::SetUp();
        player = &tw.Create("Player").transform();
        camera = &MakeCamera({0, 0, 0});
        rig = camera->gameObject().AddComponent<CameraFollow>();
        rig->target = player;
    }
    Transform* player = nullptr;
    Camera* camera = nullptr;
    CameraFollow* rig = nullptr;
};

TEST_F(CameraFollowTest, StartsBehindAndAboveThePlayerLookingDownAtThePitch) {
    player->SetPosition({5, 0, 5});
    // One frame must be enough: the first update puts the rig straight into place. If it eased
    // from the origin, the distance below would not match yet.
    Frame();
    const Vector3 look = player->position() + Vector3(0, rig->lookHeight, 0);
    EXPECT_NEAR(glm::length(camera->transform().position() - look), rig->distance, 1e-3f);
    const Vector3 f = camera->transform().forward();
    // Looking down makes `f.y` negative, and the sine of the pitch is its size.
    EXPECT_NEAR(glm::degrees(std::asin(-f.y)), rig->pitch, 1e-2f);
    EXPECT_LT(camera->transform().position().z, player->position().z); // behind, with yaw 0
    const Vector3 onScreen = camera->WorldToViewportPoint(look);
    EXPECT_NEAR(onScreen.x, 0.5f, 1e-3f);
    EXPECT_NEAR(onScreen.y, 0.5f, 1e-3f);
}

TEST_F(CameraFollowTest, EasesAfterAMovingPlayerAndHoldsStillWhilePaused) {
    // Uses up the first update, which snaps into place. The move after it is then the first one
    // the rig has to ease.
    Frame();
    player->SetPosition({0, 0, 4});
    Frame();
    // The wanted position moves 4 m with the player. A gap of 0 would mean that the rig jumped,
    // and one of 4 that it did not move.
    const float gapAfterOne = glm::length(camera->transform().position() - rig->DesiredPosition());
    EXPECT_GT(gapAfterOne, 0.f);
    EXPECT_LT(gapAfterOne, 4.f);
    // The player stays in the middle of the picture while the rig catches up.
    EXPECT_NEAR(camera->WorldToViewportPoint(player->position() + Vector3(0, rig->lookHeight, 0)).x, 0.5f,
                1e-3f);

    tw.world.clock().timeScale = 0.f;
    // Taken while the rig is still behind, so it has somewhere to go. The comparison is exact: a
    // paused rig may not creep at all.
    const Vector3 held = camera->transform().position();
    tw.Step(10);
    EXPECT_EQ(camera->transform().position(), held);

    tw.world.clock().timeScale = 1.f;
    tw.RunFor(2.f);
    // Two seconds of running time must bring the rig to within a millimetre, so the pause has not
    // stopped it for good.
    EXPECT_LT(glm::length(camera->transform().position() - rig->DesiredPosition()), 1e-3f);
}

} // namespace
} // namespace hp
