#include "persistence/AudioManager.h"

#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"

#include <algorithm>

namespace hp {

HP_REGISTER(AudioManager) {
    type.Field("sounds", &AudioManager::sounds);
    type.Method("Play", &AudioManager::Play);
    type.Method("Stop", &AudioManager::Stop);
}

void AudioManager::Awake() {
    // Every scene may carry a manager so that it can be started on its own; only the first one stays.
    if (instance_) {
        world().Destroy(gameObject());
        return;
    }
    instance_ = this;
    world().DontDestroyOnLoad(gameObject());
}

void AudioManager::Start() {
    if (instance_.get() != this) return; // a copy on its way out makes no sources
    for (Sound& s : sounds) {
        AudioSource* source = gameObject().AddComponent<AudioSource>();
        // Sounds start by name only, never because the object was enabled again.
        source->playOnAwake = false;
        source->clip = s.clip;
        source->volume = s.volume;
        source->pitch = s.pitch;
        source->loop = s.loop;
        source->outputAudioMixerGroup = s.mixerGroup;
        s.source = source;
    }
}

Sound* AudioManager::Find(const std::string& name) {
    auto found = std::find_if(sounds.begin(), sounds.end(), [&](const Sound& s) { return s.name == name; });
    if (found == sounds.end()) {
        Log::Warning("Sound: " + name + " not found!");
        return nullptr;
    }
    return &*found;
}

void AudioManager::Play(std::string name) {
    Log::Warning("Play");
    Sound* s = Find(name);
    if (!s) return;
    // Before the first frame the sources do not exist yet.
    if (AudioSource* source = s->source.get())
        source->Play();
    else
        Log::Warning("Sound: " + name + " has no source yet; the manager has not started");
}

void AudioManager::Stop(std::string name) {
    Log::Warning("Stop");
    Sound* s = Find(name);
    if (!s) return;
    if (AudioSource* source = s->source.get()) source->Stop();
}

} // namespace hp
