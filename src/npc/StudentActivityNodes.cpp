/*
 * Carries a student through one activity at a time by passing a place from node to node. An
 * allocation node stores the place in the student through a setter, and the go-to and do nodes
 * read it back through the matching getter, so the nodes themselves hold no place. The named
 * classes mostly just choose member pointers, stacks and animation names for a few shared Evaluate
 * methods. The animator's "ActionState" is shared too: a node starts its animation only when it
 * reads 0 and then sets it to 1, so whatever runs in between has to put it back.
 */
#include "npc/StudentActivityNodes.h"

#include "core/RingPools.h"
#include "platform/app/Log.h"
#include "platform/app/Random.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"

namespace hp {

namespace {

using Opt = RegularStudentScheduleOptions;
using S = StudentLocationsManager;

// Straight line between the two positions, height included; it is not the length of path still to
// walk.
float DistanceTo(const Transform& place, const NavMeshAgent& agent) {
    return math::Distance(place.position(), agent.transform().position());
}

/// A random 0 or 1, for the two sitting (or exercising) poses.
int EitherPose() { return Random::Range(0, 2); }

// A null place is skipped, so callers may pass a getter's result without testing it.
void Face(RegularStudentBT& student, Transform* place) {
    if (place) student.StartEqualizeFacingDir(place);
}

/// The registry, or null with a warning naming who asked.
S* Locations(const char* who) {
    // Callers must test the result. The warning is logged again on each evaluation that finds no
    // registry.
    S* locations = S::Instance();
    if (!locations) Log::Warning(std::string(who) + ": no StudentLocationsManager in the level");
    return locations;
}

// Returns the registry's own stack, so a Pop on it takes the marker away from the other students.
// Any gender but FEMALE uses the male stacks.
MarkerStack& CabinsOf(S& s, Gender g) {
    return g == Gender::FEMALE ? s.femaleToiletCabins_Stack : s.maleToiletCabins_Stack;
}
MarkerStack& SinksOf(S& s, Gender g) {
    return g == Gender::FEMALE ? s.femaleToiletSinks_Stack : s.maleToiletSinks_Stack;
}

} // namespace

// --- allocation ---

StackAllocationNode::StackAllocationNode(RegularStudentBT* s, PlaceGet g, PlaceSet st, StackChoice c,
                                         bool stocked)
    : student(s), get(g), set(st), choose(c), onlyWhenStocked(stocked) {}

// Asks the getter again at the end instead of testing the popped marker, so an empty stack and an
// empty entry both end in RUNNING. With an empty entry on top of marker A, the first evaluation
// uses up the empty entry and answers RUNNING, and the second takes A and answers SUCCESS.
NodeState StackAllocationNode::Evaluate() {
    RegularStudentBT* s = student.get();
    if (!s) return NodeState::RUNNING;
    // 1. A place of this kind is kept for the day.
    if ((s->*get)()) return NodeState::SUCCESS;
    // 2. take the next marker of the chosen stack
    S* locations = Locations("StackAllocationNode");
    // The choice may also be null, as for a student whose classroom has no stack; the node then
    // keeps answering RUNNING.
    MarkerStack* stack = locations ? choose(*locations, *s) : nullptr;
    // Testing for stock here keeps an empty stack away from Pop, which would log a warning on each
    // try. Kinds without the flag do reach Pop and get that warning.
    if (!stack || (onlyWhenStocked && stack->empty())) return NodeState::RUNNING;
    (s->*set)(stack->Pop());
    // 3. Nothing taken: the student stays where it is and tries again next time.
    return (s->*get)() ? NodeState::SUCCESS : NodeState::RUNNING;
}

StaticAllocationNode::StaticAllocationNode(RegularStudentBT* s, PlaceGet g, PlaceSet st)
    : student(s), get(g), set(st) {}

// A new place is made only while the getter gives none, so repeated evaluations do not pile up
// places in the level.
NodeState StaticAllocationNode::Evaluate() {
    RegularStudentBT* s = student.get();
    if (!s) return NodeState::RUNNING;
    // A place of the kind held from earlier in the day is used again; no new one is made.
    if ((s->*get)()) return NodeState::SUCCESS;
    (s->*set)(&s->InstantiateStaticLocation()->transform());
    // Reading the place back, not assuming it, makes SUCCESS mean that the go-to node will find
    // one.
    return (s->*get)() ? NodeState::SUCCESS : NodeState::RUNNING;
}

// The same member name is given twice: the PlaceGet parameter picks the const getter and PlaceSet
// picks the overload taking a Transform. The lambda must stay free of captures, or it no longer
// converts to the StackChoice function pointer.
RegularStudentsAllocateLocker::RegularStudentsAllocateLocker(RegularStudentBT* s)
    : StackAllocationNode(s, &RegularStudentBT::Locker, &RegularStudentBT::Locker,
                          [](S& m, const RegularStudentBT&) { return &m.lockers_Stack; }) {}
RegularStudentAllocateRest::RegularStudentAllocateRest(RegularStudentBT* s)
    : StackAllocationNode(s, &RegularStudentBT::RestLocation, &RegularStudentBT::RestLocation,
                          [](S& m, const RegularStudentBT&) { return &m.restLocations_Stack; }) {}
RegularStudentAllocateCafeteria::RegularStudentAllocateCafeteria(RegularStudentBT* s)
    : StackAllocationNode(s, &RegularStudentBT::CafeteriaSeat, &RegularStudentBT::CafeteriaSeat,
                          [](S& m, const RegularStudentBT&) { return &m.cafeteriaSeats_Stack; }) {}
RegularStudentAllocateClassroomLocation::RegularStudentAllocateClassroomLocation(RegularStudentBT* s)
    : StackAllocationNode(s, &RegularStudentBT::ClassroomLocation, &RegularStudentBT::ClassroomLocation,
                          [](S& m, const RegularStudentBT& st) -> MarkerStack* {
                              // The lambda needs its written return type, because a stack's
                              // address and nullptr would deduce to different types. A further
                              // classroom needs a case here and another in
                              // RegularStudentsAllocateCleaning.
                              switch (st.Classroom()) {
                              case Classroom::CLASSROOM_1_1:
                                  return &m.classroom_1_Stack;
                              case Classroom::CLASSROOM_2_1:
                                  return &m.classroom_2_Stack;
                              default:
                                  return nullptr;
                              }
                          }) {}
RegularStudentAllocateSocialize::RegularStudentAllocateSocialize(RegularStudentBT* s)
    : StackAllocationNode(s, &RegularStudentBT::SocialiseLocation, &RegularStudentBT::SocialiseLocation,
                          [](S& m, const RegularStudentBT&) { return &m.socializeLocations_Stack; }) {}
RegularStudentsAllocateCleaning::RegularStudentsAllocateCleaning(RegularStudentBT* s)
    : StackAllocationNode(s, &RegularStudentBT::CleaningLocation, &RegularStudentBT::CleaningLocation,
                          [](S& m, const RegularStudentBT& st) -> MarkerStack* {
                              switch (st.Classroom()) {
                              case Classroom::CLASSROOM_1_1:
                                  return &m.cleaningLocation_1_Stack;
                              case Classroom::CLASSROOM_2_1:
                                  // The stack without a number in its name is the one for
                                  // CLASSROOM_2_1; only CLASSROOM_1_1 has a numbered one.
                                  return &m.cleaningLocation_Stack;
                              default:
                                  return nullptr;
                              }
                          }) {}
RegularStudentAllocateCoockingClub::RegularStudentAllocateCoockingClub(RegularStudentBT* s)
    : StackAllocationNode(s, &RegularStudentBT::CoockingClub, &RegularStudentBT::CoockingClub,
                          [](S& m, const RegularStudentBT&) { return &m.coockingClub_Stack; }) {}
RegularStudentAllocateGardeningClub::RegularStudentAllocateGardeningClub(RegularStudentBT* s)
    : StackAllocationNode(s, &RegularStudentBT::GardeningClub, &RegularStudentBT::GardeningClub,
                          [](S& m, const RegularStudentBT&) { return &m.gardeningClub_Stack; }) {}
RegularStudentAllocateArtClub::RegularStudentAllocateArtClub(RegularStudentBT* s)
    : StackAllocationNode(s, &RegularStudentBT::ArtClub, &RegularStudentBT::ArtClub,
                          [](S& m, const RegularStudentBT&) { return &m.artClub_Stack; }) {}
RegularStudentAllocateComputerClub::RegularStudentAllocateComputerClub(RegularStudentBT* s)
    : StackAllocationNode(s, &RegularStudentBT::ComputerClub, &RegularStudentBT::ComputerClub,
                          [](S& m, const RegularStudentBT&) { return &m.computerClub_Stack; }) {}
RegularStudentAllocateLibrary::RegularStudentAllocateLibrary(RegularStudentBT* s)
    : StackAllocationNode(s, &RegularStudentBT::Library, &RegularStudentBT::Library,
                          [](S& m, const RegularStudentBT&) { return &m.librarySeats_Stack; }) {}
RegularStudentsAllocateGymLocker::RegularStudentsAllocateGymLocker(RegularStudentBT* s)
    : StackAllocationNode(s, &RegularStudentBT::GymLocker, &RegularStudentBT::GymLocker,
                          [](S& m, const RegularStudentBT& st) {
                              // Both arms have the same pointer type, so no return type has to be
                              // written here.
                              return st.gender == Gender::FEMALE ? &m.gymLockerFemale_Stack
                                                                 : &m.gymLockerMale_Stack;
                          }) {}
// The final true is onlyWhenStocked: running out of exercise places is an ordinary wait here,
// without a warning.
RegularStudentAllocateGymExercise::RegularStudentAllocateGymExercise(RegularStudentBT* s)
    : StackAllocationNode(
          s, &RegularStudentBT::GymExerciseLocation, &RegularStudentBT::GymExerciseLocation,
          [](S& m, const RegularStudentBT&) { return &m.gymExerciseLocations_Stack; }, true) {}

// Fills the same slot as RegularStudentAllocateArtClub, so the go-to and do nodes of the art club
// work after either one. A place already taken from the stack is kept.
RegularStudentAllocateStaticArtClub::RegularStudentAllocateStaticArtClub(RegularStudentBT* s)
    : StaticAllocationNode(s, &RegularStudentBT::ArtClub, &RegularStudentBT::ArtClub) {}
RegularStudentAllocateStaticCoockingClub::RegularStudentAllocateStaticCoockingClub(RegularStudentBT* s)
    : StaticAllocationNode(s, &RegularStudentBT::CoockingClub, &RegularStudentBT::CoockingClub) {}
RegularStudentAllocateStaticSocialize::RegularStudentAllocateStaticSocialize(RegularStudentBT* s)
    : StaticAllocationNode(s, &RegularStudentBT::SocialiseLocation, &RegularStudentBT::SocialiseLocation) {}

RegularStudentAllocateMeetingLocation::RegularStudentAllocateMeetingLocation(RegularStudentBT* s)
    : student(s) {}

// The place has to be given to the student from outside this node. A missing student also answers
// RUNNING, since the && is worked out before the choice.
NodeState RegularStudentAllocateMeetingLocation::Evaluate() {
    return student && student->MeetingLocation() ? NodeState::SUCCESS : NodeState::RUNNING;
}

RegularStudentAllocateGymRun::RegularStudentAllocateGymRun(RegularStudentBT* s) : student(s) {}

NodeState RegularStudentAllocateGymRun::Evaluate() {
    S* locations = Locations("RegularStudentAllocateGymRun");
    if (!student || !locations || locations->gymRunRoute.empty()) return NodeState::RUNNING;
    // Nothing is taken out of the registry, so all runners can share the same markers. The route
    // is handed over again on each evaluation that gets this far.
    student->GymRunRoute(locations->gymRunRoute);
    return NodeState::SUCCESS;
}

// --- go-to ---

GoToPlaceNode::GoToPlaceNode(RegularStudentBT* s, NavMeshAgent* a, PlaceGet g)
    : student(s), agent(a), get(g) {}

// The destination is set even on the evaluation that answers SUCCESS, so the agent may still be
// closing in when the next node starts. A distance of exactly 1.0 counts as arrived, 1.2 does not.
// Without a place or an agent the answer is RUNNING, never FAILURE.
NodeState GoToPlaceNode::Evaluate() {
    Transform* place = student ? (student.get()->*get)() : nullptr;
    if (!place || !agent) return NodeState::RUNNING;
    // 1. how far the place is
    const float distance = DistanceTo(*place, *agent);
    // 2. Set again on every evaluation; the agent keeps its path when the place has not moved.
    agent->SetDestination(place->position());
    // 3. there once within reach
    return distance <= reach ? NodeState::SUCCESS : NodeState::RUNNING;
}

// Place names an overloaded member, and the base constructor's PlaceGet parameter selects the
// getter. A new go-to class needs a line here and one under the macro of the same name in the
// header; each macro is undefined after use because the two take different arguments.
#define HP_STUDENT_GO_TO(Name, Place)                                                                        \
    Name::Name(RegularStudentBT* s, NavMeshAgent* a) : GoToPlaceNode(s, a, &RegularStudentBT::Place) {}
HP_STUDENT_GO_TO(RegularStudentsGoToLocker, Locker)
HP_STUDENT_GO_TO(RegularStudentGoToRest, RestLocation)
HP_STUDENT_GO_TO(RegularStudentGoToCafeteria, CafeteriaSeat)
HP_STUDENT_GO_TO(RegularStudentGoToClassroom, ClassroomLocation)
HP_STUDENT_GO_TO(RegularStudentGoSocialize, SocialiseLocation)
HP_STUDENT_GO_TO(RegularStudentsGoToCleaning, CleaningLocation)
HP_STUDENT_GO_TO(RegularStudentGoToCoockingClub, CoockingClub)
HP_STUDENT_GO_TO(RegularStudentGoToGardeningClub, GardeningClub)
HP_STUDENT_GO_TO(RegularStudentGoToArtClub, ArtClub)
HP_STUDENT_GO_TO(RegularStudentGoToComputerClub, ComputerClub)
HP_STUDENT_GO_TO(RegularStudentGoToLibrary, Library)
HP_STUDENT_GO_TO(RegularStudentsGoToGymLocker, GymLocker)
HP_STUDENT_GO_TO(RegularStudentGoToGymExercise, GymExerciseLocation)
HP_STUDENT_GO_TO(RegularStudentGoToMeetingLocation, MeetingLocation)
#undef HP_STUDENT_GO_TO

RegularStudentsGoToGymRun::RegularStudentsGoToGymRun(RegularStudentBT* s, NavMeshAgent* a)
    : GoToPlaceNode(s, a, &RegularStudentBT::GymRunStart) {}

// --- do ---

DoActivityNode::DoActivityNode(RegularStudentBT* s, AnimationManager* anim, Opt activity, PlaceGet g,
                               const char* st, ActivityPose p)
    : student(s), animationManager(anim), currentSchedule(activity), get(g), state(st), pose(p) {}

// SUCCESS means that the activity is over, not that it has begun. The schedule is tested first so
// that a late evaluation does not start the animation of an activity that has already passed.
NodeState DoActivityNode::Evaluate() {
    RegularStudentBT* s = student.get();
    AnimationManager* anim = animationManager.get();
    // 1. another activity's time: this one is done
    if (!s || s->CurrentSchedule() != currentSchedule) return NodeState::SUCCESS;
    // 2. The activity's animation starts once; the cancel (or a reaction) sets "ActionState" back to 0.
    if (anim && anim->GetAnimInt("ActionState") == 0) {
        // Both branches leave "ActionState" at 1, which makes the following evaluations skip this
        // block.
        if (pose == ActivityPose::EXERCISE_TYPE) {
            anim->PlayAnim(state);
            anim->SetAnimInt("ExerciseType", EitherPose());
            anim->SetAnimInt("ActionState", 1);
        } else {
            anim->SetAnimInt("ActionState", 1);
            anim->PlayAnim(state);
            // The pose is drawn only when the animation starts; drawn on every evaluation, it
            // could change while the student sits.
            if (pose == ActivityPose::SIT_TYPE) anim->SetAnimInt("SitType", EitherPose());
        }
    }
    // 3. Every evaluation starts another facing adjustment.
    Face(*s, (s->*get)());
    // 4. the activity goes on until its time is over
    return NodeState::RUNNING;
}

// State is kept as a bare pointer, so it must outlive the node; string literals do. Pose is
// written without its enum name because the macro adds ActivityPose:: in front. The activity
// itself comes from whoever builds the node.
#define HP_STUDENT_DO(Name, Place, State, Pose)                                                              \
    Name::Name(RegularStudentBT* s, AnimationManager* anim, Opt activity)                                    \
        : DoActivityNode(s, anim, activity, &RegularStudentBT::Place, State, ActivityPose::Pose) {}
HP_STUDENT_DO(RegularStudentDoRest, RestLocation, "Sit", SIT_TYPE)
HP_STUDENT_DO(RegularStudentDoClassroom, ClassroomLocation, "Sit", SIT_TYPE)
HP_STUDENT_DO(RegularStudentDoSocialize, SocialiseLocation, "Talk", NONE)
HP_STUDENT_DO(RegularStudentDoCoockingClub, CoockingClub, "ImitateActivity", NONE)
HP_STUDENT_DO(RegularStudentDoGardeningClub, GardeningClub, "Gardening", NONE)
HP_STUDENT_DO(RegularStudentDoArtClub, ArtClub, "ArtClub", NONE)
HP_STUDENT_DO(RegularStudentDoComputerClub, ComputerClub, "SitTyping", NONE)
HP_STUDENT_DO(RegularStudentDoLibrary, Library, "Sit", SIT_TYPE)
HP_STUDENT_DO(RegularStudentDoGymExercise, GymExerciseLocation, "Exercise", EXERCISE_TYPE)
HP_STUDENT_DO(RegularStudentDoMeetingLocation, MeetingLocation, "Talk", NONE)
#undef HP_STUDENT_DO

PropDoActivityNode::PropDoActivityNode(RegularStudentBT* s, AnimationManager* anim, Opt activity, PlaceGet g,
                                       const char* st, Transform* attach, PropField p, GameObject* (*tk)(),
                                       const Vector3& lp, const Vector3& le)
    : DoActivityNode(s, anim, activity, g, st), attachment(attach), prop(p), take(tk), localPosition(lp),
      localEuler(le) {}

// The base step runs whether or not a prop was found. If the pool gives none, the student acts
// empty-handed and the next evaluation asks the pool again.
NodeState PropDoActivityNode::Evaluate() {
    // Before anything else, on every evaluation: a student without its prop takes one and keeps it.
    if (RegularStudentBT* s = student.get(); s && !(s->*prop)) {
        if (GameObject* taken = take()) {
            (s->*prop) = taken;
            // The parent comes first, because the position and angles set below are measured from
            // it.
            taken->transform().SetParent(attachment.get(), false);
            taken->transform().SetLocalPosition(localPosition);
            taken->transform().SetLocalEulerAngles(localEuler);
        }
    }
    return DoActivityNode::Evaluate();
}

// The two number triples are the food's position and angles relative to foodPosition, so they have
// to be adjusted if that attachment point changes.
RegularStudentDoCafeteria::RegularStudentDoCafeteria(RegularStudentBT* s, AnimationManager* anim,
                                                     Opt activity, Transform* foodPosition)
    : PropDoActivityNode(s, anim, activity, &RegularStudentBT::CafeteriaSeat, "EatingLoop", foodPosition,
                         &RegularStudentBT::food, &FoodPool::Take, {0.0451f, -0.1029f, 0.0129f},
                         {98.62f, -68.44f, 0.f}) {}

// The broom has its own slot in the student, so it is taken independently of the food.
RegularStudentsDoCleaning::RegularStudentsDoCleaning(RegularStudentBT* s, AnimationManager* anim,
                                                     Opt activity, Transform* broomPosition)
    : PropDoActivityNode(s, anim, activity, &RegularStudentBT::CleaningLocation, "Cleaning", broomPosition,
                         &RegularStudentBT::broom, &BroomPool::Take, {-0.026f, 0.011f, -0.45f},
                         {93.726f, 6.22f, 12.421f}) {}

CountdownDoNode::CountdownDoNode(RegularStudentBT* s, AnimationManager* anim, PlaceGet g)
    : student(s), animationManager(anim), get(g) {}

// Counts down in evaluations. At a frame time of 0.02 each one subtracts 0.04, so 0.25 falls to
// 0.01 after six and -0.03 after seven; those seven answer RUNNING and the eighth moves the
// timetable on. A frame time of 0.125 or more empties a full counter in one evaluation.
NodeState CountdownDoNode::Evaluate() {
    RegularStudentBT* s = student.get();
    if (!s) return NodeState::RUNNING;
    // 1. face the place
    Face(*s, (s->*get)());
    // 2. paint until the counter runs out
    if (WaitCounter > 0.f) {
        // Only the animation depends on the manager; without one the countdown still runs and the
        // timetable still moves on.
        if (animationManager && animationManager->GetAnimInt("ActionState") == 0) {
            animationManager->PlayAnim("ArtClub");
            animationManager->SetAnimInt("ActionState", 1);
        }
        WaitCounter -= 2.f * Time::deltaTime();
        return NodeState::RUNNING;
    }
    // 3. The cancel node after this one cleans up at once.
    s->NextSchedule();
    // Refilled for the next visit, because the node outlives this one: with a counter at or below
    // 0, that visit would end on its first evaluation.
    WaitCounter = 0.25f;
    return NodeState::SUCCESS;
}

RegularStudentsDoLocker::RegularStudentsDoLocker(RegularStudentBT* s, AnimationManager* anim)
    : CountdownDoNode(s, anim, &RegularStudentBT::Locker) {}
RegularStudentsDoGymLocker::RegularStudentsDoGymLocker(RegularStudentBT* s, AnimationManager* anim)
    : CountdownDoNode(s, anim, &RegularStudentBT::GymLocker) {}

RegularStudentDoGymRun::RegularStudentDoGymRun(RegularStudentBT* s, NavMeshAgent* a) : student(s), agent(a) {}

// Answers RUNNING on every path, so the run ends only when something outside this node leaves the
// branch.
NodeState RegularStudentDoGymRun::Evaluate() {
    RegularStudentBT* s = student.get();
    if (!s || !agent) return NodeState::RUNNING;
    s->isRunning = true;
    const auto& route = s->GymRunRoute();
    if (route.empty()) return NodeState::RUNNING;
    if (currentIndex >= static_cast<int>(route.size())) currentIndex = 0; // a shorter route than before
    Transform* aimed = route[currentIndex].get();
    if (!aimed) return NodeState::RUNNING;
    // Read before the index moves on, so the destination set below is still the marker that was
    // measured. In a route of 4, coming within 5.0 of marker 3 gives (3 + 1) % 4 = 0, which closes
    // the loop.
    const Vector3 target = aimed->position();
    // Close enough: the next evaluation sends it on to the next marker.
    if (math::Distance(agent->transform().position(), target) < 5.f)
        currentIndex = (currentIndex + 1) % static_cast<int>(route.size());
    agent->SetDestination(target);
    return NodeState::RUNNING;
}

// --- toilet ---

RegularStudentAllocateToiletCabinNode::RegularStudentAllocateToiletCabinNode(RegularStudentBT* s,
                                                                             NavMeshAgent* a)
    : student(s), agent(a) {}

// Answers FAILURE where the other allocation nodes answer RUNNING, so the parent can tell a lack
// of cabins from a walk still under way. It does not ask whether a cabin is already held: each
// evaluation that finds one stores a newly taken marker.
NodeState RegularStudentAllocateToiletCabinNode::Evaluate() {
    RegularStudentBT* s = student.get();
    if (!s) return NodeState::FAILURE;
    // Must stay below the 2.0 at which RegularStudentGoToToiletCabinNode counts the student as
    // arrived, or the agent could halt before reaching that range.
    if (agent) agent->stoppingDistance = 1.f;
    S* locations = Locations("RegularStudentAllocateToiletCabinNode");
    if (!locations) return NodeState::FAILURE;
    MarkerStack& cabins = CabinsOf(*locations, s->gender);
    // Having no free cabin is an ordinary case, so it is caught before Pop can log a warning.
    if (cabins.empty()) return NodeState::FAILURE;
    // An empty entry (given back by a cancelled visit that had none) is used up as a failed take.
    Transform* cabin = cabins.Pop();
    if (!cabin) return NodeState::FAILURE;
    s->ToiletCabin(cabin);
    return NodeState::SUCCESS;
}

RegularStudentGoToToiletCabinNode::RegularStudentGoToToiletCabinNode(RegularStudentBT* s, NavMeshAgent* a,
                                                                     AnimationManager* anim)
    : student(s), agent(a), animationManager(anim) {}

// Beyond 2.0 the node only walks; sitting and the countdown begin inside that range. At a frame
// time of 0.02 each evaluation there subtracts 0.1, so 0.25 goes to 0.15, 0.05 and -0.05, and the
// fourth evaluation finishes.
NodeState RegularStudentGoToToiletCabinNode::Evaluate() {
    RegularStudentBT* s = student.get();
    Transform* cabin = s ? s->ToiletCabin() : nullptr;
    if (!cabin || !agent) return NodeState::RUNNING;
    const float distance = DistanceTo(*cabin, *agent);
    agent->SetDestination(cabin->position());
    if (distance > 2.f) return NodeState::RUNNING;

    // Lets the agent close the remaining distance to the marker itself.
    // RegularStudentGoToToiletSinkNode also relies on this value for its tighter arrival test.
    agent->stoppingDistance = 0.f;
    AnimationManager* anim = animationManager.get();
    if (anim && anim->GetAnimInt("ActionState") == 0) {
        anim->PlayAnim("Sit");
        anim->SetAnimInt("SitType", EitherPose());
        anim->SetAnimInt("ActionState", 1);
    }
    Face(*s, cabin);
    if (WaitCounter > 0.f) {
        WaitCounter -= 5.f * Time::deltaTime();
        return NodeState::RUNNING;
    }
    WaitCounter = 0.25f;
    // Without this reset the sink node would find "ActionState" at 1 and never start its own
    // animation.
    if (anim) anim->SetAnimInt("ActionState", 0); // stands up
    return NodeState::SUCCESS;
}

RegularStudentAllocateToiletSinkNode::RegularStudentAllocateToiletSinkNode(RegularStudentBT* s)
    : student(s) {}

// The cabin is not given back here, so a student waiting for a sink keeps its cabin from others.
NodeState RegularStudentAllocateToiletSinkNode::Evaluate() {
    RegularStudentBT* s = student.get();
    S* locations = Locations("RegularStudentAllocateToiletSinkNode");
    if (!s || !locations) return NodeState::RUNNING;
    // No sink free: wait at the cabin until a cancelled visit gives one back.
    MarkerStack& sinks = SinksOf(*locations, s->gender);
    // Tested on each evaluation of the wait, which keeps Pop from logging a warning every time.
    if (sinks.empty()) return NodeState::RUNNING;
    Transform* sink = sinks.Pop();
    // The empty entry is gone from the stack by now, so the next evaluation looks at the one below
    // it.
    if (!sink) return NodeState::RUNNING;
    s->ToiletSink(sink);
    return NodeState::SUCCESS;
}

RegularStudentGoToToiletSinkNode::RegularStudentGoToToiletSinkNode(RegularStudentBT* s, NavMeshAgent* a,
                                                                   AnimationManager* anim)
    : student(s), agent(a), animationManager(anim) {}

NodeState RegularStudentGoToToiletSinkNode::Evaluate() {
    RegularStudentBT* s = student.get();
    Transform* sink = s ? s->ToiletSink() : nullptr;
    if (!sink || !agent) return NodeState::RUNNING;
    const float distance = DistanceTo(*sink, *agent);
    agent->SetDestination(sink->position());
    // This range is smaller than the 1.0 stopping distance set when the cabin was allocated. It
    // can be reached because the cabin node has since set that distance to 0.
    if (distance > 0.5f) return NodeState::RUNNING;

    Face(*s, sink);
    AnimationManager* anim = animationManager.get();
    if (anim && anim->GetAnimInt("ActionState") == 0) {
        anim->PlayAnim("ImitateActivity");
        anim->SetAnimInt("ActionState", 1);
    }
    // Time counts only within 0.5 of the sink; the walk there uses up none of it.
    if (WaitCounter > 0.f) {
        WaitCounter -= 5.f * Time::deltaTime();
        return NodeState::RUNNING;
    }
    WaitCounter = 0.25f;
    // "ActionState" is still 1 at this point, unlike at the end of the cabin step; putting it back
    // is left to the cancel.
    s->NextSchedule();
    return NodeState::SUCCESS;
}

// --- home ---

RegularStudentGoHome::RegularStudentGoHome(RegularStudentBT* s, NavMeshAgent* a) : student(s), agent(a) {}

// The walk never reports SUCCESS: it ends by switching the student's object off.
NodeState RegularStudentGoHome::Evaluate() {
    // 1. the way home is taken once
    if (!homeFetched) {
        // Set before the lookup, so a failed one is not repeated and its warning comes once.
        // Without a registry two warnings appear, one from Locations and one from here, and the
        // node then stays RUNNING with no destination.
        homeFetched = true;
        S* locations = Locations("RegularStudentGoHome");
        Transform* exit = locations ? locations->Home() : nullptr;
        if (exit)
            home = &exit->gameObject();
        else
            Log::Warning("RegularStudentGoHome: the level has no home marker");
    }
    if (!home || !agent || !student) return NodeState::RUNNING;
    // 2. walk to it
    const float distance = DistanceTo(home->transform(), *agent);
    // Uses the exit's current position on each evaluation, since the object is kept and not its
    // coordinates.
    agent->SetDestination(home->transform().position());
    // 3. The student leaves the level: its components stop and let go of the clock.
    if (distance <= 2.f) student->gameObject().SetActive(false);
    // 4. still on the way
    return NodeState::RUNNING;
}

} // namespace hp
