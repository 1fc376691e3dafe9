#pragma once
// PlaySound: a button's click sound, for buttons that need nothing else.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

#include <string>

namespace hp {

class Button;

class PlaySound : public Component {
    HP_COMPONENT(PlaySound)
public:
    std::string soundID; ///< the AudioManager sound to play

    void Play();

    /// Listens to the button on the same object.
    void Start() override;
    void OnDestroy() override;

private:
    Ref<Button> button_;
    int clickListener_ = 0;
};

} // namespace hp
