// The OpenGL backend in a real window (under Xvfb, Mesa's llvmpipe): pictures read back from the GPU.
// Skipped without a display.

#include "RenderFixture.h"

#include "GlWindowFixture.h"
#include "platform/render/detail/GlShaders.h"

#include <epoxy/gl.h>

#include <memory>

namespace hp {
namespace {

// Draws small scenes through the OpenGL backend and judges the pixels read back: red counted in
// parts of the picture, brightness compared at projected world points, and the renderer's
// statistics. SetUp puts the test world's renderer on the window shared by the suite; a test then
// makes cameras and shapes, and Draw steps one frame before it reads the picture. Unlit red on the
// camera's blue background keeps shape and background apart whatever the light. The quality level
// is global, so it is set to 1 both before and after each test.
class GlRenderTest : public test::GlWindowTest {
protected:
    void SetUp() override {
        QualitySettings::SetQualityLevel(1);
        OpenGl(tw.world);
        // A skip or fatal failure inside OpenGl leaves only that function, so SetUp has to return
        // by itself before it makes GL calls without a window.
        if (IsSkipped() || HasFatalFailure()) return;
        // Each call returns and clears one error flag, so the loop runs until none is left. Errors
        // from earlier work on the shared window would otherwise fail the check in Draw.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override { QualitySettings::SetQualityLevel(1); }

    RenderSystem& render() { return RenderSystem::Of(tw.world); }

    Camera& MakeCamera(const Vector3& position, const Vector3& lookAt) {
        GameObject& go = tw.Create("Main Camera");
        go.tag = "MainCamera";
        go.transform().SetPosition(position);
        go.transform().LookAt(lookAt);
        auto* c = go.AddComponent<Camera>();
        c->backgroundColor = {0.f, 0.f, 1.f, 1.f};
        return *c;
    }

    MeshRenderer& MakeShape(const Vector3& position, std::shared_ptr<Mesh> mesh,
                            std::shared_ptr<Material> m) {
        GameObject& go = tw.Create("Shape");
        go.transform().SetPosition(position);
        go.AddComponent<MeshFilter>()->mesh = std::move(mesh);
        auto* r = go.AddComponent<MeshRenderer>();
        r->materials = {std::move(m)};
        return *r;
    }

    struct Picture {
        std::vector<std::uint8_t> rgba;
        int width = 0, height = 0;
        /// x from the left, y from the top.
        const std::uint8_t* At(int x, int y) const {
            // Four bytes a pixel and no padding between rows: in a picture 320 wide, pixel (10, 2)
            // starts at byte (2 * 320 + 10) * 4 = 2600.
            return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        }
    };

    // Steps the world first, so scene and quality changes made since the last picture are in this
    // one. A GL error raised by the frame or the read fails the test here.
    Picture Draw() {
        tw.Step();
        Picture p;
        EXPECT_TRUE(render().ReadPixels(p.rgba, p.width, p.height));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return p;
    }

    // Bounds rather than exact values: red may fall to 181, and green and blue may rise to 79,
    // before a pixel stops counting.
    static bool IsRed(const std::uint8_t* px) { return px[0] > 180 && px[1] < 80 && px[2] < 80; }

    test::TestWorld tw;
    std::shared_ptr<Material> red = [] {
        auto m = std::make_shared<Material>("Red", Color(1, 0, 0, 1));
        m->unlit = true;
        return m;
    }();
};

TEST_F(GlRenderTest, TheShadersBuildAsDesktopAndAsPhoneGlsl) {
    for (auto dialect : {detail::ShaderDialect::Desktop330, detail::ShaderDialect::Es300}) {
        for (const auto& sources : {detail::SurfaceShader(dialect), detail::DepthShader(dialect)}) {
            std::string log;
            // Builds four programs in all, two shaders in two dialects. GL ignores the deletion of
            // program 0, so a failed build does not stop the loop.
            const unsigned program = detail::BuildProgram(sources, log);
            EXPECT_NE(program, 0u) << log;
            glDeleteProgram(program);
        }
    }
}

TEST_F(GlRenderTest, ABoxToTheRightShowsOnTheRightAtEveryQualityLevel) {
    MakeCamera({0, 0, 0}, {0, 0, 10});
    // With sides of 1.5 around x = 2 the box starts at x = 1.25, wholly right of the camera's
    // axis. A mirrored picture would put its red on the left.
    MakeShape({2.f, 0.f, 8.f}, MeshBuilder::Box(Vector3(1.5f)), red);
    for (int level = 0; level < QualitySettings::levelCount(); ++level) {
        QualitySettings::SetQualityLevel(level);
        const Picture p = Draw();
        ASSERT_EQ(p.width, window->width());
        int redLeft = 0, redRight = 0, blue = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const std::uint8_t* px = p.At(x, y);
                // The conditional yields one of the two counters itself, and the ++ raises that
                // one.
                if (IsRed(px)) (x < p.width / 2 ? redLeft : redRight)++;
                if (px[2] > 200 && px[0] < 40) ++blue;
            }
        EXPECT_GT(redRight, 100) << "level " << level;
        EXPECT_EQ(redLeft, 0) << "level " << level;
        EXPECT_GT(blue, p.width * p.height / 2) << "level " << level;
        // The box sits on the horizon: as much of it above the middle row as below.
        const int mid = p.height / 2;
        bool above = false, below = false;
        for (int x = p.width / 2; x < p.width; ++x) {
            above |= IsRed(p.At(x, mid - 5));
            below |= IsRed(p.At(x, mid + 5));
        }
        EXPECT_TRUE(above && below) << "level " << level;
    }
}

TEST_F(GlRenderTest, LitFacesShadeByTheirAngleToTheSun) {
    Camera& camera = MakeCamera({3, 3, -3}, {0, 0, 0});
    // This is the way the light travels. Against the reversed direction, (0.2, 1, 0.5) over its
    // length of 1.136, the top's normal gives a cosine of 0.88 and the -Z side's gives -0.44.
    render().settings.lightDirection = math::Normalized(Vector3(-0.2f, -1.f, -0.5f));
    MakeShape({0, 0, 0}, MeshBuilder::Box(Vector3(2.f)), std::make_shared<Material>("White", Color(1.f)));
    const Picture p = Draw();
    auto brightness = [&](const Vector3& world) {
        const Vector3 s = camera.WorldToScreenPoint(world);
        // Screen points count y from the bottom and picture rows count from the top, hence the
        // turn-over. WorldToScreenPoint uses the camera as it is now, so the camera must not move
        // between Draw and this call.
        const std::uint8_t* px = p.At(static_cast<int>(s.x), p.height - 1 - static_cast<int>(s.y));
        return px[0] + px[1] + px[2];
    };
    // The top faces the sun; the side towards -Z is turned away from it (the light travels along -Z).
    EXPECT_GT(brightness({0, 1, 0}), brightness({0, 0, -1}) + 30);
}

TEST_F(GlRenderTest, AtHighQualityAFloatingBoxCastsItsShadowOnTheFloor) {
    Camera& camera = MakeCamera({0, 4, -8}, {0, 0, 0});
    render().settings.lightDirection = {0.f, -1.f, 0.f};
    auto white = std::make_shared<Material>("Floor", Color(1.f));
    MakeShape({0, 0, 0}, MeshBuilder::Plane({20, 20}), white);
    // Under a vertical light the shadow covers x and z from -0.75 to 0.75: the floor's origin is
    // in it and x = 4 is not. The box does not hide the origin from the camera, since the line of
    // sight is at y = 0.375 where it passes the box's front and the underside is at 1.25.
    MakeShape({0, 2, 0}, MeshBuilder::Box(Vector3(1.5f)), white);
    auto floorAt = [&](const Picture& p, const Vector3& world) {
        const Vector3 s = camera.WorldToScreenPoint(world);
        const std::uint8_t* px = p.At(static_cast<int>(s.x), p.height - 1 - static_cast<int>(s.y));
        return px[0] + px[1] + px[2];
    };
    QualitySettings::SetQualityLevel(2);
    const Picture shadowed = Draw();
    EXPECT_GT(render().stats().shadowDrawCalls, 0);
    EXPECT_LT(floorAt(shadowed, {0, 0, 0}) + 60, floorAt(shadowed, {4, 0, 0}));

    QualitySettings::SetQualityLevel(0);
    const Picture plain = Draw();
    // Both points are the same material under the same directional light, so without a shadow they
    // may differ only by a few steps of rounding.
    EXPECT_NEAR(floorAt(plain, {0, 0, 0}), floorAt(plain, {4, 0, 0}), 6);
}

TEST_F(GlRenderTest, TheMinimapCameraDrawsIntoItsTexture) {
    MakeCamera({0, 5, -5}, {0, 0, 0});
    GameObject& mapGo = tw.Create("MiniMap Camera");
    mapGo.transform().SetPosition({0, 20, 0});
    mapGo.transform().SetEulerAngles({90, 0, 0});
    auto* map = mapGo.AddComponent<Camera>();
    map->orthographic = true;
    map->orthographicSize = 5.f;
    map->backgroundColor = {0, 0, 0, 1};
    map->targetTexture = RenderTexture::Create("GlTest_MiniMap", 64, 64);
    MakeShape({3, 0, 0}, MeshBuilder::Box(Vector3(2.f)), red); // to the east: the right of the map

    Draw();
    std::vector<std::uint8_t> texels;
    // Reads the texture itself and not the window. Only the columns are judged, so the order of
    // the rows does not matter to the counts.
    ASSERT_TRUE(render().backend().ReadPixels(*map->targetTexture, texels));
    ASSERT_EQ(texels.size(), 64u * 64u * 4u);
    int redLeft = 0, redRight = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (IsRed(&texels[(y * 64 + x) * 4])) (x < 32 ? redLeft : redRight)++;
    EXPECT_GT(redRight, 50);
    EXPECT_EQ(redLeft, 0);
}

TEST_F(GlRenderTest, ScreenQuadsCoverTheFrameWherePlaced) {
    MakeCamera({0, 0, 0}, {0, 0, 10});
    MakeShape({0.f, 0.f, 5.f}, MeshBuilder::Box(Vector3(3.f)),
              std::make_shared<Material>("White", Color(1.f)));
    auto checker = std::make_shared<Texture>("Checker", 2, 1);
    checker->SetPixel(0, 0, {1, 0, 0, 1});
    checker->SetPixel(1, 0, {0, 1, 0, 1});
    checker->MarkChanged();
    const float w = static_cast<float>(window->width()), h = static_cast<float>(window->height());
    // Over the box in the middle, and a texture in the top-right corner: red left half, green right half.
    render().DrawScreenQuad({{w / 2 - 10, h / 2 - 10}, {w / 2 + 10, h / 2 + 10}, Color(1, 0, 0, 1), nullptr});
    render().DrawScreenQuad({{w - 40, h - 20}, {w, h}, Color(1.f), checker});
    const Picture p = Draw();
    EXPECT_TRUE(IsRed(p.At(p.width / 2, p.height / 2)));
    EXPECT_TRUE(IsRed(p.At(p.width - 30, 5))); // texel centres: a quarter and three quarters across
    const std::uint8_t* green = p.At(p.width - 10, 5);
    EXPECT_TRUE(green[1] > 180 && green[0] < 80) << int(green[0]) << " " << int(green[1]);
}

TEST_F(GlRenderTest, AConeFanRefreshesInTheSameBuffer) {
    // The small z offset keeps LookAt's direction from being exactly vertical. The angles set next
    // replace that rotation with one straight down.
    Camera& camera = MakeCamera({0, 12, 0.01f}, {0, 0, 0});
    camera.transform().SetEulerAngles({90, 0, 0});
    auto fan = MeshBuilder::Fan(60.f, 5.f, 30);
    auto cone = std::make_shared<Material>("Cone", Color(1, 0, 0, 0.9f), BlendMode::Alpha);
    cone->unlit = true;
    MakeShape({0, 0, 0}, fan, cone);
    auto redCount = [&](const Picture& p) {
        int n = 0;
        for (std::size_t i = 0; i < p.rgba.size(); i += 4)
            n += IsRed(&p.rgba[i]);
        return n;
    };
    const int before = redCount(Draw());
    // Taken after the first picture, when the fan's buffer exists, so the comparison at the end
    // counts only allocations made by the refresh.
    const auto allocations = render().stats().bufferAllocations;

    std::vector<Vector3> rays(fan->vertices().begin(), fan->vertices().end());
    // Starts at 1 because vertex 0 is the fan's tip. Halving the others halves the radius, which
    // leaves a quarter of the area, and the vertex count stays the same so the data still fits its
    // buffer.
    for (std::size_t k = 1; k < rays.size(); ++k)
        rays[k] *= 0.5f; // a wall halves the view
    fan->SetVertices(rays);
    fan->RecalculateBounds();
    const int after = redCount(Draw());
    EXPECT_GT(before, 0);
    EXPECT_NEAR(static_cast<float>(after) / before, 0.25f, 0.05f); // area goes with the square
    EXPECT_EQ(render().stats().bufferAllocations, allocations);
}

} // namespace
} // namespace hp
