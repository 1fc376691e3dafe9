#pragma once
// AnimationManager: a character's thin wrapper over its animator, through which the trees, the reactions
// and the death handling set the "ActionState", "DeathType", "Speed" and "PickUp" parameters and play
// states by name. Without an animator every operation does nothing (the first frame says so once).

#include "platform/anim/Animator.h"
#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

#include <string>
#include <string_view>

namespace hp {

class AnimationManager : public Component {
    HP_COMPONENT(AnimationManager)
public:
    /// The object's own animator; null before the first frame.
    Animator* Anim() const { return anim.get(); }

    void PlayAnim(std::string_view name);
    void SetAnimBool(std::string_view name, bool value);
    void SetAnimInt(std::string_view name, int value);
    void SetAnimFloat(std::string_view name, float value);
    void SetAnimTrigger(std::string_view name);
    bool GetAnimBool(std::string_view name) const;
    int GetAnimInt(std::string_view name) const;

    /// Fetches the animator and puts it back in its default state.
    void Start() override;

private:
    // For level-bound calls, which take one std::string argument.
    void PlayAnimNamed(std::string name) { PlayAnim(name); }

    Ref<Animator> anim;
};

} // namespace hp
