/*
 * Keeps one voice for each enabled source and mixes the voices into the device's buffer. Once a
 * frame, under the device lock, EndOfFrame first collects positions and endings from the voices
 * and then pushes commands and settings back into them; Mix touches only the voices and the paused
 * flag. With a device that does not pull, the frame itself moves the voices on. The rest loads the
 * mixers on first use and resolves the clip, mixer and group names found in content.
 */
#include "platform/app/Log.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Synth.h"
#include "platform/content/ContentFiles.h"

#include <algorithm>
#include <cmath>

namespace hp {
namespace {
constexpr std::size_t kReservedSources = 64; // a school's worth; more only grows the lists once

float Clamp(float value, float low, float high) {
    if (!(value > low)) return low; // also NaN
    return value < high ? value : high;
}

/// Moves a voice on by `seconds` of clip time; at the end it wraps or stops.
void MoveOn(detail::AudioVoice& v, double seconds) {
    // Call this only for a playing voice: PushToVoices lets a voice play only with a clip longer
    // than 0, so the clip is there and fmod never divides by zero.
    v.position += seconds;
    const double length = v.clip->length();
    if (v.position < length) return;
    if (v.loop) {
        // The remainder handles a step that spans several loops: position 5.5 in a 2 second clip
        // becomes 1.5.
        v.position = std::fmod(v.position, length);
    } else {
        v.playing = false;
        // The source itself is left alone here, as this may run on the device's thread;
        // CollectFromVoices picks up the flag.
        v.ended = true;
        v.position = 0.0;
    }
}

/// Adds one voice into `out`, reading the clip with linear interpolation at the pitch's rate.
void MixVoice(detail::AudioVoice& v, float* out, int frames, const AudioFormat& format) {
    const AudioClip& clip = *v.clip;
    // Working in seconds makes the clip's own rate independent of the output's: at pitch 1, a
    // 44100 Hz clip on a 48000 Hz device advances 0.91875 clip frames per output frame.
    const double step = static_cast<double>(v.pitch) / format.sampleRate; // clip seconds per output frame
    if (clip.data().empty() || v.gain == 0.f) {                           // silence: keep time only
        // The whole buffer is skipped in one step, e.g. 480 frames at 48000 Hz and pitch 1 are
        // 0.01 seconds.
        MoveOn(v, step * frames);
        return;
    }
    const float* data = clip.data().data();
    const int n = clip.frames(), ch = clip.channels(), outCh = format.channels;
    const double rate = clip.frequency();
    // A clip that runs out partway ends the loop, and the rest of the buffer keeps what other
    // voices added.
    for (int f = 0; f < frames && v.playing; ++f) {
        // If x is 10.25, the output is frame 10 plus a quarter of the difference to frame 11.
        const double x = v.position * rate;
        int i0 = static_cast<int>(x);
        float t = static_cast<float>(x - i0);
        if (i0 >= n) { // rounding at the very end
            i0 = n - 1;
            t = 0.f;
        }
        // After the last frame a looping clip blends into its first, which keeps the seam smooth;
        // otherwise the last frame is repeated.
        const int i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : n - 1);
        const float* a = data + static_cast<std::size_t>(i0) * ch;
        const float* b = data + static_cast<std::size_t>(i1) * ch;
        float* o = out + static_cast<std::size_t>(f) * outCh;
        if (outCh == 1 && ch > 1) { // down-mix to mono
            float sum = 0.f;
            for (int c = 0; c < ch; ++c)
                sum += a[c] + (b[c] - a[c]) * t;
            // Dividing by the channel count averages them, so 0.4 and 0.8 give 0.6 before gain.
            o[0] += sum / ch * v.gain;
        } else {
            for (int c = 0; c < outCh; ++c) {
                // A stereo clip on four outputs goes 0, 1, 0, 1.
                const int cc = c % ch; // mono to every channel, stereo to stereo
                o[c] += (a[cc] + (b[cc] - a[cc]) * t) * v.gain;
            }
        }
        MoveOn(v, step);
    }
}
} // namespace

// --- set-up ---

AudioSystem::AudioSystem(World& world, std::unique_ptr<AudioDevice> device) : world_(world) {
    // Reserving up front means the first 64 registrations do not reallocate while they hold the
    // device lock.
    sources_.reserve(kReservedSources);
    voices_.reserve(kReservedSources);
    // Even a null argument installs a null device, so the other methods can use device_ without
    // checking it.
    SetDevice(std::move(device));
}

AudioSystem::~AudioSystem() {
    // The device must stop pulling before the voices are destroyed, which happens right after this
    // body.
    if (device_) device_->Close();
}

AudioSystem& AudioSystem::Of(World& world) {
    if (auto* system = world.GetSystem<AudioSystem>()) return *system;
    return world.AddSystem<AudioSystem>(world);
}

