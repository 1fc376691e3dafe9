/*
 * Plays a sound when the button on the same object is clicked: Start adds a listener that calls
 * Play, Play looks the manager up afresh on each click, and OnDestroy takes the listener off
 * again.
 */
#include "persistence/PlaySound.h"

#include "persistence/AudioManager.h"
#include "platform/app/Log.h"
#include "platform/ui/Widgets.h"

namespace hp {

HP_REGISTER(PlaySound) {
    type.Field("soundID", &PlaySound::soundID);
    type.Method("Play", &PlaySound::Play);
}

void PlaySound::Play() {
    if (AudioManager* audio = AudioManager::Instance())
        audio->Play(soundID);
    else
        Log::Warning("PlaySound on \"" + gameObject().name + "\": there is no AudioManager");
}

void PlaySound::Start() {
    Button* button = GetComponent<Button>();
    if (!button) {
        Log::Warning("PlaySound on \"" + gameObject().name + "\" has no button to listen to");
        return;
    }
    // The lambda holds a bare `this`, so the returned id is kept for OnDestroy to remove it with.
    clickListener_ = button->onClick.AddListener([this] { Play(); });
    button_ = button;
}

void PlaySound::OnDestroy() {
    // The button may outlive this component; its listener must not.
    if (Button* button = button_.get()) button->onClick.RemoveListener(clickListener_);
}

} // namespace hp
