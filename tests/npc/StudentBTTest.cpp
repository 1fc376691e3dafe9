// A regular student's day: the tree as it is built, the timetable moving it from place to place on the
// clock's announcements, the clean-up of what it leaves, reactions taking precedence over the timetable,
// and the early leave home.

#include "npc/StudentBT.h"

#include "behaviour_tree/Composite.h"
#include "behaviour_tree/Selectors.h"
#include "behaviour_tree/Sequences.h"
#include "npc/RandomizeScheduleTime.h"
#include "npc/StudentDay.h"
#include "npc/StudentScheduleNodes.h"
#include "perception/EnemyVision.h"
#include "platform/content/Template.h"
#include "platform/object/World.h"
#include "platform/time/Scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace hp {
namespace {

using test::LogCapture;
using test::Opt;
using test::StudentDay;

// Gives a node as a composite, or records a failure and gives an empty selector. The pointer cast
// yields null both for a null node and for one of another kind. The fallback is static, so the
// returned reference stays valid after the call; it has no children, so an index into it would be
// out of range.
const CompositeNode& AsComposite(const NodePtr& node) {
    auto* c = dynamic_cast<const CompositeNode*>(node.get());
    EXPECT_NE(c, nullptr) << (node ? node->TypeName() : "(none)");
    static const DependencySelector none{NodeList{}};
    return c ? *c : none;
}

/// The class names of a composite's own entries (doubled where the composite doubles).
std::vector<std::string> Types(const CompositeNode& c) {
    std::vector<std::string> names;
    for (const NodePtr& child : c.children())
        names.emplace_back(child->TypeName());
    return names;
}

std::vector<std::string> Twice(std::vector<std::string> once) {
    // The second copy is read from once and not from both, because a vector must not be given its
    // own range to insert. {A, B} becomes {A, B, A, B}.
    std::vector<std::string> both = once;
    both.insert(both.end(), once.begin(), once.end());
    return both;
}

// --- the tree ---

struct BranchShape {
    const char* label; ///< empty: none
    // The activity that the branch's guard lets through.
    Opt admits;
    const char* sequence; ///< nullptr: no Sequence (going home)
    // One half of the Sequence's list; the test doubles it with Twice() before comparing.
    std::vector<std::string> steps;
};

// One frame builds the real tree, which is then compared from the root down: three reactions, the
// gate, and behind it twenty timetable branches. The selectors hold their entries once, while the
// sequences hold their list twice. Guards and most do nodes are also evaluated by hand, which
// works only because CurrentSchedule() is set to the branch's activity first.
TEST(StudentTreeTest, IsBuiltAsTheTimetableSaysWithDoubledListsAndOneSharedCancel) {
    StudentDay day;
    RegularStudentBT& bt = day.Pupil("Student_1", {0.f, 0.f, 0.f}, {});
    day.s.tw.Step();
    ASSERT_NE(bt.TopNode(), nullptr);

    const CompositeNode& root = AsComposite(bt.TopNode());
    EXPECT_EQ(root.TypeName(), "DependencySelector");
    ASSERT_EQ(root.children().size(), 4u);
    // In the order of the root's children, which puts the reactions ahead of the timetable.
    const char* reactionLabels[] = {"decoy_Sequence", "die_Sequence", "crime_Sequence"};
    const std::vector<std::string> reactionSteps[] = {
        {"CanReactOnDecoy", "ReactOnDecoy"}, {"CanDieNode", "DoDieNode"}, {"CanSeeCrime", "ReactOnCrime"}};
    for (int i = 0; i < 3; ++i) {
        const CompositeNode& reaction = AsComposite(root.children()[i]);
        EXPECT_EQ(reaction.TypeName(), "Sequence");
        EXPECT_EQ(reaction.name, reactionLabels[i]);
        EXPECT_EQ(Types(reaction), Twice(reactionSteps[i]));
    }
    // One guard stands before the whole timetable. Doubling makes four children here, and index 1
    // is the timetable selector of the first half.
    const CompositeNode& gate = AsComposite(root.children()[3]);
    EXPECT_EQ(gate.TypeName(), "DependencySequence");
    EXPECT_EQ(gate.name, "");
    EXPECT_EQ(Types(gate), Twice({"CanExecuteSchedule", "DependencySelector"}));

    // Listed in the order of the tree, because branches are matched by position. Labels could not
    // identify them: the classroom and cleaning branches carry the same one, and going home
    // carries none. The Sequence names differ from branch to branch.
    const BranchShape branches[] = {
        {"meeting_DependencySequence",
         Opt::MEETING,
         "meeting_Sequence",
         {"RegularStudentAllocateMeetingLocation", "RegularStudentGoToMeetingLocation",
          "RegularStudentDoMeetingLocation"}},
        {"StaticArtClub_DependencySequence",
         Opt::STATICARTCLUB,
         "StaticArtClub_Sequence",
         {"RegularStudentAllocateStaticArtClub", "RegularStudentGoToArtClub", "RegularStudentDoArtClub"}},
        {"StaticCoockingClub_DependencySequence",
         Opt::STATICCOOCKINGCLUB,
         "StaticCoockingClub_Sequence",
         {"RegularStudentAllocateStaticCoockingClub", "RegularStudentGoToCoockingClub",
          "RegularStudentDoCoockingClub"}},
        {"StaticSocialize_DependencySequence",
         Opt::STATICSOCIALIZE,
         "StaticSocialize_Sequence",
         {"RegularStudentAllocateStaticSocialize", "RegularStudentGoSocialize", "RegularStudentDoSocialize"}},
        {"Toilet_DependencySequence",
         Opt::TOILET,
         "Toilet_Sequence",
         {"RegularStudentAllocateToiletCabinNode", "RegularStudentGoToToiletCabinNode",
          "RegularStudentAllocateToiletSinkNode", "RegularStudentGoToToiletSinkNode",
          "RegularStudentCancelNode"}},
        {"locker_DependencySequence",
         Opt::LOCKER,
         "locker_Sequence",
         {"RegularStudentsAllocateLocker", "RegularStudentsGoToLocker", "RegularStudentsDoLocker",
          "RegularStudentCancelNode"}},
        {"cleaning_DependencySequence",
         Opt::CLASSROOM,
         "Classroom_Sequence",
         {"RegularStudentAllocateClassroomLocation", "RegularStudentGoToClassroom",
          "RegularStudentDoClassroom"}},
        {"Socialize_DependencySequence",
         Opt::SOCIALIZE,
         "Socialize_Sequence",
         {"RegularStudentAllocateSocialize", "RegularStudentGoSocialize", "RegularStudentDoSocialize"}},
        {"cleaning_DependencySequence",
         Opt::CLEANING,
         "cleaning_Sequence",
         {"RegularStudentsAllocateCleaning", "RegularStudentsGoToCleaning", "RegularStudentsDoCleaning"}},
        {"", Opt::HOME, nullptr, {}},
        {"rest_DependencySequence",
         Opt::REST,
         "rest_Sequence",
         {"RegularStudentAllocateRest", "RegularStudentGoToRest", "RegularStudentDoRest"}},
        {"cafeteria_DependencySequence",
         Opt::CAFETERIA,
         "cafeteria_Sequence",
         {"RegularStudentAllocateCafeteria", "RegularStudentGoToCafeteria", "RegularStudentDoCafeteria"}},
        {"coockingClub_DependencySequence",
         Opt::COOCKINGCLUB,
         "coockingClub_Sequence",
         {"RegularStudentAllocateCoockingClub", "RegularStudentGoToCoockingClub",
          "RegularStudentDoCoockingClub"}},
        {"gardeningClub_DependencySequence",
         Opt::GARDENINGCLUB,
         "gardeningClub_Sequence",
         {"RegularStudentAllocateGardeningClub", "RegularStudentGoToGardeningClub",
          "RegularStudentDoGardeningClub"}},
        {"ArtClub_DependencySequence",
         Opt::ARTCLUB,
         "ArtClub_Sequence",
         {"RegularStudentAllocateArtClub", "RegularStudentGoToArtClub", "RegularStudentDoArtClub"}},
        {"computerClub_DependencySequence",
         Opt::COMPUTERCLUB,
         "computerClub_Sequence",
         {"RegularStudentAllocateComputerClub", "RegularStudentGoToComputerClub",
          "RegularStudentDoComputerClub"}},
        {"library_DependencySequence",
         Opt::LIBRARY,
         "library_Sequence",
         {"RegularStudentAllocateLibrary", "RegularStudentGoToLibrary", "RegularStudentDoLibrary"}},
        {"gymLocker_DependencySequence",
         Opt::GYMLOCKER,
         "gymLocker_Sequence",
         {"RegularStudentsAllocateGymLocker", "RegularStudentsGoToGymLocker", "RegularStudentsDoGymLocker",
          "RegularStudentCancelNode"}},
        {"gymExercise_DependencySequence",
         Opt::GYMEXERCISE,
         "gymExercise_Sequence",
         {"RegularStudentAllocateGymExercise", "RegularStudentGoToGymExercise",
          "RegularStudentDoGymExercise"}},
        {"gymRun_DependencySequence",
         Opt::GYMRUNNING,
         "gymRun_Sequence",
         {"RegularStudentAllocateGymRun", "RegularStudentsGoToGymRun", "RegularStudentDoGymRun"}},
    };
    const CompositeNode& timetable = AsComposite(gate.children()[1]);
    EXPECT_EQ(timetable.TypeName(), "DependencySelector");
    // An ASSERT, since the loop below indexes the children up to this count.
    ASSERT_EQ(timetable.children().size(), std::size(branches));

    int cancels = 0;
    for (std::size_t i = 0; i < std::size(branches); ++i) {
        const BranchShape& shape = branches[i];
        SCOPED_TRACE("branch " + std::to_string(i + 1));
        const auto* branch = dynamic_cast<const DependencySequence*>(timetable.children()[i].get());
        ASSERT_NE(branch, nullptr);
        EXPECT_EQ(branch->name, shape.label);
        // Two entries, doubled: the guard and its Sequence or, for going home, the guard and the
        // walk.
        ASSERT_EQ(branch->children().size(), 4u);
        EXPECT_EQ(branch->children()[0], branch->children()[2]) << "the same guard in both halves";

        // The guard admits exactly its activity.
        Node& guard = *branch->children()[0];
        EXPECT_EQ(guard.TypeName(), "RegularStudentCanDoSchedule");
        bt.CurrentSchedule(Opt::NONE);
        EXPECT_EQ(guard.Evaluate(), NodeState::FAILURE);
        // Stays set for the rest of this pass; the do node evaluated further down depends on it.
        bt.CurrentSchedule(shape.admits);
        EXPECT_EQ(guard.Evaluate(), NodeState::SUCCESS);
        EXPECT_EQ(guard.nodeState(), NodeState::SUCCESS);

        // Going home has no Sequence to link or to compare, so the checks after this block do not
        // apply to it.
        if (!shape.sequence) {
            EXPECT_EQ(Types(*branch), Twice({"RegularStudentCanDoSchedule", "RegularStudentGoHome"}));
            EXPECT_EQ(branch->linkedSequence(), nullptr);
            continue;
        }
        const auto* sequence = dynamic_cast<const Sequence*>(branch->children()[1].get());
        ASSERT_NE(sequence, nullptr);
        EXPECT_EQ(branch->linkedSequence(), sequence) << "the guard resets its own Sequence";
        EXPECT_EQ(sequence->name, shape.sequence);
        EXPECT_EQ(Types(*sequence), Twice(shape.steps));
        for (const NodePtr& step : sequence->children())
            if (step->TypeName() == "RegularStudentCancelNode") {
                // Compared by address, because a cancel node of the same class but made separately
                // would pass a check by name.
                EXPECT_EQ(step.get(), bt.cancelNode.get()) << "the student's one cancel node";
                ++cancels;
            }
        // The do node belongs to this branch's activity (the static branches to the static ones): while
        // it is current the node keeps running.
        const std::size_t last =
            shape.steps.size() - (shape.steps.back() == "RegularStudentCancelNode" ? 2 : 1);
        // The index is that of the last step, or of the one before a closing cancel. The toilet
        // branch has five steps, so 5 - 2 = 3 is the walk to the sink, which has no "Do" in its
        // name and is passed over. The locker branch gives 4 - 2 = 2, its do node, and is left out
        // by its activity, like the gym locker and the gym run.
        if (shape.steps[last].find("Do") != std::string::npos && shape.admits != Opt::LOCKER &&
            shape.admits != Opt::GYMLOCKER && shape.admits != Opt::GYMRUNNING) {
            EXPECT_EQ(sequence->children()[last]->Evaluate(), NodeState::RUNNING) << shape.steps[last];
        }
    }
    EXPECT_EQ(cancels, 6) << "three branches, each list doubled";
}

// --- the timetable ---

class StudentDayTest : public ::testing::Test {
protected:
    StudentDay day;
    // Catches the lines that cancel nodes write, such as "LOCKER_CancelNode", by which the tests
    // tell whether a clean-up ran.
    LogCapture log;
};

// Takes one student through both ways of changing activity: the clock's announcement, which starts
// the locker at 7:05, and the do node, which moves on to the class by itself well before 8:30. The
// announcement at 8:30 then meets a student who is already in class.
TEST_F(StudentDayTest, LockerFinishesEarlyClassFollowsAndTheSameEntryLaterResetsTheSeat) {
    Transform& lockerA = day.Marker("lockers_A", {-6.f, 0.f, 4.f});
    Transform& lockerB = day.Marker("lockers_B", {6.f, 0.f, 4.f}, 90.f);
    Transform& seat = day.Marker("classroom_1_A", {-5.f, 0.f, -6.f}, 180.f);
    day.locations->lockers = {&lockerA, &lockerB};
    day.locations->classroom_1 = {&seat};
    RegularStudentBT& bt =
        day.Pupil("Student_1", {0.f, 0.f, 0.f}, {{Opt::LOCKER, "7:05"}, {Opt::CLASSROOM, "8:30"}});
    AnimationManager& anim = *bt.GetComponent<AnimationManager>();
    day.s.tw.RunFor(2.f);
    EXPECT_EQ(bt.CurrentSchedule(), Opt::NONE);
    EXPECT_EQ(bt.Locker(), nullptr) << "nothing happens before the first entry";

    day.RunUntilAnnounced(7, 5);
    EXPECT_EQ(bt.CurrentSchedule(), Opt::LOCKER);
    EXPECT_FALSE(log.Contains("_CancelNode")) << "the first entry of the day leaves nothing";
    EXPECT_EQ(bt.currentScheduleIndex, 0);

    // The last locker of the list is handed out first; the student walks there and opens it.
    ASSERT_TRUE(day.RunUntil([&] { return anim.GetAnimInt("ActionState") == 1; }, 20.f));
    // Taken on the frame in which the do node first acts, so it marks the first of the nine
    // evaluations.
    const float opened = Time::time();
    day.s.tw.Step();
    EXPECT_EQ(day.StateOf(bt), "ArtClub");
    EXPECT_EQ(bt.Locker(), &lockerB);
    EXPECT_LE(day.DistanceTo(bt, lockerB), 1.f);
    EXPECT_EQ(anim.GetAnimInt("ActionState"), 1);

    // The countdown moves the timetable on by itself, and the locker is cleaned up at once. A running
    // branch is reached every third evaluation (1.5 s): at 1/60 s frames the counter runs out on the
    // ninth, 12 s after the first.
    ASSERT_TRUE(day.RunUntil([&] { return bt.CurrentSchedule() == Opt::CLASSROOM; }, 30.f));
    // Nine evaluations have eight gaps between them, and 8 x 1.5 s = 12 s. The margin is slightly
    // more than the 0.5 s between two evaluations of the tree.
    EXPECT_NEAR(Time::time() - opened, 12.f, 0.6f);
    EXPECT_EQ(bt.PreviousSchedule(), Opt::LOCKER);
    day.s.tw.Step();
    EXPECT_TRUE(log.Contains("LOCKER_CancelNode"));

    // This wait relies on the locker's cancel having set ActionState back to 0; a 1 left over from
    // the locker would end it at once.
    ASSERT_TRUE(day.RunUntil([&] { return anim.GetAnimInt("ActionState") == 1; }, 30.f));
    EXPECT_EQ(bt.ClassroomLocation(), &seat);
    EXPECT_LE(day.DistanceTo(bt, seat), 1.f);
    // Gives the animator time to get into the sitting state. Either of the two will do.
    day.s.tw.RunFor(1.f);
    EXPECT_TRUE(day.StateOf(bt) == "Sit" || day.StateOf(bt) == "Sit Cross Legged") << day.StateOf(bt);

    // 8:30 matches the class again: its cancel stands the student up, and the do node sits it down again.
    day.RunUntilAnnounced(8, 30);
    EXPECT_TRUE(log.Contains("CLASSROOM_CancelNode"));
    // The entry matches the activity that is already current, so the class ends up as both the
    // previous and the current one.
    EXPECT_EQ(bt.PreviousSchedule(), Opt::CLASSROOM);
    EXPECT_EQ(bt.CurrentSchedule(), Opt::CLASSROOM);
    EXPECT_EQ(bt.currentScheduleIndex, 1);
    ASSERT_TRUE(day.RunUntil([&] { return anim.GetAnimInt("ActionState") == 1; }, 5.f));
    EXPECT_EQ(bt.ClassroomLocation(), &seat) << "the seat is kept for the day";
}

// Watches the tree from outside, through the cursors of its two selectors, while the student sits
// in class. It first finds the classroom branch, then records each change of the cursors over six
// seconds, and last compares the record with a cycle of three evaluations, starting wherever in
// the cycle the record happens to start.
TEST_F(StudentDayTest, ASeatedStudentsBranchIsReachedOnEveryThirdEvaluation) {
    Transform& seat = day.Marker("classroom_1_A", {-5.f, 0.f, -6.f}, 180.f);
    day.locations->classroom_1 = {&seat};
    RegularStudentBT& bt = day.Pupil("Student_1", {0.f, 0.f, 0.f}, {{Opt::CLASSROOM, "7:05"}});
    AnimationManager& anim = *bt.GetComponent<AnimationManager>();
    day.s.tw.RunFor(2.f);
    day.RunUntilAnnounced(7, 5);
    ASSERT_TRUE(day.RunUntil([&] { return anim.GetAnimInt("ActionState") == 1; }, 30.f));
    day.s.tw.RunFor(1.f);

    const CompositeNode& root = AsComposite(bt.TopNode());
    // From the root to the gate at index 3, and from there to the timetable at index 1.
    const CompositeNode& timetable = AsComposite(AsComposite(root.children()[3]).children()[1]);
    int classroom = -1;
    for (std::size_t i = 0; i < timetable.children().size(); ++i) {
        const auto* branch = dynamic_cast<const DependencySequence*>(timetable.children()[i].get());
        // Looks for the Sequence's name, as the branch's label is shared with cleaning. The
        // going-home branch has no linked Sequence, hence the null check before the name is read.
        if (branch && branch->linkedSequence() && branch->linkedSequence()->name == "Classroom_Sequence")
            classroom = static_cast<int>(i);
    }
    ASSERT_GE(classroom, 0);

    // Every evaluation leaves the two cursors somewhere else, so their changes mark the evaluations:
    // the one reaching the seated branch, one evaluating nothing, one passing the branches after it.
    struct Cursors {
        int root, timetable;
        float at;
    };
    std::vector<Cursors> seen;
    // Six seconds at one evaluation every 0.5 s give about twelve changes, enough for the nine
    // asked for below even after the first sample is dropped.
    for (int frame = 0; frame < static_cast<int>(6.f / test::TestWorld::kFrame); ++frame) {
        day.s.tw.Step();
        const Cursors now{root.currentChild(), timetable.currentChild(), Time::time()};
        // A frame without an evaluation leaves both cursors as they were and adds nothing.
        if (seen.empty() || now.root != seen.back().root || now.timetable != seen.back().timetable)
            seen.push_back(now);
    }
    // The first sample was taken at an arbitrary moment between two evaluations, so its time would
    // spoil the check of the 0.5 s spacing.
    seen.erase(seen.begin()); // where the sampling began
    ASSERT_GE(seen.size(), 9u);
    // The classroom is the seventh branch, index 6, so the pairs are 4 and 7, then 0 and 7, then 0
    // and 0. The root's 4 is one past its last child. The times in this table are not compared.
    const Cursors cycle[] = {{4, classroom + 1, 0.f}, {0, classroom + 1, 0.f}, {0, 0, 0.f}};
    int phase = -1;
    // Finds the entry of the cycle that the record begins with. If that is entry 1, the samples
    // are compared with entries 1, 2, 0, 1 and so on.
    for (int p = 0; p < 3; ++p)
        if (seen[0].root == cycle[p].root && seen[0].timetable == cycle[p].timetable) phase = p;
    ASSERT_GE(phase, 0) << "cursors " << seen[0].root << ", " << seen[0].timetable;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("evaluation " + std::to_string(i));
        const Cursors& want = cycle[(phase + i) % 3];
        EXPECT_EQ(seen[i].root, want.root);
        EXPECT_EQ(seen[i].timetable, want.timetable);
        if (i > 0) {
            // An evaluation can only fall on a frame, so the spacing may be off by about a frame;
            // half a frame more covers rounding.
            EXPECT_NEAR(seen[i].at - seen[i - 1].at, 0.5f, 1.5f * test::TestWorld::kFrame);
        }
    }
    EXPECT_EQ(anim.GetAnimInt("ActionState"), 1) << "still seated";
}

