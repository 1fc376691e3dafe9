/*
 * Keeps the shared target list in insertion order, appending at creation and searching by pointer
 * for removal.
 */
#include "perception/VisionTarget.h"

#include <algorithm>

namespace hp {

HP_REGISTER(VisionTarget) { type.Field("visible", &VisionTarget::visible); }

// Appending never looks for an earlier entry.
void VisionTarget::Awake() { target_list.emplace_back(this); }

bool VisionTarget::IsRegistered(const VisionTarget* target) {
    return target && std::find(target_list.begin(), target_list.end(), target) != target_list.end();
}

void VisionTarget::Unregister(const VisionTarget* target) {
    // Entries of destroyed targets read as empty, so a null could otherwise match one.
    if (!target) return;
    auto it = std::find(target_list.begin(), target_list.end(), target);
    if (it != target_list.end()) target_list.erase(it);
}

} // namespace hp
