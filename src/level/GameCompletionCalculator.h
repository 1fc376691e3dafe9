#pragma once
// GameCompletionCalculator: the menu's completion percentage. Every level can be won after a dumpster, a
// sewer and a ground-hole disposal, and each victory marks the sites used on that level; the game is
// complete when all three sites are marked on all ten levels. The percentage counts those 30 slots (the
// saved arrays carry two spare entries past the last level, which no victory can mark). A complete game
// hides the lock image and lets LoadEnding open the ending.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace hp {

class GameObject;
class Text;

class GameCompletionCalculator : public Component {
    HP_COMPONENT(GameCompletionCalculator)
public:
    /// Levels that victories can mark, each with its three disposal sites.
    static constexpr int kLevelCount = 10;

    // Fields in declared order.
    float dumpsterComplete = 0.f;   ///< levels with the dumpster mark
    float sewersComplete = 0.f;     ///< levels with the sewers mark
    float groundComplete = 0.f;     ///< levels with the ground-hole mark
    Ref<Text> gameCompletedText;    ///< "Compete game " and the whole percentage; set in the menu
    bool gameComplete = false;      ///< every slot is marked
    Ref<GameObject> lockerImage;    ///< shown until the game is complete; set in the menu

    void Start() override { Calculate(); }

    /// Bound to the ending's button: with the game complete, picks the ending scene, freezes the menu and
    /// asks for the load window; otherwise nothing.
    void LoadEnding();

    /// The completion of the saved marks, 0 to 100.
    float Percent() const { return percent_; }

private:
    void Calculate();
    void Show();

    float percent_ = 0.f;
};

} // namespace hp
