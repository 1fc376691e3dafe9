/*
 * Tracks which of the player's colliders are inside a trigger volume and turns that into level
 * events and an entry in a per-world list of offers. The physics callbacks fill and empty inside_;
 * StartAction() begins an action, and Finish() or Cancel() ends it. RefreshOffer() then works out
 * from enabled, inside and running whether the trigger belongs in the list, so state has to be
 * updated before it is called.
 */
#include "platform/packages/ActionTrigger.h"

#include "platform/app/Log.h"
#include "platform/physics/Physics.h"

#include <algorithm>

namespace hp {

HP_REGISTER(ActionTrigger) {
    type.Field("actionName", &ActionTrigger::actionName);
    type.Field("duration", &ActionTrigger::duration);
    type.Field("playerTag", &ActionTrigger::playerTag);
    type.Field("onEnter", &ActionTrigger::onEnter);
    type.Field("onExit", &ActionTrigger::onExit);
    type.Field("onActionStart", &ActionTrigger::onActionStart);
    type.Field("onActionFinished", &ActionTrigger::onActionFinished);
    type.Field("onActionCancel", &ActionTrigger::onActionCancel);
    type.Method("StartAction", &ActionTrigger::StartAction);
    type.Method("Cancel", &ActionTrigger::Cancel);
}

// --- offers ---

ActionOffers& ActionOffers::Of(World& world) {
    if (auto* offers = world.GetSystem<ActionOffers>()) return *offers;
    auto& offers = world.AddSystem<ActionOffers>();
    offers.offers_.reserve(16);
    return offers;
}

// Erasing first keeps a trigger in the list at most once and moves a repeated offer to the back,
// where current() looks: with A, B in the list, offering A again gives B, A.
void ActionOffers::Offer(ActionTrigger& trigger) {
    std::erase(offers_, &trigger);
    offers_.push_back(&trigger);
}

void ActionOffers::Withdraw(ActionTrigger& trigger) { std::erase(offers_, &trigger); }

// --- the trigger ---

void ActionTrigger::Awake() { inside_.reserve(4); }

void ActionTrigger::Start() {
    // Checked once the object is complete: code may add the collider after this component.
    bool hasVolume = false;
    for (const Collider* c : GetComponents<Collider>())
        hasVolume = hasVolume || c->isTrigger();
    if (!hasVolume)
        Log::Warning("ActionTrigger on \"" + gameObject().name +
                     "\" has no trigger collider on its object; the player is never noticed");
}

bool ActionTrigger::IsPlayer(const Collider& collider) const {
    if (collider.CompareTag(playerTag)) return true;
    const Rigidbody* body = collider.attachedRigidbody();
    return body && body->CompareTag(playerTag);
}

bool ActionTrigger::Holds(const Collider& collider) const {
    return std::any_of(inside_.begin(), inside_.end(),
                       [&](const Ref<Collider>& c) { return c == &collider; });
}

// Entries whose Ref has gone empty do not count as the player.
bool ActionTrigger::playerInside() const {
    return std::any_of(inside_.begin(), inside_.end(), [](const Ref<Collider>& c) { return bool(c); });
}

void ActionTrigger::OnTriggerEnter(Collider& other) {
    if (IsPlayer(other) && !Holds(other)) PlayerEntered(other);
}

void ActionTrigger::OnTriggerStay(Collider& other) {
    // A trigger switched on again while the player stands in it hears only stays.
    if (IsPlayer(other) && !Holds(other)) PlayerEntered(other);
}

void ActionTrigger::PlayerEntered(Collider& collider) {
    // Taken before the collider is added, or it would be false every time. A player with two
    // colliders raises onEnter for the first and merely adds the second.
    const bool first = !playerInside();
    std::erase_if(inside_, [](const Ref<Collider>& c) { return !c; });
    inside_.emplace_back(&collider);
    if (!first) return;
    onEnter.Invoke();
    RefreshOffer();
}

void ActionTrigger::OnTriggerExit(Collider& other) {
    if (!Holds(other)) return;
    // The collider goes before playerInside() is asked, so the exit is raised when the last one
    // leaves. It also means that the RefreshOffer() inside Cancel() finds nobody here and does not
    // offer the action again.
    std::erase_if(inside_, [&](const Ref<Collider>& c) { return !c || c == &other; });
    if (playerInside()) return;
    if (isRunning_) Cancel();
    onExit.Invoke();
    RefreshOffer();
}

void ActionTrigger::OnDisable() {
    // Switched off: no offer, a running action is broken off, and the player counts as gone (the exit
    // would not be heard while off).
    if (offered_) ActionOffers::Of(world()).Withdraw(*this), offered_ = false;
    if (isRunning_) Cancel();
    if (playerInside()) {
        // Cleared before the event, so a handler that asks playerInside() already gets false.
        inside_.clear();
        onExit.Invoke();
    }
    // Drops entries with empty Refs too, which playerInside() passes over.
    inside_.clear();
}

void ActionTrigger::StartAction() {
    if (isRunning_ || !isActiveAndEnabled() || !playerInside()) return;
    // Set before any event: the offer is withdrawn by the time onActionStart is heard, and a
    // handler that calls StartAction() again returns at the check above.
    isRunning_ = true;
    RefreshOffer();
    onActionStart.Invoke();
    if (!isRunning_) return; // broken off by what the start set off
    if (duration > 0.f)
        timer_ = StartCoroutine(RunAction());
    else
        Finish();
}

Task ActionTrigger::RunAction() {
    co_await Wait::Seconds(duration); // the action takes game time; a pause holds it
    // Cleared before Finish(), because an onActionFinished handler may start the action again and
    // store a new timer here, which clearing afterwards would lose.
    timer_ = {};
    Finish();
}

void ActionTrigger::Finish() {
    if (!isRunning_) return;
    isRunning_ = false;
    onActionFinished.Invoke();
    // Comes after the handlers, so if one of them has started the action again it stays withdrawn.
    RefreshOffer();
}

void ActionTrigger::Cancel() {
    if (!isRunning_) return;
    isRunning_ = false;
    // Without this the old wait would run on and could finish a later action early. An instant
    // action has no timer to stop.
    if (timer_) StopCoroutine(timer_);
    timer_ = {};
    onActionCancel.Invoke();
    RefreshOffer();
}

void ActionTrigger::RefreshOffer() {
    const bool offer = isActiveAndEnabled() && playerInside() && !isRunning_;
    // offered_ mirrors the list, so an unchanged offer keeps its place in the order.
    if (offer == offered_) return;
    offered_ = offer;
    if (offer)
        ActionOffers::Of(world()).Offer(*this);
    else
        ActionOffers::Of(world()).Withdraw(*this);
}

} // namespace hp
