/*
 * Plays one level by itself as a step machine. Update first looks for the panels that end the
 * level and for a step that has run too long, then Play carries out the current step for one
 * frame. The steps run from keys and locks through weapon and tool to the stalk; after the blow, a
 * body is either cut up and its evidence carried off piece by piece, or lifted and carried whole,
 * and the bot returns to the stalk while a target lives. Changes of step go through Enter, which
 * restarts the step's clock, while Lose ends the run from wherever it stands.
 */
#include "bot/LevelBot.h"

#include "core/EventManager.h"
#include "core/TimeManager.h"
#include "evidence/DisposalSites.h"
#include "evidence/PickUpBodyBag.h"
#include "level/DoorLockerManager.h"
#include "level/KeyPickUpEvent.h"
#include "level/SkipTime.h"
#include "npc/Character.h"
#include "persistence/GameData.h"
#include "platform/input/Input.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/time/Time.h"
#include "player/PickUpWeaponEvent.h"
#include "player/PlayerController.h"

#include <string>

namespace hp {

HP_REGISTER(LevelBot) {
    type.Field("stepTimeout", &LevelBot::stepTimeout);
    type.Field("patience", &LevelBot::patience);
}

namespace {

constexpr float kSightMargin = 3.f;  ///< watchers are taken to see this much further, metres
constexpr float kAngleMargin = 40.f; ///< and this much wider, degrees (they turn while the body lies)
constexpr float kEarshot = 6.f;      ///< the blow is heard within 4 m; nobody may stand this close, metres
constexpr float kShadow = 4.f;       ///< distance kept behind the target while waiting, metres
constexpr float kCutTime = 6.5f;     ///< the dismemberment fade, from the press to the clear screen, seconds
constexpr float kPickUpAngle = 10.f; ///< a pick-up makes no noise; watchers are taken this much wider, degrees
constexpr float kPickUpSight = 1.f;  ///< and this much further, metres (a pick-up seen anyway is broken off)
constexpr float kCarryReach = 20.f;  ///< the ground method strikes this near the hole while it can wait, metres
constexpr float kCarryWait = 150.f;  ///< how long it waits for that, seconds
constexpr float kCarryPatience = 60.f; ///< evidence is carried on through a cone after this long, seconds
constexpr float kLessonLead = 300.f;   ///< the clock's seconds before a lesson that the bot heads back to start

const char* StepName(LevelBot::Step s) {
    switch (s) {
    case LevelBot::Step::WAITFORLEVEL: return "wait for the level";
    case LevelBot::Step::FETCHKEYS: return "fetch the keys";
    case LevelBot::Step::UNLOCK: return "unlock a door";
    case LevelBot::Step::FETCHWEAPON: return "fetch the weapon";
    case LevelBot::Step::FETCHTOOLS: return "fetch the tool";
    case LevelBot::Step::STALK: return "stalk the target";
    case LevelBot::Step::SKIPLESSON: return "skip the lesson";
    case LevelBot::Step::CUT: return "cut the body up";
    case LevelBot::Step::FETCHBAG: return "fetch the evidence";
    case LevelBot::Step::DUMPBAG: return "dispose of the evidence";
    case LevelBot::Step::LIFT: return "lift the body";
    case LevelBot::Step::CARRY: return "carry the body";
    case LevelBot::Step::WAITFORVICTORY: return "wait for victory";
    case LevelBot::Step::OVER: return "over";
    }
    // Reached only by a value outside the cases above; a new step needs its own name there,
    // because timeouts and failures are reported with it.
    return "?";
}

} // namespace

// The comparison is exact: "sewer" gives SEWER, while "Sewer" gives false. Without a match `m`
// keeps the value the caller put in it.
bool LevelBot::ParseMethod(const std::string& name, Method& m) {
    for (Method each : {Method::DUMPSTER, Method::SEWER, Method::GROUND})
        if (name == MethodName(each)) return m = each, true;
    return false;
}

const char* LevelBot::MethodName(Method m) {
    switch (m) {
    case Method::DUMPSTER: return "dumpster";
    case Method::SEWER: return "sewer";
    case Method::GROUND: return "ground";
    }
    return "?";
}

LevelBot::LevelBot() = default;
LevelBot::~LevelBot() = default;

// Subscribing and unsubscribing must stay paired, so that the event holds no handler of a disabled
// bot. The scripted axes live in Input rather than in the bot, so they are cleared there and do
// not go on steering after it stops.
void LevelBot::OnEnable() { EventManager::DiscoveredCrimeObject.Subscribe(this, &LevelBot::CrimeDiscovered); }
void LevelBot::OnDisable() {
    EventManager::DiscoveredCrimeObject.Unsubscribe(this, &LevelBot::CrimeDiscovered);
    Input::ClearScriptedAxes();
}

void LevelBot::CrimeDiscovered(GameObject* seen) {
    if (outcome_ != Outcome::PLAYING) return;
    // The body is bound in FindLevel, which runs after Update has made `senses_`, so this one
    // check covers both. The name of whoever sees the player only enriches the failure text; the
    // level is lost either way.
    const GameObject* who = body_.bound() ? senses_->SeenBy(body_.player().gameObject()) : nullptr;
    Lose("a watcher discovered " + std::string(seen ? seen->name : "a crime") + (who ? " (" + who->name + " sees the player)" : ""));
}

// --- the frame ---

void LevelBot::Update() {
    // Made here on the first frame and before any return, since the steps and the journal notes
    // below all read through it.
    if (!senses_) senses_ = std::make_unique<BotSenses>(world());
    if (outcome_ != Outcome::PLAYING) return;
    // Victory is tested before the game-over panel and before the timeout, so a win showing on the
    // very frame a step runs out of time still counts as a win.
    if (senses_->PanelShowing("VictoryPanel") || senses_->PanelShowing("GameIsCompletedPanel")) {
        body_.Stand();
        outcome_ = Outcome::WON;
        Enter(Step::OVER, "won");
        return;
    }
    if (senses_->PanelShowing("GameOver"))
        return Lose("the game-over panel shows" + (blocked_.empty() ? "" : "; " + blocked_));
    // Waiting for the level has no limit here, as its length depends on loading. For the other
    // steps the limit covers the whole step, not one item of it: three keys share a single
    // `stepTimeout`. The last `blocked_` reason is added to say what held the bot up.
    if (step_ != Step::WAITFORLEVEL && Time::time() - stepStarted_ > stepTimeout)
        return Lose(std::string("gave up: ") + StepName(step_) + " took too long" + (blocked_.empty() ? "" : "; " + blocked_));
    Play();
}

void LevelBot::Play() {
    if (step_ == Step::WAITFORLEVEL) {
        if (FindLevel()) Enter(Step::FETCHKEYS, std::string("the level started; disposing by the ") + MethodName(method));
        return;
    }
    PlayerController& player = body_.player();
    switch (step_) {
    case Step::WAITFORLEVEL:
        break;
    case Step::FETCHKEYS:
        if (player.state != PlayerState::IDLE) {
            GuardPickUp(); // a pick-up takes a moment; walking off would cancel it
        } else if (GameObject* key = NextKey()) {
            // A different key coming up means that the previous one is gone, which is when its
            // pick-up is noted. The last key has no successor, so the Enter below reports it
            // instead.
            if (key != key_.get()) {
                if (key_) journal_.Note(*senses_, "picked up " + key_->name);
                key_ = key;
            }
            body_.Go(key->transform().position(), 0.2f);
            blocked_ = key->name + " is " + std::to_string(FlatDistance(key->transform().position(), body_.position())) + " m away";
            // Unwatched is asked first, so the press happens only when it finds no watcher; its
            // quiet mode uses the small pick-up margins and no earshot. When somebody does watch,
            // it replaces the distance just put in `blocked_` with the watcher's name.
            if (Unwatched(nullptr, nullptr, true)) PressActionOf(*key);
        } else {
            Enter(Step::UNLOCK, key_ ? "picked up " + key_->name : "no key lies about");
        }
        break;
    case Step::UNLOCK:
        if (GameObject* lock = NextLock()) {
            body_.Go(BotSenses::ActionSpot(*lock), 0.2f);
            if (PressActionOf(*lock)) {
                // Remembered because a lock's object may stay active after the press; without the
                // set NextLock would offer the same door again and the step would not end.
                unlocked_.insert(lock);
                journal_.Note(*senses_, "unlocked " + lock->name);
            }
        } else {
            Enter(Step::FETCHWEAPON, unlocked_.empty() ? "no door is locked" : "the doors are unlocked");
        }
        break;
    case Step::FETCHWEAPON:
        // Timed apart from `stepStarted_`, because this clock restarts with each change of weapon
        // while the step's own limit keeps running.
        if (weaponSince_ < 0.f) weaponSince_ = Time::time();
        // Both conditions are needed: having the weapon while still in the pick-up state falls
        // through to the guard below, and the bot moves on only once the player is idle again.
        if (player.IsGotWeapon() && player.state == PlayerState::IDLE) {
            Enter(Step::FETCHTOOLS, "picked up the weapon");
        } else if (player.state == PlayerState::IDLE) {
            // A weapon watched too long is left for another one of the day's.
            if (Time::time() - weaponSince_ > patience) {
                const auto weapons = level_->GetComponentsInChildren<PickUpWeaponEvent>();
                // The counter is raised before use and wrapped by the number of weapons: going
                // from 2 to 3 with three weapons picks index 0. With a single weapon the same one
                // is chosen again, and only the patience clock restarts.
                if (!weapons.empty()) weaponPoint_ = &weapons[++weaponTurn_ % weapons.size()]->gameObject();
                weaponSince_ = Time::time();
            }
            body_.Go(weaponPoint_->transform().position(), 0.2f);
            // Taking a weapon is a suspicious act: only while nobody looks.
            if (Unwatched(nullptr, nullptr, true)) PressActionOf(*weaponPoint_);
        } else {
            GuardPickUp();
        }
        break;
    case Step::FETCHTOOLS:
        if (Holding()) {
            Enter(Step::STALK, std::string("picked up the ") + (method == Method::DUMPSTER ? "tools" : method == Method::SEWER ? "acid" : "spade"));
        } else {
            body_.Go(toolPoint_->transform().position(), 0.2f);
            // Unlike the weapon, the tool is taken without asking whether anybody watches. The
            // press is tried each frame while walking up, until Holding reports the tool.
            PressActionOf(*toolPoint_);
        }
        break;
    case Step::STALK: {
        Character* target = Target();
        if (!target) {
            Enter(Step::WAITFORVICTORY, "no target is alive");
            break;
        }
        if (player.state != PlayerState::IDLE) {
            body_.Stand();
            break;
        }
        // Tested before any strike, so no new body is started with a lesson close. Only the stalk
        // makes this test; the steps after a blow run on regardless of the clock. Resetting
        // `skipAt_` allows one skip for each stay in the lesson step.
        if (LessonNear()) {
            skipAt_ = -1.f;
            Enter(Step::SKIPLESSON, "a lesson is near");
            break;
        }
        const Vector3 at = target->transform().position();
        // The ground method carries the body whole: it waits a while for the target to come near the hole.
        const bool nearSite =
            method != Method::GROUND || Time::time() - stepStarted_ > kCarryWait ||
            (FlatDistance(at, site_->transform().position()) < kCarryReach && WayClear(at, BotSenses::ActionSpot(*site_)));
        // The order matters: WayClear, which needs a path, runs only for a target already within
        // `kCarryReach`, and Unwatched only once the place will do. For the dumpster and the sewer
        // `nearSite` is true at once.
        const bool unwatched = nearSite && Unwatched(&target->gameObject(), &target->gameObject());
        if (unwatched && body_.Attack()) {
            body_.Stand();
            cutAt_ = -1.f;
            Enter(method == Method::GROUND ? Step::LIFT : Step::CUT, "struck " + target->gameObject().name);
            target_ = target;
            break;
        }
        // Close in only while nobody looks; otherwise keep a few metres behind.
        if (unwatched) body_.Go(at - target->transform().forward() * 0.6f, 0.1f);
        else body_.Go(at, kShadow);
        break;
    }
    case Step::SKIPLESSON:
        // Nobody may be out of class in a lesson: wait where the day began, skip it, wait for its end.
        if (!LessonNear()) {
            Enter(Step::STALK, "the lesson is over");
        } else if (body_.Go(home_, 1.f) && InLesson() && skipAt_ < 0.f) {
            if (body_.SkipLesson()) {
                skipAt_ = Time::time();
                journal_.Note(*senses_, "skipped the lesson");
            } else {
                blocked_ = "the skip button does not show";
            }
        }
        break;
    case Step::CUT:
        if (player.state != PlayerState::IDLE) {
            body_.Stand();
        } else if (cutAt_ < 0.f) {
            body_.Stand();
            // Tried again each frame until it succeeds. `cutAt_` then starts the wait of
            // `kCutTime`, so that evidence is looked for only after the fade; leaving earlier
            // could find none and take the body for dealt with.
            if (body_.Dismember()) cutAt_ = Time::time();
        } else if (Time::time() - cutAt_ > kCutTime) {
            Enter(Step::FETCHBAG, method == Method::SEWER ? "dissolved the body" : "cut the body up");
        }
        break;
    case Step::FETCHBAG:
        if (player.state == PlayerState::CARRYBODYBAG) {
            // A bag and a barrel share the same carrying state, so whichever of the two is set is
            // kept, to tell in the next step what became of it.
            carried_ = player.CurrentBodyBag() ? player.CurrentBodyBag() : player.CurrentAcidBarrel();
            Enter(Step::DUMPBAG, method == Method::SEWER ? "picked up the barrel" : "picked up a bag");
        } else if (GameObject* evidence = NearestEvidence()) {
            body_.Go(evidence->transform().position(), 0.2f);
            // The two bags lie close together: whichever of them the button offers will do.
            for (PickUpBodyBag* any : world().FindObjectsOfType<PickUpBodyBag>())
                if (PressActionOf(any->gameObject())) break;
            for (PickUpAcidBarrel* any : world().FindObjectsOfType<PickUpAcidBarrel>())
                if (PressActionOf(any->gameObject())) break;
        } else if (Target()) {
            Enter(Step::STALK, "no evidence left; another target is alive");
        } else {
            Enter(Step::WAITFORVICTORY, "no evidence left");
        }
        break;
    case Step::DUMPBAG:
        if (player.state != PlayerState::CARRYBODYBAG) {
            body_.Stand();
            // Both outcomes go back to fetching, which makes one trip for each piece: a dropped
            // one is found again, a disposed one is not. The inactive object only decides the
            // wording in the journal.
            Enter(Step::FETCHBAG, carried_ && !carried_->activeSelf() ? "disposed of it" : "dropped it");
        } else {
            CarryOn();
        }
        break;
    case Step::LIFT:
        if (player.state == PlayerState::CARRYBODY) {
            Enter(Step::CARRY, "lifted the body");
        } else if (player.state != PlayerState::IDLE) {
            body_.Stand();
        } else if (!target_ || !target_->gameObject().activeInHierarchy()) {
            Enter(Step::STALK, "the body is gone");
        } else {
            body_.Go(target_->transform().position(), 0.3f);
            // Lifting a body is a crime to anyone who sees it.
            if (Unwatched(nullptr, &target_->gameObject()) &&
                (WayClear(target_->transform().position(), BotSenses::ActionSpot(*site_)) ||
                 Time::time() - stepStarted_ > kCarryPatience))
                PressActionOf(target_->gameObject());
        }
        break;
    case Step::CARRY:
        if (player.state == PlayerState::PUTDOWNBODY) {
            body_.Stand();
        } else if (player.state == PlayerState::IDLE) {
            // Idle after carrying has two meanings, told apart by the body's object: still active,
            // it lies on the ground and is lifted again; inactive or gone, it is buried.
            if (target_ && target_->gameObject().activeInHierarchy()) {
                Enter(Step::LIFT, "put the body down");
            } else {
                Enter(Target() ? Step::STALK : Step::WAITFORVICTORY, "buried the body");
            }
        } else if (player.state == PlayerState::CARRYBODY) {
            CarryOn();
        } else {
            body_.Stand();
        }
        break;
    case Step::WAITFORVICTORY:
    case Step::OVER:
        body_.Stand();
        break;
    }
}

std::string LevelBot::Proved() const {
    // `day_` counts from zero and was stored when the level was found, so 2 prints as Level_3.
    // `currentLevel` is read afresh, so it names whatever the game data holds by now.
    return "level won: Level_" + std::to_string(day_ + 1) + " with the " + MethodName(method) +
           ", every target dealt with; Level_" + std::to_string(GameData::currentLevel + 1) + " is next";
}

// --- what the bot sees ---

bool LevelBot::FindLevel() {
    const std::string levelPath = "Levels/Level_" + std::to_string(GameData::currentLevel + 1);
    GameObject* level = world().Find(levelPath); // only active objects are found
    // Not a failure: the step stays as it is and the search is repeated next frame. Only a level
    // that is found but lacks something loses the run, further down.
    if (!level) return false;
    level_ = level;
    day_ = GameData::currentLevel;
    // Where the player stands now becomes home, the place for waiting out lessons and for walking
    // off from a pick-up. It has to be read before the bot moves.
    home_ = world().FindObjectOfType<PlayerController>() ? world().FindObjectOfType<PlayerController>()->transform().position() : Vector3(0.f);
    // The day's own pick-ups and sites lie under its level object, whatever their names.
    if (const auto* weapon = level->GetComponentInChildren<PickUpWeaponEvent>()) weaponPoint_ = &weapon->gameObject();
    const Component* tool = nullptr;
    const Component* site = nullptr;
    switch (method) {
    case Method::DUMPSTER:
        tool = level->GetComponentInChildren<GetTools>();
        site = level->GetComponentInChildren<DumpsterController>();
        break;
    case Method::SEWER:
        tool = level->GetComponentInChildren<GetAcid>();
        site = level->GetComponentInChildren<SewersController>();
        break;
    case Method::GROUND:
        tool = level->GetComponentInChildren<GetSpade>();
        site = level->GetComponentInChildren<GroundHoleController>();
        break;
    }
    if (tool) toolPoint_ = &tool->gameObject();
    if (site) site_ = &site->gameObject();
    // What Bind reports and the absent pieces are joined into one list, so a single failure names
    // them all, such as "the level lacks a weapon, the method's tool". False is returned then too,
    // but Lose has already ended the run, so there is no second try.
    std::string missing = body_.Bind(world());
    for (const auto& [found, what] : {std::pair{bool(weaponPoint_), "a weapon"}, {bool(toolPoint_), "the method's tool"},
                                      {bool(site_), "the method's disposal site"}})
        if (!found) missing += std::string(missing.empty() ? "" : ", ") + what;
    if (!missing.empty()) {
        Lose("the level lacks " + missing);
        return false;
    }
    return true;
}

std::vector<Character*> LevelBot::Targets() const {
    std::vector<Character*> targets;
    if (!level_) return targets;
    for (Character* c : level_->GetComponentsInChildren<Character>())
        if (c->isTarget && c->IsAlive() && c->gameObject().activeInHierarchy()) targets.push_back(c);
    return targets;
}

Character* LevelBot::Target() {
    const std::vector<Character*> targets = Targets();
    // Besides ending the stalk, this keeps the modulo below from dividing by zero.
    if (targets.empty()) return nullptr;
    // Keep to one target; one watched for too long is left for the next.
    Character* current = target_.get();
    const bool alive = current && current->IsAlive() && current->gameObject().activeInHierarchy();
    if (!alive || Time::time() - targetSince_ > patience) {
        // The turn counter keeps running over a list that shrinks as targets fall. With two
        // targets, turns 0, 1, 2 give the first, the second, the first; a lone target is chosen
        // again without a new note, and its patience restarts.
        Character* next = targets[targetTurn_++ % targets.size()];
        if (next != current) journal_.Note(*senses_, "after " + next->gameObject().name);
        target_ = next;
        targetSince_ = Time::time();
    }
    return target_.get();
}

// Asks whether an act at the player's place would go unnoticed, and leaves the watcher's name in
// `blocked_` if not. The normal mode, for the blow and for lifting, adds 3 m and 40 degrees and
// wants nobody within 6 m; the quiet one adds 1 m and 10 degrees and drops the earshot.
bool LevelBot::Unwatched(const GameObject* ignore, const GameObject* spot, bool quiet) {
    const GameObject* watcher =
        senses_->Watcher(body_.position(), body_.player().gameObject(), ignore, spot, quiet ? kPickUpSight : kSightMargin,
                         quiet ? kPickUpAngle : kAngleMargin, quiet ? 0.f : kEarshot);
    if (watcher) blocked_ = watcher->name + " watches";
    return !watcher;
}

// Searches the whole world rather than the level object, for bags and barrels alike. Returns null
// when nothing is left, which is what ends the fetching step; on equal distances the first found
// stays.
GameObject* LevelBot::NearestEvidence() const {
    GameObject* best = nullptr;
    float bestDistance = 1e9f;
    const Vector3 me = body_.position();
    auto consider = [&](GameObject& evidence) {
        const float d = FlatDistance(evidence.transform().position(), me);
        if (d < bestDistance) best = &evidence, bestDistance = d;
    };
    for (PickUpBodyBag* bag : world().FindObjectsOfType<PickUpBodyBag>()) consider(bag->gameObject());
    for (PickUpAcidBarrel* barrel : world().FindObjectsOfType<PickUpAcidBarrel>()) consider(barrel->gameObject());
    return best;
}

// A key counts as taken once its object is inactive, so the first active one is the next to fetch.
GameObject* LevelBot::NextKey() const {
    for (KeyPickUpEvent* key : level_->GetComponentsInChildren<KeyPickUpEvent>())
        if (key->gameObject().activeInHierarchy()) return &key->gameObject();
    return nullptr;
}

GameObject* LevelBot::NextLock() const {
    for (DoorLockerManager* lock : level_->GetComponentsInChildren<DoorLockerManager>())
        if (lock->gameObject().activeInHierarchy() && !unlocked_.count(&lock->gameObject())) return &lock->gameObject();
    return nullptr;
}

bool LevelBot::WayClear(const Vector3& from, const Vector3& to) {
    // Every couple of metres of the way, out of every cone (widened a little: watchers turn).
    std::vector<Vector3> corners;
    if (!body_.Path(from, to, corners)) return false;
    const GameObject& me = body_.player().gameObject();
    Vector3 at = from;
    for (const Vector3& next : corners) {
        const float length = FlatDistance(at, next);
        // Samples every 2 m, starting at the corner: a leg of 5 m is tested at 0, 2 and 4 m, the
        // second at 2/5 of the way. Its end is the next leg's start, and the last point is tested
        // after the loop. A leg of no length skips the loop, so there is no division by zero.
        for (float walked = 0.f; walked < length; walked += 2.f)
            if (const GameObject* watcher = senses_->WatcherOf(at + (next - at) * (walked / length), &me, 2.f, 20.f)) {
                blocked_ = watcher->name + " watches the way to " + site_->name;
                return false;
            }
        at = next;
    }
    return !senses_->WatcherOf(to, &me, 2.f, 20.f);
}

void LevelBot::GuardPickUp() {
    // A cone reaching the player in the middle of a suspicious pick-up: walk off, which breaks it off.
    const GameObject& me = body_.player().gameObject();
    if (const GameObject* watcher = senses_->WatcherOf(body_.position(), &me, 1.f, 10.f)) {
        blocked_ = watcher->name + " looked during a pick-up";
        body_.Go(home_, 0.f);
    } else {
        body_.Stand();
    }
}

void LevelBot::CarryOn() {
    // What is carried is watched: wait out of sight while the way ahead lies in a cone, a while at most.
    const GameObject& me = body_.player().gameObject();
    // Go comes first, so the bot keeps walking unless something below stops it. A press that works
    // ends the frame's work, with no look at the watchers.
    body_.Go(BotSenses::ActionSpot(*site_), 0.2f);
    if (PressActionOf(*site_)) return;
    const bool seenHere = senses_->WatcherOf(body_.position(), &me, 1.f, 10.f) != nullptr;
    const GameObject* ahead = senses_->WatcherOf(body_.Ahead(2.5f), &me, 2.f, 20.f);
    // Standing still helps only while the bot is itself out of sight; once in a cone it walks on
    // to get through. The wait is counted from the start of the step, so after `kCarryPatience`
    // seconds the bot no longer stops for a cone ahead.
    if (!seenHere && ahead && Time::time() - stepStarted_ < kCarryPatience) {
        body_.Stand();
        blocked_ = ahead->name + " watches the way";
    }
}

bool LevelBot::LessonNear() const {
    using namespace skip_time;
    const TimeManager* clock = TimeManager::Instance();
    const float t = clock ? clock->CurrentTime() : 0.f;
    // The span is wider than the lesson on both sides. For one starting at 10:00 on the clock, the
    // lead of 300 seconds sends the bot home from just after 9:55, and it stays there until half a
    // minute past the end.
    return (t > kFirstBlockStart - kLessonLead && t < kFirstBlockEnd + 30.f) ||
           (t > kSecondBlockStart - kLessonLead && t < kSecondBlockEnd + 30.f);
}

bool LevelBot::InLesson() const {
    // Inside a lesson block with more than half a minute of it left before the skip's own target time.
    using namespace skip_time;
    const TimeManager* clock = TimeManager::Instance();
    const float t = clock ? clock->CurrentTime() : 0.f;
    return (t > kFirstBlockStart && t < kFirstBlockJump - 30.f) || (t > kSecondBlockStart && t < kSecondBlockJump - 30.f);
}

bool LevelBot::Holding() const {
    const PlayerController& player = body_.player();
    switch (method) {
    case Method::DUMPSTER: return player.IsGotTools();
    case Method::SEWER: return player.IsGotAcid();
    case Method::GROUND: return player.IsGotSpade();
    }
    return false;
}

// --- bookkeeping ---

void LevelBot::Enter(Step next, const std::string& what) {
    // Cleared so that a timeout in the new step does not quote a reason from the old one. The new
    // start time also restarts the waits that Play and CarryOn measure from it, not just the
    // step's limit.
    blocked_.clear();
    journal_.Note(*senses_, what);
    step_ = next;
    stepStarted_ = Time::time();
}

void LevelBot::Lose(const std::string& why) {
    body_.Stand();
    outcome_ = Outcome::LOST;
    // The text is built while `step_` still names the step that failed; it is set to OVER only
    // after that. Enter is not used, so the journal gets the one line that starts with "lost".
    failure_ = std::string(StepName(step_)) + ": " + why;
    journal_.Note(*senses_, "lost: " + failure_);
    step_ = Step::OVER;
}

} // namespace hp
