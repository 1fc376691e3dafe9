#pragma once
// LevelManager: the level scene holds all ten levels, each a scene object of its own, inactive until
// chosen. Two seconds after the scene starts the manager activates the one picked in the menu
// (GameData.currentLevel), or manualLevel when loadManualy is set (for building and testing levels).

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

#include <vector>

namespace hp {

class GameObject;

class LevelManager : public Component {
    HP_COMPONENT(LevelManager)
public:
    int manualLevel = 0;                ///< the level started when loadManualy is set
    bool loadManualy = false;           ///< start manualLevel instead of the level picked in the menu
    std::vector<Ref<GameObject>> level; ///< one per level, by level index; each inactive in the scene

    void Start() override;
    /// Activates the chosen level's object.
    void StartDialogue();
};

} // namespace hp
