// The school's location registries: each list fills its own stack, the last marker handed out first;
// an empty stack gives none; toilet markers come back; the teachers' desks and the shared routes.

#include "npc/MaidLocationManager.h"
#include "npc/StudentLocationsManager.h"
#include "npc/TeacherLocationsManager.h"

#include "platform/content/SceneBuild.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

using test::TestWorld;

// A missing marker becomes "(none)", so a failed take shows up as a text difference instead of a
// null access.
std::string NameOf(const Transform* marker) { return marker ? marker->gameObject().name : "(none)"; }

/// Takes everything a stack holds, top first.
std::vector<std::string> Drain(MarkerStack& stack) {
    // Empties the stack it is given: a second call returns only what was pushed in between.
    std::vector<std::string> taken;
    while (!stack.empty())
        taken.push_back(NameOf(stack.Pop()));
    return taken;
}

// Reads a list in its own order and takes nothing from it, unlike Drain.
std::vector<std::string> Names(const std::vector<Ref<Transform>>& markers) {
    std::vector<std::string> names;
    for (const auto& m : markers)
        names.push_back(NameOf(m.get()));
    return names;
}

class LevelLocationsTest : public ::testing::Test {
protected:
    // The managers are expected to be reachable as soon as the scene is loaded, before any frame.
    // The last assertion is fatal, so the tests below do not run without all three and may use the
    // pointers unchecked.
    void SetUp() override {
        ASSERT_EQ(LoadSceneFile("scenes/npc/locations.json", tw.world.activeScene()), "");
        students = StudentLocationsManager::Instance();
        teachers = TeacherLocationsManager::Instance();
        maid = MaidLocationManager::Instance();
        ASSERT_TRUE(students && teachers && maid);
    }

    test::ContentRootScope root_; // before the world, so that it outlives it
    TestWorld tw;
    StudentLocationsManager* students = nullptr;
    TeacherLocationsManager* teachers = nullptr;
    MaidLocationManager* maid = nullptr;
};

TEST_F(LevelLocationsTest, EveryListFillsItsOwnStackOnTheFirstFrameLastMarkerOnTop) {
    using S = StudentLocationsManager;
    // Pairs the name of a list with a pointer to the stack it must fill. The list's name is also
    // the prefix of its markers in the scene, which is how a stack filled from the wrong list is
    // noticed.
    struct Kind {
        const char* list;
        MarkerStack S::*stack;
    };
    // Names of list and stack do not always match: cleaningLocation_2 goes into
    // cleaningLocation_Stack. A new list needs a row here and two markers with the endings _A and
    // _B in the scene.
    const Kind kinds[] = {
        {"femaleToiletCabins", &S::femaleToiletCabins_Stack},
        {"femaleToiletSinks", &S::femaleToiletSinks_Stack},
        {"maleToiletCabins", &S::maleToiletCabins_Stack},
        {"maleToiletSinks", &S::maleToiletSinks_Stack},
        {"lockers", &S::lockers_Stack},
        {"classroom_1", &S::classroom_1_Stack},
        {"classroom_2", &S::classroom_2_Stack},
        {"socializeLocations", &S::socializeLocations_Stack},
        {"cleaningLocation_1", &S::cleaningLocation_1_Stack},
        {"cleaningLocation_2", &S::cleaningLocation_Stack},
        {"coockingClub", &S::coockingClub_Stack},
        {"computerClub", &S::computerClub_Stack},
        {"gardeningClub", &S::gardeningClub_Stack},
        {"artClub", &S::artClub_Stack},
        {"librarySeats", &S::librarySeats_Stack},
        {"cafeteriaSeats", &S::cafeteriaSeats_Stack},
        {"gymLockerMale", &S::gymLockerMale_Stack},
        {"gymLockerFemale", &S::gymLockerFemale_Stack},
        {"gymExerciseLocations", &S::gymExerciseLocations_Stack},
        {"restLocations", &S::restLocations_Stack},
    };
    for (const Kind& k : kinds)
        EXPECT_TRUE((students->*k.stack).empty()) << k.list << " before the first frame";
    tw.Step();
    // The markers are pushed in list order, so lockers_A goes in first and lockers_B comes out
    // first. Draining also leaves every stack empty for the check below.
    for (const Kind& k : kinds) {
        const std::string list = k.list;
        EXPECT_EQ(Drain(students->*k.stack), (std::vector<std::string>{list + "_B", list + "_A"})) << list;
    }
    // Ten more frames must not refill the drained stacks; filling belongs to the first frame only.
    tw.Step(10);
    for (const Kind& k : kinds)
        EXPECT_TRUE((students->*k.stack).empty()) << k.list << " is filled once";
}

