/*
 * Checks the sample values that Mix writes, using clips of a few samples so that the expected
 * numbers can be worked out by hand. A test sets up sources, mixer levels and listener state,
 * calls Refresh, and lets Mix fill a small buffer in the requested rate and channel count. The
 * listener pause test differs in that it advances playback through world steps.
 */
#include "AudioTestSupport.h"

#include <array>

namespace hp::test {

using AudioMixTest = AudioTest;

// Four frames a second on one channel: a mixed frame lasts 0.25 s and, at pitch 1, lands exactly
// on one sample of a TinyClip.
constexpr AudioFormat kTinyMono{4, 1};
constexpr float kHalf = -6.0206f; // dB for a gain of 0.5

TEST_F(AudioMixTest, MixScalesBySourceVolumeGroupGainsAndListenerVolume) {
    struct Case {
        const char* name;
        float volume, masterDb, musicDb, listener;
        bool mute;
        float expected;
    };
    // The factors multiply: "all together" is 0.5 volume times 0.5 master times 0.5 listener,
    // which is 0.125. Volume is limited to 1, so 3 mixes like 1.
    const Case cases[] = {
        {"plain", 1.f, 0.f, 0.f, 1.f, false, 1.f},
        {"source volume", 0.5f, 0.f, 0.f, 1.f, false, 0.5f},
        {"master and music multiply", 1.f, kHalf, kHalf, 1.f, false, 0.25f},
        {"all together", 0.5f, kHalf, 0.f, 0.5f, false, 0.125f},
        {"volume above one is clamped", 3.f, 0.f, 0.f, 1.f, false, 1.f},
        {"master at -80 dB", 1.f, -80.f, 0.f, 1.f, false, 0.f},
        {"listener volume 0", 1.f, 0.f, 0.f, 0.f, false, 0.f},
        {"source muted", 1.f, 0.f, 0.f, 1.f, true, 0.f},
    };
    AudioSource& s = Speaker(TinyClip({1.f, 1.f, 1.f, 1.f}));
    // Eight cases of three frames read 24 frames from a clip of four samples; without looping the
    // source would end early and the isPlaying check would fail.
    s.loop = true;
    s.outputAudioMixerGroup = audio().FindGroup("Master/Music");
    s.Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.volume = c.volume;
        s.mute = c.mute;
        mainMixer().SetFloat("MasterVolume", c.masterDb);
        mainMixer().SetFloat("MusicVolume", c.musicDb);
        AudioListener::SetVolume(c.listener);
        Refresh();
        std::array<float, 3> out{};
        out.fill(9.f); // the mix overwrites what was there
        audio().Mix(out, kTinyMono);
        for (float v : out)
            EXPECT_NEAR(v, c.expected, 1e-4f);
        EXPECT_TRUE(s.isPlaying()); // silenced, not stopped
    }
}

TEST_F(AudioMixTest, SourcesAddUpAndEachFollowsItsOwnGroup) {
    AudioSource& music = Speaker(TinyClip({1.f, 1.f, 1.f, 1.f}), "Music");
    AudioSource& sfx = Speaker(TinyClip({1.f, 1.f, 1.f, 1.f}), "Door");
    music.volume = 0.5f;
    music.outputAudioMixerGroup = audio().FindGroup("Master/Music");
    sfx.volume = 0.25f;
    sfx.outputAudioMixerGroup = audio().FindGroup("Master/SFX");
    music.Play();
    sfx.Play();
    Refresh();
    std::array<float, 2> out{};
    audio().Mix(out, kTinyMono);
    // 0.5 from music plus 0.25 from sfx; with the music group at -80 dB below, the 0.25 remains.
    EXPECT_NEAR(out[0], 0.75f, 1e-4f);

    mainMixer().SetFloat("MusicVolume", -80.f);
    Refresh();
    audio().Mix(out, kTinyMono);
    EXPECT_NEAR(out[0], 0.25f, 1e-4f);
}

