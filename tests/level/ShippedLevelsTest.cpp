// Content checks of the level scene as it ships (content/scenes/level.json, written by tools/gen_school.py):
// the school's places, routes and doors against the ten days' rosters. Each rule reads the loaded scene
// and its navigation mesh, never a fixture, and names the level, the character, the marker or the door
// at fault:
//
//   - every marker, pick-up, key and start stands on the walkable floor, clear of solid colliders, and
//     can be reached from the player's start and from each character's spawn through doors that are
//     open or whose key the day holds (a key the player can reach first); keys lie outside the
//     restricted rooms;
//   - every route holds the spots the tree that walks it needs;
//   - at no clock time of a day do more characters hold, or want, a marker of a kind than the school has;
//   - every timetable time is a clock text the clock announces, in order, and an activity that ends by
//     itself moves on to the entry after it;
//   - each day holds its own clock, people and weapons, all three disposals, and the managers of its
//     locks, cameras and groups, under its level object;
//   - each day played whole, headless and untouched: everyone reaches the place of each activity soon
//     after it starts, nobody stands still on the way or on a round, every target is left alone long
//     enough at least once, and 19:00 ends the day; a report per day says how it went.

#include "level/DoorLockerManager.h"
#include "level/KeysManager.h"
#include "level/LevelManager.h"
#include "level/RandomDoors.h"
#include "core/RingPools.h"
#include "core/TimeManager.h"
#include "npc/BehaviourTreeAgent.h"
#include "npc/Character.h"
#include "npc/MaidBT.h"
#include "npc/MaidLocationManager.h"
#include "npc/StudentBT.h"
#include "npc/StudentLocationsManager.h"
#include "npc/TeacherBT.h"
#include "npc/TeacherLocationsManager.h"
#include "perception/EnemyVision.h"
#include "perception/Surveillance.h"
#include "perception/SuspiciousnessBarManager.h"
#include "platform/audio/Audio.h"
#include "platform/time/Time.h"
#include "evidence/DisposalSites.h"
#include "player/PickUpWeaponEvent.h"
#include "platform/content/FieldCodec.h"
#include "level/LevelSceneFrame.h"
#include "persistence/GameData.h"
#include "platform/app/SceneManager.h"
#include "platform/nav/NavMesh.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/packages/ActionTrigger.h"
#include "platform/physics/Physics.h"
#include "player/PlayerController.h"
#include "player/Targeter.h"
#include "player/WeaponManager.h"
#include "appearance/RandomCharacters.h"
#include "npc/RandomizeScheduleTime.h"
#include "perception/VisionTarget.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/ui/UI.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace hp {
namespace {

using Opt = RegularStudentScheduleOptions;

constexpr float kOnMeshSideways = 0.3f; ///< a place this close to the floor's edge is walked onto, metres
constexpr float kClearance = 0.15f;     ///< nothing solid this close to a place at knee height, metres
constexpr float kDoorSpan = 1.f;        ///< half the width a shut door closes, metres

std::string PathOf(const Transform& t) {
    std::string path = t.gameObject().name;
    for (const Transform* p = t.parent(); p; p = p->parent()) path = p->gameObject().name + "/" + path;
    return path;
}

/// The day's people: the characters that walk a timetable (a camera is a watcher, not one of them).
std::vector<Character*> PeopleOf(GameObject& level, bool includeInactive = true) {
    std::vector<Character*> out;
    for (Character* c : level.GetComponentsInChildren<Character>(includeInactive))
        if (c->GetComponent<BehaviourTreeAgent>()) out.push_back(c);
    return out;
}

std::string At(const Vector3& p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", double(p.x), double(p.y), double(p.z));
    return text;
}

/// Every leaf object below `root` (the markers are leaves of Markers/<list>/...).
void Leaves(Transform& root, std::vector<Transform*>& out) {
    if (root.children().empty()) out.push_back(&root);
    for (Transform* child : root.children()) Leaves(*child, out);
}

/// A place somebody walks to: the spot, and how far from it the floor may end (a prop is used from
/// anywhere inside its action trigger's volume).
struct Place {
    std::string path;
    Vector3 at{0.f};
    float reach = kOnMeshSideways;
};

Place MarkerPlace(const Transform& t) { return {PathOf(t), t.position(), kOnMeshSideways}; }

/// Where the player stands to use a prop: the middle of its action trigger's volume at floor height, and
/// how far that volume reaches sideways.
Place PropPlace(const Transform& prop) {
    const ActionTrigger* trigger = prop.gameObject().GetComponentInChildren<ActionTrigger>(true);
    const Collider* volume = trigger ? trigger->GetComponent<Collider>() : nullptr;
    if (!volume) return MarkerPlace(prop);
    Vector3 spot = trigger->transform().TransformPoint(volume->center());
    spot.y = prop.position().y;
    float reach = kOnMeshSideways;
    if (const auto* box = dynamic_cast<const BoxCollider*>(volume))
        reach = std::max(reach, std::min(box->size().x, box->size().z) / 2.f - 0.1f);
    else if (const auto* sphere = dynamic_cast<const SphereCollider*>(volume))
        reach = std::max(reach, sphere->radius() - 0.1f);
    return {PathOf(prop), spot, reach};
}

/// Clock text ("8:30") to minutes after midnight.
int Minutes(const std::string& text) {
    const auto colon = text.find(':');
    return std::stoi(text.substr(0, colon)) * 60 + std::stoi(text.substr(colon + 1));
}

// --- the scene ---

/// The level scene, loaded once for the suite; nothing is stepped, so every level is still inactive.
struct School {
    test::ContentRootScope root{HALLPASS_CONTENT_DIR};
    test::TestWorld tw{7};
    test::ScratchDataFolder data{"shippedlevels"};
    std::string loadError;

    School() {
        if (!SceneManager::Of(tw.world).LoadScene(2)) loadError = SceneManager::Of(tw.world).lastError();
        Physics::SyncTransforms();
        if (const NavMesh* nav = tw.world.GetSystem<NavMesh>(); nav && nav->detourNavMesh()) {
            mesh = nav->detourNavMesh();
            query.reset(dtAllocNavMeshQuery());
            if (dtStatusFailed(query->init(mesh, 4096))) query.reset();
            else BuildGrid();
        }
    }

    std::vector<GameObject*> Levels() const {
        std::vector<GameObject*> out;
        if (const LevelManager* manager = tw.world.FindObjectOfType<LevelManager>())
            for (const Ref<GameObject>& level : manager->level) out.push_back(level.get());
        return out;
    }
    GameObject* Player() const {
        const PlayerController* player = tw.world.FindObjectOfType<PlayerController>();
        return player ? &player->gameObject() : nullptr;
    }
    std::vector<Transform*> Markers() const {
        std::vector<Transform*> out;
        if (GameObject* markers = tw.world.Find("Markers")) Leaves(markers->transform(), out);
        return out;
    }
    /// What a player walks to on a day: the school's props (the lesson seats) and the day's own, its
    /// pick-ups, disposal sites, switches and keys.
    std::vector<Transform*> PlayersThings(GameObject& level) const {
        std::vector<Transform*> out;
        if (GameObject* g = tw.world.Find("Props"))
            for (Transform* child : g->transform().children()) out.push_back(child);
        // A camera on the wall is not walked to: only what offers an action is.
        for (const char* group : {"Props", "Keys"})
            if (Transform* g = level.transform().Find(group))
                for (Transform* child : g->children())
                    if (child->gameObject().GetComponentInChildren<ActionTrigger>(true)) out.push_back(child);
        return out;
    }
    /// The day's keys.
    static std::vector<Transform*> Keys(GameObject& level) {
        std::vector<Transform*> out;
        if (Transform* g = level.transform().Find("Keys"))
            for (Transform* child : g->children()) out.push_back(child);
        return out;
    }

    // --- the navigation mesh ---

    /// The polygon under `p`, within `reach` sideways; 0 when the place is off the floor.
    dtPolyRef PolyAt(const Vector3& p, float reach = kOnMeshSideways) const {
        if (!query) return 0;
        const float extents[3] = {reach, 1.f, reach};
        dtQueryFilter filter;
        dtPolyRef ref = 0;
        float at[3];
        if (dtStatusFailed(query->findNearestPoly(&p.x, extents, &filter, &ref, at)) || !ref) return 0;
        if (std::hypot(at[0] - p.x, at[2] - p.z) > reach) return 0;
        return ref;
    }

    // --- the floor as a grid, for reach through doors ---
    // Cells of kCell metres, walkable where their middle is on the mesh; neighbours (the eight around) are
    // joined. Walls and furniture keep the floor on their two sides at least twice the walkers' radius
    // apart, far more than a cell, so the grid joins only what the mesh joins.

    static constexpr float kCell = 0.2f;      ///< metres
    static constexpr float kDoorBand = 0.35f; ///< a shut door closes the floor this close to its line, metres

