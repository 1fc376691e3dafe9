#include "UiFixture.h"

namespace hp {
namespace {

using test::ExpectRect;

class LayoutTest : public ::testing::Test, protected test::UiScene {
protected:
    RectTransform& Rect(const char* name, Transform* parent = nullptr) {
        GameObject& go = tw.Create(name, parent ? parent : &canvas->transform());
        return *go.AddComponent<RectTransform>();
    }
};

TEST_F(LayoutTest, ScaleFactorBlendsWidthAndHeightRatios) {
    struct Case {
        Vector2 screen;
        float match;
        float scale;
    } cases[] = {
        {{1920, 1080}, 0.f, 1.f}, {{3840, 2160}, 0.f, 2.f},       {{960, 1080}, 0.f, 0.5f},
        {{960, 1080}, 1.f, 1.f},  {{3840, 1080}, 0.5f, 1.41421f}, {{1280, 720}, 0.3f, 0.66667f},
        {{2400, 1080}, 1.f, 1.f}, {{1920, 1080}, 7.f, 1.f}, // match outside 0..1 is held to it
    };
    for (const Case& c : cases) {
        Canvas::SetScreenSize(c.screen);
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
        // The canvas covers the screen exactly whatever the factor.
        ExpectRect(canvas->rootFrame().screenRect(), {0, 0}, c.screen, 1e-2f);
    }
}

TEST_F(LayoutTest, AnchorsPivotAndPositionPlaceTheRectAndFollowTheScreen) {
    RectTransform& rt = Rect("Panel");
    rt.anchorMin = rt.anchorMax = Vector2(0.5f);
    rt.pivot = Vector2(0.5f);
    rt.anchoredPosition = {10, 20};
    rt.sizeDelta = {200, 100};
    ExpectRect(rt.screenRect(), {870, 510}, {1070, 610});
    ExpectRect(rt.rect(), {-100, -50}, {100, 50});

    // Twice the reference resolution: everything doubles, the centre stays the centre.
    Canvas::SetScreenSize({3840, 2160});
    ExpectRect(rt.screenRect(), {1740, 1020}, {2140, 1220});
    ExpectRect(rt.rect(), {-100, -50}, {100, 50}); // canvas units do not change

    // A corner-anchored element with a corner pivot hugs that corner on a wider screen, matched by height.
    canvas->matchWidthOrHeight = 1.f;
    Canvas::SetScreenSize({2400, 1080});
    RectTransform& corner = Rect("Pause");
    corner.anchorMin = corner.anchorMax = corner.pivot = Vector2(1.f);
    corner.anchoredPosition = {-20, -20};
    corner.sizeDelta = {80, 80};
    ExpectRect(corner.screenRect(), {2300, 980}, {2380, 1060});
}

TEST_F(LayoutTest, StretchedAnchorsTakeTheirSizeFromTheParentAndTheOffsets) {
    RectTransform& bar = Rect("BottomBar");
    bar.anchorMin = {0, 0};
    bar.anchorMax = {1, 0};
    bar.pivot = {0.5f, 0.f};
    bar.SetOffsetMin({20, 0});
    bar.SetOffsetMax({-20, 100});
    ExpectRect(bar.screenRect(), {20, 0}, {1900, 100});
    EXPECT_NEAR(bar.sizeDelta.x, -40.f, 1e-4f);
    EXPECT_NEAR(bar.sizeDelta.y, 100.f, 1e-4f);
    EXPECT_NEAR(bar.offsetMin().x, 20.f, 1e-4f);
    EXPECT_NEAR(bar.offsetMax().y, 100.f, 1e-4f);

    // A child in the bar's top-right corner, stretched to half the bar's height.
    RectTransform& badge = Rect("Badge", &bar.transform());
    badge.anchorMin = {1, 0.5f};
    badge.anchorMax = {1, 1};
    badge.pivot = {1, 1};
    badge.sizeDelta = {30, 0};
    ExpectRect(badge.screenRect(), {1870, 50}, {1900, 100});

    // An object with no RectTransform takes its parent's rectangle for its children.
    GameObject& group = tw.Create("Group", &bar.transform());
    RectTransform& fill = Rect("Fill", &group.transform());
    fill.Stretch();
    ExpectRect(fill.screenRect(), {20, 0}, {1900, 100});
}

TEST_F(LayoutTest, LocalScaleWorksAboutThePivotAndReachesTheChildren) {
    RectTransform& window = Rect("Window");
    window.anchorMin = window.anchorMax = Vector2(0.f);
    window.pivot = {0.f, 1.f}; // grows from its top-left corner
    window.anchoredPosition = {100, 900};
    window.sizeDelta = {400, 200};
    RectTransform& ok = Rect("Ok", &window.transform());
    ok.anchorMin = ok.anchorMax = ok.pivot = Vector2(1.f, 0.f);
    ok.sizeDelta = {100, 50};

    window.transform().SetLocalScale(Vector3(0.5f));
    ExpectRect(window.screenRect(), {100, 800}, {300, 900});
    ExpectRect(ok.screenRect(), {250, 800}, {300, 825});

    // At scale 0 (a window about to open) nothing of it can be hit.
    window.transform().SetLocalScale(Vector3(0.f));
    EXPECT_FALSE(ok.screenRect().Contains(ok.screenRect().min));
    EXPECT_EQ(window.screenRect().width(), 0.f);
}

TEST_F(LayoutTest, SetScreenPositionPutsThePivotOnTheScreenPoint) {
    Canvas::SetScreenSize({3840, 2160}); // canvas scale 2
    RectTransform& area = Rect("Area");
    area.anchorMin = area.anchorMax = Vector2(0.f);
    area.pivot = Vector2(0.f);
    area.anchoredPosition = {100, 100};
    area.sizeDelta = {600, 600};
    area.transform().SetLocalScale(Vector3(0.5f)); // with the canvas: 1 pixel per unit inside the area
    RectTransform& knob = Rect("Knob", &area.transform());
    knob.anchorMin = knob.anchorMax = Vector2(0.5f);
    knob.sizeDelta = {50, 50};

    knob.SetScreenPosition({700, 300});
    const Vector2 p = knob.screenPosition();
    EXPECT_NEAR(p.x, 700.f, 1e-3f);
    EXPECT_NEAR(p.y, 300.f, 1e-3f);
    EXPECT_NEAR(knob.anchoredPosition.x, 700.f - (200.f + 300.f),
                1e-3f); // area starts at 200 px, centre +300
}

} // namespace
} // namespace hp
