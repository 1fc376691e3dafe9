#pragma once
// GameManager: the objectives of the level being played. It counts the targets still alive and the pieces
// of evidence (bodies, body bags, acid barrels) not yet disposed of, shows both counts in two labels, and
// wins the level at the moment the last piece of evidence is disposed of while no target is alive.
//
// It learns everything from the event channels: targets announce themselves on AddTarget, deaths and
// dismemberments change the counts, and the three disposal channels test for victory; so does a target's
// accidental death, which leaves no evidence whose disposal could win the level later. Victory
// records the disposal sites used on this level, unlocks the next level, saves, shows the victory panel
// and freezes the level (time scale 0) until the next scene load.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace hp {

class GameObject;
class Text;

class GameManager : public Component {
    HP_COMPONENT(GameManager)
public:
    /// The last level's index: winning it completes the game instead of unlocking another.
    static constexpr int kLastLevel = 9;

    // Fields in declared order.
    Ref<Text> targetsText;  ///< "Targets: " and the count; set in the level
    Ref<Text> evidenceText; ///< "Evidence left: " and the count; set in the level
    int targets = 0;        ///< targets still alive; may go below 0, which blocks victory
    int evidences = 0;      ///< evidence not yet disposed of; may go below 0, which blocks victory
    bool dumpster = false;  ///< a body bag went into the dumpster during this level
    bool sewers = false;    ///< an acid barrel went into the sewers during this level
    bool ground = false;    ///< a body was buried in the ground hole during this level

    void OnEnable() override;
    /// Switches the engine log off for the rest of the process.
    void Start() override;
    void OnDisable() override;

    // --- channel handlers ---
    void AddTarget();
    void EnemyKilled(GameObject* character);
    void AccidentDeath(GameObject* character);
    void BodyDismemberedWithTools(GameObject* body);
    void BodyDismemberedWithAcid(GameObject* body);
    void DisposeBody();
    void BodyBagDisposed();
    void AcidBarrelDisposed();

private:
    void RefreshLabels();
    void CheckVictory();
    void Victory();
};

} // namespace hp
