#pragma once
// MaidBT: the maid's agent. She works the school on one of three fixed jobs: her timetable switches
// between doing her job (walking her job spots and imitating an activity at each), cleaning (walking
// her cleaning spots and sweeping with a broom at each) and, for the third job only, talking at her start
// spot. Her tree has the reactions first and then the timetable branch of MaidNodes.h. Her character is
// a Teacher, so as a body she behaves like a teacher's.

#include "behaviour_tree/Logger.h"
#include "npc/BehaviourTreeAgent.h"
#include "npc/Character.h"
#include "platform/content/FieldCodec.h"
#include "platform/content/Registry.h"
#include "platform/object/Math.h"
#include "platform/object/Ref.h"
#include "platform/object/Transform.h"
#include "platform/packages/WaypointIndicator.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hp {

class GameObject;
class MaidCancelNode;

enum class MaidScheduleOptions : std::int32_t {
    NONE = 0,
    JOB = 1,
    CLEANING = 2,
    MEETING = 3,
};
HP_ENUM(MaidScheduleOptions, {"NONE", 0}, {"JOB", 1}, {"CLEANING", 2}, {"MEETING", 3});

enum class MaidJob : std::int32_t {
    NONE = 0,
    Job_1 = 1,
    Job_2 = 2,
    Job_3 = 3,
};
HP_ENUM(MaidJob, {"NONE", 0}, {"Job_1", 1}, {"Job_2", 2}, {"Job_3", 3});

/// One timetable entry: `schedule` starts when the clock publishes exactly `time`.
struct Schedule_Maid {
    MaidScheduleOptions schedule = MaidScheduleOptions::NONE;
    std::string time;
};

/// {"schedule": "CLEANING", "time": "9:00"}
template <> struct FieldCodec<Schedule_Maid> {
    static void Read(const Json& json, Schedule_Maid& out, FieldReader& reader);
};

class MaidBT : public BehaviourTreeAgent {
    HP_COMPONENT(MaidBT)
public:
    using Markers = std::vector<Ref<Transform>>;

    MaidBT();
    ~MaidBT() override;

    MaidScheduleOptions CurrentSchedule() const { return _currentSchedule; }
    void CurrentSchedule(MaidScheduleOptions value) { _currentSchedule = value; }
    MaidScheduleOptions PreviousSchedule() const { return _previousSchedule; }
    void PreviousSchedule(MaidScheduleOptions value) { _previousSchedule = value; }
    /// Her job (the property would share the enumeration's name).
    MaidJob GetMaidJob() const { return _maidJob; }
    Transform* MeetingLocation() const { return _meetingLocation.get(); }
    void MeetingLocation(Transform* value) { _meetingLocation = value; }

    /// The root of the built tree; empty before the first frame and for a maid without a job.
    Node* TopNode() const { return topNode.get(); }

    /// Heard on the clock's InformTime: applies, in timetable order, every entry of exactly this time.
    void CheckSchedule(const std::string& currentTime);
    /// Turns her towards her SuspiciousObject while her LookAtTarget flag holds.
    void StartLookAtTarget() override;
    /// Makes her start spot: an empty object "<name>_StaticLocation" where she stands now.
    Transform* InstantiateStaticLocation();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // Fields in declared order (topNode lives in the agent base).
    Ref<WaypointIndicator> offscreenIndicator; ///< found among the children at start; not used here
    std::vector<Schedule_Maid> schedule;       ///< the timetable, in order; set in the level

private:
    MaidScheduleOptions _currentSchedule = MaidScheduleOptions::NONE;
    MaidScheduleOptions _previousSchedule = MaidScheduleOptions::NONE; ///< left at the last cancellation
    MaidJob _maidJob = MaidJob::NONE;                                  ///< set in the level
    Ref<Logger> _logger;                                               ///< optional diagnostics

public:
    Ref<Character> maid;                        ///< her own Teacher component
    Ref<Transform> broomPosition;               ///< where the broom is held; set in the level
    Ref<GameObject> broom;                      ///< taken from the broom pool at the first sweep, kept
    float timer = 0.f;                          ///< the running do node's counter, for whoever inspects her
    std::shared_ptr<MaidCancelNode> cancelNode; ///< run on every activity switch

    Markers JobRoute;      ///< the job spots, chosen at start by job
    Markers CleaningRoute; ///< the cleaning spots, chosen at start by job

private:
    Ref<Transform> _meetingLocation; ///< her start spot (Job_3 only)

public:
    float smoothTime = 0.5f;                    ///< length of one turn towards a suspicious object, seconds
    Quaternion targetRotation = math::Identity; ///< where the current turn ends

protected:
    NodePtr SetupTree() override;

private:
    /// The spot at `index` of a route, or none (reported once at set-up) when the route is too short.
    Transform* Spot(const Markers& route, std::size_t index) const;

    bool looking_ = false; ///< a look-at task is running; one at a time
};

} // namespace hp
