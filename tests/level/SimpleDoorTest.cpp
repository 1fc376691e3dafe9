// Doors from content/templates/Door.json at the origin, facing +Z, with movers (a kinematic capsule
// tagged "Player" or "Enemy") standing in the doorway: who opens them, to which side, with which
// sound, and how the 5-s timer and the mover's leaving close them again.

#include "level/SimpleDoor.h"

#include "platform/content/Template.h"
#include "platform/object/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/time/Time.h"
#include "support/ContentRootScope.h"
#include "support/SoundPlays.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

using State = SimpleDoor::DoorState;

/// The leaf's y angle as -180..180 degrees.
float LeafY(const Transform& pivot) {
    const float y = pivot.localEulerAngles().y;
    return y > 180.f ? y - 360.f : y;
}

class DoorScene {
public:
    explicit DoorScene(float angleOfOpen = 90.f) : sounds(tw, {"DoorOpenSound", "PickUpSound"}) {
        GameObject* go = Template("Door").Instantiate(Vector3(0.f), math::Identity);
        EXPECT_NE(go, nullptr);
        door = go->GetComponent<SimpleDoor>();
        door->angleOfOpen = angleOfOpen;
        left = &go->transform().Find("LeftPivot")->gameObject().transform();
        right = &go->transform().Find("RightPivot")->gameObject().transform();
        sounds.Step(); // the door's first frame: speeds times 5, onClose
        Note(door->onStartOpen, startOpens);
        Note(door->onOpen, opens);
        Note(door->onStartClose, startCloses);
        Note(door->onClose, closes);
    }

    /// A mover tagged `tag` at `position`, turned `yaw` degrees (0 faces +Z, 180 faces -Z).
    GameObject& Mover(const std::string& tag, const Vector3& position, float yaw) {
        GameObject& go = tw.Create(tag);
        go.tag = tag;
        go.transform().SetPosition(position);
        go.transform().SetEulerAngles({0.f, yaw, 0.f});
        go.AddComponent<Rigidbody>()->isKinematic = true;
        auto* capsule = go.AddComponent<CapsuleCollider>();
        capsule->SetCenter({0.f, 0.9f, 0.f});
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        return go;
    }

    static void Note(LevelEvent& event, std::vector<float>& times) {
        event.AddListener([&times] { times.push_back(Time::time()); });
    }

    test::ContentRootScope root_{HALLPASS_CONTENT_DIR};
    test::TestWorld tw;
    test::SoundPlays sounds;
    SimpleDoor* door = nullptr;
    Transform* left = nullptr;
    Transform* right = nullptr;
    std::vector<float> startOpens, opens, startCloses, closes;
};

// --- who opens the door ---

struct FacingCase {
    const char* name;
    float z;        ///< where the player stands: +0.6 in front of the door, -0.6 behind it
    float offset;   ///< how far the player's facing is off the straight way through, degrees
    bool opens;
    float leftLeaf; ///< where the left leaf swings to
};

TEST(SimpleDoorTest, ThePlayerOpensTheDoorHeFacesWithinFortyFiveDegreesWithTheDoorSound) {
    const FacingCase cases[] = {
        {"front, straight on", 0.6f, 0.f, true, -90.f},
        {"front, 30 off", 0.6f, 30.f, true, -90.f},
        {"front, 30 off the other way", 0.6f, -30.f, true, -90.f},
        {"front, 44 off", 0.6f, 44.f, true, -90.f},
        {"behind, 30 off", -0.6f, 30.f, true, 90.f},
        {"front, 50 off", 0.6f, 50.f, false, 0.f},
        {"behind, 50 off", -0.6f, -50.f, false, 0.f},
        {"front, walking away", 0.6f, 180.f, false, 0.f},
    };
    for (const FacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        DoorScene s;
        // In front the way through is -Z (yaw 180), behind it is +Z (yaw 0).
        const float yaw = (c.z > 0.f ? 180.f : 0.f) + c.offset;
        s.Mover("Player", {0.f, 0.f, c.z}, yaw);
        s.sounds.RunFor(1.f);

        EXPECT_EQ(s.door->state, c.opens ? State::Opening : State::Closed);
        EXPECT_EQ(s.sounds.Count("DoorOpenSound"), c.opens ? 1 : 0);
        EXPECT_EQ(s.startOpens.size(), c.opens ? 1u : 0u);
        EXPECT_NEAR(LeafY(*s.left), c.leftLeaf, 1e-3f);
        EXPECT_NEAR(LeafY(*s.right), -c.leftLeaf, 1e-3f);
    }
}

