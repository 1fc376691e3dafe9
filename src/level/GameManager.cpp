#include "level/GameManager.h"

#include "core/EventManager.h"
#include "core/TimeManager.h"
#include "npc/Character.h"
#include "persistence/AudioManager.h"
#include "persistence/GameData.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"
#include "ui/AppRating.h"
#include "ui/PanelManager.h"

#include <string>

namespace hp {

HP_REGISTER(GameManager) {
    type.Field("targetsText", &GameManager::targetsText);
    type.Field("evidenceText", &GameManager::evidenceText);
    type.Field("targets", &GameManager::targets);
    type.Field("evidences", &GameManager::evidences);
    type.Field("dumpster", &GameManager::dumpster);
    type.Field("sewers", &GameManager::sewers);
    type.Field("ground", &GameManager::ground);
}

namespace {
/// Whether the dead character is one of the level's targets. Every death carries the character's object;
/// one without a Character is counted as no target rather than read blindly.
bool IsTarget(GameObject* character) {
    const Character* c = character ? character->GetComponent<Character>() : nullptr;
    return c && c->isTarget;
}
} // namespace

void GameManager::OnEnable() {
    EventManager::AddTarget.Subscribe(this, &GameManager::AddTarget);
    EventManager::EnemyKilled.Subscribe(this, &GameManager::EnemyKilled);
    EventManager::EnemyAccidentDeath.Subscribe(this, &GameManager::AccidentDeath);
    EventManager::BodyDismemberedWithTools.Subscribe(this, &GameManager::BodyDismemberedWithTools);
    EventManager::BodyDismemberedWithAcid.Subscribe(this, &GameManager::BodyDismemberedWithAcid);
    EventManager::DisposeBody.Subscribe(this, &GameManager::DisposeBody);
    EventManager::DisposeBodyBag.Subscribe(this, &GameManager::BodyBagDisposed);
    EventManager::DisposeAcidBarrel.Subscribe(this, &GameManager::AcidBarrelDisposed);
}

void GameManager::OnDisable() {
    EventManager::AddTarget.Unsubscribe(this, &GameManager::AddTarget);
    EventManager::EnemyKilled.Unsubscribe(this, &GameManager::EnemyKilled);
    EventManager::EnemyAccidentDeath.Unsubscribe(this, &GameManager::AccidentDeath);
    EventManager::BodyDismemberedWithTools.Unsubscribe(this, &GameManager::BodyDismemberedWithTools);
    EventManager::BodyDismemberedWithAcid.Unsubscribe(this, &GameManager::BodyDismemberedWithAcid);
    EventManager::DisposeBody.Unsubscribe(this, &GameManager::DisposeBody);
    EventManager::DisposeBodyBag.Unsubscribe(this, &GameManager::BodyBagDisposed);
    EventManager::DisposeAcidBarrel.Unsubscribe(this, &GameManager::AcidBarrelDisposed);
}

void GameManager::Start() {
    // Nothing is shown to the player from the log; once a level runs it stays quiet until the process ends.
    Log::SetEnabled(false);
}

// --- the counts ---

void GameManager::AddTarget() {
    ++targets;
    RefreshLabels();
}

void GameManager::EnemyKilled(GameObject* character) {
    ++evidences; // the body
    if (IsTarget(character)) --targets;
    RefreshLabels();
}

void GameManager::AccidentDeath(GameObject* character) {
    // An accident leaves nothing to dispose of. So when it takes the last target with no evidence left,
    // nothing else could ever win the level: it is won now.
    if (!IsTarget(character)) {
        RefreshLabels();
        return;
    }
    --targets;
    RefreshLabels();
    CheckVictory();
}

void GameManager::BodyDismemberedWithTools(GameObject*) {
    ++evidences; // one body became two bags
    RefreshLabels();
}

void GameManager::BodyDismemberedWithAcid(GameObject*) {
    RefreshLabels(); // one body became one barrel
}

void GameManager::DisposeBody() {
    --evidences;
    ground = true;
    RefreshLabels();
    CheckVictory();
}

void GameManager::BodyBagDisposed() {
    --evidences;
    dumpster = true;
    RefreshLabels();
    CheckVictory();
}

void GameManager::AcidBarrelDisposed() {
    --evidences;
    sewers = true;
    RefreshLabels();
    CheckVictory();
}

void GameManager::RefreshLabels() {
    if (Text* t = targetsText.get()) t->text = "Targets: " + std::to_string(targets);
    if (Text* t = evidenceText.get()) t->text = "Evidence left: " + std::to_string(evidences);
}

// --- victory ---

void GameManager::CheckVictory() {
    if (targets == 0 && evidences == 0) Victory();
}

void GameManager::Victory() {
    // 1. The review prompt (the service decides whether it shows).
    if (AppRating* rating = AppRating::Instance()) rating->RateAndReview();
    // 2. Marks are only ever added.
    const int current = GameData::currentLevel;
    if (dumpster) GameData::Set(GameData::dumpster, current);
    if (sewers) GameData::Set(GameData::sewers, current);
    if (ground) GameData::Set(GameData::ground, current);
    // 3. The clock stops.
    if (TimeManager* clock = TimeManager::Instance()) clock->Stop(true);
    // 4. Music.
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->Stop("MainMusic");
        audio->Play("VictoryMusic");
    }
    // 5. The next level, unless this was the last one.
    std::string panel = "GameIsCompletedPanel";
    if (GameData::currentLevel < kLastLevel) {
        ++GameData::currentLevel;
        panel = "VictoryPanel";
    }
    // 6. the victory panel over everything else
    if (PanelManager* panels = PanelManager::Instance())
        panels->ShowPanel(panel, PanelShowBehaviour::HIDE_PREVIOUS);
    else
        Log::Warning("GameManager: there is no PanelManager to show \"" + panel + "\"");
    // 7. Unlocks the next level; after the last one this marks level 9 again.
    GameData::Set(GameData::level, GameData::currentLevel);
    // 8. progress goes to the save file
    GameData::SaveData();
    // 9. The level stands still behind the panel until a scene load sets the scale back.
    Time::SetTimeScale(0.f);
}

} // namespace hp
