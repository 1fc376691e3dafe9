// The teacher's agent on a real navigation mesh and clock: the tree it builds, patrolling a route as a
// loop and resuming it, sitting, teaching and meeting at the timetable's times, the switch rules, the
// reactions that take precedence, and the cases where a teacher has nowhere to go.

#include "npc/TeacherBT.h"

#include "behaviour_tree/Selectors.h"
#include "behaviour_tree/Sequences.h"
#include "npc/StudentLocationsManager.h"
#include "npc/TeacherLocationsManager.h"
#include "npc/TeacherNodes.h"

#include "npc/StaffScene.h"
#include "platform/content/Template.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace hp {
namespace {

using test::AnimOf;
using test::FlatDistance;
using test::PlaysState;
using test::StaffScene;

// Views a node as a composite so the tests can walk down the tree by child index. The node must
// really be one; ASSERT_NE is not possible here because it needs a function that returns void.
const CompositeNode& Composite(const Node* node) {
    auto* c = dynamic_cast<const CompositeNode*>(node);
    EXPECT_NE(c, nullptr);
    return *c;
}

/// The type names of a list's entries.
std::vector<std::string> Types(const NodeList& nodes) {
    std::vector<std::string> types;
    for (const NodePtr& n : nodes)
        types.emplace_back(n->TypeName());
    return types;
}

/// The given names twice, as the sequences hold their children.
std::vector<std::string> Twice(std::vector<std::string> names) {
    // The original length is fixed before the loop because the list grows inside it: {"A", "B"}
    // becomes {"A", "B", "A", "B"}.
    const std::size_t n = names.size();
    for (std::size_t i = 0; i < n; ++i)
        names.push_back(names[i]);
    return names;
}

// Follows fixed positions: child 3 of the top node comes after the three reactions, and its child
// 1 is the selector over the activities. The tree must already be built, so a frame has to run
// first. Reordering the tree's children breaks this helper and PatrolDoNode.
const CompositeNode& Activities(const TeacherBT& bt) {
    const CompositeNode& doSchedule = Composite(Composite(bt.TopNode()).children()[3].get());
    return Composite(doSchedule.children()[1].get());
}

// Goes through activity branch 1, the patrol, to its sequence at child 1 and then to the third
// step. The steps are listed twice, so index 2 is the first of that step's two entries.
TeacherDoPatrolRoute& PatrolDoNode(const TeacherBT& bt) {
    const CompositeNode& patrolBranch = Composite(Activities(bt).children()[1].get());
    const CompositeNode& patrol = Composite(patrolBranch.children()[1].get());
    auto* node = dynamic_cast<TeacherDoPatrolRoute*>(patrol.children()[2].get());
    EXPECT_NE(node, nullptr);
    return *node;
}

// Turns pairs into the JSON form of a timetable: {"PATROL", "8:00"} becomes an object with
// "schedule" set to "PATROL" and "time" set to "8:00". The hour has no leading zero, the same form
// in which InformTime announces it.
Json Timetable(std::initializer_list<std::pair<const char*, const char*>> entries) {
    Json list = Json::array();
    for (const auto& [activity, time] : entries)
        list.push_back({{"schedule", activity}, {"time", time}});
    return list;
}

// The timetable is empty on purpose of the check: the six branches are there whatever the day
// holds. The order of the top node's children matters as well, with the reactions ahead of the
// schedule.
TEST(TeacherBTTest, TreeHasTheReactionsThenTheSixActivityBranches) {
    StaffScene st;
    TeacherBT& bt = st.Teacher("Teacher", {0.f, 0.f, 0.f}, 0.f, Json::array());
    st.s.tw.Step();
    ASSERT_NE(bt.TopNode(), nullptr);

    const CompositeNode& top = Composite(bt.TopNode());
    EXPECT_EQ(top.TypeName(), "DependencySelector");
    ASSERT_EQ(top.children().size(), 4u);
    const std::vector<std::pair<const char*, std::vector<std::string>>> reactions = {
        {"decoy_Sequence", {"CanReactOnDecoy", "ReactOnDecoy"}},
        {"die_Sequence", {"CanDieNode", "DoDieNode"}},
        {"crime_Sequence", {"CanSeeCrime", "ReactOnCrime"}},
    };
    for (std::size_t i = 0; i < reactions.size(); ++i) {
        const CompositeNode& r = Composite(top.children()[i].get());
        EXPECT_EQ(r.TypeName(), "Sequence");
        EXPECT_EQ(r.name, reactions[i].first);
        EXPECT_EQ(Types(r.children()), Twice(reactions[i].second));
    }

    // "DoSchedule" is built in the form that keeps no label and no link.
    auto* doSchedule = dynamic_cast<const DependencySequence*>(top.children()[3].get());
    ASSERT_NE(doSchedule, nullptr);
    EXPECT_EQ(doSchedule->name, "");
    EXPECT_EQ(doSchedule->linkedSequence(), nullptr);
    EXPECT_EQ(Types(doSchedule->children()), Twice({"CanExecuteSchedule", "DependencySelector"}));

    struct Branch {
        const char* label; ///< empty: the form without label or link
        const char* sequence;
        std::vector<std::string> steps;
    };
    const Branch branches[] = {
        {"meeting_DependencySequence",
         "meeting_Sequence",
         {"TeacherAllocateMeetingLocation", "TeacherGoToMeetingLocation", "TeacherDoMeetingLocation"}},
        {"",
         "Patrol_Sequence",
         {"TeacherAllocatePatrolRoute", "TeacherGoPatrolRoute", "TeacherDoPatrolRoute"}},
        {"FacultyRoom_DependencySequence",
         "FacultyRoom_Sequence",
         {"TeacherAllocateFacultyRoom", "TeacherGoToFacultyRoom", "TeacherDoFacultyRoom"}},
        {"Classroom_1_1_DependencySequence",
         "Classroom_1_1_Sequence",
         {"TeacherAllocateClassroom", "TeacherGoToClassroom", "TeacherDoClassroom"}},
        {"Classroom_2_1_DependencySequence",
         "Classroom_2_1_Sequence",
         {"TeacherAllocateClassroom", "TeacherGoToClassroom", "TeacherDoClassroom"}},
        {"principalOffice_DependencySequence",
         "principalOffice_Sequence",
         {"TeacherAllocatePricipalOffice", "TeacherGoToPricipalOffice", "TeacherDoPricipalOffice"}},
    };
    const CompositeNode& activities = Activities(bt);
    EXPECT_EQ(activities.TypeName(), "DependencySelector");
    ASSERT_EQ(activities.children().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(branches[i].sequence);
        // A branch holds a condition and a sequence, listed twice, which makes four children;
        // child 1 is therefore the sequence with the actual steps.
        auto* branch = dynamic_cast<const DependencySequence*>(activities.children()[i].get());
        ASSERT_NE(branch, nullptr);
        EXPECT_EQ(branch->name, branches[i].label);
        ASSERT_EQ(branch->children().size(), 4u);
        EXPECT_EQ(branch->children()[0]->TypeName(), "TeacherCanScheduleNode");
        const CompositeNode& steps = Composite(branch->children()[1].get());
        EXPECT_EQ(steps.TypeName(), "Sequence");
        EXPECT_EQ(steps.name, branches[i].sequence);
        // The link must be the very sequence found at child 1, not an equal one. An empty label
        // starts with the terminating zero, so the patrol branch expects no link.
        EXPECT_EQ(branch->linkedSequence(), *branches[i].label ? &steps : nullptr);
        EXPECT_EQ(Types(steps.children()), Twice(branches[i].steps));
    }
    // The two classroom branches do not share their nodes.
    EXPECT_NE(Composite(Composite(activities.children()[3].get()).children()[1].get()).children()[0],
              Composite(Composite(activities.children()[4].get()).children()[1].get()).children()[0]);
}

// The day is patrol, desk, patrol again. The first part records the order of the points, the
// second interrupts the walk at a known index and checks where it picks up.
TEST(TeacherBTTest, PatrolLoopsTheRouteAndResumesAtThePointReached) {
    StaffScene st;
    TeacherBT& bt = st.Teacher("Teacher", {0.f, 0.f, 0.f}, 0.f,
                               Timetable({{"PATROL", "8:00"}, {"FACULTYROOM", "8:10"}, {"PATROL", "8:20"}}));
    const Transform* route[] = {&st.Marker("Route_0"), &st.Marker("Route_1"), &st.Marker("Route_2")};
    NavMeshAgent& nav = *bt.GetComponent<NavMeshAgent>();
    // Gives the index of the route point that a position matches to within 0.01, or -1 for any
    // other place, such as a desk. The agent's destination is what reveals the point the teacher
    // is heading for.
    auto routeIndexOf = [&](const Vector3& p) {
        for (int i = 0; i < 3; ++i)
            if (math::Distance(p, route[i]->position()) < 0.01f) return i;
        return -1;
    };

    st.RunTo(8, 0);
    std::vector<int> heading;
    for (int f = 0; f < 60 * 40; ++f) {
        // The destination is read on both sides of a single frame, so a change is caught while the
        // teacher still stands where it made the turn. That is what makes the distance check below
        // meaningful.
        const int before = routeIndexOf(nav.destination());
        st.s.tw.Step();
        const int now = routeIndexOf(nav.destination());
        if (now < 0 || now == before) continue;
        // It turns to the next point once within 5 units of the one it was walking to.
        if (before >= 0) {
            EXPECT_LT(FlatDistance(bt.transform(), *route[before]), 5.f + 0.1f) << "leaving " << before;
        }
        heading.push_back(now);
    }
    // Five headings are 0, 1, 2, 0, 1, which is enough to include the wrap from the last point
    // back to the first.
    ASSERT_GE(heading.size(), 5u);
    for (std::size_t i = 0; i < heading.size(); ++i)
        EXPECT_EQ(heading[i], static_cast<int>(i % 3)) << i;

    // Interrupt it while it walks towards the last point.
    TeacherDoPatrolRoute& patrol = PatrolDoNode(bt);
    // The node's own index is watched here rather than the destination, since it is this index
    // that has to survive the interruption. The frame limit keeps a stuck patrol from hanging the
    // test.
    for (int f = 0; f < 60 * 30 && patrol.CurrentIndex() != 2; ++f)
        st.s.tw.Step();
    ASSERT_EQ(patrol.CurrentIndex(), 2);
    st.RunTo(8, 10);
    st.Run(15.f);
    EXPECT_LT(FlatDistance(bt.transform(), *bt.FacultyRoom()), 2.f);

    st.RunTo(8, 20);
    // Holds -1 until the destination is a route point. The agent may still hold the desk as its
    // destination at first, and those frames are passed over.
    int first = -1;
    for (int f = 0; f < 60 * 10 && first < 0; ++f) {
        st.s.tw.Step();
        first = routeIndexOf(nav.destination());
    }
    EXPECT_EQ(first, 2) << "the patrol goes on from the point it had reached, not from the first";
}

// Typing and talking both use "ActionState" 1, so the name of the animator state is what tells the
// two activities apart.
TEST(TeacherBTTest, SitsAtADeskThenTeachesInTheFirstClassroom) {
    StaffScene st;
    TeacherBT& bt = st.Teacher("Teacher", {0.f, 0.f, 0.f}, 0.f,
                               Timetable({{"FACULTYROOM", "8:00"}, {"CLASSROOM_1", "9:00"}}));
    Transform& desk = st.Marker("Desk_B"); // the last desk of the list is handed out first
    Transform& classroom = st.Marker("Classroom_1");
    Animator& anim = AnimOf(bt);

    st.RunTo(8, 0);
    st.Run(15.f);
    EXPECT_EQ(bt.FacultyRoom(), &desk);
    EXPECT_LT(math::Distance(bt.transform().position(), desk.position()), 2.f);
    EXPECT_EQ(anim.GetInteger("ActionState"), 1);
    EXPECT_TRUE(PlaysState(bt, "SitTyping"));
    // A dot product above 0.99 means the two headings differ by less than about 8 degrees.
    EXPECT_GT(glm::dot(bt.transform().forward(), desk.forward()), 0.99f);

    test::LogCapture log;
    st.RunTo(9, 0);
    // Read right after the announcement, before the walk to the classroom, because the lesson will
    // set the value to 1 again.
    EXPECT_EQ(anim.GetInteger("ActionState"), 0) << "the switch itself ends the typing";
    EXPECT_TRUE(log.Contains("CancelFACULTYROOM"));

    st.Run(15.f);
    EXPECT_EQ(bt.Classroom(), &classroom);
    EXPECT_LT(math::Distance(bt.transform().position(), classroom.position()), 2.f);
    EXPECT_EQ(anim.GetInteger("ActionState"), 1);
    EXPECT_TRUE(PlaysState(bt, "Talk"));
    EXPECT_GT(glm::dot(bt.transform().forward(), classroom.forward()), 0.99f);
    EXPECT_EQ(bt.FacultyRoom(), &desk) << "the desk stays taken";
}

// The classroom branches have separate nodes but use the one classroom kept on the teacher.
// CLASSROOM_2 fills it at 8:00, so the CLASSROOM_1 entry at 8:30 finds it taken and the teacher
// goes on talking at the same marker.
TEST(TeacherBTTest, TheFirstClassroomOfTheDayStaysTheTeachers) {
    StaffScene st;
    TeacherBT& bt = st.Teacher("Teacher", {0.f, 0.f, 0.f}, 0.f,
                               Timetable({{"CLASSROOM_2", "8:00"}, {"CLASSROOM_1", "8:30"}}));
    Transform& second = st.Marker("Classroom_2");
    st.RunTo(8, 0);
    st.Run(10.f);
    EXPECT_EQ(bt.Classroom(), &second);
    st.RunTo(8, 30);
    st.Run(10.f);
    EXPECT_EQ(bt.Classroom(), &second);
    EXPECT_LT(math::Distance(bt.transform().position(), second.position()), 2.f);
    EXPECT_TRUE(PlaysState(bt, "Talk"));
}

// The entries are chosen for the switch rules: two in the same minute, then the same activity
// twice in a row, then a different one.
TEST(TeacherBTTest, SwitchesApplyEveryEntryOfTheMinuteAndSkipTheRepeatedCancellation) {
    StaffScene st;
    TeacherBT& bt = st.Teacher("Teacher", {0.f, 0.f, 0.f}, 0.f,
                               Timetable({{"PATROL", "8:00"},
                                          {"PRINCIPALOFFICE", "8:00"},
                                          {"CLASSROOM_1", "8:01"},
                                          {"CLASSROOM_1", "8:02"},
                                          {"FACULTYROOM", "8:03"}}));
    st.s.tw.Step();
    test::LogCapture log;
    // Counts captured lines that contain the text, so a prefix or suffix in the log does not
    // matter.
    auto count = [&](const char* line) {
        int n = 0;
        for (const std::string& l : log.lines)
            n += l.find(line) != std::string::npos;
        return n;
    };
    using S = TeacherScheduleOptions;

    // The times are raised by hand with no frame in between, so the checks see the effect of the
    // switch alone and not the work of the tree.
    TimeManager::InformTime.Raise("8:00");
    EXPECT_EQ(bt.CurrentSchedule(), S::PRINCIPALOFFICE) << "the later entry of the minute wins";
    // Both entries of 8:00 are applied in turn: PATROL becomes current, then PRINCIPALOFFICE
    // replaces it and PATROL moves to previous.
    EXPECT_EQ(bt.PreviousSchedule(), S::PATROL);
    TimeManager::InformTime.Raise("8:01");
    EXPECT_EQ(count("CancelPRINCIPALOFFICE"), 1);
    TimeManager::InformTime.Raise("8:02");
    // Going from CLASSROOM_1 to CLASSROOM_1 still counts as a switch, so the first lesson is
    // cancelled here, once.
    EXPECT_EQ(count("CancelCLASSROOM"), 1);
    // Both values are planted so that a cancellation would leave a trace; leaving the faculty
    // room, for one, sets "ActionState" back to 0. They must come through the switch at 8:03
    // unchanged.
    bt.GetComponent<AnimationManager>()->SetAnimInt("ActionState", 1);
    bt.equalize = true;
    // Leaving the second CLASSROOM_1: the activity left at the last cancellation, so nothing is cancelled.
    TimeManager::InformTime.Raise("8:03");
    EXPECT_EQ(bt.CurrentSchedule(), S::FACULTYROOM);
    EXPECT_EQ(count("CancelCLASSROOM"), 1);
    EXPECT_EQ(AnimOf(bt).GetInteger("ActionState"), 1);
    EXPECT_TRUE(bt.equalize);
    TimeManager::InformTime.Raise("8:04");
    EXPECT_EQ(bt.CurrentSchedule(), S::FACULTYROOM) << "no entry, no change";
}

// The meeting place is not a marker of the school but a transform that holds the teacher's
// starting position and its 30 degree heading, ready after the first frame and named after the
// teacher.
TEST(TeacherBTTest, MeetingBringsTheTeacherBackToWhereItStartedToTalk) {
    StaffScene st;
    TeacherBT& bt = st.Teacher("Ms_Reed", {2.f, 0.f, -2.f}, 30.f,
                               Timetable({{"CLASSROOM_1", "8:00"}, {"MEETING", "8:30"}}));
    st.s.tw.Step();
    Transform* spot = bt.MeetingLocation();
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->gameObject().name, "Ms_Reed_StaticLocation");
    EXPECT_LT(math::Distance(spot->position(), {2.f, 0.f, -2.f}), 0.01f);
    EXPECT_LT(math::Angle(spot->rotation(), math::Euler({0.f, 30.f, 0.f})), 0.1f);