TEST(SimpleDoorTest, AnOpeningHoldsItsLeavesOpenAndTheDoorSwingsShutASecondAfterThePlayerLeft) {
    DoorScene s;
    GameObject& player = s.Mover("Player", {0.f, 0.f, 0.6f}, 180.f);
    s.sounds.RunFor(0.2f);
    // 200 degrees a second: a quarter turn takes 0.45 s.
    EXPECT_EQ(s.door->state, State::Opening);
    EXPECT_GT(LeafY(*s.left), -90.f);
    EXPECT_LT(LeafY(*s.left), 0.f);
    s.sounds.RunFor(1.f);
    EXPECT_NEAR(LeafY(*s.left), -90.f, 1e-3f);
    EXPECT_EQ(s.door->state, State::Opening) << "an opening holds its leaves and never reports Opened";
    EXPECT_TRUE(s.opens.empty());

    player.transform().SetPosition({0.f, 0.f, 5.f});
    s.sounds.RunFor(0.9f);
    EXPECT_TRUE(s.startCloses.empty()) << "the close waits timeToClose after the exit";
    s.sounds.RunFor(0.25f);
    ASSERT_EQ(s.startCloses.size(), 1u);
    EXPECT_EQ(s.door->state, State::Closing);
    EXPECT_GT(LeafY(*s.left), -90.f);
    s.sounds.RunFor(1.f);
    EXPECT_EQ(s.door->state, State::Closed);
    EXPECT_EQ(s.closes.size(), 1u);
    EXPECT_NEAR(LeafY(*s.left), 0.f, 1e-3f);
    EXPECT_NEAR(LeafY(*s.right), 0.f, 1e-3f);
    EXPECT_EQ(s.sounds.Count("DoorOpenSound"), 1);
}

// The characters as their templates make them: the player's trigger capsule and sight box both count as
// the player, and a student's capsule opens the door without being asked.
TEST(SimpleDoorTest, ThePlayerAndAStudentFromTheirTemplatesOpenTheDoorAsMoversDo) {
    struct Case {
        const char* character;
        float yaw;
        int sounds;
    };
    for (const Case& c : {Case{"Player", 180.f, 1}, Case{"Player", 120.f, 0}, Case{"Student", 0.f, 0}}) {
        SCOPED_TRACE(std::string(c.character) + " turned " + std::to_string(c.yaw));
        DoorScene s;
        GameObject* mover = Template(c.character).Instantiate({0.f, 0.f, 0.6f}, math::Euler({0.f, c.yaw, 0.f}));
        ASSERT_NE(mover, nullptr);
        s.sounds.RunFor(1.f);
        EXPECT_EQ(s.door->state, c.yaw == 120.f ? State::Closed : State::Opening);
        EXPECT_EQ(s.sounds.Count("DoorOpenSound"), c.sounds);
    }
}

// --- the 5-s timer ---

TEST(SimpleDoorTest, TheTimerClosesTheDoorUnderThePlayerWhoStillFacingItOpensItAgainWithTheSound) {
    DoorScene s;
    s.Mover("Player", {0.f, 0.f, 0.6f}, 180.f);
    s.sounds.RunFor(11.f);

    ASSERT_EQ(s.startOpens.size(), 3u);
    ASSERT_EQ(s.startCloses.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(s.startCloses[i] - s.startOpens[i], 5.f, 0.05f) << "closed by the timer of opening " << i;
        EXPECT_GT(s.startOpens[i + 1], s.startCloses[i]);
        EXPECT_LT(s.startOpens[i + 1] - s.startCloses[i], 0.05f) << "reopened within a physics step";
    }
    EXPECT_EQ(s.sounds.Count("DoorOpenSound"), 3);
}