    void BuildGrid() {
        Vector3 lo(1e9f), hi(-1e9f);
        for (int t = 0; t < mesh->getMaxTiles(); ++t)
            if (const dtMeshTile* tile = mesh->getTile(t); tile && tile->header) {
                lo = glm::min(lo, Vector3(tile->header->bmin[0], tile->header->bmin[1], tile->header->bmin[2]));
                hi = glm::max(hi, Vector3(tile->header->bmax[0], tile->header->bmax[1], tile->header->bmax[2]));
            }
        origin = lo;
        nx = static_cast<int>((hi.x - lo.x) / kCell) + 1;
        nz = static_cast<int>((hi.z - lo.z) / kCell) + 1;
        walkable.assign(static_cast<std::size_t>(nx * nz), 0);
        for (int z = 0; z < nz; ++z)
            for (int x = 0; x < nx; ++x) walkable[Index(x, z)] = PolyAt(Centre(x, z), kCell / 2.f) != 0;
    }
    std::size_t Index(int x, int z) const { return static_cast<std::size_t>(z * nx + x); }
    Vector3 Centre(int x, int z) const {
        return Vector3(origin.x + (x + 0.5f) * kCell, 0.f, origin.z + (z + 0.5f) * kCell);
    }

    /// The walkable cell nearest `p` within `reach` sideways, or -1.
    long CellAt(const Vector3& p, float reach) const {
        const int cx = static_cast<int>((p.x - origin.x) / kCell), cz = static_cast<int>((p.z - origin.z) / kCell);
        const int r = static_cast<int>(reach / kCell) + 1;
        long best = -1;
        float bestDistance = reach;
        for (int z = std::max(0, cz - r); z <= std::min(nz - 1, cz + r); ++z)
            for (int x = std::max(0, cx - r); x <= std::min(nx - 1, cx + r); ++x) {
                const Vector3 c = Centre(x, z);
                const float d = std::hypot(c.x - p.x, c.z - p.z);
                if (walkable[Index(x, z)] && d <= bestDistance) best = static_cast<long>(Index(x, z)), bestDistance = d;
            }
        return best;
    }

    /// The walkable cells a shut door closes: those near its line, across its width.
    std::vector<std::size_t> Doorway(const Transform& door) const {
        const Vector3 right = door.right();
        const Vector3 a = door.position() - right * kDoorSpan, b = door.position() + right * kDoorSpan;
        std::vector<std::size_t> out;
        for (int z = 0; z < nz; ++z)
            for (int x = 0; x < nx; ++x) {
                const Vector3 c = Centre(x, z);
                const Vector3 ab(b.x - a.x, 0.f, b.z - a.z), ac(c.x - a.x, 0.f, c.z - a.z);
                const float along = std::clamp(glm::dot(ac, ab) / glm::dot(ab, ab), 0.f, 1.f);
                if (walkable[Index(x, z)] && glm::length(ac - ab * along) <= kDoorBand) out.push_back(Index(x, z));
            }
        return out;
    }

    /// A label per cell: cells with the same label reach each other; closed and unwalkable cells get -1.
    std::vector<int> Regions(const std::set<std::size_t>& closed) const {
        std::vector<int> label(walkable.size(), -1);
        int next = 0;
        std::vector<std::size_t> open;
        for (std::size_t seed = 0; seed < walkable.size(); ++seed) {
            if (!walkable[seed] || closed.count(seed) || label[seed] >= 0) continue;
            label[seed] = next;
            open.push_back(seed);
            while (!open.empty()) {
                const std::size_t cell = open.back();
                open.pop_back();
                const int x = static_cast<int>(cell % static_cast<std::size_t>(nx));
                const int z = static_cast<int>(cell / static_cast<std::size_t>(nx));
                for (int dz = -1; dz <= 1; ++dz)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int ux = x + dx, uz = z + dz;
                        if (ux < 0 || uz < 0 || ux >= nx || uz >= nz) continue;
                        const std::size_t n = Index(ux, uz);
                        if (walkable[n] && label[n] < 0 && !closed.count(n)) label[n] = next, open.push_back(n);
                    }
            }
            ++next;
        }
        return label;
    }

    Vector3 origin{0.f};
    int nx = 0, nz = 0;
    std::vector<char> walkable;

    const dtNavMesh* mesh = nullptr;
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query{nullptr, [](dtNavMeshQuery* q) {
                                                                           dtFreeNavMeshQuery(q);
                                                                       }};
};

class ShippedLevelsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { school = new School; }
    static void TearDownTestSuite() {
        delete school;
        school = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(school->loadError.empty()) << school->loadError;
        ASSERT_NE(school->query, nullptr) << "the level scene has no navigation mesh";
        ASSERT_EQ(school->Levels().size(), 10u) << "the level manager lists every level";
        ASSERT_NE(school->Player(), nullptr);
    }
    static School* school;
};
School* ShippedLevelsTest::school = nullptr;

// --- places ---

TEST_F(ShippedLevelsTest, EveryPlaceStandsOnTheFloorClearOfSolidColliders) {
    // Markers, keys and starts: the spot itself. Solid colliders stop the player's controller short of a
    // spot inside one; triggers do not count.
    std::vector<Transform*> spots = school->Markers();
    spots.push_back(&school->Player()->transform());
    for (GameObject* level : school->Levels()) {
        for (Transform* key : School::Keys(*level)) spots.push_back(key);
        for (Character* c : PeopleOf(*level)) spots.push_back(&c->transform());
    }
    ASSERT_GT(spots.size(), 100u);
    for (Transform* spot : spots) {
        const Vector3 p = spot->position();
        EXPECT_NE(school->PolyAt(p), 0u) << PathOf(*spot) << " at " << At(p) << " is not on the walkable floor";
        for (Collider* hit : Physics::OverlapSphere(p + Vector3(0.f, 0.5f, 0.f), kClearance, LayerMask::Everything,
                                                    QueryTriggerInteraction::Ignore))
            if (!hit->transform().IsChildOf(*spot)) // a character's own body
                ADD_FAILURE() << PathOf(*spot) << " at " << At(p) << " stands inside " << PathOf(hit->transform());
    }
    // Props: the floor inside their action trigger's volume, where the player uses them.
    std::vector<Transform*> props;
    for (GameObject* level : school->Levels())
        for (Transform* prop : school->PlayersThings(*level)) props.push_back(prop);
    for (Transform* prop : props) {
        const Place place = PropPlace(*prop);
        EXPECT_GE(school->CellAt(place.at, place.reach), 0)
            << place.path << ": no walkable floor within " << place.reach << " m of " << At(place.at)
            << ", where it is used";
    }
}

TEST_F(ShippedLevelsTest, KeysLieOutsideTheRestrictedRooms) {
    const int restricted = 1 << NavMesh::GetAreaFromName("RestrictedArea");
    std::vector<Transform*> keys;
    for (GameObject* level : school->Levels())
        for (Transform* key : School::Keys(*level)) keys.push_back(key);
    ASSERT_FALSE(keys.empty());
    for (Transform* key : keys) {
        NavMeshHit hit;
        ASSERT_TRUE(NavMesh::SamplePosition(key->position(), hit, 1.f, NavMesh::AllAreas)) << PathOf(*key);
        EXPECT_EQ(hit.mask & restricted, 0) << PathOf(*key) << " at " << At(key->position())
                                            << " lies in a restricted room: taking it there gives the player away";
    }
}

/// A lockable door of the day: the shut object, its key, the floor it closes, and whether the day locks it
/// at random (on about half the days) or always.
struct Lock {
    GameObject* door = nullptr;
    GameObject* key = nullptr;
    bool atRandom = false;
    std::vector<std::size_t> doorway;
};

/// The day's locks: the two of its random doors, and every locked door it shuts from the start; a door
/// with lock index i is opened by the day's Keys/Key_i.
std::vector<Lock> LocksOf(GameObject& level) {
    std::vector<Lock> out;
    std::set<const GameObject*> random;
    if (const RandomDoors* doors = level.GetComponentInChildren<RandomDoors>(true)) {
        out.push_back({doors->door_0_Close.get(), doors->key_0.get(), true, {}});
        out.push_back({doors->door_1_Close.get(), doors->key_1.get(), true, {}});
        random = {doors->door_0_Close.get(), doors->door_1_Close.get()};
    }
    for (DoorLockerManager* lock : level.GetComponentsInChildren<DoorLockerManager>(true)) {
        GameObject& door = lock->gameObject();
        if (random.count(&door) || !door.activeSelf()) continue;
        Transform* key = level.transform().Find("Keys/Key_" + std::to_string(lock->doorIndex));
        out.push_back({&door, key ? &key->gameObject() : nullptr, false, {}});
    }
    return out;
}

