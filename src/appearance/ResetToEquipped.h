#pragma once
// ResetToEquipped: the shop's reset button puts the equipped look back on the preview model.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace hp {

class CharacterPreview;

class ResetToEquipped : public Component {
    HP_COMPONENT(ResetToEquipped)
public:
    Ref<CharacterPreview> characterAssembler; ///< the scene's preview model, found on the first frame

    /// Bound to the reset button's click.
    void Reset();
    void Start() override;
};

} // namespace hp
