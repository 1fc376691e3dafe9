/*
 * Sends a navigation agent round a list of points in an endless coroutine and feeds its pace to an
 * animator. Start() looks up both components once; the agent is required, the animator optional.
 */
#include "platform/packages/PatrolPoints.h"

#include "platform/anim/Animator.h"
#include "platform/app/Log.h"
#include "platform/nav/NavMeshAgent.h"

namespace hp {

HP_REGISTER(PatrolPoints) {
    type.Field("points", &PatrolPoints::points);
    type.Field("waitSeconds", &PatrolPoints::waitSeconds);
    type.Field("arriveDistance", &PatrolPoints::arriveDistance);
    type.Field("walkAnimSpeed", &PatrolPoints::walkAnimSpeed);
}

void PatrolPoints::Start() {
    agent_ = GetComponent<NavMeshAgent>();
    animator_ = GetComponent<Animator>();
    if (!agent_) {
        Log::Warning("PatrolPoints on \"" + gameObject().name + "\" needs a NavMeshAgent");
        return;
    }
    // Patrol() indexes points at once and takes a remainder by its size, so it must not start with
    // an empty list.
    if (!points.empty()) StartCoroutine(Patrol());
}

Task PatrolPoints::Patrol() {
    std::size_t next = 0;
    while (agent_) {
        agent_->SetDestination(points[next]);
        // Checked every tenth of a second: close enough for a demo walker, cheap for many.
        while (agent_ && (agent_->pathPending() || agent_->remainingDistance() > arriveDistance)) {
            // The check avoids dividing by zero. Moving at 2 with a speed of 4 and walkAnimSpeed
            // 0.5 gives 0.25.
            if (animator_ && agent_->speed > 0.f)
                animator_->SetFloat("Speed", glm::length(agent_->velocity()) / agent_->speed * walkAnimSpeed);
            co_await Wait::Seconds(0.1f);
        }
        if (animator_) animator_->SetFloat("Speed", 0.f);
        co_await Wait::Seconds(waitSeconds);
        // Three points give 0, 1, 2, 0.
        next = (next + 1) % points.size();
    }
}

} // namespace hp
