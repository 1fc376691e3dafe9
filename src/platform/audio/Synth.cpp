/*
 * Turns a JSON file of sound recipes into mono clips that AudioClip hands out by name. LoadBank
 * drives it: ParseRecipes checks the JSON and turns beats and note names into seconds and hertz.
 * Render then mixes each recipe's layers note by note, unless a cache file keyed to the same JSON
 * bytes already holds the samples. Parse errors travel as ContentError up to LoadBank, which logs
 * and stores the message. The loaded root, error, recipes and cache folder sit in one static
 * BankState, so SetCacheFolder has to come before the load it is meant for.
 */
#include "platform/audio/Synth.h"

#include "platform/app/Log.h"
#include "platform/content/ContentFiles.h"
#include "platform/content/Template.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

namespace hp {
namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

// --- reading recipes ---

/// Where in the file a value sits, for messages: `file: sound "X", layer 2, field "wave": what`.
struct Place {
    // A reference, so the string must outlive the Place; nested Places pass the same one on.
    const std::string& file;
    std::string sound; ///< the sound's name, or "sound N" before the name is known
    int layer = 0;     ///< 1-based; 0: the sound itself

    // Throws in every case, which lets callers such as Wave end on it without a return value. An
    // empty `field` leaves that part out of the message.
    [[noreturn]] void Fail(std::string_view field, const std::string& what) const {
        std::string where = file + ": " + sound;
        if (layer > 0) where += ", layer " + std::to_string(layer);
        if (!field.empty()) where += ", field \"" + std::string(field) + "\"";
        throw ContentError(where + ": " + what);
    }
};

// Stream formatting keeps range messages short: 0.05 prints as "0.05", where std::to_string would
// give "0.050000".
std::string Format(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

/// Every key of `object` must be one of `known`, so that a misspelt key does not go unnoticed.
void CheckKeys(const Json& object, std::initializer_list<std::string_view> known, const Place& at) {
    for (const auto& [key, value] : object.items())
        if (std::find(known.begin(), known.end(), key) == known.end()) at.Fail(key, "unknown field");
}

// The fallback is returned without a range check, so callers can use a value outside the range to
// mean "not given": tempo falls back to 0 though the lowest accepted is 20.
double Number(const Json& object, const char* key, double fallback, double low, double high,
              const Place& at) {
    if (!object.contains(key)) return fallback;
    const Json& value = object[key];
    // Written as a negated "inside the range" so that a NaN, which fails both comparisons, is
    // refused too.
    if (!value.is_number() || !(value.get<double>() >= low && value.get<double>() <= high))
        at.Fail(key, "must be a number from " + Format(low) + " to " + Format(high));
    return value.get<double>();
}

bool Flag(const Json& object, const char* key, const Place& at) {
    if (!object.contains(key)) return false;
    if (!object[key].is_boolean()) at.Fail(key, "must be true or false");
    return object[key].get<bool>();
}

// The wave has no default: a missing key, a value that is not a string and an unknown name all end
// at the same Fail.
SynthWave Wave(const Json& layer, const Place& at) {
    static constexpr std::pair<std::string_view, SynthWave> kWaves[] = {{"sine", SynthWave::Sine},
                                                                        {"square", SynthWave::Square},
                                                                        {"saw", SynthWave::Saw},
                                                                        {"triangle", SynthWave::Triangle},
                                                                        {"noise", SynthWave::Noise}};
    if (layer.contains("wave") && layer["wave"].is_string())
        for (const auto& [name, wave] : kWaves)
            if (layer["wave"].get<std::string>() == name) return wave;
    at.Fail("wave", "expected one of sine, square, saw, triangle, noise");
}

// Without an "envelope" the defaults of SynthEnvelope stand, and a key left out of the object
// keeps its own default.
SynthEnvelope Envelope(const Json& layer, const Place& at) {
    SynthEnvelope e;
    if (!layer.contains("envelope")) return e;
    const Json& json = layer["envelope"];
    if (!json.is_object()) at.Fail("envelope", "expected {\"attack\", \"decay\", \"sustain\", \"release\"}");
    // Checked here and not through CheckKeys so that the message can give the key as
    // "envelope.attack" and the like.
    for (const auto& [key, value] : json.items())
        if (key != "attack" && key != "decay" && key != "sustain" && key != "release")
            at.Fail("envelope." + key, "unknown field");
    auto read = [&](const char* key, float fallback, double high) {
        if (!json.contains(key)) return fallback;
        if (!json[key].is_number() || !(json[key].get<double>() >= 0.0 && json[key].get<double>() <= high))
            at.Fail(std::string("envelope.") + key, "must be a number from 0 to " + Format(high));
        return json[key].get<float>();
    };
    // The three times are in seconds, up to 10; sustain is a level, so it stops at 1.
    e.attack = read("attack", e.attack, 10.0);
    e.decay = read("decay", e.decay, 10.0);
    e.sustain = read("sustain", e.sustain, 1.0);
    e.release = read("release", e.release, 10.0);
    return e;
}

/// Frequency of a note name such as "C4", "F#5" or "Bb3" (A4 = 440 Hz), or 0 when it is not one.
float NoteFrequency(std::string_view name, double transpose) {
    static constexpr int kSteps[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G, semitones above C
    // The length test comes first, since name[0] and name[1] are read below. Note letters are
    // upper case, which keeps the note B apart from the flat sign b.
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return 0.f;
    int semitone = kSteps[name[0] - 'A'];
    std::size_t i = 1;
    // At most one accidental is taken, and i then points past it. The step may leave 0..11 and so
    // cross into the next octave: Cb4 gives -1 and lands on B3.
    if (name[i] == '#' || name[i] == 'b') semitone += name[i++] == '#' ? 1 : -1;
    // Exactly one octave digit must be left. For "C#" i is 2 and equals the size, so the first
    // test refuses it before name[2] is read.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return 0.f;
    // MIDI numbering, where C4 is (4 + 1) * 12 + 0 = 60 and A4 is 69. C4 is thus 9 semitones below
    // A4: 440 * 2^(-9/12), about 261.6 Hz.
    const int midi = (name[i] - '0' + 1) * 12 + semitone;
    return static_cast<float>(440.0 * std::exp2((midi - 69 + transpose) / 12.0));
}

/// A positive number written in full ("0.5"); false for anything else.
bool PositiveNumber(std::string_view text, double& out) {
    if (text.empty()) return false;
    // strtod needs a terminated string, which a string_view into the middle of a token is not.
    const std::string copy(text);
    char* end = nullptr;
    out = std::strtod(copy.c_str(), &end);
    // The end pointer must reach the end of the text, so "1.5x" fails; the other two tests refuse
    // "0" and "inf".
    return end == copy.c_str() + copy.size() && out > 0.0 && std::isfinite(out);
}

/// Reads a layer's "notes": tokens `pitch[:beats][*times]`, where pitch is a note, a chord (C4+E4+G4),
/// an unpitched hit (x) or a rest (-); bar lines (|) are ignored. Returns the sequence's length in beats.
double ParseNotes(const Json& layer, SynthLayer& out, double secondsPerBeat, const Place& at) {
    if (!layer["notes"].is_string())
        at.Fail("notes", "expected a string of notes, e.g. \"C4:1 E4:0.5 -:0.5\"");
    const std::string text = layer["notes"].get<std::string>();
    // The share of its beats for which a note is held. At 120 beats a minute a one-beat note takes
    // 0.5 s and with 0.9 is let go after 0.45 s.
    const double legato = Number(layer, "legato", 0.9, 0.01, 1.0, at);
    const double transpose = Number(layer, "transpose", 0.0, -48.0, 48.0, at);
    const double repeat = Number(layer, "repeat", 1.0, 1.0, 256.0, at);
    if (repeat != std::floor(repeat)) at.Fail("repeat", "must be a whole number");

    // One written token before it has a time. The pitches of a chord share one entry, so that its
    // beats count once.
    struct Token {
        std::vector<float> pitches; ///< empty: a rest; 0: an unpitched hit
        double beats;
    };
    std::vector<Token> tokens;
    std::istringstream words(text);
    std::string word;
    // Bar lines are skipped but still counted, so the token number in a message counts every word
    // of the text.
    for (int index = 1; words >> word; ++index) {
        if (word == "|") continue;
        // Ends in Fail, which throws, so the code after a call to it sees valid tokens.
        auto bad = [&](const std::string& why) {
            at.Fail("notes", "\"" + word + "\" (token " + std::to_string(index) + ") " + why);
        };
        std::string_view rest = word;
        double times = 1.0, beats = 1.0;
        // Suffixes come off from the right, first * and then :, so their order is fixed.
        // "C4:0.5*3" gives times 3, beats 0.5 and the pitch "C4"; "C4*3:0.5" fails because "3:0.5"
        // is not a number.
        if (auto star = rest.rfind('*'); star != std::string_view::npos) {
            if (!PositiveNumber(rest.substr(star + 1), times) || times != std::floor(times))
                bad("repeats a whole number of times after *");
            rest = rest.substr(0, star);
        }
        if (auto colon = rest.rfind(':'); colon != std::string_view::npos) {
            if (!PositiveNumber(rest.substr(colon + 1), beats))
                bad("needs a positive number of beats after :");
            rest = rest.substr(0, colon);
        }
        Token token{{}, beats};
        if (rest == "x") {
            if (out.wave != SynthWave::Noise) bad("is an unpitched hit, for noise layers only");
            token.pitches.push_back(0.f);
        } else if (rest != "-") {
            // The <= gives an empty pitch one pass as well, so that it is refused. In "C4+" the
            // second pass starts at 3, the size, and reads "", which is no note; a bare ":1" fails
            // in the same way.
            for (std::size_t from = 0; from <= rest.size();) {
                const std::size_t plus = std::min(rest.find('+', from), rest.size());
                const float frequency = NoteFrequency(rest.substr(from, plus - from), transpose);
                if (frequency <= 0.f)
                    bad("is not a note: write e.g. C4, F#5, Bb3, C4+E4+G4, x or -, then :beats");
                token.pitches.push_back(frequency);
                from = plus + 1;
            }
        }
        for (int i = 0; i < static_cast<int>(times); ++i)
            tokens.push_back(token);
    }
    // Reached by a blank text or one of bar lines alone. Rests are tokens, so a text of rests
    // passes and yields no notes.
    if (tokens.empty()) at.Fail("notes", "has no notes");

    // Runs on through the repeats, so each pass starts where the last one ended. "C4:1 E4:0.5"
    // with repeat 2 starts notes at beats 0, 1, 1.5 and 2.5 and returns 3.
    double beat = 0.0;
    for (int r = 0; r < static_cast<int>(repeat); ++r)
        for (const Token& token : tokens) {
            // The notes of a chord get the same start; the beat moves on once per token, after
            // this loop, and does so for rests too.
            for (float frequency : token.pitches)
                out.notes.push_back(
                    {beat * secondsPerBeat, token.beats * legato * secondsPerBeat, frequency});
            beat += token.beats;
        }
    return beat;
}

/// Reads one layer; `end` becomes the second its last note lets go (its release not counted).
SynthLayer ParseLayer(const Json& json, const Place& at, double tempo, int sampleRate, double& end) {
    if (!json.is_object()) at.Fail("", "expected an object");
    CheckKeys(json,
              {"wave", "volume", "duty", "envelope", "sweep", "sweepTime", "vibrato", "highpass", "lowpass",
               "notes", "legato", "transpose", "repeat", "frequency", "start", "duration"},
              at);
    SynthLayer layer;
    // Must be set before ParseNotes runs, which looks at the wave to decide whether x is allowed.
    layer.wave = Wave(json, at);
    layer.volume = static_cast<float>(Number(json, "volume", 1.0, 0.0, 1.0, at));
    layer.duty = static_cast<float>(Number(json, "duty", 0.5, 0.05, 0.95, at));
    layer.envelope = Envelope(json, at);
    layer.sweep = static_cast<float>(Number(json, "sweep", 0.0, -96.0, 96.0, at));
    // 0 stands for "as long as the note is held"; RenderNote makes that choice for each note.
    layer.sweepTime = static_cast<float>(Number(json, "sweepTime", 0.0, 0.0, 60.0, at));
    if (json.contains("vibrato")) {
        const Json& v = json["vibrato"];
        // With both keys present, a size of 2 rules out any third one, so CheckKeys is not needed
        // here.
        if (!v.is_object() || !v.contains("rate") || !v.contains("depth") || v.size() != 2)
            at.Fail("vibrato", "expected {\"rate\": Hz, \"depth\": semitones}");
        layer.vibratoRate = static_cast<float>(Number(v, "rate", 0.0, 0.0, 100.0, at));
        layer.vibratoDepth = static_cast<float>(Number(v, "depth", 0.0, 0.0, 24.0, at));
    }
    // Keeps cutoffs and tones under half the sample rate, 22049 Hz at a rate of 44100. At exactly
    // half, the filter's alpha would be 0 and its ringing would not die away.
    const double nyquist = sampleRate / 2.0 - 1.0;
    // 0 lies below the accepted range and means no filter; Render tests for it.
    layer.highpass = static_cast<float>(Number(json, "highpass", 0.0, 1.0, nyquist, at));
    layer.lowpass = static_cast<float>(Number(json, "lowpass", 0.0, 1.0, nyquist, at));

    if (json.contains("notes")) {
        for (const char* key : {"frequency", "start", "duration"})
            if (json.contains(key)) at.Fail(key, "a layer plays either \"notes\" or one tone, not both");
        // A tempo of 0 means none was given, and the next line divides by it.
        if (tempo <= 0.0) at.Fail("notes", "the sound needs a \"tempo\" to play notes");
        // Beats to seconds: 8 beats at tempo 120 end at 4 s. This is the end of the whole
        // sequence, with closing rests and the last note's legato gap, which keeps a loop on the
        // beat.
        end = ParseNotes(json, layer, 60.0 / tempo, at) * 60.0 / tempo;
        return layer;
    }
    for (const char* key : {"legato", "transpose", "repeat"})
        if (json.contains(key)) at.Fail(key, "belongs to a layer of \"notes\"");
    if (!json.contains("duration"))
        at.Fail("duration", "a layer needs \"notes\", or a \"duration\" for its one tone");
    SynthNote tone;
    tone.start = Number(json, "start", 0.0, 0.0, 60.0, at);
    tone.hold = Number(json, "duration", 0.0, 0.001, 60.0, at);
    // A pitched wave must have a frequency and noise must not; for noise the note's frequency
    // stays at its default.
    if (layer.wave != SynthWave::Noise) {
        if (!json.contains("frequency")) at.Fail("frequency", "a tone needs a frequency in Hz");
        tone.frequency = static_cast<float>(Number(json, "frequency", 0.0, 1.0, nyquist, at));
    } else if (json.contains("frequency")) {
        at.Fail("frequency", "noise has no pitch");
    }
    layer.notes.push_back(tone);
    end = tone.start + tone.hold;
    return layer;
}

// Gives a sound without a "seed" the same noise on every run and machine, which std::hash would
// not promise. Renaming such a sound changes its noise.
std::uint32_t NameSeed(std::string_view name) {
    std::uint32_t hash = 2166136261u; // FNV-1a
    for (char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

SoundRecipe ParseSound(const Json& json, const Place& at, int defaultRate) {
    if (!json.is_object() || !json.contains("name") || !json["name"].is_string() ||
        json["name"].get<std::string>().empty())
        at.Fail("name", "every sound needs a \"name\"");
    SoundRecipe recipe;
    recipe.name = json["name"].get<std::string>();
    // From here on messages use the sound's name; until now `at` could give just its number.
    Place place{at.file, "sound \"" + recipe.name + "\""};
    CheckKeys(json, {"name", "sampleRate", "length", "beats", "tempo", "loop", "peak", "seed", "layers"},
              place);
    recipe.sampleRate = static_cast<int>(Number(json, "sampleRate", defaultRate, 8000, 96000, place));
    recipe.loop = Flag(json, "loop", place);
    recipe.peak = static_cast<float>(Number(json, "peak", 0.8, 0.01, 1.0, place));
    recipe.seed = json.contains("seed")
                      ? static_cast<std::uint32_t>(Number(json, "seed", 0, 0, 4294967295.0, place))
                      : NameSeed(recipe.name);
    // Read before the layers, which need it to turn their beats into seconds; the sample rate
    // above likewise sets the highest frequency they accept.
    const double tempo = Number(json, "tempo", 0.0, 20.0, 2000.0, place);
    if (!json.contains("layers") || !json["layers"].is_array() || json["layers"].empty())
        place.Fail("layers", "expected a list of layers");

    double end = 0.0, tail = 0.0; // where the last note lets go, and where its sound has died away
    for (std::size_t i = 0; i < json["layers"].size(); ++i) {
        Place layerPlace{at.file, place.sound, static_cast<int>(i) + 1};
        double layerEnd = 0.0;
        recipe.layers.push_back(
            ParseLayer(json["layers"][i], layerPlace, tempo, recipe.sampleRate, layerEnd));
        const SynthLayer& layer = recipe.layers.back();
        end = std::max(end, layerEnd);
        // The tail follows real notes while `end` follows the beats. "C4:1 -:4" at tempo 60 with a
        // release of 0.1 gives a tail of 0.9 + 0.1 = 1 s but an end of 5 s.
        for (const SynthNote& note : layer.notes)
            tail = std::max(tail, note.start + note.hold + layer.envelope.release);
    }

    if (json.contains("length") && json.contains("beats"))
        place.Fail("beats", "give either \"length\" or \"beats\"");
    if (json.contains("beats") && tempo <= 0.0) place.Fail("beats", "needs a \"tempo\"");
    if (json.contains("length")) {
        recipe.length = Number(json, "length", 0.0, 0.001, 600.0, place);
    } else if (json.contains("beats")) {
        // 16 beats at tempo 120 make 8 s.
        recipe.length = Number(json, "beats", 0.0, 0.25, 4096.0, place) * 60.0 / tempo;
    } else {
        recipe.length = recipe.loop ? end : tail; // a loop is as long as its music; its tails wrap round
    }
    return recipe;
}

// --- rendering ---

/// White noise, the same for the same seed on every machine (xorshift32).
class Noise {
public:
    // Xorshift cannot leave a state of 0, so a zero seed is swapped for a fixed one.
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The upper 24 bits fit a float exactly, so the result runs from -1 up to just under 1.
        return static_cast<float>(state_ >> 8) * (2.f / 16777216.f) - 1.f;
    }

private:
    std::uint32_t state_;
};

/// Rounds off the corners of saw and square waves so they do not alias (polyBLEP).
double Blep(double t, double dt) {
    // Just after the jump at phase 0: the correction goes from -1 at the jump to 0 one sample step
    // later.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    // Just before the jump: it climbs from 0 one step ahead to 1 at the jump.
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

/// One sample of a waveform at `phase` (0..1 of a period), `dt` periods per sample.
float Oscillate(const SynthLayer& layer, double phase, double dt, Noise& noise) {
    switch (layer.wave) {
    case SynthWave::Sine:
        return static_cast<float>(std::sin(kTau * phase));
    case SynthWave::Square: {
        const double duty = layer.duty;
        double v = phase < duty ? 1.0 : -1.0;
        // The phase counted from the falling edge and wrapped into 0..1: with a duty of 0.25,
        // phase 0.1 gives 0.85.
        const double fall = phase >= duty ? phase - duty : phase - duty + 1.0;
        // The rise at phase 0 adds the correction and the fall at `duty` subtracts it, so a sample
        // right on either edge comes out at 0, halfway.
        v += Blep(phase, dt) - Blep(fall, dt);
        return static_cast<float>(v);
    }
    case SynthWave::Saw:
        // The saw drops at the wrap, hence the minus: at phase 0 it gives -1 - (-1) = 0.
        return static_cast<float>(2.0 * phase - 1.0 - Blep(phase, dt));
    case SynthWave::Triangle: { // starts at 0 and rises, like the sine
        // Shifted by three quarters of a period: phase 0 gives t = 0.75 and level 0, phase 0.25
        // gives the top, 1, and phase 0.75 the bottom, -1. It has no jumps, so it takes no Blep.
        const double t = phase < 0.25 ? phase + 0.75 : phase - 0.25;
        return static_cast<float>(2.0 * std::abs(2.0 * t - 1.0) - 1.0);
    }
    case SynthWave::Noise:
        // Each call moves the generator on, so the number of samples drawn before decides what
        // comes next; phase and step play no part.
        return noise.Next();
    }
    return 0.f;
}

/// Envelope level `t` seconds after a note started that is held for `hold` seconds.
float Level(const SynthEnvelope& e, double t, double hold) {
    // The level while the note is held. With an attack or decay of 0 the matching test is false,
    // so neither is divided by.
    auto held = [&e](double x) {
        if (x < e.attack) return x / e.attack;
        x -= e.attack;
        if (x < e.decay) {
            // Falls along a square curve, fast at first: halfway to a sustain of 0.5 the level is
            // 0.5 + 0.5 * 0.25 = 0.625.
            const double left = 1.0 - x / e.decay;
            return e.sustain + (1.0 - e.sustain) * left * left;
        }
        return static_cast<double>(e.sustain);
    };
    if (t < hold) return static_cast<float>(held(t));
    // Without a release the note stops at once, and the division below is skipped.
    if (!(e.release > 0.f)) return 0.f;
    const double left = 1.0 - (t - hold) / e.release;
    // The release starts from the level reached at `hold`, not from sustain, so a note let go
    // during its attack does not jump. Attack 0.2 and hold 0.1 start it at 0.5, and halfway
    // through it is at 0.125.
    return left > 0.0 ? static_cast<float>(held(hold) * left * left) : 0.f;
}

constexpr long kControlFrames = 16; // sweeps and vibrato move the pitch every so many samples (0.4 ms)

/// Adds one note into `out`. In a loop, what rings past the end wraps round to the start.
void RenderNote(const SynthLayer& layer, const SynthNote& note, int rate, bool loop, std::vector<float>& out,
                Noise& noise) {
    const auto frames = static_cast<long>(out.size());
    const long begin = std::lround(note.start * rate);
    // Covers the release as well as the hold, rounded up so that the last part of a frame is not
    // lost.
    const long count = static_cast<long>(std::ceil((note.hold + layer.envelope.release) * rate));
    const double sweepTime = layer.sweepTime > 0.f ? layer.sweepTime : note.hold;
    const bool bends = layer.sweep != 0.f || layer.vibratoDepth != 0.f;
    const double maxStep = 0.45; // periods per sample: keeps every tone below half the sample rate
    // The one step used throughout when nothing bends the pitch; otherwise the loop replaces it at
    // j = 0 and every 16 samples after.
    double step = std::min(note.frequency / static_cast<double>(rate), maxStep);
    double phase = 0.0;
    for (long j = 0; j < count; ++j) {
        long index = begin + j;
        // A one-shot can stop here, since later indices are larger still. A loop takes the
        // remainder, so a note may go round more than once: in 44100 frames, index 45000 lands on
        // 900.
        if (index >= frames) {
            if (!loop) break;
            index %= frames;
        }
        const double t = static_cast<double>(j) / rate;
        if (bends && j % kControlFrames == 0) {
            // The sweep moves evenly in semitones and stays at its goal after sweepTime. From 440
            // Hz, -12 over 0.5 s is at -6 after 0.25 s, about 311 Hz.
            const double semitones = layer.sweep * std::min(t / sweepTime, 1.0) +
                                     layer.vibratoDepth * std::sin(kTau * layer.vibratoRate * t);
            step = std::min(note.frequency * std::exp2(semitones / 12.0) / rate, maxStep);
        }
        out[static_cast<std::size_t>(index)] +=
            Oscillate(layer, phase, step, noise) * Level(layer.envelope, t, note.hold);
        phase += step;
        // One subtraction is enough, because maxStep holds the step below 1.
        if (phase >= 1.0) phase -= 1.0;
    }
}

/// A two-pole filter (the usual "cookbook" biquad) at a Q of 1/sqrt(2): no resonant bump.
class Biquad {
public:
    Biquad(bool high, double cutoff, int rate) {
        // alpha is sin(w) / (2Q), which at this Q comes to sin(w) / sqrt(2).
        const double w = kTau * cutoff / rate, cw = std::cos(w), alpha = std::sin(w) / std::numbers::sqrt2;
        // All coefficients are divided by a0 here, so Process needs no division for each sample.
        const double a0 = 1.0 + alpha;
        b0_ = (high ? (1.0 + cw) : (1.0 - cw)) / 2.0 / a0;
        b1_ = (high ? -(1.0 + cw) : (1.0 - cw)) / a0;
        b2_ = b0_;
        a1_ = -2.0 * cw / a0;
        a2_ = (1.0 - alpha) / a0;
    }
    float Process(float x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        // The older value must be moved before the newer one is overwritten, or both would hold
        // the same sample.
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return static_cast<float>(y);
    }

private:
    double b0_, b1_, b2_, a1_, a2_;
    double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};

/// Filters a layer in place. A loop is run through once first, so that the filter enters the start
/// already in the state the end leaves it in, and the seam does not click.
void FilterLayer(bool high, double cutoff, int rate, bool loop, std::vector<float>& samples) {
    // One filter serves both passes; the state it keeps from the first is what joins the loop's
    // ends. The first pass drops its output, so the second still reads the unfiltered samples.
    Biquad filter(high, cutoff, rate);
    if (loop)
        for (float x : samples)
            filter.Process(x);
    for (float& x : samples)
        x = filter.Process(x);
}

// --- the bank ---

struct BankState {
    // Set even when the load fails, so a broken file is reported once and not read again for every
    // missing clip.
    bool loaded = false;
    std::string root;
    std::string error;
    // FindRecipe returns pointers into this list, so loading another root ends their life.
    std::vector<SoundRecipe> recipes;
    std::string cacheFolder;
};

BankState& Bank() {
    static BankState bank;
    return bank;
}

std::string SoundsPath(const std::string& root) { return root + "/audio/sounds.json"; }

// --- the cached bank ---
// One file per sounds file, named after the hash of its bytes: a header, then per clip its name, rate,
// frame count and float samples, in the recipes' order. A file that does not match is rendered over.

constexpr char kCacheMagic[8] = {'H', 'P', 'B', 'A', 'N', 'K', '0', '1'};

std::uint64_t HashOf(const std::string& bytes) {
    std::uint64_t h = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// The name follows the bytes of the sounds file, so any edit leads to a new cache file and the old
// one is no longer looked at.
std::filesystem::path CachePath(const std::string& folder, const std::string& soundsFile) {
    std::ifstream in(soundsFile, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    char name[40];
    std::snprintf(name, sizeof name, "soundbank-%016llx.bin",
                  static_cast<unsigned long long>(HashOf(bytes.str())));
    return std::filesystem::path(folder) / name;
}

// Copies raw bytes in the machine's own byte order, so T must be a plain value and as wide as the
// one WriteCache wrote.
template <class T> bool ReadValue(std::istream& in, T& value) {
    return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof value));
}
template <class T> void WriteValue(std::ostream& out, const T& value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

/// The clips of the recipes from the cache file; empty when it is missing or does not match them.
std::vector<std::shared_ptr<const AudioClip>> ReadCache(const std::filesystem::path& file,
                                                        const std::vector<SoundRecipe>& recipes) {
    std::ifstream in(file, std::ios::binary);
    char magic[sizeof kCacheMagic] = {};
    std::uint32_t count = 0;
    // The reads stand in the order of the file's layout, and || stops at the first that fails. A
    // change to how Render sounds does not alter the file name, so old samples keep matching until
    // the magic changes.
    if (!in.read(magic, sizeof magic) || !std::equal(magic, magic + sizeof magic, kCacheMagic) ||
        !ReadValue(in, count) || count != recipes.size())
        return {};
    std::vector<std::shared_ptr<const AudioClip>> clips;
    for (const SoundRecipe& recipe : recipes) {
        std::uint32_t nameLength = 0, frames = 0;
        std::int32_t rate = 0;
        // Compared before the string is made, so a damaged length cannot ask for a huge one.
        if (!ReadValue(in, nameLength) || nameLength != recipe.name.size()) return {};
        std::string name(nameLength, '\0');
        // The frame count is capped at 2^26, 256 MiB of floats, before memory is taken for it.
        if (!in.read(name.data(), nameLength) || name != recipe.name || !ReadValue(in, rate) ||
            rate != recipe.sampleRate || !ReadValue(in, frames) || frames == 0 || frames > (1u << 26))
            return {};
        std::vector<float> samples(frames);
        if (!in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(frames * sizeof(float))))
            return {};
        auto clip = AudioClip::Create(recipe.name, rate, 1, std::move(samples));
        // One bad clip gives up the whole file, so LoadBank gets either every clip or none and
        // never has to mix cached and rendered ones.
        if (!clip) return {};
        clips.push_back(std::move(clip));
    }
    return clips;
}

/// Writes the cache file beside a temporary one and renames it into place, so that a start cut short
/// leaves no half file; a folder that cannot be written keeps no cache.
void WriteCache(const std::filesystem::path& file, const std::vector<std::shared_ptr<const AudioClip>>& clips) {
    // The loop below reads through each pointer, and a bank with a gap would not match its recipes
    // anyway.
    if (std::any_of(clips.begin(), clips.end(), [](const auto& clip) { return !clip; })) return;
    // The error_code overloads do not throw. A folder that could not be made shows up when the
    // file fails to open.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path partial = file.string() + ".partial";
    {
        // The inner block closes the stream before the rename, which Windows may refuse for an
        // open file.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out.write(kCacheMagic, sizeof kCacheMagic);
        WriteValue(out, static_cast<std::uint32_t>(clips.size()));
        for (const auto& clip : clips) {
            WriteValue(out, static_cast<std::uint32_t>(clip->name().size()));
            out.write(clip->name().data(), static_cast<std::streamsize>(clip->name().size()));
            WriteValue(out, static_cast<std::int32_t>(clip->frequency()));
            WriteValue(out, static_cast<std::uint32_t>(clip->data().size()));
            out.write(reinterpret_cast<const char*>(clip->data().data()),
                      static_cast<std::streamsize>(clip->data().size() * sizeof(float)));
        }
        // A failed write leaves the stream in its failed state, so this one test covers all the
        // writes above. The file is closed first so that it can be removed.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(partial, ec);
            return;
        }
    }
    std::filesystem::rename(partial, file, ec);
    if (ec) std::filesystem::remove(partial, ec);
}

} // namespace

// Throws ContentError at the first problem and returns the recipes in file order, on which the
// cache layout relies.
std::vector<SoundRecipe> Synth::ParseRecipes(const Json& root, const std::string& file) {
    const Place top{file, "", 0};
    auto fail = [&](const std::string& what) { throw ContentError(file + ": " + what); };
    if (!root.is_object() || !root.contains("sounds") || !root["sounds"].is_array())
        fail("expected {\"sounds\": [...]}");
    for (const auto& [key, value] : root.items())
        if (key != "sounds" && key != "sampleRate") fail("field \"" + key + "\": unknown field");
    int rate = 44100;
    if (root.contains("sampleRate")) {
        const Json& r = root["sampleRate"];
        // The type test comes first, so a fraction is refused and not cut to a whole number by
        // get<int>.
        if (!r.is_number_integer() || r.get<int>() < 8000 || r.get<int>() > 96000)
            fail("field \"sampleRate\": must be a whole number from 8000 to 96000");
        rate = r.get<int>();
    }
    std::vector<SoundRecipe> recipes;
    for (std::size_t i = 0; i < root["sounds"].size(); ++i) {
        const Place at{top.file, "sound " + std::to_string(i + 1)};
        SoundRecipe recipe = ParseSound(root["sounds"][i], at, rate);
        // Names must differ because clips and recipes are looked up by name. The message gives the
        // number of the second sound, since the name alone would fit both.
        for (const SoundRecipe& other : recipes)
            if (other.name == recipe.name) at.Fail("name", "\"" + recipe.name + "\" is defined twice");
        recipes.push_back(std::move(recipe));
    }
    return recipes;
}

std::shared_ptr<const AudioClip> Synth::Render(const SoundRecipe& recipe) {
    const int rate = recipe.sampleRate;
    // At least one frame, even for a length that rounds to 0.
    const auto frames = static_cast<std::size_t>(std::max(1L, std::lround(recipe.length * rate)));
    std::vector<float> mix(frames, 0.f), layerSamples(frames);
    for (std::size_t i = 0; i < recipe.layers.size(); ++i) {
        const SynthLayer& layer = recipe.layers[i];
        std::fill(layerSamples.begin(), layerSamples.end(), 0.f);
        // Each layer gets its own generator, so two noise layers differ and a change to one leaves
        // the other's noise alone. The notes of a layer share it, so repeated hits are not copies
        // of each other.
        Noise noise(recipe.seed + static_cast<std::uint32_t>(i) * 0x9E3779B9u);
        for (const SynthNote& note : layer.notes)
            RenderNote(layer, note, rate, recipe.loop, layerSamples, noise);
        // Filters run over the whole layer after its notes are added up, so overlapping notes pass
        // through one filter together.
        if (layer.highpass > 0.f) FilterLayer(true, layer.highpass, rate, recipe.loop, layerSamples);
        if (layer.lowpass > 0.f) FilterLayer(false, layer.lowpass, rate, recipe.loop, layerSamples);
        for (std::size_t k = 0; k < frames; ++k)
            mix[k] += layerSamples[k] * layer.volume;
    }
    if (!recipe.loop) { // a length that cuts a sound short fades it in 2 ms rather than clicking
        // 2 ms is a 500th of the rate, 88 frames at 44100. k counts back from the end: the last
        // sample is multiplied by 0 and the 88th from the end by 87/88. A loop is left out, as a
        // fade would dip at its seam.
        const std::size_t fade = std::min(frames, static_cast<std::size_t>(rate / 500));
        for (std::size_t k = 0; k < fade; ++k)
            mix[frames - 1 - k] *= static_cast<float>(k) / static_cast<float>(fade);
    }
    float loudest = 0.f;
    for (float x : mix)
        loudest = std::max(loudest, std::abs(x));
    // Brings the loudest sample to `peak`, up or down, so layer volumes matter just relative to
    // each other: 1.6 with a peak of 0.8 scales by 0.5. Pure silence is left alone, as it would
    // divide by 0.
    if (loudest > 0.f) {
        const float scale = recipe.peak / loudest;
        for (float& x : mix)
            x *= scale;
    }
    return AudioClip::Create(recipe.name, rate, 1, std::move(mix));
}

void Synth::SetCacheFolder(std::string folder) { Bank().cacheFolder = std::move(folder); }

bool Synth::LoadBank(const std::string& contentRoot, bool silent) {
    BankState& bank = Bank();
    // The same root is loaded once. A repeat call gives the first outcome again, failed or not,
    // and ignores a different `silent`.
    if (bank.loaded && bank.root == contentRoot) return bank.error.empty();
    bank.loaded = true;
    bank.root = contentRoot;
    bank.error.clear();
    const std::string path = SoundsPath(contentRoot);
    // Filled locally and moved into the bank at the end, so the loops below can use it while the
    // clips are made.
    std::vector<SoundRecipe> recipes;
    try {
        recipes = ParseRecipes(*content::ReadJsonFile(path), content::DisplayName(path));
    } catch (const ContentError& e) {
        bank.error = e.what();
        Log::Error(bank.error);
        return false;
    }
    // Silent clips keep each sound's name, rate and length but cost no rendering, and leave the
    // cache alone.
    if (silent) {
        for (const SoundRecipe& recipe : recipes) {
            // The length Render gives the clip: whole frames at the recipe's rate.
            const long frames = std::max(1L, std::lround(recipe.length * recipe.sampleRate));
            AudioClip::Register(AudioClip::CreateSilent(
                recipe.name, recipe.sampleRate, 1,
                static_cast<float>(static_cast<double>(frames) / recipe.sampleRate)));
        }
    } else {
        std::filesystem::path cache;
        std::vector<std::shared_ptr<const AudioClip>> clips;
        if (!bank.cacheFolder.empty()) {
            cache = CachePath(bank.cacheFolder, path);
            clips = ReadCache(cache, recipes);
        }
        // Empty when there is no cache folder or the file did not match; then the whole bank is
        // rendered and, given a folder, saved for the next start.
        if (clips.empty()) {
            for (const SoundRecipe& recipe : recipes)
                clips.push_back(Render(recipe));
            if (!cache.empty()) WriteCache(cache, clips);
        }
        for (auto& clip : clips)
            AudioClip::Register(std::move(clip));
    }
    bank.recipes = std::move(recipes);
    return true;
}

const std::string& Synth::bankError() { return Bank().error; }

// Searches what LoadBank has stored and does not load anything itself; null when the name is
// unknown.
const SoundRecipe* Synth::FindRecipe(std::string_view name) {
    for (const SoundRecipe& recipe : Bank().recipes)
        if (recipe.name == name) return &recipe;
    return nullptr;
}

// Clips already registered come first, wherever they came from. The bank is loaded on the first
// miss, and the name is then looked up again.
std::shared_ptr<const AudioClip> Synth::FindClip(std::string_view name, std::string* brokenBank) {
    if (auto clip = AudioClip::Find(name)) return clip;
    const BankState& bank = Bank();
    if (!(bank.loaded && bank.root == ContentRoot())) {
        std::error_code ec;
        // Without a sounds file nothing is loaded or marked as loaded, and `brokenBank` is left as
        // it was.
        if (!std::filesystem::exists(SoundsPath(ContentRoot()), ec)) return nullptr; // e.g. a test's fixtures
        LoadBank(ContentRoot());
    }
    // Empty when the bank loaded well, which lets the caller tell an unknown name from a bank that
    // failed.
    if (brokenBank) *brokenBank = bank.error;
    return AudioClip::Find(name);
}

} // namespace hp