    st.RunTo(8, 0);
    st.Run(10.f);
    // Makes sure the lesson has really taken the teacher away, otherwise the return below would
    // prove nothing.
    ASSERT_GT(math::Distance(bt.transform().position(), spot->position()), 5.f);
    st.RunTo(8, 30);
    st.Run(12.f);
    EXPECT_LE(math::Distance(bt.transform().position(), spot->position()), 1.f);
    EXPECT_TRUE(PlaysState(bt, "Talk"));
    EXPECT_EQ(AnimOf(bt).GetInteger("ActionState"), 1);
    EXPECT_GT(glm::dot(bt.transform().forward(), spot->forward()), 0.99f);
}

// Runs one lesson through two interruptions: a decoy, which ends and lets the lesson resume, and
// death, after which it must not.
TEST(TeacherBTTest, ReactionsTakePrecedenceOverTeachingAndTheTeacherTurnsToWhatItSaw) {
    StaffScene st;
    TeacherBT& bt = st.Teacher("Teacher", {0.f, 0.f, 0.f}, 0.f, Timetable({{"CLASSROOM_1", "8:00"}}));
    GameObject& player = st.s.tw.Create("Player");
    // The offset (-4, 0, -3) puts the player 5 units from the classroom marker and to one side, so
    // facing it requires a turn away from the lesson's heading.
    player.transform().SetPosition(st.Marker("Classroom_1").position() + Vector3(-4.f, 0.f, -3.f));
    auto& teacher = *bt.GetComponent<Teacher>();
    NavMeshAgent& nav = *bt.GetComponent<NavMeshAgent>();
    st.RunTo(8, 0);
    st.Run(12.f);
    ASSERT_TRUE(PlaysState(bt, "Talk"));

    // The object and the flag are both set before the next frame, so the reaction already has its
    // target when the tree first runs it.
    bt.SetSuspiciousObject(&player);
    teacher.SeeDecoy(true);
    st.Run(3.f);
    EXPECT_EQ(AnimOf(bt).GetInteger("ActionState"), 0);
    EXPECT_TRUE(teacher.LookAtTarget());
    EXPECT_TRUE(nav.isStopped());
    Vector3 toPlayer = player.transform().position() - bt.transform().position();
    // The height is dropped because the heading is compared on the ground plane; a difference in
    // height would otherwise lower the dot product.
    toPlayer.y = 0.f;
    EXPECT_GT(glm::dot(bt.transform().forward(), math::Normalized(toPlayer)), 0.99f);

    // The stare ends; the lesson goes on.
    teacher.SeeDecoy(false);
    // Four seconds cover the end of the stare and the restart of the lesson, which puts
    // "ActionState" back from 0 to 1.
    st.Run(4.f);
    EXPECT_FALSE(teacher.LookAtTarget());
    EXPECT_EQ(AnimOf(bt).GetInteger("ActionState"), 1);
    EXPECT_TRUE(PlaysState(bt, "Talk"));

    teacher.OnDieMurder(0);
    st.Run(2.f);
    EXPECT_FALSE(nav.enabled()) << "the dead stop for good";
    // The same four seconds were enough for the lesson to resume after the decoy, so a value of 0
    // now shows that it is not coming back.
    st.Run(4.f);
    EXPECT_EQ(AnimOf(bt).GetInteger("ActionState"), 0) << "no lesson for the dead";
}

