// The UI pass on a recording backend: what it draws (read back from the screen-quad mesh the backend was
// handed), in what order, in how many draw calls, and that a steady frame bakes and uploads nothing new.

#include "RenderFixture.h"

#include "platform/render/UiRenderer.h"
#include "platform/ui/UI.h"

#include <functional>
#include <map>
#include <string>

namespace hp {
namespace {

// Fixture for the UI pass tests. A test builds objects under canvas, runs Frame(), then reads the
// result back through Quads() and UiDrawCalls(), which look at what the backend recorded rather
// than at the renderer's own state. With the UI screen and the render screen both at 1920 x 1080,
// the numbers given to Element can be compared directly with quad corners.
class UiRenderTest : public test::RenderTest {
protected:
    // One drawn rectangle in render pixels, y upwards. It is rebuilt from two opposite corners and
    // carries the colour of its first vertex, so a gradient across a quad would go unnoticed here.
    struct Quad {
        Vector2 min, max;
        Color color;
        Vector2 uvMin, uvMax;
        Vector2 centre() const { return (min + max) * 0.5f; }
        Vector2 size() const { return max - min; }
        // Half-open, so a point on the edge shared by two adjoining quads belongs to one of them,
        // not both.
        bool Contains(Vector2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
    };

    void SetUp() override {
        RenderTest::SetUp();
        render().SetScreenSize(1920, 1080); // the UI's default screen: one UI pixel is one render pixel
        canvas = MakeCanvas(0);
    }

    Canvas* MakeCanvas(int sortingOrder) {
        auto* c = tw.Create("Canvas").AddComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }

    // Both anchors sit on the parent's bottom-left corner, so the position is measured from there
    // and sizeDelta is the full size rather than a difference from the parent's. Centre {500, 500}
    // with size {200, 100} covers {400, 450} to {600, 550}.
    RectTransform& Place(GameObject& go, Vector2 centre, Vector2 size) {
        auto* rt = go.AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = Vector2(0.f);
        rt->anchoredPosition = centre;
        rt->sizeDelta = size;
        return *rt;
    }

    /// An image `size` canvas units large, centred at `centre` from its parent's bottom-left corner.
    Image& Element(const char* name, Vector2 centre, Vector2 size, const Color& color = colors::White,
                   Transform* parent = nullptr) {
        // A null parent means the fixture's canvas, which SetUp must have made by then. Siblings
        // are drawn in the order they are created, so the order of Element calls in a test is part
        // of what it checks.
        GameObject& go = tw.Create(name, parent ? parent : &canvas->transform());
        Place(go, centre, size);
        auto* image = go.AddComponent<Image>();
        image->color = color;
        return *image;
    }

    // The text's rectangle stretches over its parent, so alignment is relative to the parent's
    // box. It is no raycast target: a press on a button's caption has to reach the button
    // underneath.
    Text& Label(const char* text, Transform& parent, int fontSize = 32,
                TextAnchor alignment = TextAnchor::MiddleCenter) {
        GameObject& go = tw.Create("Label", &parent);
        go.AddComponent<RectTransform>()->Stretch();
        auto* t = go.AddComponent<Text>();
        t->text = text;
        t->fontSize = fontSize;
        t->alignment = alignment;
        t->raycastTarget = false;
        return *t;
    }

    /// The quads of the last frame's overlay, in drawing order.
    std::vector<Quad> Quads() const {
        std::vector<Quad> out;
        for (const DrawItem& d : recorder->draws) {
            // The recorder holds the draws of world geometry too; the mesh name tells the
            // overlay's draws from them.
            if (d.mesh->name != "ScreenQuads") continue;
            // A quad takes six indices and four vertices, so a range of indices converts to a
            // range of quads: indexStart 12 with indexCount 18 gives quads 2, 3 and 4, whose
            // vertices begin at 8, 12 and 16. This holds as long as the mesh stores its quads one
            // after another in index order.
            for (std::uint32_t k = d.indexStart / 6; k < (d.indexStart + d.indexCount) / 6; ++k) {
                // Vertices 4k and 4k + 2 are diagonal corners, taken as the minimum and the
                // maximum. The tests on exact corners would fail if the winding started at another
                // corner.
                const Vector3& a = d.mesh->vertices()[4 * k];
                const Vector3& b = d.mesh->vertices()[4 * k + 2];
                out.push_back({{a.x, a.y},
                               {b.x, b.y},
                               d.mesh->colors()[4 * k],
                               d.mesh->uv()[4 * k],
                               d.mesh->uv()[4 * k + 2]});
            }
        }
        return out;
    }
    // Counts draws, not quads: a run of quads that share a texture goes out as one item, so this
    // is the measure of batching.
    int UiDrawCalls() const {
        int n = 0;
        for (const DrawItem& d : recorder->draws)
            n += d.mesh->name == "ScreenQuads";
        return n;
    }
    UiRenderer& ui() { return render().ui(); }

