#pragma once
// AudioManager: every sound the game's code starts by name. One persistent manager; each Sound gets its own
// source on the manager's object on the first frame, and Play / Stop find the sound by name.
//
//   AudioManager::Instance()->Play("ButtonSound");

#include "persistence/Sound.h"
#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

#include <string>
#include <vector>

namespace hp {

class AudioManager : public Component {
    HP_COMPONENT(AudioManager)
public:
    /// In the order set in content; the first of equal names is the one played.
    std::vector<Sound> sounds;

    /// The registered manager: the first ever created, for as long as it lives.
    static AudioManager* Instance() { return instance_.get(); }

    /// Starts the named sound's source from the beginning, also when it already plays.
    void Play(std::string name);
    void Stop(std::string name);

    void Awake() override;
    void Start() override;

private:
    /// The first sound called `name`, or null with the warning.
    Sound* Find(const std::string& name);

    static inline Ref<AudioManager> instance_;
};

} // namespace hp
