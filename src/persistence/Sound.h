#pragma once
// Sound: one named sound of the AudioManager, set up in content. Its source is made on the manager's first
// frame; everything else comes from the record.
//
//   { "name": "MainMusic", "clip": "MainMusic", "volume": 0.6, "pitch": 1, "mixerGroup": "Master/Music",
//     "loop": true }

#include "platform/audio/Audio.h"
#include "platform/content/FieldCodec.h"
#include "platform/object/Ref.h"

#include <memory>
#include <string>

namespace hp {

struct Sound {
    std::string name;                      ///< what code plays it by; exact, case-sensitive
    std::shared_ptr<const AudioClip> clip; ///< from the clip bank
    float volume = 1.f;                    ///< the source's volume, 0..1
    float pitch = 1.f;                     ///< the source's playback rate, 0..3
    Ref<AudioSource> source;               ///< made on the manager's first frame, one per sound
    AudioMixerGroup* mixerGroup = nullptr; ///< "Master/Music" or "Master/SFX"; null plays unmixed
    bool loop = false;
};

/// A record of the keys above; "source" is not content (it is made at start-up) and any other key is a
/// content error, so a misspelt field does not pass unnoticed.
template <> struct FieldCodec<Sound> { static void Read(const Json& json, Sound& out, FieldReader& reader); };

} // namespace hp
