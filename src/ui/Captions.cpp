/*
 * Polls for sounds instead of being told of them: Update compares each source's playing state with
 * the one kept from the pass before, and a change from silent to playing looks up a caption and
 * hands it to Show. Show stamps the unscaled time, and later passes of Update take the caption
 * down by that stamp.
 */
#include "ui/Captions.h"

#include "persistence/AudioManager.h"
#include "persistence/GameData.h"
#include "platform/audio/Audio.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <utility>

namespace hp {

HP_REGISTER(Captions) {
    type.Field("holder", &Captions::holder);
    type.Field("line", &Captions::line);
    type.Field("showFor", &Captions::showFor);
}

std::string_view Captions::CaptionOf(std::string_view sound) {
    static constexpr std::pair<std::string_view, std::string_view> kCaptions[] = {
        {"DoorOpenSound", "[a door opens]"},    {"AttackSound", "[a blow]"},
        {"FemaleDeathSound", "[a scream]"},      {"MaleDeathSound", "[a scream]"},
        {"PickUpSound", "[picked up]"},          {"GameOverMusic", "[alarm]"},
        {"RadioSound", "[a radio plays]"},       {"VictoryMusic", "[victory music]"},
        {"FootstepSound", "[footsteps]"},
    };
    for (const auto& [name, caption] : kCaptions)
        if (name == sound) return caption;
    return {};
}

void Captions::OnEnable() {
    seen_ = false;
    // A caption still up when the component is enabled keeps its holder, and Update ends it by its
    // old stamp.
    if (GameObject* h = holder.get(); h && shownAt_ < 0.f) h->SetActive(false);
}

void Captions::Show(std::string_view caption) {
    if (Text* t = line.get()) t->text = std::string(caption);
    if (GameObject* h = holder.get()) h->SetActive(true);
    shownAt_ = Time::unscaledTime();
}

void Captions::Update() {
    if (AudioManager* audio = AudioManager::Instance()) {
        // Sounds added to the manager later start as not playing, so one already on when first met
        // counts as a start.
        playing_.resize(audio->sounds.size(), false);
        for (std::size_t i = 0; i < audio->sounds.size(); ++i) {
            const Sound& s = audio->sounds[i];
            const bool now = s.source && s.source->isPlaying();
            if (now && !playing_[i] && seen_ && GameData::settings.captions)
                if (const std::string_view caption = CaptionOf(s.name); !caption.empty()) Show(caption);
            // Stored even while captions are off, so switching them on halfway through a sound
            // does not caption it.
            playing_[i] = now;
        }
        seen_ = true;
    }
    // real time: a caption of the game-over alarm reads while the game stands still
    if (shownAt_ < 0.f) {
        if (GameObject* h = holder.get(); h && h->activeSelf()) h->SetActive(false);
        return;
    }
    // Shown at 10.0 with showFor 3, a caption goes at 13.0; a newer one replaces the stamp and
    // gets its full time.
    if (Time::unscaledTime() - shownAt_ < showFor) return;
    shownAt_ = -1.f;
    if (GameObject* h = holder.get()) h->SetActive(false);
}

} // namespace hp
