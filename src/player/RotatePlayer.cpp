/*
 * Runs a per-frame coroutine that copies another object's x, z and rotation onto this one; the
 * `look` flag, shared with the start and stop calls, keeps its loop going.
 */
#include "player/RotatePlayer.h"

#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"

namespace hp {

HP_REGISTER(RotatePlayer) {
    type.Field("look", &RotatePlayer::look);
    type.Method("StartLookAtTarget", &RotatePlayer::StartLookAtTarget);
    type.Method("StopLookAtTarget", &RotatePlayer::StopLookAtTarget);
}

void RotatePlayer::StartLookAtTarget(GameObject* obj) {
    if (!obj) {
        Log::Warning("RotatePlayer: " + gameObject().name + " has nothing to follow");
        return;
    }
    // Set before the coroutine starts, as its loop tests the flag ahead of the first pass.
    look = true;
    StartCoroutine(LookAtTarget(obj));
}

void RotatePlayer::StopLookAtTarget() { look = false; }

Task RotatePlayer::LookAtTarget(Ref<GameObject> obj) {
    // A followed object that is destroyed ends the following as a stop would.
    while (look && obj) {
        const Transform& target = obj->transform();
        const Vector3 at = target.position();
        // A target at (2, 1.5, -3) gives (2, 0, -3).
        transform().SetPositionAndRotation({at.x, 0.f, at.z}, target.rotation());
        co_await Wait::NextFrame();
    }
}

} // namespace hp