TEST_F(StudentDayTest, TwoEntriesAtOneTimeTheLaterInTheListWins) {
    // Both entries match the one announcement of 7:05, and the current activity left at the end is
    // that of the later entry. HOME at 9:00 plays no part yet.
    RegularStudentBT& bt = day.Pupil("Student_1", {0.f, 0.f, 0.f},
                                     {{Opt::REST, "7:05"}, {Opt::LIBRARY, "7:05"}, {Opt::HOME, "9:00"}});
    day.s.tw.Step();
    day.RunUntilAnnounced(7, 5);
    EXPECT_EQ(bt.CurrentSchedule(), Opt::LIBRARY);
}

// Follows the whole visit, from the cabin to the sink to the cancel that closes the Sequence. What
// the student takes from a stack is missing there while it is held, and has to be back on the same
// stack once the timetable has moved on.
TEST_F(StudentDayTest, ToiletVisitGivesCabinAndSinkBackAndMovesOn) {
    Transform& cabin = day.Marker("femaleToiletCabins_A", {5.f, 0.f, 5.f});
    Transform& sink = day.Marker("femaleToiletSinks_A", {5.f, 0.f, 2.f});
    day.locations->femaleToiletCabins = {&cabin};
    day.locations->femaleToiletSinks = {&sink};
    RegularStudentBT& bt =
        day.Pupil("Student_1", {-3.f, 0.f, 0.f}, {{Opt::TOILET, "7:05"}, {Opt::REST, "8:00"}},
                  Classroom::CLASSROOM_1_1, Gender::FEMALE);
    day.s.tw.Step();
    day.RunUntilAnnounced(7, 5);

    // The cabin is taken before the walk, so it is gone from the stack while the student is still
    // on the way.
    ASSERT_TRUE(day.RunUntil([&] { return bt.ToiletCabin() != nullptr; }, 5.f));
    EXPECT_TRUE(day.locations->femaleToiletCabins_Stack.empty());
    ASSERT_TRUE(day.RunUntil([&] { return bt.CurrentSchedule() == Opt::REST; }, 60.f));
    day.s.tw.Step();
    // At the sink the student stops within half a metre, closer than at a seat; the extra
    // millimetre is for rounding.
    EXPECT_LE(day.DistanceTo(bt, sink), 0.5f + 1e-3f);
    EXPECT_TRUE(log.Contains("TOILET_CancelNode"));
    EXPECT_EQ(bt.ToiletCabin(), nullptr);
    EXPECT_EQ(bt.ToiletSink(), nullptr);
    EXPECT_EQ(day.locations->femaleToiletCabins_Stack.Peek(), &cabin);
    EXPECT_EQ(day.locations->femaleToiletSinks_Stack.Peek(), &sink);
    // No male cabins were listed, so an entry here would mean that the cabin went back to the
    // wrong stack.
    EXPECT_TRUE(day.locations->maleToiletCabins_Stack.empty());
    EXPECT_EQ(bt.GetComponent<AnimationManager>()->GetAnimInt("ActionState"), 0);
}

