#pragma once
// NPCHearing: a character's ears. The player's attack makes a noise (PlayerController::ProdueceNoise)
// that reaches every collider around it; a living character that hears it turns smoothly towards the
// player for a moment. Hearing only turns the character: it sets no flag and raises nothing, so what
// follows is up to the character's sight, which may now face the attack.
//
// The turning budget (WaitCounter) is set once, when the component is created, and is never restored:
// the first noise spends it (about 0.4 s of turning), later noises start a turn that ends at once.

#include "npc/Character.h"
#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Math.h"
#include "platform/object/Ref.h"
#include "platform/time/Task.h"

namespace hp {

class GameObject;

class NPCHearing : public Component {
    HP_COMPONENT(NPCHearing)
public:
    /// Heard a noise: says so in the log and, if the character is alive, starts turning it to the player.
    void StartCotorine();

    /// Finds the player and the character beside this component.
    void Start() override;

    // Fields in declared order.
    float smoothTime = 0.5f;                    ///< duration of one turn, seconds of game time
    Quaternion targetRotation = math::Identity; ///< where the current turn is heading
    Ref<GameObject> player;                     ///< found in the scene on the first frame
    float WaitCounter = 2.f;                    ///< what is left of the turning budget; spent at 5 per second
    Ref<Character> character;                   ///< the one on this object, found on the first frame

private:
    /// Each frame while budget is left: aim at the player's current position and start a turn.
    Task LookAtTarget();
    /// One turn from the rotation at its start towards targetRotation over smoothTime.
    Task SmoothRotate();
};

} // namespace hp
