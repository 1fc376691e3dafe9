#include "bot/LevelBot.h"

#include "core/EventManager.h"
#include "evidence/DisposalSites.h"
#include "evidence/PickUpBodyBag.h"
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

HP_REGISTER(LevelBot) { type.Field("stepTimeout", &LevelBot::stepTimeout); }

namespace {

constexpr float kSightMargin = 3.f;    ///< watchers are taken to see this much further, metres
constexpr float kAngleMargin = 40.f;   ///< and this much wider, degrees (they turn while the body lies)
constexpr float kEarshot = 6.f;        ///< the blow is heard within 4 m; nobody may stand this close, metres
constexpr float kShadow = 4.f;         ///< distance kept behind the target while waiting, metres
constexpr float kCutTime = 6.5f;       ///< the dismemberment fade, from the press to the clear screen, seconds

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

LevelBot::LevelBot() = default;
LevelBot::~LevelBot() = default;

void LevelBot::OnEnable() { EventManager::DiscoveredCrimeObject.Subscribe(this, &LevelBot::CrimeDiscovered); }
void LevelBot::OnDisable() {
    EventManager::DiscoveredCrimeObject.Unsubscribe(this, &LevelBot::CrimeDiscovered);
    Input::ClearScriptedAxes();
}

void LevelBot::CrimeDiscovered(GameObject* seen) {
    if (outcome_ == Outcome::PLAYING) Lose("a watcher discovered " + std::string(seen ? seen->name : "a crime"));
}

// --- the frame ---

void LevelBot::Update() {
    if (!senses_) senses_ = std::make_unique<BotSenses>(world());
    if (outcome_ != Outcome::PLAYING) return;
    if (senses_->PanelShowing("VictoryPanel") || senses_->PanelShowing("GameIsCompletedPanel")) {
        body_.Stand();
        outcome_ = Outcome::WON;
        Enter(Step::OVER, "won");
        return;
    }
    if (senses_->PanelShowing("GameOver")) return Lose("the game-over panel shows");
    if (step_ != Step::WAITFORLEVEL && Time::time() - stepStarted_ > stepTimeout)
        return Lose(std::string("gave up: ") + StepName(step_) + " took too long" + (blocked_.empty() ? "" : "; " + blocked_));

    switch (step_) {
    case Step::WAITFORLEVEL:
        if (FindLevel()) Enter(Step::FETCHWEAPON, "the level started");
        break;
    case Step::FETCHWEAPON:
        if (body_.player().IsGotWeapon() && body_.player().state == PlayerState::IDLE) {
            Enter(Step::FETCHTOOLS, "picked up the weapon");
        } else if (body_.player().state == PlayerState::IDLE) {
            body_.Go(weaponPoint_->transform().position(), 0.2f);
            PressActionOf(*weaponPoint_);
        } else {
            body_.Stand(); // the pick-up takes a moment; walking off would cancel it
        }
        break;
    case Step::FETCHTOOLS:
        if (body_.player().IsGotTools()) {
            Enter(Step::STALK, "picked up the tools");
        } else {
            body_.Go(toolsPoint_->transform().position(), 0.2f);
            PressActionOf(*toolsPoint_);
        }
        break;
    case Step::STALK: {
        Character* target = Target();
        if (!target) {
            Enter(Step::WAITFORVICTORY, "no target is alive");
            break;
        }
        if (body_.player().state != PlayerState::IDLE) {
            body_.Stand();
            break;
        }
        const Vector3 at = target->transform().position();
        const bool unwatched = Unwatched(*target);
        if (unwatched && body_.Attack()) {
            body_.Stand();
            Enter(Step::CUT, "struck " + target->gameObject().name);
            break;
        }
        // Close in only while nobody looks; otherwise keep a few metres behind.
        if (unwatched) body_.Go(at - target->transform().forward() * 0.6f, 0.1f);
        else body_.Go(at, kShadow);
        break;
    }
    case Step::CUT:
        if (body_.player().state != PlayerState::IDLE) {
            body_.Stand();
        } else if (cutAt_ < 0.f) {
            body_.Stand();
            if (body_.Dismember()) cutAt_ = Time::time();
        } else if (Time::time() - cutAt_ > kCutTime) {
            Enter(Step::FETCHBAG, "cut the body up");
        }
        break;
    case Step::FETCHBAG:
        if (body_.player().state == PlayerState::CARRYBODYBAG) {
            bag_ = body_.player().CurrentBodyBag();
            Enter(Step::DUMPBAG, "picked up a bag");
        } else if (GameObject* bag = NearestBag()) {
            body_.Go(bag->transform().position(), 0.2f);
            // The two bags lie close together: whichever of them the button offers will do.
            for (PickUpBodyBag* any : world().FindObjectsOfType<PickUpBodyBag>())
                if (PressActionOf(any->gameObject())) break;
        } else if (Target()) {
            cutAt_ = -1.f;
            Enter(Step::STALK, "no bag left; another target is alive");
        } else {
            Enter(Step::WAITFORVICTORY, "no bag left");
        }
        break;
    case Step::DUMPBAG:
        if (body_.player().state != PlayerState::CARRYBODYBAG) {
            body_.Stand();
            Enter(Step::FETCHBAG, bag_ && !bag_->activeSelf() ? "dumped the bag" : "dropped the bag");
        } else {
            body_.Go(BotSenses::ActionSpot(*dumpster_), 0.2f);
            PressActionOf(*dumpster_);
        }
        break;
    case Step::WAITFORVICTORY:
    case Step::OVER:
        body_.Stand();
        break;
    }
}

// --- what the bot sees ---

bool LevelBot::FindLevel() {
    const std::string levelPath = "Levels/Level_" + std::to_string(GameData::currentLevel + 1);
    GameObject* level = world().Find(levelPath); // only active objects are found
    if (!level) return false;
    level_ = level;
    // The day's own pick-ups and sites lie under its level object, whatever their names.
    if (const auto* weapon = level->GetComponentInChildren<PickUpWeaponEvent>()) weaponPoint_ = &weapon->gameObject();
    if (const auto* tools = level->GetComponentInChildren<GetTools>()) toolsPoint_ = &tools->gameObject();
    if (const auto* bins = level->GetComponentInChildren<DumpsterController>()) dumpster_ = &bins->gameObject();
    std::string missing = body_.Bind(world());
    for (const auto& [found, what] : {std::pair{bool(weaponPoint_), "a weapon"}, {bool(toolsPoint_), "the tools"},
                                      {bool(dumpster_), "a dumpster"}})
        if (!found) missing += std::string(missing.empty() ? "" : ", ") + what;
    if (!missing.empty()) {
        Lose("the level lacks " + missing);
        return false;
    }
    return true;
}

Character* LevelBot::Target() const {
    if (!level_) return nullptr;
    for (Character* c : level_->GetComponentsInChildren<Character>())
        if (c->isTarget && c->IsAlive() && c->gameObject().activeInHierarchy()) return c;
    return nullptr;
}

bool LevelBot::Unwatched(const Character& target) const {
    return senses_->Unwatched(body_.position(), body_.player().gameObject(), &target.gameObject(), &target.gameObject(),
                              kSightMargin, kAngleMargin, kEarshot);
}

GameObject* LevelBot::NearestBag() const {
    GameObject* best = nullptr;
    float bestDistance = 1e9f;
    const Vector3 me = body_.position();
    for (PickUpBodyBag* bag : world().FindObjectsOfType<PickUpBodyBag>()) {
        const float d = FlatDistance(bag->transform().position(), me);
        if (d < bestDistance) best = &bag->gameObject(), bestDistance = d;
    }
    return best;
}

// --- bookkeeping ---

void LevelBot::Enter(Step next, const std::string& what) {
    blocked_.clear();
    journal_.Note(*senses_, what);
    step_ = next;
    stepStarted_ = Time::time();
}

void LevelBot::Lose(const std::string& why) {
    body_.Stand();
    outcome_ = Outcome::LOST;
    failure_ = std::string(StepName(step_)) + ": " + why;
    journal_.Note(*senses_, "lost: " + failure_);
    step_ = Step::OVER;
}

} // namespace hp
