/*
 * Tests the synthesiser at three levels: the bank of clips loaded from a content folder, the
 * samples rendered from one recipe, and the messages for recipes that are refused. Bank tests call
 * Synth::LoadBank and look clips up by name with AudioClip::Find. A bank is loaded once for a
 * folder, so a test that needs a fresh load writes a folder of its own with ScratchContent. Render
 * tests take JSON text through ParseOne to Synth::Render and measure the samples with
 * CrossingRate, Rms and Strength, mostly as pitch, loudness and timing rather than exact values.
 */
#include "platform/audio/Synth.h"
#include "AudioTestSupport.h"
#include "platform/content/Template.h"
#include "support/ContentRootScope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace hp::test {
namespace {

/// Rising zero crossings per second of `clip` between two times: the pitch of a plain tone.
double CrossingRate(const AudioClip& clip, double from, double to) {
    const auto& x = clip.data();
    // Times become sample indices by cutting off the fraction. The end is held to the clip's size,
    // so a window may reach past the last sample.
    const auto begin = static_cast<std::size_t>(from * clip.frequency());
    const auto end = std::min(x.size(), static_cast<std::size_t>(to * clip.frequency()));
    int crossings = 0;
    // Starts one past the window's first sample, because each step looks back at x[i - 1]. A
    // sample of exactly zero counts as risen, so a wave that lands on zero is counted once and not
    // again on its next sample.
    for (std::size_t i = begin + 1; i < end; ++i)
        crossings += x[i - 1] < 0.f && x[i] >= 0.f;
    // One crossing more or less shifts the result by 1 / (to - from): 1.25 a second over 0.8 s,
    // but 10 over 0.1 s. Tolerances in the tests have to allow for that. The divisor is the window
    // asked for, even where the clip ended earlier.
    return crossings / (to - from);
}

float Rms(const AudioClip& clip, double from, double to) {
    const auto& x = clip.data();
    const auto begin = static_cast<std::size_t>(from * clip.frequency());
    const auto end = std::min(x.size(), static_cast<std::size_t>(to * clip.frequency()));
    // Summed in double, since a long clip adds up many small squares that a float total would
    // round away.
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    // A window with no samples reads as 0, which also covers a clip that has a length but no data.
    // The test comes first because end - begin is unsigned and would wrap if begin lay past the
    // end.
    return end > begin ? static_cast<float>(std::sqrt(sum / static_cast<double>(end - begin))) : 0.f;
}

/// Amplitude of the sine at `hz` in `clip` between two times (Goertzel): 1 for a full-scale sine.
float Strength(const AudioClip& clip, double hz, double from, double to) {
    const auto& x = clip.data();
    const auto begin = static_cast<std::size_t>(from * clip.frequency());
    const auto end = std::min(x.size(), static_cast<std::size_t>(to * clip.frequency()));
    // The recurrence needs only this one factor for the chosen pitch, so no sine is worked out for
    // each sample.
    const double k = 2.0 * std::cos(2.0 * 3.14159265358979 * hz / clip.frequency());
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        const double s0 = x[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // For a sine of amplitude A over N samples this comes to about (A * N / 2) squared, which is
    // why the root is multiplied by 2 / N below. Other tones leak in least when the window holds
    // whole periods of them all.
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    // Rounding can leave a power near zero slightly negative, and its root would be NaN, so it is
    // held at 0. The window must hold at least one sample.
    return static_cast<float>(2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(end - begin));
}

// Parses a whole sounds document and returns its first recipe. The path is only the name that
// errors start with; no such file is read. A refused recipe throws ContentError out of the calling
// test.
SoundRecipe ParseOne(const char* json) {
    return Synth::ParseRecipes(Json::parse(json), "audio/test.json").at(0);
}

/// A content folder of its own under the temporary folder, holding audio/sounds.json.
class ScratchContent {
public:
    // The tag must differ between folders that are alive at the same time, because the rest of the
    // name is the same for all tests of one run.
    ScratchContent(const std::string& tag, const std::string& sounds)
        : root_(std::filesystem::temp_directory_path() /
                ("hallpass-synth-" + tag + "-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()))) {
        std::filesystem::create_directories(root_ / "audio");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a load can read it.
        std::ofstream(root_ / "audio" / "sounds.json") << sounds;
    }
    ~ScratchContent() {
        // The error_code form reports a failed removal instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::string root() const { return root_.string(); }

private:
    std::filesystem::path root_;
};

} // namespace

// --- the game's bank ---

TEST(SynthBank, EveryGameSoundIsThereAudibleAndOfAPlausibleLength) {
    ASSERT_TRUE(Synth::LoadBank(HALLPASS_CONTENT_DIR)) << Synth::bankError();
    // Lengths are wide bounds rather than exact values, so a sound can be retuned without touching
    // the test. A new sound of the game needs a row here to be covered.
    struct Case {
        const char* name;
        float shortest, longest; // seconds
    };
    const Case cases[] = {
        {"MainMusic", 8.f, 16.f},     {"VictoryMusic", 1.5f, 6.f},      {"GameOverMusic", 2.f, 8.f},
        {"ButtonSound", 0.02f, 0.3f}, {"PickUpSound", 0.05f, 0.8f},     {"AttackSound", 0.05f, 0.8f},
        {"DoorOpenSound", 0.2f, 2.f}, {"FemaleDeathSound", 0.3f, 2.5f}, {"MaleDeathSound", 0.3f, 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = AudioClip::Find(c.name);
        ASSERT_NE(clip, nullptr);
        const SoundRecipe* recipe = Synth::FindRecipe(c.name);
        ASSERT_NE(recipe, nullptr);
        EXPECT_GE(clip->length(), c.shortest);
        EXPECT_LE(clip->length(), c.longest);
        // One value for each frame means the clip is mono and really holds samples. A clip that
        // only keeps time has frames but no data and stops here.
        ASSERT_EQ(clip->frames(), static_cast<int>(clip->data().size()));
        EXPECT_GT(Rms(*clip, 0.0, clip->length()), 0.02f);
        float loudest = 0.f;
        for (float x : clip->data()) {
            // Checked before the maximum is taken: std::max(loudest, x) keeps the old value when x
            // is NaN, so a broken sample would otherwise pass unnoticed.
            ASSERT_TRUE(std::isfinite(x));
            loudest = std::max(loudest, std::abs(x));
        }
        // Rendering scales a sound so that its loudest sample sits at the recipe's peak, whatever
        // its layers add up to.
        EXPECT_NEAR(loudest, recipe->peak, 1e-3f);
        if (!recipe->loop) { // a one-shot starts and ends at rest, or it clicks
            EXPECT_LT(std::abs(clip->data().front()), 0.05f);
            EXPECT_LT(std::abs(clip->data().back()), 0.05f);
        }
    }
}

TEST(SynthBank, MainMusicIsASeamlessLoopOfWholeBars) {
    ASSERT_TRUE(Synth::LoadBank(HALLPASS_CONTENT_DIR)) << Synth::bankError();
    const SoundRecipe* recipe = Synth::FindRecipe("MainMusic");
    auto clip = AudioClip::Find("MainMusic");
    // Stops the test here if either is missing, since both are dereferenced below.
    ASSERT_TRUE(recipe && clip);
    EXPECT_TRUE(recipe->loop);
    // That is 13.714 s. A release tail left after the last beat would make the clip longer and put
    // a gap into the loop.
    EXPECT_NEAR(clip->length(), 32 * 60.f / 140.f, 1e-3f); // 8 bars of 4 at 140 beats a minute
    // Across the seam the wave moves no more than it does from one sample to the next inside.
    const auto& x = clip->data();
    // The steepest step inside the clip is the yardstick, because a fixed limit would depend on
    // how loud and how bright the music is. A larger jump from the last sample to the first would
    // be heard as a click.
    float steepest = 0.f;
    for (std::size_t i = 1; i < x.size(); ++i)
        steepest = std::max(steepest, std::abs(x[i] - x[i - 1]));
    EXPECT_LE(std::abs(x.front() - x.back()), steepest);
}

// Loading again for the same folder keeps the clips made the first time.
TEST(SynthBank, LoadingIsOncePerContentFolder) {
    ASSERT_TRUE(Synth::LoadBank(HALLPASS_CONTENT_DIR));
    auto first = AudioClip::Find("ButtonSound");
    ASSERT_TRUE(Synth::LoadBank(HALLPASS_CONTENT_DIR));
    // Compares the pointers, not the samples: a second rendering would have equal sound but be
    // another object.
    EXPECT_EQ(AudioClip::Find("ButtonSound"), first);
}

TEST(SynthBank, BrokenSoundsFileRegistersNothingAndSaysWhy) {
    // The first sound is valid and the second lacks its duration. Finding no clip for the first
    // shows that the whole file is read before anything is registered.
    ScratchContent broken("broken", R"({"sounds": [
        {"name": "test.synth.Fine", "layers": [{"wave": "sine", "frequency": 440, "duration": 0.1}]},
        {"name": "test.synth.Bad", "layers": [{"wave": "sine", "frequency": 440}]}]})");
    LogCapture log;
    EXPECT_FALSE(Synth::LoadBank(broken.root()));
    // Layers are counted from 1 in messages.
    EXPECT_NE(Synth::bankError().find("sound \"test.synth.Bad\", layer 1, field \"duration\""),
              std::string::npos)
        << Synth::bankError();
    EXPECT_TRUE(log.Contains(Synth::bankError()));
    EXPECT_EQ(AudioClip::Find("test.synth.Fine"), nullptr);
    // A failure is remembered for the folder like a success is, so the log still holds a single
    // error after this call.
    EXPECT_FALSE(Synth::LoadBank(broken.root())); // the same answer, not a second try
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

// Content may name a clip before anyone filled the bank: the bank of the content folder is made then.
TEST(SynthBank, ContentNamingAClipFillsTheBankOfItsFolder) {
    ScratchContent good("lazy", R"({"sounds": [
        {"name": "test.synth.Lazy", "layers": [{"wave": "sine", "frequency": 440, "duration": 0.1}]}]})");
    // Misspells "frequency", so this folder's bank cannot be made.
    ScratchContent broken("lazy-broken", R"({"sounds": [{"name": "test.synth.Typo", "layers": [
        {"wave": "sine", "frequncy": 440, "duration": 0.1}]}]})");
    TestWorld tw;
    std::shared_ptr<const AudioClip> clip;
    // The reader carries the file, object and field that an error from the codec is reported
    // against.
    FieldReader reader("scenes/test.json", "School/Door");
    reader.SetField("clip");
    {
        ContentRootScope scope(good.root());
        // Looking a clip up does not fill the bank. Only reading a content field that names one
        // does, as the next line shows.
        EXPECT_EQ(AudioClip::Find("test.synth.Lazy"), nullptr);
        FieldCodec<std::shared_ptr<const AudioClip>>::Read("test.synth.Lazy", clip, reader);
        ASSERT_NE(clip, nullptr);
        // The layer lasts 0.1 s and sets no envelope, so the extra length is the release a note
        // has by default.
        EXPECT_GT(clip->length(), 0.1f);
    }
    ContentRootScope scope(broken.root()); // the unknown clip's message carries the reason
    try {
        FieldCodec<std::shared_ptr<const AudioClip>>::Read("test.synth.Typo", clip, reader);
        // Reached only if the read did not throw.
        ADD_FAILURE() << "an unknown clip must stop the load";
    } catch (const ContentError& e) {
        // The open bracket at the end matters: the bank's own error follows inside it, so the
        // author of the content sees why the clip is unknown.
        EXPECT_NE(std::string(e.what()).find("unknown audio clip \"test.synth.Typo\" ("), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("field \"frequncy\": unknown field"), std::string::npos)
            << e.what();
    }
}

