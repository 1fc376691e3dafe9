#pragma once
// LevelShowcase: a look at one of the days' things, for `hallpass --show NAME` (with --screenshot and
// --at). Once the level scene's day is on, it puts the player where the thing shows, waits for the clock
// time it shows at, and takes the action offered there, the way the action button takes it; then it
// says on stdout from when the thing is in view. It only does what a player could do at that spot, and
// no content holds it.
//
//   camera   day 5: a camera's cone over the yard, then its switch worked and the countdown running
//   senpai   day 6: Senpai and the rival at their morning meeting, her hearts beside him
//   trap     day 7: a trap just set, the player a step away
//   radio    day 7: the radio switched on
//   bat      day 8: the baseball bat on its table    hammer  day 8: the hammer in the storeroom
//   office   day 9: the principal at his desk, the player in his office
//   window   day 7: the player climbing in through the storeroom's window
//   skip     day 1: the "skip the lesson" prompt at the player's classroom seat
//   gameover day 1: a student found dead at a watcher's feet, and the game-over view of it

#include "platform/content/Registry.h"
#include "platform/time/Task.h"

#include <string>
#include <vector>

namespace hp {

class GameObject;

class LevelShowcase : public Component {
    HP_COMPONENT(LevelShowcase)
public:
    std::string what; ///< one of Names()

    /// The things there is a look at, in the order above.
    static const std::vector<std::string>& Names();
    /// The level index (0 to 9) whose day shows `name`, or -1 for a name not in Names().
    static int LevelOf(const std::string& name);

    void Start() override;

private:
    Task Stage();
    /// The day's object at `path` below the day (or, with a leading '/', below the scene's root).
    GameObject* Thing(const std::string& path) const;
    void PutPlayer(float x, float z);
    /// Takes the action `owner` (or an object below it) offers at the player's place; false if none is.
    bool TakeAction(GameObject& owner);
    /// Runs until the clock shows at least `minutes` after midnight.
    Task Until(int minutes);
    void Say(const std::string& line) const;

    Ref<GameObject> level_;
    Ref<GameObject> player_;
};

} // namespace hp
