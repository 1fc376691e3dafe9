/*
 * Plays a level by itself: it arms the player, kills each target unseen, cuts the body up and
 * carries the bags to the dumpster. Update is a state machine that first tests for victory, defeat
 * and timeout, then runs the current step. A step reads the world afresh each frame and acts only
 * through the scripted stick (Go, Stand) and button presses (PressActionOf, PressIfUsable). Enter
 * changes the step and Lose ends the run, both writing to the journal. FindLevel has to succeed
 * first, because the later steps use the objects it finds without testing them for null.
 */
#include "level/LevelBot.h"

#include "core/EventManager.h"
#include "core/TimeManager.h"
#include "evidence/DisposalSites.h"
#include "evidence/PickUpBodyBag.h"
#include "npc/Character.h"
#include "perception/EnemyVision.h"
#include "persistence/GameData.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMesh.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/physics/Physics.h"
#include "platform/packages/ActionButton.h"
#include "platform/packages/ActionTrigger.h"
#include "platform/packages/ThirdPersonController.h"
#include "platform/time/Time.h"
#include "platform/ui/Widgets.h"
#include "player/ActionButtons.h"
#include "player/PickUpWeaponEvent.h"
#include "player/PlayerController.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hp {

HP_REGISTER(LevelBot) { type.Field("stepTimeout", &LevelBot::stepTimeout); }