// --- rendering ---

constexpr const char* kTwoTones = R"({"sounds": [
    {"name": "test.bank.Low", "layers": [{"wave": "sine", "frequency": 220, "duration": 0.1}]},
    {"name": "test.bank.High", "layers": [{"wave": "square", "frequency": 880, "duration": 0.05}]}]})";

// A start with a cache folder keeps what it rendered there; a later start with the same sounds file
// takes the samples from it, and one whose file does not match renders over it.
TEST(SynthBank, TheRenderedBankIsKeptAndTakenAgainUntilItNoLongerMatches) {
    // The folder lies outside the scratch content, because three content folders in turn share it.
    const std::filesystem::path cache =
        std::filesystem::temp_directory_path() /
        ("hallpass-synth-cache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Clears what an earlier run may have left, since the test expects exactly one file.
    std::filesystem::remove_all(cache);
    // The same text in three folders. Loading one folder twice would return the remembered answer,
    // so each "start" needs a new folder, while the equal text lets them share one cached bank.
    ScratchContent first("cache-1", kTwoTones), second("cache-2", kTwoTones), third("cache-3", kTwoTones);
    Synth::SetCacheFolder(cache.string());
    ASSERT_TRUE(Synth::LoadBank(first.root()));
    // These pointers keep the first rendering alive for comparison after later loads register new
    // clips under the same names.
    const auto low = AudioClip::Find("test.bank.Low"), high = AudioClip::Find("test.bank.High");
    ASSERT_TRUE(low && high);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(cache))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // "begins with".
    EXPECT_EQ(files[0].filename().string().rfind("soundbank-", 0), 0u) << files[0];
    const auto size = std::filesystem::file_size(files[0]);

    // The last sample of the file marked: a start that reads the file hears the mark.
    {
        // Opened for reading and writing together, which keeps the contents; opening for writing
        // alone would empty the file. The block closes the stream before the next load reads it.
        std::fstream f(files[0], std::ios::binary | std::ios::in | std::ios::out);
        const float mark = 0.25f;
        // The file ends with the float samples of the last sound, so the final four bytes are the
        // last sample of test.bank.High.
        f.seekp(static_cast<std::streamoff>(size - sizeof mark));
        f.write(reinterpret_cast<const char*>(&mark), sizeof mark);
    }
    ASSERT_TRUE(Synth::LoadBank(second.root()));
    // The samples come back bit for bit, so a bank from the cache sounds the same as a rendered
    // one.
    EXPECT_EQ(AudioClip::Find("test.bank.Low")->data(), low->data());
    ASSERT_EQ(AudioClip::Find("test.bank.High")->frames(), high->frames());
    // Rendering could not give this value here, so it proves that the samples came from the file.
    // 0.25 is exact in a float, which allows the plain comparison.
    EXPECT_EQ(AudioClip::Find("test.bank.High")->data().back(), 0.25f);

    // Cut short, the file no longer matches: the bank is rendered and written again.
    std::filesystem::resize_file(files[0], size / 2);
    // The mark has gone and the file has its full size again, so the damaged cache was neither
    // used in part nor left behind.
    ASSERT_TRUE(Synth::LoadBank(third.root()));
    EXPECT_EQ(AudioClip::Find("test.bank.High")->data(), high->data());
    EXPECT_EQ(std::filesystem::file_size(files[0]), size);

    Synth::SetCacheFolder("");
    std::filesystem::remove_all(cache);
}

