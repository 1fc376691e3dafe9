#pragma once
// TutorialGameOverManager: game over in the tutorial. The same as GameOverManager (see there), with the
// panel "GameOverTutorial".

#include "core/Singleton.h"
#include "platform/content/Registry.h"
#include "platform/object/Ref.h"

namespace hp {

class GameObject;

class TutorialGameOverManager : public Singleton<TutorialGameOverManager> {
    HP_COMPONENT(TutorialGameOverManager)
public:
    // Fields in declared order.
    Ref<GameObject> gameOverCameraPivot; ///< the game-over camera arrangement; set in the tutorial
    bool isActivated = false;            ///< game over has begun in the tutorial

    void OnEnable() override;
    void OnDisable() override;

    void GameOver(GameObject* obj);
    void GameOver();
    void ShowGameOverPanel();
};

} // namespace hp
