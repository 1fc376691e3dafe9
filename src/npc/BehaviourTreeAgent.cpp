#include "npc/BehaviourTreeAgent.h"

#include "platform/app/Log.h"
#include "platform/app/Random.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"

namespace hp {

HP_REGISTER(BehaviourTreeAgent) {
    type.Field("isRunning", &BehaviourTreeAgent::isRunning);
    type.Field("gender", &BehaviourTreeAgent::gender);
}

namespace {
// Characters start thinking at different moments, so that a school of them does not work on one frame.
float FirstDelay() { return Random::Range(0.1f, 1.f); }
} // namespace

void BehaviourTreeAgent::Awake() { enemyVision = GetComponent<EnemyVision>(); }

void BehaviourTreeAgent::Start() {
    SetupAgent();
    topNode = SetupTree();
    StartProcesses();
}

void BehaviourTreeAgent::SetupAgent() {
    animationManager = GetComponent<AnimationManager>();
    agent = GetComponent<NavMeshAgent>();
    if (!animationManager)
        Log::Warning("BehaviourTreeAgent: " + gameObject().name + " has no AnimationManager");
    if (!agent) Log::Warning("BehaviourTreeAgent: " + gameObject().name + " has no NavMeshAgent");
}

void BehaviourTreeAgent::StartProcesses() {
    const float delay = FirstDelay();
    StartCoroutine(NodeProccess(delay));
    StartCoroutine(AnimProccess(delay));
}

void BehaviourTreeAgent::StartProcessesApart() {
    StartCoroutine(NodeProccess(FirstDelay()));
    StartCoroutine(AnimProccess(FirstDelay()));
}

Task BehaviourTreeAgent::NodeProccess(float firstDelay) {
    co_await Wait::Seconds(firstDelay);
    if (!topNode) Log::Warning("BehaviourTreeAgent: " + gameObject().name + " has no tree to evaluate");
    while (true) {
        // The answer is not used: the composites' cursors carry the tree from one evaluation to the next.
        if (topNode) topNode->Evaluate();
        // trees are evaluated every half second of game time
        co_await Wait::Seconds(waitForSecondsNodeProccess);
    }
}

Task BehaviourTreeAgent::AnimProccess(float firstDelay) {
    co_await Wait::Seconds(firstDelay);
    while (true) {
        charSpeed = isRunning ? 3.f : 0.5f;
        if (agent && animationManager) {
            // An agent that may not move at all stands still, rather than feed the animator 0 / 0.
            const float topSpeed = agent->speed;
            const float share = topSpeed > 0.f ? glm::length(agent->velocity()) / topSpeed : 0.f;
            animationManager->SetAnimFloat("Speed", share * charSpeed);
        }
        // the walk cycle follows the agent ten times a second
        co_await Wait::Seconds(waitForSecondsAnimProccess);
    }
}

// --- facing adjustment ---

void BehaviourTreeAgent::StartEqualizeFacingDir(Transform* marker) {
    if (!marker) {
        Log::Warning("BehaviourTreeAgent: " + gameObject().name +
                     " was asked to face a marker that is not there");
        return;
    }
    StartCoroutine(EqualizeFacingDir(marker));
}

Task BehaviourTreeAgent::EqualizeFacingDir(Ref<Transform> marker) {
    // 1. record both facings; the flag lets another call stop this one
    Vector3 characterDir = transform().forward();
    const Vector3 markerDir = marker->forward();
    equalize = true;
    // 2. Each frame, until the directions recorded agree or someone clears the flag.
    while (glm::dot(characterDir, markerDir) <= 0.99f && equalize && marker) {
        characterDir = transform().forward();
        transform().SetRotation(
            math::Slerp(transform().rotation(), marker->rotation(), Time::deltaTime() * 5.f));
        co_await Wait::NextFrame();
    }
}

void BehaviourTreeAgent::SetSuspiciousObject(GameObject* suspicious) { _suspiciousObject = suspicious; }

GameObject& BehaviourTreeAgent::CreateStaticLocation() {
    GameObject& spot = world().CreateGameObject(gameObject().name + "_StaticLocation");
    spot.transform().SetPositionAndRotation(transform().position(), transform().rotation());
    return spot;
}

} // namespace hp
