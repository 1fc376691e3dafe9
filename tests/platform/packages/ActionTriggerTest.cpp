// Action triggers on real physics volumes, and the action button that offers them: the order of the
// events, cancelling, switching off, several colliders and several triggers, clicks and keys.

#include "platform/packages/ActionTrigger.h"
#include "platform/packages/ActionButton.h"

#include "platform/app/InputFeed.h"
#include "platform/content/SceneBuild.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMesh.h"
#include "platform/object/Scene.h"
#include "platform/object/Transform.h"
#include "platform/packages/ThirdPersonController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/ui/UI.h"
#include "support/ContentRootScope.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace hp::test {
namespace {

using Events = std::vector<std::string>;

/// A pick-up point (a 2 m trigger box) and a player who is put inside or outside of it.
struct PickUpScene {
    // The player starts at `kOutside`, clear of the boxes that the tests place near the origin, so
    // a new trigger begins with nobody in it.
    PickUpScene() { player = &MakePlayer("Player", kOutside); }

    /// A trigger whose events are written into `events` as "<name> <event>".
    ActionTrigger& Point(const std::string& name, const Vector3& at, float duration) {
        // The box is 2 m wide and centred on `at`, so it reaches 1 m to either side. With the
        // capsule's radius of 0.3 m, a player counts as inside up to about 1.3 m from the centre
        // along x.
        BoxCollider& box = AddBox(tw, name, at, {2.f, 2.f, 2.f}, 0, true);
        auto* trigger = box.gameObject().AddComponent<ActionTrigger>();
        trigger->actionName = "Pick up " + name;
        trigger->duration = duration;
        // Each listener keeps a pointer to this scene and a line of text put together once, at
        // subscription. The scene must therefore stay where it is while its triggers can still
        // send events.
        const auto note = [this, name](LevelEvent& e, const char* what) {
            e.AddListener([this, line = name + " " + what] { events.push_back(line); });
        };
        note(trigger->onEnter, "enter");
        note(trigger->onExit, "exit");
        note(trigger->onActionStart, "start");
        note(trigger->onActionFinished, "finished");
        note(trigger->onActionCancel, "cancel");
        return *trigger;
    }
    // The tag is what sets the player apart from other bodies: "Student" below has the same body
    // and collider and differs by its tag alone.
    GameObject& MakePlayer(std::string name, const Vector3& at, const char* tag = "Player") {
        GameObject& go = tw.Create(std::move(name));
        go.tag = tag;
        go.transform().SetPosition(at);
        // Kinematic, so the body stays where SetPosition puts it and gravity does not carry it out
        // of a volume between two steps.
        go.AddComponent<Rigidbody>()->isKinematic = true;
        auto* capsule = go.AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        return go;
    }
    // Moves the player (or `who`) in one jump and then runs two frames, so that the physics has
    // seen the new place and the enter or exit has been sent before the caller reads `Heard()`.
    void Put(const Vector3& at, GameObject* who = nullptr) {
        (who ? who : player)->transform().SetPosition(at);
        tw.Step(2);
    }
    /// The events heard since the last call.
    Events Heard() { return std::exchange(events, {}); }

