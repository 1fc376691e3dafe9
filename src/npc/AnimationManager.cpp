/*
 * Looks up the object's Animator once in Start and forwards later calls to it. Each call tests the
 * reference first, so one made before Start is dropped, not queued for later.
 */
#include "npc/AnimationManager.h"

#include "platform/app/Log.h"
#include "platform/object/GameObject.h"

namespace hp {

// The registered name PlayAnim is bound to the std::string wrapper, not to the string_view method
// of that name.
HP_REGISTER(AnimationManager) { type.Method("PlayAnim", &AnimationManager::PlayAnimNamed); }

void AnimationManager::Start() {
    anim = GetComponent<Animator>();
    if (!anim) {
        Log::Warning("AnimationManager: " + gameObject().name +
                     " has no Animator; its animations do nothing");
        return;
    }
    anim->Rebind();
}

void AnimationManager::PlayAnim(std::string_view name) {
    if (anim) anim->Play(name);
}

void AnimationManager::SetAnimBool(std::string_view name, bool value) {
    if (anim) anim->SetBool(name, value);
}

void AnimationManager::SetAnimInt(std::string_view name, int value) {
    if (anim) anim->SetInteger(name, value);
}

void AnimationManager::SetAnimFloat(std::string_view name, float value) {
    if (anim) anim->SetFloat(name, value);
}

void AnimationManager::SetAnimTrigger(std::string_view name) {
    if (anim) anim->SetTrigger(name);
}

// Also false without an animator, which ends the loop in Character::CarriedWalk.
bool AnimationManager::GetAnimBool(std::string_view name) const { return anim && anim->GetBool(name); }

int AnimationManager::GetAnimInt(std::string_view name) const { return anim ? anim->GetInteger(name) : 0; }

} // namespace hp
