#pragma once
// The reaction nodes that every character's tree shares (students, teachers, the maid). They turn what
// sight has set on the character into behaviour:
//
//   "decoy_Sequence"  CanReactOnDecoy, ReactOnDecoy  stop, stare at the player and fill the suspicion meter
//   "die_Sequence"    CanDieNode, DoDieNode          fall silent for good
//   "crime_Sequence"  CanSeeCrime, ReactOnCrime      stop and stare at a crime or a corpse
//   the timetable     CanExecuteSchedule, ...        kept off while any of this is going on
//
// Each reaction answers RUNNING while its flag holds and SUCCESS on the evaluation that finds it clear.
// The sequences hold their children twice, so that SUCCESS is followed in the same evaluation by the
// second copy of the guard, which fails: the branch answers FAILURE and the tree moves on.
//
// The partners are given at construction; one that is missing is reported once, there, and the node then
// does without it (a guard without its character fails).

#include "behaviour_tree/Node.h"
#include "npc/AnimationManager.h"
#include "npc/BehaviourTreeAgent.h"
#include "npc/Character.h"
#include "npc/Gender.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/object/Ref.h"

namespace hp {

// --- guards: SUCCESS or FAILURE only ---

/// Alive, conscious and seeing something mildly suspicious.
class CanReactOnDecoy : public Node {
public:
    explicit CanReactOnDecoy(Character* character);
    NodeState Evaluate() override;

private:
    Ref<Character> character;
};

/// Alive and seeing a crime or a corpse.
class CanSeeCrime : public Node {
public:
    explicit CanSeeCrime(Character* character);
    NodeState Evaluate() override;

private:
    Ref<Character> character;
};

/// Dead.
class CanDieNode : public Node {
public:
    explicit CanDieNode(Character* character);
    NodeState Evaluate() override;

private:
    Ref<Character> character;
};

/// Alive and free to follow the timetable: no crime detected, nothing suspicious or mildly suspicious in
/// sight, not knocked out.
class CanExecuteSchedule : public Node {
public:
    explicit CanExecuteSchedule(Character* character);
    NodeState Evaluate() override;

private:
    Ref<Character> character;
};

// --- reactions ---

/// While the character sees the player acting mildly suspiciously: drop the activity, stand still, face
/// the player and tell the suspicion meter, on every evaluation. When that is over, tell the meter it is.
class ReactOnDecoy : public Node {
public:
    ReactOnDecoy(BehaviourTreeAgent* behaviourTreeAgent, NavMeshAgent* agent, Character* character,
                 AnimationManager* animationManager);
    NodeState Evaluate() override;

private:
    Ref<BehaviourTreeAgent> behaviourTreeAgent;
    Ref<Character> character;
    Ref<NavMeshAgent> agent;
    Ref<AnimationManager> animationManager;
};

/// While the character sees a crime or a corpse: stand still and face it.
class ReactOnCrime : public Node {
public:
    ReactOnCrime(BehaviourTreeAgent* behaviourTreeAgent, NavMeshAgent* agent, Character* character,
                 AnimationManager* animationManager);
    NodeState Evaluate() override;

private:
    Ref<BehaviourTreeAgent> behaviourTreeAgent;
    Ref<Character> character;
    Ref<NavMeshAgent> agent;
    Ref<AnimationManager> animationManager;
};

/// The death cry once, then the navigation agent is switched off for good; RUNNING ever after.
class DoDieNode : public Node {
public:
    DoDieNode(NavMeshAgent* agent, Gender gender);
    NodeState Evaluate() override;

private:
    Ref<NavMeshAgent> agent;
    Gender gender;
    bool playOnce = false; ///< the death has been played
};

/// The three reaction branches every character's tree puts before its timetable: "decoy_Sequence",
/// "die_Sequence" and "crime_Sequence", each a (guard, reaction) pair.
struct ReactionBranches {
    NodePtr decoy, die, crime;
};
ReactionBranches MakeReactionBranches(BehaviourTreeAgent& tree, NavMeshAgent* agent, Character* character,
                                      AnimationManager* animationManager, Gender gender);

} // namespace hp