TEST_F(LevelLocationsTest, SharedPlacesAreReadWithoutTaking) {
    tw.Step();
    EXPECT_EQ(NameOf(students->Home()), "Home");
    EXPECT_EQ(Names(students->gymRunRoute), (std::vector<std::string>{"GymRun_0", "GymRun_1", "GymRun_2"}));

    EXPECT_EQ(NameOf(teachers->Classroom_1()), "TeacherClassroom_1");
    EXPECT_EQ(NameOf(teachers->Classroom_2()), "TeacherClassroom_2");
    EXPECT_EQ(NameOf(teachers->PrincipalOffice()), "PrincipalOffice");
    EXPECT_EQ(Names(teachers->TeacherRoute_1()),
              (std::vector<std::string>{"TeacherRoute_1_0", "TeacherRoute_1_1"}));
    EXPECT_EQ(teachers->TeacherRoute_2().size(), 3u);
    EXPECT_EQ(teachers->TeacherRoute_3().size(), 4u);

    // The pairs hold the routes by reference, so the accessors must return lists that outlive this
    // table.
    const std::pair<const std::vector<Ref<Transform>>&, std::string> routes[] = {
        {maid->Job_1(), "Maid_job_1_"},           {maid->Job_2(), "Maid_job_2_"},
        {maid->Job_3(), "Maid_job_3_"},           {maid->Cleaning_1(), "Maid_cleaning_1_"},
        {maid->Cleaning_2(), "Maid_cleaning_2_"}, {maid->Cleaning_3(), "Maid_cleaning_3_"},
    };
    for (const auto& [route, prefix] : routes) {
        // Without this minimum an empty route would pass, since the loop below would check
        // nothing.
        ASSERT_GE(route.size(), 2u) << prefix;
        // Route order is part of the check: spot 0 of the first job must be Maid_job_1_0, spot 1
        // Maid_job_1_1.
        for (std::size_t i = 0; i < route.size(); ++i)
            EXPECT_EQ(NameOf(route[i].get()), prefix + std::to_string(i));
    }
}

// PushFacultyRoomToStack adds the whole list on top of what is there and clears nothing. After the
// first drain two calls therefore leave each desk in the stack twice, and the order Desk_1, Desk_0
// repeats.
TEST_F(LevelLocationsTest, TeachersTakeDesksLastFirstAndTheStackCanBeFilledAgain) {
    tw.Step();
    EXPECT_EQ(Drain(teachers->teacherFacultyRoom_Stack), (std::vector<std::string>{"Desk_1", "Desk_0"}));
    teachers->PushFacultyRoomToStack();
    teachers->PushFacultyRoomToStack();
    EXPECT_EQ(Drain(teachers->teacherFacultyRoom_Stack),
              (std::vector<std::string>{"Desk_1", "Desk_0", "Desk_1", "Desk_0"}));
}

// --- handing out and giving back ---

class StudentStacksTest : public ::testing::Test {
protected:
    // Only the manager is made here. Each test sets its lists before its first step, because that
    // is when the stacks are filled from them.
    void SetUp() override { manager = tw.Create("Locations").AddComponent<StudentLocationsManager>(); }
    Transform* Marker(const std::string& name) { return &tw.Create(name).transform(); }

    TestWorld tw;
    StudentLocationsManager* manager = nullptr;
};

TEST_F(StudentStacksTest, LockersGoLastFirstAndAFourthStudentGetsNone) {
    manager->lockers = {Marker("A"), Marker("B"), Marker("C")};
    tw.Step();
    MarkerStack& lockers = manager->lockers_Stack;
    EXPECT_EQ(NameOf(lockers.Pop()), "C");
    EXPECT_EQ(NameOf(lockers.Pop()), "B");
    EXPECT_EQ(NameOf(lockers.Pop()), "A");

    // The three markers are gone, so this take must return null and log a message naming the
    // stack. Peek gives null on an empty stack too.
    test::LogCapture log;
    EXPECT_EQ(lockers.Pop(), nullptr);
    EXPECT_TRUE(log.Contains("lockers_Stack is empty"));
    EXPECT_EQ(lockers.Peek(), nullptr);
}

TEST_F(StudentStacksTest, ACancelledToiletVisitGivesItsPlacesToTheNextStudentOfItsGender) {
    manager->femaleToiletCabins = {Marker("CabinF1"), Marker("CabinF2")};
    manager->femaleToiletSinks = {Marker("SinkF1"), Marker("SinkF2")};
    manager->maleToiletCabins = {Marker("CabinM1")};
    manager->maleToiletSinks = {Marker("SinkM1")};
    tw.Step();

    // The first female student takes a cabin and a sink, and her visit is cancelled.
    Transform* cabin = manager->femaleToiletCabins_Stack.Pop();
    Transform* sink = manager->femaleToiletSinks_Stack.Pop();
    // A returned marker lands on top, so the next taker gets the very same cabin and sink,
    // although CabinF1 and SinkF1 were never used.
    manager->femaleToiletCabins_Stack.Push(cabin);
    manager->femaleToiletSinks_Stack.Push(sink);
    EXPECT_EQ(manager->femaleToiletCabins_Stack.Pop(), cabin);
    EXPECT_EQ(manager->femaleToiletSinks_Stack.Pop(), sink);
    EXPECT_EQ(Drain(manager->maleToiletCabins_Stack), (std::vector<std::string>{"CabinM1"}));

    // Cancelled before she had a sink: the empty place she gives back is the next taker's failed take.
    manager->femaleToiletSinks_Stack.Push(nullptr);
    // SinkF2 was taken again above, so SinkF1 is left and the pushed null lies on it: the null
    // counts as an entry, which makes 2. Taking it uses it up, and the take after that reaches
    // SinkF1.
    EXPECT_EQ(manager->femaleToiletSinks_Stack.Count(), 2);
    EXPECT_EQ(manager->femaleToiletSinks_Stack.Pop(), nullptr);
    EXPECT_EQ(NameOf(manager->femaleToiletSinks_Stack.Pop()), "SinkF1");
}

} // namespace
} // namespace hp