    Canvas* canvas = nullptr;
    ScriptedPointer pointer{tw.world, kMousePointerId};
};

// Compares by component with a tolerance in the unit of the values, pixels for corners and 0 to 1
// for texture coordinates. The label tells which check failed when the helper is called in a loop.
void ExpectVec(Vector2 actual, Vector2 expected, float eps, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, eps) << what;
    EXPECT_NEAR(actual.y, expected.y, eps) << what;
}

// --- order ---

TEST_F(UiRenderTest, WhatIsDrawnOnTopAnywhereIsWhatThePointerHits) {
    // Canvases out of creation order, one tie broken by enabling order, nested children and siblings, a
    // canvas nested in another (no order of its own), and objects that are neither drawn nor hit.
    Canvas* top = MakeCanvas(2);
    Canvas* mid = MakeCanvas(1);
    Canvas* midLater = MakeCanvas(1);
    std::map<GameObject*, Color> colourOf;
    int next = 0;
    // Gives each image a colour of its own, which is how a quad is matched to its object later.
    // The steps of 1/16 are exact in a float, so the colours can be compared with ==.
    auto add = [&](const char* name, Vector2 c, Vector2 s, Transform* parent) -> Image& {
        const float k = static_cast<float>(++next) / 16.f;
        Image& image = Element(name, c, s, Color(k, 1.f - k, 0.5f, 1.f), parent);
        colourOf[&image.gameObject()] = image.color;
        return image;
    };
    Image& back = add("Back", {600, 400}, {800, 600}, nullptr);
    Image& child = add("Child", {300, 300}, {300, 300}, &back.transform());
    add("GrandChild", {250, 250}, {200, 200}, &child.transform());
    add("Side", {700, 500}, {400, 300}, nullptr);
    GameObject& nested = tw.Create("Nested", &canvas->transform());
    // An order of 50 would lift this canvas above the one of order 2 if it counted. The nested
    // canvas is expected to keep its place among its parent's children instead.
    nested.AddComponent<Canvas>()->sortingOrder = 50;
    add("InNested", {500, 300}, {200, 200}, &nested.transform());
    add("OnTop", {900, 300}, {300, 300}, &top->transform());
    add("OnMid", {1000, 500}, {400, 400}, &mid->transform());
    add("OnMidLater", {1100, 600}, {300, 300}, &midLater->transform());
    add("Hidden", {400, 400}, {500, 500}, nullptr).gameObject().SetActive(false);
    add("Disabled", {400, 400}, {500, 500}, nullptr).SetEnabled(false);

    Frame();
    const std::vector<Quad> quads = Quads();
    // Ten images were added; the hidden one and the disabled one must leave no quad, which makes
    // eight.
    ASSERT_EQ(quads.size(), colourOf.size() - 2);
    EventSystem& events = EventSystem::Of(tw.world);
    int covered = 0;
    // The grid starts on half pixels and moves in whole ones, so no sample lies on an edge, where
    // drawing and hit testing could round differently. It gives 66 columns by 47 rows.
    for (float x = 13.5f; x < 1920.f; x += 29.f)
        for (float y = 11.5f; y < 1080.f; y += 23.f) {
            const Vector2 p(x, y);
            const Quad* drawnOnTop = nullptr;
            // The loop doesn't stop at the first match: later quads are painted over earlier ones,
            // so the last one holding the point is what the player sees.
            for (const Quad& q : quads)
                if (q.Contains(p)) drawnOnTop = &q;
            GameObject* hit = events.Raycast(p);
            if (!drawnOnTop) {
                EXPECT_EQ(hit, nullptr) << x << "," << y;
                continue;
            }
            ++covered;
            ASSERT_NE(hit, nullptr) << x << "," << y;
            EXPECT_EQ(colourOf[hit], drawnOnTop->color) << hit->name << " at " << x << "," << y;
        }
    // Guards against an empty pass: were nothing drawn or hit, the checks above would agree at
    // every point and prove nothing.
    EXPECT_GT(covered, 500);
}

// --- draw calls ---

TEST_F(UiRenderTest, ASmallMenuIsOneDrawCallAndAMapImageSplitsTheRun) {
    MakeCamera({0, 0, -10});
    Image& panel = Element("Panel", {960, 540}, {800, 700}, {0.1f, 0.1f, 0.2f, 0.9f});
    panel.sprite = "RoundedRect";
    Label("Hallpass", panel.transform(), 64, TextAnchor::UpperCenter);
    Image& play = Element("Play", {400, 500}, {300, 90}, colors::White, &panel.transform());
    play.gameObject().AddComponent<Button>();
    Label("Play", play.transform());
    Image& map = Element("Map", {400, 350}, {128, 128}, colors::White, &panel.transform());
    map.sprite = "UiTest_Map";
    // Made after the image has named it, which works because the sprite name is looked up when the
    // frame is drawn.
    RenderTexture::Create("UiTest_Map", 64, 64);
    Image& quit = Element("Quit", {400, 200}, {300, 90}, colors::White, &panel.transform());
    quit.gameObject().AddComponent<Button>();
    Label("Quit", quit.transform());
    Element("Volume", {400, 100}, {300, 30}, colors::White, &panel.transform())
        .gameObject()
        .AddComponent<Slider>()
        ->SetValue(0.6f);

    Frame();
    // The map samples its own render texture while the rest samples the atlas. Drawing order must
    // be kept, so the quads after the map can't join the run before it, although both use the same
    // texture.
    EXPECT_EQ(UiDrawCalls(), 3); // panel to the map, the map, the rest
    EXPECT_TRUE(recorder->passes.back().overlay);
    map.gameObject().SetActive(false);
    Frame();
    // With the map gone nothing interrupts the atlas texture: shapes, letters and widget parts, 30
    // quads in total, go out in a single call.
    EXPECT_EQ(UiDrawCalls(), 1);
    // 9 panel slices, 8 title letters, the buttons and their 4-letter labels, the slider with its fill
    // and handle.
    EXPECT_EQ(ui().quadCount(), 9 + 8 + 2 * (1 + 4) + 3);
}

// --- images ---

TEST_F(UiRenderTest, AnImageDrawsItsColourTimesItsWidgetsTint) {
    Image& image = Element("Button", {500, 500}, {200, 100}, {1.f, 0.5f, 0.25f, 0.8f});
    auto* button = image.gameObject().AddComponent<Button>();
    button->pressedColor = {0.5f, 0.5f, 0.5f, 1.f};
    button->disabledColor = {0.2f, 0.2f, 0.2f, 0.5f};
    struct Step {
        const char* what;
        std::function<void()> act;
        Color expected;
    };
    // The steps run in order on one button and build on each other: the release needs the press
    // before it, and the last step leaves the button disabled. The expected colour is the product
    // by channel, so the disabled alpha is 0.8 * 0.5 = 0.4.
    const Step steps[] = {
        {"normal", [] {}, {1.f, 0.5f, 0.25f, 0.8f}},
        {"pressed",
         [&] {
             pointer.Press({500, 500});
         },
         {0.5f, 0.25f, 0.125f, 0.8f}},
        {"released", [&] { pointer.Release(); }, {1.f, 0.5f, 0.25f, 0.8f}},
        {"disabled", [&] { button->SetInteractable(false); }, {0.2f, 0.1f, 0.05f, 0.4f}},
    };
    for (const Step& s : steps) {
        s.act();
        Frame();
        const auto quads = Quads();
        ASSERT_EQ(quads.size(), 1u) << s.what;
        // Exact comparison holds here because in each product one factor is 1, 0.5 or 0.25, and
        // scaling by a power of two loses no bits.
        EXPECT_EQ(quads[0].color, s.expected) << s.what;
        ExpectVec(quads[0].min, {400, 450}, 1e-3f, s.what);
        ExpectVec(quads[0].max, {600, 550}, 1e-3f, s.what);
    }
    image.color.a = 0.f; // still hit, never drawn
    Frame();
    EXPECT_TRUE(Quads().empty());
    EXPECT_EQ(EventSystem::Of(tw.world).Raycast({500, 500}), &image.gameObject());
}

// The bar spans x 300 to 700. At a quarter its right edge falls at 400, and the texture range
// shrinks by the same factor, so the picture is cropped rather than squeezed. An amount of zero
// gives no quad at all, not one of zero width.
TEST_F(UiRenderTest, FillAmountCutsABarFromTheLeftWithItsTexture) {
    Image& bar = Element("Bar", {500, 100}, {400, 40});
    bar.sprite = "Circle";
    Frame();
    // The uncut bar is the reference, since where the sprite lies in the atlas isn't known to the
    // test.
    const Quad full = Quads().at(0);
    bar.SetFillAmount(0.25f);
    Frame();
    const Quad cut = Quads().at(0);
    ExpectVec(cut.min, full.min, 1e-3f, "min");
    ExpectVec(cut.max, {full.min.x + 100.f, full.max.y}, 1e-3f, "max");
    EXPECT_NEAR(cut.uvMax.x - cut.uvMin.x, 0.25f * (full.uvMax.x - full.uvMin.x), 1e-6f);
    EXPECT_EQ(cut.uvMax.y, full.uvMax.y);
    bar.SetFillAmount(0.f);
    Frame();
    EXPECT_TRUE(Quads().empty());
}

TEST_F(UiRenderTest, SpriteNamesPickAtlasSpritesRenderTexturesOrAPlainRectangle) {
    test::LogCapture log;
    Image& rounded = Element("Rounded", {300, 300}, {200, 100});
    rounded.sprite = "RoundedRect";
    Frame();
    const auto slices = Quads();
    ASSERT_EQ(slices.size(), 9u);
    float area = 0.f;
    // Nine slices without gap or overlap add up to the full 20000 square pixels. A gap would lower
    // the sum and an overlap would raise it.
    for (const Quad& q : slices)
        area += q.size().x * q.size().y;
    EXPECT_NEAR(area, 200.f * 100.f, 1e-2f); // the slices tile the rectangle
    ExpectVec(slices[0].size(), Vector2(UiRenderer::kCornerRadius), 1e-3f, "corner");
    // A 960 x 540 reference on a 1920 x 1080 screen doubles the canvas scale. The slices at the
    // corners must grow with it, or rounded corners would look thinner on larger screens. The
    // reference is put back afterwards for the steps below.
    canvas->referenceResolution = {960, 540}; // twice the scale: twice the corner
    Frame();
    ExpectVec(Quads().at(0).size(), Vector2(2.f * UiRenderer::kCornerRadius), 1e-3f, "scaled corner");
    canvas->referenceResolution = {1920, 1080};

    rounded.sprite = "NoSuchSprite";
    Frame();
    // The second frame is there for the warning count: an unknown name is looked up again, but
    // must be reported once, not once a frame.
    Frame();
    const auto plain = Quads();
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].uvMin, plain[0].uvMax); // one white texel: the plain colour
    int warnings = 0;
    for (const auto& line : log.lines)
        warnings += line.find("NoSuchSprite") != std::string::npos;
    EXPECT_EQ(warnings, 1);

