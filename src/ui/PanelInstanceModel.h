#pragma once
// One panel on the stack: its id (the template name in the scene's ObjectPool) and the instance shown.

#include "platform/object/GameObject.h"
#include "platform/object/Ref.h"

#include <string>

namespace hp {

struct PanelInstanceModel {
    std::string PanelId;
    Ref<GameObject> PanelInstance;
};

} // namespace hp
