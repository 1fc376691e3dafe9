#pragma once
// PlayerTeleportManager: the passages between the school building, the schoolyard and the gym. A passage
// fades the screen to black over 3 s, moves the player to its marker (keeping the player's facing) and
// shows only the section of the world the player is now in, then clears the screen again over 3 s after
// a second's pause: 7 s from the use to a clear screen, the move 3 s in. Whatever the player carries
// comes along, as the carrying glues it to the player every frame.

#include "platform/content/Registry.h"
#include "platform/object/Ref.h"

#include <cstdint>

namespace hp {

class GameObject;
class Image;
class Transform;

/// The destinations of the passages.
enum class Teleports : std::int32_t {
    SchoolMainEntrance = 0,
    SchoolPlazaEntrance = 1,
    SchoolyardMainEntrance = 2,
    SchoolyardPlazaEntrance = 3,
    Gym = 4,
    GymBackStage = 5,
    Schoolyard = 6,
    SchoolyardBackstageEntrance = 7,
};

class PlayerTeleportManager : public Component {
    HP_COMPONENT(PlayerTeleportManager)
public:
    // Fields in declared order.
    Teleports teleports = Teleports::SchoolMainEntrance; ///< the pending destination
    Ref<Image> bg;                 ///< the fade image, taken on the first frame from `fadeScreen`
    Ref<Transform> player;         ///< the player, found on the first frame
    Ref<GameObject> fadeScreen;    ///< the object that holds the fade image; set in the level
    // The destination markers; set in the level.
    Ref<Transform> schoolMainEntrance;
    Ref<Transform> schoolPlazaEntrance;
    Ref<Transform> schoolyardMainEntrance;
    Ref<Transform> schoolyardPlazaEntrance;
    Ref<Transform> gym;
    Ref<Transform> schoolyard;
    Ref<Transform> schoolyardBackstageEnter;
    Ref<Transform> gymBackStage;
    // The sections of the world; set in the level.
    Ref<GameObject> schoolInterior;
    Ref<GameObject> schoolExterior;
    Ref<GameObject> insideGym;
    Ref<GameObject> outsideGym;
    Ref<GameObject> SchoolTerritory;
    Ref<GameObject> gymTerritory;

    // The passages, each bound in the level.
    void SchoolyardMainEntranceToSchoolMainEntrance();
    void SchoolMainEntranceToSchoolyardMainEntrance();
    void SchoolyardPlazaEntranceToSchoolPlazaEntrance();
    void SchoolPlazaEntranceToSchoolyardPlazaEntrance();
    void SchoolyardToGym();
    void GymToSchoolyard();
    void SchoolyardGymBackstage();
    void GymBackstageSchoolyardBackstageEnter();

    // The three layouts of the world's sections.
    void InsideSchool();
    void OutsideSchool();
    void InsideGym();

    void Start() override;

private:
    /// Sets the pending destination and starts the fade.
    void Teleport(Teleports destination);
    /// The screen is black: the world's layout of the destination, and the player at its marker.
    void Arrive();
    Transform* MarkerOf(Teleports destination) const;
    void ShowSections(bool interior, bool exterior, bool gymInside, bool gymOutside, bool school, bool gymGrounds);
};

} // namespace hp
