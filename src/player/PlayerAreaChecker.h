#pragma once
// PlayerAreaChecker: where on the school's floor the player stands, ten times a second, for the
// watchers' sight: outside the class area (suspicious during a lesson) and inside a restricted area
// (suspicious at any time). Both come from the navigation mesh's areas "ClassArea" and "RestrictedArea"
// within 0.1 units of the player's position. Both flags read false until the first check, on the
// player's first frame.

#include "core/Singleton.h"
#include "platform/content/Registry.h"
#include "platform/time/Task.h"

namespace hp {

class PlayerAreaChecker : public Singleton<PlayerAreaChecker> {
    HP_COMPONENT(PlayerAreaChecker)
public:
    bool OutsideClassArea() const { return _outsideClassArea; }
    bool RestrictedArea() const { return _restrictedArea; }

    /// Looks the two areas up by name and starts the checks.
    void Start() override;

    // Fields in declared order.
private:
    bool _outsideClassArea = false;
    bool _restrictedArea = false;

public:
    int outsideClassLayer = -1;  ///< the navigation area named "ClassArea"; -1 before the first frame
    int restrictedArea = -1;     ///< the navigation area named "RestrictedArea"
    float waitForSeconds = 0.1f; ///< pause between two checks, seconds of game time

private:
    Task Proccess();
};

} // namespace hp
