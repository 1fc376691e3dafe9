#include "level/GameOverManager.h"

#include "core/EventManager.h"
#include "core/TimeManager.h"
#include "persistence/AudioManager.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "player/PlayerController.h"
#include "ui/PanelManager.h"

#include <string>

namespace hp {

HP_REGISTER(GameOverManager) {
    type.Field("gameOverCameraPivot", &GameOverManager::gameOverCameraPivot);
    type.Field("isActivated", &GameOverManager::isActivated);
    type.Method("ShowGameOverPanel", &GameOverManager::ShowGameOverPanel);
}

namespace detail {

bool BeginGameOver(Ref<GameObject>& pivot, bool& isActivated, GameObject* placeAt, const char* owner) {
    // 1. Every cause after the first is ignored.
    if (isActivated) return false;
    isActivated = true;
    // 2, 3. Position only: the arrangement keeps its own rotation.
    if (GameObject* camera = pivot.get()) {
        camera->SetActive(true);
        if (placeAt) camera->transform().SetPosition(placeAt->transform().position());
    } else {
        Log::Warning(std::string(owner) + ": no gameOverCameraPivot is set");
    }
    // 4.
    if (TimeManager* clock = TimeManager::Instance()) clock->Stop(true);
    // 5.
    EventManager::EnablePlayerControllers.Raise(false);
    return true;
}

void ShowGameOverPanel(const char* panelId) {
    if (PanelManager* panels = PanelManager::Instance())
        panels->ShowPanel(panelId, PanelShowBehaviour::HIDE_PREVIOUS);
    else
        Log::Warning(std::string("game over: there is no PanelManager to show \"") + panelId + "\"");
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->Stop("MainMusic");
        audio->Play("GameOverMusic");
    }
}

} // namespace detail

namespace {
/// The object that carries the player's controller, or null.
GameObject* PlayerObject(const World& world) {
    PlayerController* player = world.FindObjectOfType<PlayerController>();
    return player ? &player->gameObject() : nullptr;
}
} // namespace

void GameOverManager::OnEnable() {
    EventManager::DiscoveredCrimeObject.Subscribe(this, static_cast<void (GameOverManager::*)(GameObject*)>(
                                                            &GameOverManager::GameOver));
    EventManager::CallGameOver.Subscribe(this, static_cast<void (GameOverManager::*)()>(&GameOverManager::GameOver));
}

void GameOverManager::OnDisable() {
    EventManager::DiscoveredCrimeObject.Unsubscribe(this, static_cast<void (GameOverManager::*)(GameObject*)>(
                                                              &GameOverManager::GameOver));
    EventManager::CallGameOver.Unsubscribe(this,
                                           static_cast<void (GameOverManager::*)()>(&GameOverManager::GameOver));
}

void GameOverManager::GameOver(GameObject* obj) {
    if (!detail::BeginGameOver(gameOverCameraPivot, isActivated, obj, "GameOverManager")) return;
    Invoke("ShowGameOverPanel", kDiscoveryDelay);
}

void GameOverManager::GameOver() {
    if (!detail::BeginGameOver(gameOverCameraPivot, isActivated, PlayerObject(world()), "GameOverManager")) return;
    ShowGameOverPanel();
}

void GameOverManager::ShowGameOverPanel() { detail::ShowGameOverPanel("GameOver"); }

} // namespace hp
