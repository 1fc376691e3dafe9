#pragma once
// The mute toggle. MuteButton is the button with its two icons; SoundController, one per scene that has a
// mute button, applies the mute to the listener, silencing everything, music included. Mute lasts until
// the process ends and is not saved.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "ui/OwnButtonListener.h"

namespace hp {

class GameObject;

class SoundController : public Component {
    HP_COMPONENT(SoundController)
public:
    /// The listener's volume from GameData.isSoundMuted: 0 when muted, 1 otherwise.
    void ToggleMute();
};

class MuteButton : public Component {
    HP_COMPONENT(MuteButton)
public:
    Ref<GameObject> soundOn;  ///< the icon shown while sound is on
    Ref<GameObject> soundOff; ///< the icon shown while muted

    void ToggleMute();

    void Start() override;
    void OnEnable() override { RefreshIcons(); }
    void OnDestroy() override { click_.Release(); }

private:
    void RefreshIcons();

    Ref<SoundController> soundManager; ///< the scene's, found on the first frame
    OwnButtonListener click_;
};

} // namespace hp
