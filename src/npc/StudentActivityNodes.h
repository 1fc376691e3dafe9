#pragma once
// The leaves of a regular student's timetable branches. Almost every activity is three nodes in a row:
//
//   allocation  gives the student a place of the activity's kind (from the school's stacks, or made
//               where it stands) and keeps it for the day; RUNNING while it finds none;
//   go-to       walks there, setting the destination on every evaluation; SUCCESS within 1.0;
//   do          plays the activity's animation once ("ActionState" 1), keeps facing the place's way and
//               answers RUNNING for as long as the activity is current.
//
// Locker, gym locker and toilet instead end by themselves after a short countdown and move the timetable
// on (NextSchedule); gym running loops a route; going home takes the student out of the level.
// Countdowns subtract per evaluation, not per second: with the tree's rhythm the wait depends on the frame
// time of the evaluating frame.

#include "behaviour_tree/Node.h"
#include "npc/AnimationManager.h"
#include "npc/StudentBT.h"
#include "npc/StudentLocationsManager.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/object/Ref.h"

#include <string>

namespace hp {

// --- what the family shares ---

/// Reads one of the places a student holds.
using PlaceGet = Transform* (RegularStudentBT::*)() const;
/// Stores one of the places a student holds.
using PlaceSet = void (RegularStudentBT::*)(Transform*);
/// The stack a student takes a place of a kind from; null when none is meant for it.
using StackChoice = MarkerStack* (*)(StudentLocationsManager&, const RegularStudentBT&);

/// Takes the top marker of the kind's stack unless the student already holds one. Most kinds take
/// without a test (the level provides enough markers); `onlyWhenStocked` waits instead.
class StackAllocationNode : public Node {
public:
    NodeState Evaluate() override;

protected:
    StackAllocationNode(RegularStudentBT* student, PlaceGet get, PlaceSet set, StackChoice choose,
                        bool onlyWhenStocked = false);

    Ref<RegularStudentBT> student;

private:
    PlaceGet get;
    PlaceSet set;
    StackChoice choose;
    bool onlyWhenStocked;
};

/// Unless the student holds a place of the kind, makes one where it stands.
class StaticAllocationNode : public Node {
public:
    NodeState Evaluate() override;

protected:
    StaticAllocationNode(RegularStudentBT* student, PlaceGet get, PlaceSet set);

    Ref<RegularStudentBT> student;

private:
    PlaceGet get;
    PlaceSet set;
};

/// Walks to the held place; SUCCESS once within `reach` (measured before this evaluation's walk).
class GoToPlaceNode : public Node {
public:
    NodeState Evaluate() override;

protected:
    GoToPlaceNode(RegularStudentBT* student, NavMeshAgent* agent, PlaceGet get);

    Ref<RegularStudentBT> student;
    Ref<NavMeshAgent> agent;

private:
    PlaceGet get;
    float reach = 1.f; ///< metres, three-dimensional
};

/// The extra animator parameter an activity draws when it starts.
enum class ActivityPose { NONE, SIT_TYPE, EXERCISE_TYPE };

/// Plays the activity's state once and keeps the student facing the place while the activity lasts.
class DoActivityNode : public Node {
public:
    NodeState Evaluate() override;

protected:
    DoActivityNode(RegularStudentBT* student, AnimationManager* animationManager,
                   RegularStudentScheduleOptions currentSchedule, PlaceGet get, const char* state,
                   ActivityPose pose = ActivityPose::NONE);

    Ref<RegularStudentBT> student;
    Ref<AnimationManager> animationManager;
    RegularStudentScheduleOptions currentSchedule;

private:
    PlaceGet get;
    const char* state;
    ActivityPose pose;
};

/// A do node with a prop in hand: takes one from its pool the first time and keeps it for the day.
class PropDoActivityNode : public DoActivityNode {
public:
    NodeState Evaluate() override;

protected:
    using PropField = Ref<GameObject> RegularStudentBT::*;
    PropDoActivityNode(RegularStudentBT* student, AnimationManager* animationManager,
                       RegularStudentScheduleOptions currentSchedule, PlaceGet get, const char* state,
                       Transform* attachment, PropField prop, GameObject* (*take)(),
                       const Vector3& localPosition, const Vector3& localEuler);

private:
    Ref<Transform> attachment;
    PropField prop;
    GameObject* (*take)();
    Vector3 localPosition, localEuler;
};

/// A short stop at a locker: "ArtClub" while the counter runs down, then the timetable moves on.
class CountdownDoNode : public Node {
public:
    NodeState Evaluate() override;

    float WaitCounter = 0.25f; ///< runs down by 2 x frame time per evaluation

protected:
    CountdownDoNode(RegularStudentBT* student, AnimationManager* animationManager, PlaceGet get);

