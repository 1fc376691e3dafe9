/*
 * Carries out a teacher's activities in steps that pass their results through TeacherBT: an
 * allocate node stores a place there, a go-to node steers the agent to it, and a do node acts on
 * arrival. Whatever is missing is answered with RUNNING, so a chain waits and tries again; only
 * the guard answers FAILURE. The animation value "ActionState" is shared as well: do nodes that
 * play an animation raise it to 1 and the cancel node puts it back to 0, so each visit starts its
 * animation once.
 */
#include "npc/TeacherNodes.h"

#include "npc/StudentLocationsManager.h"
#include "npc/TeacherLocationsManager.h"
#include "platform/app/Log.h"

namespace hp {

namespace {

/// Walks to `marker`: the destination is set on every evaluation, SUCCESS once within `arrival`.
NodeState GoTo(NavMeshAgent* agent, Transform* marker, float arrival) {
    // RUNNING rather than FAILURE, so the walk begins on a later evaluation if the marker turns
    // up.
    if (!agent || !marker) return NodeState::RUNNING;
    agent->SetDestination(marker->position());
    // The distance includes height: a marker 2 along and 1.5 up is 2.5 away and does not count as
    // reached with an arrival of 2.
    return math::Distance(marker->position(), agent->transform().position()) <= arrival ? NodeState::SUCCESS
                                                                                        : NodeState::RUNNING;
}

/// Sits down to type at `desk` (the faculty room's and the principal's), facing it on every evaluation.
NodeState TypeAt(TeacherBT* teacher, AnimationManager* anim, Transform* desk) {
    if (!teacher) return NodeState::RUNNING;
    // 0 means that no activity animation has been started. Without this test the sitting animation
    // would start over on every evaluation.
    if (anim && anim->GetAnimInt("ActionState") == 0) {
        anim->PlayAnim("SitTyping");
        anim->SetAnimInt("ActionState", 1);
    }
    if (desk) teacher->StartEqualizeFacingDir(desk);
    // Typing has no end of its own; it lasts until the timetable moves on and the branch's guard
    // fails.
    return NodeState::RUNNING;
}

} // namespace

// --- guard and cancel ---

TeacherCanScheduleNode::TeacherCanScheduleNode(TeacherBT* teacherAI_, TeacherScheduleOptions currentSchedule_)
    : teacherAI(teacherAI_), currentSchedule(currentSchedule_) {}

NodeState TeacherCanScheduleNode::Evaluate() {
    // A teacher that is gone fails the guard instead of being read.
    _nodeState = teacherAI && teacherAI->CurrentSchedule() == currentSchedule ? NodeState::SUCCESS
                                                                              : NodeState::FAILURE;
    return _nodeState;
}

TeacherCancelNode::TeacherCancelNode(TeacherBT* teacherAI_, AnimationManager* animationManager_)
    : teacherAI(teacherAI_), animationManager(animationManager_) {}

void TeacherCancelNode::Cancel() {
    // Comes before the teacher test so that it always happens; the 0 is also what allows the next
    // do node to start its animation.
    if (animationManager) animationManager->SetAnimInt("ActionState", 0);
    if (!teacherAI) return;
    // The agent has just recorded the activity being left.
    switch (teacherAI->PreviousSchedule()) {
    // These cases only log. The desk, classroom and office stay with the teacher, so a later visit
    // finds its place already allocated.
    case TeacherScheduleOptions::FACULTYROOM:
        Log::Info("CancelFACULTYROOM");
        break;
    case TeacherScheduleOptions::CLASSROOM_1:
    case TeacherScheduleOptions::CLASSROOM_2:
        Log::Info("CancelCLASSROOM");
        break;
    case TeacherScheduleOptions::PRINCIPALOFFICE:
        Log::Info("CancelPRINCIPALOFFICE");
        break;
    default:
        break;
    }
}

NodeState TeacherCancelNode::Evaluate() {
    Cancel();
    // SUCCESS lets a sequence carry on past this node, whereas the student's cancel node answers
    // RUNNING and holds its branch.
    return NodeState::SUCCESS;
}

// --- allocate ---

TeacherAllocateMeetingLocation::TeacherAllocateMeetingLocation(TeacherBT* teacherBT_)
    : teacherBT(teacherBT_) {}

NodeState TeacherAllocateMeetingLocation::Evaluate() {
    // Nothing is allocated here: TeacherBT::Start makes the spot, and this node only waits for it.
    return teacherBT && teacherBT->MeetingLocation() ? NodeState::SUCCESS : NodeState::RUNNING;
}

TeacherAllocatePatrolRoute::TeacherAllocatePatrolRoute(TeacherBT* teacherBT_) : teacherBT(teacherBT_) {}

NodeState TeacherAllocatePatrolRoute::Evaluate() {
    if (!teacherBT) return NodeState::RUNNING;
    // Teachers patrol only once the school's gym-run route is in place.
    StudentLocationsManager* students = StudentLocationsManager::Instance();
    if (!students || students->gymRunRoute.empty()) return NodeState::RUNNING;
    TeacherLocationsManager* places = TeacherLocationsManager::Instance();
    if (places) {
        switch (teacherBT->PatrolRoute()) {
        case TeacherPatrolRoute::ROUTE_1:
            // The setter takes its vector by value, so the teacher walks its own copy of the list.
            // The copy is made again each time this node is evaluated.
            teacherBT->PatrolRouteLocation(places->TeacherRoute_1());
            break;
        case TeacherPatrolRoute::ROUTE_2:
            teacherBT->PatrolRouteLocation(places->TeacherRoute_2());
            break;
        case TeacherPatrolRoute::ROUTE_3:
            teacherBT->PatrolRouteLocation(places->TeacherRoute_3());
            break;
        case TeacherPatrolRoute::NONE:
            break;
        }
    }
    // A route without points counts as none: there is nowhere to walk.
    return teacherBT->PatrolRouteLocation().empty() ? NodeState::RUNNING : NodeState::SUCCESS;
}

TeacherAllocateFacultyRoom::TeacherAllocateFacultyRoom(TeacherBT* teacherAI_) : teacherAI(teacherAI_) {}

NodeState TeacherAllocateFacultyRoom::Evaluate() {
    if (!teacherAI) return NodeState::RUNNING;
    // A teacher who has a desk never reaches the Pop below, so repeated visits do not use up
    // further desks.
    if (teacherAI->FacultyRoom()) return NodeState::SUCCESS;
    TeacherLocationsManager* places = TeacherLocationsManager::Instance();
    if (!places) return NodeState::RUNNING;
    // With every desk taken the teacher waits where it is; the stack says so once for this teacher.
    MarkerStack& desks = places->teacherFacultyRoom_Stack;
    // The first evaluation that finds the stack empty still goes on to Pop, which gives the stack
    // its chance to warn; later ones return before it. A desk pushed afterwards can still be
    // taken, since warnedEmpty counts only while the stack is empty.
    if (desks.empty()) {
        if (warnedEmpty) return NodeState::RUNNING;
        warnedEmpty = true;
    }
    teacherAI->FacultyRoom(desks.Pop());
    // RUNNING even when a desk was just taken: the test at the top answers SUCCESS on the next
    // evaluation, and the walk starts then. The classroom and office nodes work the same way.
    return NodeState::RUNNING;
}

TeacherAllocateClassroom::TeacherAllocateClassroom(TeacherBT* teacherAI_) : teacherAI(teacherAI_) {}

NodeState TeacherAllocateClassroom::Evaluate() {
    if (!teacherAI) return NodeState::RUNNING;
    if (teacherAI->Classroom()) return NodeState::SUCCESS;
    if (TeacherLocationsManager* places = TeacherLocationsManager::Instance()) {
        // The activity is read from the teacher, not given to the constructor, which lets one node
        // type serve both classroom branches. In any other activity nothing is stored.
        if (teacherAI->CurrentSchedule() == TeacherScheduleOptions::CLASSROOM_1)
            teacherAI->Classroom(places->Classroom_1());
        else if (teacherAI->CurrentSchedule() == TeacherScheduleOptions::CLASSROOM_2)
            teacherAI->Classroom(places->Classroom_2());
    }
    return NodeState::RUNNING;
}

TeacherAllocatePricipalOffice::TeacherAllocatePricipalOffice(TeacherBT* teacherAI_) : teacherAI(teacherAI_) {}

NodeState TeacherAllocatePricipalOffice::Evaluate() {
    if (!teacherAI) return NodeState::RUNNING;
    if (teacherAI->PrincipalOffice()) return NodeState::SUCCESS;
    // The office is shared, so it is read and not used up. If the level has none, null is stored
    // and the next evaluation asks again.
    if (TeacherLocationsManager* places = TeacherLocationsManager::Instance())
        teacherAI->PrincipalOffice(places->PrincipalOffice());
    return NodeState::RUNNING;
}

// --- go to ---

TeacherGoToMeetingLocation::TeacherGoToMeetingLocation(TeacherBT* teacherBT_, NavMeshAgent* agent_)
    : teacherBT(teacherBT_), agent(agent_) {}

NodeState TeacherGoToMeetingLocation::Evaluate() {
    // The arrival distance is 1 here and 2 for the desk, classroom and office, so the teacher
    // comes closer to its meeting spot.
    return GoTo(agent.get(), teacherBT ? teacherBT->MeetingLocation() : nullptr, 1.f);
}

TeacherGoPatrolRoute::TeacherGoPatrolRoute(TeacherBT* teacherBT_, NavMeshAgent* agent_)
    : teacherBT(teacherBT_), agent(agent_) {}

NodeState TeacherGoPatrolRoute::Evaluate() {
    // Has to come before front(), which is undefined on an empty vector.
    if (!teacherBT || teacherBT->PatrolRouteLocation().empty()) return NodeState::RUNNING;
    // Only the first point is walked to here; TeacherDoPatrolRoute takes over from there with an
    // index of its own.
    return GoTo(agent.get(), teacherBT->PatrolRouteLocation().front().get(), 1.f);
}

TeacherGoToFacultyRoom::TeacherGoToFacultyRoom(TeacherBT* teacherAI_, NavMeshAgent* agent_)
    : teacherAI(teacherAI_), agent(agent_) {}

NodeState TeacherGoToFacultyRoom::Evaluate() {
    return GoTo(agent.get(), teacherAI ? teacherAI->FacultyRoom() : nullptr, 2.f);
}

TeacherGoToClassroom::TeacherGoToClassroom(TeacherBT* teacherAI_, NavMeshAgent* agent_)
    : teacherAI(teacherAI_), agent(agent_) {}

NodeState TeacherGoToClassroom::Evaluate() {
    return GoTo(agent.get(), teacherAI ? teacherAI->Classroom() : nullptr, 2.f);
}

TeacherGoToPricipalOffice::TeacherGoToPricipalOffice(TeacherBT* teacherAI_, NavMeshAgent* agent_)
    : teacherAI(teacherAI_), agent(agent_) {}

NodeState TeacherGoToPricipalOffice::Evaluate() {
    return GoTo(agent.get(), teacherAI ? teacherAI->PrincipalOffice() : nullptr, 2.f);
}

// --- do ---

TeacherDoPatrolRoute::TeacherDoPatrolRoute(TeacherBT* teacherBT_, NavMeshAgent* agent_,
                                           TeacherScheduleOptions currentSchedule_)
    : teacherBT(teacherBT_), agent(agent_), currentSchedule(currentSchedule_) {}

NodeState TeacherDoPatrolRoute::Evaluate() {
    // 1. another activity's time: this patrol is done
    if (!teacherBT || teacherBT->CurrentSchedule() != currentSchedule) return NodeState::SUCCESS;
    const std::vector<Ref<Transform>>& route = teacherBT->PatrolRouteLocation();
    if (route.empty() || !agent) return NodeState::RUNNING;
    // 2. The route may have been swapped for a shorter one since the index was reached.
    if (currentIndex >= static_cast<int>(route.size())) currentIndex = 0;
    Transform* point = route[static_cast<std::size_t>(currentIndex)].get();
    if (!point) return NodeState::RUNNING;
    const Vector3 p = point->position();
    // Moving on within 5 keeps the teacher walking instead of stopping at each point. The
    // remainder closes the loop: on a route of three points, index 2 becomes (2 + 1) % 3 = 0, and
    // on a route of one point the index stays 0.
    if (math::Distance(p, agent->transform().position()) < 5.f)
        currentIndex = (currentIndex + 1) % static_cast<int>(route.size());
    // 3. The point just measured, even when the index has moved on.
    agent->SetDestination(p);
    return NodeState::RUNNING;
}

TeacherDoMeetingLocation::TeacherDoMeetingLocation(TeacherBT* teacherBT_,
                                                   TeacherScheduleOptions currentSchedule_,
                                                   AnimationManager* animationManager_)
    : teacherBT(teacherBT_), currentSchedule(currentSchedule_), animationManager(animationManager_) {}

NodeState TeacherDoMeetingLocation::Evaluate() {
    if (!teacherBT || teacherBT->CurrentSchedule() != currentSchedule) return NodeState::SUCCESS;
    // Starts the talk once per meeting; the value stays 1 until the cancel node resets it.
    if (animationManager && animationManager->GetAnimInt("ActionState") == 0) {
        animationManager->SetAnimInt("ActionState", 1);
        animationManager->PlayAnim("Talk");
    }
    // Outside the animation test, so facing the spot is asked for on every evaluation, while
    // TeacherDoClassroom asks once per visit.
    if (Transform* spot = teacherBT->MeetingLocation()) teacherBT->StartEqualizeFacingDir(spot);
    return NodeState::RUNNING;
}

TeacherDoFacultyRoom::TeacherDoFacultyRoom(TeacherBT* teacherAI_, AnimationManager* animationManager_)
    : teacherAI(teacherAI_), animationManager(animationManager_) {}

NodeState TeacherDoFacultyRoom::Evaluate() {
    // The desk is looked up only if the teacher exists, because this argument is evaluated before
    // TypeAt makes its own test.
    return TypeAt(teacherAI.get(), animationManager.get(), teacherAI ? teacherAI->FacultyRoom() : nullptr);
}

TeacherDoClassroom::TeacherDoClassroom(TeacherBT* teacherAI_, AnimationManager* animationManager_)
    : teacherAI(teacherAI_), animationManager(animationManager_) {}

NodeState TeacherDoClassroom::Evaluate() {
    // Both are needed here: without an animation manager the teacher does not turn to the
    // classroom either, whereas TypeAt still faces the desk.
    if (!teacherAI || !animationManager) return NodeState::RUNNING;
    // Everything below runs once per visit, as the next line raises the value that this test
    // reads.
    if (animationManager->GetAnimInt("ActionState") != 0) return NodeState::RUNNING;
    animationManager->SetAnimInt("ActionState", 1);
    animationManager->PlayAnim("Talk");
    if (Transform* classroom = teacherAI->Classroom()) teacherAI->StartEqualizeFacingDir(classroom);
    return NodeState::RUNNING;
}

TeacherDoPricipalOffice::TeacherDoPricipalOffice(TeacherBT* teacherAI_, AnimationManager* animationManager_)
    : teacherAI(teacherAI_), animationManager(animationManager_) {}

NodeState TeacherDoPricipalOffice::Evaluate() {
    // Same behaviour as in the faculty room; only the place that is faced differs.
    return TypeAt(teacherAI.get(), animationManager.get(),
                  teacherAI ? teacherAI->PrincipalOffice() : nullptr);
}

} // namespace hp
