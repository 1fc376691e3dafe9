#include "npc/Character.h"

#include "core/EventManager.h"
#include "perception/VisionTarget.h"
#include "platform/app/Log.h"
#include "platform/input/Input.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <string>

namespace hp {

HP_REGISTER(Character) {
    type.Field("isTarget", &Character::isTarget);
    type.Method("OnDieMurder", &Character::OnDieMurder);
    type.Method("OnDieAccident", &Character::OnDieAccident);
    type.Method("OnDispose", &Character::OnDispose);
    type.Method("SetUnconscious", &Character::SetUnconscious);
}

namespace {

/// The player's animator: on the object tagged "Player" or above it (the player's sight target is a
/// tagged child of the player), else below it (a model under the player's root).
Animator* FindPlayerAnimator(const World& world) {
    for (GameObject* player : world.FindGameObjectsWithTag("Player")) {
        if (Animator* anim = player->GetComponentInParent<Animator>()) return anim;
        if (Animator* anim = player->GetComponentInChildren<Animator>()) return anim;
    }
    return nullptr;
}

} // namespace

void Character::OnEnable() { EventManager::ClassesIsStarted.Subscribe(this, &Character::SetClassStart); }

void Character::OnDisable() { EventManager::ClassesIsStarted.Unsubscribe(this, &Character::SetClassStart); }

void Character::Start() {
    animationManager = GetComponent<AnimationManager>();
    if (!animationManager)
        Log::Warning("Character: " + gameObject().name +
                     " has no AnimationManager; it dies without animation");
    playerAnim = FindPlayerAnimator(world());
    // The objectives count the targets by these announcements.
    if (isTarget) EventManager::AddTarget.Raise();
}

// --- death and disposal ---

void Character::Die(const char* tag, int deathType) {
    // 1. dead from here on
    isAlive = false;
    // 2. the body no longer blocks rays or triggers, and takes its new tag
    if (auto* capsule = GetComponent<CapsuleCollider>())
        capsule->SetEnabled(false);
    else
        Log::Warning("Character: " + gameObject().name + " has no CapsuleCollider to switch off at death");
    gameObject().tag = tag;
    // 3. the death animation of its kind
    if (animationManager) {
        animationManager->SetAnimInt("ActionState", 0);
        animationManager->SetAnimInt("DeathType", deathType);
        animationManager->PlayAnim("DeadStart");
    }
}

void Character::OnDieMurder(int deathType) {
    // A second death would count a second piece of evidence and register the body twice.
    if (!isAlive) {
        Log::Warning("Character: " + gameObject().name + " is already dead");
        return;
    }
    Die("Body", deathType);
    EventManager::EnemyKilled.Raise(&gameObject());
    CharacterDied.Raise();
    // The body becomes something every watcher can see.
    gameObject().AddComponent<VisionTarget>();
    EventManager::ActivateSpecificPickUpLogic.Raise(true, &gameObject());
    EventManager::PlayerActSuspicious.Raise(false);
}

void Character::OnDieAccident(int deathType) {
    if (!isAlive) {
        Log::Warning("Character: " + gameObject().name + " is already dead");
        return;
    }
    Die("Accident", deathType);
    EventManager::EnemyAccidentDeath.Raise(&gameObject());
    CharacterDied.Raise();
}

void Character::OnDispose() { gameObject().SetActive(false); }

// --- the carried body ---

void Character::PickUpCorpse() {
    if (!animationManager) {
        Log::Warning("Character: " + gameObject().name +
                     " has no AnimationManager; its body is carried still");
        return;
    }
    animationManager->SetAnimBool("PickUp", true);
    StartCoroutine(CarriedWalk());
}

void Character::DropDownCorpse() {
    if (animationManager) animationManager->SetAnimBool("PickUp", false);
    const Vector3 euler = transform().eulerAngles();
    transform().SetEulerAngles({0.f, euler.y, euler.z});
}

Task Character::CarriedWalk() {
    co_await Wait::Seconds(3.f); // the player's lift is under way; the carried walk begins after it
    bool warned = false;
    while (animationManager && animationManager->GetAnimBool("PickUp")) {
        const Vector2 input(Input::GetAxis("Horizontal"), Input::GetAxis("Vertical"));
        const float speed = std::min(glm::length(input), 1.f);
        animationManager->SetAnimFloat("Speed", speed);
        if (speed > 0.1f) {
            if (!playerAnim) {
                if (!warned)
                    Log::Warning("Character: no player animator for " + gameObject().name +
                                 "'s carried walk to follow");
                warned = true;
            } else if (Animator* anim = animationManager->Anim()) {
                // The carried body's walk cycle keeps step with the player's.
                anim->Play("Walk Pick Up", 0, playerAnim->GetCurrentAnimatorStateInfo(0).normalizedTime);
            }
        }
        co_await Wait::NextFrame();
    }
}

} // namespace hp
