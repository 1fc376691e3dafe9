// Every text of the level's and the tutorial's HUD, and of every panel their stacks can show, reads over
// whatever the school puts behind it: it stands on images drawn before it that cover its letters, and
// those images, laid over any floor from black to white, leave the text at least the contrast that large
// text needs (3:1). A text with no backing fails over the floor of its own colour.

#include "level/LevelSceneFrame.h"

#include "core/ObjectPool.h"
#include "platform/app/SceneManager.h"
#include "platform/object/Scene.h"
#include "platform/render/Font.h"
#include "platform/ui/UI.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"
#include "ui/HudChecks.h"
#include "ui/PanelManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace hp {
namespace {

constexpr float kLargeTextContrast = 3.f;

/// A graphic as authored: a greyed-out button's tint says it cannot be used now, and its label need not
/// read as well then (it does again once the button can be pressed).
Color Drawn(const Graphic& g) { return g.color; }
/// `top` blended over an opaque `below`, as the UI pass blends.
Color Over(const Color& top, const Color& below) {
    return Color(Vector3(top) * top.a + Vector3(below) * (1.f - top.a), 1.f);
}

/// Where the letters of a text are drawn, screen pixels; its box when it holds no letters yet.
UiRect InkRect(const Text& text, const RectTransform& rect, float scale) {
    const UiRect box = rect.screenRect();
    const auto& font = Font::Default();
    if (!font || text.text.empty()) return box;
    FontFace face(font, std::max(1, static_cast<int>(std::lround(text.fontSize * scale))));
    TextLayout layout;
    layout.Layout(face, text.text, box.size(), text.alignment);
    if (layout.lines().empty()) return box;
    UiRect ink{Vector2(1e9f), Vector2(-1e9f)};
    for (const TextLine& line : layout.lines()) {
        if (line.count == 0) continue;
        const float x0 = layout.glyphs()[line.first].pen.x;
        ink.min = glm::min(ink.min, Vector2(x0, line.baseline + face.descent()));
        ink.max = glm::max(ink.max, Vector2(x0 + line.width, line.baseline + face.ascent()));
    }
    if (ink.min.x > ink.max.x) return box;
    return {box.min + ink.min, box.min + ink.max};
}

/// Whether the image's shape covers the rectangle: its whole rectangle for plain and rounded images, the
/// inscribed ellipse for a circle; other sprites (marks, pictures) cover nothing for sure.
bool Covers(const Image& image, const UiRect& r) {
    const UiRect own = image.gameObject().GetComponent<RectTransform>()->screenRect();
    const float slack = 1.f; // pixels of rounding
    if (image.sprite.empty() || image.sprite == "RoundedRect")
        return r.min.x >= own.min.x - slack && r.min.y >= own.min.y - slack && r.max.x <= own.max.x + slack &&
               r.max.y <= own.max.y + slack;
    if (image.sprite == "Circle") {
        const Vector2 c = own.center(), half = own.size() * 0.5f;
        for (const Vector2& p : {r.min, r.max, Vector2(r.min.x, r.max.y), Vector2(r.max.x, r.min.y)}) {
            const Vector2 d = (p - c) / glm::max(half, Vector2(1e-3f));
            if (glm::dot(d, d) > 1.f + 0.02f) return false;
        }
        return true;
    }
    return false;
}

bool IsAncestor(const Transform& maybe, const Transform& of) {
    for (const Transform* t = of.parent(); t; t = t->parent())
        if (t == &maybe) return true;
    return false;
}

/// The canvas's elements in drawing order: each before its children, children in order.
void DrawOrder(Transform& t, std::vector<Transform*>& out) {
    out.push_back(&t);
    for (Transform* child : t.children())
        DrawOrder(*child, out);
}

std::string PathOf(const Transform& t, const Transform& root) {
    std::string path = t.gameObject().name;
    for (const Transform* p = t.parent(); p && p != &root; p = p->parent())
        path = p->gameObject().name + "/" + path;
    return path;
}

/// The texts under `root` (shown now or not) that do not read over every floor, one line each.
std::vector<std::string> Illegible(Transform& canvas, Transform& root) {
    std::vector<Transform*> order;
    DrawOrder(canvas, order);
    const float scale = canvas.gameObject().GetComponent<Canvas>()->scaleFactor();
    std::vector<std::string> faults;
    for (size_t i = 0; i < order.size(); ++i) {
        const Transform& t = *order[i];
        if (&t != &root && !IsAncestor(root, t)) continue;
        const Text* text = t.gameObject().GetComponent<Text>();
        const RectTransform* rect = t.gameObject().GetComponent<RectTransform>();
        if (!text || !rect || !text->enabled()) continue;
        const UiRect ink = InkRect(*text, *rect, scale);
        // What is drawn under the letters whenever the text shows: its ancestors' images, and images
        // drawn before it that are showing now.
        std::vector<const Image*> under;
        for (size_t j = 0; j < i; ++j) {
            const Image* image = order[j]->gameObject().GetComponent<Image>();
            if (!image || !image->enabled() || !Covers(*image, ink)) continue;
            if (IsAncestor(*order[j], t) || image->gameObject().activeInHierarchy()) under.push_back(image);
        }
        float worst = 1e9f;
        for (int step = 0; step <= 20; ++step) {
            Color floor(Vector3(step / 20.f), 1.f);
            for (const Image* image : under)
                floor = Over(Drawn(*image), floor);
            worst = std::min(worst, test::Contrast(Over(Drawn(*text), floor), floor));
        }
        if (worst < kLargeTextContrast) {
            std::ostringstream line;
            line << PathOf(t, canvas) << " \"" << text->text << "\": contrast " << worst << " over "
                 << under.size() << " backing image(s)";
            faults.push_back(line.str());
        }
    }
    return faults;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines)
        all += "\n  " + l;
    return all;
}

