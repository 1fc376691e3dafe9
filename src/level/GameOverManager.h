#pragma once
// GameOverManager: the lost level. A witness seeing a crime close by (DiscoveredCrimeObject) or any general
// cause (CallGameOver: the clock at 19:00, a full suspicion meter) ends the level the same way: the
// game-over camera is placed over the scene, the clock and the player's input stop, and the game-over
// panel is shown with its music, 5 s after a discovery and at once for a general cause. The first cause
// alone counts; the scene keeps running behind the panel (the time scale is not touched).
//
// TutorialGameOverManager does the same in the tutorial, with the panel "GameOverTutorial".
//
// GameOverView sits on the game-over camera arrangement itself: once the manager has switched it on and put
// it where the crime was seen, it frames that spot together with the witness who saw it, and marks both.

#include "core/Singleton.h"
#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Math.h"
#include "platform/object/Ref.h"

namespace hp {

class Character;
class GameObject;
class Transform;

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

/// The game-over view: a camera on the arrangement that the manager places at the crime (or at the player
/// for a general cause). Every frame while it is on it looks down at the crime and the witness together,
/// from far enough back that both are in the picture, along the arrangement's own heading; a ring marks
/// the crime on the floor and another the witness's feet. The witness is the living watcher nearest the
/// crime that has detected it; a general cause has none, and then the view shows the player alone.
class GameOverView : public Component {
    HP_COMPONENT(GameOverView)
public:
    Ref<Transform> view;           ///< the camera's object, a child of the arrangement
    Ref<GameObject> crimeMarker;   ///< shown on the floor under the crime while there is a witness
    Ref<GameObject> witnessMarker; ///< shown at the witness's feet
    float pitch = 55.f;            ///< downward angle of the view, degrees (10 to 89)
    float minDistance = 11.f;      ///< closest the camera comes to the middle of the two, metres
    float spread = 1.6f;           ///< metres of distance added for each metre between crime and witness
    float lookHeight = 1.f;        ///< the view aims this high above the floor, metres

    /// The witness of the crime at `crime`, or null: the nearest living character that detected a crime.
    Character* FindWitness(const Vector3& crime) const;

    void OnEnable() override;
    void LateUpdate() override;

private:
    Ref<Character> witness_;
};

} // namespace hp
