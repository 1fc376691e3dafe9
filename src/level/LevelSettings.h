#pragma once
// LevelSettings: one on each button of the menu's level select. The button is shown only when its level
// is unlocked, with a mark for each disposal site the player has won the level with; a click makes the
// level the one the load button starts.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "ui/OwnButtonListener.h"

namespace hp {

class GameObject;

class LevelSettings : public Component {
    HP_COMPONENT(LevelSettings)
public:
    int level = 0;                 ///< the level index of this button
    Ref<GameObject> dumpsterCheck; ///< shown when the level was won after a dumpster disposal
    Ref<GameObject> sewersCheck;   ///< likewise the sewers
    Ref<GameObject> groundCheck;   ///< likewise the ground hole

    /// currentLevel = level, and the load button loads the level scene.
    void SetLevelToLoad();

    void Start() override;
    void OnDestroy() override { click_.Release(); }

private:
    OwnButtonListener click_;
};

} // namespace hp
