/*
 * Each frame Update first looks for a reason to end the run: the game-over panel goes to Check,
 * while a victory panel or spent patience goes to Fail. Otherwise Play advances the current step,
 * once FindLevel has found the day's level and filled in the weapon, the rooms and the player.
 * What happens on the way is kept in discoveredAt_, witness_ and the step itself, and Check
 * compares that record with the cause when the panel is up. Once outcome_ leaves PLAYING nothing
 * moves any more, so each run gets one verdict.
 */
#include "bot/LoseBot.h"

#include "core/EventManager.h"
#include "npc/Character.h"
#include "perception/EnemyVision.h"
#include "perception/SuspiciousnessBarManager.h"
#include "perception/VisionCone.h"
#include "persistence/GameData.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMesh.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/time/Time.h"
#include "platform/ui/Widgets.h"
#include "player/PickUpWeaponEvent.h"
#include "player/PlayerController.h"

namespace hp {

HP_REGISTER(LoseBot) { type.Field("patience", &LoseBot::patience); }

namespace {

constexpr float kSightMargin = 3.f;   ///< the weapon is taken while nobody could see it from this much further
constexpr float kPanelDelay = 5.f;    ///< a discovery's panel comes this long after it, seconds
constexpr float kRoomPatience = 40.f; ///< a room out of bounds where nobody looks is left after this long, s

} // namespace

// Compares with CauseName, so the spelling lives in one place. An unknown name returns false and
// leaves c as it was.
bool LoseBot::ParseCause(const std::string& name, Cause& c) {
    for (Cause each : {Cause::SEEN, Cause::SUSPICION, Cause::TIME})
        if (name == CauseName(each)) return c = each, true;
    return false;
}

const char* LoseBot::CauseName(Cause c) {
    switch (c) {
    case Cause::SEEN: return "seen";
    case Cause::SUSPICION: return "suspicion";
    case Cause::TIME: return "time";
    }
    return "?";
}

LoseBot::LoseBot() = default;
LoseBot::~LoseBot() = default;

void LoseBot::OnEnable() { EventManager::DiscoveredCrimeObject.Subscribe(this, &LoseBot::CrimeDiscovered); }
void LoseBot::OnDisable() {
    // Undoes OnEnable's subscription, so that a disabled bot gets no more discoveries, and drops
    // the scripted axes so its last movement does not linger as input.
    EventManager::DiscoveredCrimeObject.Unsubscribe(this, &LoseBot::CrimeDiscovered);
    Input::ClearScriptedAxes();
}

void LoseBot::CrimeDiscovered(GameObject* seen) {
    // Only the first discovery sets the time. A later one would move discoveredAt_ forward and
    // make the panel's delay look too short in Check.
    if (outcome_ != Outcome::PLAYING || discoveredAt_ >= 0.f) return;
    discoveredAt_ = Time::time();
    journal_.Note(*senses_, "a watcher discovered " + std::string(seen ? seen->name : "a crime"));
}

void LoseBot::Update() {
    if (!senses_) senses_ = std::make_unique<BotSenses>(world());
    if (outcome_ != Outcome::PLAYING) return;
    // Judged before victory and patience, so a panel that comes up on the very frame patience runs
    // out is still checked. Neither the panel nor patience counts before the level is found, as
    // startedAt_ is not set until then.
    if (step_ != Step::WAITFORLEVEL && senses_->PanelShowing("GameOver")) return Check();
    if (senses_->PanelShowing("VictoryPanel")) return Fail("the day was won");
    if (step_ != Step::WAITFORLEVEL && cause != Cause::TIME && Time::time() - startedAt_ > patience)
        return Fail("the day did not end within " + std::to_string(int(patience)) + " s");
    Play();
}

void LoseBot::Play() {
    if (step_ == Step::WAITFORLEVEL) {
        if (!FindLevel()) return;
        startedAt_ = Time::time();
        const Step first = cause == Cause::SEEN ? Step::FETCHWEAPON : cause == Cause::SUSPICION ? Step::LOITER : Step::IDLE;
        Enter(first, std::string("the level started; losing it by ") + CauseName(cause));
        return;
    }
    PlayerController& player = body_.player();
    switch (step_) {
    case Step::WAITFORLEVEL:
        break;
    case Step::FETCHWEAPON:
        // The weapon alone is not enough: the player must be IDLE again, since STRIKE does nothing
        // in another state.
        if (player.IsGotWeapon() && player.state == PlayerState::IDLE) {
            Enter(Step::STRIKE, "picked up the weapon");
        } else if (player.state == PlayerState::IDLE) {
            body_.Go(weaponPoint_->transform().position(), 0.2f);
            // Only the strike is to be seen: the weapon is taken unseen.
            if (senses_->Unwatched(body_.position(), player.gameObject(), nullptr, nullptr, kSightMargin, 20.f, 0.f))
                body_.PressActionOf(*weaponPoint_);
        } else {
            body_.Stand();
        }
        break;
    case Step::STRIKE: {
        Character* target = Target();
        if (!target) return Fail("no target is alive");
        if (player.state != PlayerState::IDLE) return body_.Stand();
        // The witness is looked for first, so the attack is not even tried while nobody is
        // looking. The step changes only when Attack reports success; otherwise the bot keeps
        // closing in and tries again next frame.
        if (const GameObject* witness = CloseWitness(&target->gameObject()); witness && body_.Attack()) {
            body_.Stand();
            witness_ = witness->name;
            Enter(Step::WAITFORPANEL, "struck " + target->gameObject().name + " in front of " + witness_);
            break;
        }
        // The spot lies 0.6 m behind the target: one standing at z = 2 and facing +z is approached
        // at z = 1.4. It is worked out anew each frame because the target may walk.
        body_.Go(target->transform().position() - target->transform().forward() * 0.6f, 0.1f);
        break;
    }
    case Step::LOITER: {
        // Out of bounds in a staff room, and close to whoever is there, so as to be looked at.
        if (outOfBounds_.empty()) return Fail("the school has no room out of bounds");
        // Any suspicion on the meter keeps the bot where it is, however long it has been there.
        // The index wraps round: with three rooms, 2 is followed by 0.
        if (Time::time() - roomSince_ > kRoomPatience && Suspicion() <= 0.f) {
            room_ = (room_ + 1) % outOfBounds_.size();
            roomSince_ = Time::time();
        }
        body_.Go(outOfBounds_[room_], 0.5f);
        break;
    }
    case Step::IDLE:
        // Nothing done but the lessons skipped, so that the day runs out sooner.
        body_.Stand();
        // A negative skipAt_ means no press yet. Only a successful press starts the 10 s pause; a
        // failed one is tried again next frame.
        if (skipAt_ < 0.f || Time::time() - skipAt_ > 10.f)
            if (body_.SkipLesson()) {
                skipAt_ = Time::time();
                journal_.Note(*senses_, "skipped the lesson");
            }
        break;
    case Step::WAITFORPANEL:
    case Step::OVER:
        body_.Stand();
        break;
    }
}

// Decides whether the day ended by the cause asked for. The first mismatch ends in Fail, and only
// a run that passes every test for its cause reaches WON.
void LoseBot::Check() {
    body_.Stand();
    panelText_ = senses_->PanelText("GameOver");
    const float now = Time::time();
    journal_.Note(*senses_, "the game-over panel shows: " + panelText_);
    if (panelText_.empty()) return Fail("the game-over panel shows no text");
    const float suspicion = Suspicion();
    switch (cause) {
    case Cause::SEEN:
        if (discoveredAt_ < 0.f) return Fail("the panel came without a discovery");
        // witness_ is filled only by a successful strike, so an empty one means something else was
        // discovered.
        if (witness_.empty()) return Fail("the panel came before the strike");
        // A tenth of a second is allowed for frame timing: after a discovery at 100 s, a panel at
        // 104.95 s passes and one at 104.8 s fails.
        if (now - discoveredAt_ < kPanelDelay - 0.1f) return Fail("the panel came sooner than 5 s after the discovery");
        break;
    case Cause::SUSPICION:
        if (discoveredAt_ >= 0.f) return Fail("a watcher discovered a crime first");
        if (suspicion < 1.f) return Fail("the suspicion meter is not full (" + std::to_string(suspicion) + ")");
        break;
    case Cause::TIME:
        if (discoveredAt_ >= 0.f) return Fail("a watcher discovered a crime first");
        if (suspicion >= 1.f) return Fail("the suspicion meter filled first");
        if (senses_->ClockText() != "19:00") return Fail("the clock reads " + senses_->ClockText() + ", not 19:00");
        break;
    }
    outcome_ = Outcome::WON;
    Enter(Step::OVER, std::string("lost by ") + CauseName(cause) + ", as meant");
}

// --- what the bot sees ---

bool LoseBot::FindLevel() {
    // currentLevel counts from 0 and the scene's names from 1, so 0 looks for Levels/Level_1.
    // Until that object exists, the search is repeated next frame.
    GameObject* level = world().Find("Levels/Level_" + std::to_string(GameData::currentLevel + 1));
    if (!level) return false;
    level_ = level;
    day_ = GameData::currentLevel;
    if (const auto* weapon = level->GetComponentInChildren<PickUpWeaponEvent>()) weaponPoint_ = &weapon->gameObject();
    for (NavArea* area : world().FindObjectsOfType<NavArea>())
        if (area->area == "RestrictedArea") outOfBounds_.push_back(area->transform().position());
    std::string missing = body_.Bind(world());
    // Asked for whatever the cause is, so a level without a weapon fails a suspicion or time run
    // too.
    if (!weaponPoint_) missing += std::string(missing.empty() ? "" : ", ") + "a weapon";
    if (!missing.empty()) {
        Fail("the level lacks " + missing);
        return false;
    }
    return true;
}

Character* LoseBot::Target() const {
    for (Character* c : level_->GetComponentsInChildren<Character>())
        if (c->isTarget && c->IsAlive() && c->gameObject().activeInHierarchy()) return c;
    return nullptr;
}

// A watcher without a Character counts as living; the dead, the disabled and the ignored one are
// passed over.
const GameObject* LoseBot::CloseWitness(const GameObject* ignore) const {
    const GameObject& me = body_.player().gameObject();
    for (EnemyVision* watcher : world().FindObjectsOfType<EnemyVision>()) {
        const GameObject& who = watcher->gameObject();
        const Character* c = who.GetComponent<Character>();
        if (&who == ignore || !watcher->enabled() || (c && !c->IsAlive())) continue;
        // The darker inner fan of the cone on the floor: a crime seen there is discovered at once.
        const float near = watcher->vision ? watcher->vision->vision_near_range : watcher->vision_near_range;
        // Range and angle are both cut to 80 %, so that the player is well inside the cone: a near
        // range of 5 m counts as 4 m.
        if (watcher->CanSeeObject(&me, near * 0.8f, watcher->vision_angle * 0.8f)) return &who;
    }
    return nullptr;
}

// Without a meter or its bar this reads 0, which keeps LOITER changing rooms and cannot pass Check
// as full.
float LoseBot::Suspicion() const {
    const SuspiciousnessBarManager* meter = world().FindObjectOfType<SuspiciousnessBarManager>();
    return meter && meter->progressBar ? meter->progressBar->value() : 0.f;
}

// --- bookkeeping ---

std::string LoseBot::Proved() const {
    std::string how;
    switch (cause) {
    case Cause::SEEN: how = "struck a target in front of " + witness_ + ", who discovered it"; break;
    case Cause::SUSPICION: how = "the suspicion meter filled"; break;
    case Cause::TIME: how = "the clock reached 19:00"; break;
    }
    return "level lost: Level_" + std::to_string(day_ + 1) + " by " + CauseName(cause) + " (" + how +
           "); the game-over panel read \"" + panelText_ + "\"";
}

void LoseBot::Enter(Step next, const std::string& what) {
    journal_.Note(*senses_, what);
    step_ = next;
}

// LOST here means the bot failed its task, even if the day itself was lost. Setting the outcome
// stops Update for good.
void LoseBot::Fail(const std::string& why) {
    body_.Stand();
    outcome_ = Outcome::LOST;
    failure_ = std::string("not lost by ") + CauseName(cause) + ": " + why;
    journal_.Note(*senses_, failure_);
    step_ = Step::OVER;
}

} // namespace hp
