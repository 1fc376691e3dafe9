#include "platform/audio/SdlAudioDevice.h"

#include "platform/app/Log.h"

#include <SDL.h>

#include <span>

namespace hp {

SdlAudioDevice::~SdlAudioDevice() { Close(); }

bool SdlAudioDevice::Open(AudioSystem& system) {
    Close();
    // SDL counts subsystem starts, so this pairs with the quit in Close whoever else uses audio.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("Sound: SDL's audio could not start: ") + SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = settings_.sampleRate;
    want.format = AUDIO_F32SYS; // the mix is float; SDL converts if the card wants something else
    want.channels = static_cast<Uint8>(settings_.channels);
    want.samples = static_cast<Uint16>(settings_.bufferFrames);
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    system_ = &system; // before the device exists: the callback may run as soon as it is unpaused
    callbacks_.store(0, std::memory_order_relaxed);
    const char* name = settings_.deviceName.empty() ? nullptr : settings_.deviceName.c_str();
    device_ = SDL_OpenAudioDevice(name, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                                      SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
        Log::Warning(std::string("Sound: no output device (") + SDL_GetCurrentAudioDriver() +
                     "): " + SDL_GetError());
        system_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    format_ = AudioFormat{have.freq, have.channels};
    Log::Info("Sound: " + std::to_string(have.freq) + " Hz, " + std::to_string(have.channels) +
              " channels, through " + SDL_GetCurrentAudioDriver());
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::Close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_); // waits for the audio thread: no Mix after this
    device_ = 0;
    system_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Lock() {
    if (device_ != 0) SDL_LockAudioDevice(device_);
}

void SdlAudioDevice::Unlock() {
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

// SDL's audio thread, with the device lock held: no allocation, no other lock.
void SdlAudioDevice::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto& device = *static_cast<SdlAudioDevice*>(self);
    const std::span<float> out(reinterpret_cast<float*>(stream),
                               static_cast<std::size_t>(bytes) / sizeof(float));
    device.system_->Mix(out, device.format_);
    device.callbacks_.fetch_add(1, std::memory_order_relaxed);
}

} // namespace hp
