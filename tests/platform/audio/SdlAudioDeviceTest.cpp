#include "platform/audio/SdlAudioDevice.h"
#include "AudioTestSupport.h"

#include <SDL.h>

namespace hp::test {
namespace {

/// Chooses SDL's audio driver while it lives, over the environment too.
class AudioDriverChoice {
public:
    explicit AudioDriverChoice(const char* driver) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    }
    ~AudioDriverChoice() { SDL_ResetHint(SDL_HINT_AUDIODRIVER); }
};

class SdlAudioDeviceTest : public AudioTest {
protected:
    void SetUp() override {
        if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "SDL's audio is already in use in this process";
    }
};

} // namespace

// SDL's "dummy" driver runs the callback on its own thread without hardware: the real SDL path.
TEST_F(SdlAudioDeviceTest, CallbackPullsTheMixAndMovesPlaybackOn) {
    AudioDriverChoice dummy("dummy");
    auto owned = std::make_unique<SdlAudioDevice>();
    SdlAudioDevice& device = *owned;
    if (!audio().SetDevice(std::move(owned))) GTEST_SKIP() << "SDL's dummy audio driver did not open";
    ASSERT_EQ(&audio().device(), &device);
    EXPECT_TRUE(device.pullsMix());
    EXPECT_GT(device.format().sampleRate, 0);
    EXPECT_GT(device.format().channels, 0);

    AudioSource& s = Speaker(AudioClip::Create("test.sdl.hum", 1000, 1, std::vector<float>(1000, 0.5f)));
    s.loop = true;
    s.Play();
    Refresh();
    // Frames of no length: only the callback can move the source on.
    const std::uint64_t start = device.callbackCount();
    for (int waited = 0; device.callbackCount() < start + 3 && waited < 5000; waited += 5)
        SDL_Delay(5);
    ASSERT_GE(device.callbackCount(), start + 3) << "the callback never ran";
    Refresh();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_GT(s.time(), 0.f);

    // Back to the null device: SDL's audio stops, and so does the callback.
    audio().SetDevice(nullptr);
    EXPECT_FALSE(audio().device().pullsMix());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    const float held = s.time();
    tw.Step(6);
    EXPECT_NEAR(s.time(), std::fmod(held + 0.1f, 1.f), 1e-3f); // playback carries on from the frames
}

TEST_F(SdlAudioDeviceTest, OutputThatCannotOpenLeavesTheNullDeviceWithSourcesKeepingTime) {
    struct Case {
        const char* driver;
        const char* deviceName;
        const char* reason;
    };
    const Case cases[] = {{"dummy", "no such output", "Sound: no output device (dummy)"},
                          {"no-such-driver", "", "Sound: SDL's audio could not start"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        AudioDriverChoice choice(c.driver);
        LogCapture log;
        AudioSource& s = Speaker(SilentClip(2.f));
        s.Play();
        SdlAudioDevice::Settings settings;
        settings.deviceName = c.deviceName;
        EXPECT_FALSE(audio().SetDevice(std::make_unique<SdlAudioDevice>(settings)));
        EXPECT_FALSE(audio().device().pullsMix());
        EXPECT_TRUE(log.Contains(c.reason));
        EXPECT_TRUE(log.Contains("playing without sound"));
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u); // nothing left running
        tw.Step(30);
        EXPECT_TRUE(s.isPlaying());
        EXPECT_NEAR(s.time(), 0.5f, 1e-4f);
        s.Stop();
    }
}

} // namespace hp::test
