/*
 * Turns two event channels into the tutorial's game over, each through its own overload of
 * GameOver. Both overloads first call detail::BeginGameOver and stop if it returns false; after
 * that a discovery shows the panel with a delay, while a general call shows it at once. The
 * subscriptions last from OnEnable to OnDisable.
 */
#include "level/TutorialGameOverManager.h"

#include "core/EventManager.h"
#include "level/GameOverManager.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "player/PlayerController.h"

namespace hp {

HP_REGISTER(TutorialGameOverManager) {
    type.Field("gameOverCameraPivot", &TutorialGameOverManager::gameOverCameraPivot);
    type.Field("isActivated", &TutorialGameOverManager::isActivated);
    // The delayed call in GameOver(GameObject*) uses this same string, so the two must change
    // together.
    type.Method("ShowGameOverPanel", &TutorialGameOverManager::ShowGameOverPanel);
}

namespace {
using Discovered = void (TutorialGameOverManager::*)(GameObject*);
using General = void (TutorialGameOverManager::*)();
} // namespace

void TutorialGameOverManager::OnEnable() {
    // GameOver is overloaded, so the cast picks the version whose parameters match the channel.
    EventManager::DiscoveredCrimeObject.Subscribe(this, static_cast<Discovered>(&TutorialGameOverManager::GameOver));
    EventManager::CallGameOver.Subscribe(this, static_cast<General>(&TutorialGameOverManager::GameOver));
}

void TutorialGameOverManager::OnDisable() {
    EventManager::DiscoveredCrimeObject.Unsubscribe(this,
                                                    static_cast<Discovered>(&TutorialGameOverManager::GameOver));
    EventManager::CallGameOver.Unsubscribe(this, static_cast<General>(&TutorialGameOverManager::GameOver));
}

void TutorialGameOverManager::GameOver(GameObject* obj) {
    if (!detail::BeginGameOver(gameOverCameraPivot, isActivated, obj, "TutorialGameOverManager")) return;
    Invoke("ShowGameOverPanel", GameOverManager::kDiscoveryDelay);
}

void TutorialGameOverManager::GameOver() {
    PlayerController* player = world().FindObjectOfType<PlayerController>();
    // With no player found in the world, null is passed as the object.
    if (!detail::BeginGameOver(gameOverCameraPivot, isActivated, player ? &player->gameObject() : nullptr,
                               "TutorialGameOverManager"))
        return;
    ShowGameOverPanel();
}

void TutorialGameOverManager::ShowGameOverPanel() { detail::ShowGameOverPanel("GameOverTutorial"); }

} // namespace hp
