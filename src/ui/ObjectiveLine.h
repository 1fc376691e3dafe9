#pragma once
// ObjectiveLine: the day's objective on the HUD, "Deal with 3 targets, leave no evidence" (on two lines,
// broken after the comma), counting down
// as the targets fall. It counts the targets from the channels as the level's objectives do: each
// announces itself on AddTarget, and a target's death (murder or accident) is one fewer to deal with.
// Once every target is dealt with only the evidence is left to get rid of.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

#include <string>

namespace hp {

class GameObject;
class Text;

class ObjectiveLine final : public Component {
    HP_COMPONENT(ObjectiveLine)
public:
    Ref<Text> objectiveText; ///< the line; set in the HUD
    int targets = 0;         ///< targets still to deal with
    bool announced = false;  ///< a target has announced itself: the day is on

    /// The line for a number of targets still alive, before and after the day's targets are known.
    static std::string Objective(int targetsLeft, bool announced);

    void OnEnable() override;
    void OnDisable() override;

    // --- channel handlers ---
    void AddTarget();
    void TargetDied(GameObject* character);

private:
    void Refresh();
};

} // namespace hp
