// Loading a scene file: objects, fields, references, templates, level-bound events, waking.

#include "platform/content/ContentTestTypes.h"
#include "platform/content/SceneBuild.h"
#include "platform/content/Template.h"
#include "platform/object/Scene.h"
#include "platform/object/World.h"
#include "platform/physics/Physics.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hp::test {
namespace {

// Most tests here load the same fixture, basic.json, and each looks at another side of the result.
// Objects are looked up through the scene with `Root` and `At`, which also reach objects that are
// switched off.
class SceneLoadTest : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }

    // Compares names exactly and returns the first root that matches, or null.
    GameObject* Root(Scene& scene, const std::string& name) {
        for (GameObject* go : scene.GetRootGameObjects())
            if (go->name == name) return go;
        return nullptr;
    }
    // Splits the path at its first slash: "School/Gym/Door_1" gives the root "School" and leaves
    // "Gym/Door_1" for the search below it. Without a slash, substr takes the whole path as the
    // root's name and the root itself is returned. A missing root or child gives null.
    GameObject* At(Scene& scene, const std::string& path) {
        const auto slash = path.find('/');
        GameObject* root = Root(scene, path.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        Transform* t = root->transform().Find(path.substr(slash + 1));
        return t ? &t->gameObject() : nullptr;
    }

    ContentRootScope root_; // before the world, so that it outlives it
    TestWorld tw;
};

// Compares by distance with a fixed tolerance, because rotations and scales leave small rounding
// errors that an exact comparison would reject.
bool Near(const Vector3& a, const Vector3& b) { return glm::length(a - b) < 1e-4f; }

TEST_F(SceneLoadTest, BuildsObjectsWithNamesTagsLayersAndTransforms) {
    Scene& scene = tw.world.CreateScene("basic");
    ASSERT_EQ(LoadSceneFile("scenes/content/basic.json", scene), "");

    std::vector<std::string> roots;
    for (GameObject* go : scene.GetRootGameObjects())
        roots.push_back(go->name);
    // The roots are expected in this order, not just in any order; the waking test below relies on
    // it as well.
    EXPECT_EQ(roots, (std::vector<std::string>{"School", "Hidden", "Kit_1", "Kit", "Derived", "Last"}));

    GameObject* school = Root(scene, "School");
    EXPECT_EQ(school->tag, "Respawn");
    EXPECT_EQ(school->layer, 3);
    EXPECT_TRUE(Near(school->transform().localPosition(), {1, 2, 3}));
    EXPECT_TRUE(Near(school->transform().localScale(), {2, 2, 2}));
    EXPECT_TRUE(Near(school->transform().forward(), {1, 0, 0})); // yaw 90 turns forward to +X
    EXPECT_EQ(At(scene, "School/Gym/Door_1")->layer, LayerMask::NameToLayer("Wall")) << "layers by name";
    ASSERT_NE(At(scene, "School/Gym/Door_2"), nullptr);
    EXPECT_EQ(At(scene, "School/Gym/Door_2")->GetComponent<ContentRecorder>()->note, 2);

    GameObject* hidden = Root(scene, "Hidden");
    EXPECT_FALSE(hidden->activeSelf());
    // Inner's own switch is on, but its parent's is off: activeSelf tells the object's own
    // setting, activeInHierarchy also takes the ancestors into account.
    EXPECT_FALSE(At(scene, "Hidden/Inner")->activeInHierarchy());
    EXPECT_TRUE(At(scene, "Hidden/Inner")->activeSelf());
}

TEST_F(SceneLoadTest, SetsEveryKindOfField) {
    Scene& scene = tw.world.CreateScene("basic");
    ASSERT_EQ(LoadSceneFile("scenes/content/basic.json", scene), "");
    auto* probe = Root(scene, "School")->GetComponent<ContentProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->count, 7);
    EXPECT_FLOAT_EQ(probe->speed, 2.5f);
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->label, "hello");
    EXPECT_EQ(probe->mood, ContentMood::Angry);
    EXPECT_TRUE(Near(probe->offset, {1, 0, -1}));
    // The rotation is checked by what it does to a vector, since a quaternion and its negative
    // stand for the same rotation and comparing components could fail on a correct value.
    EXPECT_TRUE(Near(probe->turn * math::Forward, {0, 0, -1}));
    EXPECT_EQ(probe->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(probe->spawn.name, "ContentKit");
    // The component is disabled while its object stays active, which is why the waking test
    // expects School.Awake without School.OnEnable.
    EXPECT_FALSE(Root(scene, "School")->GetComponent<ContentRecorder>()->enabled());

    auto* derived = Root(scene, "Derived")->GetComponent<ContentDerived>();
    ASSERT_NE(derived, nullptr);
    EXPECT_FLOAT_EQ(derived->baseValue, 1.5f); // a field of the registered base
    EXPECT_EQ(derived->own, 4);
}

