#pragma once
// DataSave: saves the game from a button (the settings panel's save button).

#include "platform/content/Registry.h"
#include "platform/object/Component.h"

namespace hp {

class DataSave : public Component {
    HP_COMPONENT(DataSave)
public:
    /// Bound to a button. Says "Game Saved" only when the save was written.
    void Save();
};

} // namespace hp