// No sinks are listed, so the step that allocates one cannot succeed and the Sequence stays there.
// Only the clock can end the visit, and the cancel then runs with a cabin in hand but no sink.
TEST_F(StudentDayTest, WithNoSinkFreeTheStudentWaitsAtTheCabinAndALeftVisitPushesAnEmptySink) {
    Transform& cabin = day.Marker("femaleToiletCabins_A", {5.f, 0.f, 5.f});
    day.locations->femaleToiletCabins = {&cabin};
    RegularStudentBT& bt =
        day.Pupil("Student_1", {0.f, 0.f, 0.f}, {{Opt::TOILET, "7:05"}, {Opt::HOME, "8:00"}},
                  Classroom::CLASSROOM_1_1, Gender::FEMALE);
    AnimationManager& anim = *bt.GetComponent<AnimationManager>();
    day.s.tw.Step();
    day.RunUntilAnnounced(7, 5);

    // Sits in the cabin, stands up, and stays there waiting for a sink.
    ASSERT_TRUE(day.RunUntil([&] { return anim.GetAnimInt("ActionState") == 1; }, 20.f));
    // ActionState falls back to 0 when the student stands up, before a sink has been found.
    ASSERT_TRUE(day.RunUntil([&] { return anim.GetAnimInt("ActionState") == 0; }, 20.f));
    // Ten more seconds are many evaluations, during which the student must neither leave the cabin
    // nor move the timetable on.
    day.s.tw.RunFor(10.f);
    EXPECT_EQ(bt.CurrentSchedule(), Opt::TOILET);
    EXPECT_LE(day.DistanceTo(bt, cabin), 2.f);
    EXPECT_EQ(bt.ToiletSink(), nullptr);

    // The timetable moves on: the cabin goes back, and so does the sink it never had, as an empty entry.
    day.RunUntilAnnounced(8, 0);
    EXPECT_TRUE(log.Contains("TOILET_CancelNode"));
    EXPECT_EQ(day.locations->femaleToiletCabins_Stack.Peek(), &cabin);
    // The count comes first, because it tells one null entry from an empty stack. Code that pops
    // from this stack can therefore receive null.
    ASSERT_EQ(day.locations->femaleToiletSinks_Stack.Count(), 1);
    EXPECT_EQ(day.locations->femaleToiletSinks_Stack.Peek(), nullptr);
}