TEST(SynthBank, ASilentBankHasEveryClipAtItsRenderedLengthAndNoSamples) {
    ScratchContent silent("silent", kTwoTones);
    // The second argument asks for clips without samples. The text is the one used above, but the
    // folder is new, so the bank is made afresh.
    ASSERT_TRUE(Synth::LoadBank(silent.root(), true));
    for (const char* name : {"test.bank.Low", "test.bank.High"}) {
        SCOPED_TRACE(name);
        const auto clip = AudioClip::Find(name);
        const SoundRecipe* recipe = Synth::FindRecipe(name);
        ASSERT_TRUE(clip && recipe);
        EXPECT_TRUE(clip->data().empty());
        EXPECT_EQ(clip->frequency(), recipe->sampleRate);
        // Exact equality is meant: whatever waits for a clip to end must take the same time with
        // and without sound.
        EXPECT_EQ(clip->length(), Synth::Render(*recipe)->length());
    }
}

TEST(SynthRender, EveryWavePlaysAtItsPitchAndFiltersShapeNoise) {
    struct Case {
        const char* layer;
        double from, to;  // seconds measured
        double crossings; // rising zero crossings per second
        double tolerance;
    };
    // Windows from 0.1 to 0.9 s keep clear of the start and end of the sound. Twelve semitones
    // double the pitch, from 300 to 600 Hz; with a sweepTime of 0.5 it has arrived by 0.6 s and
    // then holds. A square wave rises through zero once a period whatever its duty. The two noise
    // ranges, 150 to 650 and 11500 to 16500, do not meet, so a filter that did nothing would fail
    // at least one of them.
    const Case cases[] = {
        {R"({"wave": "sine", "frequency": 441, "duration": 1})", 0.1, 0.9, 441, 3},
        {R"({"wave": "square", "duty": 0.3, "frequency": 441, "duration": 1})", 0.1, 0.9, 441, 3},
        {R"({"wave": "saw", "frequency": 441, "duration": 1})", 0.1, 0.9, 441, 3},
        {R"({"wave": "triangle", "frequency": 441, "duration": 1})", 0.1, 0.9, 441, 3},
        {R"({"wave": "sine", "frequency": 2000, "duration": 1, "lowpass": 8000})", 0.1, 0.9, 2000, 5},
        // A sweep of an octave over the second: the pitch has doubled by the end.
        {R"({"wave": "sine", "frequency": 300, "duration": 1, "sweep": 12})", 0.0, 0.1, 310, 20},
        {R"({"wave": "sine", "frequency": 300, "duration": 1, "sweep": 12})", 0.9, 1.0, 590, 20},
        {R"({"wave": "sine", "frequency": 300, "duration": 1, "sweep": 12, "sweepTime": 0.5})", 0.6, 0.9, 600,
         10},
        // Noise through a low-pass crosses zero far less often than through a high-pass.
        {R"({"wave": "noise", "duration": 1, "lowpass": 300})", 0.1, 0.9, 400, 250},
        {R"({"wave": "noise", "duration": 1, "highpass": 8000})", 0.1, 0.9, 14000, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        // Wraps the layer in the smallest valid document: one sound with one layer and no other
        // settings.
        const std::string json = std::string(R"({"sounds": [{"name": "t", "layers": [)") + c.layer + "]}]}";
        auto clip = Synth::Render(ParseOne(json.c_str()));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_NEAR(CrossingRate(*clip, c.from, c.to), c.crossings, c.tolerance);
    }
}

TEST(SynthRender, NotesFollowTheTempoWithRestsChordsAndRepeats) {
    // A pass takes four beats: A4 has one, the rest "-" one and A5 two. The bar line takes no
    // time. Legato 0.5 sounds a note for half of its beats.
    auto clip = Synth::Render(ParseOne(R"({"sounds": [{"name": "t", "tempo": 60, "layers": [
        {"wave": "sine", "legato": 0.5, "envelope": {"release": 0.01}, "notes": "A4 - | A5:2", "repeat": 2}]}]})"));
    // One beat a second: A4 held 0.5 s, a rest, A5 held 1 s; then all of it again from 4 s.
    EXPECT_NEAR(clip->length(), 7.01f, 1e-3f); // ends when the last note has died away
    // Each window stays a little inside its note or rest. The silence is measured from 0.6 s
    // because A4 is let go at 0.5 s and takes 0.01 s to fade. The last A5 starts at 6 s, is let go
    // at 7 s and ends at 7.01 s.
    for (double start : {0.0, 4.0}) {
        SCOPED_TRACE(start);
        EXPECT_NEAR(CrossingRate(*clip, start + 0.05, start + 0.45), 440, 5);
        EXPECT_LT(Rms(*clip, start + 0.6, start + 1.95), 1e-4f);
        EXPECT_NEAR(CrossingRate(*clip, start + 2.05, start + 2.95), 880, 5);
    }

    // A chord is its notes at once; transpose moves them all.
    auto chord = Synth::Render(ParseOne(R"({"sounds": [{"name": "t", "tempo": 60, "layers": [
        {"wave": "sine", "notes": "A3+A4:2", "transpose": 12}]}]})"));
    // Twelve semitones up, A3 and A4 become 440 and 880 Hz. The 1.6 s window holds 352, 704 and
    // 1408 whole periods of 220, 440 and 880 Hz, so the two notes hardly leak into the reading at
    // 220, where nothing may be left.
    EXPECT_GT(Strength(*chord, 440, 0.1, 1.7), 0.3f);
    EXPECT_GT(Strength(*chord, 880, 0.1, 1.7), 0.3f);
    EXPECT_LT(Strength(*chord, 220, 0.1, 1.7), 0.01f);
}