TEST_F(ShippedLevelsTest, EveryPlaceIsReachedFromEveryStartThroughDoorsThatAreOpenOrWhoseKeyTheDayHolds) {
    for (GameObject* level : school->Levels()) {
        std::vector<Lock> locks = LocksOf(*level);
        for (Lock& lock : locks) {
            ASSERT_NE(lock.door, nullptr) << level->name << " names a lock without its door";
            ASSERT_NE(lock.key, nullptr) << level->name << ": " << lock.door->name << " has no key";
            lock.doorway = school->Doorway(lock.door->transform());
            // No floor in the doorway: nothing passes that door, locked or not (the reach below says what).
            EXPECT_FALSE(lock.doorway.empty()) << level->name << ": " << lock.door->name << " at "
                                               << At(lock.door->transform().position()) << " stands in no walkable doorway";
        }
        std::vector<Place> places;
        for (Transform* marker : school->Markers()) places.push_back(MarkerPlace(*marker));
        for (Transform* prop : school->PlayersThings(*level)) places.push_back(PropPlace(*prop));
        std::vector<long> cells;
        for (const Place& place : places) cells.push_back(school->CellAt(place.at, place.reach));
        struct Start {
            std::string who;
            Vector3 at;
            long cell;
        };
        std::vector<Start> starts;
        const Vector3 player = school->Player()->transform().position();
        starts.push_back({"the player", player, school->CellAt(player, kOnMeshSideways)});
        for (Character* c : PeopleOf(*level))
            starts.push_back({c->gameObject().name, c->transform().position(),
                              school->CellAt(c->transform().position(), kOnMeshSideways)});
        ASSERT_GE(starts.front().cell, 0) << "the player starts off the floor";

        // A random door is locked on about half the days, independently of the other: every combination.
        std::vector<std::size_t> random;
        for (std::size_t i = 0; i < locks.size(); ++i)
            if (locks[i].atRandom) random.push_back(i);
        for (unsigned locked = 0; locked < (1u << random.size()); ++locked) {
            std::vector<const Lock*> shut;
            std::string which;
            for (std::size_t i = 0; i < locks.size(); ++i) {
                const auto r = std::find(random.begin(), random.end(), i);
                if (r != random.end() && !(locked & (1u << (r - random.begin())))) continue;
                shut.push_back(&locks[i]);
                which += (which.empty() ? "" : " and ") + locks[i].door->name;
            }
            if (which.empty()) which = "no door";
            const auto closing = [&] {
                std::set<std::size_t> closed;
                for (const Lock* lock : shut) closed.insert(lock->doorway.begin(), lock->doorway.end());
                return closed;
            };
            // A locked door opens once the player can fetch its key without passing it.
            std::vector<int> regions = school->Regions(closing());
            for (bool opened = true; opened;) {
                opened = false;
                const int from = regions[static_cast<std::size_t>(starts.front().cell)];
                for (auto it = shut.begin(); it != shut.end(); ++it) {
                    const Place key = PropPlace((*it)->key->transform());
                    const long at = school->CellAt(key.at, key.reach);
                    if (at >= 0 && from >= 0 && regions[static_cast<std::size_t>(at)] == from) {
                        shut.erase(it);
                        regions = school->Regions(closing());
                        opened = true;
                        break;
                    }
                }
            }
            // One line per place, naming who cannot get there.
            std::map<std::size_t, std::string> stranded;
            for (const Start& start : starts) {
                if (start.cell < 0) continue; // reported by the floor rule
                const int from = regions[static_cast<std::size_t>(start.cell)];
                for (std::size_t i = 0; i < places.size(); ++i)
                    if (cells[i] >= 0 && (from < 0 || regions[static_cast<std::size_t>(cells[i])] != from))
                        stranded[i] += " " + start.who + " " + At(start.at);
            }
            for (const auto& [where, who] : stranded)
                ADD_FAILURE() << level->name << ", " << which << " locked: " << places[where].path << " at "
                              << At(places[where].at) << " cannot be reached from:" << who;
        }
    }
}

// --- routes ---

TEST_F(ShippedLevelsTest, EveryRouteHoldsTheSpotsOfTheTreeThatWalksIt) {
    const MaidLocationManager* maidPlaces = school->tw.world.FindObjectOfType<MaidLocationManager>();
    const TeacherLocationsManager* teacherPlaces = school->tw.world.FindObjectOfType<TeacherLocationsManager>();
    const StudentLocationsManager* studentPlaces = school->tw.world.FindObjectOfType<StudentLocationsManager>();
    ASSERT_TRUE(maidPlaces && teacherPlaces && studentPlaces);
    struct Need {
        const char* route;
        std::size_t have, need;
    };
    for (GameObject* level : school->Levels()) {
        std::vector<std::pair<std::string, Need>> needs;
        // The maid's tree sweeps three cleaning spots on every job and works at two job spots on the first
        // job, three on the others.
        for (MaidBT* maid : level->GetComponentsInChildren<MaidBT>(true)) {
            const std::string who = maid->gameObject().name;
            switch (maid->GetMaidJob()) {
            case MaidJob::Job_1:
                needs.push_back({who, {"_cleaning_1", maidPlaces->Cleaning_1().size(), 3}});
                needs.push_back({who, {"_job_1", maidPlaces->Job_1().size(), 2}});
                break;
            case MaidJob::Job_2:
                needs.push_back({who, {"_cleaning_2", maidPlaces->Cleaning_2().size(), 3}});
                needs.push_back({who, {"_job_2", maidPlaces->Job_2().size(), 3}});
                break;
            case MaidJob::Job_3:
                needs.push_back({who, {"_cleaning_3", maidPlaces->Cleaning_3().size(), 3}});
                needs.push_back({who, {"_job_3", maidPlaces->Job_3().size(), 3}});
                break;
            case MaidJob::NONE: ADD_FAILURE() << level->name << ": " << who << " has no job"; break;
            }
        }
        // A patrol walks its route's points in a loop; a teacher's patrol waits while the gym run is empty.
        for (TeacherBT* teacher : level->GetComponentsInChildren<TeacherBT>(true)) {
            const bool patrols = std::any_of(teacher->schedule.begin(), teacher->schedule.end(), [](const auto& e) {
                return e.schedule == TeacherScheduleOptions::PATROL;
            });
            if (!patrols) continue;
            const std::string who = teacher->gameObject().name;
            switch (teacher->PatrolRoute()) {
            case TeacherPatrolRoute::ROUTE_1:
                needs.push_back({who, {"_teacherRoute_1", teacherPlaces->TeacherRoute_1().size(), 2}});
                break;
            case TeacherPatrolRoute::ROUTE_2:
                needs.push_back({who, {"_teacherRoute_2", teacherPlaces->TeacherRoute_2().size(), 2}});
                break;
            case TeacherPatrolRoute::ROUTE_3:
                needs.push_back({who, {"_teacherRoute_3", teacherPlaces->TeacherRoute_3().size(), 2}});
                break;
            case TeacherPatrolRoute::NONE: ADD_FAILURE() << level->name << ": " << who << " patrols no route"; break;
            }
            needs.push_back({who, {"gymRunRoute", studentPlaces->gymRunRoute.size(), 1}});
        }
        for (RegularStudentBT* student : level->GetComponentsInChildren<RegularStudentBT>(true))
            for (const Schedule_Classroom& entry : student->schedule)
                if (entry.schedule == Opt::GYMRUNNING)
                    needs.push_back({student->gameObject().name, {"gymRunRoute", studentPlaces->gymRunRoute.size(), 2}});
        for (const auto& [who, need] : needs)
            EXPECT_GE(need.have, need.need) << level->name << ": " << who << " walks " << need.route << ", which has "
                                            << need.have << " spots where the tree needs " << need.need;
    }
}

// --- enough places for the day ---

/// What an activity takes from the registries: the list (by the character's class or gender where the
/// registry chooses so) and whether the place goes back when the activity ends (only the toilets').
struct Take {
    std::string list;
    bool returned = false;
};

std::vector<Take> Takes(Opt activity, Classroom room, Gender gender) {
    const bool male = gender == Gender::MALE;
    const std::string byRoom = room == Classroom::CLASSROOM_1_1 ? "1" : room == Classroom::CLASSROOM_2_1 ? "2" : "?";
    switch (activity) {
    case Opt::CLASSROOM: return {{"classroom_" + byRoom}};
    case Opt::CLEANING: return {{"cleaningLocation_" + byRoom}};
    case Opt::SOCIALIZE: return {{"socializeLocations"}};
    case Opt::TOILET:
        return {{male ? "maleToiletCabins" : "femaleToiletCabins", true},
                {male ? "maleToiletSinks" : "femaleToiletSinks", true}};
    case Opt::REST: return {{"restLocations"}};
    case Opt::COOCKINGCLUB: return {{"coockingClub"}};
    case Opt::COMPUTERCLUB: return {{"computerClub"}};
    case Opt::ARTCLUB: return {{"artClub"}};
    case Opt::LIBRARY: return {{"librarySeats"}};
    case Opt::GARDENINGCLUB: return {{"gardeningClub"}};
    case Opt::LOCKER: return {{"lockers"}};
    case Opt::CAFETERIA: return {{"cafeteriaSeats"}};
    case Opt::GYMLOCKER: return {{male ? "gymLockerMale" : "gymLockerFemale"}};
    case Opt::GYMEXERCISE: return {{"gymExerciseLocations"}};
    default: return {}; // home, the gym run, meetings and the static activities take no place of their own
    }
}

