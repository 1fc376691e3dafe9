/*
 * Fills a Sound from a JSON record by handing each key's value to the codec for that member's
 * type, while the reader's field name follows along for error messages.
 */
#include "persistence/Sound.h"

namespace hp {

void FieldCodec<Sound>::Read(const Json& json, Sound& out, FieldReader& reader) {
    if (!json.is_object()) reader.Fail("expected a sound: {\"name\": ..., \"clip\": ..., ...}");
    // Clears whatever `out` held, so a key the record leaves out gets its default.
    out = Sound{};
    // Kept so that each key is appended to the record's own name, not to the previous key's, and
    // so that the name can be put back at the end.
    const std::string field = reader.field();
    for (const auto& [key, value] : json.items()) {
        // Errors inside the record name the key as well.
        reader.SetField(field + "." + key);
        if (key == "name")
            FieldCodec<std::string>::Read(value, out.name, reader);
        else if (key == "clip")
            FieldCodec<std::shared_ptr<const AudioClip>>::Read(value, out.clip, reader);
        else if (key == "volume")
            FieldCodec<float>::Read(value, out.volume, reader);
        else if (key == "pitch")
            FieldCodec<float>::Read(value, out.pitch, reader);
        else if (key == "mixerGroup")
            FieldCodec<AudioMixerGroup*>::Read(value, out.mixerGroup, reader);
        else if (key == "loop")
            FieldCodec<bool>::Read(value, out.loop, reader);
        else if (key == "source")
            reader.Fail("the source is made on the first frame, not set in content");
        else
            reader.Fail("unknown key; a sound has name, clip, volume, pitch, mixerGroup and loop");
    }
    reader.SetField(field);
}

} // namespace hp
