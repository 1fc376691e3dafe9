/*
 * Moves one rotation angle towards the open or closed value that the animator's isOpen flag
 * selects, a step each frame.
 */
#include "evidence/LidHinge.h"

#include "platform/anim/Animator.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/time/Time.h"

namespace hp {

HP_REGISTER(LidHinge) {
    type.Field("openAngle", &LidHinge::openAngle);
    type.Field("speed", &LidHinge::speed);
}

void LidHinge::Start() {
    anim = GetComponent<Animator>();
    if (!anim) Log::Warning("LidHinge: " + gameObject().name + " has no animator to follow");
}

void LidHinge::Update() {
    if (!anim) return;
    const float target = anim->GetBool("isOpen") ? openAngle : 0.f;
    // Exact equality works because MoveTowards stops on the target instead of passing it. With the
    // default values, opening takes 70 / 180, about 0.39 s.
    if (angle_ == target) return;
    angle_ = math::MoveTowards(angle_, target, speed * Time::deltaTime());
    transform().SetLocalEulerAngles({angle_, 0.f, 0.f});
}

} // namespace hp