TEST_F(SceneLoadTest, ResolvesReferencesToObjectsAndComponents) {
    Scene& scene = tw.world.CreateScene("basic");
    ASSERT_EQ(LoadSceneFile("scenes/content/basic.json", scene), "");
    auto* probe = Root(scene, "School")->GetComponent<ContentProbe>();
    EXPECT_EQ(probe->other.get(), At(scene, "School/Gym/Door_2"));
    // The target is the last root, which comes after School, so references can be resolved only
    // once the later objects exist too.
    EXPECT_EQ(probe->partner.get(), Root(scene, "Last")->GetComponent<ContentProbe>()); // a later root
    ASSERT_EQ(probe->targets.size(), 3u);
    EXPECT_EQ(probe->targets[0].get(), At(scene, "School/Gym"));
    // An empty entry keeps its place in the list, so the entries after it do not move up.
    EXPECT_EQ(probe->targets[1].get(), nullptr);
    EXPECT_EQ(probe->targets[2].get(), At(scene, "Kit_1/Handle")); // into a template instance
}

// Kit_1 is an instance with changes, Kit one without. Comparing the two shows which values come
// from the template and that the changes of one instance do not reach the other.
TEST_F(SceneLoadTest, TemplateInstancesTakeOverridesAndAdditions) {
    Scene& scene = tw.world.CreateScene("basic");
    ASSERT_EQ(LoadSceneFile("scenes/content/basic.json", scene), "");
    GameObject* kit = Root(scene, "Kit_1");
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->tag, "Kit");                                     // from the template
    EXPECT_TRUE(Near(kit->transform().localPosition(), {5, 0, 0})); // overridden
    EXPECT_TRUE(Near(kit->transform().localScale(), {3, 3, 3}));    // kept
    ASSERT_EQ(kit->GetComponents<ContentProbe>().size(), 1u);       // overridden, not added
    auto* probe = kit->GetComponent<ContentProbe>();
    // The instance changes `count` alone; `label` below keeps the template's text, so an override
    // merges field by field instead of replacing the component.
    EXPECT_EQ(probe->count, 99);
    EXPECT_EQ(probe->label, "from template");
    EXPECT_NE(kit->GetComponent<ContentRecorder>(), nullptr); // added
    std::vector<std::string> children;
    for (Transform* c : kit->transform().children())
        children.push_back(c->gameObject().name);
    EXPECT_EQ(children, (std::vector<std::string>{"Handle", "Inner", "Extra"}));

    // References inside the template: "." is the instance root, other paths start below it.
    EXPECT_EQ(probe->other.get(), At(scene, "Kit_1/Handle"));
    // Here "." is read for a component field, so it gives the probe on the instance root, not the
    // root object.
    EXPECT_EQ(probe->partner.get(), probe);
    // A template inside the template: its own "." is its own root.
    auto* bolt = At(scene, "Kit_1/Inner")->GetComponent<ContentProbe>();
    EXPECT_EQ(bolt->label, "bolt");
    EXPECT_EQ(bolt->other.get(), At(scene, "Kit_1/Inner"));

    // The second instance, unnamed, takes the name of the template root; each instance is its own.
    GameObject* plain = Root(scene, "Kit");
    ASSERT_NE(plain, nullptr);
    // The 1 comes from the template, as the component's own default is 0. Had Kit_1's 99 been
    // written into the shared template, it would show here.
    EXPECT_EQ(plain->GetComponent<ContentProbe>()->count, 1);
    EXPECT_EQ(plain->GetComponent<ContentProbe>()->other.get(), At(scene, "Kit/Handle"));
    EXPECT_EQ(plain->GetComponent<ContentRecorder>(), nullptr);
}