TEST(SynthRender, LoopWrapsWhatRingsPastItsEndRoundToItsStart) {
    // A rest fills the first beat and A4 the second, right up to the end at 2 s. Its release of
    // 0.5 s would run on to 2.5 s, past the two beats the sound is given. The %s takes the loop
    // flag, so the two renderings differ in nothing else.
    const char* recipe = R"({"sounds": [{"name": "t", "loop": %s, "tempo": 60, "beats": 2, "layers": [
        {"wave": "sine", "lowpass": 3000, "legato": 1, "envelope": {"release": 0.5}, "notes": "-:1 A4:1"}]}]})";
    char looped[512], once[512];
    std::snprintf(looped, sizeof looped, recipe, "true");
    std::snprintf(once, sizeof once, recipe, "false");
    auto loop = Synth::Render(ParseOne(looped));
    auto plain = Synth::Render(ParseOne(once));
    // "beats" fixes the length in both cases: the tail is folded back to the start in the loop and
    // cut off in the other.
    EXPECT_NEAR(loop->length(), 2.f, 1e-3f);
    EXPECT_NEAR(plain->length(), 2.f, 1e-3f);
    EXPECT_GT(Rms(*loop, 0.0, 0.2), 0.05f); // the release sounds at the start of the next time round
    EXPECT_LT(Rms(*plain, 0.0, 0.2), 1e-4f);
    const auto& x = loop->data();
    float steepest = 0.f;
    for (std::size_t i = 1; i < x.size(); ++i)
        steepest = std::max(steepest, std::abs(x[i] - x[i - 1]));
    EXPECT_LE(std::abs(x.front() - x.back()), steepest);
    EXPECT_GT(std::abs(x.back()), 0.01f); // the seam is inside the sound, not in a silence
}

