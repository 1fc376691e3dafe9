/*
 * Holds the commands a game gives to a sound source and its registration for content. Play, Stop,
 * Pause and UnPause change only the source's own state; AudioSystem::EndOfFrame later carries it
 * to the voice that is mixed. OnEnable and OnDisable tie the source to its slot in the system.
 */
#include "platform/app/Log.h"
#include "platform/audio/Audio.h"
#include "platform/content/Registry.h"
#include "platform/object/GameObject.h"

namespace hp {

HP_REGISTER(AudioSource) {
    type.Field("clip", &AudioSource::clip);
    type.Field("volume", &AudioSource::volume);
    type.Field("pitch", &AudioSource::pitch);
    type.Field("loop", &AudioSource::loop);
    type.Field("mute", &AudioSource::mute);
    type.Field("playOnAwake", &AudioSource::playOnAwake);
    type.Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup);
    type.Method("Play", &AudioSource::Play);
    type.Method("Stop", &AudioSource::Stop);
    type.Method("Pause", &AudioSource::Pause);
    type.Method("UnPause", &AudioSource::UnPause);
}

void AudioSource::OnEnable() {
    system_ = &AudioSystem::Of(world());
    // Registering comes first because it assigns the slot, and Play refuses a source without one.
    system_->Register(*this);
    // Sources added in code get their clip after AddComponent has enabled them; they stay quiet.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    if (system_) system_->Unregister(*this);
}

void AudioSource::Play() {
    if (slot_ < 0) {
        Log::Warning("AudioSource on \"" + gameObject().name + "\": cannot play while disabled");
        return;
    }
    if (!clip) {
        Log::Warning("AudioSource on \"" + gameObject().name + "\": no clip to play");
        return;
    }
    if (!(clip->length() > 0.f)) {
        Log::Warning("AudioSource on \"" + gameObject().name + "\": clip \"" + clip->name() + "\" is empty");
        return;
    }
    state_ = State::Playing;
    time_ = 0.0;
    // Tells the next refresh to take the position from here; otherwise CollectFromVoices would
    // overwrite it with the voice's old one.
    restart_ = true;
}

void AudioSource::Stop() {
    state_ = State::Stopped;
    time_ = 0.0;
    restart_ = true;
}

void AudioSource::Pause() {
    // No restart is requested, so the position is still collected from the voice and UnPause
    // resumes there.
    if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::UnPause() {
    if (state_ == State::Paused) state_ = State::Playing;
}

} // namespace hp
