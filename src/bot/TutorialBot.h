#pragma once
// A bot that plays the tutorial as a person would, through the player's own input: the movement axes
// along navigation-mesh paths and the on-screen buttons, pressed only while they show and take presses.
// The tutorial is three rooms in a row, and the bot goes through them in the order they teach:
//
//   the workshop:    the knife and the tools, the first student struck from behind and cut into two
//                    bags, both bags into the dumpster, the key it brings, the door to the next room;
//   the boiler room: the acid, the second student dissolved into a barrel, the barrel into the sewer,
//                    the second key, the next door;
//   the yard:        the spade, the third student carried to the ground hole and buried;
//
// then it waits for the tutorial's victory panel. It is a component on an object of its own in the
// tutorial scene (`hallpass --scene 3 --bot tutorial` and the tests add it once the scene is loaded); it
// reads the scene every frame and changes nothing but through the input and the buttons. It loses when
// the tutorial's game-over panel shows, a watcher discovers a crime, or a step takes longer than a person
// would need.

#include "bot/BotBody.h"
#include "bot/BotSenses.h"
#include "platform/content/Registry.h"
#include "platform/object/Ref.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace hp {

class GameObject;

class TutorialBot : public Component {
    HP_COMPONENT(TutorialBot)
public:
    enum class Outcome { PLAYING, WON, LOST };
    /// What one step of the walk through the rooms does.
    enum class Errand {
        TAKE,    ///< walk to a pick-up (a weapon, a tool, a key) and take it; waits for a key to appear
        STRIKE,  ///< come up behind a student unseen and strike
        CUT,     ///< cut the body at the player's feet up and wait out the fade
        DISPOSE, ///< carry every bag or barrel lying about to a site and use it
        UNLOCK,  ///< unlock a door with the key in hand
        BURY,    ///< lift the body of a student and bury it in the ground hole
        FINISH,  ///< wait for the tutorial's victory panel
    };

    TutorialBot();
    ~TutorialBot() override;

    Outcome outcome() const { return outcome_; }
    /// What happened, one line per step taken, each with the clock.
    const std::vector<std::string>& journal() const { return journal_.lines(); }
    /// Why the bot lost, or empty.
    const std::string& failure() const { return failure_; }
    /// What a won run proved, one line.
    std::string Proved() const;

    /// Longest a step may take before the bot gives up, seconds of game time.
    float stepTimeout = 60.f;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Step {
        Errand errand;
        const char* object; ///< the scene object the step is about, by path from its root
        const char* done;   ///< the journal's words when the step is over
    };
    static const std::vector<Step>& Plan();

    void CrimeDiscovered(GameObject* seen);
    bool Begin();
    /// One frame of the current step; true when it is over.
    bool Work(const Step& step, GameObject& object);
    bool Take(GameObject& pickUp);
    bool Strike(GameObject& student);
    bool Cut();
    bool Dispose(GameObject& site);
    bool Unlock(GameObject& door);
    bool Bury(GameObject& hole);

    /// An object of the tutorial by path from its root, shown or not (the keys wait switched off).
    GameObject* Object(const char* path) const;
    /// The bags and barrels lying about, nearest first.
    std::vector<GameObject*> Evidence() const;
    /// The player holds what `pickUp` gives.
    bool Holding(const GameObject& pickUp) const;
    void Next();
    void Lose(const std::string& why);

    BotBody body_;
    std::unique_ptr<BotSenses> senses_;
    BotJournal journal_;
    Outcome outcome_ = Outcome::PLAYING;
    std::string failure_;
    std::size_t step_ = 0;
    float stepStarted_ = 0.f;
    bool begun_ = false;
    bool pressed_ = false;  ///< the current step's button was pressed
    bool faded_ = false;    ///< the dismemberment's fade came up
    Ref<GameObject> struck_; ///< the student struck last: the body to cut or carry
};

} // namespace hp