TEST(SynthRender, EnvelopeShapesEachNote) {
    // The attack runs to 0.2 s, the decay to 0.4 s, and the sustain lasts until the note is let go
    // at 1 s; the release then ends at 1.5 s. Peak 1 makes the levels below read directly, and
    // 1000 Hz puts 20 periods into a 20 ms window.
    auto clip = Synth::Render(ParseOne(R"({"sounds": [{"name": "t", "peak": 1, "layers": [
        {"wave": "sine", "frequency": 1000, "duration": 1,
         "envelope": {"attack": 0.2, "decay": 0.2, "sustain": 0.5, "release": 0.5}}]}]})"));
    EXPECT_NEAR(clip->length(), 1.5f, 1e-3f);
    const float full = std::sqrt(0.5f); // RMS of a sine at level 1
    EXPECT_EQ(clip->data().front(), 0.f);
    EXPECT_LT(Rms(*clip, 0.0, 0.02), 0.1f * Rms(*clip, 0.19, 0.21));          // rising from silence
    // The window straddles the top of the envelope, so its level lies a little under full, which
    // the 5 percent allows for.
    EXPECT_NEAR(Rms(*clip, 0.19, 0.21) / full, 1.f, 0.05f);                   // full at the attack's end
    EXPECT_NEAR(Rms(*clip, 0.5, 0.95) / Rms(*clip, 0.19, 0.21), 0.5f, 0.02f); // then the sustain level
    EXPECT_LT(Rms(*clip, 1.2, 1.25), Rms(*clip, 1.0, 1.05));                  // falling after it lets go
    EXPECT_LT(Rms(*clip, 1.49, 1.5), 0.01f);
}

