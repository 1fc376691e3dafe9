/*
 * Implements the leaves that carry out a maid's current activity: guards, walks, timed stops and
 * the clean-up between activities. The nodes share no direct links; they meet through the maid,
 * whose activity they read, and through the animator's "ActionState", where 0 means that a stop
 * may start its animation and 1 that it has done so. A walk or a stop holds its place by returning
 * RUNNING and lets the enclosing sequence move on with SUCCESS.
 */
#include "npc/MaidNodes.h"

#include "core/RingPools.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"

namespace hp {

namespace {

/// Walks to `spot`: the destination is set on every evaluation, SUCCESS once within 1 unit.
NodeState GoTo(NavMeshAgent* agent, Transform* spot) {
    // RUNNING rather than FAILURE, so a missing agent or spot makes her wait here and does not end
    // the sequence.
    if (!agent || !spot) return NodeState::RUNNING;
    agent->SetDestination(spot->position());
    // The distance is taken between full positions, so height counts too: a marker placed more
    // than 1 unit above her own position is never reached.
    return math::Distance(spot->position(), agent->transform().position()) <= 1.f ? NodeState::SUCCESS
                                                                                  : NodeState::RUNNING;
}

// How the broom sits in her hand.
const Vector3 kBroomLocalPosition{-0.026f, 0.011f, -0.45f};
const Vector3 kBroomLocalEuler{93.726f, 6.22f, 12.421f};

} // namespace

// --- guard and cancel ---

MaidCanScheduleNode::MaidCanScheduleNode(MaidBT* maidBT_, MaidScheduleOptions currentSchedule_,
                                         MaidJob maidJob_)
    : maidBT(maidBT_), currentSchedule(currentSchedule_), maidJob(maidJob_) {}

// SetupTree passes the maid's own job, so in her tree the job half of the test agrees and the
// activity is what decides.
NodeState MaidCanScheduleNode::Evaluate() {
    _nodeState = maidBT && maidBT->CurrentSchedule() == currentSchedule && maidBT->GetMaidJob() == maidJob
                     ? NodeState::SUCCESS
                     : NodeState::FAILURE;
    return _nodeState;
}

MaidCancelNode::MaidCancelNode(MaidBT* maidBT_, AnimationManager* animationManager_)
    : animationManager(animationManager_), maidBT(maidBT_) {}

void MaidCancelNode::Cancel() {
    // The stops start their animation only when they find 0 here. Left at 1 by an interrupted
    // stop, the value would keep the next activity from playing its own.
    if (animationManager) animationManager->SetAnimInt("ActionState", 0);
    if (!maidBT) return;
    // The agent has just recorded the activity being left.
    switch (maidBT->PreviousSchedule()) {
    case MaidScheduleOptions::CLEANING:
        // Put away for good: later sweeps use the kept broom, hidden.
        if (maidBT->broom) maidBT->broom->SetActive(false);
        Log::Info("CLEANING_Cancel");
        break;
    case MaidScheduleOptions::JOB:
        Log::Info("JOB_Cancel");
        break;
    default:
        break;
    }
}

NodeState MaidCancelNode::Evaluate() {
    Cancel();
    return NodeState::SUCCESS;
}

// --- cleaning and job ---

MaidGoToCleaning::MaidGoToCleaning(MaidBT* maidBT_, Transform* location_, NavMeshAgent* agent_)
    : agent(agent_), maidBT(maidBT_), location(location_) {}

NodeState MaidGoToCleaning::Evaluate() { return GoTo(agent.get(), location.get()); }

MaidGoToJob::MaidGoToJob(MaidBT* maidBT_, Transform* location_, NavMeshAgent* agent_)
    : agent(agent_), maidBT(maidBT_), location(location_) {}

NodeState MaidGoToJob::Evaluate() { return GoTo(agent.get(), location.get()); }

MaidDoCleaning::MaidDoCleaning(MaidBT* maidBT_, Transform* cleaningPos_, AnimationManager* animationManager_,
                               Transform* broomPosition_)
    : maidBT(maidBT_), animationManager(animationManager_), broomPosition(broomPosition_),
      cleaningPos(cleaningPos_) {}

NodeState MaidDoCleaning::Evaluate() {
    // 1. not cleaning time: nothing to do here
    if (!maidBT || maidBT->CurrentSchedule() != MaidScheduleOptions::CLEANING) {
        // A stop cut short is forgotten, so the next sweep at this spot starts from the full
        // count.
        WaitCounter = 0.25f;
        return NodeState::SUCCESS;
    }
    // 2. The broom is taken once and kept for the day.
    if (!maidBT->broom) {
        // When the pool has nothing to give, she sweeps without a broom, and the next evaluation
        // asks again.
        if (GameObject* taken = BroomPool::Take()) {
            maidBT->broom = taken;
            Transform* hand = broomPosition ? broomPosition.get() : &maidBT->transform();
            if (!broomPosition)
                Log::Warning("MaidBT: " + maidBT->gameObject().name +
                             " has no broomPosition; the broom goes in "
                             "her arms");
            // The position and angles set next are relative to the parent, so the broom is
            // attached first.
            taken->transform().SetParent(hand, false);
            taken->transform().SetLocalPosition(kBroomLocalPosition);
            taken->transform().SetLocalEulerAngles(kBroomLocalEuler);
        }
    }
    // 3. sweep, facing the spot, until the counter runs out
    if (WaitCounter > 0.f) {
        if (animationManager && animationManager->GetAnimInt("ActionState") == 0) {
            // Raised together with starting the animation, so the following evaluations do not
            // start it again from the beginning.
            animationManager->SetAnimInt("ActionState", 1);
            animationManager->PlayAnim("Cleaning");
        }
        if (cleaningPos) maidBT->StartEqualizeFacingDir(cleaningPos.get());
        // At 0.02 s a frame each evaluation takes off 0.1: 0.25, 0.15, 0.05, then -0.05. That
        // makes three RUNNING results, and the fourth evaluation ends the stop.
        WaitCounter -= 5.f * Time::deltaTime();
        maidBT->timer = WaitCounter;
        return NodeState::RUNNING;
    }
    // 4. done: the animation ends and the counter is set for the next spot
    if (animationManager) animationManager->SetAnimInt("ActionState", 0);
    // The loop comes back to this same node on its next round, so the count has to be full again
    // by then.
    WaitCounter = 0.25f;
    return NodeState::SUCCESS;
}

MaidDoJob::MaidDoJob(MaidBT* maidBT_, Transform* cleaningPos_, AnimationManager* animationManager_,
                     std::string animName_, NavMeshAgent* agent_)
    : maidBT(maidBT_), animationManager(animationManager_), cleaningPos(cleaningPos_),
      animName(std::move(animName_)), agent(agent_) {}

// Works like the sweep without a broom, except that leaving early does not touch the counter: a
// stop that was cut short goes on from what was left.
NodeState MaidDoJob::Evaluate() {
    // 1. not job time: nothing to do here
    if (!maidBT || maidBT->CurrentSchedule() != MaidScheduleOptions::JOB) return NodeState::SUCCESS;
    // 2. play the job's animation until the counter runs out
    if (WaitCounter > 0.f) {
        if (animationManager && animationManager->GetAnimInt("ActionState") == 0) {
            animationManager->SetAnimInt("ActionState", 1);
            animationManager->PlayAnim(animName);
        }
        if (cleaningPos) maidBT->StartEqualizeFacingDir(cleaningPos.get());
        // At 0.03 s a frame each evaluation takes off 0.15, so the count of 1 falls below zero on
        // the seventh and the eighth returns SUCCESS.
        WaitCounter -= 5.f * Time::deltaTime();
        maidBT->timer = WaitCounter;
        return NodeState::RUNNING;
    }
    // 3. done: the animation ends and the counter is set for the next spot
    if (animationManager) animationManager->SetAnimInt("ActionState", 0);
    WaitCounter = 1.f;
    return NodeState::SUCCESS;
}

// --- meeting ---

MaidAllocateMeetingLocation::MaidAllocateMeetingLocation(MaidBT* maidBT_) : maidBT(maidBT_) {}

// Start makes the spot before it builds the tree, so this normally passes at once; without a spot
// it holds the sequence here.
NodeState MaidAllocateMeetingLocation::Evaluate() {
    return maidBT && maidBT->MeetingLocation() ? NodeState::SUCCESS : NodeState::RUNNING;
}

MaidGoToMeetingLocation::MaidGoToMeetingLocation(MaidBT* maidBT_, NavMeshAgent* agent_)
    : agent(agent_), maidBT(maidBT_) {}

NodeState MaidGoToMeetingLocation::Evaluate() {
    // Without a maid there is no spot either, and GoTo then waits.
    return GoTo(agent.get(), maidBT ? maidBT->MeetingLocation() : nullptr);
}

MaidDoMeetingLocation::MaidDoMeetingLocation(MaidBT* maidBT_, MaidScheduleOptions currentSchedule_,
                                             AnimationManager* animationManager_)
    : maidBT(maidBT_), animationManager(animationManager_), currentSchedule(currentSchedule_) {}

// There is no counter: she talks until the timetable changes the activity, and only then does this
// return SUCCESS. MaidCancelNode, not this node, sets "ActionState" back to 0.
NodeState MaidDoMeetingLocation::Evaluate() {
    if (!maidBT || maidBT->CurrentSchedule() != currentSchedule) return NodeState::SUCCESS;
    if (animationManager && animationManager->GetAnimInt("ActionState") == 0) {
        animationManager->SetAnimInt("ActionState", 1);
        animationManager->PlayAnim("Talk");
    }
    if (Transform* spot = maidBT->MeetingLocation()) maidBT->StartEqualizeFacingDir(spot);
    return NodeState::RUNNING;
}

} // namespace hp
