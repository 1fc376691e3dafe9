#pragma once
// Audio: clips, sources, mixers with groups and exposed decibel parameters, the listener, and the device
// that pulls the mix.
//
//   source->clip = AudioClip::Find("DoorOpenSound");
//   source->outputAudioMixerGroup = audio.FindGroup("Master/SFX");
//   source->Play();
//   mixer->SetFloat("MusicVolume", -12.f);
//   AudioListener::SetVolume(0.f); // mute everything
//
// Playback runs on real time, as engines do: a time scale of 0 (the game's pause) does not stop sound.
// AudioListener::SetPause stops it everywhere.
//
// Threads. Sources, mixers, the listener and the clip bank belong to the main thread. The mix reads only
// the system's voices, a copy of what each source plays that the main thread refreshes once a frame
// (EndOfFrame) while holding the device lock. A device with its own thread calls AudioSystem::Mix from its
// callback with that lock held (SDL holds it around the callback; Lock/Unlock map to SDL_LockAudioDevice),
// so the callback and the refresh never overlap. The callback never copies or drops a clip handle, so the
// last reference to a clip is always released on the main thread.

#include "platform/content/Registry.h"
#include "platform/object/World.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hp {

class AudioMixer;
class AudioSystem;

// --- clips ---

/// Sound data, immutable once made. Clips are shared: the bank holds them by name for the whole process,
/// and a source keeps the clip it plays alive. The game's clips are made by the synthesiser (Synth.h).
class AudioClip {
public:
    /// A clip from interleaved samples (-1..1), `channels` per frame. Null, with an error in the log, when
    /// the rate or channel count is not positive or the samples do not fill whole frames.
    static std::shared_ptr<const AudioClip> Create(std::string name, int frequency, int channels,
                                                   std::vector<float> samples);
    /// A clip with a length but no samples (tests use them): it plays silence while its sources keep
    /// time.
    static std::shared_ptr<const AudioClip> CreateSilent(std::string name, int frequency, int channels,
                                                         float lengthSeconds);

    /// Adds a clip to the bank, replacing one of the same name (sources holding the old one keep it).
    static void Register(std::shared_ptr<const AudioClip> clip);
    /// The clip of that name in the bank, or null.
    static std::shared_ptr<const AudioClip> Find(std::string_view name);

    const std::string& name() const { return name_; }
    int frequency() const { return frequency_; } ///< frames per second of the samples, Hz
    int channels() const { return channels_; }   ///< 1 or more
    float length() const { return length_; }     ///< seconds
    /// Interleaved samples; empty for a silent clip.
    const std::vector<float>& data() const { return data_; }
    /// Frames of sample data (0 for a silent clip).
    int frames() const { return static_cast<int>(data_.size()) / channels_; }

private:
    AudioClip(std::string name, int frequency, int channels, float length, std::vector<float> data)
        : name_(std::move(name)), frequency_(frequency), channels_(channels), length_(length),
          data_(std::move(data)) {}

    std::string name_;
    int frequency_;
    int channels_;
    float length_;
    std::vector<float> data_;
};

// --- mixers ---

/// Linear gain for a level in decibels: 0 dB is 1, -80 dB or less is silence, levels above +20 dB count
/// as +20 (a slider set wild must not blow up the mix). Not-a-number is silence.
float DecibelsToGain(float decibels);

/// A bus of a mixer. Its gain applies to every source routed to it and to its child groups.
class AudioMixerGroup {
public:
    const std::string& name() const { return name_; }
    /// From the mixer's root group, e.g. "Master/Music".
    const std::string& path() const { return path_; }
    AudioMixer& audioMixer() const { return *mixer_; }
    AudioMixerGroup* parent() const { return parent_; }

    float volume() const { return volume_; } ///< this group's own level, dB (as set, unclamped)
    void SetVolume(float decibels) { volume_ = decibels; }
    /// Linear gain: this group's times that of each parent (each 0..10, see DecibelsToGain).
    float gain() const;

private:
    friend class AudioMixer;
    AudioMixerGroup(AudioMixer& mixer, AudioMixerGroup* parent, std::string name, std::string path)
        : name_(std::move(name)), path_(std::move(path)), mixer_(&mixer), parent_(parent) {}

    std::string name_, path_;
    AudioMixer* mixer_;
    AudioMixerGroup* parent_;
    float volume_ = 0.f;
};