/// How many markers each list of the registries holds.
std::map<std::string, std::size_t> SupplyOf(const World& world) {
    const StudentLocationsManager* s = world.FindObjectOfType<StudentLocationsManager>();
    const TeacherLocationsManager* t = world.FindObjectOfType<TeacherLocationsManager>();
    if (!s || !t) return {};
    return {{"femaleToiletCabins", s->femaleToiletCabins.size()}, {"femaleToiletSinks", s->femaleToiletSinks.size()},
            {"maleToiletCabins", s->maleToiletCabins.size()},     {"maleToiletSinks", s->maleToiletSinks.size()},
            {"lockers", s->lockers.size()},                       {"classroom_1", s->classroom_1.size()},
            {"classroom_2", s->classroom_2.size()},               {"socializeLocations", s->socializeLocations.size()},
            {"cleaningLocation_1", s->cleaningLocation_1.size()}, {"cleaningLocation_2", s->cleaningLocation_2.size()},
            {"coockingClub", s->coockingClub.size()},             {"computerClub", s->computerClub.size()},
            {"gardeningClub", s->gardeningClub.size()},           {"artClub", s->artClub.size()},
            {"librarySeats", s->librarySeats.size()},             {"cafeteriaSeats", s->cafeteriaSeats.size()},
            {"gymLockerMale", s->gymLockerMale.size()},           {"gymLockerFemale", s->gymLockerFemale.size()},
            {"gymExerciseLocations", s->gymExerciseLocations.size()}, {"restLocations", s->restLocations.size()},
            {"teacherFacultyRooms", t->teacherFacultyRooms.size()}};
}

std::string ClockText(int minute) {
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", minute / 60, minute % 60);
    return text;
}

/// The most characters of a day that hold or want a place of one list at one clock time, when, and who.
struct Demand {
    std::size_t peak = 0;
    int minute = 0;
    std::set<std::string> who;
};

std::map<std::string, Demand> PeakDemand(GameObject& level) {
    // Who is doing what from which minute: each character's takes then.
    struct Wanting {
        std::string who;
        int from;  ///< minute the activity starts
        int until; ///< minute the next entry starts (a kept place is held to the end of the day)
        std::vector<Take> takes;
    };
    std::vector<Wanting> wants;
    std::set<int> minutes;
    for (RegularStudentBT* student : level.GetComponentsInChildren<RegularStudentBT>(true)) {
        std::vector<Schedule_Classroom> day = student->schedule;
        std::stable_sort(day.begin(), day.end(),
                         [](const auto& a, const auto& b) { return Minutes(a.time) < Minutes(b.time); });
        for (std::size_t i = 0; i < day.size(); ++i) {
            const int from = Minutes(day[i].time), until = i + 1 < day.size() ? Minutes(day[i + 1].time) : 24 * 60;
            minutes.insert(from);
            wants.push_back({student->gameObject().name, from, until,
                             Takes(day[i].schedule, student->Classroom(), student->gender)});
        }
    }
    for (TeacherBT* teacher : level.GetComponentsInChildren<TeacherBT>(true))
        for (const Schedule_Teacher& entry : teacher->schedule)
            if (entry.schedule == TeacherScheduleOptions::FACULTYROOM) {
                minutes.insert(Minutes(entry.time));
                wants.push_back({teacher->gameObject().name, Minutes(entry.time), 24 * 60, {{"teacherFacultyRooms"}}});
            }
    std::map<std::string, Demand> out;
    for (const int minute : minutes) {
        std::map<std::string, std::set<std::string>> holders; // list -> characters holding or wanting one
        for (const Wanting& w : wants)
            for (const Take& take : w.takes) {
                const bool holds = take.returned ? (w.from <= minute && minute < w.until) : w.from <= minute;
                if (holds) holders[take.list].insert(w.who);
            }
        for (auto& [list, who] : holders)
            if (Demand& d = out[list]; who.size() > d.peak) d = {who.size(), minute, std::move(who)};
    }
    return out;
}

TEST_F(ShippedLevelsTest, NoClockTimeOfADayWantsMorePlacesOfAKindThanTheSchoolHas) {
    const std::map<std::string, std::size_t> supply = SupplyOf(school->tw.world);
    ASSERT_FALSE(supply.empty());
    for (GameObject* level : school->Levels())
        for (const auto& [list, demand] : PeakDemand(*level)) {
            const auto have = supply.find(list);
            ASSERT_NE(have, supply.end()) << level->name << " wants places of an unknown list " << list;
            std::string names;
            for (const std::string& n : demand.who) names += " " + n;
            EXPECT_LE(demand.peak, have->second) << level->name << " at " << ClockText(demand.minute) << ": "
                                                 << demand.peak << " characters want a place of " << list
                                                 << ", which has " << have->second << ":" << names;
        }
}

// --- timetables ---

/// Every timetable of the level: who, and its entries' times and activity names in list order.
struct Timetable {
    std::string who;
    std::vector<std::pair<std::string, std::string>> entries; ///< (time, activity)
};

std::vector<Timetable> TimetablesOf(GameObject& level) {
    std::vector<Timetable> out;
    for (RegularStudentBT* s : level.GetComponentsInChildren<RegularStudentBT>(true)) {
        Timetable t{s->gameObject().name, {}};
        for (const auto& e : s->schedule) t.entries.emplace_back(e.time, std::string(EnumName(e.schedule)));
        out.push_back(std::move(t));
    }
    for (TeacherBT* s : level.GetComponentsInChildren<TeacherBT>(true)) {
        Timetable t{s->gameObject().name, {}};
        for (const auto& e : s->schedule) t.entries.emplace_back(e.time, std::string(EnumName(e.schedule)));
        out.push_back(std::move(t));
    }
    for (MaidBT* s : level.GetComponentsInChildren<MaidBT>(true)) {
        Timetable t{s->gameObject().name, {}};
        for (const auto& e : s->schedule) t.entries.emplace_back(e.time, std::string(EnumName(e.schedule)));
        out.push_back(std::move(t));
    }
    return out;
}

/// The clock announces "H:MM" once a minute from 7:01 (7:00 never is) and ends the day at 19:00.
bool Announced(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 2 || text.size() != colon + 3) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != colon && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    if (text[0] == '0') return false; // the hour has no leading zero
    const int m = Minutes(text);
    return m % 60 < 60 && m >= 7 * 60 + 1 && m < 19 * 60;
}

TEST_F(ShippedLevelsTest, EveryTimetableTimeIsAClockTextTheDayAnnouncesInOrder) {
    for (GameObject* level : school->Levels())
        for (const Timetable& t : TimetablesOf(*level)) {
            EXPECT_FALSE(t.entries.empty()) << level->name << ": " << t.who << " has no timetable";
            for (std::size_t i = 0; i < t.entries.size(); ++i) {
                const auto& [time, activity] = t.entries[i];
                EXPECT_TRUE(Announced(time)) << level->name << ": " << t.who << "'s " << activity << " at \"" << time
                                             << "\" is no time the clock announces (7:01 to 18:59, as H:MM)";
                if (i > 0 && Announced(time) && Announced(t.entries[i - 1].first)) {
                    EXPECT_LT(Minutes(t.entries[i - 1].first), Minutes(time))
                        << level->name << ": " << t.who << "'s " << activity << " at " << time << " comes after "
                        << t.entries[i - 1].second << " at " << t.entries[i - 1].first;
                }
            }
        }
}

TEST_F(ShippedLevelsTest, AnActivityThatEndsByItselfMovesOnToTheEntryAfterIt) {
    // The locker, the gym locker and the toilet end with NextSchedule, which moves to the entry after the
    // one that last changed the activity, and the clock's change records that entry only when the activity
    // differed from the one left before. Played through entry by entry (each countdown done before the
    // next entry's time), a countdown must lead on to the entry after its own, and never be the last.
    for (GameObject* level : school->Levels())
        for (RegularStudentBT* s : level->GetComponentsInChildren<RegularStudentBT>(true)) {
            const std::vector<Schedule_Classroom>& day = s->schedule;
            Opt current = Opt::NONE, previous = Opt::NONE;
            std::size_t index = 0;
            for (std::size_t i = 0; i < day.size(); ++i) {
                if (current != previous) previous = current, index = i;
                current = day[i].schedule;
                if (current != Opt::LOCKER && current != Opt::GYMLOCKER && current != Opt::TOILET) continue;
                const std::string what = level->name + ": " + s->gameObject().name + "'s " +
                                         std::string(EnumName(current)) + " at " + day[i].time;
                ASSERT_LT(i + 1, day.size()) << what << " is the last entry: it has nothing to move on to";
                EXPECT_EQ(index + 1, i + 1) << what << " moves on to " << EnumName(day[index + 1].schedule) << " at "
                                            << day[index + 1].time << ", not to the entry after it";
                previous = current;
                current = day[index + 1].schedule;
            }
        }
}

