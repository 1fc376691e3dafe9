/*
 * Answers questions about what can be seen now: which panels show, what the clock reads, who is
 * watching. BotSenses keeps only the world pointer and looks the objects up on each call, so an
 * answer holds for the moment it was asked. Watcher, WatcherOf and SeenBy go through the
 * EnemyVision components and pass over those that are inactive, disabled or dead. BotJournal
 * stores lines already stamped by Stamp.
 */
#include "bot/BotSenses.h"

#include "bot/BotBody.h"
#include "core/TimeManager.h"
#include "npc/Character.h"
#include "perception/EnemyVision.h"
#include "perception/Surveillance.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/packages/ActionTrigger.h"
#include "platform/physics/Physics.h"
#include "platform/time/Time.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hp {

namespace {

// Something without a Character, such as a camera, counts as alive and so remains a watcher.
bool Alive(const GameObject& who) {
    const Character* c = who.GetComponent<Character>();
    return !c || c->IsAlive();
}

} // namespace

bool BotSenses::PanelShowing(const char* id) const {
    const GameObject* panels = world_->Find("HUD/Panels");
    if (!panels) return false;
    const Transform* panel = panels->transform().Find(id);
    return panel && panel->gameObject().activeSelf();
}

std::string BotSenses::PanelText(const char* id) const {
    const GameObject* panels = world_->Find("HUD/Panels");
    const Transform* panel = panels ? panels->transform().Find(id) : nullptr;
    if (!panel || !panel->gameObject().activeSelf()) return "";
    std::string text;
    for (const Text* t : panel->gameObject().GetComponentsInChildren<Text>()) {
        // Skipping empty texts keeps the separators single: "Day 1", "" and "Go" give "Day 1 |
        // Go".
        if (!t->gameObject().activeInHierarchy() || t->text.empty()) continue;
        text += (text.empty() ? "" : " | ") + t->text;
    }
    return text;
}

std::string BotSenses::ClockText() const {
    const TimeManager* clock = TimeManager::Instance();
    return clock && !clock->FormatedTimeString().empty() ? clock->FormatedTimeString() : "-";
}

float BotSenses::ClockMinutes() const {
    const TimeManager* clock = TimeManager::Instance();
    // The clock counts in seconds: 8:25 is 30300, which gives 505 minutes.
    return clock ? clock->CurrentTime() / 60.f : -1.f;
}

std::string BotSenses::Stamp() const {
    char text[48];
    std::snprintf(text, sizeof text, "[%s, %.1f s]", ClockText().c_str(), static_cast<double>(Time::time()));
    return text;
}

// Returns the first match in the world's order, not the nearest. `me` serves the hearing test
// only; sight is tested against the `player` and `spot` objects.
const GameObject* BotSenses::Watcher(const Vector3& me, const GameObject& player, const GameObject* ignore,
                                     const GameObject* spot, float sightMargin, float angleMargin, float earshot) const {
    for (EnemyVision* watcher : world_->FindObjectsOfType<EnemyVision>()) {
        const GameObject& who = watcher->gameObject();
        if (&who == ignore || !who.activeInHierarchy() || !watcher->enabled() || !Alive(who)) continue;
        // Nearness alone is enough here, whichever way the person faces. Cameras without a
        // Character do not hear.
        if (who.GetComponent<Character>() && FlatDistance(who.transform().position(), me) < earshot) return &who;
        // A camera hangs still: its cone on the floor is all it sees.
        const bool still = who.GetComponent<SurveillanceCamera>() != nullptr;
        const float range = watcher->vision_range + (still ? 0.f : sightMargin);
        const float angle = watcher->vision_angle + (still ? 0.f : angleMargin);
        if (watcher->CanSeeObject(&player, range, angle)) return &who;
        if (spot && watcher->CanSeeObject(spot, range, angle)) return &who;
    }
    return nullptr;
}

