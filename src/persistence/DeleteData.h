#pragma once
// DeleteData: deletes the save file from a button. The button is hidden from the first frame on, unless
// something shows it again. The store in memory is kept, so the next save writes the file anew.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"

namespace hp {

class DeleteData : public Component {
    HP_COMPONENT(DeleteData)
public:
    /// Bound to a button.
    void Delete();
    /// Deactivates its own object.
    void Start() override;
};

} // namespace hp
