#pragma once
// DDOL: marks its object to survive scene loads, on its first frame.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"

namespace hp {

class DDOL : public Component {
    HP_COMPONENT(DDOL)
public:
    void Start() override;
};

} // namespace hp
