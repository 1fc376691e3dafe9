// The HUD's markers: over a waypoint on the screen, at the screen's edge with an arrow towards one off it,
// gone with the waypoint's object (a weapon picked up) or its target's life, and a warning over a watcher
// who is about to see too much.

#include "ui/WaypointMarkers.h"

#include "core/EventManager.h"
#include "npc/Character.h"
#include "platform/packages/WaypointIndicator.h"
#include "platform/render/Camera.h"
#include "platform/ui/UI.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

// Builds a small world with a tagged camera, a canvas and one WaypointMarkers holder, then checks
// what the holder shows as waypoints and characters change. The tests change the world, call
// tw.Step() and only then look, because the markers catch up with a change during a frame. Most
// checks read the marker objects through OnScreen(), and a few ask the component for its own count
// through shown(). The caption test needs no world and calls a static function directly.
class WaypointMarkersTest : public ::testing::Test {
public:
    // No frame runs in here, so the template and the pool size are in place before the component's
    // first step. A test that wants another setting has to change it before its own first Step().
    WaypointMarkersTest() {
        GameObject& eye = tw.Create("Main Camera");
        eye.tag = "MainCamera";
        camera = eye.AddComponent<Camera>(); // at the origin, looking along +Z
        camera->fieldOfView = 60.f;
        GameObject& hud = tw.Create("HUD");
        hud.AddComponent<Canvas>();
        GameObject& holder = tw.Create("Markers", &hud.transform());
        holder.AddComponent<RectTransform>()->Stretch();
        markers = holder.AddComponent<WaypointMarkers>();
        markers->marker = Template("WaypointMarker");
        markers->poolSize = 4;
    }

    // The position is meant in world space even when a parent is given: the "Target" waypoint
    // passes {2, 2.3, 12} under a student standing at {2, 0, 12}. The label is also the caption
    // the tests look for.
    WaypointIndicator& Waypoint(const std::string& label, const Vector3& at, Transform* parent = nullptr) {
        GameObject& go = tw.Create("Waypoint " + label, parent);
        go.transform().SetPosition(at);
        auto* indicator = go.AddComponent<WaypointIndicator>();
        indicator->label = label;
        return *indicator;
    }

    /// The markers on the screen now: caption and the screen rectangle.
    struct Shown {
        std::string caption;
        UiRect rect;
        // True only while the marker has a "Pointer" child and that child is active.
        bool pointer;
    };
    // Walks the holder's children in sibling order and skips the inactive ones, so index 0 is the
    // first active marker in the hierarchy. An active child must have a "Label" with a Text, and a
    // RectTransform of its own, since these are dereferenced unchecked.
    std::vector<Shown> OnScreen() const {
        std::vector<Shown> out;
        for (Transform* child : markers->transform().children()) {
            if (!child->gameObject().activeSelf()) continue;
            const Transform* pointer = child->Find("Pointer");
            out.push_back({child->Find("Label")->gameObject().GetComponent<Text>()->text,
                           child->gameObject().GetComponent<RectTransform>()->screenRect(),
                           pointer && pointer->gameObject().activeSelf()});
        }
        return out;
    }

    // Members are constructed in declaration order and destroyed in reverse, so the content root
    // is set before the world exists and outlasts it.
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR};
    test::TestWorld tw;
    Camera* camera = nullptr;
    WaypointMarkers* markers = nullptr;
};

TEST(WaypointMarkersCaptionTest, AnEdgeMarkerPointsItsArrowTowardsTheWaypoint) {
    struct Case {
        float angle;
        const char* caption;
    };
    // Angles are in degrees, counterclockwise from the right, and snap to the nearest of eight
    // arrows: 44 reads as the 45 diagonal and -40 as the -45 one. 180 and -180 are the same
    // direction and must agree. The arrow follows the text when it points to the right half and
    // precedes it otherwise.
    const Case cases[] = {{0.f, "Knife \u2192"},    {44.f, "Knife \u2197"},   {90.f, "\u2191 Knife"},
                          {135.f, "\u2196 Knife"},  {180.f, "\u2190 Knife"},  {-180.f, "\u2190 Knife"},
                          {-135.f, "\u2199 Knife"}, {-90.f, "\u2193 Knife"},  {-40.f, "Knife \u2198"}};
    for (const Case& c : cases) EXPECT_EQ(WaypointMarkers::EdgeCaption("Knife", c.angle), c.caption) << c.angle;
    // With no label the arrow stands alone, without the separating space.
    EXPECT_EQ(WaypointMarkers::EdgeCaption("", 90.f), "\u2191");
}

