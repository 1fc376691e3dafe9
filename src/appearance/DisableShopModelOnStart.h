#pragma once
// DisableShopModelOnStart: switches a preview model off 2 seconds after its first frame, once it has been
// set up; the shop shows it again when it opens.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"

namespace hp {

class DisableShopModelOnStart : public Component {
    HP_COMPONENT(DisableShopModelOnStart)
public:
    void Start() override;
    void DisableModel();
};

} // namespace hp