    RenderTexture::Create("UiTest_Picture", 32, 32);
    rounded.sprite = "UiTest_Picture";
    Frame();
    const auto picture = Quads();
    // A render texture is drawn whole, as one quad over the full 0 to 1 range, even on an image
    // that was cut into slices before.
    ASSERT_EQ(picture.size(), 1u);
    ExpectVec(picture[0].uvMin, Vector2(0.f), 1e-6f, "uv min");
    ExpectVec(picture[0].uvMax, Vector2(1.f), 1e-6f, "uv max");
}

// --- text ---

TEST_F(UiRenderTest, TextIsSizedByTheCanvasScaleAndStaysInItsRectangle) {
    ASSERT_NE(Font::Default(), nullptr);
    // A clear image keeps its rectangle for layout but draws no quad, so what Quads() returns is
    // the text alone.
    Image& box = Element("Box", {960, 540}, {600, 100}, colors::Clear);
    Label("Hall", box.transform(), 40);
    struct Case {
        Vector2 uiScreen;
        int renderWidth, renderHeight;
        int pixelSize; ///< what the 40-unit text is drawn at
    };
    // The second and third cases reach 20 pixels by different routes. In the second the UI screen
    // is halved, so the canvas scale is 0.5. In the third the canvas scale stays 1 and the render
    // screen has half the UI's resolution. Text has to follow both factors.
    const Case cases[] = {
        {{1920, 1080}, 1920, 1080, 40}, {{960, 540}, 960, 540, 20}, {{1920, 1080}, 960, 540, 20}};
    for (const Case& c : cases) {
        EventSystem::Of(tw.world).SetScreenSize(c.uiScreen);
        render().SetScreenSize(c.renderWidth, c.renderHeight);
        Frame();
        const auto glyphs = Quads();
        ASSERT_EQ(glyphs.size(), 4u) << c.pixelSize;
        // Rasterises the letter at the expected size for comparison. Equal dimensions mean that
        // the glyph was baked at its final size, not baked at 40 and scaled down.
        FontFace face(Font::Default(), c.pixelSize);
        const Glyph& h = face.Get(U'H');
        EXPECT_NEAR(glyphs[0].size().y, static_cast<float>(h.y1 - h.y0), 1e-3f) << c.pixelSize;
        EXPECT_NEAR(glyphs[0].size().x, static_cast<float>(h.x1 - h.x0), 1e-3f) << c.pixelSize;
        // Centred in the box's rectangle, as the render screen shows it.
        const float k = static_cast<float>(c.renderWidth) / 1920.f;
        const Vector2 centre = Vector2(960, 540) * k;
        const float left = glyphs.front().min.x, right = glyphs.back().max.x;
        // The outer edges of the ink are not the edges of the advances the line is centred by, and
        // glyphs snap to whole pixels, hence a few pixels of slack.
        EXPECT_NEAR((left + right) * 0.5f, centre.x, 4.f) << c.pixelSize;
        for (const Quad& g : glyphs) {
            EXPECT_GE(g.min.y, centre.y - 50.f * k);
            EXPECT_LE(g.max.y, centre.y + 50.f * k);
            EXPECT_EQ(g.min, glm::round(g.min)) << "whole pixels";
        }
    }
}