TEST_F(SceneLoadTest, LevelEventsCallBoundMethodsWithTheirArguments) {
    Scene& scene = tw.world.CreateScene("basic");
    ASSERT_EQ(LoadSceneFile("scenes/content/basic.json", scene), "");
    auto* probe = Root(scene, "School")->GetComponent<ContentProbe>();
    auto* last = Root(scene, "Last")->GetComponent<ContentProbe>();
    // The ten bindings are the eight calls recorded by Last, one Hit on Derived and one SetActive
    // on Gym, each checked below.
    EXPECT_EQ(probe->onFire.bindings().size(), 10u);

    std::vector<std::string> order;
    // The listener notes how many calls Last has received by the time it runs. "listener 8"
    // therefore proves that all eight came before it.
    probe->onFire.AddListener([&] { order.push_back("listener " + std::to_string(last->calls.size())); });
    probe->onFire.Invoke();

    EXPECT_EQ(last->calls, (std::vector<std::string>{"Ping", "SetCount 42", "SetMood 2", "SetLabel fired",
                                                     "SetSpeed", "SetFlag true", "Follow", "Attach Door_1"}));
    EXPECT_EQ(last->mood, ContentMood::Sleepy);
    EXPECT_FLOAT_EQ(last->speed, 3.f);
    EXPECT_EQ(last->followed, probe);
    EXPECT_EQ(last->attached, At(scene, "School/Gym/Door_1"));
    EXPECT_EQ(Root(scene, "Derived")->GetComponent<ContentDerived>()->hits, 1); // a method of the base
    EXPECT_FALSE(At(scene, "School/Gym")->activeSelf());                        // GameObject.SetActive
    // Bound methods first, then the run-time listeners.
    EXPECT_EQ(order, (std::vector<std::string>{"listener 8"}));

    // Inside the template, the event targets the instance's own Handle.
    auto* kit = Root(scene, "Kit_1")->GetComponent<ContentProbe>();
    kit->onFire.Invoke();
    EXPECT_EQ(At(scene, "Kit_1/Handle")->GetComponent<ContentProbe>()->pings, 1);
    // The other instance's Handle stays at zero pings, so the binding was resolved for each
    // instance and not once for the template.
    EXPECT_EQ(At(scene, "Kit/Handle")->GetComponent<ContentProbe>()->pings, 0);
}

TEST_F(SceneLoadTest, LevelEventSkipsDestroyedTargetsAndManagesListeners) {
    Scene& scene = tw.world.CreateScene("basic");
    ASSERT_EQ(LoadSceneFile("scenes/content/basic.json", scene), "");
    auto* probe = Root(scene, "School")->GetComponent<ContentProbe>();
    tw.world.Destroy(*Root(scene, "Last"));
    tw.Step();

    int a = 0, b = 0;
    const int idA = probe->onFire.AddListener([&] { ++a; });
    // This listener changes the list while it is being called. In the first Invoke `a` and `b`
    // both become 1, and the listener added here does not run yet. In the second only the new one
    // is left, so `a` becomes 101 and `b` stays 1.
    probe->onFire.AddListener([&] {
        ++b;
        probe->onFire.RemoveAllListeners(); // takes effect from the next Invoke
        probe->onFire.AddListener([&] { a += 100; });
    });
    probe->onFire.Invoke(); // the destroyed target is skipped, nothing crashes
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // Bindings to living targets still run when others in the same event have lost theirs.
    EXPECT_EQ(Root(scene, "Derived")->GetComponent<ContentDerived>()->hits, 1);
    probe->onFire.Invoke();
    EXPECT_EQ(a, 101);
    EXPECT_EQ(b, 1);
    probe->onFire.RemoveListener(idA); // already gone: no effect
    probe->onFire.RemoveAllListeners();
    EXPECT_EQ(probe->onFire.listenerCount(), 0u);
    EXPECT_EQ(probe->onFire.bindings().size(), 10u); // content bindings stay

    // Bindings made from code are checked against the method table.
    LevelEvent e;
    auto* derived = Root(scene, "Derived")->GetComponent<ContentDerived>();
    LogCapture log;
    EXPECT_TRUE(e.AddBinding(*derived, "Hit"));
    EXPECT_FALSE(e.AddBinding(*derived, "Miss"));
    // The method exists, but takes a whole number, so a text argument is refused when binding and
    // not first when the event fires.
    EXPECT_FALSE(e.AddBinding(*probe, "SetCount", MethodArg{std::string("x")}));
    EXPECT_TRUE(e.AddBinding(*probe, "SetCount", MethodArg{5}));
    e.Invoke();
    // Two hits come from the two Invokes of `onFire` above and the third from `e`, which holds one
    // accepted binding to Hit.
    EXPECT_EQ(derived->hits, 3);
    EXPECT_EQ(probe->count, 5);
    // One warning for the unknown method and one for the wrong argument; the accepted bindings add
    // none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST_F(SceneLoadTest, WakesOnlyAtTheEndAndEveryObjectIsActiveBeforeTheFirstAwake) {
    Scene& scene = tw.world.CreateScene("basic");
    // Drives the build by hand, in portions, as a loader spread over frames would: `Begin`, then
    // `Step` until it returns true, then `Finish`, which wakes the objects.
    auto build = SceneBuild::Begin("scenes/content/basic.json", scene);
    ASSERT_FALSE(build->failed()) << build->error();
    // Counts all objects to be built, children and the contents of template instances included,
    // not only the six roots.
    EXPECT_EQ(build->objectCount(), 15);
    EXPECT_FLOAT_EQ(build->progress(), 0.f);
    // False means that objects are still left to build. Five of fifteen are done, so the progress
    // is a third.
    EXPECT_FALSE(build->Step(5));
    EXPECT_NEAR(build->progress(), 5.f / 15.f, 1e-6);
    tw.Step(); // frames pass while the scene is half built: nothing wakes, nothing is found
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(tw.world.Find("School"), nullptr);
    while (!build->Step(5))
        tw.Step();
    EXPECT_FLOAT_EQ(build->progress(), 1.f);
    // A progress of 1 means built, not awake: the journal stays empty until `Finish`.
    EXPECT_TRUE(Journal().empty());
    ASSERT_TRUE(build->Finish()) << build->error();
    EXPECT_EQ(build->roots().size(), 6u);

    // Roots wake in file order; the disabled recorder wakes but is not enabled; inactive objects sleep.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"School.Awake", "Door_2.Awake", "Door_2.OnEnable",
                                                   "Kit_1.Awake", "Kit_1.OnEnable"}));
    auto* probe = Root(scene, "School")->GetComponent<ContentProbe>();
    EXPECT_TRUE(probe->awakeSawChildActive);
    // School is the first root to wake and still finds the last one, so the whole scene was in the
    // world before any Awake ran.
    EXPECT_TRUE(probe->awakeFoundLastRoot);
    EXPECT_TRUE(Root(scene, "Kit_1")->GetComponent<ContentProbe>()->awakeSawChildActive);

    Journal().clear();
    // The hooks run within SetActive, parent before child, and without waiting for a frame.
    Root(scene, "Hidden")->SetActive(true);
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"Hidden.Awake", "Hidden.OnEnable", "Inner.Awake", "Inner.OnEnable"}));
    tw.Step();
    // The four lines above plus one Start each for Door_2, Kit_1, Hidden and Inner. School's
    // recorder is disabled and gets none.
    EXPECT_EQ(Journal().size(), 8u); // Start of the four enabled recorders
}

