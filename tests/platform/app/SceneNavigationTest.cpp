// A level scene gets its navigation mesh while it loads, before its agents wake.

#include "platform/app/SceneManager.h"
#include "platform/nav/NavMeshAgent.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace hp::test {
namespace {

class SceneNavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A position in this list is the index the tests pass to LoadScene: 0 is the walkable
        // level, 1 the one whose load has to fail.
        scenes.SetBuildList({"scenes/nav/walkable.json", "scenes/nav/bad_area.json"});
    }
    ContentRootScope root_;
    TestWorld tw;
    // Members are built in the order they are declared, and this reference binds to tw.world, so
    // tw has to stay above it.
    SceneManager& scenes = SceneManager::Of(tw.world);
};

TEST_F(SceneNavigationTest, AgentsOfALoadedLevelStandOnItsMesh) {
    ASSERT_TRUE(scenes.LoadScene(0)) << scenes.lastError();
    auto* agent = tw.world.FindObjectOfType<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_TRUE(agent->SetDestination({-5, 0, -5}));
    tw.RunFor(5.f);
    EXPECT_LT(math::Distance(agent->transform().position(), {-5, 0, -5}), 0.2f);
}

TEST_F(SceneNavigationTest, ABrokenMeshFailsTheLoadAndKeepsTheOldLevelWalking) {
    ASSERT_TRUE(scenes.LoadScene(0));
    LogCapture log;
    EXPECT_FALSE(scenes.LoadScene(1));
    EXPECT_NE(scenes.lastError().find("scenes/nav/bad_area.json"), std::string::npos) << scenes.lastError();
    EXPECT_NE(scenes.lastError().find("Zone"), std::string::npos) << scenes.lastError();
    auto* agent = tw.world.FindObjectOfType<NavMeshAgent>();
    ASSERT_NE(agent, nullptr) << "the old level stays";
    tw.Step();
    // After the refused load the agent must still accept a new destination, and coming within 0.2
    // of it in 3 s shows that it can still walk.
    EXPECT_TRUE(agent->SetDestination({5, 0, 5}));
    tw.RunFor(3.f);
    EXPECT_LT(math::Distance(agent->transform().position(), {5, 0, 5}), 0.2f);
}

} // namespace
} // namespace hp::test
