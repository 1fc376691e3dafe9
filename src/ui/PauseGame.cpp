#include "ui/PauseGame.h"

#include "persistence/AudioManager.h"
#include "platform/time/Time.h"
#include "ui/PanelManager.h"

namespace hp {

HP_REGISTER(PauseGame) { type.Method("Pause", &PauseGame::Pause); }

void PauseGame::Pause() { Time::SetTimeScale(0.f); }

HP_REGISTER(UnpauseGame) { type.Method("Unpause", &UnpauseGame::Unpause); }

void UnpauseGame::Unpause() {
    if (PanelManager* panels = PanelManager::Instance()) panels->HideLastPanel();
    Time::SetTimeScale(1.f);
    if (AudioManager* audio = AudioManager::Instance()) audio->Play("ButtonSound");
}

} // namespace hp
