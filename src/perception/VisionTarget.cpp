#include "perception/VisionTarget.h"

namespace hp {

HP_REGISTER(VisionTarget) { type.Field("visible", &VisionTarget::visible); }

void VisionTarget::Awake() { target_list.emplace_back(this); }

} // namespace hp