// --- what a day holds ---

TEST_F(ShippedLevelsTest, EachDayHoldsItsClockPeopleWeaponsAndAllThreeDisposals) {
    // Nothing of a day lies outside its level object, where it would run before the day starts.
    const std::vector<GameObject*> roots = school->tw.world.activeScene().GetRootGameObjects();
    ASSERT_TRUE(std::any_of(roots.begin(), roots.end(), [](const GameObject* r) { return r->name == "Levels"; }));
    for (GameObject* root : roots) {
        if (root->name == "Levels") continue;
        EXPECT_TRUE(root->GetComponentsInChildren<TimeManager>(true).empty()) << root->name << " holds a clock outside the days";
        EXPECT_TRUE(root->GetComponentsInChildren<Character>(true).empty()) << root->name << " holds characters outside the days";
        EXPECT_TRUE(root->GetComponentsInChildren<PickUpWeaponEvent>(true).empty())
            << root->name << " holds a weapon outside the days";
        EXPECT_TRUE(root->GetComponentsInChildren<DisposalSite>(true).empty())
            << root->name << " holds a disposal site outside the days";
    }
    for (GameObject* level : school->Levels()) {
        EXPECT_EQ(level->GetComponentsInChildren<TimeManager>(true).size(), 1u) << level->name << " has no clock of its own";
        EXPECT_FALSE(level->GetComponentsInChildren<Character>(true).empty()) << level->name << " has nobody";
        EXPECT_FALSE(level->GetComponentsInChildren<PickUpWeaponEvent>(true).empty()) << level->name << " has no weapon";
        // A body goes into the ground with the spade, into the dumpster in bags with the tools, or down the
        // sewer in a barrel with the acid: all three, every day.
        EXPECT_FALSE(level->GetComponentsInChildren<GetSpade>(true).empty()) << level->name << " has no spade";
        EXPECT_FALSE(level->GetComponentsInChildren<GroundHoleController>(true).empty()) << level->name << " has no hole";
        EXPECT_FALSE(level->GetComponentsInChildren<GetTools>(true).empty()) << level->name << " has no tools";
        EXPECT_FALSE(level->GetComponentsInChildren<DumpsterController>(true).empty()) << level->name << " has no dumpster";
        EXPECT_FALSE(level->GetComponentsInChildren<GetAcid>(true).empty()) << level->name << " has no acid";
        EXPECT_FALSE(level->GetComponentsInChildren<SewersController>(true).empty()) << level->name << " has no sewer";
        std::size_t targets = 0;
        for (Character* c : level->GetComponentsInChildren<Character>(true)) targets += c->isTarget;
        EXPECT_GE(targets, 1u) << level->name << " has no target";
    }
}

TEST_F(ShippedLevelsTest, EachDayManagesItsOwnLocksCamerasAndGroups) {
    // The managers of a day's doors, cameras and groups live in the day, beside what they manage.
    for (GameObject* root : school->tw.world.activeScene().GetRootGameObjects()) {
        if (root->name == "Levels") continue;
        EXPECT_TRUE(root->GetComponentsInChildren<KeysManager>(true).empty()) << root->name << " holds keys of no day";
        EXPECT_TRUE(root->GetComponentsInChildren<RandomDoors>(true).empty()) << root->name << " locks doors of no day";
        EXPECT_TRUE(root->GetComponentsInChildren<SurveillanceCameraManager>(true).empty())
            << root->name << " counts down for no day's cameras";
        EXPECT_TRUE(root->GetComponentsInChildren<RandomCharacters>(true).empty()) << root->name << " draws groups of no day";
    }
    for (GameObject* level : school->Levels()) {
        const auto under = [&](const Component* c) { return c && c->transform().IsChildOf(level->transform()); };
        // A lockable door finds the keys manager of its scene: the day's, one only.
        const std::size_t locks = level->GetComponentsInChildren<DoorLockerManager>(true).size();
        EXPECT_EQ(level->GetComponentsInChildren<KeysManager>(true).size(), locks ? 1u : 0u)
            << level->name << " has " << locks << " lockable doors";
        if (const RandomDoors* doors = level->GetComponentInChildren<RandomDoors>(true)) {
            for (const Ref<GameObject>& part : {doors->door_0_Open, doors->door_0_Close, doors->key_0, doors->door_1_Open,
                                                doors->door_1_Close, doors->key_1}) {
                EXPECT_TRUE(part && part->transform().IsChildOf(level->transform()))
                    << level->name << "'s random doors name a door or key outside the day";
            }
        }
        // Cameras need a countdown to come back on: the day's manager, whose label is the day's own.
        const std::vector<SurveillanceCamera*> cameras = level->GetComponentsInChildren<SurveillanceCamera>(true);
        const std::vector<SurveillanceCameraManager*> countdowns = level->GetComponentsInChildren<SurveillanceCameraManager>(true);
        EXPECT_EQ(countdowns.size(), cameras.empty() ? 0u : 1u) << level->name << " has " << cameras.size() << " cameras";
        for (const SurveillanceCameraManager* m : countdowns)
            EXPECT_TRUE(under(m->disableTimer.get())) << level->name << "'s countdown shows outside the day";
        if (!cameras.empty()) {
            EXPECT_FALSE(level->GetComponentsInChildren<DisableSurveillanceEvent>(true).empty())
                << level->name << " has cameras and no switch";
        }
        // A group that stays away takes nobody whom the day needs.
        if (const RandomCharacters* groups = level->GetComponentInChildren<RandomCharacters>(true))
            for (const auto* group : {&groups->group_0, &groups->group_1, &groups->group_2, &groups->group_3, &groups->group_4})
                for (const Ref<GameObject>& member : *group) {
                    ASSERT_TRUE(member && member->transform().IsChildOf(level->transform())) << level->name;
                    const Character* c = member->GetComponent<Character>();
                    EXPECT_TRUE(c && !c->isTarget) << level->name << ": " << member->name
                                                  << " may stay away, but a target that does leaves the day unwinnable";
                }
    }
}

// --- the days' own things, at work ---

