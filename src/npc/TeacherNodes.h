#pragma once
// The teacher's timetable leaves. Each activity branch of TeacherBT's tree is a guard and a sequence of
// allocate, go-to and do:
//
//   MEETING          TeacherAllocateMeetingLocation  TeacherGoToMeetingLocation (1)  TeacherDoMeetingLocation
//   PATROL           TeacherAllocatePatrolRoute      TeacherGoPatrolRoute (1)        TeacherDoPatrolRoute
//   FACULTYROOM      TeacherAllocateFacultyRoom      TeacherGoToFacultyRoom (2)      TeacherDoFacultyRoom
//   CLASSROOM_1 / 2  TeacherAllocateClassroom        TeacherGoToClassroom (2)        TeacherDoClassroom
//   PRINCIPALOFFICE  TeacherAllocatePricipalOffice   TeacherGoToPricipalOffice (2)   TeacherDoPricipalOffice
//
// A go-to node sets the destination on every evaluation and succeeds within its arrival distance (in
// brackets, straight-line over three axes). Do nodes run for as long as the activity lasts.

#include "behaviour_tree/Node.h"
#include "npc/AnimationManager.h"
#include "npc/TeacherBT.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/object/Ref.h"

namespace hp {

// --- guard and cancel ---

/// SUCCESS while the teacher's activity is `currentSchedule`; the answer is also stored as the state.
class TeacherCanScheduleNode : public Node {
public:
    TeacherCanScheduleNode(TeacherBT* teacherAI, TeacherScheduleOptions currentSchedule);
    NodeState Evaluate() override;

private:
    Ref<TeacherBT> teacherAI;
    TeacherScheduleOptions currentSchedule;
};

/// Ends the activity being left: "ActionState" back to 0, so the next do node starts its own animation.
/// Allocated places are kept. Not placed in the tree; the agent calls Cancel on every switch.
class TeacherCancelNode : public Node {
public:
    TeacherCancelNode(TeacherBT* teacherAI, AnimationManager* animationManager);
    void Cancel();
    NodeState Evaluate() override;

private:
    Ref<TeacherBT> teacherAI;
    Ref<AnimationManager> animationManager;
};

// --- allocate ---

/// SUCCESS once the meeting spot exists.
class TeacherAllocateMeetingLocation : public Node {
public:
    explicit TeacherAllocateMeetingLocation(TeacherBT* teacherBT);
    NodeState Evaluate() override;

private:
    Ref<TeacherBT> teacherBT;
};

/// Waits while the school's gym-run route is empty, then takes the teacher's route by its _patrolRoute.
class TeacherAllocatePatrolRoute : public Node {
public:
    explicit TeacherAllocatePatrolRoute(TeacherBT* teacherBT);
    NodeState Evaluate() override;

private:
    Ref<TeacherBT> teacherBT;
};

/// Takes the top desk of the faculty room's stack, once; SUCCESS on the evaluation after. With no desk
/// left the teacher waits.
class TeacherAllocateFacultyRoom : public Node {
public:
    explicit TeacherAllocateFacultyRoom(TeacherBT* teacherAI);
    NodeState Evaluate() override;

private:
    Ref<TeacherBT> teacherAI;
    bool warnedEmpty = false; ///< the empty stack has been reported for this teacher
};

/// Takes the classroom of the activity, once: whichever classroom came first stays the teacher's.
class TeacherAllocateClassroom : public Node {
public:
    explicit TeacherAllocateClassroom(TeacherBT* teacherAI);
    NodeState Evaluate() override;

private:
    Ref<TeacherBT> teacherAI;
};

/// Takes the principal's office, once.
class TeacherAllocatePricipalOffice : public Node {
public:
    explicit TeacherAllocatePricipalOffice(TeacherBT* teacherAI);
    NodeState Evaluate() override;

private:
    Ref<TeacherBT> teacherAI;
};

// --- go to ---

class TeacherGoToMeetingLocation : public Node {
public:
    TeacherGoToMeetingLocation(TeacherBT* teacherBT, NavMeshAgent* agent);
    NodeState Evaluate() override;

private:
    Ref<TeacherBT> teacherBT;
    Ref<NavMeshAgent> agent;
};

/// To the first point of the route.
class TeacherGoPatrolRoute : public Node {
public:
    TeacherGoPatrolRoute(TeacherBT* teacherBT, NavMeshAgent* agent);
    NodeState Evaluate() override;

private:
    Ref<TeacherBT> teacherBT;
    Ref<NavMeshAgent> agent;
};

class TeacherGoToFacultyRoom : public Node {
public:
    TeacherGoToFacultyRoom(TeacherBT* teacherAI, NavMeshAgent* agent);
    NodeState Evaluate() override;

private:
    Ref<TeacherBT> teacherAI;
    Ref<NavMeshAgent> agent;
};

class TeacherGoToClassroom : public Node {
public:
    TeacherGoToClassroom(TeacherBT* teacherAI, NavMeshAgent* agent);
    NodeState Evaluate() override;

private:
    Ref<TeacherBT> teacherAI;
    Ref<NavMeshAgent> agent;
};

class TeacherGoToPricipalOffice : public Node {
public:
    TeacherGoToPricipalOffice(TeacherBT* teacherAI, NavMeshAgent* agent);
    NodeState Evaluate() override;

private:
    Ref<TeacherBT> teacherAI;
    Ref<NavMeshAgent> agent;
};

// --- do ---

/// Walks the route as a loop, heading for the next point once within 5 units of the current one. The
/// point reached belongs to the node, so an interrupted patrol resumes there.
class TeacherDoPatrolRoute : public Node {
public:
    TeacherDoPatrolRoute(TeacherBT* teacherBT, NavMeshAgent* agent, TeacherScheduleOptions currentSchedule);
    NodeState Evaluate() override;
    int CurrentIndex() const { return currentIndex; }

private:
    Ref<TeacherBT> teacherBT;
    Ref<NavMeshAgent> agent;
    TeacherScheduleOptions currentSchedule;
    int currentIndex = 0;
};

/// Talks at the meeting spot, facing its way.
class TeacherDoMeetingLocation : public Node {
public:
    TeacherDoMeetingLocation(TeacherBT* teacherBT, TeacherScheduleOptions currentSchedule,
                             AnimationManager* animationManager);
    NodeState Evaluate() override;

private:
    Ref<TeacherBT> teacherBT;
    TeacherScheduleOptions currentSchedule;
    Ref<AnimationManager> animationManager;
};

/// Types at the desk, facing it.
class TeacherDoFacultyRoom : public Node {
public:
    TeacherDoFacultyRoom(TeacherBT* teacherAI, AnimationManager* animationManager);
    NodeState Evaluate() override;

private:
    Ref<TeacherBT> teacherAI;
    Ref<AnimationManager> animationManager;
};

/// Teaches: "Talk", facing the classroom marker once.
class TeacherDoClassroom : public Node {
public:
    TeacherDoClassroom(TeacherBT* teacherAI, AnimationManager* animationManager);
    NodeState Evaluate() override;

private:
    Ref<TeacherBT> teacherAI;
    Ref<AnimationManager> animationManager;
};

/// Types at the principal's desk, facing it.
class TeacherDoPricipalOffice : public Node {
public:
    TeacherDoPricipalOffice(TeacherBT* teacherAI, AnimationManager* animationManager);
    NodeState Evaluate() override;

private:
    Ref<TeacherBT> teacherAI;
    Ref<AnimationManager> animationManager;
};

} // namespace hp