// A missing font must cost the text alone: the one quad left is the box.
TEST_F(UiRenderTest, WithoutAFontImagesStillDrawAndTextDrawsNothing) {
    Image& box = Element("Box", {960, 540}, {600, 100});
    Label("No font", box.transform());
    ui().SetFont(nullptr);
    Frame();
    EXPECT_EQ(Quads().size(), 1u);
}

// --- widgets ---

TEST_F(UiRenderTest, ASliderWithoutPartsDrawsItsFillToTheValueAndAHandleThere) {
    Image& track = Element("Slider", {960, 300}, {400, 40}, {0.2f, 0.2f, 0.2f, 1.f});
    auto* slider = track.gameObject().AddComponent<Slider>();
    slider->SetValue(0.25f);
    Frame();
    auto quads = Quads();
    ASSERT_EQ(quads.size(), 3u); // track, fill, handle
    // The track runs from x 760 to 1160 and y 280 to 320. A value of 0.25 puts the fill's end and
    // the handle's centre at 760 + 0.25 * 400 = 860; the fill is half as high as the track, 290 to
    // 310.
    ExpectVec(quads[1].min, {760, 290}, 1e-3f, "fill min");
    ExpectVec(quads[1].max, {860, 310}, 1e-3f, "fill max");
    ExpectVec(quads[2].centre(), {860, 300}, 1e-3f, "handle");
    // (1060 - 760) / 400 = 0.75, so a click on the track sets the value from the place clicked.
    pointer.Click({1060, 300}); // three quarters along
    Frame();
    quads = Quads();
    EXPECT_NEAR(quads[1].max.x, 1060.f, 1e-3f);
    ExpectVec(quads[2].centre(), {1060, 300}, 1e-3f, "handle moved");

    // With parts of its own, the slider's objects draw them: nothing is added.
    Image& fill = Element("Fill", {200, 20}, {0, 40}, colors::White, &track.transform());
    slider->fillRect = fill.gameObject().GetComponent<RectTransform>();
    Image& knob = Element("Knob", {0, 20}, {40, 40}, colors::White, &track.transform());
    slider->handleRect = knob.gameObject().GetComponent<RectTransform>();
    slider->SetValue(0.5f);
    Frame();
    // Track, fill and knob. Had the built-in fill and handle still been drawn, there would be
    // five.
    EXPECT_EQ(Quads().size(), 3u);
}