// --- reactions first ---

TEST_F(StudentDayTest, ADecoyStopsTheWalkToClassAndTheTimetableResumesAfter) {
    Transform& seat = day.Marker("classroom_1_A", {8.f, 0.f, -8.f}, 180.f);
    day.locations->classroom_1 = {&seat};
    RegularStudentBT& bt = day.Pupil("Student_1", {-8.f, 0.f, 8.f}, {{Opt::CLASSROOM, "7:05"}});
    Student& student = *bt.GetComponent<Student>();
    // A plain object with only a name and a position; the reaction is set off by hand below and
    // not by sight.
    GameObject& decoy = day.s.tw.Create("Player");
    decoy.transform().SetPosition({-8.f, 0.f, -8.f});
    NavMeshAgent& nav = *bt.GetComponent<NavMeshAgent>();
    day.s.tw.Step();
    day.RunUntilAnnounced(7, 5);
    // Waits until the student is really moving, or the stop checked next would prove nothing.
    ASSERT_TRUE(day.RunUntil([&] { return glm::length(nav.velocity()) > 0.5f; }, 3.f));

    bt.SetSuspiciousObject(&decoy);
    // The reaction needs both: the object says what to look at, and this flag says that there is a
    // decoy to react to.
    student.SeeDecoy(true);
    // The limit of 1.6 s leaves room for three evaluations at 0.5 s each and a few frames.
    ASSERT_TRUE(day.RunUntil([&] { return nav.isStopped(); }, 1.6f))
        << "a reaction is reached within a second";
    const Vector3 stoppedAt = bt.transform().position();
    day.s.tw.RunFor(4.f);
    EXPECT_TRUE(student.LookAtTarget());
    EXPECT_LT(math::Distance(bt.transform().position(), stoppedAt), 0.05f)
        << "it stands still while it stares";
    const Vector3 toDecoy = math::Normalized(decoy.transform().position() - bt.transform().position());
    // The height is dropped from the direction, since the student turns only about the vertical
    // axis. 0.95 allows about 18 degrees.
    EXPECT_GT(glm::dot(bt.transform().forward(), Vector3(toDecoy.x, 0.f, toDecoy.z)), 0.95f)
        << "and faces it";

    student.SeeDecoy(false);
    ASSERT_TRUE(day.RunUntil([&] { return !nav.isStopped(); }, 1.6f));
    EXPECT_FALSE(student.LookAtTarget());
    // No further announcement is needed: CLASSROOM stayed the current activity during the stare,
    // so the walk goes on to the seat.
    ASSERT_TRUE(day.RunUntil(
        [&] { return bt.GetComponent<AnimationManager>()->GetAnimInt("ActionState") == 1; }, 30.f));
    EXPECT_LE(day.DistanceTo(bt, seat), 1.f);
}

