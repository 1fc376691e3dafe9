#pragma once
// A bot that plays a day of the level scene as a person would, through the player's own input (see
// BotBody), with one disposal method. Its plan for a day:
//
//   1. pick up every key lying about and unlock the day's locked doors with them;
//   2. fetch the day's weapon and the method's tool: the tools (dumpster), the acid (sewer) or the spade
//      (ground hole);
//   3. shadow a target a few metres behind and strike when nobody can see the spot or hear the blow;
//      before a lesson, go back to where the day began and skip it with the HUD's button there;
//      carrying evidence, wait while the way ahead lies in a cone;
//   4. get rid of the body: cut it up into two bags for the dumpster, dissolve it into a barrel for the
//      sewer, or carry it whole to the ground hole, unseen;
//   5. the next target, until none is alive; then wait for the victory panel.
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
#include <set>
#include <string>
#include <vector>

namespace hp {

class Character;
class GameObject;

class LevelBot : public Component {
    HP_COMPONENT(LevelBot)
public:
    enum class Outcome { PLAYING, WON, LOST };
    enum class Method { DUMPSTER, SEWER, GROUND };
    enum class Step {
        WAITFORLEVEL, FETCHKEYS, UNLOCK, FETCHWEAPON, FETCHTOOLS, STALK, SKIPLESSON, CUT, FETCHBAG, DUMPBAG, LIFT,
        CARRY, WAITFORVICTORY, OVER
    };

    LevelBot();
    ~LevelBot() override;

    /// "dumpster", "sewer" or "ground"; false for any other name.
    static bool ParseMethod(const std::string& name, Method& method);
    static const char* MethodName(Method method);

    Outcome outcome() const { return outcome_; }
    Step step() const { return step_; }
    /// What happened, one line per step taken, each with the school clock's time.
    const std::vector<std::string>& journal() const { return journal_.lines(); }
    /// Why the bot lost, or empty.
    const std::string& failure() const { return failure_; }
    /// What a won run proved, one line.
    std::string Proved() const;

    Method method = Method::DUMPSTER;
    /// Longest a step may take before the bot gives up, seconds of game time.
    float stepTimeout = 240.f;
    /// A target watched this long is left for another one, seconds of game time.
    float patience = 45.f;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void CrimeDiscovered(GameObject* seen);
    void Play();

    bool FindLevel();
    std::vector<Character*> Targets() const;
    Character* Target();
    /// Nobody but `ignore` can see the player or `spot`, nor stands close enough to hear (unless `quiet`).
    bool Unwatched(const GameObject* ignore, const GameObject* spot, bool quiet = false);
    GameObject* NearestEvidence() const;
    GameObject* NextKey() const;
    GameObject* NextLock() const;
    bool InLesson() const;
    /// A lesson is about to begin or runs (until just after its end).
    bool LessonNear() const;
    /// No cone reaches the way from `from` to `to` on the navigation mesh.
    bool WayClear(const Vector3& from, const Vector3& to);
    /// One frame of a suspicious pick-up: stand for it, or walk off when a cone reaches the player.
    void GuardPickUp();
    /// One frame of carrying the evidence to the site and using it.
    void CarryOn();
    bool Holding() const;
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

    int day_ = -1; ///< the level index played
    Ref<GameObject> level_;
    Vector3 home_{0.f}; ///< where the player stood when the day began: out of everybody's way
    Ref<GameObject> weaponPoint_, toolPoint_, site_;
    float weaponSince_ = -1.f; ///< game time the current weapon point was chosen
    std::size_t weaponTurn_ = 0;
    std::set<const GameObject*> unlocked_;
    Ref<GameObject> key_, lock_;
    Ref<Character> target_;
    float targetSince_ = 0.f; ///< game time the current target was chosen
    std::size_t targetTurn_ = 0;
    Ref<GameObject> carried_;
    float cutAt_ = -1.f;  ///< game time of the dismember press
    float skipAt_ = -1.f; ///< game time of the skip button's press
};

} // namespace hp
