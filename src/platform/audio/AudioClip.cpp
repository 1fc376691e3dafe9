/*
 * Builds immutable clips and keeps a process-wide bank of them by name. Both factories check the
 * format before constructing, so the divisions by rate and channel count never meet a zero.
 * Register and Find share the bank, handing out shared handles to the same clip.
 */
#include "platform/app/Log.h"
#include "platform/audio/Audio.h"

#include <map>

namespace hp {
namespace {
// Filled at start-up by the synthesiser (and by tests); read on the main thread only.
std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>& Bank() {
    // Built on first call, so clips can be registered during static initialisation. The
    // transparent std::less<> lets Find search by string_view without making a string.
    static std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> bank;
    return bank;
}

bool ValidFormat(const std::string& name, int frequency, int channels) {
    if (frequency > 0 && channels > 0) return true;
    Log::Error("AudioClip \"" + name + "\": sample rate and channel count must be positive");
    return false;
}
} // namespace

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, int frequency, int channels,
                                                   std::vector<float> samples) {
    if (!ValidFormat(name, frequency, channels)) return nullptr;
    if (samples.size() % static_cast<std::size_t>(channels) != 0) {
        Log::Error("AudioClip \"" + name + "\": the samples do not fill whole frames");
        return nullptr;
    }
    // For example, 96000 samples in 2 channels are 48000 frames, which at 48000 Hz last 1 second.
    // An empty list passes the checks and gives length 0, which AudioSource::Play refuses.
    const double frames = static_cast<double>(samples.size() / static_cast<std::size_t>(channels));
    const float length = static_cast<float>(frames / frequency);
    return std::shared_ptr<const AudioClip>(
        new AudioClip(std::move(name), frequency, channels, length, std::move(samples)));
}

std::shared_ptr<const AudioClip> AudioClip::CreateSilent(std::string name, int frequency, int channels,
                                                         float lengthSeconds) {
    if (!ValidFormat(name, frequency, channels)) return nullptr;
    const float length = lengthSeconds > 0.f ? lengthSeconds : 0.f; // also turns NaN into 0
    return std::shared_ptr<const AudioClip>(new AudioClip(std::move(name), frequency, channels, length, {}));
}

void AudioClip::Register(std::shared_ptr<const AudioClip> clip) {
    // Nulls are kept out of the bank, so a null from Find means the name is absent.
    if (!clip) return;
    std::string name = clip->name();
    Bank()[std::move(name)] = std::move(clip);
}

std::shared_ptr<const AudioClip> AudioClip::Find(std::string_view name) {
    auto& bank = Bank();
    auto it = bank.find(name);
    return it == bank.end() ? nullptr : it->second;
}

} // namespace hp