/// A tree of groups with named float parameters exposed to code (group volumes, in decibels). Mixers
/// are defined in content/audio/mixers.json and made per world by AudioSystem; they can also be built in
/// code. A mixer and its groups live as long as their world, so plain pointers to them stay valid.
class AudioMixer {
public:
    explicit AudioMixer(std::string name) : name_(std::move(name)) {}
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    const std::string& name() const { return name_; }

    /// Adds a group under `parent` (null: a root group). Its volume starts at 0 dB.
    AudioMixerGroup& AddGroup(std::string groupName, AudioMixerGroup* parent = nullptr);
    /// Exposes the volume of `group` under `parameter`; a later exposure of the same name replaces it.
    void ExposeVolume(std::string parameter, AudioMixerGroup& group);

    /// Sets an exposed parameter, in decibels. False, with nothing changed, for an unknown name.
    bool SetFloat(std::string_view parameter, float decibels);
    /// Reads an exposed parameter. False, with `decibels` untouched, for an unknown name.
    bool GetFloat(std::string_view parameter, float& decibels) const;

    /// The group at `path` ("Master/Music"), or null.
    AudioMixerGroup* FindGroup(std::string_view path) const;
    const std::vector<std::unique_ptr<AudioMixerGroup>>& groups() const { return groups_; }

private:
    struct Exposed {
        std::string name;
        AudioMixerGroup* group;
    };
    const Exposed* FindExposed(std::string_view parameter) const;

    std::string name_;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<Exposed> exposed_;
};

// --- sources ---

/// Plays a clip into a mixer group. Playback moves on with real time; a source stops at the end of its
/// clip unless it loops. Disabling the source or deactivating its object stops it.
class AudioSource : public Component {
    HP_COMPONENT(AudioSource)
public:
    std::shared_ptr<const AudioClip> clip; ///< changing it stops the source, unless Play follows in the frame
    float volume = 1.f;                    ///< 0..1 (values outside are clamped when mixed)
    float pitch = 1.f;                     ///< playback rate, 0..3; 1 plays as recorded; no reverse playback
    bool loop = false;
    bool mute = false;       ///< silent but still playing and keeping time
    bool playOnAwake = true; ///< plays whenever the source is enabled, if it has a clip
    AudioMixerGroup* outputAudioMixerGroup = nullptr; ///< null: straight to the listener, no mixer gain

    /// Starts the clip from the beginning, also when it is playing or paused. A source without a clip, or
    /// disabled, warns and does nothing.
    void Play();
    /// Stops and rewinds to the beginning.
    void Stop();
    /// Holds the position; UnPause carries on from there. Nothing happens unless the source plays.
    void Pause();
    void UnPause();

    /// True while the clip plays (false when stopped, paused or ended).
    bool isPlaying() const { return state_ == State::Playing; }
    /// Position in the clip, seconds; 0 when stopped. With a sound device it is as of the last frame.
    float time() const { return static_cast<float>(time_); }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    enum class State { Stopped, Playing, Paused };

    State state_ = State::Stopped;
    double time_ = 0.0;    ///< seconds into the clip
    bool restart_ = false; ///< Play or Stop since the last refresh: the voice starts over from time_
    AudioSystem* system_ = nullptr;
    int slot_ = -1; ///< index of this source's voice while enabled
};

// --- listener ---

/// The ears of the current world. Process-wide in a game, which runs one world.
class AudioListener {
public:
    /// Global volume, 0..1; 0 silences everything, music included, while sources keep playing.
    static float volume();
    static void SetVolume(float volume);
    /// While paused, no source moves on or is heard (sources still read as playing).
    static bool pause();
    static void SetPause(bool paused);
};

// --- device ---

struct AudioFormat {
    int sampleRate = 48000; ///< output frames per second, Hz
    int channels = 2;       ///< interleaved float samples per frame
};

/// Where the mix goes. A device with a thread of its own (SDL) pulls AudioSystem::Mix from its callback.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    /// Starts pulling from `system`. False when the device cannot be opened (no sound hardware); the
    /// system then keeps a null device.
    virtual bool Open(AudioSystem& system) = 0;
    /// Stops pulling; after it returns, Mix is not called any more.
    virtual void Close() = 0;
    virtual AudioFormat format() const = 0;
    /// True when the device's callback moves playback on; false for the null device, where the frame does.
    virtual bool pullsMix() const = 0;
    /// Held by the main thread while it refreshes the voices; must exclude the callback.
    virtual void Lock() {}
    virtual void Unlock() {}
};

/// No sound: playback moves on with the frames, so every source's state is right without hardware.
class NullAudioDevice final : public AudioDevice {
public:
    bool Open(AudioSystem&) override { return true; }
    void Close() override {}
    AudioFormat format() const override { return {}; }
    bool pullsMix() const override { return false; }
};

