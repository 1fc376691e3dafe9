#pragma once
// TeacherBT: a teacher's agent. It holds the teacher's timetable and the places allocated to it, switches
// activity when the clock reaches a timetable entry, and evaluates its tree every 0.5 s: the reactions
// first (decoy, death, crime), then the timetable branch made of the teacher's own allocate / go-to / do
// nodes (TeacherNodes.h). Places are allocated on first use and kept for the day; the meeting spot is
// where the teacher stood on its first frame.

#include "behaviour_tree/Logger.h"
#include "npc/BehaviourTreeAgent.h"
#include "npc/Character.h"
#include "platform/content/FieldCodec.h"
#include "platform/content/Registry.h"
#include "platform/object/Math.h"
#include "platform/object/Ref.h"
#include "platform/object/Transform.h"
#include "platform/packages/WaypointIndicator.h"
#include "platform/time/Task.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hp {

class GameObject;
class TeacherCancelNode;

enum class TeacherScheduleOptions : std::int32_t {
    NONE = 0,
    PATROL = 1,
    CLASSROOM_1 = 2,
    CLASSROOM_2 = 3,
    FACULTYROOM = 4,
    PRINCIPALOFFICE = 5,
    MEETING = 6,
};
HP_ENUM(TeacherScheduleOptions, {"NONE", 0}, {"PATROL", 1}, {"CLASSROOM_1", 2}, {"CLASSROOM_2", 3},
        {"FACULTYROOM", 4}, {"PRINCIPALOFFICE", 5}, {"MEETING", 6});

enum class TeacherPatrolRoute : std::int32_t {
    NONE = 0,
    ROUTE_1 = 1,
    ROUTE_2 = 2,
    ROUTE_3 = 3,
};
HP_ENUM(TeacherPatrolRoute, {"NONE", 0}, {"ROUTE_1", 1}, {"ROUTE_2", 2}, {"ROUTE_3", 3});

/// One timetable entry: `schedule` starts when the clock publishes exactly `time` ("8:30").
struct Schedule_Teacher {
    TeacherScheduleOptions schedule = TeacherScheduleOptions::NONE;
    std::string time;
};

/// {"schedule": "PATROL", "time": "8:00"}
template <> struct FieldCodec<Schedule_Teacher> {
    static void Read(const Json& json, Schedule_Teacher& out, FieldReader& reader);
};

class TeacherBT : public BehaviourTreeAgent {
    HP_COMPONENT(TeacherBT)
public:
    TeacherBT();
    ~TeacherBT() override;

    TeacherScheduleOptions CurrentSchedule() const { return _currentSchedule; }
    void CurrentSchedule(TeacherScheduleOptions value) { _currentSchedule = value; }
    TeacherScheduleOptions PreviousSchedule() const { return _previousSchedule; }
    void PreviousSchedule(TeacherScheduleOptions value) { _previousSchedule = value; }
    TeacherPatrolRoute PatrolRoute() const { return _patrolRoute; }
    Transform* Home() const { return _home.get(); }
    void Home(Transform* value) { _home = value; }
    Transform* Classroom() const { return _classroom.get(); }
    void Classroom(Transform* value) { _classroom = value; }
    Transform* FacultyRoom() const { return _facultyRoom.get(); }
    void FacultyRoom(Transform* value) { _facultyRoom = value; }
    Transform* PrincipalOffice() const { return _principalOffice.get(); }
    void PrincipalOffice(Transform* value) { _principalOffice = value; }
    /// The allocated patrol route; empty until allocated.
    const std::vector<Ref<Transform>>& PatrolRouteLocation() const { return _patrolRouteLocation; }
    void PatrolRouteLocation(std::vector<Ref<Transform>> value) { _patrolRouteLocation = std::move(value); }
    Transform* MeetingLocation() const { return _meetingLocation.get(); }
    void MeetingLocation(Transform* value) { _meetingLocation = value; }

    /// The root of the built tree; empty before the first frame.
    Node* TopNode() const { return topNode.get(); }

    /// Heard on the clock's InformTime: applies, in timetable order, every entry of exactly this time.
    void CheckSchedule(const std::string& currentTime);
    /// Turns the teacher towards its SuspiciousObject while its LookAtTarget flag holds.
    void StartLookAtTarget() override;
    /// Makes the meeting spot: an empty object "<name>_StaticLocation" where the teacher stands now.
    Transform* InstantiateStaticLocation();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // Fields in declared order (topNode lives in the agent base).
    Ref<WaypointIndicator> offscreenIndicator; ///< found among the children at start; not used here
    std::vector<Schedule_Teacher> schedule;    ///< the timetable, in order; set in the level

private:
    TeacherScheduleOptions _currentSchedule = TeacherScheduleOptions::NONE;
    TeacherScheduleOptions _previousSchedule = TeacherScheduleOptions::NONE; ///< left at the last cancel
    TeacherPatrolRoute _patrolRoute = TeacherPatrolRoute::NONE;              ///< set in the level
    Ref<Logger> _logger;                                                     ///< optional diagnostics

public:
    Ref<Character> teacher;                        ///< the teacher's own Teacher component
    std::shared_ptr<TeacherCancelNode> cancelNode; ///< run on every activity switch

private:
    Ref<Transform> _home;                             ///< the school's exit; not used by the tree
    Ref<Transform> _classroom;                        ///< once set it stays set
    Ref<Transform> _facultyRoom;                      ///< the desk taken for good
    Ref<Transform> _principalOffice;                  ///< once allocated
    std::vector<Ref<Transform>> _patrolRouteLocation; ///< the allocated route; empty (none) until then
    Ref<Transform> _meetingLocation;                  ///< where the teacher stood on its first frame

public:
    float smoothTime = 0.5f;                    ///< length of one turn towards a suspicious object, seconds
    Quaternion targetRotation = math::Identity; ///< where the current turn ends

protected:
    NodePtr SetupTree() override;

private:
    bool looking_ = false; ///< a look-at task is running; one per teacher at a time
};

namespace detail {
/// The staff's look at a suspicious object: every frame while `who` looks and lives, aim `targetRotation`
/// along the flat direction to the agent's SuspiciousObject and turn, one turn of `smoothTime` at a time.
/// Clears `looking` when it ends.
Task LookAtSuspiciousObject(BehaviourTreeAgent& self, Ref<Character> who, const float& smoothTime,
                            Quaternion& targetRotation, bool& looking);
} // namespace detail

} // namespace hp
