#pragma once
// The sound card, through SDL: a callback on SDL's audio thread pulls AudioSystem::Mix.
//
//   AudioSystem::Of(world).SetDevice(std::make_unique<SdlAudioDevice>());
//
// Opening starts SDL's audio subsystem and stops it again on Close, so the device can come and go on its
// own. Without sound hardware opening fails; SetDevice then keeps the null device.

#include "platform/audio/Audio.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace hp {

class SdlAudioDevice final : public AudioDevice {
public:
    struct Settings {
        int sampleRate = 48000;  ///< asked-for output rate, Hz; SDL may give another
        int channels = 2;        ///< asked-for channels; SDL may give another count
        int bufferFrames = 1024; ///< frames per callback, a power of two (about 21 ms at 48 kHz)
        std::string deviceName;  ///< empty: the system's default output
    };

    SdlAudioDevice() : SdlAudioDevice(Settings{}) {}
    explicit SdlAudioDevice(Settings settings) : settings_(std::move(settings)) {}
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    /// Starts the audio subsystem, opens the output in float and starts the callback. False, with a
    /// warning that gives SDL's reason, when either fails; the subsystem is stopped again then.
    bool Open(AudioSystem& system) override;
    void Close() override;
    /// What SDL gave when it opened (the asked-for format before that).
    AudioFormat format() const override { return format_; }
    bool pullsMix() const override { return true; }
    void Lock() override;
    void Unlock() override;

    bool isOpen() const { return device_ != 0; }
    /// Callbacks run since the device opened; the audio thread counts them.
    std::uint64_t callbackCount() const { return callbacks_.load(std::memory_order_relaxed); }

private:
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    Settings settings_;
    AudioFormat format_{settings_.sampleRate, settings_.channels};
    AudioSystem* system_ = nullptr;
    std::uint32_t device_ = 0; ///< SDL's device id; 0 while closed
    std::atomic<std::uint64_t> callbacks_{0};
};

} // namespace hp
