/*
 * Drives a maid through her day: Start copies the two routes of her job and builds a behaviour
 * tree over them, and clock messages then decide which part of the timetable may run.
 * CheckSchedule does not steer the tree itself; it changes the stored activity, and the guard
 * nodes compare themselves with that value when they are evaluated. The cancel node stays outside
 * the tree and is called between recording the activity being left and storing the new one. The
 * reactions to death, decoys and crime stand ahead of the timetable.
 */
#include "npc/MaidBT.h"

#include "behaviour_tree/Selectors.h"
#include "behaviour_tree/Sequences.h"
#include "core/TimeManager.h"
#include "npc/MaidLocationManager.h"
#include "npc/MaidNodes.h"
#include "npc/Teacher.h"
#include "npc/TeacherBT.h"
#include "npc/TimetableEntry.h"
#include "perception/ReactionNodes.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"

namespace hp {

void FieldCodec<Schedule_Maid>::Read(const Json& json, Schedule_Maid& out, FieldReader& reader) {
    ReadTimetableEntry(json, out, reader);
}

// The strings are the keys under which the level sets these fields, so renaming a member must
// leave its string alone. The routes, the broom and the start spot are not listed because they are
// filled at run time.
HP_REGISTER(MaidBT) {
    type.Base<BehaviourTreeAgent>();
    type.Field("schedule", &MaidBT::schedule);
    type.Field("_maidJob", &MaidBT::_maidJob);
    type.Field("_logger", &MaidBT::_logger);
    type.Field("broomPosition", &MaidBT::broomPosition);
    type.Field("smoothTime", &MaidBT::smoothTime);
    type.Method("StartLookAtTarget", &MaidBT::StartLookAtTarget);
}

MaidBT::MaidBT() = default;
MaidBT::~MaidBT() = default;

void MaidBT::OnEnable() {
    TimeManager::InformTime.Subscribe(this, &MaidBT::CheckSchedule);
    if (enemyVision) enemyVision->suspiciousObject.Subscribe(this, &MaidBT::SetSuspiciousObject);
}

void MaidBT::OnDisable() {
    TimeManager::InformTime.Unsubscribe(this, &MaidBT::CheckSchedule);
    if (enemyVision) enemyVision->suspiciousObject.Unsubscribe(this, &MaidBT::SetSuspiciousObject);
    // If the flag stayed up, StartLookAtTarget would return at once after the next activation and
    // she would never turn again.
    looking_ = false; // deactivation ends the look task without letting it say so
}

void MaidBT::Start() {
    SetupAgent();
    // Fetched before SetupTree, which hands this component to the reaction branches and to the
    // CanExecuteSchedule node.
    maid = GetComponent<Teacher>();
    if (!maid) Log::Warning("MaidBT: " + gameObject().name + " has no Teacher");
    offscreenIndicator = GetComponentInChildren<WaypointIndicator>(true);
    cancelNode = std::make_shared<MaidCancelNode>(this, animationManager.get());

    MaidLocationManager* places = MaidLocationManager::Instance();
    if (!places && _maidJob != MaidJob::NONE)
        Log::Warning("MaidBT: " + gameObject().name + " finds no MaidLocationManager; her routes are empty");
    // The routes are copied, and the nodes receive their spots from these copies, so a route
    // changed after this frame does not reach a tree already built.
    switch (_maidJob) {
    case MaidJob::Job_1:
        // The comma joins both assignments into one statement, so the test on places covers the
        // two of them.
        if (places) CleaningRoute = places->Cleaning_1(), JobRoute = places->Job_1();
        break;
    case MaidJob::Job_2:
        if (places) CleaningRoute = places->Cleaning_2(), JobRoute = places->Job_2();
        break;
    case MaidJob::Job_3:
        // Made outside the test on places, so the meeting has its spot even when the level has no
        // MaidLocationManager.
        _meetingLocation = InstantiateStaticLocation();
        if (places) CleaningRoute = places->Cleaning_3(), JobRoute = places->Job_3();
        break;
    case MaidJob::NONE:
        break;
    }
    // Every maid has a job; one without gets no tree and stands where she is.
    if (_maidJob == MaidJob::NONE) {
        Log::Warning("MaidBT: " + gameObject().name + " has no job");
    } else {
        // SetupTree works out the same number again, and the two must stay in step. With the
        // second job and two job spots, 2 < 3 is reported, yet the tree is still built and its
        // third walk gets no target.
        const std::size_t jobSpots = _maidJob == MaidJob::Job_1 ? 2 : 3;
        if (CleaningRoute.size() < 3 || JobRoute.size() < jobSpots)
            Log::Error("MaidBT: " + gameObject().name + " needs 3 cleaning spots and " +
                       std::to_string(jobSpots) + " job spots; she waits at the first one missing");
        topNode = SetupTree();
    }
    StartProcessesApart();
}

// Gives null both for an index past the end and for an empty entry inside the route. The walking
// nodes answer null with RUNNING, so a gap stalls the loop at that spot instead of crashing.
Transform* MaidBT::Spot(const Markers& route, std::size_t index) const {
    return index < route.size() ? route[index].get() : nullptr;
}

NodePtr MaidBT::SetupTree() {
    Character* character = maid.get();
    NavMeshAgent* nav = agent.get();
    AnimationManager* anim = animationManager.get();
    using S = MaidScheduleOptions;

    auto [decoy, die, crime] = MakeReactionBranches(*this, nav, character, anim, gender);
    auto guard = [this](S activity) {
        return std::make_shared<MaidCanScheduleNode>(this, activity, _maidJob);
    };

    // Cleaning, every job: sweep the three cleaning spots in turn.
    NodeList sweeps;
    // Adds six nodes: go, sweep, go, sweep, go, sweep. Each spot has its own sweeping node and
    // therefore its own counter. Spots beyond the third are ignored.
    for (std::size_t i = 0; i < 3; ++i) {
        Transform* spot = Spot(CleaningRoute, i);
        sweeps.push_back(std::make_shared<MaidGoToCleaning>(this, spot, nav));
        sweeps.push_back(std::make_shared<MaidDoCleaning>(this, spot, anim, broomPosition.get()));
    }
    auto cleaningLoop = std::make_shared<SequenceLoop>(std::move(sweeps), "cleaning_Sequence");
    auto cleaning = std::make_shared<DependencySequenceLoop>(NodeList{guard(S::CLEANING), cleaningLoop},
                                                             "cleaning_DependencySequence", cleaningLoop);

    // The job: imitate an activity at each job spot in turn. The second and third jobs test their guard
    // again at the top of every round.
    auto jobGuard = guard(S::JOB);
    NodeList jobSteps;
    // The same guard object is used here and in the outer sequence below. That works because it
    // computes its answer afresh on each evaluation and keeps no progress. The first job's list
    // thus has four nodes, the others' seven.
    if (_maidJob != MaidJob::Job_1) jobSteps.push_back(jobGuard);
    const std::size_t jobSpots = _maidJob == MaidJob::Job_1 ? 2 : 3;
    for (std::size_t i = 0; i < jobSpots; ++i) {
        Transform* spot = Spot(JobRoute, i);
        jobSteps.push_back(std::make_shared<MaidGoToJob>(this, spot, nav));
        jobSteps.push_back(std::make_shared<MaidDoJob>(this, spot, anim, "ImitateActivity", nav));
    }
    auto jobLoop = std::make_shared<SequenceLoop>(
        std::move(jobSteps), _maidJob == MaidJob::Job_1 ? "job_1_Sequence" : "job_Sequence");
    auto job = std::make_shared<DependencySequenceLoop>(NodeList{jobGuard, jobLoop}, "job_DependencySequence",
                                                        jobLoop);

    // Each guard tests a different activity, so at most one of these branches can pass at a time
    // and their order does not decide between them. Until the first timetable entry matches, the
    // activity is NONE and no guard passes.
    NodeList activities;
    if (_maidJob == MaidJob::Job_3) {
        auto meeting = std::make_shared<Sequence>(
            NodeList{std::make_shared<MaidAllocateMeetingLocation>(this),
                     std::make_shared<MaidGoToMeetingLocation>(this, nav),
                     std::make_shared<MaidDoMeetingLocation>(this, S::MEETING, anim)},
            "meeting_Sequence");
        activities.push_back(std::make_shared<DependencySequence>(NodeList{guard(S::MEETING), meeting},
                                                                  "meeting_DependencySequence", meeting));
    }
    activities.push_back(cleaning);
    activities.push_back(job);
    auto doSchedule = std::make_shared<DependencySequence>(
        NodeList{std::make_shared<CanExecuteSchedule>(character),
                 std::make_shared<DependencySelector>(std::move(activities))},
        "DoSchedule");

    // The first job asks about her death before the decoy, the other two the other way round; the
    // timetable comes last in both orders.
    if (_maidJob == MaidJob::Job_1)
        return std::make_shared<DependencySelector>(NodeList{die, decoy, crime, doSchedule});
    return std::make_shared<DependencySelector>(NodeList{decoy, die, crime, doSchedule});
}

// --- the timetable ---

void MaidBT::CheckSchedule(const std::string& currentTime) {
    for (const Schedule_Maid& entry : schedule) {
        // The match is on the exact text: an entry "09:00" is not met by a clock that says "9:00".
        // The loop goes on after a match, so of two entries with the same time the later one
        // remains.
        if (entry.time != currentTime) continue;
        // Leaving an activity ends it, unless it is the one left at the last cancellation.
        if (_currentSchedule != _previousSchedule) {
            // Recorded before Cancel, which reads it to learn what to clean up. With CLEANING at
            // 9:00 and JOB at 10:00, the first change finds NONE on both sides and cancels
            // nothing; the second stores CLEANING as previous, cancels it, and then sets JOB.
            _previousSchedule = _currentSchedule;
            equalize = false;
            // The clock is heard from OnEnable on, but this node is made in Start, hence the test.
            if (cancelNode) cancelNode->Cancel();
        }
        _currentSchedule = entry.schedule;
    }
}

// Returns the marker without storing it; Start keeps it in _meetingLocation.
Transform* MaidBT::InstantiateStaticLocation() { return &CreateStaticLocation().transform(); }

// --- looking at a suspicious object ---


void MaidBT::StartLookAtTarget() {
    if (looking_) return; // one look at a time; the running one follows the object
    looking_ = true;
    StartCoroutine(detail::LookAtSuspiciousObject(*this, maid, smoothTime, targetRotation, looking_));
}

} // namespace hp