bool AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
    // The old device is closed before the new one opens, so two callbacks never mix the same
    // voices. The voices are kept, so playback carries on from the same positions.
    if (device_) device_->Close();
    device_.reset();
    bool opened = true;
    if (!device) device = std::make_unique<NullAudioDevice>();
    // A device may start calling Mix from inside Open, before device_ is assigned; Mix therefore
    // must not use device_.
    if (!device->Open(*this)) {
        Log::Warning("No sound device could be opened; playing without sound");
        device = std::make_unique<NullAudioDevice>();
        device->Open(*this);
        opened = false;
    }
    device_ = std::move(device);
    return opened;
}

// --- sources ---

void AudioSystem::Register(AudioSource& source) {
    if (source.slot_ >= 0) return;
    // Growing the list can move the voices in memory, so the callback has to be kept out.
    device_->Lock();
    source.slot_ = static_cast<int>(sources_.size());
    sources_.push_back(&source);
    voices_.emplace_back();
    device_->Unlock();
}

void AudioSystem::Unregister(AudioSource& source) {
    const int slot = source.slot_;
    if (slot < 0) return;
    device_->Lock();
    const int last = static_cast<int>(sources_.size()) - 1;
    // The last entry fills the gap, so nothing else shifts: removing slot 1 of 4 moves slot 3 to
    // slot 1 and updates that source's slot_. Sources and voices must move together to stay paired
    // by index.
    if (slot != last) {
        sources_[slot] = sources_[last];
        sources_[slot]->slot_ = slot;
        voices_[slot] = std::move(voices_[last]);
    }
    sources_.pop_back();
    voices_.pop_back(); // drops the clip handle here, on the main thread
    source.slot_ = -1;
    // OnDisable's Stop has just set this, and the voice it was meant for is gone.
    source.restart_ = false;
    device_->Unlock();
}

float AudioSystem::GainOf(const AudioSource& source) const {
    // A gain of 0 sends MixVoice down its time-keeping path, so a muted source stays in step.
    if (source.mute) return 0.f;
    // For example, volume 0.5, listener 0.5 and a group at -20 dB give 0.5 x 0.5 x 0.1 = 0.025.
    float gain = Clamp(source.volume, 0.f, 1.f) * listenerVolume_;
    if (source.outputAudioMixerGroup) gain *= source.outputAudioMixerGroup->gain();
    return gain;
}

void AudioSystem::CollectFromVoices() {
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        AudioSource& s = *sources_[i];
        detail::AudioVoice& v = voices_[i];
        if (s.restart_) continue; // Play or Stop since the last refresh: the source's position wins
        // An ending wins over the source's state, so a source paused in the frame its clip ran out
        // becomes stopped.
        if (v.ended) {
            v.ended = false;
            s.state_ = AudioSource::State::Stopped;
            s.time_ = 0.0;
        } else if (s.state_ != AudioSource::State::Stopped) {
            s.time_ = v.position;
        }
    }
}

void AudioSystem::PushToVoices() {
    using State = AudioSource::State;
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        AudioSource& s = *sources_[i];
        detail::AudioVoice& v = voices_[i];
        auto stop = [&s] {
            s.state_ = State::Stopped;
            s.time_ = 0.0;
        };
        if (v.clip != s.clip) {
            // A new clip under a source that plays on stops it, as engines do; Play in the frame wins.
            if (!s.restart_) stop();
            // The old clip's handle is released here, on the main thread and under the lock, not
            // in the callback.
            v.clip = s.clip;
            v.position = s.time_;
        }
        // This also overrides a Play from this frame if the clip was cleared afterwards, and it
        // upholds the rule MoveOn depends on.
        if (!(s.clip && s.clip->length() > 0.f)) stop(); // nothing left to play
        // The command is used up here. Clearing ended drops an ending from before the restart,
        // which would otherwise stop the new playback at the next refresh.
        if (s.restart_) {
            v.position = s.time_;
            v.ended = false;
            s.restart_ = false;
        }
        // Settings are copied every frame, so a change to volume, pitch, loop or a mixer level is
        // heard only after the next refresh.
        v.playing = s.state_ == State::Playing;
        v.loop = s.loop;
        v.pitch = Clamp(s.pitch, 0.f, 3.f);
        v.gain = GainOf(s);
    }
}

void AudioSystem::EndOfFrame() {
    device_->Lock();
    // Collecting has to come first: a source whose clip ran out still reads as Playing, and
    // pushing that state would start the voice again.
    CollectFromVoices();
    PushToVoices();
    mixPaused_ = listenerPaused_;
    if (!device_->pullsMix()) {
        // No device thread: the frame's real time moves playback on.
        if (!mixPaused_) {
            const double seconds = world_.clock().unscaledDeltaTime;
            for (auto& v : voices_)
                if (v.playing) MoveOn(v, seconds * v.pitch);
        }
        // A second collection makes time and isPlaying reflect this frame's movement at once. The
        // push has cleared every restart, so no source is skipped.
        CollectFromVoices();
    }
    device_->Unlock();
}