/// One day of the level scene started headless, with the player moved about by hand and actions taken
/// the way the action button takes them.
class ShippedDayScene {
public:
    explicit ShippedDayScene(int index) {
        GameData::currentLevel = index;
        if (!SceneManager::Of(tw.world).LoadScene(2)) {
            ADD_FAILURE() << SceneManager::Of(tw.world).lastError();
            return;
        }
        tw.RunFor(2.5f);
        level = tw.world.Find("Levels/Level_" + std::to_string(index + 1));
        player = tw.world.FindObjectOfType<PlayerController>();
        EXPECT_TRUE(level && player) << "day " << index + 1 << " did not start";
    }
    GameObject* Thing(const std::string& path) const {
        Transform* t = level ? level->transform().Find(path) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    void WalkTo(const Vector3& at) {
        player->transform().SetPosition(at);
        Physics::SyncTransforms();
        tw.Step(3);
    }
    /// Stands in `owner`'s offer and takes it, waiting out its duration; false when nothing is offered.
    bool TakeAction(GameObject& owner) {
        WalkTo(PropPlace(owner.transform()).at);
        return test::TakeOfferedAction(tw, owner);
    }
    Character* Person(const std::string& name) const {
        for (Character* c : PeopleOf(*level))
            if (c->gameObject().name == name) return c;
        return nullptr;
    }

    test::ContentRootScope root{HALLPASS_CONTENT_DIR};
    test::TestWorld tw{7};
    test::ScratchDataFolder data{"shippeddayscene"};
    GameObject* level = nullptr;
    PlayerController* player = nullptr;
};

TEST(ShippedDayThingsTest, TheCameraSwitchBlindsTheDaysCamerasForFifteenSecondsWithTheCountdownShown) {
    for (const int day : {4, 7, 9}) {
        SCOPED_TRACE("day " + std::to_string(day + 1));
        ShippedDayScene s(day);
        if (::testing::Test::HasFatalFailure() || !s.level) return;
        const std::vector<SurveillanceCamera*> cameras = s.level->GetComponentsInChildren<SurveillanceCamera>();
        ASSERT_GE(cameras.size(), 2u);
        GameObject* sw = s.Thing("Props/CameraSwitch");
        GameObject* countdown = s.Thing("Screen/Cameras/Countdown");
        ASSERT_TRUE(sw && countdown);
        for (const SurveillanceCamera* c : cameras) EXPECT_TRUE(c->Watching()) << c->gameObject().name;
        EXPECT_FALSE(countdown->activeSelf());

        ASSERT_TRUE(s.TakeAction(*sw)) << "the switch offers nothing";
        for (const SurveillanceCamera* c : cameras) EXPECT_FALSE(c->Watching()) << c->gameObject().name << " still looks";
        EXPECT_TRUE(countdown->activeSelf());
        EXPECT_EQ(countdown->GetComponent<Text>()->text.rfind("Surveillance disabled: ", 0), 0u)
            << countdown->GetComponent<Text>()->text;
        s.tw.RunFor(15.5f);
        for (const SurveillanceCamera* c : cameras) EXPECT_TRUE(c->Watching()) << c->gameObject().name << " stays blind";
        EXPECT_FALSE(countdown->activeSelf());
    }
}

TEST(ShippedDayThingsTest, ASetTrapKnocksOutTheFirstWhoStepsOnItAndIsPutAway) {
    ShippedDayScene s(6);
    if (::testing::Test::HasFatalFailure() || !s.level) return;
    GameObject* kit = s.Thing("Props/Trap_1");
    ASSERT_NE(kit, nullptr);
    ASSERT_NE(TrapPool::Instance(), nullptr) << "the level has no trap pool";
    for (Transform* copy : TrapPool::Instance()->transform().children())
        EXPECT_FALSE(copy->gameObject().activeSelf()) << "a trap lies unset until the player sets it";
    ASSERT_TRUE(s.TakeAction(*kit));
    GameObject* plate = TrapPool::Trap();
    ASSERT_NE(plate, nullptr);
    ASSERT_TRUE(plate->activeInHierarchy());
    EXPECT_TRUE(plate->CompareTag("Trap"));
    EXPECT_LT(glm::distance(plate->transform().position(), kit->transform().position()), 0.01f)
        << "the trap lies where its kit was";
    s.WalkTo({-18.f, 0.f, -28.f}); // the player steps away; a trap is for others

    Character* walker = s.Person("Student_1");
    ASSERT_NE(walker, nullptr);
    ASSERT_FALSE(walker->Unconscious());
    walker->GetComponent<NavMeshAgent>()->Warp(kit->transform().position());
    Physics::SyncTransforms();
    s.tw.Step(5);
    EXPECT_TRUE(walker->Unconscious()) << "the student walked onto the trap and was not caught";
    EXPECT_FALSE(plate->activeSelf()) << "a trap works once";
}

TEST(ShippedDayThingsTest, TheRadioPlaysTenSecondsForWatchersToSee) {
    ShippedDayScene s(6);
    if (::testing::Test::HasFatalFailure() || !s.level) return;
    GameObject* radio = s.Thing("Props/Radio_1");
    GameObject* speaker = s.Thing("Props/Radio_1/Speaker");
    ASSERT_TRUE(radio && speaker);
    ASSERT_NE(DecoyPool::Instance(), nullptr) << "the level has no decoy pool";
    for (Transform* copy : DecoyPool::Instance()->transform().children())
        EXPECT_FALSE(copy->gameObject().activeSelf()) << "a radio plays only once switched on";
    ASSERT_TRUE(s.TakeAction(*radio));
    GameObject* playing = DecoyPool::Decoy();
    ASSERT_NE(playing, nullptr);
    EXPECT_TRUE(playing->activeInHierarchy());
    EXPECT_LT(glm::distance(playing->transform().position(), speaker->transform().position()), 0.01f)
        << "the decoy plays over the radio's speaker";
    const auto& seen = VisionTarget::GetAll();
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const Ref<VisionTarget>& t) { return t.get() && &t->gameObject() == playing; }))
        << "the playing radio is something watchers can see";
    const AudioSource* sound = playing->GetComponent<AudioSource>();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->isPlaying()) << "the radio is silent";
    s.tw.RunFor(9.5f);
    EXPECT_TRUE(playing->activeSelf());
    s.tw.RunFor(1.f);
    EXPECT_FALSE(playing->activeSelf()) << "the radio stops after 10 s";
}

TEST(ShippedDayThingsTest, TheRivalsHeartsShowWhileSheStandsBySenpaiAndNotOnceHeHasGone) {
    for (const int day : {5, 9}) {
        SCOPED_TRACE("day " + std::to_string(day + 1));
        ShippedDayScene s(day);
        if (::testing::Test::HasFatalFailure() || !s.level) return;
        GameObject* hearts = s.Thing("Target_1/Hearts");
        Character* senpai = s.Person("Senpai");
        ASSERT_TRUE(hearts && senpai);
        const TimeManager* clock = TimeManager::Instance();
        ASSERT_NE(clock, nullptr);
        // The player idles where the day put her; watchers who find her out of class would fill the
        // suspicion meter and end the day, and a stopped clock never reaches the time waited for.
        if (auto* meter = s.tw.world.FindObjectOfType<SuspiciousnessBarManager>()) meter->SetEnabled(false);
        const auto until = [&](int minute) {
            for (int steps = 0; clock->CurrentTime() < minute * 60.f; ++steps) {
                ASSERT_LT(steps, 20000) << "the clock stopped at " << clock->CurrentTime() / 60.f << " minutes";
                s.tw.Step(10, 1.f / 30.f);
            }
        };
        until(7 * 60 + 10); // their morning meeting, where they stood at 7:00
        EXPECT_TRUE(hearts->activeSelf()) << "no hearts beside Senpai";
        until(11 * 60 + 50); // he has left their lunch meeting for the cafeteria; she waits on
        EXPECT_FALSE(hearts->activeSelf()) << "hearts with Senpai gone";
    }
}

TEST(ShippedDayThingsTest, TheBatAndTheHammerArmThePlayerWithTheirOwnModels) {
    ShippedDayScene s(7);
    if (::testing::Test::HasFatalFailure() || !s.level) return;
    const WeaponManager* weapons = s.player->GetComponent<WeaponManager>();
    ASSERT_NE(weapons, nullptr);
    EXPECT_EQ(s.level->GetComponentsInChildren<PickUpWeaponEvent>().size(), 2u) << "the bat and the hammer, no knife";
    for (const char* name : {"BatPickUp", "HammerPickUp"}) {
        GameObject* pickUp = s.Thing(std::string("Props/") + name);
        ASSERT_NE(pickUp, nullptr) << name;
        const int index = pickUp->GetComponent<PickUpWeaponEvent>()->weaponIndex;
        ASSERT_LT(static_cast<std::size_t>(index), weapons->weaponList.size());
        ASSERT_TRUE(s.TakeAction(*pickUp)) << name << " offers nothing";
        EXPECT_TRUE(s.player->IsGotWeapon());
        EXPECT_EQ(weapons->selectedWeapon.get(), weapons->weaponList[static_cast<std::size_t>(index)].get()) << name;
        EXPECT_FALSE(pickUp->activeSelf()) << name << " is taken";
    }
}

TEST(ShippedDayThingsTest, TheLastDaysGroupsComeOrStayAwayTogetherAndItsLeaversHaveATimeToGo) {
    ShippedDayScene s(9);
    if (::testing::Test::HasFatalFailure() || !s.level) return;
    const RandomCharacters* groups = s.level->GetComponentInChildren<RandomCharacters>();
    ASSERT_NE(groups, nullptr);
    s.tw.RunFor(5.f); // the groups are drawn 4 s after the manager's first frame
    const Targeter* targeter = s.player->GetComponent<Targeter>();
    for (const auto* group : {&groups->group_0, &groups->group_1, &groups->group_2, &groups->group_3, &groups->group_4}) {
        ASSERT_FALSE(group->empty());
        const bool present = (*group)[0]->activeSelf();
        for (const Ref<GameObject>& member : *group) {
            ASSERT_NE(member.get(), nullptr);
            EXPECT_EQ(member->activeSelf(), present) << member->name << " is not with its group";
            EXPECT_FALSE(member->GetComponent<Character>()->isTarget) << member->name << ": a target that stays away leaves the day unwinnable";
            if (!present && targeter) {
                for (const Ref<GameObject>& listed : targeter->targetLst)
                    EXPECT_NE(listed.get(), member.get()) << member->name << " is away but still a target of the player's";
            }
        }
    }
    const std::vector<RandomizeScheduleTime*> leavers = s.level->GetComponentsInChildren<RandomizeScheduleTime>(true);
    EXPECT_GE(leavers.size(), 2u);
    const std::set<std::string> times = {"9:00", "10:00", "11:00", "13:00", "14:00", "15:00", "16:00"};
    for (const RandomizeScheduleTime* leaver : leavers)
        EXPECT_TRUE(times.count(leaver->Time())) << leaver->gameObject().name << " leaves at \"" << leaver->Time() << "\"";
}

// --- going home ---

/// One day of the level scene played headless, nobody interfering, from 7:00 to 19:00.
class ShippedDaysTest : public ::testing::TestWithParam<int> {};

