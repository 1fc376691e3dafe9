// The UI pass through OpenGL in a real window (under Xvfb, Mesa's llvmpipe): a button's label and a
// slider's fill, read back from the screen. Skipped without a display.

#include "RenderFixture.h"

#include "GlWindowFixture.h"
#include "platform/ui/UI.h"

#include <algorithm>

namespace hp {
namespace {

// Draws UI elements through the OpenGL UI pass and checks them by the pixels read back. SetUp puts
// the world's renderer on the shared window, makes the background black, and gives the event
// system and the canvas the window's size. Element then places images from the canvas's lower-left
// corner, and Draw steps one frame before reading, so a test can look up the same coordinates it
// laid out.
class GlUiTest : public test::GlWindowTest {
protected:
    void SetUp() override {
        OpenGl(tw.world);
        // The window is null when the display is missing, so nothing below may run after a skip.
        if (IsSkipped() || HasFatalFailure()) return;
        w = window->width();
        h = window->height();
        render().settings.backgroundColor = {0.f, 0.f, 0.f, 1.f};
        EventSystem::Of(tw.world).SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
        canvas = tw.Create("Canvas").AddComponent<Canvas>();
        canvas->referenceResolution = {static_cast<float>(w), static_cast<float>(h)}; // a unit is a pixel
    }

    RenderSystem& render() { return RenderSystem::Of(tw.world); }

    Image& Element(const char* name, Vector2 centre, Vector2 size, const Color& color,
                   Transform* parent = nullptr) {
        GameObject& go = tw.Create(name, parent ? parent : &canvas->transform());
        auto* rt = go.AddComponent<RectTransform>();
        // Both anchors at (0, 0) pin the element to its parent's lower-left corner: centre is
        // measured from there, and sizeDelta is the whole size.
        rt->anchorMin = rt->anchorMax = Vector2(0.f);
        rt->anchoredPosition = centre;
        rt->sizeDelta = size;
        auto* image = go.AddComponent<Image>();
        image->color = color;
        return *image;
    }

    /// The frame's pixels; At takes y from the bottom, as the UI counts.
    struct Picture {
        std::vector<std::uint8_t> rgba;
        int width = 0, height = 0;
        const std::uint8_t* At(int x, int y) const {
            // Rows are stored from the top, so y is turned over: in a picture 240 high, y = 170 is
            // row 69.
            return &rgba[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
        }
    };
    Picture Draw() {
        tw.Step();
        Picture p;
        EXPECT_TRUE(render().ReadPixels(p.rgba, p.width, p.height));
        return p;
    }

    test::TestWorld tw;
    Canvas* canvas = nullptr;
    int w = 0, h = 0;
};

TEST_F(GlUiTest, AButtonShowsItsLabelInItsMiddle) {
    Image& face = Element("Button", {100, 170}, {160, 70}, {0.f, 0.f, 0.6f, 1.f});
    face.gameObject().AddComponent<Button>();
    GameObject& label = tw.Create("Label", &face.transform());
    label.AddComponent<RectTransform>()->Stretch();
    auto* text = label.AddComponent<Text>();
    text->text = "OK";
    text->fontSize = 40;
    text->alignment = TextAnchor::MiddleCenter;

    const Picture p = Draw();
    ASSERT_EQ(p.width, w);
    // The minima start at the far edge and the maxima at 0, so the first bright pixel replaces
    // them and the four end as the box around the letters.
    int bright = 0, minX = w, maxX = 0, minY = h, maxY = 0, blue = 0;
    // Exactly the button's area: 160 by 70 around (100, 170) is x from 20 to 180 and y from 135 to
    // 205.
    for (int y = 135; y < 205; ++y)
        for (int x = 20; x < 180; ++x) {
            const std::uint8_t* px = p.At(x, y);
            if (px[0] > 200 && px[1] > 200 && px[2] > 200) {
                ++bright;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            } else if (px[2] > 130 && px[0] < 30) {
                ++blue;
            }
        }
    EXPECT_GT(bright, 150) << "the label's letters";
    EXPECT_GT(blue, 160 * 70 / 2) << "the button's face around them";
    EXPECT_NEAR((minX + maxX) * 0.5f, 100.f, 4.f);
    EXPECT_NEAR((minY + maxY) * 0.5f, 170.f, 4.f);
    EXPECT_GT(maxX - minX, 30) << "two letters of 40 px";
    EXPECT_LT(maxY - minY, 40);
    const std::uint8_t* outside = p.At(100, 120);
    EXPECT_LT(outside[0] + outside[1] + outside[2], 30) << "the background below the button";
}

TEST_F(GlUiTest, ASliderShowsItsFillUpToItsValue) {
    Image& track = Element("Volume", {160, 60}, {200, 30}, {0.3f, 0.3f, 0.3f, 1.f});
    track.gameObject().AddComponent<Slider>()->SetValue(0.5f);

    const Picture p = Draw();
    // The track runs from x = 60 to 260, so the value 0.5 lies at x = 160: the first sample is
    // before it, the second past it and the third on it.
    const std::uint8_t* filled = p.At(60 + 50, 60); // a quarter along
    const std::uint8_t* empty = p.At(60 + 170, 60); // 85 % along
    const std::uint8_t* handle = p.At(160, 60);
    EXPECT_TRUE(filled[2] > 200 && filled[0] < 120)
        << int(filled[0]) << " " << int(filled[1]) << " " << int(filled[2]);
    // The unfilled track keeps its own grey, 0.3 * 255, or about 77.
    EXPECT_TRUE(std::abs(empty[0] - 77) < 12 && std::abs(empty[2] - 77) < 12)
        << int(empty[0]) << " " << int(empty[2]);
    EXPECT_GT(std::min({handle[0], handle[1], handle[2]}), 230) << "the white handle at the value";
}

} // namespace
} // namespace hp
