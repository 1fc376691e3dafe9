#include "level/KeysManager.h"

#include "core/EventManager.h"
#include "persistence/AudioManager.h"
#include "platform/app/Log.h"

#include <string>

namespace hp {

HP_REGISTER(KeysManager) { type.Method("KeyPickedUp", &KeysManager::KeyPickedUp); }

void KeysManager::OnEnable() { EventManager::KeyPickedUp.Subscribe(this, &KeysManager::KeyPickedUp); }
void KeysManager::OnDisable() { EventManager::KeyPickedUp.Unsubscribe(this, &KeysManager::KeyPickedUp); }

void KeysManager::KeyPickedUp(int index) {
    if (AudioManager* audio = AudioManager::Instance()) audio->Play("PickUpSound");
    // The level has room for two keys; a key index from the level outside them would write past the array.
    if (index < 0 || index >= static_cast<int>(keyArray.size())) {
        Log::Warning("KeysManager: there is no key " + std::to_string(index));
        return;
    }
    keyArray[static_cast<std::size_t>(index)] = true;
}

bool KeysManager::HasKey(int index) const {
    return index >= 0 && index < static_cast<int>(keyArray.size()) && keyArray[static_cast<std::size_t>(index)];
}

} // namespace hp
