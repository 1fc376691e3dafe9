#pragma once
// The maid's timetable leaves. Her cleaning and job branches are loops over fixed spots of her routes:
// go to a spot (within 1 unit), then stop there for a counter that runs down by five times the frame
// time on each evaluation (sweeping with the broom, or imitating her job), then the next spot; after
// the last spot the loop starts again at the first. The third job also meets at her start spot.

#include "behaviour_tree/Node.h"
#include "npc/AnimationManager.h"
#include "npc/MaidBT.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/object/Ref.h"

#include <string>

namespace hp {

// --- guard and cancel ---

/// SUCCESS while her activity is `currentSchedule` and her job is `maidJob`; stored as the state too.
class MaidCanScheduleNode : public Node {
public:
    MaidCanScheduleNode(MaidBT* maidBT, MaidScheduleOptions currentSchedule, MaidJob maidJob);
    NodeState Evaluate() override;

private:
    Ref<MaidBT> maidBT;
    MaidScheduleOptions currentSchedule;
    MaidJob maidJob;
};

/// Ends the activity being left: "ActionState" back to 0, and leaving CLEANING puts the broom away for
/// good. Not placed in the tree; the agent calls Cancel on every switch.
class MaidCancelNode : public Node {
public:
    MaidCancelNode(MaidBT* maidBT, AnimationManager* animationManager);
    void Cancel();
    NodeState Evaluate() override;

private:
    Ref<AnimationManager> animationManager;
    Ref<MaidBT> maidBT;
};

// --- cleaning and job ---

/// Walks to a cleaning spot.
class MaidGoToCleaning : public Node {
public:
    MaidGoToCleaning(MaidBT* maidBT, Transform* location, NavMeshAgent* agent);
    NodeState Evaluate() override;

private:
    Ref<NavMeshAgent> agent;
    Ref<MaidBT> maidBT;
    Ref<Transform> location;
};

/// Walks to a job spot.
class MaidGoToJob : public Node {
public:
    MaidGoToJob(MaidBT* maidBT, Transform* location, NavMeshAgent* agent);
    NodeState Evaluate() override;

private:
    Ref<NavMeshAgent> agent;
    Ref<MaidBT> maidBT;
    Ref<Transform> location;
};

/// Sweeps at a cleaning spot with the broom in hand (taken from the pool the first time).
class MaidDoCleaning : public Node {
public:
    MaidDoCleaning(MaidBT* maidBT, Transform* cleaningPos, AnimationManager* animationManager,
                   Transform* broomPosition);
    NodeState Evaluate() override;

private:
    Ref<MaidBT> maidBT;
    Ref<AnimationManager> animationManager;
    Ref<Transform> broomPosition;
    float WaitCounter = 0.25f; ///< what is left of the stop, in fifths of a second of frame time
    Ref<Transform> cleaningPos;
};

/// Imitates an activity at a job spot.
class MaidDoJob : public Node {
public:
    MaidDoJob(MaidBT* maidBT, Transform* cleaningPos, AnimationManager* animationManager,
              std::string animName, NavMeshAgent* agent);
    NodeState Evaluate() override;

private:
    Ref<MaidBT> maidBT;
    Ref<AnimationManager> animationManager;
    float WaitCounter = 1.f;    ///< what is left of the stop, in fifths of a second of frame time
    Ref<Transform> cleaningPos; ///< the job spot
    std::string animName;
    Ref<NavMeshAgent> agent;
};

// --- meeting (Job_3) ---

/// SUCCESS once her start spot exists.
class MaidAllocateMeetingLocation : public Node {
public:
    explicit MaidAllocateMeetingLocation(MaidBT* maidBT);
    NodeState Evaluate() override;

private:
    Ref<MaidBT> maidBT;
};

class MaidGoToMeetingLocation : public Node {
public:
    MaidGoToMeetingLocation(MaidBT* maidBT, NavMeshAgent* agent);
    NodeState Evaluate() override;

private:
    Ref<NavMeshAgent> agent;
    Ref<MaidBT> maidBT;
};

/// Talks at her start spot, facing its way.
class MaidDoMeetingLocation : public Node {
public:
    MaidDoMeetingLocation(MaidBT* maidBT, MaidScheduleOptions currentSchedule,
                          AnimationManager* animationManager);
    NodeState Evaluate() override;

private:
    Ref<MaidBT> maidBT;
    Ref<AnimationManager> animationManager;
    MaidScheduleOptions currentSchedule;
};

} // namespace hp