TEST_F(UiRenderTest, AToggleWithoutACheckGraphicDrawsItsCheckWhileOn) {
    Image& box = Element("Toggle", {300, 300}, {40, 40});
    auto* toggle = box.gameObject().AddComponent<Toggle>();
    Frame();
    auto quads = Quads();
    // Two quads without a click: a toggle starts switched on.
    ASSERT_EQ(quads.size(), 2u); // the box, the check
    // A range of texture coordinates, not a single texel, shows that the check is a sprite and not
    // a plain rectangle.
    EXPECT_NE(quads[1].uvMin, quads[1].uvMax);
    EXPECT_GE(quads[1].min.x, 280.f);
    EXPECT_LE(quads[1].max.x, 320.f);
    pointer.Click({300, 300});
    Frame();
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(Quads().size(), 1u);

    box.SetEnabled(false); // no box graphic: the toggle draws a box too (nine slices)
    toggle->SetIsOn(true);
    Frame();
    EXPECT_EQ(Quads().size(), 9u + 1u);
}

TEST_F(UiRenderTest, ADropdownDrawsItsCaptionAndItsOpenListOverEverything) {
    Image& header = Element("Quality", {400, 700}, {300, 60});
    auto* dropdown = header.gameObject().AddComponent<Dropdown>();
    dropdown->options = {"Low", "Medium", "High"};
    dropdown->SetValue(1);
    // Covers y 460 to 660, right below the header's lower edge at 670, so the open list falls on
    // top of it.
    Element("Later", {400, 560}, {400, 200}, {0.f, 0.f, 1.f, 1.f}); // drawn after it, under the list
    Frame();
    const std::size_t closed = Quads().size();
    EXPECT_EQ(closed, 1u + 1u + 6u + 1u); // header, arrow, "Medium", the later panel

    pointer.Click({400, 700});
    ASSERT_TRUE(dropdown->expanded());
    Frame();
    const auto quads = Quads();
    // Opening adds 16 quads: three rows and the 3, 6 and 4 letters of "Low", "Medium" and "High".
    // The nine of the closed state stay as they were.
    ASSERT_EQ(quads.size(), closed + 3u + (3u + 6u + 4u));
    // The list comes last: rows below the header, the chosen one marked, each with its option's text.
    const Quad& later = quads[closed - 1];
    EXPECT_EQ(later.color, Color(0.f, 0.f, 1.f, 1.f));
    std::vector<Quad> rows;
    for (std::size_t i = closed; i < quads.size(); ++i)
        if (quads[i].size().x == 300.f) rows.push_back(quads[i]);
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const UiRect r = dropdown->OptionScreenRect(i);
        ExpectVec(rows[i].min, r.min, 1e-3f, "row");
        // Rows 0 and 2 share a colour and row 1, the current value, differs. For row 0 the
        // comparison is with itself.
        EXPECT_EQ(rows[i].color == rows[0].color, i != 1) << "only the chosen row is marked";
    }
    pointer.Click(dropdown->OptionScreenRect(2).center());
    Frame();
    EXPECT_EQ(Quads().size(), 1u + 1u + 4u + 1u); // closed, "High"
}

