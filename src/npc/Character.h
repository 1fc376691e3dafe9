#pragma once
// Character: the observable side of a student, teacher or the maid. It holds the flags that sight, the
// reactions and the trees read and write, and it implements the death contract (IDeath) that the
// player's attack and level content call. Students and teachers add the corpse contract (ICorpse); the
// behaviour of a carried body that both share lives here.
//
// Alive -> dead (murder or accident) happens once; nothing revives a character.

#include "core/Channel.h"
#include "npc/AnimationManager.h"
#include "npc/CharacterInterfaces.h"
#include "platform/anim/Animator.h"
#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/time/Task.h"

namespace hp {

class Character : public Component, public IDeath {
    HP_COMPONENT(Character)
public:
    // --- flags ---
    bool IsAlive() const { return isAlive; }
    bool SeeDecoy() const { return _seeDecoy; }
    void SeeDecoy(bool value) { _seeDecoy = value; }
    bool SeeSuspicious() const { return _seeSuspicious; }
    void SeeSuspicious(bool value) { _seeSuspicious = value; }
    bool CrimeDetectedPlayer() const { return _crimeDetected; }
    void CrimeDetectedPlayer(bool value) { _crimeDetected = value; }
    bool ClassStarted() const { return _classStarted; }
    void ClassStarted(bool value) { _classStarted = value; }
    bool LookAtTarget() const { return _lookAtTarget; }
    void LookAtTarget(bool value) { _lookAtTarget = value; }
    bool Unconscious() const { return _unconscious; }
    void SetUnconscious(bool value) { _unconscious = value; }

    /// Stores whether a lesson block is running (heard on ClassesIsStarted).
    void SetClassStart(bool value) { _classStarted = value; }

    // --- lifecycle ---
    void OnEnable() override;
    void OnDisable() override;
    /// Fetches the animation manager and the player's animator; a target announces itself (AddTarget).
    void Start() override;

    // --- death and disposal ---
    /// Killed by the player: tag "Body", death animation, EnemyKilled, CharacterDied, a vision target on
    /// the body and its pick-up trigger armed, then the player no longer counts as acting suspiciously.
    void OnDieMurder(int deathType) override;
    /// Killed by the level (nothing in the game's own code calls it): tag "Accident", the death animation,
    /// EnemyAccidentDeath and CharacterDied. Nobody sees the body and it cannot be picked up.
    void OnDieAccident(int deathType) override;
    /// Hides the body: the character's object is deactivated.
    virtual void OnDispose();
    virtual void OnDismemberedBody() {}

protected:
    void IsAlive(bool value) { isAlive = value; }
    void Unconscious(bool value) { _unconscious = value; }

    // --- the carried body, shared by students and teachers ---
    /// "PickUp" on, and the carried-walk task started.
    void PickUpCorpse();
    /// "PickUp" off, and the body laid level: pitch cleared, yaw and roll kept.
    void DropDownCorpse();
    /// After the lift, the body's walk follows the player's input and walk cycle while it is carried.
    Task CarriedWalk();

private:
    /// Steps 1 to 3 of both deaths: not alive, collider off, the tag, the death animation.
    void Die(const char* tag, int deathType);

    // Fields in declared order.
protected:
    bool isAlive = true;

private:
    bool _seeDecoy = false;
    bool _seeSuspicious = false;
    bool _crimeDetected = false;

public:
    bool isTarget = false; ///< one of the level's targets; set in the level

private:
    bool _classStarted = false;
    bool _lookAtTarget = false;

protected:
    Ref<AnimationManager> animationManager; ///< fetched on the first frame
    Ref<Animator> playerAnim;               ///< the player character's animator, found on the first frame

public:
    /// Raised on either death; the character's sight listens while it is enabled.
    Channel<> CharacterDied;

private:
    bool _unconscious = false; ///< knocked out by a trap
};

} // namespace hp