// --- the mix ---

void AudioSystem::Mix(std::span<float> out, const AudioFormat& format) {
    // Clearing before the pause check makes a paused listener output silence instead of whatever
    // was in the buffer.
    std::fill(out.begin(), out.end(), 0.f);
    if (mixPaused_ || format.channels <= 0 || format.sampleRate <= 0) return;
    // Only whole frames are mixed: 960 samples in stereo are 480 frames, and an odd sample left
    // over stays 0.
    const int frames = static_cast<int>(out.size() / static_cast<std::size_t>(format.channels));
    for (auto& v : voices_)
        if (v.playing) MixVoice(v, out.data(), frames, format);
}

// --- listener ---

void AudioSystem::SetListenerVolume(float volume) { listenerVolume_ = Clamp(volume, 0.f, 1.f); }

// These four go through Current, so the first call adds an audio system to the world if it has
// none.
float AudioListener::volume() { return AudioSystem::Current().listenerVolume(); }
void AudioListener::SetVolume(float volume) { AudioSystem::Current().SetListenerVolume(volume); }
bool AudioListener::pause() { return AudioSystem::Current().listenerPaused(); }
void AudioListener::SetPause(bool paused) { AudioSystem::Current().SetListenerPaused(paused); }

// --- mixers ---

void AudioSystem::EnsureMixersLoaded() {
    if (mixersLoaded_) return;
    // Set before loading because LoadMixers calls back into this method and would otherwise
    // recurse without end. It also means a failed load is not tried again.
    mixersLoaded_ = true;
    const std::string path = content::ResolveContentPath("audio/mixers.json");
    try {
        LoadMixers(*content::ReadJsonFile(path), content::DisplayName(path));
    } catch (const ContentError& e) {
        mixerLoadError_ = e.what();
        Log::Error(mixerLoadError_);
    }
}

void AudioSystem::LoadMixers(const Json& root, const std::string& file) {
    // Puts the standard file's mixers ahead of those from any other file; FindGroup takes the
    // first mixer as its default.
    EnsureMixersLoaded();
    auto fail = [&](const std::string& where, const std::string& what) {
        throw ContentError(file + ": " + where + (where.empty() ? "" : ": ") + what);
    };
    if (!root.is_object() || !root.contains("mixers") || !root["mixers"].is_array())
        fail("", "expected {\"mixers\": [...]}");
    // New mixers are gathered here and joined to mixers_ only once the whole file has passed, so
    // an error leaves the list as it was.
    std::vector<std::unique_ptr<AudioMixer>> loaded;
    for (const Json& m : root["mixers"]) {
        if (!m.is_object() || !m.contains("name") || !m["name"].is_string())
            fail("", "every mixer needs a \"name\"");
        const std::string name = m["name"].get<std::string>();
        const std::string where = "mixer \"" + name + "\"";
        // Names must be unique both against mixers already held and within this file.
        auto known = [&](const std::string& n) {
            for (const auto& x : mixers_)
                if (x->name() == n) return true;
            for (const auto& x : loaded)
                if (x->name() == n) return true;
            return false;
        };
        if (known(name)) fail(where, "defined twice");
        if (!m.contains("groups") || !m["groups"].is_array() || m["groups"].empty())
            fail(where, "expected a list of \"groups\"");
        auto mixer = std::make_unique<AudioMixer>(name);
        for (const Json& g : m["groups"]) {
            if (!g.is_object() || !g.contains("path") || !g["path"].is_string())
                fail(where, "every group needs a \"path\"");
            const std::string path = g["path"].get<std::string>();
            const std::string at = where + ", group \"" + path + "\"";
            if (path.empty() || mixer->FindGroup(path)) fail(at, "empty or defined twice");
            AudioMixerGroup* parent = nullptr;
            std::string leaf = path;
            // "Master/Music/Calm" splits at its last slash into the parent "Master/Music" and the
            // leaf "Calm", and AddGroup joins them into the same path again. The parent has to
            // exist already because the group stores a pointer to it.
            if (auto slash = path.rfind('/'); slash != std::string::npos) {
                parent = mixer->FindGroup(std::string_view(path).substr(0, slash));
                if (!parent) fail(at, "its parent group must come first");
                leaf = path.substr(slash + 1);
            }
            AudioMixerGroup& group = mixer->AddGroup(leaf, parent);
            if (g.contains("volume")) {
                if (!g["volume"].is_number()) fail(at, "\"volume\" must be a number of decibels");
                group.SetVolume(g["volume"].get<float>());
            }
            if (g.contains("exposed")) {
                if (!g["exposed"].is_string()) fail(at, "\"exposed\" must be a parameter name");
                mixer->ExposeVolume(g["exposed"].get<std::string>(), group);
            }
        }
        loaded.push_back(std::move(mixer));
    }
    for (auto& mixer : loaded)
        mixers_.push_back(std::move(mixer));
}