    Ref<RegularStudentBT> student;
    Ref<AnimationManager> animationManager;

private:
    PlaceGet get;
};

// --- allocation nodes ---

class RegularStudentsAllocateLocker final : public StackAllocationNode {
public:
    explicit RegularStudentsAllocateLocker(RegularStudentBT* student);
};
class RegularStudentAllocateRest final : public StackAllocationNode {
public:
    explicit RegularStudentAllocateRest(RegularStudentBT* student);
};
class RegularStudentAllocateCafeteria final : public StackAllocationNode {
public:
    explicit RegularStudentAllocateCafeteria(RegularStudentBT* student);
};
/// From the seats of the student's own classroom; a student of no classroom never gets one.
class RegularStudentAllocateClassroomLocation final : public StackAllocationNode {
public:
    explicit RegularStudentAllocateClassroomLocation(RegularStudentBT* student);
};
class RegularStudentAllocateSocialize final : public StackAllocationNode {
public:
    explicit RegularStudentAllocateSocialize(RegularStudentBT* student);
};
/// From the cleaning spots of the student's own classroom; a student of no classroom never gets one.
class RegularStudentsAllocateCleaning final : public StackAllocationNode {
public:
    explicit RegularStudentsAllocateCleaning(RegularStudentBT* student);
};
class RegularStudentAllocateCoockingClub final : public StackAllocationNode {
public:
    explicit RegularStudentAllocateCoockingClub(RegularStudentBT* student);
};
class RegularStudentAllocateGardeningClub final : public StackAllocationNode {
public:
    explicit RegularStudentAllocateGardeningClub(RegularStudentBT* student);
};
class RegularStudentAllocateArtClub final : public StackAllocationNode {
public:
    explicit RegularStudentAllocateArtClub(RegularStudentBT* student);
};
class RegularStudentAllocateComputerClub final : public StackAllocationNode {
public:
    explicit RegularStudentAllocateComputerClub(RegularStudentBT* student);
};
class RegularStudentAllocateLibrary final : public StackAllocationNode {
public:
    explicit RegularStudentAllocateLibrary(RegularStudentBT* student);
};
/// From the gym lockers of the student's gender.
class RegularStudentsAllocateGymLocker final : public StackAllocationNode {
public:
    explicit RegularStudentsAllocateGymLocker(RegularStudentBT* student);
};
/// Waits (RUNNING) while no exercise place is free.
class RegularStudentAllocateGymExercise final : public StackAllocationNode {
public:
    explicit RegularStudentAllocateGymExercise(RegularStudentBT* student);
};

/// The art-club place, made where the student stands unless it already has one.
class RegularStudentAllocateStaticArtClub final : public StaticAllocationNode {
public:
    explicit RegularStudentAllocateStaticArtClub(RegularStudentBT* student);
};
class RegularStudentAllocateStaticCoockingClub final : public StaticAllocationNode {
public:
    explicit RegularStudentAllocateStaticCoockingClub(RegularStudentBT* student);
};
class RegularStudentAllocateStaticSocialize final : public StaticAllocationNode {
public:
    explicit RegularStudentAllocateStaticSocialize(RegularStudentBT* student);
};

/// Takes nothing: SUCCESS once the student has a meeting place.
class RegularStudentAllocateMeetingLocation final : public Node {
public:
    explicit RegularStudentAllocateMeetingLocation(RegularStudentBT* student);
    NodeState Evaluate() override;

private:
    Ref<RegularStudentBT> student;
};

/// Takes the shared running route once it has markers.
class RegularStudentAllocateGymRun final : public Node {
public:
    explicit RegularStudentAllocateGymRun(RegularStudentBT* student);
    NodeState Evaluate() override;

private:
    Ref<RegularStudentBT> student;
};

// --- go-to nodes (within 1.0) ---

#define HP_STUDENT_GO_TO(Name)                                                                               \
    class Name final : public GoToPlaceNode {                                                                \
    public:                                                                                                  \
        Name(RegularStudentBT* student, NavMeshAgent* agent);                                                \
    }
HP_STUDENT_GO_TO(RegularStudentsGoToLocker);
HP_STUDENT_GO_TO(RegularStudentGoToRest);
HP_STUDENT_GO_TO(RegularStudentGoToCafeteria);
HP_STUDENT_GO_TO(RegularStudentGoToClassroom);
HP_STUDENT_GO_TO(RegularStudentGoSocialize);
HP_STUDENT_GO_TO(RegularStudentsGoToCleaning);
HP_STUDENT_GO_TO(RegularStudentGoToCoockingClub);
HP_STUDENT_GO_TO(RegularStudentGoToGardeningClub);
HP_STUDENT_GO_TO(RegularStudentGoToArtClub);
HP_STUDENT_GO_TO(RegularStudentGoToComputerClub);
HP_STUDENT_GO_TO(RegularStudentGoToLibrary);
HP_STUDENT_GO_TO(RegularStudentsGoToGymLocker);
HP_STUDENT_GO_TO(RegularStudentGoToGymExercise);
HP_STUDENT_GO_TO(RegularStudentGoToMeetingLocation);
/// To the first marker of the running route.
HP_STUDENT_GO_TO(RegularStudentsGoToGymRun);
#undef HP_STUDENT_GO_TO

// --- do nodes ---

#define HP_STUDENT_DO(Name)                                                                                  \
    class Name final : public DoActivityNode {                                                               \
    public:                                                                                                  \
        Name(RegularStudentBT* student, AnimationManager* animationManager,                                  \
             RegularStudentScheduleOptions currentSchedule);                                                 \
    }
HP_STUDENT_DO(RegularStudentDoRest);            // "Sit", "SitType"
HP_STUDENT_DO(RegularStudentDoClassroom);       // "Sit", "SitType"
HP_STUDENT_DO(RegularStudentDoSocialize);       // "Talk"
HP_STUDENT_DO(RegularStudentDoCoockingClub);    // "ImitateActivity"
HP_STUDENT_DO(RegularStudentDoGardeningClub);   // "Gardening"
HP_STUDENT_DO(RegularStudentDoArtClub);         // "ArtClub"
HP_STUDENT_DO(RegularStudentDoComputerClub);    // "SitTyping"
HP_STUDENT_DO(RegularStudentDoLibrary);         // "Sit", "SitType"
HP_STUDENT_DO(RegularStudentDoGymExercise);     // "Exercise", "ExerciseType"
HP_STUDENT_DO(RegularStudentDoMeetingLocation); // "Talk"
#undef HP_STUDENT_DO

/// "EatingLoop" with food in hand.
class RegularStudentDoCafeteria final : public PropDoActivityNode {
public:
    RegularStudentDoCafeteria(RegularStudentBT* student, AnimationManager* animationManager,
                              RegularStudentScheduleOptions currentSchedule, Transform* foodPosition);
};
/// "Cleaning" with a broom in hand.
class RegularStudentsDoCleaning final : public PropDoActivityNode {
public:
    RegularStudentsDoCleaning(RegularStudentBT* student, AnimationManager* animationManager,
                              RegularStudentScheduleOptions currentSchedule, Transform* broomPosition);
};

class RegularStudentsDoLocker final : public CountdownDoNode {
public:
    RegularStudentsDoLocker(RegularStudentBT* student, AnimationManager* animationManager);
};
class RegularStudentsDoGymLocker final : public CountdownDoNode {
public:
    RegularStudentsDoGymLocker(RegularStudentBT* student, AnimationManager* animationManager);
};

/// Runs the route in a loop, sent on to the next marker once within 5.0 of the one aimed at.
class RegularStudentDoGymRun final : public Node {
public:
    RegularStudentDoGymRun(RegularStudentBT* student, NavMeshAgent* agent);
    NodeState Evaluate() override;

