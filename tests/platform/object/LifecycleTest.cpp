/*
 * Checks which lifecycle hooks the world calls, in what order and in which frame, and how objects
 * and components are looked up. Recorder components append a line for each hook to the journal of
 * the fixture, and a test steps the world and compares the whole journal, so a surplus hook fails
 * it just as a missing one does. Tests that care only about later events clear the journal after
 * the first frames. The lookup test needs no journal and has a world of its own.
 */
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

/// Writes "<name>.<hook>" for every lifecycle hook it receives.
class Recorder : public Component {
public:
    // Must be set before the first hook runs, since Note uses it without a check. AddRecorder sees
    // to that.
    std::vector<std::string>* journal = nullptr;
    std::string label;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) { journal->push_back(label + "." + hook); }
};

/// Overrides no per-frame hook.
class Idle : public Component {};

// Members are public because the Spawner class inside a test calls AddRecorder through a
// LifecycleTest pointer, which protected access would not allow.
class LifecycleTest : public ::testing::Test {
public:
    // For an active object, Awake and OnEnable run inside this call, when the old state is
    // restored, so both are in the journal on return. An inactive object stays inactive and writes
    // nothing yet. Other recorders on an active object or below it would notice the switch off and
    // on as well.
    Recorder& AddRecorder(GameObject& go, std::string label) {
        // Attached to an inactive object so that the journal is set before any hook.
        const bool active = go.activeSelf();
        go.SetActive(false);
        auto* r = go.AddComponent<Recorder>();
        r->journal = &journal;
        r->label = std::move(label);
        go.SetActive(active);
        return *r;
    }

    std::vector<std::string> journal; // outlives the world, whose tear-down still writes to it
    test::TestWorld tw;
    using Lines = std::vector<std::string>;
};