// The clear area is there to be pressed and draws nothing. The base appears where the press
// landed, twice handleRange across. The pointer moves 150 to the right, but the handle stops 100
// away, at x 400. Release removes both.
TEST_F(UiRenderTest, AHeldJoystickWithoutPartsDrawsItsBaseAndHandle) {
    Image& area = Element("Stick", {400, 400}, {800, 800}, colors::Clear);
    auto* stick = area.gameObject().AddComponent<VirtualJoystick>();
    stick->handleRange = 100.f;
    Frame();
    EXPECT_TRUE(Quads().empty());
    pointer.Press({300, 300});
    pointer.Move({450, 300}); // past the range: the handle stops at 100
    Frame();
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    ExpectVec(quads[0].centre(), {300, 300}, 1e-3f, "base");
    ExpectVec(quads[0].size(), Vector2(200.f), 1e-3f, "base size");
    ExpectVec(quads[1].centre(), {400, 300}, 1e-3f, "handle");
    pointer.Release();
    Frame();
    EXPECT_TRUE(Quads().empty());
}

// --- steady frames and the atlas ---

TEST_F(UiRenderTest, ASteadyFrameBakesAndUploadsNothingNew) {
    Image& panel = Element("Panel", {960, 540}, {600, 400});
    Text& score = Label("Score 120", panel.transform(), 48);
    Frame();
    Frame();
    // The baseline is taken after two frames, when the letters are baked and the buffers have
    // reached their size.
    const std::uint64_t version = ui().atlas()->texture()->version();
    const std::uint64_t allocations = stats().bufferAllocations;
    const int quads = ui().quadCount();
    // The strings permute the same digits, so the number of quads stays equal too and any
    // difference must come from needless work.
    for (const char* text : {"Score 210", "Score 102", "Score 120"}) { // letters already baked
        score.text = text;
        Frame();
        EXPECT_EQ(ui().atlas()->texture()->version(), version) << text;
        EXPECT_EQ(stats().bufferAllocations, allocations) << text;
        EXPECT_EQ(ui().quadCount(), quads) << text;
    }
    score.text = "Score \xC3\xA9"; // é: a new glyph, baked once
    Frame();
    EXPECT_GT(ui().atlas()->texture()->version(), version);
    const std::uint64_t after = ui().atlas()->texture()->version();
    Frame();
    EXPECT_EQ(ui().atlas()->texture()->version(), after);
}

