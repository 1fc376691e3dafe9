// The first day as a player meets it: markers on the target, the weapon and the tools; a tool taken leaves
// its place with a line that says so (and the one it replaces lies back in its own); the target's marker
// goes with the kill; the suspicion meter shows and fills while a watcher finds the player suspicious.

#include "core/EventManager.h"
#include "level/LevelSceneFrame.h"
#include "npc/Character.h"
#include "npc/CharacterInterfaces.h"
#include "platform/app/SceneManager.h"
#include "platform/object/World.h"
#include "platform/physics/Physics.h"
#include "platform/ui/UI.h"
#include "player/PlayerController.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"
#include "ui/WaypointMarkers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace hp {
namespace {

// Loads the first level's scene into a test world and judges the HUD by the object tree: which
// markers are active, what their labels say, whether the toast line or the meter's bar is showing.
// StartDayOne has to run first, because it fills the player and marker pointers that other helpers
// dereference. The pick-up test moves the player from prop to prop with Take and reads the toast
// and the markers after each; the suspicion test needs no character to act, as it raises the event
// itself.
class LevelHudFeedbackTest : public ::testing::Test {
public:
    // A failed ASSERT ends only this helper, not the test that called it, so the tests ask
    // HasFatalFailure() before they use the pointers.
    void StartDayOne() {
        GameData::Set(GameData::level, 0);
        GameData::currentLevel = 0;
        ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(2)) << SceneManager::Of(tw.world).lastError();
        tw.RunFor(3.5f);
        player = tw.world.FindObjectOfType<PlayerController>();
        ASSERT_NE(player, nullptr);
        GameObject* holder = tw.world.Find("HUD/Markers");
        ASSERT_NE(holder, nullptr);
        markers = holder->GetComponent<WaypointMarkers>();
        ASSERT_NE(markers, nullptr);
    }
    /// The captions of the markers on the screen, arrows and all.
    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        for (Transform* child : markers->transform().children())
            if (child->gameObject().activeSelf())
                out.push_back(child->Find("Label")->gameObject().GetComponent<Text>()->text);
        return out;
    }
    /// How many markers name `label` (with or without an arrow).
    int Marked(const std::string& label) const {
        const std::vector<std::string> c = Captions();
        // A space must part the label from whatever is added to it: "Knife >" and "< Knife" both
        // count for "Knife", while "Knifes" does not.
        return static_cast<int>(std::count_if(c.begin(), c.end(), [&](const std::string& s) {
            return s == label || s.starts_with(label + " ") || s.ends_with(" " + label);
        }));
    }
    GameObject& Prop(const std::string& name) const {
        GameObject* go = tw.world.Find("Levels/Level_1/Props/" + name);
        EXPECT_NE(go, nullptr) << name;
        return *go;
    }
    bool Take(GameObject& point) {
        // The player is put 0.3 beside the prop by setting the transform directly; the sync hands
        // the new position to physics before the three steps run and the offered action is looked
        // for.
        player->transform().SetPosition(point.transform().position() + Vector3(0.f, 0.f, 0.3f));
        Physics::SyncTransforms();
        tw.Step(3);
        return test::TakeOfferedAction(tw, point);
    }
    // An empty string means that no line is showing, so text left on a hidden line is not mistaken
    // for a fresh message.
    std::string Toast() const {
        const GameObject* line = tw.world.Find("HUD/Toast/Line");
        if (!line || !line->activeInHierarchy()) return "";
        return tw.world.Find("HUD/Toast/Line/Text")->GetComponent<Text>()->text;
    }

    test::ContentRootScope root_{HALLPASS_CONTENT_DIR}; // before the world, so that it outlives it
    test::TestWorld tw;
    test::ScratchDataFolder data_{"hud-feedback"};
    PlayerController* player = nullptr;
    WaypointMarkers* markers = nullptr;
};