    // The volumes in these tests reach x = 2.5 at most (the "Key" at 1.5 plus 1 m), so a capsule
    // standing at x = 6 touches none of them.
    static constexpr Vector3 kOutside{6.f, 0.f, 0.f};
    Events events; // outlives the world, whose tear-down still sends exits
    TestWorld tw;
    GameObject* player = nullptr;
};

// Follows one trigger through a whole visit: refused while nobody is there, offered on entering,
// hidden while running, offered again after the finish and withdrawn on leaving. Because `Heard()`
// empties the list, each check covers just what happened since the one before.
TEST(ActionTriggerTest, ActionRunsFromStartToFinishInItsDurationOfGameTime) {
    PickUpScene s;
    ActionTrigger& weapon = s.Point("Weapon", {0.f, 0.f, 0.f}, 1.5f);
    s.tw.Step(2);
    EXPECT_FALSE(weapon.isOffered());
    weapon.StartAction(); // the player is not there: nothing to do
    EXPECT_EQ(s.Heard(), Events{});

    s.Put({0.5f, 0.f, 0.f});
    EXPECT_EQ(s.Heard(), Events{"Weapon enter"});
    EXPECT_TRUE(weapon.isOffered());
    EXPECT_EQ(ActionOffers::Of(s.tw.world).current(), &weapon);

    weapon.StartAction();
    // The second call must neither restart the action nor send another start: one "Weapon start"
    // is expected for the two calls.
    weapon.StartAction(); // already running
    EXPECT_TRUE(weapon.isRunning());
    EXPECT_FALSE(weapon.isOffered()) << "a running action is not offered";
    EXPECT_EQ(s.Heard(), Events{"Weapon start"});

    s.tw.RunFor(1.f);
    s.tw.world.clock().timeScale = 0.f; // a pause holds the action
    s.tw.RunFor(5.f);
    EXPECT_EQ(s.Heard(), Events{});
    s.tw.world.clock().timeScale = 1.f;
    // Game time now stands at 1 + 0.4 = 1.4 s of the 1.5 s. Had the 5 paused seconds counted, the
    // finish would have been heard already.
    s.tw.RunFor(0.4f);
    EXPECT_EQ(s.Heard(), Events{});
    // 1.4 + 0.2 = 1.6 s passes the duration, and the finish is heard once.
    s.tw.RunFor(0.2f);
    EXPECT_EQ(s.Heard(), Events{"Weapon finished"});
    EXPECT_FALSE(weapon.isRunning());
    EXPECT_TRUE(weapon.isOffered()) << "the player still stands there";

    // Waiting on after the finish shows that it does not come again. Leaving then gives an exit
    // without a cancel, as no action is running.
    s.tw.RunFor(3.f);
    s.Put(PickUpScene::kOutside);
    EXPECT_EQ(s.Heard(), Events{"Weapon exit"});
    EXPECT_FALSE(weapon.isOffered());
}

// With a duration of 0 both events are sent from within StartAction(): no frame is stepped between
// the call and the check. The trigger is on offer again straight away because the player has not
// left.
TEST(ActionTriggerTest, AnInstantActionFinishesInThePress) {
    PickUpScene s;
    ActionTrigger& key = s.Point("Key", {0.f, 0.f, 0.f}, 0.f);
    s.Put({0.f, 0.f, 0.5f});
    s.Heard();
    key.StartAction();
    EXPECT_EQ(s.Heard(), (Events{"Key start", "Key finished"}));
    EXPECT_TRUE(key.isOffered());
}

// Whatever breaks the action off, the cancel is heard once and comes before the exit. Cancel()
// gives no exit, since the player has not left and the trigger is still switched on.
TEST(ActionTriggerTest, ARunningActionIsCancelledOnceWhenBrokenOff) {
    struct Case {
        const char* what;
        // Takes the scene and the trigger as arguments because the table is built before either
        // exists; the loop makes a fresh pair for each case.
        std::function<void(PickUpScene&, ActionTrigger&)> breakOff;
        Events heard;
    };
    const Case cases[] = {
        {"the player walks out",
         [](PickUpScene& s, ActionTrigger&) { s.Put(PickUpScene::kOutside); },
         {"Weapon cancel", "Weapon exit"}},
        {"the trigger is disabled",
         [](PickUpScene&, ActionTrigger& t) { t.SetEnabled(false); },
         {"Weapon cancel", "Weapon exit"}},
        {"its object is deactivated",
         [](PickUpScene&, ActionTrigger& t) { t.gameObject().SetActive(false); },
         {"Weapon cancel", "Weapon exit"}},
        {"its volume is disabled",
         [](PickUpScene&, ActionTrigger& t) { t.GetComponent<Collider>()->SetEnabled(false); },
         {"Weapon cancel", "Weapon exit"}},
        {"Cancel() is called", [](PickUpScene&, ActionTrigger& t) { t.Cancel(); }, {"Weapon cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickUpScene s;
        ActionTrigger& weapon = s.Point("Weapon", {0.f, 0.f, 0.f}, 2.f);
        s.Put({0.5f, 0.f, 0.f});
        weapon.StartAction();
        // One second into a 2 s action, so it is broken off half-way with a second still to run.
        s.tw.RunFor(1.f);
        EXPECT_EQ(s.Heard(), (Events{"Weapon enter", "Weapon start"}));
        c.breakOff(s, weapon);
        // Gives changes that reach the trigger through the physics, such as a disabled collider,
        // two frames to arrive.
        s.tw.Step(2);
        EXPECT_EQ(s.Heard(), c.heard);
        EXPECT_FALSE(weapon.isRunning());
        // Longer than the second that was left, so a timer still running after the cancel would
        // show itself as a "finished".
        s.tw.RunFor(3.f);
        EXPECT_EQ(s.Heard(), Events{}) << "no finish after a cancel";
        // After a cancel the offer depends on the trigger being switched on and the player
        // standing in it. Of these cases just the Cancel() one, which hears no exit, should be
        // offered again.
        EXPECT_EQ(weapon.isOffered(), weapon.isActiveAndEnabled() && weapon.playerInside());
        weapon.Cancel();
        EXPECT_EQ(s.Heard(), Events{}) << "nothing left to cancel";
    }
}

TEST(ActionTriggerTest, OnlyThePlayerCountsAndItsCollidersCountOnce) {
    PickUpScene s;
    ActionTrigger& body = s.Point("Body", {0.f, 0.f, 0.f}, 1.f);
    // Same body as the player but tagged "Enemy", so walking into the volume must give neither an
    // event nor an offer.
    GameObject& student = s.MakePlayer("Student", PickUpScene::kOutside, "Enemy");
    s.Put({0.f, 0.f, 0.5f}, &student);
    EXPECT_EQ(s.Heard(), Events{});
    EXPECT_FALSE(body.isOffered());

    // The player's feet are a trigger of their own on a child; the tag is on the root that holds the
    // Rigidbody. The player is in while either is.
    GameObject& feet = s.tw.Create("Feet", &s.player->transform());
    // With the feet 2.5 m to the left of the body, a player at x = 3 has its feet at 0.5, inside
    // the box, while the body's edge at 2.7 is well clear of the box's face at 1.
    feet.transform().SetLocalPosition({-2.5f, 0.f, 0.f});
    feet.AddComponent<SphereCollider>()->SetIsTrigger(true);
    s.Put({3.f, 0.f, 0.f}); // only the feet reach the volume
    EXPECT_EQ(s.Heard(), Events{"Body enter"});
    // The body's edge is now at 1.2 - 0.3 = 0.9, just past the box's face at 1, while the feet
    // have moved on to -1.3 and still touch the other side.
    s.Put({1.2f, 0.f, 0.f}); // both
    s.Put({0.5f, 0.f, 0.f}); // only the body
    // Passing from feet to both to body alone is one stay: the second collider's arrival is no new
    // enter, and the first one's leaving is no exit.
    EXPECT_EQ(s.Heard(), Events{});
    EXPECT_TRUE(body.isOffered());
    s.Put({-6.f, 0.f, 0.f});
    EXPECT_EQ(s.Heard(), Events{"Body exit"});
}

// The player does not move in this test, so the enters and exits after the first come from
// switching the trigger off and on. Being offered again must not depend on the player walking out
// and back in.
TEST(ActionTriggerTest, SwitchedBackOnWithThePlayerInsideItOffersAgain) {
    PickUpScene s;
    ActionTrigger& bag = s.Point("Bag", {0.f, 0.f, 0.f}, 1.f);
    s.Put({0.5f, 0.f, 0.f});
    bag.gameObject().SetActive(false);
    s.tw.Step(2);
    EXPECT_EQ(s.Heard(), (Events{"Bag enter", "Bag exit"}));
    EXPECT_EQ(ActionOffers::Of(s.tw.world).current(), nullptr);

    bag.gameObject().SetActive(true);
    s.tw.Step(2);
    bag.SetEnabled(false);
    bag.SetEnabled(true); // the volume stayed in the world: only stays are heard now
    s.tw.Step(2);
    // The first enter comes from the object being activated again, the exit from disabling the
    // component, and the last enter from finding the player still in the volume after it was
    // enabled.
    EXPECT_EQ(s.Heard(), (Events{"Bag enter", "Bag exit", "Bag enter"}));
    EXPECT_TRUE(bag.isOffered());
}

// --- the action button ---

/// The HUD: a panel that stays active, holding the action button (200x100 at 1700, 200) and its label.
struct Hud {
    explicit Hud(TestWorld& tw) {
        auto* canvas = tw.Create("Canvas").AddComponent<Canvas>();
        GameObject& panel = tw.Create("Controls", &canvas->transform());
        panel.AddComponent<RectTransform>()->Stretch();
        GameObject& go = tw.Create("ActionButton", &panel.transform());
        auto* rt = go.AddComponent<RectTransform>();
        // Both anchors sit at the corner of the stretched panel, so `anchoredPosition` counts from
        // that corner. This lets the tests use `kCentre` both to place the button and to point at
        // it.
        rt->anchorMin = rt->anchorMax = Vector2(0.f);
        rt->anchoredPosition = kCentre;
        rt->sizeDelta = {200.f, 100.f};
        go.AddComponent<Image>();
        button = go.AddComponent<Button>();
        label = tw.Create("Label", &go.transform()).AddComponent<Text>();
        // The label lies over the button. As a raycast target it could take the pointer's hit in
        // place of the button beneath it.
        label->raycastTarget = false;
        // The component sits on the panel and not on the button's own object, because that object
        // is deactivated while nothing is offered. The panel stays active, so the button can be
        // brought back.
        action = panel.AddComponent<ActionButton>();
    }
    bool shown() const { return button->gameObject().activeSelf(); }

    static constexpr Vector2 kCentre{1700.f, 200.f};
    Button* button = nullptr;
    Text* label = nullptr;
    ActionButton* action = nullptr;
};

// Goes the whole way from the volume to the screen: entering brings up the button with the
// trigger's `actionName`, a click starts the action, and the button is gone while the action runs
// and after the player leaves.
TEST(ActionButtonTest, ShowsTheOfferAndAClickStartsIt) {
    PickUpScene s;
    ActionTrigger& weapon = s.Point("Weapon", {0.f, 0.f, 0.f}, 1.f);
    Hud hud(s.tw);
    ScriptedPointer pointer;
    s.tw.Step();
    EXPECT_FALSE(hud.shown());

    s.Put({0.5f, 0.f, 0.f});
    ASSERT_TRUE(hud.shown());
    EXPECT_EQ(hud.label->text, "Pick up Weapon");
    s.Heard();

    pointer.Click(Hud::kCentre);
    EXPECT_EQ(s.Heard(), Events{"Weapon start"});
    EXPECT_FALSE(hud.shown()) << "nothing to press while the action runs";
    // A click where the hidden button was must not reach the trigger; the next check would show a
    // second start or a cancel.
    pointer.Click(Hud::kCentre);
    s.tw.RunFor(1.1f);
    EXPECT_EQ(s.Heard(), Events{"Weapon finished"});
    EXPECT_TRUE(hud.shown()) << "offered again: the player is still there";

    s.Put(PickUpScene::kOutside);
    EXPECT_FALSE(hud.shown());
    pointer.Click(Hud::kCentre);
    EXPECT_EQ(s.Heard(), Events{"Weapon exit"});
    EXPECT_FALSE(weapon.isRunning());
}

TEST(ActionButtonTest, TheLatestOfferIsShownAndTheOneBeforeComesBack) {
    PickUpScene s;
    ActionTrigger& door = s.Point("Door", {0.f, 0.f, 0.f}, 1.f);
    ActionTrigger& key = s.Point("Key", {1.5f, 0.f, 0.f}, 1.f);
    Hud hud(s.tw);
    ScriptedPointer pointer;

    s.Put({-0.5f, 0.f, 0.f}); // in the door's volume only
    EXPECT_EQ(hud.label->text, "Pick up Door");
    s.Put({0.8f, 0.f, 0.f}); // in both; the key came last
    EXPECT_EQ(hud.label->text, "Pick up Key");
    s.Heard();
    pointer.Click(Hud::kCentre);
    EXPECT_EQ(s.Heard(), Events{"Key start"});
    EXPECT_TRUE(key.isRunning());
    // The running key is no longer on offer, so the next frame falls back to the door, whose
    // volume the player never left.
    s.tw.Step();
    EXPECT_TRUE(hud.shown()) << "the door is still offered";
    EXPECT_EQ(hud.label->text, "Pick up Door");
    // Back out of the key's box but still in the door's: the key cancels and exits, and the door
    // sends nothing.
    s.Put({-0.5f, 0.f, 0.f});
    EXPECT_EQ(s.Heard(), (Events{"Key cancel", "Key exit"}));
    pointer.Click(Hud::kCentre);
    EXPECT_EQ(s.Heard(), Events{"Door start"});
    EXPECT_TRUE(door.isRunning());
}

// The action is instant, so it could start again on the very next frame. A key read as "down"
// instead of "just pressed" would give a start and a finish for each frame it is held.
TEST(ActionButtonTest, SpaceOrReturnPressTheShownButtonOncePerPress) {
    PickUpScene s;
    ActionTrigger& key = s.Point("Key", {0.f, 0.f, 0.f}, 0.f);
    Hud hud(s.tw);
    s.Put({0.5f, 0.f, 0.f});
    s.Heard();

    Input::SetKey(Key::Space, true);
    s.tw.Step(10); // held: one press
    EXPECT_EQ(s.Heard(), (Events{"Key start", "Key finished"}));
    Input::SetKey(Key::Space, false);
    s.tw.Step();
    Input::SetKey(Key::Return, true);
    s.tw.Step();
    Input::SetKey(Key::Return, false);
    EXPECT_EQ(s.Heard(), (Events{"Key start", "Key finished"}));

    // The HUD hides its controls (the player is locked in an animation): the key does nothing, and the
    // button stays hidden while the offer does not change.
    hud.button->gameObject().SetActive(false);
    // A frame with the button hidden from outside: ActionButton must not switch it back on merely
    // because the offer is still there.
    s.tw.Step();
    Input::SetKey(Key::Space, true);
    s.tw.Step(2);
    Input::SetKey(Key::Space, false);
    EXPECT_EQ(s.Heard(), Events{});
    EXPECT_FALSE(hud.shown());
    // Hiding the button concerns the HUD alone; the trigger goes on offering its action.
    EXPECT_TRUE(key.isOffered());
}

TEST(ActionButtonTest, AKeyTapLetGoBeforeTheFrameRanStartsTheActionOnce) {
    // Space down and up between two frames, as a quick tap reaches the window at a low frame rate.
    PickUpScene s;
    s.Point("Key", {0.f, 0.f, 0.f}, 1.f);
    Hud hud(s.tw);
    s.Put({0.5f, 0.f, 0.f});
    s.Heard();
    InputFeed feed;
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        // Zeroed first, so the fields not set here, such as the key repeat flag, do not hold
        // leftovers that could change how the event is read.
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = SDLK_SPACE;
        feed.Feed(s.tw.world, e);
    }
    // This is the first frame after both events were fed. The key is already up again by now, so
    // looking just at its present state would miss the press.
    s.tw.Step();
    EXPECT_EQ(s.Heard(), Events{"Key start"});
    s.tw.RunFor(1.1f);
    EXPECT_EQ(s.Heard(), Events{"Key finished"}) << "one press, one action";
}

TEST(ActionTriggerContentTest, ThePlayerWalksToAPickUpAndTakesItWithTheButton) {
    // The level binds the pick-up to lock the player while it runs and to take the knife away after.
    ContentRootScope root;
    TestWorld tw;
    Scene& scene = tw.world.CreateScene("pickup");
    ASSERT_EQ(LoadSceneFile("scenes/packages/pickup.json", scene), "");
    // The mesh must be built before the first step, since the player's controller walks on it.
    // Both calls return an empty string on success, and otherwise the error that the assertion
    // prints.
    ASSERT_EQ(NavMesh::Build(scene), "");
    GameObject* player = tw.world.Find("Player");
    GameObject* knife = tw.world.Find("Knife");
    GameObject* controls = tw.world.Find("Canvas/Controls");
    ASSERT_TRUE(player && knife && controls);
    GameObject* action = &controls->transform().Find("Action")->gameObject(); // hidden: no offer yet
    ScriptedPointer pointer;
    tw.Step();
    EXPECT_FALSE(action->activeSelf());

    Input::SetScriptedAxes(0.f, 1.f);
    // Walks until the button appears but for 600 frames at most, so a player who never arrives
    // fails the next assertion instead of hanging the test.
    for (int i = 0; i < 600 && !action->activeSelf(); ++i)
        tw.Step();
    ASSERT_TRUE(action->activeSelf()) << "the button comes up when the player reaches the knife";
    EXPECT_EQ(action->GetComponentInChildren<Text>()->text, "Pick up");
    EXPECT_GT(player->transform().position().z, -1.5f);

    // The button here comes from the loaded scene, not from `Hud`, so the scene's layout has to
    // cover the point (1700, 200) for this click to land.
    pointer.Click(Hud::kCentre);
    auto* trigger = knife->GetComponent<ActionTrigger>();
    ASSERT_TRUE(trigger->isRunning());
    const Vector3 at = player->transform().position();
    // The two waits bracket the end of the action: at 0.9 s the player must still be locked, and
    // at 1.1 s in all the knife must be gone.
    tw.RunFor(0.9f);
    EXPECT_LT(math::Distance(player->transform().position(), at), 1e-3f) << "locked while picking up";
    tw.RunFor(0.2f);
    EXPECT_FALSE(knife->activeSelf());
    EXPECT_FALSE(action->activeSelf());
    // The scripted stick has been held forward all along, so the player walks on as soon as the
    // lock is lifted, without new input.
    tw.RunFor(0.5f);
    EXPECT_GT(player->transform().position().z, at.z + 0.5f) << "free to walk on";
    // The scripted axes belong to the static Input and not to this world, so they would carry over
    // into the next test.
    Input::ClearScriptedAxes();
}

// With `holdToAct` the press has to last as long as the action. The action takes 1 s: 1.3 s of
// holding sees it finish, while letting go at 0.5 s cancels it. Space and the mouse must behave
// alike.
TEST(ActionButtonTest, HeldActionsRunWhileTheKeyOrThePointerIsHeldAndBreakOffWhenLetGo) {
    struct Case {
        const char* what;
        bool pointer;      // the button pressed with the mouse, else with Space
        float heldFor;     // seconds
        Events afterwards; // from the press on
    };
    const Case cases[] = {
        {"Space held through the action", false, 1.3f, {"Key start", "Key finished"}},
        {"Space let go half-way", false, 0.5f, {"Key start", "Key cancel"}},
        {"the mouse held through the action", true, 1.3f, {"Key start", "Key finished"}},
        {"the mouse let go half-way", true, 0.5f, {"Key start", "Key cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickUpScene s;
        s.Point("Key", {0.f, 0.f, 0.f}, 1.f);
        Hud hud(s.tw);
        hud.action->holdToAct = true;
        ScriptedPointer pointer;
        s.Put({0.5f, 0.f, 0.f});
        s.Heard();
        if (c.pointer)
            pointer.Press(Hud::kCentre);
        else
            Input::SetKey(Key::Space, true);
        s.tw.RunFor(c.heldFor);
        if (c.pointer)
            pointer.Release(Hud::kCentre);
        else
            Input::SetKey(Key::Space, false);
        // Long enough for a 1 s action to run out after the release, so a cancel that left it
        // running, or a start caused by the release, would show up among the events.
        s.tw.RunFor(1.5f);
        EXPECT_EQ(s.Heard(), c.afterwards);
    }
}

} // namespace
} // namespace hp::test
