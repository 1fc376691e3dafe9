/*
 * Checks how decibel levels set by parameter name become group gains, and how mixers and groups
 * are found and loaded. SetFloat stores a level in a mixer, GetFloat returns it, and a group's
 * gain combines its own level with its parent's. FindGroup on the audio system picks a mixer
 * first, then the group path within it. LoadMixers adds mixers from JSON and throws on a malformed
 * file.
 */
#include "AudioTestSupport.h"

#include <cmath>
#include <limits>

namespace hp::test {

using AudioMixerTest = AudioTest;

constexpr float kHalf = -6.0206f; // dB for a gain of 0.5

TEST(DecibelsToGain, MapsLevelsToLinearGainWithinBounds) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float decibels, gain;
    };
    // Gain is 10^(dB / 20), so -20 dB gives 0.1 and 20 dB gives 10. That is also the ceiling,
    // which holds 60 dB and infinity at 10. At the other end, -80 dB and below count as silence,
    // and so does NaN.
    const Case cases[] = {{0.f, 1.f},  {kHalf, 0.5f}, {-20.f, 0.1f}, {20.f, 10.f}, {60.f, 10.f},
                          {inf, 10.f}, {-80.f, 0.f},  {-300.f, 0.f}, {-inf, 0.f},  {std::nanf(""), 0.f}};
    for (const Case& c : cases)
        EXPECT_NEAR(DecibelsToGain(c.decibels), c.gain, 1e-4f) << c.decibels << " dB";
}

TEST_F(AudioMixerTest, GameMixersExposeTheirVolumesAtZeroDecibels) {
    ASSERT_TRUE(audio().mixerLoadError().empty()) << audio().mixerLoadError();
    for (const char* parameter : {"MasterVolume", "MusicVolume", "SFXVolume"}) {
        // Starts away from zero, so a GetFloat that reports success without writing would fail the
        // check below.
        float value = 42.f;
        EXPECT_TRUE(mainMixer().GetFloat(parameter, value)) << parameter;
        EXPECT_EQ(value, 0.f) << parameter;
    }
    AudioMixer* controller = audio().FindMixer("Controller");
    ASSERT_NE(controller, nullptr);
    float value = 42.f;
    EXPECT_TRUE(controller->GetFloat("SFXVolume", value));
    // Parameters belong to one mixer: Controller has SFXVolume but does not know MusicVolume.
    EXPECT_FALSE(controller->GetFloat("MusicVolume", value));
}

TEST_F(AudioMixerTest, GroupGainIsTheProductOfItsAndItsParentsLevels) {
    AudioMixer& m = mainMixer();
    AudioMixerGroup* master = m.FindGroup("Master");
    AudioMixerGroup* music = m.FindGroup("Master/Music");
    AudioMixerGroup* sfx = m.FindGroup("Master/SFX");
    ASSERT_TRUE(master && music && sfx);
    EXPECT_EQ(music->parent(), master);

    EXPECT_TRUE(m.SetFloat("MasterVolume", kHalf));
    EXPECT_TRUE(m.SetFloat("MusicVolume", kHalf));
    EXPECT_NEAR(master->gain(), 0.5f, 1e-4f);
    EXPECT_NEAR(music->gain(), 0.25f, 1e-4f);
    EXPECT_NEAR(sfx->gain(), 0.5f, 1e-4f); // a sibling is not touched

    float value = 0.f;
    EXPECT_TRUE(m.GetFloat("MusicVolume", value));
    EXPECT_EQ(value, kHalf);

    // Values pass unchanged, wild ones too; only the gain is bounded.
    EXPECT_TRUE(m.SetFloat("MasterVolume", -500.f));
    EXPECT_TRUE(m.GetFloat("MasterVolume", value));
    EXPECT_EQ(value, -500.f);
    // Silence in the parent carries down: music's own level still gives 0.5, but 0 * 0.5 is 0.
    EXPECT_EQ(music->gain(), 0.f);
    EXPECT_EQ(sfx->gain(), 0.f);
}

TEST_F(AudioMixerTest, UnknownParameterIsRefusedAndLeavesEverythingAlone) {
    AudioMixer& m = mainMixer();
    // Names have to match exactly, so other letter case or a trailing space is refused. A refused
    // GetFloat also leaves the caller's value as it was.
    for (const char* parameter : {"Volume", "mastervolume", "MasterVolume ", ""}) {
        EXPECT_FALSE(m.SetFloat(parameter, -40.f)) << parameter;
        float value = 42.f;
        EXPECT_FALSE(m.GetFloat(parameter, value)) << parameter;
        EXPECT_EQ(value, 42.f) << parameter;
    }
    for (const auto& group : m.groups())
        EXPECT_EQ(group->volume(), 0.f) << group->path();
}

TEST_F(AudioMixerTest, EachWorldHasItsOwnMixerSettings) {
    mainMixer().SetFloat("MasterVolume", -80.f);
    // Created after the change, so a level shared between worlds would show up here as -80.
    TestWorld other;
    float value = 42.f;
    EXPECT_TRUE(AudioSystem::Of(other.world).FindMixer("Main")->GetFloat("MasterVolume", value));
    EXPECT_EQ(value, 0.f);
}

TEST_F(AudioMixerTest, GroupReferencesNameTheMixerOrMeanTheFirst) {
    AudioMixer* controller = audio().FindMixer("Controller");
    EXPECT_EQ(audio().FindGroup("Master/Music"), mainMixer().FindGroup("Master/Music"));
    EXPECT_EQ(audio().FindGroup("Main:Master/SFX"), mainMixer().FindGroup("Master/SFX"));
    EXPECT_EQ(audio().FindGroup("Controller:Master/SFX"), controller->FindGroup("Master/SFX"));
    EXPECT_NE(audio().FindGroup("Controller:Master/SFX"), audio().FindGroup("Master/SFX"));
    // A path starts at the root group, so "Music" alone finds nothing. A mixer prefix does not
    // fall back to the first mixer either: "Controller:Master/Music" fails although Main has that
    // group.
    for (const char* bad : {"Music", "Master/Voices", "Nope:Master", "Controller:Master/Music", ""})
        EXPECT_EQ(audio().FindGroup(bad), nullptr) << bad;
}

TEST_F(AudioMixerTest, MalformedMixerFileStopsTheLoadNamingThePlace) {
    struct Case {
        const char* json;
        const char* message;
    };
    // "Main" appears once in its JSON and still counts as defined twice, because a mixer of that
    // name is already loaded.
    const Case cases[] = {
        {R"({"mixers": [{"name": "Radio", "groups": [{"path": "Master/Voice"}]}]})",
         "mixer \"Radio\", group \"Master/Voice\": its parent group must come first"},
        {R"({"mixers": [{"name": "Main", "groups": [{"path": "Master"}]}]})",
         "mixer \"Main\": defined twice"},
        {R"({"mixers": [{"name": "Radio", "groups": [{"path": "Master", "volume": "loud"}]}]})",
         "\"volume\" must be a number"},
        {R"({"mixer": []})", "expected {\"mixers\": [...]}"},
    };
    const std::size_t before = audio().mixers().size();
    for (const Case& c : cases) {
        try {
            audio().LoadMixers(Json::parse(c.json), "audio/radio.json");
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const ContentError& e) {
            const std::string what = e.what();
            // Searching backwards from position 0 can match only at the very start, so the message
            // has to open with the file name.
            EXPECT_EQ(what.rfind("audio/radio.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
    EXPECT_EQ(audio().mixers().size(), before); // nothing half-loaded
}

} // namespace hp::test
