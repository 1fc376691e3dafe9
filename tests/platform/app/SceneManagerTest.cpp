// The scene manager: the build list, synchronous and asynchronous loads by build index, single-scene
// unloading with survivors, and failed loads.

#include "platform/app/SceneManager.h"
#include "platform/nav/NavMesh.h"
#include "platform/content/ContentFolder.h"
#include "platform/content/ContentTestTypes.h"
#include "platform/content/Template.h"
#include "platform/object/Scene.h"
#include "platform/object/World.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <DetourNavMesh.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace hp::test {
namespace {

using Strings = std::vector<std::string>;

// Runs the manager on the small scenes of the fixture folder. Two things outlive a test and are
// handled in SetUp and TearDown: the content root, which is put back, and the journal of hook
// calls, which is emptied.
class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before anything here can fail, because GoogleTest calls TearDown even after a
        // fatal failure in SetUp.
        savedRoot_ = ContentRoot();
        SetContentRoot(HALLPASS_TEST_FIXTURES);
        ASSERT_TRUE(scenes.LoadBuildList(std::string(HALLPASS_TEST_FIXTURES) + "/scenes/manager/build.json"));
        Journal().clear();
    }
    void TearDown() override { SetContentRoot(savedRoot_); }

    /// Steps frames until the operation is done (at most `limit`); returns the frames stepped.
    int RunUntilDone(const std::shared_ptr<AsyncOperation>& op, int limit = 100) {
        // The limit turns a load that never ends into a failed check in the caller instead of a
        // test that hangs. An operation that is already done takes 0 frames.
        int frames = 0;
        while (!op->isDone() && frames < limit) {
            tw.Step();
            ++frames;
        }
        return frames;
    }
    // Looks through the roots of the world's scenes, the persistent one included, so it also finds
    // objects kept across loads. Gives the first match, or null.
    GameObject* Root(const std::string& name) {
        for (const auto& scene : tw.world.scenes())
            for (GameObject* go : scene->GetRootGameObjects())
                if (go->name == name) return go;
        return nullptr;
    }

    std::string savedRoot_;
    TestWorld tw;
    // Declared after the world because it is taken from it.
    SceneManager& scenes = SceneManager::Of(tw.world);
};

TEST_F(SceneManagerTest, OneManagerPerWorldReachedThroughTheCurrentWorld) {
    // The three ways to reach the manager must give one object, or a build list read through one
    // would be missing from another.
    EXPECT_EQ(&SceneManager::Current(), &scenes);
    EXPECT_EQ(tw.world.GetSystem<SceneManager>(), &scenes);
}

