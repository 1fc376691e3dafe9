#pragma once
// StudentVisionCone: a student's cone, whose near range (the zone in which a crime is detected at once)
// grows while its student watches a crime or a corpse and shrinks back when the student sees nothing:
//
//   watching a crime or a corpse   +4 units per second, while below the full range (it may end a little
//                                  above it)
//   seeing nothing                 the decoy is forgotten at once; -3 units per second while at 1.1 or
//                                  more, and the crime is forgotten once it is down to 1.1
//
// The student's sight raises one notification per tick; the growth is counted in the game time the
// ticks span, so it is the same at every frame rate. A tick that raises none (a decoy, an ordinary
// sight) is not watching: the next watching tick counts as one tick, not as the whole gap.

#include "perception/VisionCone.h"

namespace hp {

class Character;

class StudentVisionCone : public VisionCone {
    HP_COMPONENT(StudentVisionCone)
public:
    Ref<EnemyVision> enemyVision; ///< the watcher, found among the cone's parents

    /// The cone's first frame, then the watcher is found and listened to.
    void Start() override;
    /// Listens to the watcher again after being switched off (the first time is at Start, once the
    /// watcher is known).
    void OnEnable() override;
    void OnDisable() override;

    void SubsribeToEvents() override;
    void UnSubscribeEvents();
    /// Finds the watcher among the parents, and its character.
    void InitialiseVisionCome();

    void OnSeePlayer();
    void OnDontSee();
    void OnCrimeDetected() {}
    void OnSeeBody();

private:
    /// The game time this sight tick stands for.
    float TickSpan();
    void Watch();

    Ref<Character> character_;
    Ref<EnemyVision> listenedTo_; ///< whose notifications are attached, while they are
    double lastTick_ = -1.0;      ///< game time of the last notification, below 0 before the first
    bool started_ = false;
};

} // namespace hp
