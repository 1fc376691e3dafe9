#pragma once
// GameOverManager: the lost level. A witness seeing a crime close by (DiscoveredCrimeObject) or any general
// cause (CallGameOver: the clock at 19:00, a full suspicion meter) ends the level the same way: the
// game-over camera is placed over the scene, the clock and the player's input stop, and the game-over
// panel is shown with its music, 5 s after a discovery and at once for a general cause. The first cause
// alone counts; the scene keeps running behind the panel (the time scale is not touched).
//
// TutorialGameOverManager does the same in the tutorial, with the panel "GameOverTutorial".

#include "core/Singleton.h"
#include "platform/content/Registry.h"
#include "platform/object/Ref.h"

namespace hp {

class GameObject;

namespace detail {
/// The steps both managers share: steps 1 to 5 of a game over; returns whether this call began it.
bool BeginGameOver(Ref<GameObject>& pivot, bool& isActivated, GameObject* placeAt, const char* owner);
/// Shows `panelId` over everything and plays the game-over music.
void ShowGameOverPanel(const char* panelId);
} // namespace detail

class GameOverManager : public Singleton<GameOverManager> {
    HP_COMPONENT(GameOverManager)
public:
    /// Seconds between a discovery and the panel.
    static constexpr float kDiscoveryDelay = 5.f;

    // Fields in declared order.
    Ref<GameObject> gameOverCameraPivot; ///< the game-over camera arrangement; set in the level
    bool isActivated = false;            ///< game over has begun in this level

    void OnEnable() override;
    void OnDisable() override;

    /// Discovery: the pivot goes to what the witness saw, the panel follows 5 s later.
    void GameOver(GameObject* obj);
    /// General cause: the pivot goes to the player, the panel shows at once.
    void GameOver();
    void ShowGameOverPanel();
};

} // namespace hp