TEST_F(SceneLoadTest, AbandonedBuildRemovesItsObjectsWithoutHooks) {
    Scene& scene = tw.world.CreateScene("basic");
    {
        auto build = SceneBuild::Begin("scenes/content/basic.json", scene);
        // Asks for more than the fifteen objects there are, which builds them all. `Finish` is
        // left out on purpose, so the end of the scope abandons a complete but sleeping build.
        build->Step(100);
        EXPECT_EQ(scene.objects().size(), 15u);
    }
    EXPECT_TRUE(scene.objects().empty());
    EXPECT_TRUE(Journal().empty());
    // One more frame shows that the world keeps running after the objects were removed.
    tw.Step();
}

TEST_F(SceneLoadTest, CheckSceneFileBuildsNothingThatStays) {
    Scene& scene = tw.world.CreateScene("scratch");
    EXPECT_EQ(CheckSceneFile("scenes/content/basic.json", scene), "");
    EXPECT_TRUE(scene.objects().empty());
    EXPECT_TRUE(Journal().empty());
    // A broken file must give a message here too; the empty string stands for success.
    EXPECT_NE(CheckSceneFile("scenes/content/errors/bad_enum.json", scene), "");
}

TEST_F(SceneLoadTest, FilesAreFoundUnderTheContentRootOrByFullPath) {
    Scene& scene = tw.world.CreateScene("basic");
    EXPECT_EQ(LoadSceneFile(std::string(HALLPASS_TEST_FIXTURES) + "/scenes/content/basic.json", scene), "");
    // The message is searched for the end of the path, not compared whole, because the part before
    // "fixtures" depends on where the tests are kept.
    const std::string error = LoadSceneFile("scenes/content/nothing_here.json", scene);
    EXPECT_NE(error.find("fixtures/scenes/content/nothing_here.json: cannot open the file"),
              std::string::npos)
        << error;
}

} // namespace
} // namespace hp::test
