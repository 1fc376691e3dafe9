// The HUD's buttons at the screen shapes players hold: a desktop's 16:9 and 4:3, and phones from 18:9 to
// 20:9. No two buttons that can be on the screen together overlap (a press must reach the button it
// looks like it reaches), none covers the day's objective, the clock, the minimap or the tutorial's
// hints, and every one lies wholly on the screen.

#include "level/LevelSceneFrame.h"

#include "platform/app/SceneManager.h"
#include "platform/ui/UI.h"
#include "player/ButtonInfo.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace hp {
namespace {

struct Shape {
    const char* name;
    Vector2 pixels;
};

bool Overlap(const UiRect& a, const UiRect& b) {
    constexpr float kTouch = 0.5f; // rectangles that only share an edge do not overlap
    return a.min.x + kTouch < b.max.x && b.min.x + kTouch < a.max.x && a.min.y + kTouch < b.max.y &&
           b.min.y + kTouch < a.max.y;
}

std::string PathOf(const Transform& t, const Transform& root) {
    std::string path = t.gameObject().name;
    for (const Transform* p = t.parent(); p && p != &root; p = p->parent()) path = p->gameObject().name + "/" + path;
    return path;
}

struct Piece {
    std::string path;
    const RectTransform* rect;
    const ButtonInfo* states = nullptr; ///< the player states it shows in, when the player's state says
};

/// Two of the player's buttons listed for no state in common share a place on purpose: the screen
/// never shows both (the attack and the two put-down buttons take turns in one slot).
bool NeverTogether(const Piece& a, const Piece& b) {
    if (!a.states || !b.states || a.states->enableState.empty() || b.states->enableState.empty()) return false;
    for (PlayerState s : a.states->enableState)
        if (std::find(b.states->enableState.begin(), b.states->enableState.end(), s) != b.states->enableState.end())
            return false;
    return true;
}

class HudLayoutTest : public ::testing::TestWithParam<int> {
public:
    void TearDown() override { Canvas::SetScreenSize({1920.f, 1080.f}); }

    test::ContentRootScope root_{HALLPASS_CONTENT_DIR}; // before the world, so that it outlives it
    test::TestWorld tw;
    test::ScratchDataFolder data_{"hud-layout"};
};

TEST_P(HudLayoutTest, ButtonsNeitherOverlapNorCoverTheHudNorLeaveTheScreen) {
    GameData::Set(GameData::level, 0);
    ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(GetParam())) << SceneManager::Of(tw.world).lastError();
    tw.RunFor(2.5f);
    GameObject* hud = tw.world.Find("HUD");
    ASSERT_NE(hud, nullptr);
    const Transform& canvas = hud->transform();

    // Every button of the HUD, shown now or later (the round buttons come and go with the player's
    // state); the panels cover the HUD on purpose and are left out.
    std::vector<Piece> buttons;
    for (const Button* b : hud->GetComponentsInChildren<Button>(true)) {
        const std::string path = PathOf(b->transform(), canvas);
        if (path.starts_with("Panels/")) continue;
        if (const auto* r = b->GetComponent<RectTransform>())
            buttons.push_back({path, r, b->GetComponentInParent<ButtonInfo>(true)});
    }
    ASSERT_GE(buttons.size(), 5u) << "the action, attack, dismember and put-down buttons, and pause";
    // What the player reads: buttons must leave it uncovered.
    std::vector<Piece> readouts;
    for (const char* name : {"ObjectiveCounters", "SchoolClock", "MiniMap", "Bubble"})
        if (const Transform* t = canvas.Find(name))
            if (const auto* r = t->gameObject().GetComponent<RectTransform>()) readouts.push_back({name, r});
    ASSERT_FALSE(readouts.empty());

    const Shape shapes[] = {{"16:9", {1920.f, 1080.f}}, {"4:3", {1440.f, 1080.f}}, {"16:10", {1680.f, 1050.f}},
                            {"phone 18:9", {2160.f, 1080.f}}, {"phone 19.5:9", {2532.f, 1170.f}},
                            {"phone 20:9", {2400.f, 1080.f}}, {"small phone 16:9", {1334.f, 750.f}}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Canvas::SetScreenSize(shape.pixels);
        const UiRect screen{{0.f, 0.f}, shape.pixels};
        std::ostringstream faults;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const UiRect a = buttons[i].rect->screenRect();
            if (a.min.x < screen.min.x - 0.5f || a.min.y < screen.min.y - 0.5f || a.max.x > screen.max.x + 0.5f ||
                a.max.y > screen.max.y + 0.5f)
                faults << buttons[i].path << " leaves the screen\n";
            for (std::size_t j = i + 1; j < buttons.size(); ++j)
                if (!NeverTogether(buttons[i], buttons[j]) && Overlap(a, buttons[j].rect->screenRect()))
                    faults << buttons[i].path << " overlaps " << buttons[j].path << "\n";
            for (const Piece& readout : readouts)
                if (!buttons[i].path.starts_with(readout.path + "/") && Overlap(a, readout.rect->screenRect()))
                    faults << buttons[i].path << " covers " << readout.path << "\n";
        }
        EXPECT_EQ(faults.str(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(LevelAndTutorial, HudLayoutTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& scene) {
                             return scene.param == 2 ? "Level" : "Tutorial";
                         });

} // namespace
} // namespace hp
