#include "level/SkipTime.h"

#include "core/EventManager.h"
#include "core/TimeManager.h"
#include "persistence/AudioManager.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"
#include "platform/time/Tween.h"
#include "platform/ui/UI.h"
#include "ui/PanelManager.h"

namespace hp {

HP_REGISTER(CallSkipTimePanel) {
    type.Field("logic", &CallSkipTimePanel::logic);
    type.Method("CallPanel", &CallSkipTimePanel::CallPanel);
    type.Method("CallPassClassesPanel", &CallSkipTimePanel::CallPassClassesPanel);
}
HP_REGISTER(PassClassesEvent) {
    type.Field("title", &PassClassesEvent::title);
    type.Method("SkipTime", &PassClassesEvent::SkipTime);
}
HP_REGISTER(FadeScreenSkipTime) {}
HP_REGISTER(ClassroomScaleTime) { type.Method("ScaleTime", &ClassroomScaleTime::ScaleTime); }

namespace {
constexpr float kBlackenSeconds = 2.f;
constexpr float kBlackSeconds = 2.f;
constexpr float kUnblackenSeconds = 3.f;

void Click() {
    if (AudioManager* audio = AudioManager::Instance()) audio->Play("ButtonSound");
}

void HideTopPanel() {
    if (PanelManager* panels = PanelManager::Instance())
        panels->HideLastPanel();
    else
        Log::Warning("there is no PanelManager to close the skip panel");
}
} // namespace

// --- the windows ---

bool skip_time::CanSkipAt(float t) {
    return (kFirstBlockStart < t && t < kFirstBlockEnd) || (kSecondBlockStart < t && t < kSecondBlockEnd);
}

void skip_time::SkipClasses() {
    TimeManager* clock = TimeManager::Instance();
    if (!clock) {
        Log::Warning("there is no TimeManager to skip the lesson of");
        return;
    }
    // Read again after the first test: at most one of the two jumps applies.
    if (const float t = clock->CurrentTime(); kFirstBlockStart < t && t < kFirstBlockJump)
        EventManager::SkipClasses.Raise(kFirstBlockJump);
    if (const float t = clock->CurrentTime(); kSecondBlockStart < t && t < kSecondBlockJump)
        EventManager::SkipClasses.Raise(kSecondBlockJump);
}

// --- CallSkipTimePanel ---

void CallSkipTimePanel::OnEnable() {
    TimeManager::InformTime.Subscribe(this, &CallSkipTimePanel::CheckAvailability);
}

void CallSkipTimePanel::OnDisable() {
    TimeManager::InformTime.Unsubscribe(this, &CallSkipTimePanel::CheckAvailability);
}

void CallSkipTimePanel::CheckAvailability(const std::string&) {
    TimeManager* clock = TimeManager::Instance();
    if (GameObject* button = logic.get()) button->SetActive(clock && skip_time::CanSkipAt(clock->CurrentTime()));
}

void CallSkipTimePanel::CallPanel() {
    if (PanelManager* panels = PanelManager::Instance())
        panels->ShowPanel("FadeSkipTime", PanelShowBehaviour::HIDE_PREVIOUS);
    else
        Log::Warning("CallSkipTimePanel: there is no PanelManager to show \"FadeSkipTime\"");
}

void CallSkipTimePanel::CallPassClassesPanel() {
    if (PanelManager* panels = PanelManager::Instance())
        panels->ShowPanel("PassClasses", PanelShowBehaviour::HIDE_PREVIOUS);
    else
        Log::Warning("CallSkipTimePanel: there is no PanelManager to show \"PassClasses\"");
}

// --- PassClassesEvent ---

void PassClassesEvent::OnEnable() {
    if (TimeManager* clock = TimeManager::Instance(); clock && title) {
        const float t = clock->CurrentTime();
        if (skip_time::kFirstBlockStart < t && t < skip_time::kFirstBlockEnd)
            title->text = "skip to 11:00?";
        else if (skip_time::kSecondBlockStart < t && t < skip_time::kSecondBlockEnd)
            title->text = "skip to 16:00?";
    }
    Time::SetTimeScale(0.f); // the level waits behind the prompt
}

void PassClassesEvent::SkipTime() {
    Click();
    skip_time::SkipClasses();
    HideTopPanel();
    Time::SetTimeScale(1.f);
}

// --- FadeScreenSkipTime ---

void FadeScreenSkipTime::OnEnable() {
    // 1. the panel's own picture, shown transparent
    bg = GetComponentInChildren<Image>();
    Image* picture = bg.get();
    if (!picture) {
        Log::Warning("FadeScreenSkipTime on \"" + gameObject().name + "\" has no image to fade");
        return;
    }
    picture->SetEnabled(true);
    // 2. to black; 3. then the jump, while the screen is black
    Tween::Fade(*picture, 1.f, kBlackenSeconds).OnComplete([this] { Blackened(); });
}

void FadeScreenSkipTime::Blackened() {
    Click();
    skip_time::SkipClasses();
    // 4. back from black; 5. then this panel, the top one, closes
    if (Image* picture = bg.get())
        Tween::Fade(*picture, 0.f, kUnblackenSeconds).SetDelay(kBlackSeconds).OnComplete([] { HideTopPanel(); });
}

void FadeScreenSkipTime::OnDisable() {
    if (Image* picture = bg.get()) Tween::Kill(*picture);
}

void ClassroomScaleTime::ScaleTime(float speed) { Time::SetTimeScale(speed); }

} // namespace hp
