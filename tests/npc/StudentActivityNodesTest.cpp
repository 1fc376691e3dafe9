// The leaves of a student's timetable branches, evaluated one by one on a student standing in the small
// navmesh school: where a go-to node counts as arrived, what an allocation takes (or does not), the
// countdowns, the running route, the props in hand and the walk home.

#include "npc/StudentActivityNodes.h"

#include "core/RingPools.h"
#include "npc/StudentDay.h"
#include "npc/StudentScheduleNodes.h"
#include "support/ContentRootScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hp {
namespace {

using test::Opt;
using test::StudentDay;

// Holds one school, one student and the two components of that student which the nodes are handed.
// The tests call Evaluate() on a node themselves and step the world only where a frame has to
// pass, so a change between two checks comes from the node under test. Pupil() fills nav and anim
// and has to come first; Ready() then runs the first frame and stops the student's own tasks.
// Places that a node should find are entered in the location lists before that frame.
class StudentActivityNodesTest : public ::testing::Test {
protected:
    // The timetable is left empty, so a test sets bt.schedule itself where it needs one. Until
    // this call nav and anim are null, and a second call would point them at the new student.
    RegularStudentBT& Pupil(Classroom classroom = Classroom::CLASSROOM_1_1, Gender gender = Gender::MALE) {
        RegularStudentBT& bt = day.Pupil("Student_1", {0.f, 0.f, 0.f}, {}, classroom, gender);
        nav = bt.GetComponent<NavMeshAgent>();
        anim = bt.GetComponent<AnimationManager>();
        return bt;
    }
    /// The first frame, after which the student's own tree is kept quiet, so that only the node under test
    /// acts on it.
    void Ready(RegularStudentBT& bt) {
        day.s.tw.Step();
        bt.StopAllCoroutines();
    }

    StudentDay day;
    NavMeshAgent* nav = nullptr;
    AnimationManager* anim = nullptr;
};

TEST_F(StudentActivityNodesTest, AStudentIsAtItsPlaceWithinOneMetreAndNoFurther) {
    RegularStudentBT& bt = Pupil();
    Ready(bt);
    struct Case {
        float distance;
        NodeState expected;
    };
    // The limit itself counts as arrived: 1.0 m succeeds and 1.01 m does not. The 0 m case comes
    // last to show that the same node succeeds again after it has answered RUNNING.
    const Case cases[] = {{1.0f, NodeState::SUCCESS}, {1.01f, NodeState::RUNNING}, {0.f, NodeState::SUCCESS}};
    RegularStudentGoToClassroom goTo(&bt, nav);
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.distance));
        Transform& seat = day.Marker("Seat", bt.transform().position() + Vector3(c.distance, 0.f, 0.f));
        bt.ClassroomLocation(&seat);
        EXPECT_EQ(goTo.Evaluate(), c.expected);
        // (the agent keeps a destination within 5 cm of the one asked for)
        EXPECT_LT(math::Distance(nav->destination(), seat.position()), 0.05f) << "the walk is set either way";
    }
}

TEST_F(StudentActivityNodesTest, AStudentOfNoClassroomNeverGetsASeatOrACleaningSpot) {
    Transform& seat1 = day.Marker("classroom_1_A", {2.f, 0.f, 0.f});
    Transform& seat2 = day.Marker("classroom_2_A", {3.f, 0.f, 0.f});
    Transform& spot1 = day.Marker("cleaningLocation_1_A", {4.f, 0.f, 0.f});
    Transform& spot2 = day.Marker("cleaningLocation_2_A", {5.f, 0.f, 0.f});
    day.locations->classroom_1 = {&seat1};
    day.locations->classroom_2 = {&seat2};
    day.locations->cleaningLocation_1 = {&spot1};
    day.locations->cleaningLocation_2 = {&spot2};
    RegularStudentBT& none = Pupil(Classroom::NONE);
    Ready(none);

    RegularStudentAllocateClassroomLocation seat(&none);
    RegularStudentsAllocateCleaning spot(&none);
    // Asking three times shows that a refused request takes nothing from a stack, on a later
    // evaluation either.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seat.Evaluate(), NodeState::RUNNING);
        EXPECT_EQ(spot.Evaluate(), NodeState::RUNNING);
    }
    EXPECT_EQ(none.ClassroomLocation(), nullptr);
    EXPECT_EQ(none.CleaningLocation(), nullptr);
    for (const MarkerStack* stack :
         {&day.locations->classroom_1_Stack, &day.locations->classroom_2_Stack,
          &day.locations->cleaningLocation_1_Stack, &day.locations->cleaningLocation_Stack})
        EXPECT_EQ(stack->Count(), 1) << stack->name;

    // A student of the second classroom takes from its own stacks only.
    none.Classroom(Classroom::CLASSROOM_2_1);
    // The same two nodes succeed now, so they read the classroom when evaluated and not when they
    // are made.
    EXPECT_EQ(seat.Evaluate(), NodeState::SUCCESS);
    EXPECT_EQ(spot.Evaluate(), NodeState::SUCCESS);
    EXPECT_EQ(none.ClassroomLocation(), &seat2);
    EXPECT_EQ(none.CleaningLocation(), &spot2);
}

