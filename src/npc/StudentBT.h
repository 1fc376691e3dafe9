#pragma once
// The students' agents. StudentBT is the agent of every student: it hears the clock, remembers what its
// sight found suspicious and turns the student to look at it. RegularStudentBT follows a timetable: each
// (activity, time text) entry changes the activity when the clock announces that time, the activity left
// is cleaned up (RegularStudentCancelNode) and the tree switches to the new activity's branch, which
// takes a place, walks there and does the activity until the timetable moves on. Reactions to decoys
// and crimes and the death branch sit above the timetable in the same tree and take precedence.
//
// SenpaiBT and TargetBT are regular students whose meeting place is where they stood when the level
// began.

#include "npc/BehaviourTreeAgent.h"
#include "npc/Student.h"
#include "platform/content/FieldCodec.h"
#include "platform/object/Math.h"
#include "platform/object/Ref.h"
#include "platform/object/Transform.h"
#include "platform/time/Task.h"

#include <memory>
#include <string>
#include <vector>

namespace hp {

class RegularStudentCancelNode;

/// The activity of a timetable entry.
enum class RegularStudentScheduleOptions : int {
    NONE = 0,
    CLASSROOM = 1,
    SOCIALIZE = 2,
    HOME = 3,
    CLEANING = 4,
    TOILET = 5,
    REST = 6,
    COOCKINGCLUB = 7,
    COMPUTERCLUB = 8,
    ARTCLUB = 9,
    LIBRARY = 10,
    GARDENINGCLUB = 11,
    LOCKER = 12,
    CAFETERIA = 13,
    GYMLOCKER = 14,
    GYMRUNNING = 15,
    GYMEXERCISE = 16,
    MEETING = 17,
    STATICARTCLUB = 18,
    STATICCOOCKINGCLUB = 19,
    STATICSOCIALIZE = 20,
};

/// A student's class: where it sits in lessons and which cleaning spots it uses.
enum class Classroom : int {
    NONE = 0,
    CLASSROOM_1_1 = 1,
    CLASSROOM_2_1 = 2,
};

/// One timetable entry: the activity that starts when the clock announces `time` ("8:30").
struct Schedule_Classroom {
    RegularStudentScheduleOptions schedule = RegularStudentScheduleOptions::NONE;
    std::string time;
};

/// Written { "schedule": "CLASSROOM", "time": "8:30" }; any other key is a content error.
template <> struct FieldCodec<Schedule_Classroom> {
    static void Read(const Json& json, Schedule_Classroom& out, FieldReader& reader);
};

class StudentBT : public BehaviourTreeAgent {
    HP_COMPONENT(StudentBT)
public:
    /// What the timetable does at a new clock minute; nothing for a student without one.
    virtual void CheckSchedule(const std::string& currentTime) {}
    /// Turns the student towards its SuspiciousObject every frame while it looks at it and is alive, one
    /// turn of smoothTime at a time. A call while the look runs changes nothing: the look follows the object.
    void StartLookAtTarget() override;

    Transform* Home() const { return _home.get(); }

    void OnEnable() override;
    void OnDisable() override;
    /// Fetches the student and the school's exit, then the agent's own first frame (tree, tasks).
    void Start() override;

    // Fields in declared order.
protected:
    Ref<Student> student; ///< the object's own

private:
    Ref<Transform> _home; ///< the school's exit, read on the first frame

public:
    float smoothTime = 0.5f;                   ///< duration of one smooth turn, seconds of game time
    Quaternion targetRotation{math::Identity}; ///< where the look-at turn is heading

private:
    bool looking_ = false; ///< a look task is running; one per student at a time
};

class RegularStudentBT : public StudentBT {
    HP_COMPONENT(RegularStudentBT)
public:
    using Opt = RegularStudentScheduleOptions;

    /// At a clock minute that matches entries (in list order): the activity left is cleaned up and the
    /// entry's activity becomes the current one; the last matching entry wins.
    void CheckSchedule(const std::string& currentTime) override;
    /// Moves on to the entry after the one that last changed the activity (locker, gym locker and toilet
    /// end so). The index stays, so a second call before the next change picks the same entry again.
    void NextSchedule();
    /// A new empty object named after the student + "_StaticLocation", where the student stands now.
    GameObject* InstantiateStaticLocation();

    Opt CurrentSchedule() const { return _currentSchedule; }
    void CurrentSchedule(Opt value) { _currentSchedule = value; }
    Opt PreviousSchedule() const { return _previousSchedule; }
    void PreviousSchedule(Opt value) { _previousSchedule = value; }
    hp::Classroom Classroom() const { return _classroom; }
    void Classroom(hp::Classroom value) { _classroom = value; } ///< for levels made in code

