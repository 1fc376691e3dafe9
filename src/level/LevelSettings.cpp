/*
 * Reads the per-level flags in GameData once, at start, to decide what the button shows, and on a
 * click writes the choice back there for the load button.
 */
#include "level/LevelSettings.h"

#include "persistence/GameData.h"
#include "platform/object/GameObject.h"

namespace hp {

HP_REGISTER(LevelSettings) {
    type.Field("level", &LevelSettings::level);
    type.Field("dumpsterCheck", &LevelSettings::dumpsterCheck);
    type.Field("sewersCheck", &LevelSettings::sewersCheck);
    type.Field("groundCheck", &LevelSettings::groundCheck);
    type.Method("SetLevelToLoad", &LevelSettings::SetLevelToLoad);
}

namespace {
constexpr int kLevelScene = 2;

// Only ever switches a mark on: a false flag leaves it as the scene has it, so marks must start
// inactive.
void ShowIf(bool shown, const Ref<GameObject>& mark) {
    if (shown)
        if (GameObject* object = mark.get()) object->SetActive(true);
}
} // namespace

void LevelSettings::SetLevelToLoad() {
    GameData::currentLevel = level;
    // Replaces an earlier tutorial choice; LevelManager reads currentLevel only once the level
    // scene runs.
    GameData::sceneToLoad = kLevelScene;
}

void LevelSettings::Start() {
    // 1. a click picks this level
    click_.Listen(*this, [this] { SetLevelToLoad(); });
    // 2. locked levels are not shown
    if (!GameData::IsSet(GameData::level, level)) gameObject().SetActive(false);
    // 3. the sites this level was won with
    ShowIf(GameData::IsSet(GameData::dumpster, level), dumpsterCheck);
    ShowIf(GameData::IsSet(GameData::sewers, level), sewersCheck);
    ShowIf(GameData::IsSet(GameData::ground, level), groundCheck);
}

} // namespace hp