TEST_F(StudentActivityNodesTest, TheStaticArtClubMakesAPlaceWhereTheStudentStandsUnlessItHasOne) {
    Transform& easel = day.Marker("artClub_A", {4.f, 0.f, 4.f});
    day.locations->artClub = {&easel};
    RegularStudentBT& bt = Pupil();
    Ready(bt);

    // With no place set, the node makes a new object where the student stands and names it after
    // the student.
    RegularStudentAllocateStaticArtClub onTheSpot(&bt);
    EXPECT_EQ(onTheSpot.Evaluate(), NodeState::SUCCESS);
    ASSERT_NE(bt.ArtClub(), nullptr);
    EXPECT_EQ(bt.ArtClub()->gameObject().name, "Student_1_StaticLocation");
    EXPECT_LT(math::Distance(bt.ArtClub()->position(), bt.transform().position()), 1e-4f);
    EXPECT_EQ(day.locations->artClub_Stack.Count(), 1) << "the stack is not touched";

    // Earlier in the day from the stack: the static club goes back to that easel.
    bt.ArtClub(nullptr);
    RegularStudentAllocateArtClub fromStack(&bt);
    EXPECT_EQ(fromStack.Evaluate(), NodeState::SUCCESS);
    EXPECT_EQ(bt.ArtClub(), &easel);
    // The place is filled only while it is null: this evaluation also answers SUCCESS but leaves
    // the easel alone.
    EXPECT_EQ(onTheSpot.Evaluate(), NodeState::SUCCESS);
    EXPECT_EQ(bt.ArtClub(), &easel);
}

// No frame passes between the RUNNING evaluations of a case, so game time stands still while the
// countdown falls. What one evaluation takes off depends on the length of the last frame: at 1/30
// s the fifth evaluation finishes, at 1/60 s the ninth, and 4/30 s equals 8/60 s.
TEST_F(StudentActivityNodesTest, TheLockerCountdownCountsEvaluationsNotSeconds) {
    struct Case {
        float frame;
        int running; ///< evaluations answering RUNNING before the one that finishes
    };
    const Case cases[] = {{1.f / 30.f, 4}, {1.f / 60.f, 8}};
    Transform& locker = day.Marker("lockers_A", {0.f, 0.f, 0.5f});
    RegularStudentBT& bt = Pupil();
    bt.schedule = {{Opt::LOCKER, "7:05"}, {Opt::REST, "8:00"}};
    bt.Locker(&locker);
    Ready(bt);
    // One node serves both cases, so the second depends on WaitCounter being back at 0.25 after
    // the first.
    RegularStudentsDoLocker doLocker(&bt, anim);
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        // The first case ends with the timetable on REST, so the activity and the animator's
        // number are put back before the next.
        bt.CurrentSchedule(Opt::LOCKER);
        anim->SetAnimInt("ActionState", 0);
        day.s.tw.Step(1, c.frame);
        for (int i = 0; i < c.running; ++i)
            ASSERT_EQ(doLocker.Evaluate(), NodeState::RUNNING) << "evaluation " << i + 1;
        EXPECT_EQ(anim->GetAnimInt("ActionState"), 1);
        // The animator needs a frame to take up the new ActionState before its state can be read.
        day.s.tw.Step();
        EXPECT_EQ(day.StateOf(bt), "ArtClub");
        // The step above had the default length. This one makes the case's frame length the latest
        // again before the finishing evaluation.
        day.s.tw.Step(1, c.frame);
        EXPECT_EQ(doLocker.Evaluate(), NodeState::SUCCESS);
        EXPECT_EQ(bt.CurrentSchedule(), Opt::REST) << "the timetable moved on";
        EXPECT_EQ(bt.PreviousSchedule(), Opt::LOCKER);
        EXPECT_FLOAT_EQ(doLocker.WaitCounter, 0.25f);
    }
}