// Counts the scheduler's running tasks to show that repeated requests for a look do not pile up.
// The count while the student walks is the baseline; a stare may add one task to it and has to
// give it back at the end.
TEST_F(StudentDayTest, AStareIsOneLookThatFollowsWhatItWatchesAndEndsWithIt) {
    Transform& seat = day.Marker("classroom_1_A", {8.f, 0.f, -8.f}, 180.f);
    day.locations->classroom_1 = {&seat};
    RegularStudentBT& bt = day.Pupil("Student_1", {0.f, 0.f, 0.f}, {{Opt::CLASSROOM, "7:05"}});
    Student& student = *bt.GetComponent<Student>();
    GameObject& decoy = day.s.tw.Create("Player");
    // Puts the decoy on a circle of 6 m round the origin: angle 0 is (0, 0, 6), and half a turn is
    // (0, 0, -6).
    const auto around = [&](float a) {
        decoy.transform().SetPosition({6.f * std::sin(a), 0.f, 6.f * std::cos(a)});
    };
    around(0.f);
    const Scheduler& tasks = bt.world().scheduler();
    day.s.tw.Step();
    day.RunUntilAnnounced(7, 5);
    day.s.tw.RunFor(1.f);
    // Taken while the student is already walking to class, so the tasks of its ordinary day are in
    // the count and only the look can raise it.
    const std::size_t walking = tasks.runningTasks();

    // The reaction asks for a look at each of its evaluations while the decoy walks half round the
    // student.
    bt.SetSuspiciousObject(&decoy);
    student.SeeDecoy(true);
    std::size_t most = 0;
    constexpr int kFrames = 360;
    // The end is included, so the last step leaves the decoy at exactly half a turn.
    for (int frame = 0; frame <= kFrames; ++frame) {
        around(3.14159265f * static_cast<float>(frame) / kFrames);
        day.s.tw.Step();
        // The highest count is kept, as a second look might start and finish between two checks
        // made only at the end.
        most = std::max(most, tasks.runningTasks());
    }
    EXPECT_LE(most, walking + 1) << "one look at a time, however often it is asked for";
    day.s.tw.RunFor(1.f);
    // Measured from where the student stopped. It walked for a second first, so it is no longer at
    // the centre of the circle.
    Vector3 toDecoy = decoy.transform().position() - bt.transform().position();
    toDecoy.y = 0.f;
    EXPECT_GT(glm::dot(bt.transform().forward(), math::Normalized(toDecoy)), 0.99f)
        << "it faces where the decoy went";

    student.SeeDecoy(false);
    ASSERT_TRUE(day.RunUntil([&] { return !student.LookAtTarget(); }, 1.6f));
    // One more frame lets the look's task finish after the flag has been cleared.
    day.s.tw.Step();
    EXPECT_LE(tasks.runningTasks(), walking) << "the look ends with the stare";
}