TEST_P(ShippedDaysTest, EveryStudentWithAHomeEntryLeavesThroughTheGateBeforeTheDayEnds) {
    // Everyone leaves through the one gate within the last hours: a crowd there, a student held up on the
    // way, or an exit nobody reaches leaves somebody standing at 19:00.
    test::ContentRootScope root{HALLPASS_CONTENT_DIR};
    test::TestWorld tw{7};
    test::ScratchDataFolder data{"shippedday"};
    GameData::currentLevel = GetParam();
    ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(2)) << SceneManager::Of(tw.world).lastError();
    tw.RunFor(2.5f); // the level manager switches the day on 2 s in
    const std::string name = "Levels/Level_" + std::to_string(GetParam() + 1);
    GameObject* level = tw.world.Find(name);
    ASSERT_NE(level, nullptr) << name << " did not start";
    const StudentLocationsManager* places = StudentLocationsManager::Instance();
    ASSERT_TRUE(places && places->Home());
    const Vector3 gate = places->Home()->position();
    // The player idles all day where the day put her; watchers who find her out of class would fill the
    // suspicion meter and end the day before anyone goes home.
    if (auto* meter = tw.world.FindObjectOfType<SuspiciousnessBarManager>()) meter->SetEnabled(false);

    std::vector<RegularStudentBT*> leaving;
    for (RegularStudentBT* s : level->GetComponentsInChildren<RegularStudentBT>(true))
        if (std::any_of(s->schedule.begin(), s->schedule.end(), [](const auto& e) { return e.schedule == Opt::HOME; }))
            leaving.push_back(s);
    ASSERT_FALSE(leaving.empty());
    // The whole day at 30 frames a second, until the clock has rung 19:00.
    const TimeManager* clock = TimeManager::Instance();
    ASSERT_NE(clock, nullptr);
    std::map<std::string, float> closest;
    constexpr float kFrame = 1.f / 30.f;
    const int frames = static_cast<int>(3600.f / kFrame); // an hour of game time is ample for the school's clock
    for (int frame = 0; frame < frames && clock->CurrentTime() < 19.f * 3600.f; ++frame) {
        tw.Step(1, kFrame);
        for (RegularStudentBT* s : leaving)
            if (s->gameObject().activeSelf()) {
                const float d = glm::length(s->transform().position() - gate);
                auto [it, fresh] = closest.emplace(s->gameObject().name, d);
                if (!fresh) it->second = std::min(it->second, d);
            }
    }
    ASSERT_GE(clock->CurrentTime(), 19.f * 3600.f) << "the day did not run to its end";
    for (RegularStudentBT* s : leaving)
        EXPECT_FALSE(s->gameObject().activeSelf())
            << level->name << ": " << s->gameObject().name << " is still at school at the end of the day, at "
            << At(s->transform().position()) << ", " << closest[s->gameObject().name] << " m from the gate at its closest";
}

// --- the whole day, reported ---

/// Where a character's activity of the moment sends it, how close counts as there, and whether the
/// activity keeps it on the move (a round, a run) rather than standing at its place.
struct Goal {
    int activity = 0;         ///< the enumeration's value; 0 is none
    std::string name;         ///< the activity's name
    const Transform* place = nullptr;
    std::vector<const Transform*> round; ///< a round's or a run's spots, any of which counts as on it
    float reach = 1.5f;       ///< metres, flat
    bool moving = false;
    bool home = false;        ///< reached by leaving the school
};

Goal GoalOf(const Character& c) {
    Goal g;
    if (const auto* s = c.GetComponent<RegularStudentBT>()) {
        const Opt a = s->CurrentSchedule();
        g.activity = static_cast<int>(a);
        g.name = std::string(EnumName(a));
        switch (a) {
        case Opt::CLASSROOM: g.place = s->ClassroomLocation(); break;
        case Opt::CLEANING: g.place = s->CleaningLocation(); break;
        case Opt::LOCKER: g.place = s->Locker(); break;
        case Opt::TOILET: g.place = s->ToiletCabin() ? s->ToiletCabin() : s->ToiletSink(), g.reach = 2.5f; break;
        case Opt::SOCIALIZE:
        case Opt::STATICSOCIALIZE: g.place = s->SocialiseLocation(); break;
        case Opt::REST: g.place = s->RestLocation(); break;
        case Opt::CAFETERIA: g.place = s->CafeteriaSeat(); break;
        case Opt::GYMLOCKER: g.place = s->GymLocker(); break;
        case Opt::GYMEXERCISE: g.place = s->GymExerciseLocation(); break;
        case Opt::COMPUTERCLUB: g.place = s->ComputerClub(); break;
        case Opt::COOCKINGCLUB:
        case Opt::STATICCOOCKINGCLUB: g.place = s->CoockingClub(); break;
        case Opt::GARDENINGCLUB: g.place = s->GardeningClub(); break;
        case Opt::ARTCLUB:
        case Opt::STATICARTCLUB: g.place = s->ArtClub(); break;
        case Opt::LIBRARY: g.place = s->Library(); break;
        case Opt::MEETING: g.place = s->MeetingLocation(); break;
        case Opt::GYMRUNNING:
            g.place = s->GymRunStart(), g.moving = true, g.reach = 5.5f;
            for (const Ref<Transform>& spot : s->GymRunRoute()) g.round.push_back(spot.get());
            break;
        case Opt::HOME: g.place = s->Home(), g.home = true; break;
        default: break;
        }
    } else if (const auto* t = c.GetComponent<TeacherBT>()) {
        using T = TeacherScheduleOptions;
        const T a = t->CurrentSchedule();
        g.activity = static_cast<int>(a);
        g.name = std::string(EnumName(a));
        g.reach = 2.5f;
        switch (a) {
        case T::PATROL:
            g.place = t->PatrolRouteLocation().empty() ? nullptr : t->PatrolRouteLocation().front().get();
            g.moving = true, g.reach = 5.5f;
            for (const Ref<Transform>& spot : t->PatrolRouteLocation()) g.round.push_back(spot.get());
            break;
        case T::CLASSROOM_1:
        case T::CLASSROOM_2: g.place = t->Classroom(); break;
        case T::FACULTYROOM: g.place = t->FacultyRoom(); break;
        case T::PRINCIPALOFFICE: g.place = t->PrincipalOffice(); break;
        case T::MEETING: g.place = t->MeetingLocation(); break;
        default: break;
        }
    } else if (const auto* m = c.GetComponent<MaidBT>()) {
        using M = MaidScheduleOptions;
        const M a = m->CurrentSchedule();
        g.activity = static_cast<int>(a);
        g.name = std::string(EnumName(a));
        switch (a) {
        case M::JOB:
            g.place = m->JobRoute.empty() ? nullptr : m->JobRoute.front().get(), g.moving = true;
            for (const Ref<Transform>& spot : m->JobRoute) g.round.push_back(spot.get());
            break;
        case M::CLEANING:
            g.place = m->CleaningRoute.empty() ? nullptr : m->CleaningRoute.front().get(), g.moving = true;
            for (const Ref<Transform>& spot : m->CleaningRoute) g.round.push_back(spot.get());
            break;
        case M::MEETING: g.place = m->MeetingLocation(); break;
        default: break;
        }
    }
    return g;
}

/// One day played headless with nobody interfering, watched as it goes: how long everyone takes to
/// reach the place of each activity, who stands still where the timetable means them to walk, and for
/// how long each target is left where nobody sees it or stands in earshot.
struct DayReport {
    static constexpr float kFrame = 1.f / 30.f;
    static constexpr float kLookEvery = 0.25f; ///< seconds of game time between looks (5 s of the clock)
    static constexpr int kFreezeMinutes = 5;   ///< on the move or on the way, nobody stands this long
    /// A target is alone this long at least once a day: a strike, the cut (six seconds, two minutes of
    /// the clock) and the first carry, with room to spare.
    static constexpr int kAloneMinutes = 8;
    /// Every place is reached this soon after its activity starts: walking across the school takes about
    /// nine minutes of the clock at its speed of 20.
    static constexpr int kReachMinutes = 15;

    struct Episode {
        Goal goal;
        float from = 0.f;          ///< clock seconds
        bool reached = false;
        Vector3 anchor{0.f};       ///< where the character stood when it last moved
        float still = 0.f;         ///< clock seconds of the last move
        bool frozen = false;
    };
    struct Watch {
        float unseenFrom = -1.f;   ///< clock seconds; -1 while seen
        float longest = 0.f, longestFrom = 0.f;
    };

    int characters = 0, students = 0, staff = 0;
    int away = -1; ///< characters who stayed away today (a random group), counted at 7:30
    float worstReach = 0.f;
    std::string worstReachWhat;
    std::vector<std::string> late, missed, freezes;
    std::map<std::string, Watch> targets;
    std::map<const Character*, Episode> episodes;
    bool gameOverAtSeven = false;
    float endedAt = 0.f;

