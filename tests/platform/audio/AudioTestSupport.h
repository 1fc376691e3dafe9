#pragma once
// Small helpers for the audio tests: a test world with a speaker object and tiny clips.

#include "platform/audio/Audio.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp::test {

/// A clip of `seconds` with no samples: it keeps time and plays silence.
inline std::shared_ptr<const AudioClip> SilentClip(float seconds) {
    return AudioClip::CreateSilent("silent", 44100, 1, seconds);
}

/// A mono clip at 4 Hz, so that one output frame at 4 Hz reads exactly one sample.
inline std::shared_ptr<const AudioClip> TinyClip(std::vector<float> samples) {
    return AudioClip::Create("tiny", 4, 1, std::move(samples));
}

class AudioTest : public ::testing::Test {
protected:
    AudioSource& Speaker(std::shared_ptr<const AudioClip> clip, std::string name = "Speaker") {
        auto* source = tw.Create(std::move(name)).AddComponent<AudioSource>();
        source->clip = std::move(clip);
        return *source;
    }
    AudioSystem& audio() { return AudioSystem::Of(tw.world); }
    AudioMixer& mainMixer() { return *audio().FindMixer("Main"); }
    /// Refreshes the voices without moving time on (a frame of no length).
    void Refresh() { tw.Step(1, 0.f); }

    TestWorld tw;
};

} // namespace hp::test
