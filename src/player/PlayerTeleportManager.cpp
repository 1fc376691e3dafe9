/*
 * Moves the player between eight destinations in and around a school, hiding the jump behind a
 * fade to black. Each passage method hands its destination to Teleport, which stores it in
 * `teleports` and starts the fade; at full black Arrive reads that field back, switches the scene
 * sections and then sets the player on the destination's marker. Start has to run first, since it
 * finds the fade image and the player that the later steps use.
 */
#include "player/PlayerTeleportManager.h"

#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/time/Tween.h"
#include "platform/ui/Graphic.h"
#include "player/PlayerController.h"

#include <string>
#include <utility>

namespace hp {

HP_ENUM(Teleports, {"SchoolMainEntrance", 0}, {"SchoolPlazaEntrance", 1}, {"SchoolyardMainEntrance", 2},
        {"SchoolyardPlazaEntrance", 3}, {"Gym", 4}, {"GymBackStage", 5}, {"Schoolyard", 6},
        {"SchoolyardBackstageEntrance", 7});

// The strings are the names by which fields and methods are known outside the code, so renaming a
// member does not call for renaming its string.
HP_REGISTER(PlayerTeleportManager) {
    using M = PlayerTeleportManager;
    type.Field("teleports", &M::teleports);
    type.Field("fadeScreen", &M::fadeScreen);
    type.Field("schoolMainEntrance", &M::schoolMainEntrance);
    type.Field("schoolPlazaEntrance", &M::schoolPlazaEntrance);
    type.Field("schoolyardMainEntrance", &M::schoolyardMainEntrance);
    type.Field("schoolyardPlazaEntrance", &M::schoolyardPlazaEntrance);
    type.Field("gym", &M::gym);
    type.Field("schoolyard", &M::schoolyard);
    // The marker for SchoolyardBackstageEntrance; the field's name ends differently from the enum
    // value's.
    type.Field("schoolyardBackstageEnter", &M::schoolyardBackstageEnter);
    type.Field("gymBackStage", &M::gymBackStage);
    type.Field("schoolInterior", &M::schoolInterior);
    type.Field("schoolExterior", &M::schoolExterior);
    type.Field("insideGym", &M::insideGym);
    type.Field("outsideGym", &M::outsideGym);
    type.Field("SchoolTerritory", &M::SchoolTerritory);
    type.Field("gymTerritory", &M::gymTerritory);
    type.Method("SchoolyardMainEntranceToSchoolMainEntrance", &M::SchoolyardMainEntranceToSchoolMainEntrance);
    type.Method("SchoolMainEntranceToSchoolyardMainEntrance", &M::SchoolMainEntranceToSchoolyardMainEntrance);
    type.Method("SchoolyardPlazaEntranceToSchoolPlazaEntrance", &M::SchoolyardPlazaEntranceToSchoolPlazaEntrance);
    type.Method("SchoolPlazaEntranceToSchoolyardPlazaEntrance", &M::SchoolPlazaEntranceToSchoolyardPlazaEntrance);
    type.Method("SchoolyardToGym", &M::SchoolyardToGym);
    type.Method("GymToSchoolyard", &M::GymToSchoolyard);
    type.Method("SchoolyardGymBackstage", &M::SchoolyardGymBackstage);
    type.Method("GymBackstageSchoolyardBackstageEnter", &M::GymBackstageSchoolyardBackstageEnter);
    type.Method("InsideSchool", &M::InsideSchool);
    type.Method("OutsideSchool", &M::OutsideSchool);
    type.Method("InsideGym", &M::InsideGym);
}

namespace {
// The fade: 3 s to black, a second of black, 3 s back to clear.
constexpr float kFadeSeconds = 3.f;
// Used as the delay of the fade back, so it counts from the moment the screen is fully black.
constexpr float kBlackSeconds = 1.f;

// One value per scene layout; several destinations share each one.
enum class Section { InsideSchool, Outside, InsideGym };

// Has no default label, so a compiler that checks enum switches can point out a destination added
// later. A number outside the enum counts as Outside.
Section SectionOf(Teleports destination) {
    switch (destination) {
    case Teleports::SchoolMainEntrance:
    case Teleports::SchoolPlazaEntrance: return Section::InsideSchool;
    case Teleports::Gym:
    case Teleports::GymBackStage: return Section::InsideGym;
    case Teleports::SchoolyardMainEntrance:
    case Teleports::SchoolyardPlazaEntrance:
    case Teleports::Schoolyard:
    case Teleports::SchoolyardBackstageEntrance: break;
    }
    return Section::Outside;
}
} // namespace

// A missing image or player only logs a warning: Teleport then skips the fade, or Arrive switches
// the sections and moves nobody.
void PlayerTeleportManager::Start() {
    if (fadeScreen) bg = fadeScreen->GetComponent<Image>();
    if (!bg) Log::Warning("PlayerTeleportManager: no fade image; passages move the player without a fade");
    if (auto* controller = world().FindObjectOfType<PlayerController>())
        player = &controller->transform();
    else if (GameObject* tagged = world().FindWithTag("Player"))
        player = &tagged->transform();
    if (!player) Log::Warning("PlayerTeleportManager: no player in the scene");
    // The method is named by a string, so it must be kept in step with the registration above.
    Invoke("OutsideSchool", 2.f); // the level starts in the schoolyard
}

// --- passages ---

void PlayerTeleportManager::SchoolyardMainEntranceToSchoolMainEntrance() { Teleport(Teleports::SchoolMainEntrance); }
// A passage passes on only where it leads; the place named first plays no part in the move.
void PlayerTeleportManager::SchoolMainEntranceToSchoolyardMainEntrance() { Teleport(Teleports::SchoolyardMainEntrance); }
void PlayerTeleportManager::SchoolyardPlazaEntranceToSchoolPlazaEntrance() { Teleport(Teleports::SchoolPlazaEntrance); }
void PlayerTeleportManager::SchoolPlazaEntranceToSchoolyardPlazaEntrance() { Teleport(Teleports::SchoolyardPlazaEntrance); }
void PlayerTeleportManager::SchoolyardToGym() { Teleport(Teleports::Gym); }
void PlayerTeleportManager::GymToSchoolyard() { Teleport(Teleports::Schoolyard); }
void PlayerTeleportManager::SchoolyardGymBackstage() { Teleport(Teleports::GymBackStage); }
void PlayerTeleportManager::GymBackstageSchoolyardBackstageEnter() { Teleport(Teleports::SchoolyardBackstageEntrance); }

// The destination is stored before either path is taken, because Arrive has no parameter and reads
// the field.
void PlayerTeleportManager::Teleport(Teleports destination) {
    teleports = destination;
    if (!bg) {
        Arrive();
        return;
    }
    // 1. The screen goes black.
    bg->SetEnabled(true);
    // The callbacks run seconds later, so they hold their own Ref and test it before each use.
    Ref<Image> image = bg;
    // Counted from the call: black at 3 s, when Arrive runs, still black until 4 s, clear at 7 s,
    // and then the image is disabled.
    Tween::Fade(*bg, 1.f, kFadeSeconds).OnComplete([this, image] {
        if (!image) return;
        // 2. Back to clear after a second of black; the move happens at once, behind the black.
        Tween::Fade(*image, 0.f, kFadeSeconds).SetDelay(kBlackSeconds).OnComplete([image] {
            // 3. clear again: the picture goes
            if (image) image->SetEnabled(false);
        });
        Arrive();
    });
}

// Sections are switched before the move, so the destination's surroundings are on when the player
// gets there. For Gym, SectionOf gives InsideGym, that layout is shown, and the player goes to the
// `gym` marker.
void PlayerTeleportManager::Arrive() {
    switch (SectionOf(teleports)) {
    case Section::InsideSchool: InsideSchool(); break;
    case Section::Outside: OutsideSchool(); break;
    case Section::InsideGym: InsideGym(); break;
    }
    Transform* marker = MarkerOf(teleports);
    // The layout has already changed by now; without a marker the player just stays at the old
    // position.
    if (!marker) {
        Log::Warning("PlayerTeleportManager: no marker for destination " +
                     std::to_string(static_cast<int>(teleports)));
        return;
    }
    if (player) player->SetPosition(marker->position()); // the player keeps its facing
}

Transform* PlayerTeleportManager::MarkerOf(Teleports destination) const {
    switch (destination) {
    case Teleports::SchoolMainEntrance: return schoolMainEntrance.get();
    case Teleports::SchoolPlazaEntrance: return schoolPlazaEntrance.get();
    case Teleports::SchoolyardMainEntrance: return schoolyardMainEntrance.get();
    case Teleports::SchoolyardPlazaEntrance: return schoolyardPlazaEntrance.get();
    case Teleports::Gym: return gym.get();
    case Teleports::GymBackStage: return gymBackStage.get();
    case Teleports::Schoolyard: return schoolyard.get();
    case Teleports::SchoolyardBackstageEntrance: return schoolyardBackstageEnter.get();
    }
    // Reached only by a number outside the enum; Arrive treats it like an unset marker.
    return nullptr;
}

// --- layouts ---

void PlayerTeleportManager::InsideSchool() { ShowSections(true, false, false, false, false, false); }
// Turns on schoolExterior, outsideGym and SchoolTerritory, and turns the other three off.
void PlayerTeleportManager::OutsideSchool() { ShowSections(false, true, false, true, true, false); }
// outsideGym stays on here as well, together with insideGym and gymTerritory.
void PlayerTeleportManager::InsideGym() { ShowSections(false, false, true, true, false, true); }

// Every layout states all six sections, so the result does not depend on which one was shown
// before. The flags are positional: a new section needs a parameter, a table row and a value in
// each of the three callers.
void PlayerTeleportManager::ShowSections(bool interior, bool exterior, bool gymInside, bool gymOutside, bool school,
                                         bool gymGrounds) {
    // The pairs refer to the member Refs instead of copying them.
    const std::pair<const Ref<GameObject>&, bool> sections[] = {
        {schoolInterior, interior}, {schoolExterior, exterior}, {insideGym, gymInside},
        {outsideGym, gymOutside},   {SchoolTerritory, school},  {gymTerritory, gymGrounds},
    };
    // A section left unset is skipped and the rest are still switched.
    for (const auto& [section, shown] : sections)
        if (section) section->SetActive(shown);
}

} // namespace hp
