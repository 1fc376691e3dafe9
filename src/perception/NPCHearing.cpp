#include "perception/NPCHearing.h"

#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/time/Time.h"
#include "player/PlayerController.h"

namespace hp {

HP_REGISTER(NPCHearing) {
    type.Field("smoothTime", &NPCHearing::smoothTime);
    type.Method("StartCotorine", &NPCHearing::StartCotorine);
}

void NPCHearing::Start() {
    // The player is the object that carries the controller; a scene without one may still tag it.
    if (auto* controller = world().FindObjectOfType<PlayerController>())
        player = &controller->gameObject();
    else
        player = world().FindWithTag("Player");
    character = GetComponent<Character>();
    if (!player) Log::Warning("NPCHearing: no player in the scene for " + gameObject().name + " to turn to");
    if (!character) Log::Warning("NPCHearing: " + gameObject().name + " has no Character; it hears nothing");
}

void NPCHearing::StartCotorine() {
    Log::Info("I Hear something!");
    if (!character || !player) return;
    if (character->IsAlive()) StartCoroutine(LookAtTarget());
}

Task NPCHearing::LookAtTarget() {
    while (WaitCounter >= 0.f && player) {
        // While the game is paused nothing is spent and nothing turns: a new turn every paused frame would
        // only pile up turns that cannot move.
        if (Time::deltaTime() > 0.f) {
            // 1. the turning lasts while the counter runs down
            WaitCounter -= 5.f * Time::deltaTime();
            // 2. Face the player in the horizontal plane (a player right on top of it gives no direction:
            // the character keeps its facing rather than snap to the world's forward).
            Vector3 toPlayer = player->transform().position() - transform().position();
            toPlayer.y = 0.f;
            targetRotation =
                math::SqrMagnitude(toPlayer) > 1e-10f ? math::LookRotation(toPlayer) : transform().rotation();
            // 3. turn towards it a little
            StartCoroutine(SmoothRotate());
        }
        // 4. again next frame
        co_await Wait::NextFrame();
    }
}

Task NPCHearing::SmoothRotate() {
    const Quaternion start = transform().rotation();
    float elapsed = 0.f;
    while (elapsed < smoothTime) {
        elapsed += Time::deltaTime();
        transform().SetRotation(math::Slerp(start, targetRotation, elapsed / smoothTime));
        co_await Wait::NextFrame();
    }
}

} // namespace hp