// The rows reach an empty route in three ways: no route chosen, a route that has no points, and
// ROUTE_1, whose points come from the school's gym-run list, with that list cleared.
TEST(TeacherBTTest, APatrolWithNowhereToGoLeavesTheTeacherWhereItIs) {
    struct Case {
        const char* what;
        const char* route;
        bool gymRunRoute;
    };
    const Case cases[] = {
        {"no route", "NONE", true},
        {"a route without points", "ROUTE_2", true},
        {"the school's gym-run route is empty", "ROUTE_1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each row keeps the cleared list of one case out of the others.
        StaffScene st;
        TeacherBT& bt = st.Teacher("Teacher", {1.f, 0.f, 1.f}, 0.f, Timetable({{"PATROL", "8:00"}}), c.route);
        // This has to happen before 8:00, when the patrol takes its route from the locations
        // manager.
        if (!c.gymRunRoute) StudentLocationsManager::Instance()->gymRunRoute.clear();
        st.RunTo(8, 0);
        st.Run(10.f);
        EXPECT_TRUE(bt.PatrolRouteLocation().empty());
        EXPECT_LT(math::Distance(bt.transform().position(), {1.f, 0.f, 1.f}), 0.1f);
    }
}

// Three teachers start side by side at x -2, 0 and 2 and want a desk in the same minute, while the
// school has two.
TEST(TeacherBTTest, EachTeacherInTheFacultyRoomTakesADeskForGoodAndAThirdFindsNone) {
    StaffScene st;
    std::vector<TeacherBT*> teachers;
    for (int i = 0; i < 3; ++i)
        teachers.push_back(&st.Teacher("Teacher_" + std::to_string(i), {-2.f + 2.f * i, 0.f, 2.f}, 0.f,
                                       Timetable({{"FACULTYROOM", "8:00"}})));
    test::LogCapture log;
    st.RunTo(8, 0);
    st.Run(15.f);
    std::set<const Transform*> desks;
    int without = 0;
    for (TeacherBT* t : teachers) {
        if (t->FacultyRoom())
            desks.insert(t->FacultyRoom());
        else
            ++without;
    }
    // The set must hold both desks while one teacher has none, so the other two cannot be sharing.
    // Pointers are compared, which requires Marker to return the same transform the teachers were
    // given.
    EXPECT_EQ(desks, (std::set<const Transform*>{&st.Marker("Desk_A"), &st.Marker("Desk_B")}));
    EXPECT_EQ(without, 1);
    // A lower bound, since how often the teacher without a desk tries again is not part of the
    // check.
    EXPECT_GE(log.Count(LogLevel::Warning), 1) << "the empty stack says so";
}

} // namespace
} // namespace hp