TEST_F(SceneManagerTest, ReadsTheBuildList) {
    EXPECT_EQ(scenes.sceneCountInBuildSettings(), 4);
    EXPECT_EQ(scenes.ScenePathByBuildIndex(1), "scenes/manager/second.json");
    // The list has indices 0 to 3; one past the end gives an empty path and no failure.
    EXPECT_EQ(scenes.ScenePathByBuildIndex(4), "");
    EXPECT_TRUE(scenes.IsValidBuildIndex(3));
    EXPECT_FALSE(scenes.IsValidBuildIndex(-1));
    EXPECT_EQ(scenes.buildListError(), "");

    LogCapture log;
    // first.json is a scene, not a build list. The failed read does not fall back on the old list:
    // the four scenes are gone and the count is 0.
    EXPECT_FALSE(scenes.LoadBuildList(std::string(HALLPASS_TEST_FIXTURES) + "/scenes/manager/first.json"));
    EXPECT_EQ(scenes.sceneCountInBuildSettings(), 0);
    EXPECT_NE(scenes.buildListError().find("a build list holds"), std::string::npos);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(SceneManagerTest, TheGamesBuildListHasItsFiveScenesAndTheSandbox) {
    SetContentRoot(HALLPASS_CONTENT_DIR);
    // A second world with a manager of its own. Nothing calls LoadBuildList here: the manager has
    // the list of the content root, so the root must be switched before Of is called.
    World world;
    SceneManager& manager = SceneManager::Of(world);
    ASSERT_EQ(manager.sceneCountInBuildSettings(), 6) << manager.buildListError();
    EXPECT_NE(manager.ScenePathByBuildIndex(5).find("sandbox"), std::string::npos);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(std::filesystem::is_regular_file(ContentRoot() + "/" + manager.ScenePathByBuildIndex(i)));
    ASSERT_TRUE(manager.LoadScene(0));
    EXPECT_EQ(manager.GetActiveScene().buildIndex(), 0);
}

TEST_F(SceneManagerTest, LoadSceneBuildsAndActivatesAtOnce) {
    ASSERT_TRUE(scenes.LoadScene(0));
    EXPECT_EQ(scenes.GetActiveScene().buildIndex(), 0);
    EXPECT_EQ(scenes.GetActiveScene().name(), "first");
    // An object is woken and enabled before the next one is touched, and a parent comes before its
    // child. Start is absent because no frame has run yet.
    EXPECT_EQ(Journal(), (Strings{"FirstRoot.Awake", "FirstRoot.OnEnable", "FirstChild.Awake",
                                  "FirstChild.OnEnable", "Survivor.Awake", "Survivor.OnEnable"}));
    // Only the persistent scene and the new one are left.
    EXPECT_EQ(tw.world.scenes().size(), 2u);
    // The count staying at 2 shows that the first scene was taken out when the second came in.
    ASSERT_TRUE(scenes.LoadScene(1));
    EXPECT_EQ(scenes.GetActiveScene().buildIndex(), 1);
    EXPECT_EQ(Root("FirstRoot"), nullptr);
    EXPECT_EQ(tw.world.scenes().size(), 2u);
}

TEST_F(SceneManagerTest, AnUnknownBuildIndexIsRefused) {
    ASSERT_TRUE(scenes.LoadScene(0));
    LogCapture log;
    // A bad index gives a null operation, so a caller has to check the result before adding
    // listeners to it.
    EXPECT_EQ(scenes.LoadSceneAsync(99), nullptr);
    EXPECT_TRUE(
        log.Contains("Scene with build index 99 couldn't be loaded: the build list has scenes 0 to 3"));
    EXPECT_EQ(scenes.lastError(), log.lines.back());
    EXPECT_FALSE(scenes.LoadScene(-1));
    // One warning for index 99 and one for -1. Both are refused before any load begins, which is
    // why nothing is loading afterwards and the scene stays.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_FALSE(scenes.isLoading());
    tw.Step(3);
    EXPECT_EQ(scenes.GetActiveScene().buildIndex(), 0);
    EXPECT_NE(Root("FirstRoot"), nullptr);
}

TEST_F(SceneManagerTest, AsyncLoadProgressRisesOverSeveralFramesAndCompletesOnce) {
    ASSERT_TRUE(scenes.LoadScene(1));
    // Lets the Start hooks of the first scene run before the journal is cleared, so that the list
    // checked at the end belongs to the asynchronous load.
    tw.Step();
    Journal().clear();
    // Sets the pace of the build: 40 objects at 8 a frame spread over 5 frames, enough to watch
    // the progress rise.
    scenes.objectsPerFrame = 8;
    auto op = scenes.LoadSceneAsync(2);
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.f);
    int completions = 0;
    op->AddCompletedListener([&](AsyncOperation& done) {
        ++completions;
        EXPECT_EQ(&done, op.get());
        EXPECT_TRUE(done.isDone());
        EXPECT_FLOAT_EQ(done.progress(), 1.f);
        // The new scene is active and awake when the handler runs; the old one is gone.
        EXPECT_EQ(scenes.GetActiveScene().buildIndex(), 2);
        EXPECT_NE(Root("Crowd"), nullptr);
        EXPECT_EQ(Root("SecondRoot"), nullptr);
    });

    std::vector<float> progress;
    while (!op->isDone() && progress.size() < 100) {
        tw.Step();
        progress.push_back(op->progress());
        if (!op->isDone()) {
            // 0.9 is the ceiling while the scene is being built; the last tenth comes with
            // activation.
            EXPECT_LE(op->progress(), 0.9f);
            EXPECT_NE(Root("SecondRoot"), nullptr) << "the old scene stays until the new one is built";
            EXPECT_EQ(tw.world.Find("Crowd"), nullptr) << "nothing of the new scene is awake yet";
        }
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_GE(progress.size(), 7u); // read, 5 frames of 8 objects (40 objects), activate
    int rises = 0;
    for (std::size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GE(progress[i], progress[i - 1]);
        rises += progress[i] > progress[i - 1];
    }
    // Fewer rises than frames are accepted, since progress may stand still in some frames but may
    // never fall.
    EXPECT_GE(rises, 5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(op->buildIndex(), 2);
    EXPECT_EQ(scenes.GetActiveScene().buildIndex(), 2);
    EXPECT_FALSE(scenes.isLoading());

    // A handler added after completion runs at once; nothing runs twice.
    int late = 0;
    op->AddCompletedListener([&](AsyncOperation&) { ++late; });
    EXPECT_EQ(late, 1);
    tw.Step(5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(late, 1);
    // The old scene is taken down before the new one wakes, and Start comes in the frames stepped
    // afterwards. Each hook appearing once shows that the extra frames repeat nothing.
    EXPECT_EQ(Journal(), (Strings{"SecondRoot.OnDisable", "SecondRoot.OnDestroy", "Crowd.Awake",
                                  "Crowd.OnEnable", "Crowd.Start"}));
}

TEST_F(SceneManagerTest, SingleSceneLoadUnloadsTheOldSceneAndKeepsSurvivors) {
    ASSERT_TRUE(scenes.LoadScene(0));
    GameObject* survivor = Root("Survivor");
    ASSERT_NE(survivor, nullptr);
    // Moves the object into the persistent scene, which a single-scene load leaves alone.
    tw.world.DontDestroyOnLoad(*survivor);
    // A Ref tests false once its object is destroyed, so the check after the load needs no access
    // to the dead object. The survivor is held by plain pointer because it must still be there.
    Ref<GameObject> firstRoot = Root("FirstRoot");
    // Kept for its address alone. The new scene is built while the old one still stands, so the
    // two cannot share an address and the comparison below is sound.
    Scene* oldScene = &scenes.GetActiveScene();
    tw.Step();
    Journal().clear();

    auto op = scenes.LoadSceneAsync(1);
    RunUntilDone(op);
    ASSERT_TRUE(op->isDone());
    // The old objects are disabled, then destroyed, before the new scene wakes.
    EXPECT_EQ(Journal(), (Strings{"FirstRoot.OnDisable", "FirstChild.OnDisable", "FirstRoot.OnDestroy",
                                  "FirstChild.OnDestroy", "SecondRoot.Awake", "SecondRoot.OnEnable"}));
    EXPECT_FALSE(firstRoot);
    EXPECT_TRUE(survivor->IsAlive());
    EXPECT_TRUE(survivor->activeInHierarchy());
    EXPECT_EQ(&survivor->scene(), &tw.world.persistentScene());
    for (const auto& scene : tw.world.scenes())
        EXPECT_NE(scene.get(), oldScene);
    EXPECT_EQ(scenes.GetActiveScene().buildIndex(), 1);

    // Loading the same scene again replaces it: the old copy goes before the new copy wakes.
    Journal().clear();
    RunUntilDone(scenes.LoadSceneAsync(1));
    // The copy loaded above had not yet run a frame of its own, so its Start comes in the first
    // frame of the new load, ahead of its removal.
    EXPECT_EQ(Journal(), (Strings{"SecondRoot.Start", "SecondRoot.OnDisable", "SecondRoot.OnDestroy",
                                  "SecondRoot.Awake", "SecondRoot.OnEnable"}));
    EXPECT_TRUE(survivor->IsAlive());
}

TEST_F(SceneManagerTest, AContentErrorFailsTheOperationAndKeepsTheOldScene) {
    ASSERT_TRUE(scenes.LoadScene(0));
    tw.Step();
    Journal().clear();
    LogCapture log;
    auto op = scenes.LoadSceneAsync(3);
    int completions = 0;
    // Adds 1 for a failed completion and 100 for a successful one, so the expected 1 rules out in
    // a single number both a success and a second call.
    op->AddCompletedListener([&](AsyncOperation& done) { completions += done.failed() ? 1 : 100; });
    RunUntilDone(op);
    ASSERT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(op->error(), "fixtures/scenes/manager/broken.json: object \"BrokenRoot/Bad\", field \"other\": "
                           "reference to \"Nowhere\", which does not exist");
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(scenes.failedLoads(), 1);
    EXPECT_EQ(scenes.lastError(), op->error());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(Journal().empty()) << "neither the old scene nor the broken one ran a hook";
    EXPECT_EQ(scenes.GetActiveScene().buildIndex(), 0);
    EXPECT_NE(tw.world.Find("FirstRoot/FirstChild"), nullptr);
    EXPECT_EQ(Root("BrokenRoot"), nullptr);
    // The persistent scene and the first one; what had been built of the broken scene is gone as
    // well.
    EXPECT_EQ(tw.world.scenes().size(), 2u);

    // The synchronous form fails the same way.
    EXPECT_FALSE(scenes.LoadScene(3));
    EXPECT_EQ(scenes.failedLoads(), 2);
    EXPECT_EQ(scenes.GetActiveScene().buildIndex(), 0);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(SceneManagerTest, AdditiveLoadKeepsTheActiveScene) {
    ASSERT_TRUE(scenes.LoadScene(0));
    auto op = scenes.LoadSceneAsync(1, LoadSceneMode::Additive);
    RunUntilDone(op);
    EXPECT_EQ(scenes.GetActiveScene().buildIndex(), 0);
    EXPECT_NE(tw.world.Find("FirstRoot"), nullptr);
    EXPECT_NE(tw.world.Find("SecondRoot"), nullptr);
    // The persistent scene, the active first scene and the added second one.
    EXPECT_EQ(tw.world.scenes().size(), 3u);
}

TEST_F(SceneManagerTest, ActivationWaitsWhileNotAllowed) {
    ASSERT_TRUE(scenes.LoadScene(0));
    auto op = scenes.LoadSceneAsync(1);
    // Set before any frame runs, so the load cannot slip through to activation first.
    op->allowSceneActivation = false;
    // More frames than this small scene needs, so the operation is waiting at 0.9 and not merely
    // still building. Once it is allowed, a single frame finishes it.
    tw.Step(20);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(scenes.GetActiveScene().buildIndex(), 0);
    op->allowSceneActivation = true;
    tw.Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(scenes.GetActiveScene().buildIndex(), 1);
}

TEST_F(SceneManagerTest, LoadsRunOneAfterAnotherAndHandlersMayRemoveThemselves) {
    ASSERT_TRUE(scenes.LoadScene(0));
    auto first = scenes.LoadSceneAsync(1);
    // Requested while the first is still under way: it is queued, and neither replaces the first
    // nor runs beside it.
    auto second = scenes.LoadSceneAsync(2);
    Strings order;
    int selfId = 0;
    // The lambda reads selfId through a reference. It is assigned when AddCompletedListener
    // returns, well before a frame can complete the load and call the handler.
    selfId = first->AddCompletedListener([&](AsyncOperation& op) {
        order.push_back("first");
        // Removing a handler from inside its own call must not make the loop over the handlers
        // skip the next one; "first again" in the expected order proves that.
        op.RemoveCompletedListener(selfId);
    });
    int removedId = first->AddCompletedListener([&](AsyncOperation&) { order.push_back("never"); });
    first->AddCompletedListener([&](AsyncOperation&) { order.push_back("first again"); });
    first->RemoveCompletedListener(removedId);
    second->AddCompletedListener([&](AsyncOperation&) {
        order.push_back("second");
        EXPECT_TRUE(first->isDone());
    });
    RunUntilDone(second);
    EXPECT_EQ(order, (Strings{"first", "first again", "second"}));
    EXPECT_EQ(scenes.GetActiveScene().buildIndex(), 2);
    EXPECT_EQ(Root("SecondRoot"), nullptr);
    EXPECT_EQ(tw.world.scenes().size(), 2u);
}

TEST_F(SceneManagerTest, AHandlerMayStartTheNextLoad) {
    ASSERT_TRUE(scenes.LoadScene(0));
    std::shared_ptr<AsyncOperation> next;
    auto op = scenes.LoadSceneAsync(1);
    // The new load is requested while the first is still telling its listeners, so the manager has
    // to accept a request in the middle of a completion.
    op->AddCompletedListener([&](AsyncOperation&) { next = scenes.LoadSceneAsync(0); });
    RunUntilDone(op);
    ASSERT_NE(next, nullptr);
    RunUntilDone(next);
    EXPECT_TRUE(next->isDone());
    EXPECT_EQ(scenes.GetActiveScene().buildIndex(), 0);
}

TEST_F(SceneManagerTest, TheWorldMayEndDuringALoad) {
    // Held by pointer so that the world can be ended in mid-load. The operation is shared and
    // outlives it.
    auto world = std::make_unique<World>();
    SceneManager& manager = SceneManager::Of(*world);
    ASSERT_TRUE(manager.LoadBuildList(std::string(HALLPASS_TEST_FIXTURES) + "/scenes/manager/build.json"));
    // The 40 objects of scene 2 need 10 frames at this pace, so two frames leave the scene half
    // built.
    manager.objectsPerFrame = 4;
    auto op = manager.LoadSceneAsync(2);
    world->Step(1.f / 60);
    world->Step(1.f / 60);
    world.reset();
    // Ending the world abandons the load: it never completes, and the half-built objects go
    // without a single hook call.
    EXPECT_FALSE(op->isDone());
    EXPECT_TRUE(Journal().empty());
}

// A windowed load works to a time budget a frame and builds the navigation mesh on a worker: the
// scene it makes and the mesh it walks on are those of a load at once, and the frames go on meanwhile.
TEST(SceneManagerPacedLoadTest, APacedLoadBuildsTheSameSceneAndMeshAsALoadAtOnce) {
    // This test does not use the fixture, so the index refers to the build list of the content
    // root that the fixture puts back.
    constexpr int kSandbox = 5; // the game's own wing of the school: floors, walls, people
    struct Mesh {
        int polygons = 0, vertices = 0;
        std::size_t agents = 0;
    };
    // Adds up the polygons and vertices of the mesh's tiles. Detour keeps a fixed number of tile
    // slots, and an unused one has no header, so those are passed over. Without a mesh both sums
    // stay 0.
    auto measure = [](World& world) {
        Mesh m;
        const dtNavMesh* nav = NavMesh::Of(world).detourNavMesh();
        for (int i = 0; nav && i < nav->getMaxTiles(); ++i)
            if (const dtMeshTile* tile = nav->getTile(i); tile && tile->header) {
                m.polygons += tile->header->polyCount;
                m.vertices += tile->header->vertCount;
            }
        m.agents = NavMesh::Of(world).agentCount();
        return m;
    };
    TestWorld atOnce;
    ASSERT_TRUE(SceneManager::Of(atOnce.world).LoadScene(kSandbox));
    atOnce.Step(); // what the load checked and removed again is gone by the end of a frame
    const Mesh expected = measure(atOnce.world);
    // Guards the comparison below: two empty meshes would be equal too and prove nothing.
    ASSERT_GT(expected.polygons, 0);
    ASSERT_GT(expected.agents, 0u);

    TestWorld paced;
    SceneManager& manager = SceneManager::Of(paced.world);
    manager.loadFrameBudgetMs = 8.f;
    auto op = manager.LoadSceneAsync(kSandbox);
    // Frames go on while the worker builds the mesh; each waits a little, as a window's swap does.
    int frames = 0;
    // The sleep also gives the worker thread time to run. With 2 ms a frame, 5000 frames allow at
    // least 10 s before the test gives up.
    while (!op->isDone() && frames < 5000) {
        paced.Step();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(op->isDone() && !op->failed()) << manager.lastError();
    EXPECT_GE(frames, 3) << "the file, the objects, the references and the mesh take frames of their own";
    // Matches the extra frame stepped after the load at once, so both worlds are measured at the
    // same point.
    paced.Step();
    const Mesh got = measure(paced.world);
    EXPECT_EQ(got.polygons, expected.polygons);
    EXPECT_EQ(got.vertices, expected.vertices);
    EXPECT_EQ(got.agents, expected.agents) << "every walker on the mesh";
    EXPECT_FALSE(manager.isLoading());
}

// --- content errors name the file that is broken ---

struct BrokenFileCase {
    const char* what;
    // Pairs of a path inside the folder and the text to write there.
    std::vector<std::pair<std::string, std::string>> files; ///< besides build.json and scenes/good.json
    std::string scene;                                      ///< build index 1
    // Checked as a prefix, so the file to blame must be named before anything else.
    std::string first;                                      ///< how the message starts; "@" is the folder
    std::string holds;                                      ///< and a part it holds
};

// GoogleTest prints a parameter through this operator, so a failing case shows its description
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const BrokenFileCase& c) { return out << c.what; }

class SceneManagerBrokenFileTest : public ::testing::TestWithParam<BrokenFileCase> {};

// The three cases differ in which file gets the blame. A missing scene is put down to the build
// list that names it, an empty template to the template with the scene that reached it added, and
// an unknown mixer to the scene with the mixers file pointed out.
std::vector<BrokenFileCase> BrokenFileCases() {
    return {
        BrokenFileCase{"a scene the build list names is not there", {}, "scenes/gone.json",
                       "@/build.json: scene 1 is \"scenes/gone.json\", and there is no such file "
                       "(@/scenes/gone.json)",
                       ""},
        BrokenFileCase{"a pool's template is empty",
                       {{"scenes/pools.json", R"({"objects": [{"name": "Pools", "components": [
                            {"type": "ObjectPool", "templates": ["Bag"]}]}]})"},
                        {"templates/Bag.json", "{}"}},
                       "scenes/pools.json", "@/templates/Bag.json: the template builds nothing",
                       "reached from @/scenes/pools.json: object \"Pools\", field \"templates\""},
        BrokenFileCase{"the mixers file renamed a mixer",
                       {{"audio/mixers.json", R"({"mixers": [{"name": "Mainx", "groups": [{"path": "Master"}]}]})"},
                        {"scenes/sound.json", R"({"objects": [{"name": "Music", "components": [
                            {"type": "AudioSource", "outputAudioMixerGroup": "Main:Master"}]}]})"}},
                       "scenes/sound.json",
                       "@/scenes/sound.json: object \"Music\", field \"outputAudioMixerGroup\"",
                       "(@/audio/mixers.json has the mixers \"Mainx\")"}};
}