TEST_F(UiRenderTest, AFullAtlasGrowsOnTheNextFrameAndThenDrawsEveryGlyph) {
    std::string ascii;
    // The 94 printable characters without the space. The loop ends because '~' is 126, below the
    // largest value of a signed char.
    for (char c = '!'; c <= '~'; ++c)
        ascii += c;
    Image& box = Element("Box", {960, 540}, {0, 0}, colors::Clear);
    const int sizes[] = {40, 60, 80, 100, 120};
    // The same letter at another size is another glyph in the atlas, so this asks for 5 * 94 = 470
    // of them. The box has no size, and the text is still expected in full.
    for (int size : sizes)
        Label(ascii.c_str(), box.transform(), size, TextAnchor::UpperLeft);
    Frame();
    const int firstFrame = ui().quadCount();
    // Glyphs without room are left out of the first frame. The atlas grows before the next one is
    // drawn, and two frames give it time to settle at double the starting size, a single growth.
    Frame();
    Frame();
    const int expected = static_cast<int>(ascii.size() * std::size(sizes));
    EXPECT_LT(firstFrame, expected) << "the first frame ran out of room";
    EXPECT_EQ(ui().quadCount(), expected);
    EXPECT_EQ(ui().atlas()->size(), 2 * UiAtlas::kStartSize);
    const std::uint64_t version = ui().atlas()->texture()->version();
    Frame();
    EXPECT_EQ(ui().atlas()->texture()->version(), version);
}

// --- the kept draw list and text layouts ---

/// A change made between frames, and what the UI pass should make of it (walks of the tree, layouts).
struct Change {
    const char* what;
    std::function<void()> make;
    // How it is read depends on the test: for tree walks, 0 or 1 says whether any took place; for
    // text layouts it is the exact number in the frame.
    int expected;
};

/// Equal quads in the same order; `uvs` false leaves out where in the atlas they sample.
template <class Quad> bool SameQuads(const std::vector<Quad>& a, const std::vector<Quad>& b, bool uvs = true) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].min != b[i].min || a[i].max != b[i].max || a[i].color != b[i].color) return false;
        if (uvs && (a[i].uvMin != b[i].uvMin || a[i].uvMax != b[i].uvMax)) return false;
    }
    return true;
}

TEST_F(UiRenderTest, TheTreeIsWalkedOnlyWhenItChangesAndTheListDrawsWhatAWalkWould) {
    Image& panel = Element("Panel", {960, 540}, {800, 600}, {0.1f, 0.1f, 0.2f, 1.f});
    Image& a = Element("A", {200, 300}, {100, 100}, {1.f, 0.f, 0.f, 1.f}, &panel.transform());
    Image& b = Element("B", {250, 300}, {100, 100}, {0.f, 1.f, 0.f, 1.f}, &panel.transform());
    Text& label = Label("Score", panel.transform());
    Image& other = Element("Other", {1500, 200}, {100, 100}, {0.f, 0.f, 1.f, 1.f});
    Frame();

    // Each change is made on top of the ones before it, so the order of the rows matters. "Other"
    // moves under b before b is destroyed, and no later row may touch either. Values such as
    // colour, text, size and scale are expected to be read anew while drawing; changes to which
    // objects exist, are active or come first need a walk.
    const Change changes[] = {
        {"nothing", [] {}, 0},
        {"a colour", [&] { a.color = {1.f, 1.f, 0.f, 1.f}; }, 0},
        {"a text", [&] { label.text = "Score 10"; }, 0},
        {"a size", [&] { panel.GetComponent<RectTransform>()->sizeDelta = {700.f, 500.f}; }, 0},
        {"a local scale", [&] { panel.transform().SetLocalScale({0.5f, 0.5f, 1.f}); }, 0},
        {"an object hidden", [&] { b.gameObject().SetActive(false); }, 1},
        {"an object shown", [&] { b.gameObject().SetActive(true); }, 1},
        {"a graphic disabled", [&] { a.SetEnabled(false); }, 1},
        {"a graphic enabled", [&] { a.SetEnabled(true); }, 1},
        {"a sibling moved", [&] { a.transform().SetAsLastSibling(); }, 1},
        {"an object re-parented", [&] { other.transform().SetParent(&b.transform(), false); }, 1},
        {"a component added", [&] { other.gameObject().AddComponent<Slider>(); }, 1},
        {"an object made", [&] { Element("New", {600, 600}, {50, 50}, colors::White, &panel.transform()); }, 1},
        {"an object destroyed", [&] { tw.world.Destroy(b.gameObject()); }, 1},
        {"a canvas's order", [&] { canvas->sortingOrder = 3; }, 0},
    };
    for (const Change& c : changes) {
        const std::uint64_t walks = ui().treeWalks();
        c.make();
        Frame();
        Frame(); // a destroyed object goes at the end of the frame
        // treeWalks() is a running total, so it is compared with the value from before the change.
        // Whether it rose is what counts, as two frames may walk more than once.
        EXPECT_EQ(ui().treeWalks() > walks, c.expected == 1) << c.what;
        const std::vector<Quad> kept = Quads();
        EventSystem::TreeChanged(tw.world); // a walk of the tree as it stands, for comparison
        Frame();
        // Makes sure that the comparison frame did walk; otherwise the kept list would be compared
        // with itself.
        ASSERT_GT(ui().treeWalks(), walks) << c.what;
        EXPECT_TRUE(SameQuads(kept, Quads())) << c.what << ": " << kept.size() << " quads kept, "
                                              << Quads().size() << " walked";
    }
}