TEST_F(WaypointMarkersTest, AMarkerStandsOverAWaypointInViewAndAtTheEdgeForOneOutOfIt) {
    struct Case {
        const char* what;
        Vector3 at;
        bool onScreen;
        const char* caption;
    };
    // At {60, 0, 10} the waypoint is about 80 degrees off the view axis, well outside the view.
    // The case behind the camera guards against a mirrored side: dividing x = -5 by depth -10
    // gives +0.5, which would send the arrow right instead of left.
    const Case cases[] = {
        {"ahead", {0.f, 0.f, 10.f}, true, "Knife"},
        {"in view at the right edge", {9.8f, 0.f, 10.f}, true, "Knife"},
        {"far to the right", {60.f, 0.f, 10.f}, false, "Knife \u2192"},
        {"far to the left", {-60.f, 0.f, 10.f}, false, "\u2190 Knife"},
        {"high above", {0.f, 60.f, 10.f}, false, "\u2191 Knife"},
        {"behind the camera, to the left", {-5.f, 0.f, -10.f}, false, "\u2190 Knife"},
    };
    // One waypoint is moved through all the cases, so the count of one also shows that no marker
    // is left behind from the case before.
    WaypointIndicator& knife = Waypoint("Knife", {0.f, 0.f, 10.f});
    tw.Step(); // the markers collect the waypoints on their first frame
    const Vector2 screen(static_cast<float>(camera->pixelWidth()), static_cast<float>(camera->pixelHeight()));
    const UiRect whole{{0.f, 0.f}, screen};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        knife.transform().SetPosition(c.at);
        tw.Step();
        const std::vector<Shown> shown = OnScreen();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, c.caption);
        EXPECT_EQ(shown[0].pointer, c.onScreen) << "the dot marks a point in view";
        const UiRect& r = shown[0].rect;
        EXPECT_TRUE(r.min.x >= whole.min.x && r.min.y >= whole.min.y && r.max.x <= whole.max.x &&
                    r.max.y <= whole.max.y)
            << "the whole marker reads, on the screen";
        if (c.onScreen) {
            const Vector3 point = camera->WorldToScreenPoint(c.at);
            // Guards the table itself: a change of field of view or screen shape could push x =
            // 9.8 at depth 10 out of view.
            ASSERT_LT(point.x, screen.x) << "the case's point is in view";
            // The centre is compared only where the marker fits beside the edge gap. A marker 100
            // wide whose point lies 40 from the right edge needs 50 on that side, so it has to
            // shift left and its centre no longer matches the point.
            if (point.x + 0.5f * r.width() < screen.x - markers->edgeGap) {
                EXPECT_NEAR(r.center().x, point.x, 1.f) << "right over the waypoint";
            }
            // Screen y grows upwards, so the marker's lower edge lies above the point, by less
            // than 80 pixels.
            EXPECT_GT(r.min.y, point.y) << "above it";
            EXPECT_LT(r.min.y - point.y, 80.f);
        }
    }
}

TEST_F(WaypointMarkersTest, EdgeMarkersTowardsOneSideLineUpAndStayBelowTheHudsTopRow) {
    struct Case {
        const char* what;
        Vector3 a, b;
    };
    // Each pair lies in almost the same direction, so both markers would land on nearly the same
    // spot at the edge unless they are moved apart.
    const Case cases[] = {
        {"two far to the right", {60.f, 0.f, 10.f}, {60.f, 0.5f, 10.f}},
        {"two high above", {0.f, 60.f, 10.f}, {0.5f, 60.f, 10.f}},
        {"two behind, high", {0.f, 8.f, -10.f}, {0.3f, 8.f, -10.f}},
    };
    WaypointIndicator& a = Waypoint("Tools", {0.f, 0.f, 10.f});
    WaypointIndicator& b = Waypoint("Knife", {0.f, 0.f, 10.f});
    tw.Step();
    const float top = static_cast<float>(camera->pixelHeight()) - markers->topInset; // the canvas is at scale 1
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a.transform().SetPosition(c.a);
        b.transform().SetPosition(c.b);
        tw.Step();
        const std::vector<Shown> shown = OnScreen();
        ASSERT_EQ(shown.size(), 2u);
        const UiRect &r0 = shown[0].rect, &r1 = shown[1].rect;
        // Rectangles overlap only if their ranges cross on both axes. With x 0..100 against
        // 50..150 but y 0..20 against 20..40 they merely touch, and the strict comparisons accept
        // that.
        EXPECT_FALSE(r0.min.x < r1.max.x && r1.min.x < r0.max.x && r0.min.y < r1.max.y && r1.min.y < r0.max.y)
            << "both captions read";
        EXPECT_LE(r0.max.y, top + 0.5f);
        EXPECT_LE(r1.max.y, top + 0.5f);
    }
}

