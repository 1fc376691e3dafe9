// The passages between the school, the schoolyard and the gym: 3 s to black, the player moved to the
// passage's marker with the world's section of the destination shown, a second of black, 3 s back to a
// clear screen. The fade is the level's full-screen image from its template.

#include "player/PlayerTeleportManager.h"

#include "platform/content/Template.h"
#include "platform/object/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

// The manager is wired by hand here, with a marker for each of the eight passages and an object
// for each of the six sections, so a test can tell by position and by active state where a passage
// led.
class PlayerTeleportManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        player = &tw.Create("Player");
        player->tag = "Player";
        player->transform().SetPositionAndRotation({1.f, 0.f, 1.f}, math::Euler({0.f, 30.f, 0.f}));
        GameObject& canvas = tw.Create("Canvas");
        canvas.AddComponent<Canvas>();
        fade = Template("TeleportFade").Instantiate(&canvas.transform());
        // A fatal failure here ends SetUp before the null pointer is used, and gtest then leaves
        // out the test body.
        ASSERT_NE(fade, nullptr);
        image = fade->GetComponent<Image>();
        ASSERT_FALSE(image->enabled()) << "the fade shows only during a passage";
        manager = tw.Create("Teleports").AddComponent<PlayerTeleportManager>();
        manager->fadeScreen = fade;
        float x = 10.f;
        for (Ref<Transform>* marker :
             {&manager->schoolMainEntrance, &manager->schoolPlazaEntrance, &manager->schoolyardMainEntrance,
              &manager->schoolyardPlazaEntrance, &manager->gym, &manager->schoolyard,
              &manager->schoolyardBackstageEnter, &manager->gymBackStage}) {
            GameObject& go = tw.Create("Marker");
            // The markers stand at x = 10, 20 and so on up to 80, so the position alone tells
            // which one was used. They face 180 degrees and the player 30, so a passage that
            // copied the marker's rotation would fail the facing check.
            go.transform().SetPositionAndRotation({x, 0.f, 5.f}, math::Euler({0.f, 180.f, 0.f}));
            *marker = &go.transform();
            x += 10.f;
        }
        // The order of this list fixes the order of the marks in Shown(); a section added or moved
        // here changes what every expected string means.
        for (Ref<GameObject>* section : {&manager->schoolInterior, &manager->schoolExterior, &manager->insideGym,
                                         &manager->outsideGym, &manager->SchoolTerritory, &manager->gymTerritory}) {
            *section = &tw.Create("Section");
            sections.push_back(section->get());
        }
        // The first frame runs only once all references are set. It also puts the level 1/60 s
        // ahead of the times the tests count.
        tw.Step();
    }

    /// The active sections as a string of six marks, in field order: interior, exterior, inside gym,
    /// outside gym, school territory, gym territory.
    std::string Shown() const {
        std::string s;
        for (GameObject* section : sections) s += section->activeSelf() ? 'x' : '.';
        return s;
    }

    test::TestWorld tw;
    GameObject* player = nullptr;
    GameObject* fade = nullptr;
    Image* image = nullptr;
    PlayerTeleportManager* manager = nullptr;
    std::vector<GameObject*> sections;
};

TEST_F(PlayerTeleportManagerTest, TheLevelShowsTheOutsideTwoSecondsIn) {
    EXPECT_EQ(Shown(), "xxxxxx");
    // 1.9 s is 114 frames and the next 0.2 s another 12, so with SetUp's frame the checks fall at
    // about 1.92 s and 2.12 s, on either side of the switch.
    tw.RunFor(1.9f);
    EXPECT_EQ(Shown(), "xxxxxx");
    tw.RunFor(0.2f);
    EXPECT_EQ(Shown(), ".x.xx.");
}

