#pragma once
// StudentLocationsManager: the school's places for students, placed once in the level. The level fills
// the marker lists; on the manager's first frame each list is pushed onto its stack in list order, so
// the first student to take a marker of a kind gets the last marker of that kind's list. A student takes
// at most one marker of each kind and keeps it for the day; only toilet markers are ever pushed back.
// The exit (Home) and the gym running route are shared and read without taking.
//
// The stacks that are taken from without a test must hold a marker for every student who takes one.

#include "core/Singleton.h"
#include "npc/MarkerStack.h"
#include "platform/content/Registry.h"
#include "platform/object/Ref.h"
#include "platform/object/Transform.h"

#include <vector>

namespace hp {

class StudentLocationsManager : public Singleton<StudentLocationsManager> {
    HP_COMPONENT(StudentLocationsManager)
public:
    using Markers = std::vector<Ref<Transform>>;

    /// The school's exit, where students and teachers go home.
    Transform* Home() const { return _home.get(); }

    /// Fills every stack from its list.
    void Start() override;

    // --- the level's lists, one per kind ---
    Markers femaleToiletCabins;
    Markers femaleToiletSinks;
    Markers maleToiletCabins;
    Markers maleToiletSinks;
    Markers lockers;
    Markers classroom_1;
    Markers classroom_2;
    Markers socializeLocations;
    Markers cleaningLocation_1;
    Markers cleaningLocation_2;
    Markers coockingClub;
    Markers computerClub;
    Markers gardeningClub;
    Markers artClub;
    Markers librarySeats;
    Markers cafeteriaSeats;
    Markers gymLockerMale;
    Markers gymLockerFemale;
    Markers gymExerciseLocations;
    Markers restLocations;

private:
    Ref<Transform> _home;

public:
    Markers gymRunRoute; ///< in running order

    // --- the stacks handed out from ---
    MarkerStack femaleToiletCabins_Stack{"femaleToiletCabins_Stack"};
    MarkerStack femaleToiletSinks_Stack{"femaleToiletSinks_Stack"};
    MarkerStack maleToiletCabins_Stack{"maleToiletCabins_Stack"};
    MarkerStack maleToiletSinks_Stack{"maleToiletSinks_Stack"};
    MarkerStack lockers_Stack{"lockers_Stack"};
    MarkerStack classroom_1_Stack{"classroom_1_Stack"};
    MarkerStack classroom_2_Stack{"classroom_2_Stack"};
    MarkerStack socializeLocations_Stack{"socializeLocations_Stack"};
    MarkerStack cleaningLocation_1_Stack{"cleaningLocation_1_Stack"};
    MarkerStack cleaningLocation_Stack{"cleaningLocation_Stack"}; ///< the second classroom's cleaning spots
    MarkerStack coockingClub_Stack{"coockingClub_Stack"};
    MarkerStack computerClub_Stack{"computerClub_Stack"};
    MarkerStack gardeningClub_Stack{"gardeningClub_Stack"};
    MarkerStack artClub_Stack{"artClub_Stack"};
    MarkerStack librarySeats_Stack{"librarySeats_Stack"};
    MarkerStack cafeteriaSeats_Stack{"cafeteriaSeats_Stack"};
    MarkerStack gymLockerMale_Stack{"gymLockerMale_Stack"};
    MarkerStack gymLockerFemale_Stack{"gymLockerFemale_Stack"};
    MarkerStack gymExerciseLocations_Stack{"gymExerciseLocations_Stack"};
    MarkerStack restLocations_Stack{"restLocations_Stack"};
};

} // namespace hp
