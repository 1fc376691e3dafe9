/*
 * Drives the students of a school through their day. Registration and the enum tables turn level
 * data into timetables; on the first frame an agent fetches its student and home, and SetupTree
 * builds one behaviour tree. From then on the clock calls CheckSchedule, which cancels the
 * activity being left and records the new one, while the guards in the tree let through the branch
 * of the recorded activity. The activity fields, currentScheduleIndex and cancelNode are the state
 * that the clock side and the tree side share.
 */
#include "npc/StudentBT.h"

#include "behaviour_tree/Selectors.h"
#include "behaviour_tree/Sequences.h"
#include "core/TimeManager.h"
#include "npc/StudentActivityNodes.h"
#include "npc/StudentLocationsManager.h"
#include "npc/StudentScheduleNodes.h"
#include "npc/TeacherBT.h"
#include "npc/TimetableEntry.h"
#include "perception/ReactionNodes.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"

namespace hp {

// Texts accepted for an activity, each with the number of its enumerator in the header: "CLEANING"
// gives 4. Numbers must stay in step with the enum and spellings with the timetables already
// written, "COOCKINGCLUB" included. A new activity needs an enumerator, an entry here and a branch
// in SetupTree, or a student could hold an activity that no guard admits.
HP_ENUM(RegularStudentScheduleOptions, {"NONE", 0}, {"CLASSROOM", 1}, {"SOCIALIZE", 2}, {"HOME", 3},
        {"CLEANING", 4}, {"TOILET", 5}, {"REST", 6}, {"COOCKINGCLUB", 7}, {"COMPUTERCLUB", 8}, {"ARTCLUB", 9},
        {"LIBRARY", 10}, {"GARDENINGCLUB", 11}, {"LOCKER", 12}, {"CAFETERIA", 13}, {"GYMLOCKER", 14},
        {"GYMRUNNING", 15}, {"GYMEXERCISE", 16}, {"MEETING", 17}, {"STATICARTCLUB", 18},
        {"STATICCOOCKINGCLUB", 19}, {"STATICSOCIALIZE", 20});
HP_ENUM(Classroom, {"NONE", 0}, {"CLASSROOM_1_1", 1}, {"CLASSROOM_2_1", 2});

// The helper does all the work, so which keys are accepted and how a bad one is reported is
// decided there, not here.
void FieldCodec<Schedule_Classroom>::Read(const Json& json, Schedule_Classroom& out, FieldReader& reader) {
    ReadTimetableEntry(json, out, reader);
}

HP_REGISTER(StudentBT) {
    type.Base<BehaviourTreeAgent>();
    type.Field("smoothTime", &StudentBT::smoothTime);
}

HP_REGISTER(RegularStudentBT) {
    type.Base<StudentBT>();
    // The texts are the keys used in level data, so renaming a member must leave its text alone,
    // leading underscore included. The current activity, the index, the broom, the food and the
    // other held places are not registered: they take their values during play.
    type.Field("broomPosition", &RegularStudentBT::broomPosition);
    type.Field("foodPosition", &RegularStudentBT::foodPosition);
    type.Field("schedule", &RegularStudentBT::schedule);
    type.Field("_classroom", &RegularStudentBT::_classroom);
    type.Field("_meetingLocation", &RegularStudentBT::_meetingLocation);
}

// Neither subclass adds a field. A _meetingLocation given in the level is replaced when their
// Start runs.
HP_REGISTER(SenpaiBT) { type.Base<RegularStudentBT>(); }
HP_REGISTER(TargetBT) { type.Base<RegularStudentBT>(); }

// --- StudentBT ---

void StudentBT::OnEnable() {
    // CheckSchedule is virtual, so this one subscription reaches the override in RegularStudentBT,
    // while a plain StudentBT runs the empty base version. Each Subscribe needs its twin in
    // OnDisable with the same object and method, or a disabled student would go on hearing the
    // clock.
    TimeManager::InformTime.Subscribe(this, &StudentBT::CheckSchedule);
    if (enemyVision) enemyVision->suspiciousObject.Subscribe(this, &StudentBT::SetSuspiciousObject);
}

void StudentBT::OnDisable() {
    TimeManager::InformTime.Unsubscribe(this, &StudentBT::CheckSchedule);
    if (enemyVision) enemyVision->suspiciousObject.Unsubscribe(this, &StudentBT::SetSuspiciousObject);
    looking_ = false; // deactivation ends the look task without letting it say so
}

void StudentBT::Start() {
    // Has to happen before BehaviourTreeAgent::Start below. That call builds the tree, and
    // SetupTree reads this reference once and hands out the bare pointer, so a student fetched
    // later would not reach the nodes.
    student = GetComponent<Student>();
    if (!student) Log::Warning("StudentBT: " + gameObject().name + " has no Student");
    // Without a manager the agent still starts and _home stays empty, so callers of Home() must
    // expect null.
    if (StudentLocationsManager* locations = StudentLocationsManager::Instance())
        _home = locations->Home();
    else
        Log::Warning("StudentBT: no StudentLocationsManager in the level, " + gameObject().name +
                     " has no home");
    BehaviourTreeAgent::Start();
}

void StudentBT::StartLookAtTarget() {
    // One look at a time: the reaction nodes ask on every evaluation, and the running look already
    // follows the object, one turn at a time.
    if (looking_) return;
    // The flag stays up until the look task or OnDisable lowers it. It is handed to the task along
    // with targetRotation, so both are state shared between this agent and the running look.
    looking_ = true;
    StartCoroutine(detail::LookAtSuspiciousObject(*this, student, smoothTime, targetRotation, looking_));
}

// --- RegularStudentBT: the timetable ---

void RegularStudentBT::CheckSchedule(const std::string& currentTime) {
    // The loop has no break: with two entries for the same minute both are applied in turn, and
    // the second one leaves the activity that the first has just set.
    for (int i = 0; i < static_cast<int>(schedule.size()); ++i) {
        // Times are compared as text, not as clock values: an entry written "08:30" does not match
        // an announced "8:30".
        if (schedule[i].time != currentTime) continue;
        // 1. At the first entry of the day both are NONE: nothing to leave.
        if (_currentSchedule != _previousSchedule) {
            // Must precede the assignment in step 2, which overwrites the activity being left.
            // Example: entries CLASSROOM at "8:00" and LOCKER at "9:00". At "8:00" both fields are
            // NONE, so only the current one becomes CLASSROOM and the index stays 0. At "9:00"
            // CLASSROOM differs from NONE: previous becomes CLASSROOM, the index 1, and current
            // then LOCKER.
            _previousSchedule = _currentSchedule;
            equalize = false;
            currentScheduleIndex = i;
            // Runs before the new activity is stored, so during the cancel both fields still name
            // the activity being left. The node is null until SetupTree has made it, hence the
            // check.
            if (cancelNode) cancelNode->Cancel();
        }
        // 2. the entry whose time it is becomes the current activity
        _currentSchedule = schedule[i].schedule;
    }
}

void RegularStudentBT::NextSchedule() {
    // Saved first, since both exits below overwrite the current activity.
    _previousSchedule = _currentSchedule;
    // Counts from the index, not from the current activity. With three entries and index 1, entry
    // 2 follows; with index 2, next is 3, which is past the end, and the activity becomes NONE. An
    // empty timetable ends there too.
    const int next = currentScheduleIndex + 1;
    if (next < static_cast<int>(schedule.size())) {
        _currentSchedule = schedule[next].schedule;
        return;
    }
    // Nothing follows in the timetable: the student stands where it is rather than repeat the activity.
    Log::Warning("RegularStudentBT: " + gameObject().name + " has no timetable entry after entry " +
                 std::to_string(currentScheduleIndex));
    _currentSchedule = Opt::NONE;
}

// The address of a reference is never null, which is why the Start methods below use the result
// unchecked. Each call makes another object.
GameObject* RegularStudentBT::InstantiateStaticLocation() { return &CreateStaticLocation(); }

// --- RegularStudentBT: the tree ---

NodePtr RegularStudentBT::SetupTree() {
    // These pointers are read once, while the tree is built, and passed to the nodes. Replacing a
    // component later would not update them.
    NavMeshAgent* nav = agent.get();
    AnimationManager* anim = animationManager.get();
    Student* self = student.get();
    // Made before the branches, because three of them take this same node as their last step and
    // CheckSchedule calls it from outside the tree.
    cancelNode = std::make_shared<RegularStudentCancelNode>(anim, this);

    // A timetable branch: the guard of its activity, then its Sequence, which the guard resets.
    auto branch = [this](const char* label, Opt admits, const char* sequenceLabel,
                         NodeList steps) -> NodePtr {
        auto sequence = std::make_shared<Sequence>(std::move(steps), sequenceLabel);
        NodeList children{std::make_shared<RegularStudentCanDoSchedule>(this, admits), sequence};
        // The sequence is passed twice: in the list as the child to run, and again as the one to
        // reset, so that an activity broken off halfway starts again from its first step.
        return std::make_shared<DependencySequence>(std::move(children), label, sequence);
    };
    using std::make_shared;
    NodePtr cancel = cancelNode;

    // One branch for each activity except NONE, which leaves the student without a timetable step.
    // Most run allocate, go, do. Toilet, locker and gym locker finish by themselves and so end
    // with the cancel node. The STATIC branches differ from their plain counterparts only in the
    // allocate step and the activity passed on.
    NodeList timetable{
        branch("meeting_DependencySequence", Opt::MEETING, "meeting_Sequence",
               {make_shared<RegularStudentAllocateMeetingLocation>(this),
                make_shared<RegularStudentGoToMeetingLocation>(this, nav),
                make_shared<RegularStudentDoMeetingLocation>(this, anim, Opt::MEETING)}),
        branch("StaticArtClub_DependencySequence", Opt::STATICARTCLUB, "StaticArtClub_Sequence",
               {make_shared<RegularStudentAllocateStaticArtClub>(this),
                make_shared<RegularStudentGoToArtClub>(this, nav),
                make_shared<RegularStudentDoArtClub>(this, anim, Opt::STATICARTCLUB)}),
        branch("StaticCoockingClub_DependencySequence", Opt::STATICCOOCKINGCLUB,
               "StaticCoockingClub_Sequence",
               {make_shared<RegularStudentAllocateStaticCoockingClub>(this),
                make_shared<RegularStudentGoToCoockingClub>(this, nav),
                make_shared<RegularStudentDoCoockingClub>(this, anim, Opt::STATICCOOCKINGCLUB)}),
        branch("StaticSocialize_DependencySequence", Opt::STATICSOCIALIZE, "StaticSocialize_Sequence",
               {make_shared<RegularStudentAllocateStaticSocialize>(this),
                make_shared<RegularStudentGoSocialize>(this, nav),
                make_shared<RegularStudentDoSocialize>(this, anim, Opt::STATICSOCIALIZE)}),
        branch("Toilet_DependencySequence", Opt::TOILET, "Toilet_Sequence",
               {make_shared<RegularStudentAllocateToiletCabinNode>(this, nav),
                make_shared<RegularStudentGoToToiletCabinNode>(this, nav, anim),
                make_shared<RegularStudentAllocateToiletSinkNode>(this),
                make_shared<RegularStudentGoToToiletSinkNode>(this, nav, anim), cancel}),
        branch("locker_DependencySequence", Opt::LOCKER, "locker_Sequence",
               {make_shared<RegularStudentsAllocateLocker>(this),
                make_shared<RegularStudentsGoToLocker>(this, nav),
                make_shared<RegularStudentsDoLocker>(this, anim), cancel}),
        // Labelled like the cleaning branch; labels only ever reach log lines.
        branch("cleaning_DependencySequence", Opt::CLASSROOM, "Classroom_Sequence",
               {make_shared<RegularStudentAllocateClassroomLocation>(this),
                make_shared<RegularStudentGoToClassroom>(this, nav),
                make_shared<RegularStudentDoClassroom>(this, anim, Opt::CLASSROOM)}),
        branch("Socialize_DependencySequence", Opt::SOCIALIZE, "Socialize_Sequence",
               {make_shared<RegularStudentAllocateSocialize>(this),
                make_shared<RegularStudentGoSocialize>(this, nav),
                make_shared<RegularStudentDoSocialize>(this, anim, Opt::SOCIALIZE)}),
        branch("cleaning_DependencySequence", Opt::CLEANING, "cleaning_Sequence",
               {make_shared<RegularStudentsAllocateCleaning>(this),
                make_shared<RegularStudentsGoToCleaning>(this, nav),
                make_shared<RegularStudentsDoCleaning>(this, anim, Opt::CLEANING, broomPosition.get())}),
        // Going home needs no place of its own: the guard leads straight to the walk out.
        make_shared<DependencySequence>(NodeList{make_shared<RegularStudentCanDoSchedule>(this, Opt::HOME),
                                                 make_shared<RegularStudentGoHome>(this, nav)},
                                        ""),
        branch("rest_DependencySequence", Opt::REST, "rest_Sequence",
               {make_shared<RegularStudentAllocateRest>(this), make_shared<RegularStudentGoToRest>(this, nav),
                make_shared<RegularStudentDoRest>(this, anim, Opt::REST)}),
        branch("cafeteria_DependencySequence", Opt::CAFETERIA, "cafeteria_Sequence",
               {make_shared<RegularStudentAllocateCafeteria>(this),
                make_shared<RegularStudentGoToCafeteria>(this, nav),
                make_shared<RegularStudentDoCafeteria>(this, anim, Opt::CAFETERIA, foodPosition.get())}),
        branch("coockingClub_DependencySequence", Opt::COOCKINGCLUB, "coockingClub_Sequence",
               {make_shared<RegularStudentAllocateCoockingClub>(this),
                make_shared<RegularStudentGoToCoockingClub>(this, nav),
                make_shared<RegularStudentDoCoockingClub>(this, anim, Opt::COOCKINGCLUB)}),
        branch("gardeningClub_DependencySequence", Opt::GARDENINGCLUB, "gardeningClub_Sequence",
               {make_shared<RegularStudentAllocateGardeningClub>(this),
                make_shared<RegularStudentGoToGardeningClub>(this, nav),
                make_shared<RegularStudentDoGardeningClub>(this, anim, Opt::GARDENINGCLUB)}),
        branch("ArtClub_DependencySequence", Opt::ARTCLUB, "ArtClub_Sequence",
               {make_shared<RegularStudentAllocateArtClub>(this),
                make_shared<RegularStudentGoToArtClub>(this, nav),
                make_shared<RegularStudentDoArtClub>(this, anim, Opt::ARTCLUB)}),
        branch("computerClub_DependencySequence", Opt::COMPUTERCLUB, "computerClub_Sequence",
               {make_shared<RegularStudentAllocateComputerClub>(this),
                make_shared<RegularStudentGoToComputerClub>(this, nav),
                make_shared<RegularStudentDoComputerClub>(this, anim, Opt::COMPUTERCLUB)}),
        branch("library_DependencySequence", Opt::LIBRARY, "library_Sequence",
               {make_shared<RegularStudentAllocateLibrary>(this),
                make_shared<RegularStudentGoToLibrary>(this, nav),
                make_shared<RegularStudentDoLibrary>(this, anim, Opt::LIBRARY)}),
        branch("gymLocker_DependencySequence", Opt::GYMLOCKER, "gymLocker_Sequence",
               {make_shared<RegularStudentsAllocateGymLocker>(this),
                make_shared<RegularStudentsGoToGymLocker>(this, nav),
                make_shared<RegularStudentsDoGymLocker>(this, anim), cancel}),
        branch("gymExercise_DependencySequence", Opt::GYMEXERCISE, "gymExercise_Sequence",
               {make_shared<RegularStudentAllocateGymExercise>(this),
                make_shared<RegularStudentGoToGymExercise>(this, nav),
                make_shared<RegularStudentDoGymExercise>(this, anim, Opt::GYMEXERCISE)}),
        branch("gymRun_DependencySequence", Opt::GYMRUNNING, "gymRun_Sequence",
               {make_shared<RegularStudentAllocateGymRun>(this),
                make_shared<RegularStudentsGoToGymRun>(this, nav),
                make_shared<RegularStudentDoGymRun>(this, nav)}),
    };

    // The binding goes by position, so these names must keep the order in which
    // MakeReactionBranches returns its branches.
    auto [decoy, die, crime] = MakeReactionBranches(*this, nav, self, anim, gender);
    // List order is priority: the timetable has to stay last, or it would be tried before the
    // reactions.
    NodeList root{
        decoy,
        die,
        crime,
        // The timetable runs only while no reaction is due.
        make_shared<DependencySequence>(NodeList{make_shared<CanExecuteSchedule>(self),
                                                 make_shared<DependencySelector>(std::move(timetable))},
                                        ""),
    };
    return make_shared<DependencySelector>(std::move(root));
}

// --- SenpaiBT, TargetBT: their meeting place is where they began ---

void SenpaiBT::Start() {
    RegularStudentBT::Start();
    // Runs on the first frame, so the marker keeps the starting position however far the student
    // walks afterwards.
    MeetingLocation(&InstantiateStaticLocation()->transform());
}

void TargetBT::Start() {
    RegularStudentBT::Start();
    // The marker is a separate object, not the student's own transform, which would move along
    // with the student.
    MeetingLocation(&InstantiateStaticLocation()->transform());
}

} // namespace hp