TEST_F(PlayerTeleportManagerTest, APassageMovesThePlayerBehindTheFade) {
    // Lets the level's own switch at two seconds pass first, so that a later change of sections
    // can only come from the passage.
    tw.RunFor(2.1f);
    const Quaternion facing = player->transform().rotation();
    manager->SchoolyardToGym();
    // No frame has run since the call, so the passage enables the image itself, at once.
    EXPECT_TRUE(image->enabled());
    tw.RunFor(1.5f);
    EXPECT_GT(image->alpha(), 0.1f);
    EXPECT_LT(image->alpha(), 1.f);
    // This brings the passage to 2.9 s, just short of the move at 3 s.
    tw.RunFor(1.4f);
    EXPECT_EQ(player->transform().position(), Vector3(1.f, 0.f, 1.f)) << "not moved before the screen is black";
    EXPECT_EQ(Shown(), ".x.xx.");

    tw.RunFor(0.2f); // 3.1 s
    EXPECT_EQ(player->transform().position(), manager->gym->position());
    EXPECT_EQ(player->transform().rotation(), facing) << "the player keeps its facing";
    // Inside gym, outside gym and gym territory are on; the school's three sections are off.
    EXPECT_EQ(Shown(), "..xx.x");
    EXPECT_FLOAT_EQ(image->alpha(), 1.f);

    tw.RunFor(0.8f); // 3.9 s: still black
    EXPECT_FLOAT_EQ(image->alpha(), 1.f);
    tw.RunFor(3.f); // 6.9 s: clearing
    EXPECT_TRUE(image->enabled());
    EXPECT_LT(image->alpha(), 0.1f);
    tw.RunFor(0.2f); // 7.1 s
    EXPECT_FLOAT_EQ(image->alpha(), 0.f);
    EXPECT_FALSE(image->enabled()) << "a passage takes 7 s to a clear screen";
}

TEST_F(PlayerTeleportManagerTest, EachPassageLeadsToItsMarkerAndSection) {
    using Passage = void (PlayerTeleportManager::*)();
    struct Case {
        const char* name;
        Passage passage;
        Ref<Transform> PlayerTeleportManager::*marker;
        Teleports destination;
        const char* shown;
    };
    using M = PlayerTeleportManager;
    // Neighbouring cases expect different sections, so a passage that left them unchanged would
    // fail. Passages into the same area share a string, and there only the marker's position tells
    // them apart.
    const Case cases[] = {
        {"into the school by the main entrance", &M::SchoolyardMainEntranceToSchoolMainEntrance,
         &M::schoolMainEntrance, Teleports::SchoolMainEntrance, "x....."},
        {"out by the main entrance", &M::SchoolMainEntranceToSchoolyardMainEntrance, &M::schoolyardMainEntrance,
         Teleports::SchoolyardMainEntrance, ".x.xx."},
        {"into the school by the plaza", &M::SchoolyardPlazaEntranceToSchoolPlazaEntrance, &M::schoolPlazaEntrance,
         Teleports::SchoolPlazaEntrance, "x....."},
        {"out by the plaza", &M::SchoolPlazaEntranceToSchoolyardPlazaEntrance, &M::schoolyardPlazaEntrance,
         Teleports::SchoolyardPlazaEntrance, ".x.xx."},
        {"into the gym", &M::SchoolyardToGym, &M::gym, Teleports::Gym, "..xx.x"},
        {"out of the gym", &M::GymToSchoolyard, &M::schoolyard, Teleports::Schoolyard, ".x.xx."},
        {"into the gym's backstage", &M::SchoolyardGymBackstage, &M::gymBackStage, Teleports::GymBackStage,
         "..xx.x"},
        {"out of the backstage", &M::GymBackstageSchoolyardBackstageEnter, &M::schoolyardBackstageEnter,
         Teleports::SchoolyardBackstageEntrance, ".x.xx."},
    };
    // Through a local reference: g++ 12's UBSan takes `manager->*passage` on the fixture's member for a
    // misaligned access of the fixture itself.
    PlayerTeleportManager& m = *manager;
    // The cases share one world, and each starts where the last one ended. The level's switch at
    // two seconds falls within the first passage, before its move at 3 s, so it can't undo that
    // passage's sections.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (m.*c.passage)();
        // The destination is already set when the call returns, before a frame has run.
        EXPECT_EQ(m.teleports, c.destination);
        // Longer than the 7 s of a whole passage, so the next case never starts during a fade.
        tw.RunFor(7.2f);
        EXPECT_EQ(player->transform().position(), (m.*c.marker)->position());
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(PlayerTeleportManagerTest, WithoutAFadeImageThePassageMovesAtOnce) {
    manager->fadeScreen = nullptr;
    manager->bg = nullptr;
    // The position is checked without a frame in between: with no fade to wait for, the move has
    // to happen inside this call.
    manager->SchoolyardGymBackstage();
    EXPECT_EQ(player->transform().position(), manager->gymBackStage->position());
}

} // namespace
} // namespace hp