TEST(SimpleDoorTest, AStudentInTheDoorwayOpensItWhateverItsFacingSilentlyAndAgainAfterEveryTimerClose) {
    DoorScene s;
    s.Mover("Enemy", {0.f, 0.f, 0.6f}, 0.f); // turned away from the door
    s.sounds.RunFor(11.f);

    ASSERT_EQ(s.startOpens.size(), 3u);
    ASSERT_EQ(s.startCloses.size(), 2u);
    EXPECT_LT(s.startOpens[0], 0.1f) << "at once";
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(s.startCloses[i] - s.startOpens[i], 5.f, 0.05f);
        EXPECT_LT(s.startOpens[i + 1] - s.startCloses[i], 0.05f);
    }
    EXPECT_EQ(s.sounds.Count("DoorOpenSound"), 0);
    EXPECT_EQ(s.door->state, State::Opening);
}

// --- a locked door ---

TEST(SimpleDoorTest, ALockedDoorFacedByThePlayerFinishesItsOpeningAtOnceWithoutMovingItsLeaves) {
    DoorScene s(0.f);
    s.Mover("Player", {0.f, 0.f, 0.6f}, 180.f);
    for (int i = 0; i < 10 && s.startOpens.empty(); ++i) s.sounds.Step();
    ASSERT_EQ(s.startOpens.size(), 1u);
    EXPECT_EQ(s.sounds.Count("DoorOpenSound"), 1);
    // The movement's first step comes at the end of the frame that asked for it, and finishes there.
    EXPECT_EQ(s.door->state, State::Opened);
    EXPECT_EQ(s.opens.size(), 1u);

    s.sounds.RunFor(5.2f);
    EXPECT_EQ(s.closes.size(), 1u) << "closed by the timer";
    EXPECT_EQ(s.opens.size(), 2u) << "and opened again for the player still facing it";
    EXPECT_EQ(s.sounds.Count("DoorOpenSound"), 2);
    EXPECT_NEAR(LeafY(*s.left), 0.f, 1e-4f);
    EXPECT_NEAR(LeafY(*s.right), 0.f, 1e-4f);
}

TEST(SimpleDoorTest, ADoorSetToStartOpenedOpensOnItsFirstFrameAndTheLevelCanToggleIt) {
    test::ContentRootScope root{HALLPASS_CONTENT_DIR};
    test::TestWorld tw;
    GameObject* go = Template("Door").Instantiate(Vector3(0.f), math::Identity);
    ASSERT_NE(go, nullptr);
    auto* door = go->GetComponent<SimpleDoor>();
    door->startOpened = true;
    int closes = 0;
    door->onClose.AddListener([&closes] { ++closes; });
    tw.Step();
    EXPECT_EQ(door->state, State::Opening);
    EXPECT_EQ(closes, 0) << "a door that starts opened does not report closed";

    tw.RunFor(1.f);
    door->ToggleOpenClose();
    EXPECT_EQ(door->state, State::Closing);
    door->Close(); // nothing while closing
    tw.RunFor(1.f);
    EXPECT_EQ(door->state, State::Closed);
    EXPECT_EQ(closes, 1);
    door->ToggleOpenClose();
    EXPECT_EQ(door->state, State::Opening);
}

TEST(SimpleDoorTest, ADoorWithoutItsLeftPivotSwitchesItselfOff) {
    test::ContentRootScope root{HALLPASS_CONTENT_DIR};
    test::TestWorld tw;
    GameObject* go = Template("Door").Instantiate(Vector3(0.f), math::Identity);
    ASSERT_NE(go, nullptr);
    auto* door = go->GetComponent<SimpleDoor>();
    door->leftDoorPivot = nullptr;
    test::LogCapture log;
    tw.Step();
    EXPECT_FALSE(door->enabled());
    EXPECT_TRUE(log.Contains("no left door pivot"));
}

} // namespace
} // namespace hp