// --- the system ---

namespace detail {
/// What the mix reads and moves on for one enabled source. Main thread: only under the device lock.
struct AudioVoice {
    std::shared_ptr<const AudioClip> clip;
    double position = 0.0; ///< seconds into the clip
    float gain = 0.f;      ///< source volume x group gains x listener volume
    float pitch = 1.f;     ///< 0..3
    bool loop = false;
    bool playing = false;
    bool ended = false; ///< set by the mix when a clip that does not loop ran out
};
} // namespace detail

/// The world's audio: enabled sources and their voices, the mixers, the listener and the device.
/// Made on first use with a null device; the application swaps in a real device with SetDevice.
class AudioSystem final : public WorldSystem {
public:
    explicit AudioSystem(World& world, std::unique_ptr<AudioDevice> device = nullptr);
    ~AudioSystem() override;

    /// The audio system of `world`, added with a null device if it has none.
    static AudioSystem& Of(World& world);
    static AudioSystem& Current() { return Of(World::Current()); }

    /// Closes the current device and opens `device`; falls back to a null device (with a warning) when it
    /// cannot be opened. Returns whether `device` opened.
    bool SetDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& device() const { return *device_; }

    // --- mixers ---
    /// The mixer of that name, or null. The first call loads the mixers of content/audio/mixers.json.
    AudioMixer* FindMixer(std::string_view name);
    /// A group by reference: "Master/Music" in the first mixer of the file, or "Controller:Master/SFX"
    /// in a named mixer. Null when either is unknown.
    AudioMixerGroup* FindGroup(std::string_view reference);
    /// Adds a mixer built in code (after those of the file).
    AudioMixer& AddMixer(std::unique_ptr<AudioMixer> mixer);
    const std::vector<std::unique_ptr<AudioMixer>>& mixers();
    /// Why content/audio/mixers.json could not be loaded; empty when it was.
    const std::string& mixerLoadError() const { return mixerLoadError_; }
    /// Adds the mixers of a mixers file (parsed JSON; `file` names it in errors). Throws ContentError.
    void LoadMixers(const Json& root, const std::string& file);

    // --- listener (AudioListener reads these for the current world) ---
    float listenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float volume);
    bool listenerPaused() const { return listenerPaused_; }
    void SetListenerPaused(bool paused) { listenerPaused_ = paused; }

    /// Mixes every playing voice into `out` (interleaved, `format.channels` per frame), overwriting it, and
    /// moves the voices on by the frames mixed. The device calls it from its callback with its lock held;
    /// tests call it directly. Allocates nothing.
    void Mix(std::span<float> out, const AudioFormat& format);

    /// Brings the voices up to date with the sources; with the null device, moves them on by the frame's
    /// real time.
    void EndOfFrame() override;

    std::size_t sourceCount() const { return sources_.size(); } ///< enabled sources

private:
    friend class AudioSource;
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);
    void EnsureMixersLoaded();
    void CollectFromVoices(); ///< what the mix did (positions, ends) back into the sources
    void PushToVoices();      ///< commands and settings of the sources into their voices
    float GainOf(const AudioSource& source) const;

    World& world_;
    std::unique_ptr<AudioDevice> device_;
    std::vector<AudioSource*> sources_; ///< enabled sources; sources_[i] plays voices_[i]
    std::vector<detail::AudioVoice> voices_;
    bool mixPaused_ = false; ///< the listener's pause, as the mix sees it
    std::vector<std::unique_ptr<AudioMixer>> mixers_;
    bool mixersLoaded_ = false;
    std::string mixerLoadError_;
    float listenerVolume_ = 1.f;
    bool listenerPaused_ = false;
};

// --- content fields ---

/// A clip by its name in the bank, or null. An unknown name is a content error.
template <> struct FieldCodec<std::shared_ptr<const AudioClip>> {
    static void Read(const Json& json, std::shared_ptr<const AudioClip>& out, FieldReader& reader);
};
/// A mixer of the current world by name ("Main"), or null. An unknown name is a content error.
template <> struct FieldCodec<AudioMixer*> {
    static void Read(const Json& json, AudioMixer*& out, FieldReader& reader);
};
/// A mixer group by reference ("Master/Music", "Controller:Master/SFX"), or null.
template <> struct FieldCodec<AudioMixerGroup*> {
    static void Read(const Json& json, AudioMixerGroup*& out, FieldReader& reader);
};

} // namespace hp