TEST(SynthRender, NoiseIsTheSameForTheSameSeed) {
    const char* recipe =
        R"({"sounds": [{"name": "t", "seed": 7, "layers": [{"wave": "noise", "duration": 0.2}]},
                                        {"name": "u", "seed": 8, "layers": [{"wave": "noise", "duration": 0.2}]}]})";
    const auto recipes = Synth::ParseRecipes(Json::parse(recipe), "audio/test.json");
    // Rendering one recipe twice gives identical samples, so the noise starts from the recipe's
    // seed each time and carries nothing over between renderings.
    EXPECT_EQ(Synth::Render(recipes[0])->data(), Synth::Render(recipes[0])->data());
    EXPECT_NE(Synth::Render(recipes[0])->data(), Synth::Render(recipes[1])->data());
}

// --- reading recipes ---

TEST(SynthRecipes, BadRecipeIsRefusedNamingTheSoundAndTheField) {
    struct Case {
        const char* sounds;
        const char* message;
    };
    // Each message names the sound, then the layer and the token where they apply, both counted
    // from 1: "H4" is the third token of its notes. A sound without a usable name is called by its
    // place in the list. Notes need a tempo to turn beats into seconds, whereas a frequency with a
    // duration does not.
    const Case cases[] = {
        {R"([{"name": "Bell", "layers": [{"wave": "sawtooth", "frequency": 440, "duration": 1}]}])",
         "sound \"Bell\", layer 1, field \"wave\": expected one of sine, square, saw, triangle, noise"},
        {R"([{"name": "Bell", "layers": [{"wave": "sine", "frequency": 440, "duration": 1},
                                         {"wave": "sine", "frequncy": 440, "duration": 1}]}])",
         "sound \"Bell\", layer 2, field \"frequncy\": unknown field"},
        {R"([{"name": "Bell", "layers": [{"wave": "sine", "frequency": 440, "duration": 1,
                                          "envelope": {"atack": 0.1}}]}])",
         "sound \"Bell\", layer 1, field \"envelope.atack\": unknown field"},
        {R"([{"name": "Tune", "tempo": 120, "layers": [{"wave": "sine", "notes": "C4 E4 H4 G4"}]}])",
         "sound \"Tune\", layer 1, field \"notes\": \"H4\" (token 3) is not a note"},
        {R"([{"name": "Tune", "tempo": 120, "layers": [{"wave": "sine", "notes": "C4:0 E4"}]}])",
         "field \"notes\": \"C4:0\" (token 1) needs a positive number of beats"},
        {R"([{"name": "Tune", "tempo": 120, "layers": [{"wave": "sine", "notes": "C4 x"}]}])",
         "field \"notes\": \"x\" (token 2) is an unpitched hit, for noise layers only"},
        {R"([{"name": "Tune", "layers": [{"wave": "sine", "notes": "C4"}]}])",
         "sound \"Tune\", layer 1, field \"notes\": the sound needs a \"tempo\""},
        {R"([{"name": "Bell", "layers": [{"wave": "sine", "frequency": 440, "duration": 1, "lowpass": 30000}]}])",
         "sound \"Bell\", layer 1, field \"lowpass\": must be a number from 1 to 22049"},
        {R"([{"name": "Bell", "layers": [{"wave": "sine", "frequency": 440}]}])",
         "sound \"Bell\", layer 1, field \"duration\""},
        {R"([{"name": "Bell", "tempo": 120, "beats": 4, "length": 2,
              "layers": [{"wave": "sine", "frequency": 440, "duration": 1}]}])",
         "sound \"Bell\", field \"beats\": give either \"length\" or \"beats\""},
        {R"([{"name": "Bell", "lopp": true, "layers": [{"wave": "sine", "frequency": 440, "duration": 1}]}])",
         "sound \"Bell\", field \"lopp\": unknown field"},
        {R"([{"name": "Bell", "layers": []}])",
         "sound \"Bell\", field \"layers\": expected a list of layers"},
        {R"([{"layers": [{"wave": "noise", "duration": 1}]}])", "sound 1, field \"name\": every sound needs"},
        {R"([{"name": "Bell", "layers": [{"wave": "noise", "duration": 1}]},
             {"name": "Bell", "layers": [{"wave": "noise", "duration": 1}]}])",
         "sound 2, field \"name\": \"Bell\" is defined twice"},
    };
    // A case that is wrongly accepted is recorded and the loop goes on, so one run shows them all.
    // Only ContentError is caught; another kind of exception fails the test.
    for (const Case& c : cases) {
        const std::string json = std::string(R"({"sounds": )") + c.sounds + "}";
        try {
            Synth::ParseRecipes(Json::parse(json), "audio/test.json");
            ADD_FAILURE() << "accepted " << c.sounds;
        } catch (const ContentError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("audio/test.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

} // namespace hp::test
