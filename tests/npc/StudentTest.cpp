// A student's body in the player's hands: lifted, its walk following the player's input and walk cycle,
// put down level again.

#include "npc/Student.h"

#include "npc/NpcScene.h"
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <string>

namespace hp {
namespace {

using test::AnimOf;
using test::NpcScene;

// SetUp hands the tests a student killed one second earlier and a player set walking at "Speed"
// 0.5, so a test begins at the pick-up itself. The player's animator is the reference that the
// body's walk is compared with.
class CarriedBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        player = &s.Player();
        body = &s.Npc<Student>("Student_1");
        // A carried body is not walked by its navigation agent.
        body->GetComponent<NavMeshAgent>()->SetEnabled(false);
        s.tw.Step();
        player->SetFloat("Speed", 0.5f); // the player walks on
        player->Play("Walk");
        body->OnDieMurder(0);
        s.tw.RunFor(1.f);
    }
    // The scripted axes are static state of Input, outside the scene, so without this they would
    // carry over into the next test.
    void TearDown() override { Input::ClearScriptedAxes(); }

    Animator& Body() { return AnimOf(*body); }
    std::string BodyState() { return std::string(Body().GetCurrentAnimatorStateInfo(0).name); }

    NpcScene s;
    Animator* player = nullptr;
    Student* body = nullptr;
};

// One row of stick input and the expected result. The speed is the length of the input vector
// capped at 1: (0.9, 0.9) has length 1.27 and gives 1, (0.3, -0.4) gives 0.5, and (0.05, 0.05)
// gives 0.0707.
struct InputCase {
    float horizontal, vertical;
    float speed; ///< "Speed" of the carried body
    bool walks;  ///< its walk state follows the player's
};

TEST_F(CarriedBodyTest, AfterTheLiftTheWalkFollowsTheInputAndThePlayersCycle) {
    const InputCase cases[] = {
        {0.9f, 0.9f, 1.f, true}, // a long push counts as full speed
        {0.3f, -0.4f, 0.5f, true},
        {0.05f, 0.05f, 0.0707f, false}, // standing still: the walk is not restarted
    };
    // The rows share one body, so a pass has to end dropped and at speed 0, or the next row's
    // check during the lift would fail.
    for (const InputCase& c : cases) {
        SCOPED_TRACE("input " + std::to_string(c.horizontal) + ", " + std::to_string(c.vertical));
        Input::SetScriptedAxes(c.horizontal, c.vertical);
        body->OnPickUp();
        EXPECT_TRUE(Body().GetBool("PickUp"));

        // The two runs bracket the end of the lift: nothing has happened 2.9 seconds after the
        // pick-up, and the walk is there at 3.1.
        s.tw.RunFor(2.9f);
        EXPECT_EQ(Body().GetFloat("Speed"), 0.f) << "nothing follows the input during the lift";
        EXPECT_NE(BodyState(), "Walk Pick Up");

        s.tw.RunFor(0.2f);
        EXPECT_NEAR(Body().GetFloat("Speed"), c.speed, 1e-3f);
        if (c.walks) {
            EXPECT_EQ(BodyState(), "Walk Pick Up");
            EXPECT_NEAR(Body().GetCurrentAnimatorStateInfo(0).normalizedTime,
                        player->GetCurrentAnimatorStateInfo(0).normalizedTime, 1e-4f);
        } else {
            EXPECT_NE(BodyState(), "Walk Pick Up");
        }

        body->OnDropDown();
        EXPECT_FALSE(Body().GetBool("PickUp"));
        // The axes are still set here, so a walk task that outlived the drop would write the
        // input's length back within these five frames.
        Body().SetFloat("Speed", 0.f);
        s.tw.Step(5);
        EXPECT_EQ(Body().GetFloat("Speed"), 0.f) << "the carried walk ended with the drop";
    }
}

TEST_F(CarriedBodyTest, DroppedBeforeTheLiftEndsTheWalkNeverStarts) {
    Input::SetScriptedAxes(1.f, 0.f);
    // Tasks are counted against this baseline, so others already running in the scene do not
    // matter.
    const std::size_t before = s.tw.world.scheduler().runningTasks();
    body->OnPickUp();
    EXPECT_EQ(s.tw.world.scheduler().runningTasks(), before + 1);
    s.tw.RunFor(1.f);
    body->OnDropDown();
    // This brings the time since the pick-up to 3.5 seconds, past the point where the walk would
    // have begun with speed 1 from the input (1, 0).
    s.tw.RunFor(2.5f);
    EXPECT_EQ(s.tw.world.scheduler().runningTasks(), before);
    EXPECT_EQ(Body().GetFloat("Speed"), 0.f);
}

TEST_F(CarriedBodyTest, PutDownTheBodyLiesLevelWithItsHeadingAndRollKept) {
    const Vector3 carried[] = {{30.f, 90.f, 10.f}, {300.f, 200.f, 0.f}, {0.f, 45.f, 350.f}};
    for (const Vector3& euler : carried) {
        SCOPED_TRACE("carried at " + std::to_string(euler.x) + ", " + std::to_string(euler.y) + ", " +
                     std::to_string(euler.z));
        body->transform().SetEulerAngles(euler);
        body->OnPickUp();
        body->OnDropDown();
        const Vector3 laid = body->transform().eulerAngles();
        // The tilt is checked on the forward vector, which avoids the wrap between 0 and 360
        // degrees that a level pitch could fall on either side of.
        EXPECT_NEAR(body->transform().forward().y, 0.f, 1e-4f);
        EXPECT_NEAR(laid.y, euler.y, 1e-2f);
        EXPECT_NEAR(laid.z, euler.z, 1e-2f);
    }
}

} // namespace
} // namespace hp