class HudLegibilityTest : public ::testing::TestWithParam<int> {
public:
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR}; // before the world, so that it outlives it
    test::TestWorld tw;
    test::ScratchDataFolder data_{"hud-legibility"};
};

TEST_P(HudLegibilityTest, EveryTextOfTheHudAndItsPanelsReadsOverAnyFloor) {
    const int buildIndex = GetParam();
    GameData::Set(GameData::level, 0);
    ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(buildIndex)) << SceneManager::Of(tw.world).lastError();
    tw.RunFor(2.5f); // the day has started: its targets are on the counters
    GameObject* hud = tw.world.Find("HUD");
    GameObject* stack = tw.world.Find("HUD/Panels");
    ASSERT_TRUE(hud && stack);
    Transform& canvas = hud->transform();
    EXPECT_EQ(Lines(Illegible(canvas, canvas)), "") << "the HUD";

    auto* panels = stack->GetComponent<PanelManager>();
    int checked = 0;
    for (const Template& panel : stack->GetComponent<ObjectPool>()->templates) {
        const std::string& id = panel.name;
        SCOPED_TRACE(id);
        panels->ShowPanel(id, PanelShowBehaviour::KEEP_PREVIOUS);
        ASSERT_EQ(panels->GetAmountPanelsInQueue(), 1);
        tw.RunFor(0.8f); // windows open with their animation
        Transform* shown = nullptr;
        for (Transform* child : stack->transform().children())
            if (child->gameObject().activeSelf() && child->gameObject().name == id) shown = child;
        if (shown) {
            EXPECT_EQ(Lines(Illegible(canvas, *shown)), "") << id;
            ++checked;
        }
        while (panels->AnyPanelShowing())
            panels->HideLastPanel();
        Time::SetTimeScale(1.f); // a panel that froze the game
    }
    EXPECT_GE(checked, 4) << "the stack's panels were shown";
}

INSTANTIATE_TEST_SUITE_P(LevelAndTutorial, HudLegibilityTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& scene) {
                             return scene.param == 2 ? "Level" : "Tutorial";
                         });

} // namespace
} // namespace hp
