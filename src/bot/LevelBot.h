#pragma once
// A bot that plays a level of the level scene as a person would, through the player's own input (see
// BotBody): it walks with the movement axes along navigation-mesh paths, presses the on-screen action
// button at the pick-up points, the bags and the dumpster, and the attack and dismember buttons. Its plan
// for a day:
//
//   1. fetch the day's weapon and its tools (the first of each under the day's level object);
//   2. shadow the target a few metres behind and strike when nobody can see the spot or hear the blow;
//   3. cut the body up with the tools, carry the two bags one by one to the day's dumpster and use it;
//   4. wait for the victory panel.
//
// It is a component on an object of its own in the level scene (the tests and `hallpass --bot level`
// add it after the scene is loaded); it reads the scene every frame in Update and never changes the game
// other than through the input and the buttons. It gives up (lost) when the level shows its game-over
// panel, a watcher discovers a crime, or a step takes longer than a person would need.

#include "bot/BotBody.h"
#include "bot/BotSenses.h"
#include "platform/content/Registry.h"
#include "platform/object/Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace hp {

class Character;
class GameObject;

class LevelBot : public Component {
    HP_COMPONENT(LevelBot)
public:
    enum class Outcome { PLAYING, WON, LOST };
    enum class Step { WAITFORLEVEL, FETCHWEAPON, FETCHTOOLS, STALK, CUT, FETCHBAG, DUMPBAG, WAITFORVICTORY, OVER };

    LevelBot();
    ~LevelBot() override;

    Outcome outcome() const { return outcome_; }
    Step step() const { return step_; }
    /// What happened, one line per step taken, each with the school clock's time.
    const std::vector<std::string>& journal() const { return journal_.lines(); }
    /// Why the bot lost, or empty.
    const std::string& failure() const { return failure_; }

    /// Longest a step may take before the bot gives up, seconds of game time.
    float stepTimeout = 240.f;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void CrimeDiscovered(GameObject* seen);

    bool FindLevel();
    Character* Target() const;
    /// Nobody but the target can see the player or the target, or stands close enough to hear the blow.
    bool Unwatched(const Character& target) const;
    GameObject* NearestBag() const;
    bool PressActionOf(const GameObject& owner) { return body_.PressActionOf(owner, &blocked_); }

    void Enter(Step next, const std::string& what);
    void Lose(const std::string& why);

    Outcome outcome_ = Outcome::PLAYING;
    Step step_ = Step::WAITFORLEVEL;
    BotBody body_;
    std::unique_ptr<BotSenses> senses_;
    BotJournal journal_;
    std::string failure_;
    std::string blocked_; ///< why the current step cannot go on, when the bot knows
    float stepStarted_ = 0.f;

    Ref<GameObject> level_;
    Ref<GameObject> weaponPoint_, toolsPoint_, dumpster_;
    Ref<GameObject> bag_;
    float cutAt_ = -1.f; ///< game time of the dismember press
};

} // namespace hp