// A bare point has no object to give to CanSeeObject, so range, cone and sight line are worked out
// here on the floor plan.
const GameObject* BotSenses::WatcherOf(const Vector3& point, const GameObject* through, float sightMargin,
                                       float angleMargin) const {
    for (EnemyVision* watcher : world_->FindObjectsOfType<EnemyVision>()) {
        const GameObject& who = watcher->gameObject();
        if (!who.activeInHierarchy() || !watcher->enabled() || !Alive(who)) continue;
        const Vector3 eye = watcher->GetEye();
        const Vector3 d(point.x - eye.x, 0.f, point.z - eye.z);
        const float h = glm::length(d);
        if (h >= watcher->vision_range + sightMargin) continue;
        Vector3 ahead = who.transform().forward();
        ahead.y = 0.f;
        // Right above or below the point, or with a watcher facing straight up or down, there is
        // no angle to measure; range alone then decides.
        if (h > 1e-4f && math::SqrMagnitude(ahead) > 1e-8f) {
            const float cosine = glm::dot(math::Normalized(ahead), d / h);
            // Rounding can bring the cosine just past 1, where acos gives no number; the clamp
            // prevents that.
            const float alpha = glm::degrees(std::acos(std::clamp(cosine, -1.f, 1.f)));
            // vision_angle is the full width of the cone: 90 degrees with a margin of 10 reaches
            // 50 to each side.
            if (alpha >= (watcher->vision_angle + angleMargin) / 2.f) continue;
        }
        // The sight line runs flat at eye height, as the watchers' own does.
        RaycastHit hit;
        // A hit hides the point unless it belongs to `through` or to a person; people do not count
        // as cover.
        if (h > 1e-4f && Physics::Raycast(eye, d / h, hit, h, watcher->vision_mask) && hit.collider &&
            !(through && hit.collider->transform().IsChildOf(through->transform())) &&
            !hit.collider->GetComponentInParent<Character>())
            continue;
        return &who;
    }
    return nullptr;
}

const GameObject* BotSenses::SeenBy(const GameObject& who) const {
    const GameObject* best = nullptr;
    float bestDistance = 1e9f;
    for (EnemyVision* watcher : world_->FindObjectsOfType<EnemyVision>()) {
        const GameObject& w = watcher->gameObject();
        if (&w == &who || !w.activeInHierarchy() || !watcher->enabled() || !Alive(w)) continue;
        if (!watcher->CanSeeObject(&who, watcher->vision_range, watcher->vision_angle)) continue;
        const float d = FlatDistance(w.transform().position(), who.transform().position());
        // Looks at every watcher before answering; of two equally near the earlier one stays.
        if (d < bestDistance) best = &w, bestDistance = d;
    }
    return best;
}

Vector3 BotSenses::ActionSpot(const GameObject& owner) {
    // The middle of the volume of the first action trigger, lit or not, at floor height.
    const ActionTrigger* trigger = owner.GetComponentInChildren<ActionTrigger>(true);
    // Without a trigger the owner's own position has to do.
    if (!trigger) return owner.transform().position();
    const Collider* volume = trigger->GetComponent<Collider>();
    // The collider's centre is in the trigger's local space, so it goes through the transform to
    // take in its rotation and scale.
    Vector3 spot = trigger->transform().TransformPoint(volume ? volume->center() : Vector3(0.f));
    spot.y = owner.transform().position().y;
    return spot;
}

std::string BotSenses::PathOf(const GameObject& object) {
    std::string path = object.name;
    for (const Transform* t = object.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
}

std::string BotSenses::HiddenPart(const GameObject& object) {
    const GameObject* off = &object;
    // Later finds replace earlier ones on the way up: with A and A/B both off, asking for A/B/C
    // gives "A".
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (!t->gameObject().activeSelf()) off = &t->gameObject();
    return PathOf(*off);
}

std::string BotJournal::Text() const {
    std::string text;
    for (const std::string& line : lines_) text += "  " + line + "\n";
    return text;
}

} // namespace hp
