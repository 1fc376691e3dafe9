#pragma once
// BackgroundMusicHandler: one persistent theme of its own, played from the audio source on its object two
// seconds after the handler is created. Later copies destroy themselves at creation.

#include "platform/audio/Audio.h"
#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace hp {

class BackgroundMusicHandler : public Component {
    HP_COMPONENT(BackgroundMusicHandler)
public:
    static BackgroundMusicHandler* Instance() { return instance_.get(); }

    Ref<AudioSource> mainTheme; ///< the source on this object, taken when the theme starts

    /// Takes the source on this object as mainTheme and plays it.
    void PlayMainTheme();

    void Awake() override;

private:
    static inline Ref<BackgroundMusicHandler> instance_;
};

} // namespace hp