    static float Flat(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

    /// The watcher sees the target, with a margin (it turns while the body lies), or stands in earshot of
    /// the blow, which turns it round, with nothing between them. A camera turns for nothing and hears
    /// nothing: it sees what its view holds.
    static bool Watches(const EnemyVision& watcher, const Character& target) {
        const GameObject* t = &target.gameObject();
        if (watcher.GetComponent<SurveillanceCamera>())
            return watcher.CanSeeObject(t, watcher.vision_range, watcher.vision_angle);
        return watcher.CanSeeObject(t, watcher.vision_range + 3.f, watcher.vision_angle + 40.f) ||
               watcher.CanSeeObject(t, 6.f, 360.f);
    }

    void Close(const Character& c, Episode& e, float now) {
        if (e.goal.activity == 0 || e.reached) return;
        // Left before arriving: fine when the activity was too short to get there, not when it was long.
        if (now - e.from > kReachMinutes * 60.f)
            missed.push_back(c.gameObject().name + " " + e.goal.name + " from " + ClockText(int(e.from / 60.f)));
    }

    void Look(World& world, GameObject& level, float now) {
        if (away < 0 && now >= 7.5f * 3600.f) {
            away = 0;
            for (Character* c : PeopleOf(level)) away += !c->gameObject().activeInHierarchy();
        }
        for (Character* c : PeopleOf(level)) {
            auto it = episodes.find(c);
            if (!c->gameObject().activeInHierarchy()) {
                // Gone home: the way home was walked to its end.
                if (it != episodes.end() && it->second.goal.home && !it->second.reached) {
                    it->second.reached = true;
                    Reached(*c, it->second, now);
                }
                continue;
            }
            if (!c->IsAlive()) continue;
            const Goal goal = GoalOf(*c);
            const Vector3 at = c->transform().position();
            if (it == episodes.end()) it = episodes.emplace(c, Episode{}).first;
            Episode& e = it->second;
            if (goal.activity != e.goal.activity) {
                Close(*c, e, now);
                e = Episode{goal, now, false, at, now, false};
            }
            e.goal.place = goal.place;
            if (goal.activity == 0) continue;
            // A round is joined at whichever of its spots (a resumed patrol goes on from where it was).
            bool there = goal.place && !goal.home && Flat(goal.place->position(), at) <= goal.reach;
            for (const Transform* spot : goal.round) there = there || (spot && Flat(spot->position(), at) <= goal.reach);
            if (!e.reached && there) {
                e.reached = true;
                Reached(*c, e, now);
            }
            if (Flat(at, e.anchor) > 0.5f) e.anchor = at, e.still = now, e.frozen = false;
            if (!e.frozen && (!e.reached || goal.moving) && now - e.still > kFreezeMinutes * 60.f) {
                e.frozen = true;
                freezes.push_back(c->gameObject().name + " " + goal.name + " (from " + ClockText(int(e.from / 60.f)) +
                                  ") stands still at " + At(at) + " from " + ClockText(int(e.still / 60.f)));
            }
        }
        // The targets: seen, or within earshot of the blow, by anyone (a camera too) but themselves.
        for (Character* target : level.GetComponentsInChildren<Character>()) {
            if (!target->isTarget || !target->IsAlive()) continue;
            bool seen = false;
            for (EnemyVision* watcher : world.FindObjectsOfType<EnemyVision>()) {
                const GameObject& who = watcher->gameObject();
                if (&who == &target->gameObject() || !who.activeInHierarchy()) continue;
                if (const Character* w = who.GetComponent<Character>(); w && !w->IsAlive()) continue;
                if (Watches(*watcher, *target)) {
                    seen = true;
                    break;
                }
            }
            Watch& w = targets[target->gameObject().name];
            if (seen) w.unseenFrom = -1.f;
            else if (w.unseenFrom < 0.f) w.unseenFrom = now;
            else if (now - w.unseenFrom > w.longest) w.longest = now - w.unseenFrom, w.longestFrom = w.unseenFrom;
        }
    }

    void Reached(const Character& c, const Episode& e, float now) {
        const float took = now - e.from;
        const std::string what = c.gameObject().name + " " + e.goal.name + " from " + ClockText(int(e.from / 60.f));
        if (took > worstReach) worstReach = took, worstReachWhat = what;
        if (took > kReachMinutes * 60.f) late.push_back(what + ": " + std::to_string(int(took / 60.f)) + " min");
    }
};

TEST_P(ShippedDaysTest, TheDayRunsToItsEndWithEveryoneWhereTheirTimetableSendsThem) {
    test::ContentRootScope root{HALLPASS_CONTENT_DIR};
    test::TestWorld tw{7};
    test::ScratchDataFolder data{"shippeddayreport"};
    GameData::currentLevel = GetParam();
    ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(2)) << SceneManager::Of(tw.world).lastError();
    // What the day wants of the school's places, before anyone takes one.
    const std::map<std::string, std::size_t> supply = SupplyOf(tw.world);
    tw.RunFor(2.5f); // the level manager switches the day on 2 s in
    const std::string name = "Levels/Level_" + std::to_string(GetParam() + 1);
    GameObject* level = tw.world.Find(name);
    ASSERT_NE(level, nullptr) << name << " did not start";
    const std::map<std::string, Demand> demand = PeakDemand(*level);
    const TimeManager* clock = TimeManager::Instance();
    ASSERT_NE(clock, nullptr);
    ASSERT_TRUE(clock->transform().IsChildOf(level->transform()))
        << "the clock that runs is the day's own";

    // Nobody interferes: the player waits out of everyone's sight, beyond the yard's far corner, so that
    // nobody stops to stare at someone out of class in the lessons.
    GameObject* player = tw.world.FindObjectOfType<PlayerController>() ? &tw.world.FindObjectOfType<PlayerController>()->gameObject() : nullptr;
    ASSERT_NE(player, nullptr);
    player->transform().SetPosition({-18.f, 0.f, -28.f});

    DayReport report;
    for (Character* c : PeopleOf(*level)) {
        ++report.characters;
        (c->GetComponent<RegularStudentBT>() ? report.students : report.staff)++;
    }
    // The whole day at 30 frames a second, looking every quarter of a second, until the clock has rung 19:00.
    const int frames = static_cast<int>(3600.f / DayReport::kFrame);
    float nextLook = 0.f;
    for (int frame = 0; frame < frames && clock->CurrentTime() < 19.f * 3600.f; ++frame) {
        tw.Step(1, DayReport::kFrame);
        if (Time::time() >= nextLook) {
            nextLook = Time::time() + DayReport::kLookEvery;
            report.Look(tw.world, *level, clock->CurrentTime());
        }
    }
    ASSERT_GE(clock->CurrentTime(), 19.f * 3600.f) << "the day did not run to its end";
    // 19:00 ends the day as a game over: the clock stops and the game-over panel shows.
    const float ended = clock->CurrentTime();
    tw.Step(30, DayReport::kFrame);
    EXPECT_EQ(clock->CurrentTime(), ended) << "the clock goes on after 19:00";
    GameObject* panel = tw.world.Find("HUD/Panels/GameOver");
    EXPECT_TRUE(panel && panel->activeSelf()) << "the game-over panel does not show at 19:00";

    // The report, one block per day.
    std::string text = level->name + ": " + std::to_string(report.characters) + " characters (" +
                       std::to_string(report.students) + " students, " + std::to_string(report.staff) + " staff" +
                       (report.away > 0 ? ", " + std::to_string(report.away) + " stayed away" : std::string()) + ")\n";
    text += "  markers, peak demand / supply:";
    for (const auto& [list, d] : demand) {
        const auto have = supply.find(list);
        text += " " + list + " " + std::to_string(d.peak) + "/" +
                (have == supply.end() ? std::string("?") : std::to_string(have->second));
    }
    char worst[256];
    std::snprintf(worst, sizeof worst, "\n  worst reach %.1f min (%s); late %zu, missed %zu, freezes %zu\n",
                  double(report.worstReach / 60.f), report.worstReachWhat.c_str(), report.late.size(),
                  report.missed.size(), report.freezes.size());
    text += worst;
    for (const auto& [who, w] : report.targets) {
        char line[160];
        std::snprintf(line, sizeof line, "  %s unseen at most %.0f min, from %s\n", who.c_str(),
                      double(w.longest / 60.f), ClockText(int(w.longestFrom / 60.f)).c_str());
        text += line;
    }
    std::printf("%s", text.c_str());

    for (const std::string& l : report.late) ADD_FAILURE() << level->name << ": " << l << " to reach its place";
    for (const std::string& m : report.missed) ADD_FAILURE() << level->name << ": " << m << " never reached its place";
    for (const std::string& f : report.freezes) ADD_FAILURE() << level->name << ": " << f;
    // Every target has a stretch of the day where a careful player can strike unseen and cut the body up
    // or carry it off before anyone comes by.
    for (const auto& [who, w] : report.targets)
        EXPECT_GE(w.longest, DayReport::kAloneMinutes * 60.f)
            << level->name << ": " << who << " is never left alone " << DayReport::kAloneMinutes << " minutes";
}

INSTANTIATE_TEST_SUITE_P(EveryDay, ShippedDaysTest, ::testing::Range(0, 10),
                         [](const ::testing::TestParamInfo<int>& day) { return "Level_" + std::to_string(day.param + 1); });

} // namespace
} // namespace hp
