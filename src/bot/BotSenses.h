#pragma once
// What a bot sees: what a player sees on the screen. The people and where they stand and look (their
// cones and sight lines), the panels the HUD shows, the school clock and the places the day's actions are
// offered at. Reading only; nothing here changes the game.

#include "platform/object/Math.h"

#include <string>
#include <vector>

namespace hp {

class Character;
class GameObject;
class World;

class BotSenses {
public:
    explicit BotSenses(World& world) : world_(&world) {}

    /// The HUD shows the panel `id` (a child of HUD/Panels).
    bool PanelShowing(const char* id) const;
    /// The text of the first Text under the shown panel `id`, all its texts joined by " | "; empty when it
    /// does not show.
    std::string PanelText(const char* id) const;
    /// The school clock's text ("8:25"), or "-" before it runs.
    std::string ClockText() const;
    /// Minutes since midnight on the school clock; negative before it runs.
    float ClockMinutes() const;
    /// "[8:25, 12.3 s]": the clock and the game time, for journals.
    std::string Stamp() const;

    /// Nobody but `ignore` can see `me` or `spot` within their cones, widened by the margins, nor stands
    /// within `earshot` metres of `me`. Cameras count as watchers.
    bool Unwatched(const Vector3& me, const GameObject& player, const GameObject* ignore, const GameObject* spot,
                   float sightMargin, float angleMargin, float earshot) const {
        return !Watcher(me, player, ignore, spot, sightMargin, angleMargin, earshot);
    }
    /// The first who would see or hear, as Unwatched judges; null when nobody would.
    const GameObject* Watcher(const Vector3& me, const GameObject& player, const GameObject* ignore,
                              const GameObject* spot, float sightMargin, float angleMargin, float earshot) const;
    /// The first living watcher whose cone, widened by the margins, reaches `point` (a spot on the floor) with
    /// nothing in the way but `through` (the player, say); null when none does.
    const GameObject* WatcherOf(const Vector3& point, const GameObject* through, float sightMargin,
                                float angleMargin) const;
    /// The nearest living watcher that can see `who` through its cone now (no margins), or null.
    const GameObject* SeenBy(const GameObject& who) const;

    /// Where to stand to be offered the action of `owner`'s first action trigger, lit or not.
    static Vector3 ActionSpot(const GameObject& owner);
    /// "Levels/Level_1/Props/Dumpster".
    static std::string PathOf(const GameObject& object);
    /// The highest switched-off object from `object` up (itself when none is).
    static std::string HiddenPart(const GameObject& object);

private:
    World* world_;
};

/// What a bot did, one line a step, each stamped with the clock.
class BotJournal {
public:
    void Note(const BotSenses& senses, const std::string& what) { lines_.push_back(senses.Stamp() + " " + what); }
    const std::vector<std::string>& lines() const { return lines_; }
    /// Every line, indented, one a line.
    std::string Text() const;

private:
    std::vector<std::string> lines_;
};

} // namespace hp
