// Steady play allocates nothing: the heap is counted by the benchmarks' operator new (bench/Allocations.*,
// built into the tests too), over frames that ought to do only what they did the frame before. A count, not
// a time: the same seed and the fixed step give the same count on any machine.

#include "Allocations.h"

#include "level/LevelSceneFrame.h"
#include "persistence/GameData.h"
#include "platform/app/SceneManager.h"
#include "platform/content/Template.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/ui/Canvas.h"
#include "player/PlayerController.h"
#include "player/PlayerStates.h"
#include "player/Targeter.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace hp::test {
namespace {

TEST(SteadyFrameAllocations, TheIdlePlayerFrameAllocatesNothing) {
    TestWorld tw;
    GameObject* player = Template("Player").Instantiate(Vector3(0.f), math::Identity);
    ASSERT_NE(player, nullptr);
    GameObject& canvas = tw.world.CreateGameObject("Canvas");
    canvas.AddComponent<Canvas>();
    for (const char* name : {"AttackButton", "DismemberBodyButton", "PutDownBodyButton", "PutDownBagButton"})
        Template(name).Instantiate(&canvas.transform());
    auto* controller = player->GetComponent<PlayerController>();
    auto* targeter = player->GetComponent<Targeter>();
    ASSERT_TRUE(controller && targeter);
    for (int i = 0; i < 40; ++i) {
        GameObject& target = tw.world.CreateGameObject("Target");
        target.transform().SetPosition({static_cast<float>(i % 8) * 2.f - 7.f, 0.f, static_cast<float>(i / 8) * 2.f + 1.f});
        targeter->AddTargetToList(&target);
    }
    GameObject& body = tw.world.CreateGameObject("Body");
    body.transform().SetPosition({0.5f, 0.f, 0.5f});
    tw.Step();
    controller->SetClosestBody(&body);
    ASSERT_NE(dynamic_cast<PlayerIdleState*>(controller->currentState()), nullptr);
    controller->Update(); // the idle state's first frame sets up what it keeps
    const std::size_t before = bench::Allocations();
    for (int frame = 0; frame < 600; ++frame) controller->Update();
    EXPECT_EQ(bench::Allocations() - before, 0u);
}

// The tenth day (the most people, cameras, traps and groups), headless and untouched, from 10 s on:
// everyone is under way, the clock announces its minutes, the cones and the HUD follow.
TEST(SteadyFrameAllocations, FramesOfTheBusiestDayAllocateNothingOrAlmostNothing) {
    TestWorld tw;
    ScratchDataFolder data("steady-allocations");
    GameData::currentLevel = 9;
    GameData::Set(GameData::level, 9);
    ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(2)) << SceneManager::Of(tw.world).lastError();
    tw.RunFor(10.f);
    // Nearly every frame allocates nothing; a new minute's or a door's rare frame at most two.
    std::vector<long> allocating;
    std::size_t most = 0;
    allocating.reserve(1200);
    for (long frame = 0; frame < 1200; ++frame) {
        const std::size_t before = bench::Allocations();
        tw.Step();
        const std::size_t made = bench::Allocations() - before;
        if (made == 0) continue;
        allocating.push_back(frame);
        most = std::max(most, made);
    }
    EXPECT_LE(most, 2u);
    EXPECT_LE(allocating.size(), 12u) << "of 1200 frames allocated, the first "
                                      << (allocating.empty() ? -1 : allocating.front()) << " frames after 10 s";
}

} // namespace
} // namespace hp::test
