#pragma once
// BehaviourTreeAgent: the base of every character's agent (students, teachers, the maid). On its first
// frame it fetches the character's navigation agent and animation manager, has the derived agent build
// its tree, and starts two tasks after a random delay so that characters do not think in step:
//
//   the tree task       evaluates the tree from its root every 0.5 s of game time;
//   the animation task  sets the animator's "Speed" from the navigation agent every 0.1 s.
//
// Both keep running after the character's death; its tree's death branch stops the navigation agent.
// It also turns the character towards a marker's facing on demand (StartEqualizeFacingDir).

#include "behaviour_tree/Node.h"
#include "npc/AnimationManager.h"
#include "npc/Gender.h"
#include "perception/EnemyVision.h"
#include "platform/content/Registry.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/time/Task.h"

namespace hp {

class GameObject;
class Transform;

class BehaviourTreeAgent : public Component {
    HP_COMPONENT(BehaviourTreeAgent)
public:
    /// What the character looks at when it reacts.
    GameObject* SuspiciousObject() const { return _suspiciousObject.get(); }
    /// Heard from sight: what the character turns to when it reacts.
    void SetSuspiciousObject(GameObject* suspicious);

    /// Turns the character towards its SuspiciousObject; the students', teachers' and maid's agents do.
    virtual void StartLookAtTarget() {}
    /// Starts turning the character to the marker's facing. Every call starts a task of its own; each
    /// ends when the two recorded directions agree or when `equalize` is cleared.
    void StartEqualizeFacingDir(Transform* marker);

    /// Fetches the character's sight.
    void Awake() override;
    /// Fetches the partners, builds the tree and starts both tasks after one random delay.
    void Start() override;

    // Fields in declared order.
    Ref<NavMeshAgent> agent;                 ///< the object's own, fetched on the first frame
    Ref<AnimationManager> animationManager;  ///< the object's own, fetched on the first frame
    float waitForSecondsNodeProccess = 0.5f; ///< pause between two tree evaluations, seconds of game time
    float waitForSecondsAnimProccess = 0.1f; ///< pause between two animation-speed updates, seconds
    float charSpeed = 2.f;                   ///< animation speed factor; 3 running, 0.5 walking once updated
    bool isRunning = false;                  ///< runs instead of walking (gym running)
    Gender gender = Gender::MALE;            ///< set in the level
    Ref<EnemyVision> enemyVision;            ///< the object's own, fetched at creation

protected:
    /// An empty object "<name>_StaticLocation" where the character stands now, facing as it faces.
    GameObject& CreateStaticLocation();

    Ref<GameObject> _suspiciousObject;

public:
    bool equalize = false; ///< a facing adjustment is running; clearing it stops every one at its next frame

protected:
    /// The derived agent's tree; its root is evaluated by the tree task.
    virtual NodePtr SetupTree() = 0;

    /// The agent base's part of the first frame: the navigation agent and the animation manager.
    void SetupAgent();
    /// One random delay of 0.1 to 1 s, after which both tasks start (students).
    void StartProcesses();
    /// Both tasks at once, each waiting its own random delay of 0.1 to 1 s first (teachers, the maid).
    void StartProcessesApart();

    Task NodeProccess(float firstDelay);
    Task AnimProccess(float firstDelay);
    Task EqualizeFacingDir(Ref<Transform> marker);

    NodePtr topNode; ///< root of the tree, set from SetupTree
};

} // namespace hp