    int currentIndex = 0; ///< route marker aimed at; kept when the activity is left

private:
    Ref<RegularStudentBT> student;
    Ref<NavMeshAgent> agent;
};

// --- the toilet: cabin, then sink, then the timetable moves on ---

/// A cabin of the student's gender, taken on every evaluation; FAILURE when none is free.
class RegularStudentAllocateToiletCabinNode final : public Node {
public:
    RegularStudentAllocateToiletCabinNode(RegularStudentBT* student, NavMeshAgent* agent);
    NodeState Evaluate() override;

private:
    Ref<RegularStudentBT> student;
    Ref<NavMeshAgent> agent;
};

/// Walks to the cabin, sits there while the counter runs down (5 x frame time per evaluation), stands up.
class RegularStudentGoToToiletCabinNode final : public Node {
public:
    RegularStudentGoToToiletCabinNode(RegularStudentBT* student, NavMeshAgent* agent,
                                      AnimationManager* animationManager);
    NodeState Evaluate() override;

    float WaitCounter = 0.25f;

private:
    Ref<RegularStudentBT> student;
    Ref<NavMeshAgent> agent;
    Ref<AnimationManager> animationManager;
};

/// A sink of the student's gender; the student waits at the cabin (RUNNING) until one is free.
class RegularStudentAllocateToiletSinkNode final : public Node {
public:
    explicit RegularStudentAllocateToiletSinkNode(RegularStudentBT* student);
    NodeState Evaluate() override;

private:
    Ref<RegularStudentBT> student;
};

/// Walks to the sink, washes while the counter runs down, then the timetable moves on.
class RegularStudentGoToToiletSinkNode final : public Node {
public:
    RegularStudentGoToToiletSinkNode(RegularStudentBT* student, NavMeshAgent* agent,
                                     AnimationManager* animationManager);
    NodeState Evaluate() override;

    float WaitCounter = 0.25f;

private:
    Ref<RegularStudentBT> student;
    Ref<NavMeshAgent> agent;
    Ref<AnimationManager> animationManager;
};

// --- home ---

/// Walks to the school's exit and takes the student out of the level within 2.0 of it.
class RegularStudentGoHome final : public Node {
public:
    RegularStudentGoHome(RegularStudentBT* student, NavMeshAgent* agent);
    NodeState Evaluate() override;

private:
    Ref<RegularStudentBT> student;
    Ref<NavMeshAgent> agent;
    Ref<GameObject> home; ///< fetched on the first evaluation
    bool homeFetched = false;
};

} // namespace hp