// The student dies before the first entry, so the tree is already held by the death reaction when
// the class is announced. Hearing the clock and acting on it are separate: the current activity
// changes, but the allocation behind the gate is not reached.
TEST_F(StudentDayTest, ADeadStudentNeverReachesItsTimetable) {
    Transform& seat = day.Marker("classroom_1_A", {5.f, 0.f, 0.f});
    day.locations->classroom_1 = {&seat};
    RegularStudentBT& bt = day.Pupil("Student_1", {0.f, 0.f, 0.f}, {{Opt::CLASSROOM, "7:05"}});
    day.s.tw.Step();
    bt.GetComponent<Student>()->OnDieMurder(0);
    day.RunUntilAnnounced(7, 5);
    EXPECT_EQ(bt.CurrentSchedule(), Opt::CLASSROOM) << "it still hears the clock";
    day.s.tw.RunFor(5.f);
    EXPECT_EQ(bt.ClassroomLocation(), nullptr);
    // The seat is still in its stack, which shows that the allocate node did not run at all.
    EXPECT_EQ(day.locations->classroom_1_Stack.Count(), 1);
}

// Put together by hand, because this student needs an EnemyVision and the test needs hold of it.
// Events are raised directly, so nothing has to be in view and only the link between sight and
// agent is tested.
TEST_F(StudentDayTest, WhatSightFindsSuspiciousIsWhatTheStudentLooksAtWhileItIsEnabled) {
    Student& character = day.s.Npc<Student>("Student_1");
    EnemyVision& vision = *character.gameObject().AddComponent<EnemyVision>();
    RegularStudentBT& bt = *character.gameObject().AddComponent<RegularStudentBT>();
    GameObject& first = day.s.tw.Create("Player");
    GameObject& second = day.s.tw.Create("Bag");
    day.s.tw.Step();

    vision.suspiciousObject.Raise(&first);
    EXPECT_EQ(bt.SuspiciousObject(), &first);
    bt.SetEnabled(false);
    vision.suspiciousObject.Raise(&second);
    EXPECT_EQ(bt.SuspiciousObject(), &first) << "a disabled agent no longer listens";
    bt.SetEnabled(true);
    // The same object as before is raised again, so the only difference from the ignored event is
    // that the agent is enabled.
    vision.suspiciousObject.Raise(&second);
    EXPECT_EQ(bt.SuspiciousObject(), &second);
}