TEST_P(SceneManagerBrokenFileTest, TheLoadFailsOnceWithAMessageNamingIt) {
    const BrokenFileCase& c = GetParam();
    // Must be filled before the manager is made: the manager finds build.json in it without a call
    // to LoadBuildList.
    ContentFolder folder("hallpass_manager_broken");
    const std::string name = folder.path().filename().string();
    // Puts the folder's own name in place of each "@": with a folder named x, "@/a (@/b)" becomes
    // "x/a (x/b)". The search goes on behind the inserted name, so the loop ends even if that name
    // held an "@".
    auto expand = [&](std::string text) {
        for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at + name.size()))
            text.replace(at, 1, name);
        return text;
    };
    // Index 0 is a scene that loads and index 1 the one under test, giving for example
    // ["scenes/good.json", "scenes/gone.json"].
    folder.Write("build.json", R"({"scenes": ["scenes/good.json", ")" + c.scene + R"("]})");
    folder.Write("scenes/good.json", R"({"objects": [{"name": "Good"}]})");
    for (const auto& [file, text] : c.files)
        folder.Write(file, text);
    TestWorld tw;
    SceneManager& scenes = SceneManager::Of(tw.world);
    // There must be a working scene in place first, so that the failed load has something to keep.
    ASSERT_TRUE(scenes.LoadScene(0)) << scenes.lastError();
    LogCapture log;
    auto op = scenes.LoadSceneAsync(1);
    ASSERT_NE(op, nullptr);
    for (int i = 0; i < 20 && !op->isDone(); ++i)
        tw.Step();
    ASSERT_TRUE(op->failed());
    // rfind with position 0 can match nowhere but at the start, which makes this a test for the
    // prefix.
    EXPECT_EQ(op->error().rfind(expand(c.first), 0), 0u) << op->error();
    EXPECT_NE(op->error().find(expand(c.holds)), std::string::npos) << op->error();
    EXPECT_EQ(scenes.failedLoads(), 1);
    // Compares the whole log, so a second line of any level would fail as well.
    EXPECT_EQ(log.lines, (Strings{op->error()})) << "told once";
    EXPECT_EQ(scenes.GetActiveScene().buildIndex(), 0);
    EXPECT_NE(tw.world.Find("Good"), nullptr);

    EXPECT_FALSE(scenes.LoadScene(1));
    // Loading at once must give the same words as the asynchronous load, and counts as a failure
    // of its own.
    EXPECT_EQ(scenes.lastError(), op->error());
    EXPECT_EQ(scenes.failedLoads(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneManagerBrokenFileTest, ::testing::ValuesIn(BrokenFileCases()));

} // namespace
} // namespace hp::test
