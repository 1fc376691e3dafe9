/*
 * Keeps a mixer's groups in a flat list linked by parent pointers, and works out gain by walking
 * from a group up to its root. Exposed parameters are names pointing at groups, so SetFloat and
 * GetFloat act on the group's own volume.
 */
#include "platform/audio/Audio.h"

#include <cmath>

namespace hp {

float DecibelsToGain(float decibels) {
    constexpr float kSilence = -80.f, kLoudest = 20.f;
    if (!(decibels > kSilence)) return 0.f; // also NaN
    if (decibels > kLoudest) decibels = kLoudest;
    // 20 dB is a factor of ten in amplitude: -20 dB gives 0.1 and +20 dB gives 10.
    return std::pow(10.f, decibels / 20.f);
}

float AudioMixerGroup::gain() const {
    // Two levels of -20 dB give 0.1 x 0.1 = 0.01, and one silent group silences everything below
    // it. The limits apply per group, not to the product.
    float g = 1.f;
    for (const AudioMixerGroup* group = this; group; group = group->parent_)
        g *= DecibelsToGain(group->volume_);
    return g;
}

AudioMixerGroup& AudioMixer::AddGroup(std::string groupName, AudioMixerGroup* parent) {
    // The path is built before groupName is moved into the group.
    std::string path = parent ? parent->path() + "/" + groupName : groupName;
    groups_.push_back(std::unique_ptr<AudioMixerGroup>(
        new AudioMixerGroup(*this, parent, std::move(groupName), std::move(path))));
    return *groups_.back();
}

void AudioMixer::ExposeVolume(std::string parameter, AudioMixerGroup& group) {
    for (auto& e : exposed_)
        if (e.name == parameter) {
            e.group = &group;
            return;
        }
    exposed_.push_back({std::move(parameter), &group});
}

const AudioMixer::Exposed* AudioMixer::FindExposed(std::string_view parameter) const {
    for (const auto& e : exposed_)
        if (e.name == parameter) return &e;
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    const Exposed* e = FindExposed(parameter);
    if (!e) return false;
    e->group->SetVolume(decibels);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
    const Exposed* e = FindExposed(parameter);
    if (!e) return false;
    decibels = e->group->volume();
    return true;
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view path) const {
    for (const auto& g : groups_)
        if (g->path() == path) return g.get();
    return nullptr;
}

} // namespace hp
