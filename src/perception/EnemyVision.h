#pragma once
// EnemyVision: the sight of a watcher (every student, teacher and the maid), in its student or teacher
// form. Every 0.025 s, after a random first delay, it takes the first target of the registry it can see
// and its form decides what that sight means, strongest first:
//
//   crime detected   a crime or a corpse inside the cone's near range: CrimeDetectedPlayer, and
//                    DiscoveredCrimeObject with the seen object; the watcher never looks again
//   crime seen       a crime or a corpse further away: SeeSuspicious, suspiciousObject, and onSeeCrime or
//                    onSeeBody, on which a student cone grows its near range towards it
//   decoy            the player carrying a bag, in a restricted area, or out of class during a lesson:
//                    SeeDecoy and suspiciousObject
//   nothing          onDontSee, on which a student cone shrinks back and drops the flags
//
// Sight measures range and angle in the horizontal plane and height apart; one flat ray at eye height
// then tells whether anything stands between the eye and the target. Which player states are crimes is
// decided here, from the player's state at the moment of sight.

#include "core/Channel.h"
#include "platform/content/Registry.h"
#include "platform/content/Template.h"
#include "platform/object/Component.h"
#include "platform/object/Math.h"
#include "platform/object/Ref.h"
#include "platform/physics/Physics.h"
#include "platform/time/Task.h"
#include "player/PlayerState.h"

namespace hp {

class Character;
class GameObject;
class PlayerAreaChecker;
class PlayerController;
class Transform;
class VisionCone;
class VisionTarget;

class EnemyVision : public Component {
    HP_COMPONENT(EnemyVision)
public:
    // Fields in declared order.
    float vision_angle = 30.f;        ///< full opening angle of sight, degrees
    float vision_range = 10.f;        ///< sight range in the horizontal plane, metres
    float vision_near_range = 3.f;    ///< first near range, copied into the cone, metres
    float vision_height_above = 1.f;  ///< a target may be at most this much higher than the eye, metres
    float vision_height_below = 10.f; ///< a target may be at most this much lower than the eye, metres
    float touch_range = 1.f;          ///< closer than this a target is seen in any direction, metres
    LayerMask vision_mask = LayerMask::Everything; ///< layers that sight rays collide with
    Ref<Transform> eye;       ///< point the watcher sees from; the watcher's own position when absent
    Template vision_template; ///< the cone made on the first frame; none: no cone

    Channel<> onSeeCrime;                  ///< the player is seen committing a crime outside the near range
    Channel<> onDontSee;                   ///< a tick that sees no target
    Channel<> onCrimeDetected;             ///< never raised
    Channel<> onDeath;                     ///< never raised
    Channel<> onSeeBody;                   ///< a corpse is seen outside the near range
    Channel<GameObject*> suspiciousObject; ///< what the watcher is to look at (crime seen, decoy)
    Ref<VisionCone> vision;                ///< the watcher's cone, once made
    Ref<PlayerAreaChecker> playerAreaChecker; ///< found in the scene at creation
    Ref<Character> character;                 ///< the watcher's own
    Ref<PlayerController> playerController;   ///< found in the scene at creation
    float waitProcessVision = 0.025f;         ///< sight tick, seconds of game time

    /// Finds the own character, the player's area checker and the player's controller.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Makes the cone from `vision_template` and starts the sight task.
    void Start() override;

    /// The eye's position, or the watcher's own without an eye.
    Vector3 GetEye() const;
    /// The first registry entry that CanSeeVisionTarget accepts, or null.
    VisionTarget* CanSeeAnyVisionTarget() const;
    /// The target exists, is visible, its object is active, and it is in sight or touched.
    bool CanSeeVisionTarget(const VisionTarget* target) const;
    /// In the flat range and angle and the height band (or closer to the eye than `touch_range`), and
    /// nothing but the object itself or its children on a flat ray from the eye to it.
    bool CanSeeObject(const GameObject* obj, float see_range, float see_angle) const;
    /// Closer to the watcher's own position (not the eye) than `touch_range`, over three axes.
    bool CanTouchObject(const GameObject* obj) const;
    /// 0 touched, 1 inside the cone's near range, 2 further.
    int GetSeenDistance(const GameObject* target) const;

    /// What a sight means; called on every tick, with null when nothing is seen. Nothing here: the
    /// student and teacher forms give it its meaning.
    virtual void EvaluateVision(VisionTarget* target_seen) {}

    void DontSeeSuspicious();
    void DontSeeDecoy();

    /// The player states that are crimes when seen.
    static bool IsCrimeState(PlayerState state);

protected:
    /// The rules both forms apply.
    void EvaluateSight(VisionTarget* target_seen);

private:
    Task ProcessVision();
    void CharacterDied();
    void FindPartners();
    /// The cone's near range, which a student cone moves; the watcher's own without a cone.
    float NearRange() const;

    Ref<Character> listenedTo_; ///< whose CharacterDied is attached, while it is
    bool warnedNoPlayer_ = false;
};

class StudentEnemyVision : public EnemyVision {
    HP_COMPONENT(StudentEnemyVision)
public:
    void EvaluateVision(VisionTarget* target_seen) override { EvaluateSight(target_seen); }
};

class TeacherEnemyVision : public EnemyVision {
    HP_COMPONENT(TeacherEnemyVision)
public:
    void EvaluateVision(VisionTarget* target_seen) override { EvaluateSight(target_seen); }
};

} // namespace hp
