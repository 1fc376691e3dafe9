/*
 * Start only schedules StartDialogue by its registered name; the delayed call turns an index into
 * a level object and activates it.
 */
#include "level/LevelManager.h"

#include "persistence/GameData.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"

#include <string>

namespace hp {

HP_REGISTER(LevelManager) {
    type.Field("manualLevel", &LevelManager::manualLevel);
    type.Field("loadManualy", &LevelManager::loadManualy);
    type.Field("level", &LevelManager::level);
    type.Method("StartDialogue", &LevelManager::StartDialogue);
}

namespace {
constexpr float kStartDelaySeconds = 2.f;
} // namespace

void LevelManager::Start() { Invoke("StartDialogue", kStartDelaySeconds); }

void LevelManager::StartDialogue() {
    const int chosen = loadManualy ? manualLevel : GameData::currentLevel;
    // Out-of-range indices and empty slots both become null, so they share one error path: with
    // ten levels, 0 to 9 are looked up, while -1 or 10 logs the error and activates nothing.
    GameObject* object =
        chosen >= 0 && chosen < static_cast<int>(level.size()) ? level[static_cast<std::size_t>(chosen)].get() : nullptr;
    if (!object) {
        Log::Error("LevelManager: there is no level " + std::to_string(chosen) + " to start (the scene has " +
                   std::to_string(level.size()) + ")");
        return;
    }
    object->SetActive(true);
}

} // namespace hp
