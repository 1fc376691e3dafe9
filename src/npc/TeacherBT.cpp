/*
 * Runs a teacher's day: a clock message changes the current activity, and the tree built once in
 * Start reads that activity through its guards to pick a branch. CheckSchedule and the cancel node
 * work through _previousSchedule, which has to be written before the clean-up reads it. Turning
 * towards a suspicious object runs beside the tree as a coroutine that writes directly into this
 * component's targetRotation and looking_.
 */
#include "npc/TeacherBT.h"

#include "behaviour_tree/Selectors.h"
#include "behaviour_tree/Sequences.h"
#include "core/TimeManager.h"
#include "npc/StudentLocationsManager.h"
#include "npc/Teacher.h"
#include "npc/TeacherNodes.h"
#include "npc/TimetableEntry.h"
#include "perception/ReactionNodes.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/time/Time.h"

#include <algorithm>

namespace hp {

void FieldCodec<Schedule_Teacher>::Read(const Json& json, Schedule_Teacher& out, FieldReader& reader) {
    ReadTimetableEntry(json, out, reader);
}

HP_REGISTER(TeacherBT) {
    type.Base<BehaviourTreeAgent>();
    // Only what the level supplies is registered. The classroom, desk, office, route and meeting
    // spot are left out because they are filled in while the game runs.
    type.Field("schedule", &TeacherBT::schedule);
    type.Field("_patrolRoute", &TeacherBT::_patrolRoute);
    type.Field("_logger", &TeacherBT::_logger);
    type.Field("smoothTime", &TeacherBT::smoothTime);
    type.Method("StartLookAtTarget", &TeacherBT::StartLookAtTarget);
}

TeacherBT::TeacherBT() = default;
TeacherBT::~TeacherBT() = default;

void TeacherBT::OnEnable() {
    // Entries are matched by exact time and are not caught up, so one whose time is published
    // while the teacher is disabled is missed and the earlier activity stays current.
    TimeManager::InformTime.Subscribe(this, &TeacherBT::CheckSchedule);
    if (enemyVision) enemyVision->suspiciousObject.Subscribe(this, &TeacherBT::SetSuspiciousObject);
}

void TeacherBT::OnDisable() {
    TimeManager::InformTime.Unsubscribe(this, &TeacherBT::CheckSchedule);
    if (enemyVision) enemyVision->suspiciousObject.Unsubscribe(this, &TeacherBT::SetSuspiciousObject);
    looking_ = false; // deactivation ends the look task without letting it say so
}

void TeacherBT::Start() {
    teacher = GetComponent<Teacher>();
    if (!teacher) Log::Warning("TeacherBT: " + gameObject().name + " has no Teacher");
    offscreenIndicator = GetComponentInChildren<WaypointIndicator>(true);
    SetupAgent();
    if (StudentLocationsManager* students = StudentLocationsManager::Instance()) _home = students->Home();
    // The clock is subscribed to in OnEnable, so CheckSchedule tests this pointer in case a time
    // is published before Start has made the node.
    cancelNode = std::make_shared<TeacherCancelNode>(this, animationManager.get());
    topNode = SetupTree();
    StartProcessesApart();
    // Until this is set, TeacherAllocateMeetingLocation answers RUNNING, so an evaluation that
    // comes first merely waits.
    _meetingLocation = InstantiateStaticLocation();
}

NodePtr TeacherBT::SetupTree() {
    // These pointers are read once and handed to the nodes, so they must be in place before the
    // tree is built; replacing a component later does not reach nodes that already exist.
    Character* character = teacher.get();
    NavMeshAgent* nav = agent.get();
    AnimationManager* anim = animationManager.get();
    using S = TeacherScheduleOptions;

    auto [decoy, die, crime] = MakeReactionBranches(*this, nav, character, anim, gender);

    // Each activity is a chain of allocate, go to and do. The first two answer RUNNING until there
    // is a place and the teacher has arrived, then SUCCESS lets the next step run.
    auto meeting = std::make_shared<Sequence>(
        NodeList{std::make_shared<TeacherAllocateMeetingLocation>(this),
                 std::make_shared<TeacherGoToMeetingLocation>(this, nav),
                 std::make_shared<TeacherDoMeetingLocation>(this, S::MEETING, anim)},
        "meeting_Sequence");
    auto patrol =
        std::make_shared<Sequence>(NodeList{std::make_shared<TeacherAllocatePatrolRoute>(this),
                                            std::make_shared<TeacherGoPatrolRoute>(this, nav),
                                            std::make_shared<TeacherDoPatrolRoute>(this, nav, S::PATROL)},
                                   "Patrol_Sequence");
    auto facultyRoom =
        std::make_shared<Sequence>(NodeList{std::make_shared<TeacherAllocateFacultyRoom>(this),
                                            std::make_shared<TeacherGoToFacultyRoom>(this, nav),
                                            std::make_shared<TeacherDoFacultyRoom>(this, anim)},
                                   "FacultyRoom_Sequence");
    // Both classroom chains use the same node types, since the allocate node picks the room from
    // the current activity. They are separate objects so that each chain keeps its own progress.
    auto classroom1 = std::make_shared<Sequence>(NodeList{std::make_shared<TeacherAllocateClassroom>(this),
                                                          std::make_shared<TeacherGoToClassroom>(this, nav),
                                                          std::make_shared<TeacherDoClassroom>(this, anim)},
                                                 "Classroom_1_1_Sequence");
    auto classroom2 = std::make_shared<Sequence>(NodeList{std::make_shared<TeacherAllocateClassroom>(this),
                                                          std::make_shared<TeacherGoToClassroom>(this, nav),
                                                          std::make_shared<TeacherDoClassroom>(this, anim)},
                                                 "Classroom_2_1_Sequence");
    auto principalOffice =
        std::make_shared<Sequence>(NodeList{std::make_shared<TeacherAllocatePricipalOffice>(this),
                                            std::make_shared<TeacherGoToPricipalOffice>(this, nav),
                                            std::make_shared<TeacherDoPricipalOffice>(this, anim)},
                                   "principalOffice_Sequence");

    // The guards compare one value with six different activities, so at most one of them succeeds
    // and the order of the branches below does not decide which runs. With NONE they all fail.
    auto guard = [this](S activity) { return std::make_shared<TeacherCanScheduleNode>(this, activity); };
    // Every branch but the patrol restarts from its allocate node when its guard fails; the patrol keeps
    // its place, so an interrupted patrol resumes where it was.
    auto activities = std::make_shared<DependencySelector>(NodeList{
        std::make_shared<DependencySequence>(NodeList{guard(S::MEETING), meeting},
                                             "meeting_DependencySequence", meeting),
        std::make_shared<DependencySequence>(NodeList{guard(S::PATROL), patrol}, "Patrol_DependencySequence"),
        std::make_shared<DependencySequence>(NodeList{guard(S::FACULTYROOM), facultyRoom},
                                             "FacultyRoom_DependencySequence", facultyRoom),
        std::make_shared<DependencySequence>(NodeList{guard(S::CLASSROOM_1), classroom1},
                                             "Classroom_1_1_DependencySequence", classroom1),
        std::make_shared<DependencySequence>(NodeList{guard(S::CLASSROOM_2), classroom2},
                                             "Classroom_2_1_DependencySequence", classroom2),
        std::make_shared<DependencySequence>(NodeList{guard(S::PRINCIPALOFFICE), principalOffice},
                                             "principalOffice_DependencySequence", principalOffice),
    });
    // The condition comes before the activities so that it is asked first and can hold back the
    // whole timetable.
    auto doSchedule = std::make_shared<DependencySequence>(
        NodeList{std::make_shared<CanExecuteSchedule>(character), activities}, "DoSchedule");

    return std::make_shared<DependencySelector>(NodeList{decoy, die, crime, doSchedule});
}

// --- the timetable ---

void TeacherBT::CheckSchedule(const std::string& currentTime) {
    // With PATROL at "8:00" and MEETING at "8:30", the first message finds both schedules NONE,
    // cancels nothing and makes PATROL current. The second finds PATROL against NONE, records
    // PATROL as previous, cancels it and makes MEETING current. The times are compared as text, so
    // an entry written "08:30" would not match "8:30".
    for (const Schedule_Teacher& entry : schedule) {
        if (entry.time != currentTime) continue;
        // 1. Leaving an activity ends it, unless it is the one left at the last cancellation.
        if (_currentSchedule != _previousSchedule) {
            // Written before Cancel, which chooses its clean-up by PreviousSchedule; the other way
            // round it would clean up after an older activity.
            _previousSchedule = _currentSchedule;
            equalize = false;
            if (cancelNode) cancelNode->Cancel();
        }
        // 2. the entry whose time it is becomes the current activity
        _currentSchedule = entry.schedule;
    }
}

Transform* TeacherBT::InstantiateStaticLocation() { return &CreateStaticLocation().transform(); }

// --- looking at a suspicious object ---


void TeacherBT::StartLookAtTarget() {
    // One look at a time: a reaction asks on every evaluation, and the running look already follows it.
    if (looking_) return;
    // Set before the task starts, because the task clears it when it ends; were it set afterwards,
    // a task that ended at once would leave it true and block every later look.
    looking_ = true;
    // smoothTime, targetRotation and looking_ are passed by reference, so a change to smoothTime
    // takes effect in the middle of a turn, and the component has to outlive the task.
    StartCoroutine(detail::LookAtSuspiciousObject(*this, teacher, smoothTime, targetRotation, looking_));
}

Task detail::LookAtSuspiciousObject(BehaviourTreeAgent& self, Ref<Character> who, const float& smoothTime,
                                    Quaternion& targetRotation, bool& looking) {
    Transform& body = self.transform();
    Quaternion turnStart = body.rotation();
    float turned = 0.f;
    bool turning = false;
    // Tested again on every frame, so the look ends when the character is gone, has died or has
    // dropped its flag.
    while (who && who->LookAtTarget() && who->IsAlive()) {
        // With no suspicious object the last targetRotation stands and the turn towards it goes
        // on.
        if (GameObject* seen = self.SuspiciousObject()) {
            Vector3 flat = seen->transform().position() - body.position();
            // Dropping the height keeps the body upright when the object lies on the floor or
            // hangs above.
            flat.y = 0.f;
            // An object straight above or below leaves a flat vector of almost no length, which
            // has no direction to normalise; the earlier target is kept instead.
            if (math::SqrMagnitude(flat) > 1e-8f) targetRotation = math::LookRotation(math::Normalized(flat));
        }
        // A turn from where the teacher faced at its start towards the target, over smoothTime.
        if (!turning) {
            // The start is captured once per turn while the target is refreshed every frame, so a
            // moving object is followed within the turn and the next turn starts from the rotation
            // reached.
            turnStart = body.rotation();
            turned = 0.f;
            turning = true;
        }
        turned += Time::deltaTime();
        // With smoothTime 0.5 and frames of 0.125 s the shares are 0.25, 0.5, 0.75 and 1, and the
        // fourth frame ends the turn. The cap stops a long frame from overshooting, and a
        // smoothTime of zero or less snaps to the target without dividing by it.
        const float share = smoothTime > 0.f ? std::min(turned / smoothTime, 1.f) : 1.f;
        body.SetRotation(math::Slerp(turnStart, targetRotation, share));
        if (turned >= smoothTime) turning = false;
        // Hands control back until the next frame; without it the loop would never let the frame
        // finish.
        co_await Wait::NextFrame();
    }
    // Lets the next StartLookAtTarget begin a new task.
    looking = false;
}

} // namespace hp
