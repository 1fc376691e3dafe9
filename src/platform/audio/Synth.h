#pragma once
// The synthesiser: every clip of the game is made from a recipe in content/audio/sounds.json (the format
// is in content/audio/README.md); no sound files ship with the game.
//
//   Synth::LoadBank(ContentRoot()); // once, before the first scene names a clip
//
// Rendering is deterministic: noise comes from a generator seeded per sound. A windowed start takes the
// bank rendered by an earlier one from the data folder; a run without an audio device makes only the
// clips' lengths.

#include "platform/audio/Audio.h"
#include "platform/content/FieldCodec.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hp {

enum class SynthWave { Sine, Square, Saw, Triangle, Noise };

/// Level of every note over time. Decay and release fall on a curve, as struck and plucked sounds do.
struct SynthEnvelope {
    float attack = 0.005f; ///< seconds from silence to full level
    float decay = 0.f;     ///< seconds from full level down to the sustain level
    float sustain = 1.f;   ///< level while the note is held, 0..1
    float release = 0.02f; ///< seconds from the held level to silence once the note lets go
};

struct SynthNote {
    double start = 0.0;    ///< seconds into the sound
    double hold = 0.0;     ///< seconds held before the release
    float frequency = 0.f; ///< Hz; 0 for an unpitched hit (noise layers)
};

/// One voice of a sound: a waveform through an envelope, a pitch sweep, vibrato and filters, playing notes.
struct SynthLayer {
    SynthWave wave = SynthWave::Sine;
    float volume = 1.f; ///< 0..1, relative to the other layers (the sound is normalised afterwards)
    float duty = 0.5f;  ///< square waves: fraction of each period spent high, 0.05..0.95
    SynthEnvelope envelope;
    float sweep = 0.f;        ///< pitch change from the start of each note, semitones (negative falls)
    float sweepTime = 0.f;    ///< seconds the sweep takes; 0: the note's hold
    float vibratoRate = 0.f;  ///< Hz
    float vibratoDepth = 0.f; ///< semitones either way
    float highpass = 0.f;     ///< cutoff, Hz; 0: none
    float lowpass = 0.f;      ///< cutoff, Hz; 0: none
    std::vector<SynthNote> notes;
};

struct SoundRecipe {
    std::string name;       ///< the clip's name in the bank
    int sampleRate = 44100; ///< Hz
    double length = 0.0;    ///< seconds
    bool loop = false;      ///< made to loop: what rings past the end sounds again at the start
    float peak = 0.8f;      ///< level of the loudest sample after normalising, 0..1
    std::uint32_t seed = 0; ///< noise seed
    std::vector<SynthLayer> layers;
};

class Synth {
public:
    /// The recipes of a sounds file (parsed JSON; `file` names it in errors). Throws ContentError whose
    /// message names the file, the sound, the layer and the field at fault.
    static std::vector<SoundRecipe> ParseRecipes(const Json& root, const std::string& file);
    /// Renders a recipe into a mono clip named after it.
    static std::shared_ptr<const AudioClip> Render(const SoundRecipe& recipe);

    /// Renders <contentRoot>/audio/sounds.json into the clip bank. Once per content root: later calls
    /// with the same root return at once, with the first call's answer. False, with the error in the
    /// log and in bankError(), when the file cannot be used; no clip of it is registered then.
    /// `silent`: every clip has its length and no samples (a run without an audio device keeps time with
    /// them and hears nothing); the choice of the first call holds for the root.
    static bool LoadBank(const std::string& contentRoot, bool silent = false);
    /// A folder where LoadBank keeps the rendered bank, in a file named after the hash of the sounds
    /// file, and takes it from on later starts instead of rendering again; empty (the default): none.
    static void SetCacheFolder(std::string folder);
    /// Why the last LoadBank failed; empty when it succeeded.
    static const std::string& bankError();
    /// The recipe of a clip made by LoadBank (e.g. whether it loops), or null.
    static const SoundRecipe* FindRecipe(std::string_view name);

    /// The clip of that name; when the bank does not have it, first loads the bank of ContentRoot() if
    /// that folder has a sounds file. Content reads clip names through this. When there is no such clip
    /// and the sounds file of ContentRoot() is broken, `brokenBank` (if given) gets the reason.
    static std::shared_ptr<const AudioClip> FindClip(std::string_view name,
                                                     std::string* brokenBank = nullptr);
};

} // namespace hp
