#include "perception/ReactionNodes.h"

#include "behaviour_tree/Sequences.h"
#include "core/EventManager.h"
#include "persistence/AudioManager.h"
#include "platform/app/Log.h"

#include <string>

namespace hp {

namespace {

/// Reports, once when the tree is built, a partner that the node will have to do without.
template <class T> void ExpectPartner(const T* partner, const char* node, const char* what) {
    if (!partner) Log::Warning(std::string(node) + ": built without its " + what);
}

/// Stops the navigation agent where it stands and forgets where it was going.
void Halt(NavMeshAgent* agent) {
    if (!agent) return;
    agent->SetIsStopped(true);
    agent->ResetPath();
}

/// Lets the navigation agent walk again once a reaction is over. Its path was cleared when it stopped, so
/// it stays where it is until the timetable gives it somewhere to go; without this a watcher that had
/// reacted once would never walk again. The dead stay stopped.
void Release(NavMeshAgent* agent, const Character& character) {
    if (agent && character.IsAlive()) agent->SetIsStopped(false);
}

void PlayDeathSound(const char* name) {
    if (AudioManager* audio = AudioManager::Instance())
        audio->Play(name);
    else
        Log::Warning(std::string("DoDieNode: no AudioManager to play ") + name);
}

} // namespace

// --- guards ---

CanReactOnDecoy::CanReactOnDecoy(Character* c) : character(c) {
    ExpectPartner(c, "CanReactOnDecoy", "Character");
}

NodeState CanReactOnDecoy::Evaluate() {
    const Character* c = character.get();
    return c && c->IsAlive() && !c->Unconscious() && c->SeeDecoy() ? NodeState::SUCCESS : NodeState::FAILURE;
}

CanSeeCrime::CanSeeCrime(Character* c) : character(c) { ExpectPartner(c, "CanSeeCrime", "Character"); }

NodeState CanSeeCrime::Evaluate() {
    const Character* c = character.get();
    return c && c->IsAlive() && c->SeeSuspicious() ? NodeState::SUCCESS : NodeState::FAILURE;
}

CanDieNode::CanDieNode(Character* c) : character(c) { ExpectPartner(c, "CanDieNode", "Character"); }

NodeState CanDieNode::Evaluate() {
    const Character* c = character.get();
    return c && !c->IsAlive() ? NodeState::SUCCESS : NodeState::FAILURE;
}

CanExecuteSchedule::CanExecuteSchedule(Character* c) : character(c) {
    ExpectPartner(c, "CanExecuteSchedule", "Character");
}

NodeState CanExecuteSchedule::Evaluate() {
    const Character* c = character.get();
    if (!c || !c->IsAlive()) return NodeState::FAILURE;
    const bool reacting = c->CrimeDetectedPlayer() || c->SeeSuspicious() || c->SeeDecoy() || c->Unconscious();
    return reacting ? NodeState::FAILURE : NodeState::SUCCESS;
}

// --- reactions ---

ReactOnDecoy::ReactOnDecoy(BehaviourTreeAgent* bt, NavMeshAgent* nav, Character* c, AnimationManager* anim)
    : behaviourTreeAgent(bt), character(c), agent(nav), animationManager(anim) {
    ExpectPartner(bt, "ReactOnDecoy", "BehaviourTreeAgent");
    ExpectPartner(nav, "ReactOnDecoy", "NavMeshAgent");
    ExpectPartner(c, "ReactOnDecoy", "Character");
    ExpectPartner(anim, "ReactOnDecoy", "AnimationManager");
}

NodeState ReactOnDecoy::Evaluate() {
    Character* c = character.get();
    if (!c) return NodeState::SUCCESS;
    // 1. a decoy in sight: stop, stare and say so
    if (c->SeeDecoy() && c->IsAlive()) {
        if (animationManager) animationManager->SetAnimInt("ActionState", 0); // ends any activity animation
        EventManager::PlayerActSuspicious.Raise(true);
        c->LookAtTarget(true);
        if (behaviourTreeAgent) behaviourTreeAgent->StartLookAtTarget();
        Halt(agent.get());
        return NodeState::RUNNING;
    }
    // 2. out of sight: the stare ends and the walk goes on
    EventManager::PlayerActSuspicious.Raise(false);
    c->LookAtTarget(false);
    Release(agent.get(), *c);
    return NodeState::SUCCESS;
}

ReactOnCrime::ReactOnCrime(BehaviourTreeAgent* bt, NavMeshAgent* nav, Character* c, AnimationManager* anim)
    : behaviourTreeAgent(bt), character(c), agent(nav), animationManager(anim) {
    ExpectPartner(bt, "ReactOnCrime", "BehaviourTreeAgent");
    ExpectPartner(nav, "ReactOnCrime", "NavMeshAgent");
    ExpectPartner(c, "ReactOnCrime", "Character");
}

NodeState ReactOnCrime::Evaluate() {
    Character* c = character.get();
    if (!c) return NodeState::SUCCESS;
    // 1. something suspicious in sight: stop and stare
    if (c->SeeSuspicious()) {
        c->LookAtTarget(true);
        if (behaviourTreeAgent) behaviourTreeAgent->StartLookAtTarget();
        Halt(agent.get());
        return NodeState::RUNNING;
    }
    // 2. out of sight: the stare ends and the walk goes on
    c->LookAtTarget(false);
    Release(agent.get(), *c);
    return NodeState::SUCCESS;
}

// --- death ---

DoDieNode::DoDieNode(NavMeshAgent* nav, Gender g) : agent(nav), gender(g) {
    ExpectPartner(nav, "DoDieNode", "NavMeshAgent");
}

NodeState DoDieNode::Evaluate() {
    // 1. a death plays once
    if (playOnce) return NodeState::RUNNING;
    // 2. the death sound of the character's gender
    if (gender == Gender::FEMALE)
        PlayDeathSound("FemaleDeathSound");
    else if (gender == Gender::MALE)
        PlayDeathSound("MaleDeathSound");
    if (NavMeshAgent* nav = agent.get()) {
        nav->ResetPath();
        nav->SetIsStopped(true);
        nav->SetEnabled(false);
    }
    playOnce = true;
    return NodeState::RUNNING;
}

ReactionBranches MakeReactionBranches(BehaviourTreeAgent& tree, NavMeshAgent* agent, Character* character,
                                      AnimationManager* animationManager, Gender gender) {
    using std::make_shared;
    return {
        make_shared<Sequence>(NodeList{make_shared<CanReactOnDecoy>(character),
                                       make_shared<ReactOnDecoy>(&tree, agent, character, animationManager)},
                              "decoy_Sequence"),
        make_shared<Sequence>(NodeList{make_shared<CanDieNode>(character), make_shared<DoDieNode>(agent, gender)},
                              "die_Sequence"),
        make_shared<Sequence>(NodeList{make_shared<CanSeeCrime>(character),
                                       make_shared<ReactOnCrime>(&tree, agent, character, animationManager)},
                              "crime_Sequence"),
    };
}

} // namespace hp
