#pragma once
// A bot that loses a day of the level scene on purpose, by one cause, and checks that the game ends the
// day as it should: the game-over panel comes up and what the player sees says why.
//
//   seen        fetches the weapon unseen, then strikes a target while somebody stands close and looks:
//               the watcher discovers the crime and the panel follows 5 s later
//   suspicion   walks into the staff's rooms, out of bounds, and stays in the watchers' sight: the
//               suspicion meter fills and the panel comes up at once
//   time        does nothing but skip the lessons with the HUD's button until the clock reads 19:00
//
// It proves its cause only when the panel shows, no other cause came first (no discovery before a
// suspicion or a time-out; a full meter for suspicion, 19:00 on the clock for time), and the panel shows
// text. Like every bot it acts only through the player's input and the HUD's buttons (see BotBody).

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

class LoseBot : public Component {
    HP_COMPONENT(LoseBot)
public:
    enum class Outcome { PLAYING, WON, LOST }; ///< WON: the day was lost by the cause asked for
    enum class Cause { SEEN, SUSPICION, TIME };
    enum class Step { WAITFORLEVEL, FETCHWEAPON, STRIKE, LOITER, IDLE, WAITFORPANEL, OVER };

    LoseBot();
    ~LoseBot() override;

    static bool ParseCause(const std::string& name, Cause& cause);
    static const char* CauseName(Cause cause);

    Outcome outcome() const { return outcome_; }
    const std::vector<std::string>& journal() const { return journal_.lines(); }
    const std::string& failure() const { return failure_; }
    /// What a run that lost the right way proved, one line.
    std::string Proved() const;
    /// The game-over panel's texts, as the player read them.
    const std::string& panelText() const { return panelText_; }

    Cause cause = Cause::SEEN;
    /// Longest the bot waits for its cause to end the day, seconds of game time (the time cause waits for
    /// 19:00 whatever this says).
    float patience = 600.f;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void CrimeDiscovered(GameObject* seen);
    bool FindLevel();
    void Play();
    void Check();
    Character* Target() const;
    /// A living watcher other than `ignore` that sees the player inside its near range, or null.
    const GameObject* CloseWitness(const GameObject* ignore) const;
    float Suspicion() const;

    void Enter(Step next, const std::string& what);
    void Fail(const std::string& why);

    Outcome outcome_ = Outcome::PLAYING;
    Step step_ = Step::WAITFORLEVEL;
    BotBody body_;
    std::unique_ptr<BotSenses> senses_;
    BotJournal journal_;
    std::string failure_, panelText_, witness_;
    float startedAt_ = 0.f, discoveredAt_ = -1.f, skipAt_ = -1.f;
    int day_ = -1;
    Ref<GameObject> level_, weaponPoint_;
    std::vector<Vector3> outOfBounds_; ///< the middles of the rooms the player may not enter
    std::size_t room_ = 0;
    float roomSince_ = 0.f;
};

} // namespace hp