TEST_F(LifecycleTest, HooksRunInOrderAcrossTheFirstFrames) {
    GameObject& go = tw.Create("A");
    AddRecorder(go, "a");
    EXPECT_EQ(journal, (Lines{"a.Awake", "a.OnEnable"}));
    // Start comes once, ahead of the first Update; the second frame adds only Update and
    // LateUpdate.
    tw.Step(2);
    EXPECT_EQ(journal, (Lines{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.Update",
                              "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivationDisablesDescendantsAndReactivationDoesNotWakeAgain) {
    GameObject& parent = tw.Create("P");
    GameObject& child = tw.Create("C", &parent.transform());
    AddRecorder(parent, "p");
    AddRecorder(child, "c");
    tw.Step();
    journal.clear();

    // Switching the parent off leaves the child's own flag alone and changes only its state in the
    // hierarchy. That is why the child comes back with the parent without a call of its own.
    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ(journal, (Lines{"p.OnDisable", "c.OnDisable"}));
    tw.Step();
    EXPECT_EQ(journal.size(), 2u) << "no Update while inactive";

    journal.clear();
    parent.SetActive(true);
    tw.Step();
    // Neither Awake nor Start is repeated. Each phase runs through all objects before the next
    // begins, so both Updates come before the first LateUpdate.
    EXPECT_EQ(journal, (Lines{"p.OnEnable", "c.OnEnable", "p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectCreatedInactiveWakesOnFirstActivation) {
    GameObject& go = tw.Create("A");
    go.SetActive(false);
    AddRecorder(go, "a");
    tw.Step();
    EXPECT_TRUE(journal.empty());
    go.SetActive(true);
    // Both hooks run within SetActive itself, with no frame in between.
    EXPECT_EQ(journal, (Lines{"a.Awake", "a.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentIsAwokenButNotStartedUntilEnabled) {
    GameObject& go = tw.Create("A");
    // The object has to be inactive first, or AddRecorder would enable the recorder before
    // SetEnabled(false) could take effect. Awake depends on the object being active; OnEnable and
    // Start also wait for the component to be enabled.
    go.SetActive(false);
    Recorder& r = AddRecorder(go, "a");
    r.SetEnabled(false);
    go.SetActive(true);
    tw.Step();
    EXPECT_EQ(journal, (Lines{"a.Awake"}));
    r.SetEnabled(true);
    tw.Step();
    EXPECT_EQ(journal, (Lines{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndDisablesFirst) {
    GameObject& parent = tw.Create("P");
    GameObject& child = tw.Create("C", &parent.transform());
    AddRecorder(parent, "p");
    AddRecorder(child, "c");
    tw.Step();
    journal.clear();

    // Handles to the parent, the child and a component of the child show that destroying the
    // parent takes everything below it along.
    Ref<GameObject> parentRef = &parent;
    Ref<GameObject> childRef = &child;
    Ref<Recorder> recorderRef = child.GetComponent<Recorder>();
    tw.world.Destroy(parent);
    EXPECT_TRUE(parentRef) << "still there until the end of the frame";
    EXPECT_TRUE(journal.empty());

    tw.Step();
    // An object queued for destruction does no more per-frame work; its hooks end the frame.
    EXPECT_EQ(journal, (Lines{"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_EQ(recorderRef.get(), nullptr);
    EXPECT_EQ(tw.world.Find("P"), nullptr);
}

TEST_F(LifecycleTest, DestroyedInactiveObjectGetsOnDestroyWithoutOnDisable) {
    GameObject& go = tw.Create("A");
    AddRecorder(go, "a");
    // OnDisable is written here and then cleared from the journal, so a second one during
    // destruction would show up.
    go.SetActive(false);
    journal.clear();
    tw.world.Destroy(go);
    tw.Step();
    EXPECT_EQ(journal, (Lines{"a.OnDestroy"}));
}

TEST_F(LifecycleTest, ObjectDestroyedBeforeItsFirstFrameNeverStarts) {
    GameObject& go = tw.Create("A");
    AddRecorder(go, "a");
    tw.world.Destroy(go); // as a duplicate singleton does in Awake
    tw.Step();
    // OnDisable still answers the earlier OnEnable, although Start never ran.
    EXPECT_EQ(journal, (Lines{"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, SceneUnloadDisablesEverythingBeforeDestroyingAndKeepsSurvivors) {
    Scene& level = tw.world.CreateScene("Level", 2);
    // Makes the new scene the one that tw.Create fills, so that unloading it concerns both
    // objects.
    tw.world.SetActiveScene(level);
    GameObject& a = tw.Create("A");
    GameObject& keep = tw.Create("Keep");
    AddRecorder(a, "a");
    AddRecorder(keep, "keep");
    // Takes the object out of the fate of its scene: it outlives the unload and receives no hook
    // from it.
    tw.world.DontDestroyOnLoad(keep);
    tw.Step();
    journal.clear();

    tw.world.UnloadScene(level);
    // Unloading acts at once, without waiting for the end of a frame as Destroy does.
    EXPECT_EQ(journal, (Lines{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_NE(tw.world.Find("Keep"), nullptr);
    EXPECT_EQ(tw.world.Find("A"), nullptr);
}

TEST_F(LifecycleTest, ComponentsWithoutPerFrameHooksLeaveTheUpdateList) {
    GameObject& go = tw.Create("A");
    go.AddComponent<Idle>();
    go.AddComponent<Idle>();
    AddRecorder(go, "a");
    tw.Step();
    // Counted after a frame has run. The two Idle components do not remain in the list.
    EXPECT_EQ(tw.world.updateListSize(), 1u) << "only the recorder overrides Update";
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsBeforeItsFirstUpdate) {
    class Spawner : public Component {
    public:
        LifecycleTest* test = nullptr;
        bool done = false;
        void Update() override {
            // The spawner is updated in the second frame too, and without this flag it would
            // create another object there.
            if (done) return;
            done = true;
            test->AddRecorder(world().CreateGameObject("Spawned"), "s");
        }
    };
    auto* spawner = tw.Create("Spawner").AddComponent<Spawner>();
    spawner->test = this;
    // Awake and OnEnable fall in the first frame, inside AddRecorder. The single LateUpdate shows
    // that the new object skips that phase in its first frame as well.
    tw.Step(2);
    EXPECT_EQ(journal, (Lines{"s.Awake", "s.OnEnable", "s.Start", "s.Update", "s.LateUpdate"}))
        << "created during the first frame's Update: no Update that frame, Start first in the next";
}

TEST(LookupTest, FindsByTypeTagAndPathAndTheGetComponentFamily) {
    test::TestWorld tw;
    GameObject& school = tw.Create("School");
    GameObject& gym = tw.Create("Gym", &school.transform());
    GameObject& door = tw.Create("Door_2", &gym.transform());
    door.tag = "Door";
    auto* idle = door.AddComponent<Idle>();

    EXPECT_EQ(tw.world.Find("School/Gym/Door_2"), &door);
    EXPECT_EQ(tw.world.Find("School/Gym/Nothing"), nullptr);
    EXPECT_EQ(tw.world.FindWithTag("Door"), &door);
    EXPECT_EQ(tw.world.FindObjectOfType<Idle>(), idle);
    EXPECT_EQ(school.GetComponentInChildren<Idle>(), idle);
    // The search starts at the component's own object, so it finds the transform of the door and
    // not that of the gym.
    EXPECT_EQ(idle->GetComponentInParent<Transform>(), &door.transform());

    // The door's own flag stays on, but it is now inactive through its parent. Lookups leave such
    // objects out unless true is passed, and this holds even for a component that searches from
    // its own object.
    gym.SetActive(false);
    EXPECT_EQ(tw.world.FindObjectOfType<Idle>(), nullptr);
    EXPECT_EQ(tw.world.FindObjectOfType<Idle>(true), idle);
    EXPECT_EQ(school.GetComponentInChildren<Idle>(), nullptr);
    EXPECT_EQ(school.GetComponentInChildren<Idle>(true), idle);
    EXPECT_EQ(idle->GetComponentInParent<Idle>(), nullptr);
    EXPECT_EQ(idle->GetComponentInParent<Idle>(true), idle);
    EXPECT_TRUE(tw.world.FindGameObjectsWithTag("Door").empty());
}

} // namespace
} // namespace hp