// The clip is read at pitch times its own rate, interpolated between samples.
TEST_F(AudioMixTest, PitchResamplesTheClip) {
    struct Case {
        float pitch;
        std::array<float, 4> expected;
        float timeAfter; ///< seconds into the clip after four frames at 4 Hz
    };
    // Each sample's value equals its index, so the expected values are the read positions
    // themselves: pitch 0.75 reads at 0, 0.75, 1.5 and 2.25. Four frames last 1 s, so the clip
    // time afterwards equals the pitch.
    const Case cases[] = {{1.f, {0.f, 1.f, 2.f, 3.f}, 1.f},
                          {0.5f, {0.f, 0.5f, 1.f, 1.5f}, 0.5f},
                          {0.75f, {0.f, 0.75f, 1.5f, 2.25f}, 0.75f},
                          {2.f, {0.f, 2.f, 4.f, 6.f}, 2.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pitch " + std::to_string(c.pitch));
        AudioSource& s = Speaker(TinyClip({0.f, 1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f}));
        s.pitch = c.pitch;
        s.Play();
        Refresh();
        std::array<float, 4> out{};
        audio().Mix(out, kTinyMono);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-4f) << "frame " << i;
        Refresh();
        EXPECT_NEAR(s.time(), c.timeAfter, 1e-4f); // the mix moved the source on
        // Playing sources add up in the mix, so this one has to stop before the next case plays.
        s.Stop();
        Refresh();
    }
}

TEST_F(AudioMixTest, OutputRateAndChannelsDifferFromTheClip) {
    AudioSource& s = Speaker(TinyClip({0.f, 2.f, 4.f, 6.f}));
    s.Play();
    Refresh();
    std::array<float, 6> out{}; // three stereo frames at 8 Hz: half a sample per frame
    audio().Mix(out, AudioFormat{8, 2});
    // The clip runs at 4 Hz, so the 8 Hz output reads it at 0, 0.5 and 1, giving 0, 1 and 2, each
    // written to both channels.
    const std::array<float, 6> expected{0.f, 0.f, 1.f, 1.f, 2.f, 2.f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-4f) << "sample " << i;

    // A stereo clip into a mono output is averaged.
    s.clip = AudioClip::Create("stereo", 4, 2, {1.f, 3.f, 1.f, 3.f});
    s.Play();
    Refresh();
    std::array<float, 2> mono{};
    audio().Mix(mono, kTinyMono);
    EXPECT_NEAR(mono[0], 2.f, 1e-4f);
    EXPECT_NEAR(mono[1], 2.f, 1e-4f);
}

TEST_F(AudioMixTest, ClipEndsInsideTheMixUnlessItLoops) {
    struct Case {
        bool loop;
        std::array<float, 6> expected;
        bool playingAfter;
        float timeAfter;
    };
    // Six frames run two past the clip's end. Without loop the rest is silence and the source
    // stops at 0; with loop it reads the first two samples again and stands at 2 samples / 4 Hz =
    // 0.5 s.
    const Case cases[] = {{false, {1.f, 2.f, 3.f, 4.f, 0.f, 0.f}, false, 0.f},
                          {true, {1.f, 2.f, 3.f, 4.f, 1.f, 2.f}, true, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop ? "looping" : "not looping");
        AudioSource& s = Speaker(TinyClip({1.f, 2.f, 3.f, 4.f}));
        s.loop = c.loop;
        s.Play();
        Refresh();
        std::array<float, 6> out{};
        audio().Mix(out, kTinyMono);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-4f) << "frame " << i;
        Refresh();
        EXPECT_EQ(s.isPlaying(), c.playingAfter);
        EXPECT_NEAR(s.time(), c.timeAfter, 1e-4f);
        s.Stop();
        Refresh();
    }
}

TEST_F(AudioMixTest, ListenerPauseHoldsEverySource) {
    AudioSource& s = Speaker(TinyClip({1.f, 1.f, 1.f, 1.f}));
    s.Play();
    tw.Step(6);
    AudioListener::SetPause(true);
    tw.Step(30);
    EXPECT_TRUE(s.isPlaying());
    // Six steps of 1/60 s made 0.1 s, and the 30 paused steps add nothing. The source still counts
    // as playing, unlike after its own Pause.
    EXPECT_NEAR(s.time(), 0.1f, 1e-4f);
    std::array<float, 2> out{};
    out.fill(9.f);
    audio().Mix(out, kTinyMono);
    EXPECT_EQ(out[0], 0.f);
    EXPECT_EQ(out[1], 0.f);

    AudioListener::SetPause(false);
    tw.Step(6);
    EXPECT_NEAR(s.time(), 0.2f, 1e-4f);
}

} // namespace hp::test
