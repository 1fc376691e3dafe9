// Content checks of the windows the shipped days let the player climb through: each side's climb takes
// the player's controls away, holds it at the sill turned to the window, moves it behind the black of
// the fade to the other side of the wall, and gives the controls back there.

#include "level/LevelManager.h"
#include "level/LevelSceneFrame.h"
#include "persistence/GameData.h"
#include "platform/app/SceneManager.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/packages/ActionTrigger.h"
#include "platform/packages/ThirdPersonController.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Graphic.h"
#include "player/DisablePlayersController.h"
#include "player/PlayerController.h"
#include "player/PlayerTeleportManager.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

std::string PathOf(const Transform& t) {
    std::string path = t.gameObject().name;
    for (const Transform* p = t.parent(); p; p = p->parent()) path = p->gameObject().name + "/" + path;
    return path;
}

/// The level scene on one day, headless, 2.5 s in (the day is on).
struct DayScene {
    explicit DayScene(int index) {
        GameData::currentLevel = index;
        if (!SceneManager::Of(tw.world).LoadScene(2)) {
            ADD_FAILURE() << SceneManager::Of(tw.world).lastError();
            return;
        }
        tw.RunFor(2.5f);
        level = tw.world.Find("Levels/Level_" + std::to_string(index + 1));
        if (const PlayerController* c = tw.world.FindObjectOfType<PlayerController>()) player = &c->gameObject();
    }
    /// The sides of the day's windows: the objects whose climb asks for the controls off.
    std::vector<GameObject*> Sides() const {
        std::vector<GameObject*> out;
        if (level)
            for (DisablePlayerControllersEvent* e : level->GetComponentsInChildren<DisablePlayerControllersEvent>(true))
                out.push_back(&e->gameObject());
        return out;
    }
    bool Locked() const { return player->GetComponent<ThirdPersonController>()->lockMovement; }

    test::ContentRootScope root{HALLPASS_CONTENT_DIR};
    test::TestWorld tw{11};
    test::ScratchDataFolder data{"shippedpassages"};
    GameObject* level = nullptr;
    GameObject* player = nullptr;
};

TEST(ShippedPassagesTest, TheLaterDaysHaveWindowsAndEachSideLandsOnTheOtherSideOfAWall) {
    std::vector<int> days;
    for (int day = 0; day < 10; ++day) {
        SCOPED_TRACE("day " + std::to_string(day + 1));
        DayScene s(day);
        ASSERT_TRUE(s.level && s.player);
        if (s.Sides().empty()) continue;
        days.push_back(day);
        const PlayerTeleportManager* manager = s.level->GetComponentInChildren<PlayerTeleportManager>();
        ASSERT_NE(manager, nullptr) << "windows without the day's passages manager";
        ASSERT_TRUE(manager->bg) << "the passages have no fade to climb behind";
        EXPECT_EQ(s.Sides().size() % 2, 0u) << "every window has two sides";
        const Image& fade = *manager->bg;
        GameObject* stick = s.tw.world.Find("HUD/Joystick");
        ASSERT_NE(stick, nullptr);

        for (GameObject* side : s.Sides()) {
            const std::string name = PathOf(side->transform());
            SCOPED_TRACE(name);
            Transform& player = s.player->transform();
            player.SetPosition(side->transform().position());
            Physics::SyncTransforms();
            s.tw.Step(3);
            ASSERT_FALSE(s.Locked()) << "the player arrives locked";
            auto* climb = side->GetComponent<ActionTrigger>();
            ASSERT_NE(climb, nullptr);
            ASSERT_TRUE(climb->isOffered()) << "standing at the window, no climb is offered";
            const Vector3 entry = player.position();

            climb->StartAction();
            s.tw.Step();
            EXPECT_TRUE(s.Locked()) << "the climb leaves the player its controls";
            EXPECT_FALSE(stick->activeSelf()) << "the stick shows while the player climbs";
            const Transform* sill = side->transform().Find("Sill");
            ASSERT_NE(sill, nullptr);
            EXPECT_LT(glm::distance(player.position(), Vector3(sill->position().x, 0.f, sill->position().z)), 0.01f)
                << "the player is not held at the sill";
            EXPECT_GT(glm::dot(player.forward(), sill->forward()), 0.99f) << "the player is not turned to the window";

            // Frame by frame until the move: the controls stay off through it.
            Vector3 before = player.position();
            float moved = -1.f;
            for (float t = 0.f; t < 4.f && moved < 0.f; t += test::TestWorld::kFrame) {
                s.tw.Step();
                const Vector3 now = player.position();
                if (glm::distance(now, before) > 1.f) {
                    moved = t;
                    EXPECT_TRUE(s.Locked()) << "the player could walk as it was moved";
                    EXPECT_GT(fade.alpha(), 0.99f) << "the move shows: the screen is not black";
                }
                before = now;
            }
            ASSERT_GE(moved, 0.f) << "the climb never moved the player";
            EXPECT_NEAR(moved, 3.f, 0.1f) << "the move comes when the screen is black, 3 s in";
            const Vector3 exit = player.position();

            // The other side of a wall: a straight line back to the entry meets something solid.
            const Vector3 eye(0.f, 1.f, 0.f);
            RaycastHit hit;
            const Vector3 back = glm::normalize(entry - exit);
            EXPECT_TRUE(Physics::Raycast(exit + eye + back * 0.6f, back, hit, glm::distance(entry, exit) - 0.6f,
                                         LayerMask::Everything, QueryTriggerInteraction::Ignore))
                << "no wall between the two sides: the window passes nothing";

            // Landed in the other side's volume, the player has its controls again; the fade clears.
            s.tw.RunFor(0.2f);
            EXPECT_FALSE(s.Locked()) << "the player stays locked after the climb";
            EXPECT_TRUE(stick->activeSelf());
            s.tw.RunFor(4.5f);
            EXPECT_FALSE(fade.enabled()) << "the screen is still dark 7.7 s after the climb";
            EXPECT_LT(glm::distance(player.position(), exit), 0.01f) << "the player drifted after landing";
            bool landedAtASide = false;
            for (GameObject* other : s.Sides())
                if (other != side && glm::distance(other->transform().position(), exit) < 0.01f) landedAtASide = true;
            EXPECT_TRUE(landedAtASide) << "the player landed at " << exit.x << ", " << exit.z
                                       << ", not at the window's other side";
        }
    }
    ASSERT_FALSE(days.empty()) << "no day has a window to climb through";
    EXPECT_NE(days.front(), 0) << "the first day keeps to the plain rules";
    EXPECT_EQ(days.back(), 9) << "the last day holds everything, windows too";
}

} // namespace
} // namespace hp