TEST_F(StudentActivityNodesTest, NextScheduleAfterTheLastEntryLeavesTheStudentWithNothingToDo) {
    RegularStudentBT& bt = Pupil();
    bt.schedule = {{Opt::LOCKER, "7:05"}};
    Ready(bt);
    bt.CurrentSchedule(Opt::LOCKER);
    // With a single entry there is nothing to move on to. The activity just left still becomes the
    // previous one, which is where a cancel looks for what to clean up.
    bt.NextSchedule();
    EXPECT_EQ(bt.PreviousSchedule(), Opt::LOCKER);
    EXPECT_EQ(bt.CurrentSchedule(), Opt::NONE);
}

TEST_F(StudentActivityNodesTest, GymRunningLoopsTheRouteAndTheCancelStopsTheRun) {
    Transform& a = day.Marker("GymRun_0", {-8.f, 0.f, -8.f});
    Transform& b = day.Marker("GymRun_1", {8.f, 0.f, -8.f});
    Transform& c = day.Marker("GymRun_2", {8.f, 0.f, 8.f});
    day.locations->gymRunRoute = {&a, &b, &c};
    RegularStudentBT& bt = Pupil();
    Ready(bt);

    EXPECT_EQ(RegularStudentAllocateGymRun(&bt).Evaluate(), NodeState::SUCCESS);
    RegularStudentsGoToGymRun start(&bt, nav);
    EXPECT_EQ(start.Evaluate(), NodeState::RUNNING);
    EXPECT_LT(math::Distance(nav->destination(), a.position()), 1e-4f) << "to the route's first marker";

    // About 1.4 m from a and 15 m from b.
    nav->Warp({-7.f, 0.f, -7.f});
    RegularStudentDoGymRun run(&bt, nav);
    // The first evaluation still aims at a, finds it near enough at 1.4 m and moves the index to
    // 1. The next two aim at b, 15 m away, and leave the index there. A runner therefore turns
    // from further off than the one metre of a seat.
    const Transform* aimed[] = {&a, &b, &b};
    const int next[] = {1, 1, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(run.Evaluate(), NodeState::RUNNING);
        EXPECT_LT(math::Distance(nav->destination(), aimed[i]->position()), 1e-4f) << i;
        EXPECT_EQ(run.currentIndex, next[i]) << i;
    }
    EXPECT_TRUE(bt.isRunning);
    // About 1.1 m from c. The index is set by hand to spare the walk round the route; after index
    // 2 of three markers it wraps to 0.
    nav->Warp({7.f, 0.f, 7.5f});
    run.currentIndex = 2;
    run.Evaluate();
    EXPECT_EQ(run.currentIndex, 0) << "after the last marker comes the first";

    // The cancel node cleans up after the previous activity, so the run has to be named there.
    bt.PreviousSchedule(Opt::GYMRUNNING);
    RegularStudentCancelNode(anim, &bt).Cancel();
    EXPECT_FALSE(bt.isRunning);
}

struct PropCase {
    const char* name;
    Opt activity;
    const char* state;
    // Pose of the prop relative to the hand, not to the world.
    Vector3 localPosition, localEuler;
};

