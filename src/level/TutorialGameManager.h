#pragma once
// TutorialGameManager: the tutorial's objectives. Instead of counting targets and evidence it answers each
// disposal with a fixed step: a hint in the player's speech bubble, the keys to the next part of the
// tutorial area, the disposal site that has served switched off, and the tutorial's own victory panel
// 3 s after a body is buried. It reacts to whatever disposal happens; the order the tutorial teaches
// comes from the scene's layout and locked doors. Nothing is saved.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace hp {

class GameObject;
class Text;

class TutorialGameManager : public Component {
    HP_COMPONENT(TutorialGameManager)
public:
    // Fields in declared order.
    int bodyBagDisposed = 0;        ///< bags thrown into the dumpster so far
    Ref<GameObject> keys;           ///< revealed after the dumpster step; inactive at start
    Ref<GameObject> dumpster;       ///< switched off after its step
    Ref<Text> playerBubbleText;     ///< the hint in the player's speech bubble
    Ref<GameObject> keys_1;         ///< revealed after the sewer step; inactive at start
    Ref<GameObject> sewers;         ///< switched off after its step

    void OnEnable() override;
    void OnDisable() override;

    // --- channel handlers ---
    void EnemyKilled(GameObject*) {}
    void AccidentDeath(GameObject*) {}
    void AddTarget() {}
    void BodyDismemberedWithTools(GameObject* body);
    void BodyDismemberedWithAcid(GameObject* body);
    void BodyBagDisposed();
    void AcidBarrelDisposed();
    void DisposeBody();

    // --- the delayed steps, called by name ---
    void DelayAllBodyBagDisposed();
    void DelayAcidBarrelDisposed();
    void DelayDisposeBody();

private:
    void Hint(const char* text);
};

} // namespace hp
