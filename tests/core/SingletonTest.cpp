/*
 * Tests how three kinds of singleton settle which instance counts, and how DDOL keeps an object
 * through a scene change. Singleton keeps the first and destroys a second one's object,
 * PersistentSingleton does so across scene loads by moving to the persistent scene, and
 * StaticSingleton lets the last one win. Destruction takes effect at the end of a frame, so the
 * tests step the world before checking what is gone.
 */
#include "core/Singleton.h"
#include "core/DDOL.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace hp {
namespace {

// Each class passes itself as the template argument, so each gets an Instance of its own and the
// three kinds cannot disturb one another.
class Locations : public Singleton<Locations> {};
class Loader : public PersistentSingleton<Loader> {};
class Panels : public StaticSingleton<Panels> {};

class SingletonTest : public ::testing::Test {
public:
    /// A fresh scene, made active, as a scene load would leave it.
    Scene& LoadScene(const char* name) {
        // An earlier scene is left loaded; a test that wants it gone unloads it itself.
        Scene& scene = tw.world.CreateScene(name, 2);
        tw.world.SetActiveScene(scene);
        return scene;
    }
    test::TestWorld tw;
};

TEST_F(SingletonTest, SingletonOfASceneLoadedAgainIsTheNewScenesInstance) {
    Scene& first = LoadScene("Level");
    Locations* old = first.CreateGameObject("Locations").AddComponent<Locations>();
    tw.Step();
    ASSERT_EQ(Locations::Instance(), old);

    // From here on the pointer to the old instance dangles, and the test does not use it again.
    tw.world.UnloadScene(first);
    EXPECT_EQ(Locations::Instance(), nullptr) << "a destroyed instance reads as none";

    Scene& second = LoadScene("Level");
    Locations* fresh = second.CreateGameObject("Locations").AddComponent<Locations>();
    tw.Step();
    EXPECT_EQ(Locations::Instance(), fresh);
    EXPECT_TRUE(fresh->IsAlive());
}

TEST_F(SingletonTest, SecondSingletonInOneSceneDestroysItsObject) {
    Locations* first = tw.Create("A").AddComponent<Locations>();
    GameObject& second = tw.Create("B");
    second.AddComponent<Locations>();
    // A Ref turns false once its object is destroyed, so it can be asked after the step, when the
    // plain reference can no longer be used.
    Ref<GameObject> secondRef(&second);
    EXPECT_TRUE(secondRef) << "destruction waits for the end of the frame";
    tw.Step();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(Locations::Instance(), first);
    EXPECT_TRUE(first->IsAlive());
}

TEST_F(SingletonTest, PersistentSingletonKeepsTheFirstCopyAcrossLoads) {
    Scene& first = LoadScene("Start");
    Loader* original = first.CreateGameObject("SceneLoader").AddComponent<Loader>();
    // Checked before any step: the move happens as the component is added, whereas DDOL waits for
    // its first frame.
    EXPECT_EQ(&original->gameObject().scene(), &tw.world.persistentScene());
    tw.Step();
    tw.world.UnloadScene(first);
    ASSERT_EQ(Loader::Instance(), original);

    // The same scene loaded again brings a second copy, nested under another object this time.
    Scene& again = LoadScene("Start");
    GameObject& root = again.CreateGameObject("Root");
    GameObject& copy = again.CreateGameObject("SceneLoader", &root.transform());
    copy.AddComponent<Loader>();
    Ref<GameObject> copyRef(&copy);
    tw.Step();

    EXPECT_FALSE(copyRef) << "the copy is gone by the end of the frame";
    EXPECT_EQ(Loader::Instance(), original);
    EXPECT_TRUE(original->IsAlive());
    EXPECT_EQ(&root.scene(), &again) << "the copy's root was not taken into the persistent scene";
}

TEST_F(SingletonTest, LastStaticSingletonWinsAndNoneIsDestroyed) {
    Panels* a = tw.Create("A").AddComponent<Panels>();
    Panels* b = tw.Create("B").AddComponent<Panels>();
    // The step gives a pending destruction the chance to happen; without it both would look alive
    // in any case.
    tw.Step();
    EXPECT_EQ(Panels::Instance(), b);
    EXPECT_TRUE(a->IsAlive());
    EXPECT_TRUE(b->IsAlive());
}

TEST_F(SingletonTest, QuitClearsTheInstanceAndDestroysItsObject) {
    Loader* loader = tw.Create("SceneLoader").AddComponent<Loader>();
    Ref<GameObject> object(&loader->gameObject());
    tw.Step();
    // Quit clears the instance at once, but the object itself goes only with the step after it.
    tw.world.Quit();
    EXPECT_EQ(Loader::Instance(), nullptr);
    tw.Step();
    EXPECT_FALSE(object);
}

TEST_F(SingletonTest, DDOLMovesItsObjectOutOfTheSceneOnItsFirstFrame) {
    Scene& level = LoadScene("Level");
    GameObject& music = level.CreateGameObject("Music");
    music.AddComponent<DDOL>();
    EXPECT_EQ(&music.scene(), &level) << "not before its first frame";
    // This step must come before the unload: until its first frame the object still belongs to the
    // level and would be unloaded with it.
    tw.Step();
    tw.world.UnloadScene(level);
    EXPECT_TRUE(music.IsAlive());
    EXPECT_EQ(&music.scene(), &tw.world.persistentScene());
}

} // namespace
} // namespace hp