    // --- the places held, one per kind; none until taken ---
    Transform* CleaningLocation() const { return _cleaningLocation.get(); }
    void CleaningLocation(Transform* t) { _cleaningLocation = t; }
    Transform* ClassroomLocation() const { return _classroomLocation.get(); }
    void ClassroomLocation(Transform* t) { _classroomLocation = t; }
    Transform* Locker() const { return _locker.get(); }
    void Locker(Transform* t) { _locker = t; }
    Transform* ToiletCabin() const { return _toiletCabin.get(); }
    void ToiletCabin(Transform* t) { _toiletCabin = t; }
    Transform* ToiletSink() const { return _toiletSink.get(); }
    void ToiletSink(Transform* t) { _toiletSink = t; }
    Transform* SocialiseLocation() const { return _socialiseLocation.get(); }
    void SocialiseLocation(Transform* t) { _socialiseLocation = t; }
    Transform* RestLocation() const { return _restLocation.get(); }
    void RestLocation(Transform* t) { _restLocation = t; }
    Transform* CafeteriaSeat() const { return _cafeteriaSeat.get(); }
    void CafeteriaSeat(Transform* t) { _cafeteriaSeat = t; }
    Transform* GymLocker() const { return _gymLocker.get(); }
    void GymLocker(Transform* t) { _gymLocker = t; }
    Transform* GymExerciseLocation() const { return _gymExerciseLocation.get(); }
    void GymExerciseLocation(Transform* t) { _gymExerciseLocation = t; }
    Transform* ComputerClub() const { return _computerClub.get(); }
    void ComputerClub(Transform* t) { _computerClub = t; }
    Transform* CoockingClub() const { return _coockingClub.get(); }
    void CoockingClub(Transform* t) { _coockingClub = t; }
    Transform* GardeningClub() const { return _gardeningClub.get(); }
    void GardeningClub(Transform* t) { _gardeningClub = t; }
    Transform* ArtClub() const { return _artClub.get(); }
    void ArtClub(Transform* t) { _artClub = t; }
    Transform* Library() const { return _library.get(); }
    void Library(Transform* t) { _library = t; }
    Transform* MeetingLocation() const { return _meetingLocation.get(); }
    void MeetingLocation(Transform* t) { _meetingLocation = t; }
    const std::vector<Ref<Transform>>& GymRunRoute() const { return _gymRunRoute; }
    void GymRunRoute(std::vector<Ref<Transform>> route) { _gymRunRoute = std::move(route); }
    /// Where the running starts: the route's first marker; none before the route is taken.
    Transform* GymRunStart() const { return _gymRunRoute.empty() ? nullptr : _gymRunRoute.front().get(); }

    // Fields in declared order.
    Ref<Transform> broomPosition;             ///< hand attachment point for the broom; set in the level
    Ref<GameObject> broom;                    ///< taken from the broom pool at the first cleaning
    Ref<Transform> foodPosition;              ///< hand attachment point for food; set in the level
    Ref<GameObject> food;                     ///< taken from the food pool at the first meal
    std::vector<Schedule_Classroom> schedule; ///< the timetable, searched in list order; set in the level

private:
    Opt _currentSchedule = Opt::NONE;
    Opt _previousSchedule = Opt::NONE;
    hp::Classroom _classroom = hp::Classroom::NONE; ///< set in the level

public:
    int currentScheduleIndex = 0; ///< entry that last changed the activity

private:
    Ref<Transform> _cleaningLocation, _classroomLocation, _locker, _toiletCabin, _toiletSink,
        _socialiseLocation, _restLocation, _cafeteriaSeat, _gymLocker, _gymExerciseLocation, _computerClub,
        _coockingClub, _gardeningClub, _artClub, _library, _meetingLocation;
    std::vector<Ref<Transform>> _gymRunRoute;

public:
    /// The one cancel node, shared by the tree's locker, toilet and gym-locker branches and CheckSchedule.
    std::shared_ptr<RegularStudentCancelNode> cancelNode;

    /// The root of the tree, for those who inspect it (tests, debugging).
    const NodePtr& TopNode() const { return topNode; }

protected:
    NodePtr SetupTree() override;
};

/// Meets where it stood when the level began.
class SenpaiBT : public RegularStudentBT {
    HP_COMPONENT(SenpaiBT)
public:
    void Start() override;
};

/// Meets where it stood when the level began.
class TargetBT : public RegularStudentBT {
    HP_COMPONENT(TargetBT)
public:
    void Start() override;
};

} // namespace hp
