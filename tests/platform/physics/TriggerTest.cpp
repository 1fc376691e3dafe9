// Trigger messages on real Bullet: enter, stay, exit on both objects; which pairs report; exits when a
// collider leaves the world; callbacks that switch things off while messages are being delivered.

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace hp::test {
namespace {

using Lines = std::vector<std::string>;

/// Runs its action when another collider enters its object's triggers.
class OnEnter : public Component {
public:
    // Taking the action as a function lets each test decide what happens in the middle of
    // delivery, without a component class of its own.
    explicit OnEnter(std::function<void(Collider&)> action) : action_(std::move(action)) {}
    void OnTriggerEnter(Collider& other) override { action_(other); }

private:
    std::function<void(Collider&)> action_;
};

/// A door's trigger volume (2 m cube at the origin, no Rigidbody) and a player who walks in and out.
struct DoorScene {
    DoorScene() {
        door = &AddBox(tw, "Door", {0, 0, 0}, {2, 2, 2}, 0, true);
        door->gameObject().AddComponent<TriggerJournal>(journal);
    }
    // Kept apart from the constructor so that a test can set up the door first, or do without this
    // player. Until it has run, `player` is null and Enter() must not be called.
    void AddPlayer() {
        GameObject& go = tw.Create("Player");
        go.transform().SetPosition(kOutside);
        // Kinematic, so the player stays where a test puts it instead of falling. The door has no
        // Rigidbody, so this one is what lets the pair report.
        go.AddComponent<Rigidbody>()->isKinematic = true;
        player = go.AddComponent<SphereCollider>();
        go.AddComponent<TriggerJournal>(journal);
    }
    /// One frame holding exactly one fixed step; returns the messages heard in it.
    Lines Step() {
        // Clearing first limits the result to this frame. It also drops whatever was heard since
        // the last step, so a test interested in messages sent by a call itself must read
        // `journal` before stepping.
        journal.clear();
        tw.Step(1, 0.02f);
        return journal;
    }
    Lines Enter() {
        // The door's cube reaches from -1 to 1 on each axis, so at x = 0.5 the player's centre
        // lies inside it.
        player->transform().SetPosition({0.5f, 0, 0});
        return Step();
    }

    static constexpr Vector3 kOutside{5, 0, 0};
    Lines journal; // outlives the world, whose tear-down still sends exits
    TestWorld tw;
    BoxCollider* door = nullptr;
    SphereCollider* player = nullptr;
};

TEST(TriggerTest, EnterOnceThenStayEveryStepThenExitOnBothObjects) {
    // Declared before the scene and so destroyed after it: the component writing here lives in the
    // scene's world, and tear-down may still send messages.
    Lines muted;
    DoorScene s;
    s.AddPlayer();
    // The door now carries two journals, one listening and one disabled, so the last check shows
    // that muting works per component and not per object.
    s.door->gameObject().AddComponent<TriggerJournal>(muted)->SetEnabled(false);

    EXPECT_EQ(s.Step(), Lines{});
    EXPECT_EQ(s.Enter(), (Lines{"Door enter Player", "Player enter Door"}));
    EXPECT_EQ(s.Step(), (Lines{"Door stay Player", "Player stay Door"}));
    EXPECT_EQ(s.Step(), (Lines{"Door stay Player", "Player stay Door"}));
    s.player->transform().SetPosition(DoorScene::kOutside);
    // A step that finds the pair apart sends the exit alone, with no stay before it.
    EXPECT_EQ(s.Step(), (Lines{"Door exit Player", "Player exit Door"}));
    EXPECT_EQ(s.Step(), Lines{});
    EXPECT_EQ(muted, Lines{}) << "a disabled component hears nothing";
}

TEST(TriggerTest, NothingIsReportedBetweenCollidersWithoutARigidbody) {
    // The door's volume reaches into the wall beside it, as door volumes do.
    DoorScene s;
    // The wall spans x = 0.95 to 1.45 and the door's volume ends at x = 1, so they overlap by 5 cm
    // from the start. The silence below comes from the missing Rigidbody, not from a gap.
    BoxCollider& wall = AddBox(s.tw, "Wall", {1.2f, 0, 0}, {0.5f, 3, 3});
    wall.gameObject().AddComponent<TriggerJournal>(s.journal);
    EXPECT_EQ(s.Step(), Lines{});
    EXPECT_EQ(s.Step(), Lines{});

    // Nothing moves here: gaining a Rigidbody is enough to turn an overlap that was already there
    // into an enter.
    auto* rb = wall.gameObject().AddComponent<Rigidbody>();
    EXPECT_EQ(s.Step(), (Lines{"Door enter Wall", "Wall enter Door"}));
    // Destroy takes effect at the end of the frame, so the next step still counts the Rigidbody
    // and reports a stay. The exit comes one step later, although the colliders still overlap.
    s.tw.world.Destroy(*rb);
    EXPECT_EQ(s.Step(), (Lines{"Door stay Wall", "Wall stay Door"}));
    EXPECT_EQ(s.Step(), (Lines{"Door exit Wall", "Wall exit Door"}));
}

TEST(TriggerTest, ExitIsSentWhenAColliderLeavesTheWorld) {
    // One way of leaving the world, with the messages it causes split by when they are heard.
    // `comeBack` undoes `leave`, and is null where that is impossible.
    struct Case {
        const char* what;
        std::function<void(DoorScene&)> leave;
        Lines atOnce;   // heard during the call
        Lines nextStep; // heard in the next frame
        std::function<void(DoorScene&)> comeBack;
    };
    const Case cases[] = {
        {"the player's collider is disabled: its other components still hear",
         [](DoorScene& s) { s.player->SetEnabled(false); },
         {"Door exit Player", "Player exit Door"},
         {},
         [](DoorScene& s) { s.player->SetEnabled(true); }},
        {"the player is deactivated: only the door hears",
         [](DoorScene& s) { s.player->gameObject().SetActive(false); },
         {"Door exit Player"},
         {},
         [](DoorScene& s) { s.player->gameObject().SetActive(true); }},
        {"the door's volume is disabled",
         [](DoorScene& s) { s.door->SetEnabled(false); },
         {"Door exit Player", "Player exit Door"},
         {},
         [](DoorScene& s) { s.door->SetEnabled(true); }},
        {"the player is destroyed: at the end of the frame, while it still exists",
         [](DoorScene& s) { s.tw.world.Destroy(s.player->gameObject()); },
         {},
         {"Door stay Player", "Player stay Door", "Door exit Player"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DoorScene s;
        s.AddPlayer();
        s.Enter();
        // Enter() returns a copy and leaves its two lines in the journal, where they would
        // otherwise count as heard during `leave`.
        s.journal.clear();
        c.leave(s);
        // Must be compared before Step(), which clears the journal.
        EXPECT_EQ(s.journal, c.atOnce);
        // Where the exit was already sent during the call, this also shows that the step does not
        // send it again.
        EXPECT_EQ(s.Step(), c.nextStep);
        EXPECT_EQ(s.Step(), Lines{});
        // After the destroy case `s.player` points at an object that is gone, so it must not be
        // used again.
        if (!c.comeBack) continue;
        c.comeBack(s);
        Lines back = s.Step(); // the side that entered the world first hears first
        // Switching the door off and on makes it the later arrival and reverses the order. Sorting
        // lets one expected list serve the three cases.
        std::sort(back.begin(), back.end());
        EXPECT_EQ(back, (Lines{"Door enter Player", "Player enter Door"}));
    }
}

TEST(TriggerTest, CallbacksMaySwitchOffTheOtherSideWhileMessagesAreDelivered) {
    {
        SCOPED_TRACE("a trap knocks out the character and switches itself off on the first touch");
        Lines journal;
        TestWorld tw;
        BoxCollider& trap = AddBox(tw, "Trap", {0, 0, 0}, {1, 1, 1});
        trap.gameObject().tag = "Trap";
        trap.gameObject().AddComponent<TriggerJournal>(journal);
        GameObject& character = tw.Create("Character");
        // The trap's face is at z = 0.5, 0.3 m from the sphere's centre, so the two overlap in the
        // first step. The trigger is on the character this time.
        character.transform().SetPosition({0, 0, 0.8f});
        character.AddComponent<Rigidbody>();
        character.AddComponent<SphereCollider>()->SetIsTrigger(true);
        character.AddComponent<TriggerJournal>(journal);
        // Added after the journal, so the enter is written down before the action runs. The other
        // way round, the exit sent from inside SetActive would be logged ahead of its own enter.
        character.AddComponent<OnEnter>([](Collider& other) {
            if (other.CompareTag("Trap")) other.gameObject().SetActive(false);
        });
        tw.Step(1, 0.02f);
        // The trap is inactive by the time the exit goes out, so the character alone hears it.
        EXPECT_EQ(journal, (Lines{"Trap enter Character", "Character enter Trap", "Character exit Trap"}));
        journal.clear();
        // Further steps must bring neither a stay nor a second exit for the pair that ended during
        // delivery.
        tw.Step(3, 0.02f);
        EXPECT_EQ(journal, Lines{});
    }
    {
        SCOPED_TRACE("the door switches off the player's collider before the player heard it enter");
        DoorScene s;
        s.door->gameObject().AddComponent<OnEnter>([](Collider& other) { other.SetEnabled(false); });
        s.AddPlayer();
        // Disabling a collider does not silence its object's other components, as the cases above
        // show. The player hears no exit here because its enter was never delivered: the pair had
        // ended before its turn came.
        EXPECT_EQ(s.Enter(), (Lines{"Door enter Player", "Door exit Player"}));
        EXPECT_EQ(s.Step(), Lines{});
    }
}

TEST(TriggerTest, ChildCollidersBelongToTheirRigidbody) {
    // The player's Rigidbody on the root, its body box and its feet trigger on children that overlap.
    DoorScene s;
    GameObject& player = s.tw.Create("Player");
    player.transform().SetPosition(DoorScene::kOutside);
    player.AddComponent<Rigidbody>();
    player.AddComponent<TriggerJournal>(s.journal);
    GameObject& body = s.tw.Create("Body", &player.transform());
    body.AddComponent<BoxCollider>();
    body.AddComponent<TriggerJournal>(s.journal);
    GameObject& feet = s.tw.Create("Feet", &player.transform());
    feet.AddComponent<SphereCollider>()->SetIsTrigger(true);
    feet.AddComponent<TriggerJournal>(s.journal);
    EXPECT_EQ(s.Step(), Lines{}) << "parts of one body do not report to each other";

    player.transform().SetPosition({0.5f, 0, 0});
    // Each child collider makes its own pair with the door, and each pair sends three messages: to
    // the door, to the child, and to the object holding the Rigidbody. So the player hears the
    // door enter twice, once for the body and once for the feet.
    EXPECT_EQ(s.Step(), (Lines{"Door enter Body", "Body enter Door", "Player enter Door", "Door enter Feet",
                               "Feet enter Door", "Player enter Door"}));
}

} // namespace
} // namespace hp::test