TEST_F(WaypointMarkersTest, AMarkerGoesWithItsWaypointAndWithItsTargetsLife) {
    WaypointIndicator& knife = Waypoint("Knife", {0.f, 0.f, 10.f});
    GameObject& student = tw.Create("Target");
    student.transform().SetPosition({2.f, 0.f, 12.f});
    Character* target = student.AddComponent<Character>();
    WaypointIndicator& over = Waypoint("Target", {2.f, 2.3f, 12.f}, &student.transform());
    WaypointIndicator& switchedOff = Waypoint("Off", {-2.f, 0.f, 10.f});
    // Disables the component while its object stays active; the knife below goes the other way,
    // through its whole object.
    switchedOff.SetEnabled(false);
    tw.Step(2);
    EXPECT_EQ(markers->shown(), 2) << "the knife and the target; a waypoint switched off shows nothing";

    knife.gameObject().SetActive(false); // picked up
    tw.Step();
    ASSERT_EQ(OnScreen().size(), 1u);
    EXPECT_EQ(OnScreen()[0].caption, "Target");

    target->OnDieAccident(0);
    tw.Step();
    EXPECT_TRUE(OnScreen().empty()) << "a dead target is marked no more";
    // Checks the waypoint's own object, not the marker drawn for it: the target's death switches
    // that object off.
    EXPECT_FALSE(over.gameObject().activeSelf()) << "its own marker goes with it for good";
}

TEST_F(WaypointMarkersTest, AWatcherAboutToSeeACrimeIsMarkedUntilItLooksAway) {
    struct Case {
        const char* what;
        bool seesCrime, seesDecoy, detected, alive;
        const char* caption; ///< null: no warning
    };
    // The rows run in order on one watcher and set all three flags afresh, so only death carries
    // over, which is why it must stay last.
    const Case cases[] = {
        {"sees nothing", false, false, false, true, nullptr},
        {"sees a crime further off than its near range", true, false, false, true, "!"},
        {"finds the player suspicious", false, true, false, true, "?"},
        {"both: the crime comes first", true, true, false, true, "!"},
        {"has discovered the crime (the game is lost)", true, false, true, true, nullptr},
        {"is dead", true, false, false, false, nullptr},
    };
    // There is no waypoint in this test, so an active marker can only be a warning.
    GameObject& go = tw.Create("Watcher");
    go.transform().SetPosition({1.f, 0.f, 12.f});
    Character* watcher = go.AddComponent<Character>();
    tw.Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        watcher->SeeSuspicious(c.seesCrime);
        watcher->SeeDecoy(c.seesDecoy);
        watcher->CrimeDetectedPlayer(c.detected);
        if (!c.alive) watcher->OnDieAccident(0); // the last case: nobody comes back
        tw.Step();
        const std::vector<Shown> shown = OnScreen();
        if (!c.caption) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, c.caption);
        // Only x is compared, since the marker stands above the projected point.
        const Vector3 head = camera->WorldToScreenPoint(go.transform().position() + Vector3(0.f, 2.3f, 0.f));
        EXPECT_NEAR(shown[0].rect.center().x, head.x, 1.f) << "over the watcher's head";
    }
}

TEST_F(WaypointMarkersTest, NothingIsMarkedOnceTheDayIsLost) {
    Waypoint("Knife", {0.f, 0.f, 10.f});
    tw.Step(2);
    ASSERT_EQ(markers->shown(), 1);
    // The event is raised between frames, and the markers are checked after the next step.
    EventManager::DiscoveredCrimeObject.Raise(&markers->gameObject()); // seen: the game-over view follows
    tw.Step();
    EXPECT_EQ(markers->shown(), 0);
    EXPECT_TRUE(OnScreen().empty()) << "the game-over view takes the screen";

    // A HUD that came after the discovery, for the other way of losing.
    GameObject& other = tw.Create("Markers 2", markers->transform().parent());
    other.AddComponent<RectTransform>()->Stretch();
    auto* second = other.AddComponent<WaypointMarkers>();
    // The knife's waypoint is still active, so this second holder finds it and shows one marker
    // before the other event is raised.
    second->marker = Template("WaypointMarker");
    tw.Step(2);
    ASSERT_EQ(second->shown(), 1);
    EventManager::CallGameOver.Raise();
    tw.Step();
    EXPECT_EQ(second->shown(), 0);
}

TEST_F(WaypointMarkersTest, ThePoolLimitsTheMarkersAndWarningsComeFirst) {
    // Six waypoints at x = -3 to 2, all in view, plus one warning make seven candidates for four
    // markers.
    for (int i = 0; i < 6; ++i) Waypoint("W" + std::to_string(i), {static_cast<float>(i) - 3.f, 0.f, 10.f});
    GameObject& go = tw.Create("Watcher");
    go.transform().SetPosition({0.f, 0.f, 14.f});
    Character* watcher = go.AddComponent<Character>();
    tw.Step();
    watcher->SeeSuspicious(true);
    tw.Step();
    const std::vector<Shown> shown = OnScreen();
    ASSERT_EQ(shown.size(), 4u) << "the pool's size";
    // The warning holds the first place although the watcher was created after all the waypoints.
    EXPECT_EQ(shown[0].caption, "!");
}

} // namespace
} // namespace hp