namespace {

constexpr float kReplanEvery = 0.5f;   ///< paths are found again this often while walking, seconds
constexpr float kCornerReached = 0.3f; ///< a path corner this close counts as passed, metres
constexpr float kSightMargin = 3.f;    ///< watchers are taken to see this much further, metres
constexpr float kAngleMargin = 40.f;   ///< and this much wider, degrees (they turn while the body lies)
constexpr float kEarshot = 6.f;        ///< the blow is heard within 4 m; nobody may stand this close, metres
constexpr float kShadow = 4.f;         ///< distance kept behind the target while waiting, metres
constexpr float kCutTime = 6.5f;       ///< the dismemberment fade, from the press to the clear screen, seconds

// Horizontal distance; height is ignored so that an object's raised origin does not keep the
// player from counting as arrived.
float Flat(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

const char* StepName(LevelBot::Step s) {
    switch (s) {
    case LevelBot::Step::WAITFORLEVEL: return "wait for the level";
    case LevelBot::Step::FETCHWEAPON: return "fetch the weapon";
    case LevelBot::Step::FETCHTOOLS: return "fetch the tools";
    case LevelBot::Step::STALK: return "stalk the target";
    case LevelBot::Step::CUT: return "cut the body up";
    case LevelBot::Step::FETCHBAG: return "fetch a bag";
    case LevelBot::Step::DUMPBAG: return "dump the bag";
    case LevelBot::Step::WAITFORVICTORY: return "wait for victory";
    case LevelBot::Step::OVER: return "over";
    }
    return "?";
}

} // namespace

// Detour objects have to be released with Detour's own free function, hence the custom deleter.
// The query stays null until Path first needs it.
LevelBot::LevelBot() : query_(nullptr, [](dtNavMeshQuery* q) { dtFreeNavMeshQuery(q); }) {}
LevelBot::~LevelBot() = default;

void LevelBot::OnEnable() { EventManager::DiscoveredCrimeObject.Subscribe(this, &LevelBot::CrimeDiscovered); }
void LevelBot::OnDisable() {
    EventManager::DiscoveredCrimeObject.Unsubscribe(this, &LevelBot::CrimeDiscovered);
    // The scripted stick keeps no link to the bot, so it is released here rather than left at the
    // last direction.
    Input::ClearScriptedAxes();
}

void LevelBot::CrimeDiscovered(GameObject* seen) {
    // A discovery after the run is decided changes nothing; the first outcome stands.
    if (outcome_ == Outcome::PLAYING) Lose("a watcher discovered " + std::string(seen ? seen->name : "a crime"));
}

// --- the frame ---

void LevelBot::Update() {
    if (outcome_ != Outcome::PLAYING) return;
    // Tested before the loss and the timeout, so a win that falls in the same frame as either
    // still counts as a win.
    if (PanelShowing("VictoryPanel") || PanelShowing("GameIsCompletedPanel")) {
        Stand();
        outcome_ = Outcome::WON;
        Enter(Step::OVER, "won");
        return;
    }
    if (PanelShowing("GameOver")) return Lose("the game-over panel shows");
    // Waiting for the level has no time limit. For the other steps the time runs from the last
    // Enter, and the message adds the last blocked button noted during the step.
    if (step_ != Step::WAITFORLEVEL && Time::time() - stepStarted_ > stepTimeout)
        return Lose(std::string("gave up: ") + StepName(step_) + " took too long" + (blocked_.empty() ? "" : "; " + blocked_));

    switch (step_) {
    case Step::WAITFORLEVEL:
        if (FindLevel()) Enter(Step::FETCHWEAPON, "the level started");
        break;
    case Step::FETCHWEAPON:
        // Having the weapon is not enough: the next step starts walking, so the player must be
        // idle again first.
        if (player_->IsGotWeapon() && player_->state == PlayerState::IDLE) {
            Enter(Step::FETCHTOOLS, "picked up the weapon");
        } else if (player_->state == PlayerState::IDLE) {
            Go(weaponPoint_->transform().position(), 0.2f);
            // Runs after Go on purpose: when the weapon is on offer, its Stand replaces the
            // direction that Go has just set.
            PressActionOf(*weaponPoint_);
        } else {
            Stand(); // the pick-up takes a moment; walking off would cancel it
        }
        break;
    case Step::FETCHTOOLS:
        if (player_->IsGotTools()) {
            Enter(Step::STALK, "picked up the tools");
        } else {
            Go(toolsPoint_->transform().position(), 0.2f);
            PressActionOf(*toolsPoint_);
        }
        break;
    case Step::STALK: {
        Character* target = Target();
        // Also reached when the last target dies without the bot's blow.
        if (!target) {
            Enter(Step::WAITFORVICTORY, "no target is alive");
            break;
        }
        if (player_->state != PlayerState::IDLE) {
            Stand();
            break;
        }
        const Vector3 at = target->transform().position();
        const bool unwatched = Unwatched(*target);
        // The press is tried only while unwatched, and it fails harmlessly until the attack button
        // is offered, so the bot keeps closing in until then.
        if (unwatched && PressIfUsable(attackPress_.get())) {
            Stand();
            Enter(Step::CUT, "struck " + target->gameObject().name);
            break;
        }
        // Close in only while nobody looks; otherwise keep a few metres behind.
        if (unwatched) Go(at - target->transform().forward() * 0.6f, 0.1f);
        else Go(at, kShadow);
        break;
    }
    case Step::CUT:
        if (player_->state != PlayerState::IDLE) {
            // A negative cutAt_ means that the dismember button has not been pressed yet; the
            // press is tried each frame until it works. Pressed at 100.0 s, the step ends after
            // 106.5 s, once the player is idle.
            Stand();
        } else if (cutAt_ < 0.f) {
            Stand();
            if (PressIfUsable(dismemberPress_.get())) cutAt_ = Time::time();
        } else if (Time::time() - cutAt_ > kCutTime) {
            Enter(Step::FETCHBAG, "cut the body up");
        }
        break;
    case Step::FETCHBAG:
        if (player_->state == PlayerState::CARRYBODYBAG) {
            // Remembered so that the next step can tell a dumped bag from a dropped one.
            bag_ = player_->CurrentBodyBag();
            Enter(Step::DUMPBAG, "picked up a bag");
        } else if (GameObject* bag = NearestBag()) {
            Go(bag->transform().position(), 0.2f);
            // The two bags lie close together: whichever of them the button offers will do.
            for (PickUpBodyBag* any : world().FindObjectsOfType<PickUpBodyBag>())
                if (PressActionOf(any->gameObject())) break;
        } else if (Target()) {
            // Without this reset the next CUT would measure from the old press: pressed at 100 s
            // and back at 180 s, 80 s exceeds the 6.5 s wait and the new body would be skipped.
            cutAt_ = -1.f;
            Enter(Step::STALK, "no bag left; another target is alive");
        } else {
            Enter(Step::WAITFORVICTORY, "no bag left");
        }
        break;
    case Step::DUMPBAG:
        if (player_->state != PlayerState::CARRYBODYBAG) {
            Stand();
            // A bag switched off has gone into the dumpster; one still active was dropped. Both
            // lead back to FETCHBAG, which looks for whatever bag is left, the dropped one
            // included.
            Enter(Step::FETCHBAG, bag_ && !bag_->activeSelf() ? "dumped the bag" : "dropped the bag");
        } else {
            // Heads for the trigger's volume rather than the dumpster's origin, which need not be
            // where the action is offered.
            Go(ActionSpot(*dumpster_), 0.2f);
            PressActionOf(*dumpster_);
        }
        break;
    case Step::WAITFORVICTORY:
    case Step::OVER:
        Stand();
        break;
    }
}

// --- what the bot sees ---

bool LevelBot::FindLevel() {
    // currentLevel counts from 0 and the level objects from 1, so index 0 looks for
    // "Levels/Level_1".
    const std::string levelPath = "Levels/Level_" + std::to_string(GameData::currentLevel + 1);
    GameObject* level = world().Find(levelPath); // only active objects are found
    // Not a failure: the step stays the same and the search runs again next frame.
    if (!level) return false;
    level_ = level;
    player_ = world().FindObjectOfType<PlayerController>();
    // The day's own pick-ups and sites lie under its level object, whatever their names.
    if (const auto* weapon = level->GetComponentInChildren<PickUpWeaponEvent>()) weaponPoint_ = &weapon->gameObject();
    if (const auto* tools = level->GetComponentInChildren<GetTools>()) toolsPoint_ = &tools->gameObject();
    if (const auto* bins = level->GetComponentInChildren<DumpsterController>()) dumpster_ = &bins->gameObject();
    // The action button's face is hidden while nothing is offered, so it is found through its component.
    if (GameObject* holder = world().Find("HUD/ActionButtonHolder"))
        if (ActionButton* action = holder->GetComponentInChildren<ActionButton>(true))
            actionPress_ = action->button ? action->button.get() : action->gameObject().GetComponentInChildren<Button>(true);
    if (AttackButton* attack = AttackButton::Instance())
        attackPress_ = attack->gameObject().GetComponentInChildren<Button>(true);
    if (DismemberBodyButton* dismember = DismemberBodyButton::Instance())
        dismemberPress_ = dismember->gameObject().GetComponentInChildren<Button>(true);
    // Collects everything that is absent before giving up, so one run reports the whole list, for
    // example "the level lacks the tools, a dumpster".
    std::string missing;
    for (const auto& [found, what] : {std::pair{bool(player_), "the player"}, {bool(weaponPoint_), "a weapon"},
                                      {bool(toolsPoint_), "the tools"}, {bool(dumpster_), "a dumpster"},
                                      {bool(actionPress_), "the action button"}, {bool(attackPress_), "the attack button"},
                                      {bool(dismemberPress_), "the dismember button"}})
        if (!found) missing += std::string(missing.empty() ? "" : ", ") + what;
    if (!missing.empty()) {
        Lose("the level lacks " + missing);
        return false;
    }
    movement_ = player_->GetComponent<ThirdPersonController>();
    return movement_ != nullptr;
}

bool LevelBot::PanelShowing(const char* id) const {
    const GameObject* panels = world().Find("HUD/Panels");
    if (!panels) return false;
    const Transform* panel = panels->transform().Find(id);
    // Reads the panel's own switch, not whether its parents are on.
    return panel && panel->gameObject().activeSelf();
}

Character* LevelBot::Target() const {
    if (!level_) return nullptr;
    // Takes the first match, so several targets are dealt with one after another.
    for (Character* c : level_->GetComponentsInChildren<Character>())
        if (c->isTarget && c->IsAlive() && c->gameObject().activeInHierarchy()) return c;
    return nullptr;
}

// Holds only if each living watcher other than the target is out of earshot of the player and can
// see neither the player nor the target. Sight is tested with margins: a range of 10 m and an
// angle of 90 degrees are taken as 13 m and 130 degrees.
bool LevelBot::Unwatched(const Character& target) const {
    const Vector3 me = player_->transform().position();
    for (EnemyVision* watcher : world().FindObjectsOfType<EnemyVision>()) {
        const GameObject& who = watcher->gameObject();
        // The target itself is left out; otherwise coming within striking distance of it would
        // break the earshot rule.
        if (&who == &target.gameObject()) continue;
        const Character* c = who.GetComponent<Character>();
        // A watcher without a Character has no life to check and counts as watching.
        if (c && !c->IsAlive()) continue;
        if (Flat(who.transform().position(), me) < kEarshot) return false;
        const float range = watcher->vision_range + kSightMargin, angle = watcher->vision_angle + kAngleMargin;
        if (watcher->CanSeeObject(&player_->gameObject(), range, angle)) return false;
        if (watcher->CanSeeObject(&target.gameObject(), range, angle)) return false;
    }
    return true;
}

// Null means that no bag is left, which is how FETCHBAG knows to move on; a tie keeps the first
// bag found.
GameObject* LevelBot::NearestBag() const {
    GameObject* best = nullptr;
    float bestDistance = 1e9f;
    const Vector3 me = player_->transform().position();
    for (PickUpBodyBag* bag : world().FindObjectsOfType<PickUpBodyBag>()) {
        const float d = Flat(bag->transform().position(), me);
        if (d < bestDistance) best = &bag->gameObject(), bestDistance = d;
    }
    return best;
}

Vector3 LevelBot::ActionSpot(const GameObject& owner) {
    // The middle of the volume of the first action trigger, lit or not, at floor height.
    const ActionTrigger* trigger = owner.GetComponentInChildren<ActionTrigger>(true);
    if (!trigger) return owner.transform().position();
    const Collider* volume = trigger->GetComponent<Collider>();
    // The collider's centre is local to the trigger, so it goes through the trigger's transform;
    // without a collider the trigger's own origin is used.
    Vector3 spot = trigger->transform().TransformPoint(volume ? volume->center() : Vector3(0.f));
    spot.y = owner.transform().position().y;
    return spot;
}

// --- what the bot does ---

void LevelBot::Stand() { Input::SetScriptedAxes(0.f, 0.f); }

// Steers one frame's worth towards `goal`, so a step has to call it every frame. Within `stopAt`
// metres it releases the stick.
void LevelBot::Go(const Vector3& goal, float stopAt) {
    const Vector3 me = player_->transform().position();
    if (Flat(me, goal) <= stopAt) return Stand();
    const float now = Time::time();
    // Plans again when the path is half a second old, the goal has moved more than 0.5 m, or there
    // are no corners. Enter clears the corners, so a new step plans at once.
    if (now - pathAt_ > kReplanEvery || Flat(goal, pathGoal_) > 0.5f || corner_ >= corners_.size()) {
        pathAt_ = now;
        pathGoal_ = goal;
        corner_ = 0;
        if (!Path(me, goal, corners_)) corners_ = {goal}; // off the mesh: head straight for it
    }
    while (corner_ + 1 < corners_.size() && Flat(me, corners_[corner_]) < kCornerReached) ++corner_;
    // The index is valid here: the list has at least one corner after planning, and the loop above
    // stops at the last one.
    const Vector3 towards = corners_[corner_] - me;
    Vector3 d(towards.x, 0.f, towards.z);
    if (math::SqrMagnitude(d) < 1e-8f) return Stand();
    d = math::Normalized(d);

    // The stick is read relative to the camera's yaw, as the controller reads it.
    Vector3 forward = math::Forward, right = math::Right;
    if (const Transform* camera = movement_->cameraTransform.get()) {
        Vector3 ahead = camera->forward();
        ahead.y = 0.f;
        // A camera looking straight down has no heading; the world axes set above then stay in
        // use.
        if (math::SqrMagnitude(ahead) > 1e-6f) {
            forward = math::Normalized(ahead);
            right = glm::cross(math::Up, forward);
        }
    }
    // Run, and ease off over the last metre so as not to overshoot a small trigger.
    const float left = Flat(me, goal) - stopAt;
    // With 3 m left the stick is fully pushed, with 0.6 m left it is at 0.6, and with 0.1 m left
    // it stays at 0.35 so that the player still gets there.
    const float travel = std::clamp(left, 0.35f, 1.f);
    // Projects the direction onto the camera's axes: walking straight where the camera looks gives
    // (0, travel).
    Input::SetScriptedAxes(glm::dot(d, right) * travel, glm::dot(d, forward) * travel);
}

bool LevelBot::PressActionOf(const GameObject& owner) {
    ActionTrigger* offered = ActionOffers::Of(world()).current();
    // The one action button serves whichever trigger is current, so the offer must belong to
    // `owner` or the press would do something else.
    if (!offered || !offered->transform().IsChildOf(owner.transform())) return false;
    Stand();
    if (PressIfUsable(actionPress_.get())) return true;
    // Kept for the timeout message. Returning false lets the step try again next frame.
    blocked_ = owner.name + " offers \"" + offered->actionName + "\" but the action button cannot be pressed (" +
               (!actionPress_->gameObject().activeInHierarchy() ? HiddenPart(actionPress_->gameObject()) + " is switched off"
                                                               : std::string("greyed out")) + ")";
    return false;
}

bool LevelBot::PressIfUsable(Button* button) {
    // A person presses only what is on the screen and takes presses.
    if (!button || !button->IsInteractable() || !button->gameObject().activeInHierarchy()) return false;
    // A button can be active and interactable while its face is hidden; a single disabled image is
    // enough to refuse the press.
    for (const Image* image : button->gameObject().GetComponentsInChildren<Image>())
        if (!image->enabled()) return false;
    button->Press();
    return true;
}

bool LevelBot::Path(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners) {
    const NavMesh* nav = world().GetSystem<NavMesh>();
    const dtNavMesh* mesh = nav ? nav->detourNavMesh() : nullptr;
    if (!mesh) return false;
    // A query works on the mesh it was initialised with, so a different mesh needs a new one.
    // queryMesh_ is set only after init succeeds, so a failed init is tried again on the next
    // call.
    if (mesh != queryMesh_ || !query_) {
        query_.reset(dtAllocNavMeshQuery());
        if (!query_ || dtStatusFailed(query_->init(mesh, 4096))) return false;
        queryMesh_ = mesh;
    }
    dtQueryFilter filter;
    // Half sizes of the search box: an end point may lie up to 2 m to the side of the mesh and 4 m
    // above or below it.
    const float extents[3] = {2.f, 4.f, 2.f};
    dtPolyRef start = 0, end = 0;
    float startAt[3], endAt[3];
    query_->findNearestPoly(&from.x, extents, &filter, &start, startAt);
    query_->findNearestPoly(&to.x, extents, &filter, &end, endAt);
    // A zero reference means no polygon was near, and then startAt or endAt must not be used.
    if (!start || !end) return false;
    constexpr int kMaxPolys = 1024, kMaxCorners = 128;
    dtPolyRef polys[kMaxPolys];
    int polyCount = 0;
    // Detour does not report a partial path as a failure. When the goal cannot be reached, the
    // path leads to the nearest place it found, and the player walks there.
    if (dtStatusFailed(query_->findPath(start, end, startAt, endAt, &filter, polys, &polyCount, kMaxPolys)) ||
        polyCount == 0)
        return false;
    // Three floats for each corner.
    float straight[kMaxCorners * 3];
    int cornerCount = 0;
    query_->findStraightPath(startAt, endAt, polys, polyCount, straight, nullptr, nullptr, &cornerCount,
                             kMaxCorners);
    // The old corners are dropped only now; after an earlier false return, Go replaces them with
    // the goal itself.
    corners.clear();
    for (int i = 0; i < cornerCount; ++i)
        corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    return !corners.empty();
}

// --- bookkeeping ---

std::string LevelBot::HiddenPart(const GameObject& object) {
    // Climbs to the root and lets each switched-off ancestor replace the last, so the outermost
    // one is named: it has to come on before anything below it can show.
    const GameObject* off = &object;
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (!t->gameObject().activeSelf()) off = &t->gameObject();
    return Path(*off);
}

std::string LevelBot::Path(const GameObject& object) {
    std::string path = object.name;
    // Each parent goes in front, which gives a root-first path such as "HUD/Panels/VictoryPanel".
    for (const Transform* t = object.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
}

void LevelBot::Enter(Step next, const std::string& what) {
    // A blocked button belongs to the step that met it, so it must not turn up in a later step's
    // timeout message.
    blocked_.clear();
    journal_.push_back(ClockText() + " " + what);
    step_ = next;
    stepStarted_ = Time::time();
    corners_.clear();
}

void LevelBot::Lose(const std::string& why) {
    Stand();
    outcome_ = Outcome::LOST;
    // Built before step_ becomes OVER, so the message names the step that failed.
    failure_ = std::string(StepName(step_)) + ": " + why;
    journal_.push_back(ClockText() + " lost: " + failure_);
    step_ = Step::OVER;
}

std::string LevelBot::ClockText() const {
    const TimeManager* clock = TimeManager::Instance();
    char text[48];
    // Without a clock the text reads like "[-, 84.2 s]"; anything longer than the buffer is cut
    // off rather than written past its end.
    std::snprintf(text, sizeof text, "[%s, %.1f s]", clock ? clock->FormatedTimeString().c_str() : "-",
                  static_cast<double>(Time::time()));
    return text;
}

} // namespace hp