TEST_F(UiRenderTest, ATextIsLaidOutAgainOnlyWhenWhatItShowsOrItsBoxSizeChanges) {
    Image& box = Element("Box", {960, 540}, {600, 100}, colors::Clear);
    Text& text = Label("8:30", box.transform(), 40);
    RectTransform& rect = *box.GetComponent<RectTransform>();
    Frame();
    // These rows also add up. A new place moves the finished layout along, whereas a new box size
    // can change line breaks and alignment. The smaller screen changes the pixel size: 48 units
    // become 48 * 1280 / 1920 = 32. The last row draws a frame while the text is hidden, and its
    // layout has to survive that.
    const Change changes[] = {
        {"nothing", [] {}, 0},
        {"its colour", [&] { text.color = {1.f, 0.f, 0.f, 1.f}; }, 0},
        {"its place", [&] { rect.anchoredPosition += Vector2(100.f, -40.f); }, 0},
        {"its string", [&] { text.text = "8:31"; }, 1},
        {"the same string again", [&] { text.text = "8:31"; }, 0},
        {"its font size", [&] { text.fontSize = 48; }, 1},
        {"its alignment", [&] { text.alignment = TextAnchor::UpperLeft; }, 1},
        {"its box's size", [&] { rect.sizeDelta = {500.f, 100.f}; }, 1},
        {"the screen", [&] { render().SetScreenSize(1280, 720); }, 1},
        {"hidden and shown", [&] { text.gameObject().SetActive(false); Frame(); text.gameObject().SetActive(true); }, 0},
    };
    for (const Change& c : changes) {
        const std::vector<Quad> before = Quads();
        c.make();
        Frame();
        // Counts the layouts of the last frame, not a total, and there is one text in the scene.
        EXPECT_EQ(ui().textLayouts(), c.expected) << c.what;
        // What a layout from scratch draws: the font set again drops every kept layout (and bakes the
        // glyphs anew, elsewhere in the atlas).
        const std::vector<Quad> kept = Quads();
        ui().SetFont(Font::Default());
        Frame();
        EXPECT_EQ(ui().textLayouts(), 1) << c.what;
        EXPECT_TRUE(SameQuads(kept, Quads(), false)) << c.what;
        if (std::string(c.what) == "its place") {
            ASSERT_EQ(kept.size(), before.size());
            // This row comes before the screen changes, so one canvas unit is still one pixel and
            // each glyph moves by exactly the offset given to the box.
            for (std::size_t i = 0; i < kept.size(); ++i)
                ExpectVec(kept[i].min - before[i].min, {100.f, -40.f}, 1e-3f, "moved with its box");
        }
    }
}

// No frame runs on the recording backend first, since that would already create the atlas. From
// here on Quads() can't be used, because it reads through the recorder, so the renderer's own
// counters are checked.
TEST_F(UiRenderTest, TheNullBackendLaysOutAndDrawsNoUi) {
    Image& panel = Element("Panel", {960, 540}, {600, 400});
    Label("Score 120", panel.transform(), 48);
    render().SetBackend(CreateNullRenderBackend()); // the recorder goes with the old backend
    recorder = nullptr;
    const std::uint64_t walks = ui().treeWalks();
    tw.Step(3);
    EXPECT_EQ(ui().quadCount(), 0);
    EXPECT_EQ(ui().textLayouts(), 0);
    EXPECT_EQ(ui().treeWalks(), walks);
    EXPECT_EQ(ui().atlas(), nullptr) << "not even the atlas is made";
}

} // namespace
} // namespace hp
