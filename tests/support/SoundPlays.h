#pragma once
// Counts the plays of named sounds: an AudioManager made for the test whose sounds have short silent
// clips. Poll() after a frame notes every sound that is playing and stops it, so each later play shows
// again (plays within one frame count once).

#include "persistence/AudioManager.h"
#include "platform/time/Time.h"
#include "support/TestWorld.h"

#include <map>
#include <string>
#include <vector>

namespace hp::test {

class SoundPlays {
public:
    SoundPlays(TestWorld& tw, const std::vector<std::string>& names) : tw_(tw) {
        audio = tw.Create("AudioManager").AddComponent<AudioManager>();
        for (const std::string& name : names) {
            Sound s;
            s.name = name;
            s.clip = AudioClip::CreateSilent(name, 44100, 1, 0.05f);
            audio->sounds.push_back(s);
        }
    }

    void Poll() {
        for (Sound& s : audio->sounds)
            if (s.source && s.source->isPlaying()) {
                times[s.name].push_back(Time::time());
                s.source->Stop();
            }
    }
    /// Steps frames, polling after each.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            tw_.Step();
            Poll();
        }
    }
    void RunFor(float seconds) { Step(static_cast<int>(seconds / TestWorld::kFrame + 0.5f)); }
    int Count(const std::string& name) const {
        auto it = times.find(name);
        return it == times.end() ? 0 : static_cast<int>(it->second.size());
    }

    AudioManager* audio = nullptr;
    std::map<std::string, std::vector<float>> times; ///< game time of each play noticed, per sound

private:
    TestWorld& tw_;
};

} // namespace hp::test
