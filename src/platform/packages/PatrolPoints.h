#pragma once
// PatrolPoints: walks a navigation agent between points in turn, waiting a while at each. For demo
// scenes and bots; the game's characters follow their own trees.

#include "platform/content/Registry.h"
#include "platform/object/Math.h"
#include "platform/time/Task.h"

#include <vector>

namespace hp {

class Animator;
class NavMeshAgent;

class PatrolPoints : public Component {
    HP_COMPONENT(PatrolPoints)
public:
    std::vector<Vector3> points;  ///< world positions, visited in order and then from the first again
    float waitSeconds = 1.f;      ///< pause at each point, seconds of game time (>= 0)
    float arriveDistance = 0.3f;  ///< a point counts as reached this close, metres
    float walkAnimSpeed = 0.5f;   ///< animator "Speed" at the agent's full speed (0.5 walks, 3 runs)

    void Start() override;

private:
    Task Patrol();

    Ref<NavMeshAgent> agent_;
    Ref<Animator> animator_;
};

} // namespace hp