// --- going home early ---

TEST(RandomizeScheduleTimeTest, DrawsOnlyTheSevenLeavingTimesAndAllOfThem) {
    // With seven equally likely times, the chance that 80 draws miss one of them is about 3 in
    // 100,000.
    test::NpcScene s;
    std::vector<RandomizeScheduleTime*> leavers;
    for (int i = 0; i < 80; ++i)
        leavers.push_back(s.tw.Create("Student_" + std::to_string(i)).AddComponent<RandomizeScheduleTime>());
    // The first frame has to pass before Time() is read, because that is when the times are drawn.
    s.tw.Step();
    std::set<std::string> drawn;
    for (const RandomizeScheduleTime* r : leavers)
        drawn.insert(r->Time());
    // Comparing whole sets checks both ways: no time outside the list was drawn, and none in the
    // list was missed.
    EXPECT_EQ(drawn, (std::set<std::string>{"9:00", "10:00", "11:00", "13:00", "14:00", "15:00", "16:00"}));
}

// Going home early does not follow the path of a timetable entry. The current activity becomes
// HOME, but the previous one is not set and no cancel runs, so the student walks out with its
// cabin still taken.
TEST_F(StudentDayTest, SentHomeEarlyFromTheToiletKeepsItsCabinWalksOutAndStopsListening) {
    Transform& cabin = day.Marker("maleToiletCabins_A", {3.f, 0.f, 3.f});
    day.locations->maleToiletCabins = {&cabin};
    // The second entry is at 17:00, later than the last leaving time of 16:00, so the clock cannot
    // reach it first.
    RegularStudentBT& bt =
        day.Pupil("Student_1", {0.f, 0.f, 0.f}, {{Opt::TOILET, "7:05"}, {Opt::REST, "17:00"}});
    RandomizeScheduleTime& leave = *bt.gameObject().AddComponent<RandomizeScheduleTime>();
    day.s.tw.Step();
    day.RunUntilAnnounced(7, 5);
    ASSERT_TRUE(day.RunUntil([&] { return bt.ToiletCabin() != nullptr; }, 5.f));

    const std::string at = leave.Time();
    // The time is drawn at random, so the test reads the hour from it: "13:00" gives 13. The times
    // are all full hours, which is why the minutes are given as 0 below.
    const int hours = std::stoi(at.substr(0, at.find(':')));
    day.RunUntilAnnounced(hours, 0);
    EXPECT_EQ(bt.CurrentSchedule(), Opt::HOME);
    EXPECT_EQ(bt.PreviousSchedule(), Opt::NONE) << "the previous activity is not touched";
    EXPECT_EQ(bt.ToiletCabin(), &cabin) << "no cancel runs";
    EXPECT_FALSE(log.Contains("TOILET_CancelNode"));

    ASSERT_TRUE(day.RunUntil([&] { return !bt.gameObject().activeSelf(); }, 30.f));
    // The student is switched off within 2 m of home; the other 0.1 m is slack.
    EXPECT_LE(day.DistanceTo(bt, *day.home), 2.f + 0.1f);
    // This is the time of the REST entry, so a student that still listened would change its
    // activity here.
    TimeManager::InformTime.Raise("17:00");
    EXPECT_EQ(bt.CurrentSchedule(), Opt::HOME) << "a student gone home no longer hears the clock";
}

