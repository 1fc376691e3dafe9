/*
 * Flips the mute flag in GameData on a click, has SoundController turn it into a listener volume,
 * then sets both icons from the same flag.
 */
#include "ui/MuteButton.h"

#include "persistence/GameData.h"
#include "platform/app/Log.h"
#include "platform/audio/Audio.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"

namespace hp {

HP_REGISTER(SoundController) { type.Method("ToggleMute", &SoundController::ToggleMute); }

HP_REGISTER(MuteButton) {
    type.Field("soundOn", &MuteButton::soundOn);
    type.Field("soundOff", &MuteButton::soundOff);
    type.Method("ToggleMute", &MuteButton::ToggleMute);
}

// Flips nothing itself: it applies the flag as it stands, so calling it twice gives the same
// volume.
void SoundController::ToggleMute() { AudioListener::SetVolume(GameData::isSoundMuted ? 0.f : 1.f); }

void MuteButton::Start() {
    soundManager = world().FindObjectOfType<SoundController>();
    click_.Listen(*this, [this] { ToggleMute(); });
}

void MuteButton::ToggleMute() {
    SoundController* sound = soundManager.get();
    if (!sound) {
        // Nothing could be silenced: the icons and the stored state stay as they are.
        Log::Warning("MuteButton on \"" + gameObject().name + "\": the scene has no SoundController");
        return;
    }
    // The flag changes first, since both calls below read it; in another order volume and icons
    // would show the state before the click.
    GameData::isSoundMuted = !GameData::isSoundMuted;
    sound->ToggleMute();
    RefreshIcons();
}

void MuteButton::RefreshIcons() {
    const bool muted = GameData::isSoundMuted;
    if (GameObject* off = soundOff.get()) off->SetActive(muted);
    if (GameObject* on = soundOn.get()) on->SetActive(!muted);
}

} // namespace hp