namespace hp {
namespace {

// Uses the teacher as its template defines it instead of one put together by StaffScene, so it
// checks the template's own route, timetable and sight before running the first entry of its day.
TEST(TeacherBTTest, TheTeachersTemplateCarriesItsAgentAndASampleDay) {
    StaffScene st;
    GameObject* go = Template("Teacher").Instantiate({2.f, 0.f, 2.f}, math::Identity);
    ASSERT_NE(go, nullptr);
    auto* bt = go->GetComponent<TeacherBT>();
    ASSERT_NE(bt, nullptr);
    EXPECT_EQ(bt->PatrolRoute(), TeacherPatrolRoute::ROUTE_1);
    ASSERT_FALSE(bt->schedule.empty());
    EXPECT_EQ(bt->schedule.front().schedule, TeacherScheduleOptions::FACULTYROOM);
    EXPECT_EQ(bt->schedule.front().time, "7:01");
    // Its sight tells it what to look at while it is enabled.
    ASSERT_NE(bt->enemyVision.get(), nullptr);
    GameObject& seen = st.s.tw.Create("Seen");
    GameObject& unseen = st.s.tw.Create("Unseen");
    bt->enemyVision->suspiciousObject.Raise(&seen);
    EXPECT_EQ(bt->SuspiciousObject(), &seen);
    // While disabled the teacher must ignore its sight: the second object is raised, yet the first
    // one stays. It is enabled again afterwards because the day that follows needs its tree to
    // run.
    bt->SetEnabled(false);
    bt->enemyVision->suspiciousObject.Raise(&unseen);
    EXPECT_EQ(bt->SuspiciousObject(), &seen);
    bt->SetEnabled(true);

    // Matches the "7:01" of the template's first entry, FACULTYROOM; a change to that entry has to
    // be followed here.
    st.RunTo(7, 1);
    st.Run(15.f);
    ASSERT_NE(bt->FacultyRoom(), nullptr);
    EXPECT_LT(math::Distance(go->transform().position(), bt->FacultyRoom()->position()), 2.f);
}

} // namespace
} // namespace hp
