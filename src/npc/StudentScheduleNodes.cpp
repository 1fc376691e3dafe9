/*
 * Decides whether a student's timetable branch may run and undoes what the activity just left has
 * switched on or taken. The guard reads CurrentSchedule while the clean-up reads PreviousSchedule,
 * so the previous value must already name the activity being left when Cancel runs. Toilet markers
 * go back to the stacks of StudentLocationsManager; the other cases switch off a prop or a flag,
 * or only log.
 */
#include "npc/StudentScheduleNodes.h"

#include "npc/StudentLocationsManager.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"

namespace hp {

using Opt = RegularStudentScheduleOptions;

RegularStudentCanDoSchedule::RegularStudentCanDoSchedule(RegularStudentBT* s, Opt activity)
    : student(s), currentSchedule(activity) {}

NodeState RegularStudentCanDoSchedule::Evaluate() {
    // A student that no longer exists gives FAILURE, which closes the branch.
    _nodeState =
        student && student->CurrentSchedule() == currentSchedule ? NodeState::SUCCESS : NodeState::FAILURE;
    return _nodeState;
}

RegularStudentCancelNode::RegularStudentCancelNode(AnimationManager* anim, RegularStudentBT* s)
    : animationManager(anim), student(s) {}

NodeState RegularStudentCancelNode::Evaluate() {
    Cancel();
    return NodeState::RUNNING;
}

void RegularStudentCancelNode::Cancel() {
    // Reset before the student is looked up, so the animation ends even when the student is gone.
    if (animationManager) animationManager->SetAnimInt("ActionState", 0);
    RegularStudentBT* s = student.get();
    if (!s) return;
    switch (s->PreviousSchedule()) {
    case Opt::CLEANING:
        // Put away, not given back: the broom stays the student's for the day.
        if (s->broom) s->broom->SetActive(false);
        Log::Warning("CLEANING_CancelNode");
        break;
    case Opt::CLASSROOM:
        Log::Warning("CLASSROOM_CancelNode");
        break;
    case Opt::SOCIALIZE:
        Log::Warning("SOCIALIZE_CancelNode");
        break;
    case Opt::LOCKER:
        Log::Warning("LOCKER_CancelNode");
        break;
    case Opt::CAFETERIA:
        if (s->food) s->food->SetActive(false);
        Log::Warning("CAFETERIA_CancelNode");
        break;
    case Opt::GYMRUNNING:
        s->isRunning = false;
        Log::Warning("GYMRUNNING_Cancel");
        break;
    case Opt::TOILET: {
        // Both go back, held or not: an empty entry is used up by the next taker as a failed take.
        if (StudentLocationsManager* locations = StudentLocationsManager::Instance()) {
            // One flag picks both stacks, so cabin and sink return to the same side's pair.
            const bool female = s->gender == Gender::FEMALE;
            (female ? locations->femaleToiletCabins_Stack : locations->maleToiletCabins_Stack)
                .Push(s->ToiletCabin());
            (female ? locations->femaleToiletSinks_Stack : locations->maleToiletSinks_Stack)
                .Push(s->ToiletSink());
        } else {
            Log::Warning("RegularStudentCancelNode: no StudentLocationsManager to give the toilet back to");
        }
        // Cleared only after both pushes, which read these same two values.
        s->ToiletCabin(nullptr);
        s->ToiletSink(nullptr);
        Log::Warning("TOILET_CancelNode");
        break;
    }
    default:
        break;
    }
}

} // namespace hp
