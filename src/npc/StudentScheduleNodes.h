#pragma once
// The timetable's own nodes in a regular student's tree: the guard of each timetable branch and the
// cancel that cleans up the activity just left.

#include "behaviour_tree/Node.h"
#include "npc/AnimationManager.h"
#include "npc/StudentBT.h"
#include "platform/object/Ref.h"

namespace hp {

/// SUCCESS while the student's current activity is the one this branch is for; stores the answer.
class RegularStudentCanDoSchedule : public Node {
public:
    RegularStudentCanDoSchedule(RegularStudentBT* student, RegularStudentScheduleOptions currentSchedule);
    NodeState Evaluate() override;

private:
    Ref<RegularStudentBT> student;
    RegularStudentScheduleOptions currentSchedule;
};

/// Ends the activity animation and gives back or puts away what the activity left used. Evaluated in a
/// branch it cleans up and answers RUNNING, so the branch waits there for the timetable to move on.
class RegularStudentCancelNode : public Node {
public:
    RegularStudentCancelNode(AnimationManager* animationManager, RegularStudentBT* student);
    NodeState Evaluate() override;

    /// "ActionState" 0, then the clean-up of the student's PreviousSchedule.
    void Cancel();

private:
    Ref<AnimationManager> animationManager;
    Ref<RegularStudentBT> student;
};

} // namespace hp
