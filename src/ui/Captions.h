#pragma once
// Captions: with captions on in the settings, the game's sounds are written at the foot of the screen as
// they play ("[a door opens]", "[a scream]", "[alarm]"), each for a few seconds of real time, the latest
// over the one before. Sounds of the interface itself (a button's click) are not written. The captions
// watch the audio manager's sources start, so every way a sound is played is written.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

#include <string>
#include <string_view>
#include <vector>

namespace hp {

class GameObject;
class Text;

class Captions : public Component {
    HP_COMPONENT(Captions)
public:
    Ref<GameObject> holder; ///< shown while a caption is up (the line and its backing)
    Ref<Text> line;
    float showFor = 3.f; ///< real seconds a caption stays up

    /// The caption of a named sound; empty for sounds that get none.
    static std::string_view CaptionOf(std::string_view sound);

    void OnEnable() override;
    void Update() override;

private:
    void Show(std::string_view caption);
    float shownAt_ = -1.f;      ///< real time the caption went up; below 0 while none is
    std::vector<bool> playing_; ///< per sound of the audio manager, as last seen
    bool seen_ = false;         ///< playing_ holds what played before: a sound already on is no news
};

} // namespace hp