TEST_F(StudentDayTest, SenpaiMeetsWhereItStoodWhenTheLevelBegan) {
    SenpaiBT& senpai = day.Pupil<SenpaiBT>("Senpai", {2.f, 0.f, -3.f}, {{Opt::MEETING, "7:05"}});
    day.s.tw.Step();
    // Set after one frame and before 7:05, so the place comes from the start of the level and not
    // from an allocation when the meeting begins.
    ASSERT_NE(senpai.MeetingLocation(), nullptr);
    EXPECT_EQ(senpai.MeetingLocation()->gameObject().name, "Senpai_StaticLocation");
    EXPECT_LT(math::Distance(senpai.MeetingLocation()->position(), Vector3(2.f, 0.f, -3.f)), 0.2f);
    day.RunUntilAnnounced(7, 5);
    // The student already stands at its place, so five seconds are enough with no walk to wait
    // for.
    ASSERT_TRUE(day.RunUntil([&] { return day.StateOf(senpai) == "Talk"; }, 5.f));
}

// --- content ---

TEST(StudentTemplateTest, CarriesARegularStudentWithItsTimetableAndHands) {
    test::TestWorld tw;
    GameObject* go = Template("Student").Instantiate(Vector3(0.f), math::Identity);
    ASSERT_NE(go, nullptr);
    auto* bt = go->GetComponent<RegularStudentBT>();
    ASSERT_NE(bt, nullptr);
    // Only the first entry is checked by value, so the content may change the later ones as long
    // as two remain.
    ASSERT_GE(bt->schedule.size(), 2u);
    EXPECT_EQ(bt->schedule[0].schedule, Opt::LOCKER);
    EXPECT_EQ(bt->schedule[0].time, "7:05");
    EXPECT_EQ(bt->Classroom(), Classroom::CLASSROOM_1_1);
    ASSERT_NE(bt->foodPosition.get(), nullptr);
    // The reference has to point into this copy of the student, or the food would follow another
    // object's hand.
    EXPECT_TRUE(bt->foodPosition->IsChildOf(go->transform()));
    EXPECT_EQ(bt->broomPosition.get(), bt->foodPosition.get());

    // Its own sight tells it what to look at.
    ASSERT_NE(bt->enemyVision.get(), nullptr);
    GameObject& seen = tw.Create("Player");
    // Raised on the copy's own EnemyVision, so the object arrives only if the agent is linked to
    // that one.
    bt->enemyVision->suspiciousObject.Raise(&seen);
    EXPECT_EQ(bt->SuspiciousObject(), &seen);
}

} // namespace
} // namespace hp