TEST_F(LevelHudFeedbackTest, MarkersShowWhatToFetchAndWhomToDealWithAndPickUpsLeaveTheirPlace) {
    StartDayOne();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Marked("Target"), 1) << "day 1 has one target";
    EXPECT_EQ(Marked("Knife"), 1);
    for (const char* tool : {"Tools", "Acid", "Spade"}) EXPECT_EQ(Marked(tool), 1) << tool;
    EXPECT_EQ(Marked("Dumpster"), 0) << "a site is marked only while evidence is carried";

    // Both references are taken before anything is picked up, because the tools are looked at
    // again once the spade has replaced them.
    GameObject& tools = Prop("ToolsPickUp");
    GameObject& spade = Prop("SpadePickUp");
    ASSERT_TRUE(Take(tools));
    EXPECT_TRUE(player->IsGotTools());
    EXPECT_FALSE(tools.activeSelf()) << "the tools left their place";
    EXPECT_EQ(Toast(), "Took the tools: cut a body into bags");
    // The toast is checked straight after the pick-up; the markers are given one more frame to
    // follow.
    tw.Step();
    EXPECT_EQ(Marked("Tools"), 0);

    ASSERT_TRUE(Take(spade));
    EXPECT_TRUE(player->IsGotSpade());
    EXPECT_FALSE(spade.activeSelf());
    EXPECT_TRUE(tools.activeSelf()) << "the tools the spade replaced lie back in their place";
    EXPECT_EQ(Toast(), "Took the spade: bury a body");
    tw.Step();
    EXPECT_EQ(Marked("Tools"), 1);
    EXPECT_EQ(Marked("Spade"), 0);

    GameObject& knife = Prop("WeaponPickUp");
    ASSERT_TRUE(Take(knife));
    EXPECT_TRUE(player->IsGotWeapon());
    EXPECT_FALSE(knife.activeSelf());
    EXPECT_EQ(Toast(), "Picked up the knife");
    tw.Step();
    EXPECT_EQ(Marked("Knife"), 0);

    GameObject* level = tw.world.Find("Levels/Level_1");
    ASSERT_NE(level, nullptr);
    // The kill goes straight through IDeath, with no attack played, and only to the targets under
    // this level.
    for (Character* c : level->GetComponentsInChildren<Character>())
        if (c->isTarget) c->GetComponent<IDeath>()->OnDieMurder(0);
    tw.Step(2);
    EXPECT_EQ(Marked("Target"), 0) << "the target's marker goes with the kill";
}

TEST_F(LevelHudFeedbackTest, TheSuspicionMeterShowsAndFillsWhileTheWatchersFindThePlayerSuspicious) {
    StartDayOne();
    if (HasFatalFailure()) return;
    GameObject* holder = tw.world.Find("HUD/Suspicion");
    ASSERT_NE(holder, nullptr);
    Transform* barAt = holder->transform().Find("Bar");
    ASSERT_NE(barAt, nullptr);
    GameObject* bar = &barAt->gameObject();
    EXPECT_FALSE(bar->activeInHierarchy()) << "hidden while nobody minds the player";
    EventManager::PlayerActSuspicious.Raise(true);
    tw.RunFor(2.f);
    ASSERT_TRUE(bar->activeInHierarchy());
    // Two seconds at 0.03 a second make 0.06; the tolerance of 0.01 equals a third of a second of
    // filling.
    const float value = bar->GetComponent<Slider>()->value();
    EXPECT_NEAR(value, 0.06f, 0.01f) << "0.03 a second";
    EventManager::PlayerActSuspicious.Raise(false);
    tw.Step(2);
    EXPECT_FALSE(bar->activeInHierarchy());
    EventManager::PlayerActSuspicious.Raise(true);
    tw.Step(2);
    EXPECT_TRUE(bar->activeInHierarchy()) << "it comes back, with what it had gathered";
    // The value was read before the bar was hidden. A meter that began again from zero would hold
    // next to nothing after two steps and fail here.
    EXPECT_GE(bar->GetComponent<Slider>()->value(), value);
}

} // namespace
} // namespace hp
