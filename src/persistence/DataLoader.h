#pragma once
// DataLoader: brings the saved game into GameData when the start-up scene begins, fixes up what every
// start resets, counts the start and saves straight away, so the file exists from the first start on.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"

namespace hp {

class DataLoader : public Component {
    HP_COMPONENT(DataLoader)
public:
    /// The start-up sequence.
    void Start() override;

    /// The start-up sequence itself, for a run that starts in another scene than the start-up scene:
    /// it plays on top of the saved game, never over it.
    static void LoadSavedGame();
};

} // namespace hp