TEST(StudentPropTest, APropIsTakenOnceHeldInHandAndTheCancelOnlyHidesIt) {
    const PropCase cases[] = {
        {"food", Opt::CAFETERIA, "EatingLoop", {0.0451f, -0.1029f, 0.0129f}, {98.62f, -68.44f, 0.f}},
        {"broom", Opt::CLEANING, "Cleaning", {-0.026f, 0.011f, -0.45f}, {93.726f, 6.22f, 12.421f}},
    };
    for (const PropCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own world, so no prop or pool is left over from the one before.
        StudentDay day;
        RegularStudentBT& bt = day.Pupil("Student_1", {0.f, 0.f, 0.f}, {});
        AnimationManager* anim = bt.GetComponent<AnimationManager>();
        Transform& hand = day.Marker("RightHand", {0.f, 1.f, 0.f});
        hand.SetParent(&bt.transform());
        Transform& place = day.Marker("Place", {0.f, 0.f, 0.5f});
        // The place is half a metre from the student, so the do node can be evaluated without an
        // allocation or a walk.
        bt.CafeteriaSeat(&place);
        bt.CleaningLocation(&place);
        {
            test::ContentRootScope fixtures; // the pools' copies are made on their first frame
            day.s.tw.Create("FoodPool").AddComponent<FoodPool>()->food = Template("PoolTestItem");
            day.s.tw.Create("BroomPool").AddComponent<BroomPool>()->broom = Template("PoolTestItem");
            day.s.tw.Step();
            bt.StopAllCoroutines(); // only the node under test acts
        }
        const bool eating = c.activity == Opt::CAFETERIA;
        std::unique_ptr<Node> doNode;
        if (eating)
            doNode = std::make_unique<RegularStudentDoCafeteria>(&bt, anim, c.activity, &hand);
        else
            doNode = std::make_unique<RegularStudentsDoCleaning>(&bt, anim, c.activity, &hand);
        // References to the student's own fields, so the checks below see what the node writes
        // there later.
        Ref<GameObject>& prop = eating ? bt.food : bt.broom;
        Ref<GameObject>& other = eating ? bt.broom : bt.food;

        bt.CurrentSchedule(c.activity);
        EXPECT_EQ(doNode->Evaluate(), NodeState::RUNNING);
        ASSERT_NE(prop.get(), nullptr);
        EXPECT_EQ(other.get(), nullptr) << "only this activity's prop";
        GameObject* held = prop.get();
        EXPECT_EQ(held->transform().parent(), &hand);
        EXPECT_LT(math::Distance(held->transform().localPosition(), c.localPosition), 1e-4f);
        // A quaternion and its negative are the same rotation, hence the absolute value. The limit
        // of 0.9999 allows about 1.6 degrees.
        EXPECT_GT(std::abs(glm::dot(held->transform().localRotation(), math::Euler(c.localEuler))), 0.9999f);
        EXPECT_EQ(anim->GetAnimInt("ActionState"), 1);
        day.s.tw.Step();
        EXPECT_EQ(StudentDay::StateOf(bt), c.state);

        // Only the previous activity is set. The current one stays as it was, so the do node can
        // run again after the cancel.
        bt.PreviousSchedule(c.activity);
        ASSERT_NE(bt.cancelNode, nullptr);
        bt.cancelNode->Cancel();
        EXPECT_FALSE(held->activeSelf());
        EXPECT_EQ(prop.get(), held) << "the student keeps it";
        EXPECT_EQ(anim->GetAnimInt("ActionState"), 0);

        EXPECT_EQ(doNode->Evaluate(), NodeState::RUNNING);
        EXPECT_EQ(prop.get(), held) << "no second one";
        EXPECT_FALSE(held->activeSelf()) << "and it is not shown again";

        bt.CurrentSchedule(Opt::LIBRARY);
        EXPECT_EQ(doNode->Evaluate(), NodeState::SUCCESS) << "not its activity any more";
    }
}

TEST_F(StudentActivityNodesTest, AStudentLeavesTheLevelOnTheEvaluationThatFindsItHome) {
    RegularStudentBT& bt = Pupil();
    Ready(bt);
    RegularStudentGoHome goHome(&bt, nav);
    struct Case {
        Vector3 at;
        bool gone;
    };
    // Two spots 0.15 m apart, on either side of the distance at which the student counts as home.
    // No frame passes between the warp and the evaluation, so the student cannot drift into reach.
    const Case cases[] = {{{9.f, 0.f, 6.9f}, false}, {{9.f, 0.f, 7.05f}, true}};
    for (const Case& c : cases) {
        nav->Warp(c.at);
        // The answer is RUNNING even on the evaluation that switches the student off, so leaving
        // shows in activeSelf() and not in the result.
        EXPECT_EQ(goHome.Evaluate(), NodeState::RUNNING);
        EXPECT_LT(math::Distance(nav->destination(), day.home->position()), 1e-4f);
        EXPECT_EQ(!bt.gameObject().activeSelf(), c.gone) << c.at.z;
    }
}

} // namespace
} // namespace hp
