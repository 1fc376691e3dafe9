/*
 * Walks a fixed list of steps, one at a time, and wins only if the victory panel shows while the
 * last one is current. Each frame Update checks the panels and the step's time, finds the step's
 * object in the scene and hands it to Work, which runs one frame of the matching errand. An errand
 * keeps no place of its own: it reads the player's state and the scene afresh, and remembers only
 * through pressed_ and faded_ what those cannot tell. When it returns true, Next moves on and
 * clears both flags, while struck_ outlives the step so that a later one can find the body. Any
 * failure goes through Lose, after which Update does nothing.
 */
#include "bot/TutorialBot.h"

#include "core/EventManager.h"
#include "evidence/PickUpBodyBag.h"
#include "level/KeyPickUpEvent.h"
#include "level/SimpleDoor.h"
#include "npc/Character.h"
#include "platform/input/Input.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/time/Time.h"
#include "player/PickUpWeaponEvent.h"
#include "player/PlayerController.h"

#include <algorithm>
#include <cmath>

namespace hp {

HP_REGISTER(TutorialBot) { type.Field("stepTimeout", &TutorialBot::stepTimeout); }

namespace {

constexpr float kBehind = 1.f;       ///< where to stand behind a student to strike, metres
constexpr float kSightMargin = 3.f;  ///< watchers are taken to see this much further, metres
constexpr float kAngleMargin = 40.f; ///< and this much wider, degrees
constexpr float kEarshot = 6.f;      ///< the blow is heard within 4 m; nobody may stand this close, metres
constexpr float kDoorSwung = 5.f;    ///< a leaf turned this far has been seen to open, degrees

// The words begin the failure text, followed by the object's path, as in "unlock
// Doors/Door_Workshop: gave up: it took too long".
const char* ErrandName(TutorialBot::Errand e) {
    switch (e) {
    case TutorialBot::Errand::TAKE: return "take";
    case TutorialBot::Errand::STRIKE: return "strike";
    case TutorialBot::Errand::CUT: return "cut up";
    case TutorialBot::Errand::DISPOSE: return "dispose at";
    case TutorialBot::Errand::UNLOCK: return "unlock";
    case TutorialBot::Errand::BURY: return "bury at";
    case TutorialBot::Errand::FINISH: return "wait for the victory";
    }
    return "?";
}

} // namespace

// The order carries meaning: each errand relies on what the ones before it left in the player's
// hands or on the floor. FINISH must stay last, because it never reports itself done and so keeps
// step_ from running past the end.
const std::vector<TutorialBot::Step>& TutorialBot::Plan() {
    using E = Errand;
    static const std::vector<Step> plan = {
        // the workshop
        {E::TAKE, "Props/WeaponPickUp", "took the knife"},
        {E::TAKE, "Props/ToolsPickUp", "took the tools"},
        {E::STRIKE, "Victims/Victim_1", "struck the first student"},
        {E::CUT, nullptr, "cut the body into bags"},
        {E::DISPOSE, "Props/Dumpster", "threw both bags into the dumpster"},
        {E::TAKE, "Keys/Key_0", "took the workshop's key"},
        {E::UNLOCK, "Doors/Door_Workshop", "unlocked the workshop's door"},
        // the boiler room
        {E::TAKE, "Props/AcidPickUp", "took the acid"},
        {E::STRIKE, "Victims/Victim_2", "struck the second student"},
        {E::CUT, nullptr, "dissolved the body into a barrel"},
        {E::DISPOSE, "Props/Sewers", "poured the barrel into the sewer"},
        {E::TAKE, "Keys/Key_1", "took the boiler room's key"},
        {E::UNLOCK, "Doors/Door_BoilerRoom", "unlocked the boiler room's door"},
        // the yard
        {E::TAKE, "Props/SpadePickUp", "took the spade"},
        {E::STRIKE, "Victims/Victim_3", "struck the third student"},
        {E::BURY, "Props/GroundHole", "buried the body"},
        {E::FINISH, nullptr, "won the tutorial"},
    };
    return plan;
}

// The text is fixed, yet holds for a won run: WON needs FINISH to be current, which takes every
// earlier errand reporting done, and a discovery on the way would have lost the run.
std::string TutorialBot::Proved() const {
    return "the tutorial won through its three rooms: two bags into the dumpster, a barrel into the sewer and a "
           "body into the ground hole, each key taken and each door unlocked, and nobody saw a crime";
}

TutorialBot::TutorialBot() = default;
TutorialBot::~TutorialBot() = default;

void TutorialBot::OnEnable() { EventManager::DiscoveredCrimeObject.Subscribe(this, &TutorialBot::CrimeDiscovered); }
void TutorialBot::OnDisable() {
    EventManager::DiscoveredCrimeObject.Unsubscribe(this, &TutorialBot::CrimeDiscovered);
    Input::ClearScriptedAxes();
}

void TutorialBot::CrimeDiscovered(GameObject* seen) {
    if (outcome_ == Outcome::PLAYING) Lose("a watcher discovered " + std::string(seen ? seen->name : "a crime"));
}

// --- the frame ---

void TutorialBot::Update() {
    if (outcome_ != Outcome::PLAYING) return;
    if (!begun_ && !Begin()) return;
    if (senses_->PanelShowing("VictoryPanelTutorial")) {
        body_.Stand();
        if (Plan()[step_].errand != Errand::FINISH) return Lose("the victory panel showed before the plan was done");
        outcome_ = Outcome::WON;
        journal_.Note(*senses_, Plan()[step_].done);
        return;
    }
    if (senses_->PanelShowing("GameOverTutorial")) return Lose("the game-over panel shows");
    const Step& step = Plan()[step_];
    // Next restarts the clock, so the limit applies to each step and not to the whole tutorial.
    // The wait for the victory panel is timed too.
    if (Time::time() - stepStarted_ > stepTimeout) return Lose("gave up: it took too long");
    GameObject* object = nullptr;
    if (step.object && !(object = Object(step.object))) return Lose(std::string("the tutorial has no ") + step.object);
    // CUT and FINISH name no object. They get the bot's own object just to fill the reference, and
    // do not use it.
    if (Work(step, *(object ? object : &gameObject()))) Next();
}

// Runs on the first frame of play. A failed Bind calls Lose, so it is not tried again.
bool TutorialBot::Begin() {
    senses_ = std::make_unique<BotSenses>(world());
    const std::string missing = body_.Bind(world());
    if (!missing.empty()) {
        Lose("the tutorial lacks " + missing);
        return false;
    }
    begun_ = true;
    stepStarted_ = Time::time();
    journal_.Note(*senses_, "the tutorial started");
    return true;
}

bool TutorialBot::Work(const Step& step, GameObject& object) {
    switch (step.errand) {
    case Errand::TAKE: return Take(object);
    case Errand::STRIKE: return Strike(object);
    case Errand::CUT: return Cut();
    case Errand::DISPOSE: return Dispose(object);
    case Errand::UNLOCK: return Unlock(object);
    case Errand::BURY: return Bury(object);
    // Returns false on purpose: the victory panel, checked in Update before any work, is what ends
    // this step.
    case Errand::FINISH: body_.Stand(); return false;
    }
    return false;
}

// --- the errands ---

bool TutorialBot::Take(GameObject& pickUp) {
    const bool idle = body_.player().state == PlayerState::IDLE;
    // A key is gone from the floor once taken; the tools stay where they lie, and the player knows what is
    // in hand.
    const bool key = pickUp.GetComponent<KeyPickUpEvent>() != nullptr;
    // A key that is switched off can mean "not here yet" or "already taken"; pressed_ tells the
    // two apart. Other pick-ups are judged by what the player holds.
    if (key ? pressed_ && !pickUp.activeInHierarchy() : Holding(pickUp)) {
        body_.Stand();
        // The step waits for the player to be IDLE again, so the next errand does not start during
        // the pick-up.
        return idle;
    }
    // Before its step brings a key there is nothing to walk to; a pick-up takes a moment, and walking off
    // would cancel it.
    if (!pickUp.activeInHierarchy() || !idle) {
        body_.Stand();
        return false;
    }
    body_.Go(BotSenses::ActionSpot(pickUp), 0.2f);
    if (body_.PressActionOf(pickUp)) pressed_ = true;
    return false;
}

bool TutorialBot::Strike(GameObject& student) {
    const Character* victim = student.GetComponent<Character>();
    if (!victim) {
        Lose(student.name + " is nobody to strike");
        // Returning false after Lose matters: true would make Update call Next and journal the
        // step as done.
        return false;
    }
    if (!victim->IsAlive()) {
        body_.Stand();
        // Kept for BURY, which comes a step later and has only the hole as its object.
        struck_ = &student;
        return body_.player().state == PlayerState::IDLE; // the blow holds the player for a second
    }
    if (body_.player().state != PlayerState::IDLE) {
        body_.Stand();
        return false;
    }
    // Up from behind: each student faces its room's far wall.
    const Vector3 behind = student.transform().position() - student.transform().forward() * kBehind;
    const bool unwatched = senses_->Unwatched(body_.position(), body_.player().gameObject(), &student, &student,
                                              kSightMargin, kAngleMargin, kEarshot);
    // Tried on every unwatched frame, also on the way there; while Attack reports no success the
    // bot goes on walking to the spot behind.
    if (unwatched && body_.Attack()) {
        body_.Stand();
        pressed_ = true;
        return false;
    }
    body_.Go(behind, 0.15f);
    return false;
}

bool TutorialBot::Cut() {
    const bool idle = body_.player().state == PlayerState::IDLE;
    if (!pressed_) {
        body_.Stand();
        if (idle && body_.Dismember()) pressed_ = true;
        return false;
    }
    // The fade covers the cutting; the bags or the barrel lie there once it has cleared.
    const bool fading = senses_->PanelShowing("FadeDismemberment");
    // Remembers that the fade has been up. Without it, the frames between the press and the start
    // of the fade would look the same as those after it has cleared.
    faded_ = faded_ || fading;
    return faded_ && !fading && idle && !Evidence().empty();
}

// Goes round once per piece: lift one, carry it to the site, use the site, come back for the next.
// With two bags the first use sets pressed_, the second bag is still found, and the step ends when
// Evidence is empty and the player is IDLE.
bool TutorialBot::Dispose(GameObject& site) {
    const PlayerController& player = body_.player();
    if (player.state == PlayerState::CARRYBODYBAG) {
        body_.Go(BotSenses::ActionSpot(site), 0.2f);
        if (body_.PressActionOf(site)) pressed_ = true;
        return false;
    }
    if (player.state != PlayerState::IDLE) {
        body_.Stand();
        return false;
    }
    const std::vector<GameObject*> pieces = Evidence();
    if (pieces.empty()) {
        body_.Stand();
        // No pieces and no use of the site is not success; the step then waits until it times out.
        return pressed_;
    }
    body_.Go(pieces.front()->transform().position(), 0.2f);
    // Bags lie close together: whichever of them the button offers will do.
    for (GameObject* piece : pieces)
        if (body_.PressActionOf(*piece)) break;
    return false;
}

bool TutorialBot::Unlock(GameObject& door) {
    const SimpleDoor* leaves = door.GetComponent<SimpleDoor>();
    if (!leaves) {
        Lose(door.name + " is no door");
        return false;
    }
    if (!pressed_) {
        body_.Go(BotSenses::ActionSpot(door), 0.2f);
        if (body_.PressActionOf(door)) pressed_ = true;
        return false;
    }
    // Unlocked, the door swings open in front of a player who walks up to it facing it.
    if (std::fabs(leaves->currentAngleLeftDoor.y) > kDoorSwung) {
        body_.Stand();
        return true;
    }
    // Heads for the door itself and no longer for its action spot, since the approach is what
    // opens it.
    body_.Go(door.transform().position(), 0.1f);
    return false;
}

bool TutorialBot::Bury(GameObject& hole) {
    GameObject* corpse = struck_.get();
    if (!corpse) {
        Lose("there is no body to bury");
        return false;
    }
    const PlayerController& player = body_.player();
    // Tested before the player's state, so the body has to stay active while it is carried. Were
    // it switched off on lifting, the bot would stand here until the step timed out.
    if (!corpse->activeInHierarchy()) {
        body_.Stand();
        return pressed_;
    }
    if (player.state == PlayerState::CARRYBODY) {
        body_.Go(BotSenses::ActionSpot(hole), 0.2f);
        if (body_.PressActionOf(hole)) pressed_ = true;
        return false;
    }
    if (player.state != PlayerState::IDLE) {
        body_.Stand(); // lifting a body takes a while
        return false;
    }
    body_.Go(corpse->transform().position(), 0.6f);
    // The result is not stored in pressed_, which stands for the hole's button alone in this step.
    // A successful lift shows as CARRYBODY on a later frame.
    body_.PressActionOf(*corpse);
    return false;
}

// --- what the bot sees ---

GameObject* TutorialBot::Object(const char* path) const {
    const std::string p = path;
    const auto slash = p.find('/');
    GameObject* root = world().Find(p.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    Transform* t = root->transform().Find(p.substr(slash + 1));
    return t ? &t->gameObject() : nullptr;
}

// Gathered anew on each call, so no pointer to a bag or barrel is kept from one frame to the next.
std::vector<GameObject*> TutorialBot::Evidence() const {
    std::vector<GameObject*> pieces;
    for (PickUpBodyBag* bag : world().FindObjectsOfType<PickUpBodyBag>()) pieces.push_back(&bag->gameObject());
    for (PickUpAcidBarrel* barrel : world().FindObjectsOfType<PickUpAcidBarrel>())
        pieces.push_back(&barrel->gameObject());
    const Vector3 me = body_.position();
    std::sort(pieces.begin(), pieces.end(), [&me](const GameObject* a, const GameObject* b) {
        return FlatDistance(a->transform().position(), me) < FlatDistance(b->transform().position(), me);
    });
    return pieces;
}

// Keys are not covered and give false, which is why Take tests them another way.
bool TutorialBot::Holding(const GameObject& at) const {
    const PlayerController& player = body_.player();
    if (at.GetComponent<PickUpWeaponEvent>()) return player.IsGotWeapon();
    if (at.GetComponent<GetTools>()) return player.IsGotTools();
    if (at.GetComponent<GetAcid>()) return player.IsGotAcid();
    if (at.GetComponent<GetSpade>()) return player.IsGotSpade();
    return false;
}

// --- bookkeeping ---

void TutorialBot::Next() {
    // Must come before the increment, as the words belong to the step just finished.
    journal_.Note(*senses_, Plan()[step_].done);
    ++step_;
    stepStarted_ = Time::time();
    // A leftover press would count for the next step: after a key is taken, UNLOCK would think its
    // door already unlocked and never press the button.
    pressed_ = faded_ = false;
}

void TutorialBot::Lose(const std::string& why) {
    body_.Stand();
    outcome_ = Outcome::LOST;
    const Step& step = Plan()[std::min(step_, Plan().size() - 1)];
    failure_ = std::string(ErrandName(step.errand)) + (step.object ? std::string(" ") + step.object : "") + ": " + why;
    // A discovery can arrive before Begin has made senses_; the failure is then recorded without a
    // journal line.
    if (senses_) journal_.Note(*senses_, "lost: " + failure_);
}

} // namespace hp