AudioMixer& AudioSystem::AddMixer(std::unique_ptr<AudioMixer> mixer) {
    EnsureMixersLoaded(); // the file's mixers come first, so the default mixer does not depend on call order
    // The mixer must not be null, as it is dereferenced next. A name already in use is accepted,
    // but FindMixer goes on returning the earlier mixer.
    mixers_.push_back(std::move(mixer));
    return *mixers_.back();
}

const std::vector<std::unique_ptr<AudioMixer>>& AudioSystem::mixers() {
    EnsureMixersLoaded();
    return mixers_;
}

AudioMixer* AudioSystem::FindMixer(std::string_view name) {
    for (const auto& m : mixers())
        if (m->name() == name) return m.get();
    return nullptr;
}

AudioMixerGroup* AudioSystem::FindGroup(std::string_view reference) {
    AudioMixer* mixer = nullptr;
    std::string_view path = reference;
    // "Controller:Master/SFX" splits into the mixer "Controller" and the path "Master/SFX". An
    // unknown mixer name gives null and does not fall back to the first mixer.
    if (auto colon = reference.find(':'); colon != std::string_view::npos) {
        mixer = FindMixer(reference.substr(0, colon));
        path = reference.substr(colon + 1);
    } else if (!mixers().empty()) {
        mixer = mixers_.front().get();
    }
    return mixer ? mixer->FindGroup(path) : nullptr;
}

// --- content fields ---

namespace {
AudioSystem& SystemFor(const FieldReader& reader) {
    World* world = World::CurrentOrNull();
    // The world is dereferenced right after this, so the code counts on Fail not returning.
    if (!world) reader.Fail("no world to hold the audio mixers");
    return AudioSystem::Of(*world);
}

/// Why a name was not found, naming the mixers file: the name may be right and the file renamed it.
std::string LoadNote(AudioSystem& system) {
    // A load failure is reported in place of the list, since it explains why the file's names are
    // unknown.
    if (!system.mixerLoadError().empty()) return " (" + system.mixerLoadError() + ")";
    std::string names;
    for (const auto& mixer : system.mixers())
        names += (names.empty() ? "\"" : ", \"") + mixer->name() + "\"";
    return " (" + content::DisplayName(content::ResolveContentPath("audio/mixers.json")) + " has " +
           (names.empty() ? std::string("no mixers") : "the mixers " + names) + ")";
}
} // namespace

void FieldCodec<std::shared_ptr<const AudioClip>>::Read(const Json& json,
                                                        std::shared_ptr<const AudioClip>& out,
                                                        FieldReader& reader) {
    if (json.is_null()) {
        out = nullptr;
        return;
    }
    if (!json.is_string()) reader.Fail("expected the name of an audio clip");
    std::string bankError;
    // bankError carries the reason the bank could not be filled, if any, into the message below.
    out = Synth::FindClip(json.get<std::string>(), &bankError); // fills the bank first if nobody has yet
    if (!out) {
        reader.Fail("unknown audio clip \"" + json.get<std::string>() + "\"" +
                    (bankError.empty() ? "" : " (" + bankError + ")"));
    }
}

void FieldCodec<AudioMixer*>::Read(const Json& json, AudioMixer*& out, FieldReader& reader) {
    if (json.is_null()) {
        out = nullptr;
        return;
    }
    if (!json.is_string()) reader.Fail("expected the name of an audio mixer");
    AudioSystem& system = SystemFor(reader);
    // On first use this lookup also loads the mixers file, so content can name a mixer before any
    // code has asked for one.
    out = system.FindMixer(json.get<std::string>());
    if (!out) reader.Fail("unknown audio mixer \"" + json.get<std::string>() + "\"" + LoadNote(system));
}

void FieldCodec<AudioMixerGroup*>::Read(const Json& json, AudioMixerGroup*& out, FieldReader& reader) {
    if (json.is_null()) {
        out = nullptr;
        return;
    }
    if (!json.is_string())
        reader.Fail("expected a mixer group, e.g. \"Master/Music\" or \"Controller:Master/SFX\"");
    AudioSystem& system = SystemFor(reader);
    // Both reference forms work here, and a missing mixer and a missing group end in the same
    // error; the note lists the mixer names to tell them apart.
    out = system.FindGroup(json.get<std::string>());
    if (!out) reader.Fail("unknown mixer group \"" + json.get<std::string>() + "\"" + LoadNote(system));
}

} // namespace hp
