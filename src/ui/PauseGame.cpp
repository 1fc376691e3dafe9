/*
 * Stops and restarts game time through the global time scale. Resume is the shared way back for
 * UnpauseGame and PauseKeys, so button and keys act alike, while PauseKeys reads PanelManager's
 * stack to choose what a press does.
 */
#include "ui/PauseGame.h"

#include "persistence/AudioManager.h"
#include "platform/input/Input.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Widgets.h"
#include "ui/PanelManager.h"

namespace hp {

HP_REGISTER(PauseGame) { type.Method("Pause", &PauseGame::Pause); }

void PauseGame::Pause() { Time::SetTimeScale(0.f); }

HP_REGISTER(UnpauseGame) { type.Method("Unpause", &UnpauseGame::Unpause); }

namespace {
void Resume() {
    if (PanelManager* panels = PanelManager::Instance()) panels->HideLastPanel();
    Time::SetTimeScale(1.f);
    if (AudioManager* audio = AudioManager::Instance()) audio->Play("ButtonSound");
}
} // namespace

void UnpauseGame::Unpause() { Resume(); }

HP_REGISTER(PauseKeys) {
    type.Field("pausePanel", &PauseKeys::pausePanel);
    type.Method("Toggle", &PauseKeys::Toggle);
}

void PauseKeys::Start() { button_ = gameObject().GetComponent<Button>(); }

void PauseKeys::Update() {
    if (Input::GetKeyDown(Key::Escape) || Input::GetKeyDown(Key::P) ||
        Input::GetGamepadButtonDown(GamepadButton::Start))
        Toggle();
}

void PauseKeys::Toggle() {
    PanelManager* panels = PanelManager::Instance();
    if (!panels) return;
    if (!panels->AnyPanelShowing()) {
        // The button's own click: whatever pauses by mouse pauses by key, and a greyed-out button neither.
        if (Button* button = button_.get()) button->Press();
        return;
    }
    // With only the pause panel on the stack a press resumes. With another panel above it, just
    // that one closes and the time scale is left alone, so a second press is needed to resume.
    // With the pause panel nowhere on the stack, nothing happens.
    if (panels->TopPanelId() == pausePanel)
        Resume();
    else if (panels->IsOnStack(pausePanel))
        panels->HideLastPanel();
}

} // namespace hp
