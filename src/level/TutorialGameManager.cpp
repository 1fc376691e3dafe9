#include "level/TutorialGameManager.h"

#include "core/EventManager.h"
#include "core/TimeManager.h"
#include "persistence/AudioManager.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/ui/Graphic.h"
#include "ui/PanelManager.h"

namespace hp {

HP_REGISTER(TutorialGameManager) {
    type.Field("bodyBagDisposed", &TutorialGameManager::bodyBagDisposed);
    type.Field("keys", &TutorialGameManager::keys);
    type.Field("dumpster", &TutorialGameManager::dumpster);
    type.Field("playerBubbleText", &TutorialGameManager::playerBubbleText);
    type.Field("keys_1", &TutorialGameManager::keys_1);
    type.Field("sewers", &TutorialGameManager::sewers);
    type.Method("DelayAllBodyBagDisposed", &TutorialGameManager::DelayAllBodyBagDisposed);
    type.Method("DelayAcidBarrelDisposed", &TutorialGameManager::DelayAcidBarrelDisposed);
    type.Method("DelayDisposeBody", &TutorialGameManager::DelayDisposeBody);
}

namespace {
constexpr int kBagsPerBody = 2;
constexpr float kStepDelay = 1.f;    ///< from the last disposal of a step to its keys, seconds
constexpr float kVictoryDelay = 3.f; ///< from the burial to the victory panel, seconds

void SetActive(Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->SetActive(active);
}
} // namespace

void TutorialGameManager::OnEnable() {
    EventManager::EnemyKilled.Subscribe(this, &TutorialGameManager::EnemyKilled);
    EventManager::EnemyAccidentDeath.Subscribe(this, &TutorialGameManager::AccidentDeath);
    EventManager::AddTarget.Subscribe(this, &TutorialGameManager::AddTarget);
    EventManager::BodyDismemberedWithTools.Subscribe(this, &TutorialGameManager::BodyDismemberedWithTools);
    EventManager::BodyDismemberedWithAcid.Subscribe(this, &TutorialGameManager::BodyDismemberedWithAcid);
    EventManager::DisposeBodyBag.Subscribe(this, &TutorialGameManager::BodyBagDisposed);
    EventManager::DisposeAcidBarrel.Subscribe(this, &TutorialGameManager::AcidBarrelDisposed);
    EventManager::DisposeBody.Subscribe(this, &TutorialGameManager::DisposeBody);
}

void TutorialGameManager::OnDisable() {
    EventManager::EnemyKilled.Unsubscribe(this, &TutorialGameManager::EnemyKilled);
    EventManager::EnemyAccidentDeath.Unsubscribe(this, &TutorialGameManager::AccidentDeath);
    EventManager::AddTarget.Unsubscribe(this, &TutorialGameManager::AddTarget);
    EventManager::BodyDismemberedWithTools.Unsubscribe(this, &TutorialGameManager::BodyDismemberedWithTools);
    EventManager::BodyDismemberedWithAcid.Unsubscribe(this, &TutorialGameManager::BodyDismemberedWithAcid);
    EventManager::DisposeBodyBag.Unsubscribe(this, &TutorialGameManager::BodyBagDisposed);
    EventManager::DisposeAcidBarrel.Unsubscribe(this, &TutorialGameManager::AcidBarrelDisposed);
    EventManager::DisposeBody.Unsubscribe(this, &TutorialGameManager::DisposeBody);
}

void TutorialGameManager::Hint(const char* text) {
    if (Text* t = playerBubbleText.get()) t->text = text;
}

void TutorialGameManager::BodyDismemberedWithTools(GameObject*) { Hint("Dispose the bags in the dumpster"); }

void TutorialGameManager::BodyDismemberedWithAcid(GameObject*) { Hint("Dispose the barrel into the sewer"); }

void TutorialGameManager::BodyBagDisposed() {
    // The dumpster step ends with the second bag of the body; a third bag schedules nothing.
    if (++bodyBagDisposed == kBagsPerBody) Invoke("DelayAllBodyBagDisposed", kStepDelay);
}

void TutorialGameManager::AcidBarrelDisposed() { Invoke("DelayAcidBarrelDisposed", kStepDelay); }

void TutorialGameManager::DisposeBody() { Invoke("DelayDisposeBody", kVictoryDelay); }

void TutorialGameManager::DelayAllBodyBagDisposed() {
    SetActive(keys, true);
    Hint("take the keys");
    SetActive(dumpster, false);
}

void TutorialGameManager::DelayAcidBarrelDisposed() {
    SetActive(keys_1, true);
    Hint("take the keys");
    SetActive(sewers, false);
}

void TutorialGameManager::DelayDisposeBody() {
    // 1. the clock stops
    if (TimeManager* clock = TimeManager::Instance()) clock->Stop(true);
    // 2. the victory music instead of the level's
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->Stop("MainMusic");
        audio->Play("VictoryMusic");
    }
    // 3. The time scale stays as it is.
    if (PanelManager* panels = PanelManager::Instance())
        panels->ShowPanel("VictoryPanelTutorial", PanelShowBehaviour::HIDE_PREVIOUS);
    else
        Log::Warning("TutorialGameManager: there is no PanelManager to show \"VictoryPanelTutorial\"");
}

} // namespace hp
