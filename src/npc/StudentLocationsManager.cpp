/*
 * Holds the places of a school that students can occupy. The level supplies lists of markers, and
 * Start copies them into stacks, one for each kind of place and, where it matters, for each class
 * or gender. The home marker and the gym running route are registered too but get no stack.
 */
#include "npc/StudentLocationsManager.h"

namespace hp {

HP_REGISTER(StudentLocationsManager) {
    // The keys are the names level data uses, so they must survive a renaming of the members.
    type.Field("femaleToiletCabins", &StudentLocationsManager::femaleToiletCabins);
    type.Field("femaleToiletSinks", &StudentLocationsManager::femaleToiletSinks);
    type.Field("maleToiletCabins", &StudentLocationsManager::maleToiletCabins);
    type.Field("maleToiletSinks", &StudentLocationsManager::maleToiletSinks);
    type.Field("lockers", &StudentLocationsManager::lockers);
    type.Field("classroom_1", &StudentLocationsManager::classroom_1);
    type.Field("classroom_2", &StudentLocationsManager::classroom_2);
    type.Field("socializeLocations", &StudentLocationsManager::socializeLocations);
    type.Field("cleaningLocation_1", &StudentLocationsManager::cleaningLocation_1);
    type.Field("cleaningLocation_2", &StudentLocationsManager::cleaningLocation_2);
    type.Field("coockingClub", &StudentLocationsManager::coockingClub);
    type.Field("computerClub", &StudentLocationsManager::computerClub);
    type.Field("gardeningClub", &StudentLocationsManager::gardeningClub);
    type.Field("artClub", &StudentLocationsManager::artClub);
    type.Field("librarySeats", &StudentLocationsManager::librarySeats);
    type.Field("cafeteriaSeats", &StudentLocationsManager::cafeteriaSeats);
    type.Field("gymLockerMale", &StudentLocationsManager::gymLockerMale);
    type.Field("gymLockerFemale", &StudentLocationsManager::gymLockerFemale);
    type.Field("gymExerciseLocations", &StudentLocationsManager::gymExerciseLocations);
    type.Field("restLocations", &StudentLocationsManager::restLocations);
    type.Field("_home", &StudentLocationsManager::_home);
    type.Field("gymRunRoute", &StudentLocationsManager::gymRunRoute);
}

namespace {
// Appends in list order and does not clear the stack first, so filling twice would offer every
// place twice. A marker listed twice is likewise pushed twice. The list itself is left unchanged.
void Fill(const StudentLocationsManager::Markers& list, MarkerStack& stack) {
    for (const Ref<Transform>& marker : list)
        stack.Push(marker.get());
}
} // namespace

// Until this has run, the stacks hold none of the level's markers. A new kind of place needs its
// list registered above and a Fill here.
void StudentLocationsManager::Start() {
    Fill(classroom_1, classroom_1_Stack);
    Fill(classroom_2, classroom_2_Stack);

    Fill(coockingClub, coockingClub_Stack);
    Fill(gardeningClub, gardeningClub_Stack);
    Fill(computerClub, computerClub_Stack);
    Fill(artClub, artClub_Stack);

    Fill(cleaningLocation_1, cleaningLocation_1_Stack);
    // The target has no number in its name, but it is the stack for the second cleaning list.
    Fill(cleaningLocation_2, cleaningLocation_Stack);

    Fill(socializeLocations, socializeLocations_Stack);
    Fill(librarySeats, librarySeats_Stack);
    Fill(lockers, lockers_Stack);

    Fill(femaleToiletCabins, femaleToiletCabins_Stack);
    Fill(femaleToiletSinks, femaleToiletSinks_Stack);
    Fill(maleToiletCabins, maleToiletCabins_Stack);
    Fill(maleToiletSinks, maleToiletSinks_Stack);

    Fill(cafeteriaSeats, cafeteriaSeats_Stack);
    Fill(gymLockerMale, gymLockerMale_Stack);
    Fill(gymLockerFemale, gymLockerFemale_Stack);
    Fill(gymExerciseLocations, gymExerciseLocations_Stack);
    Fill(restLocations, restLocations_Stack);
}

} // namespace hp
