#include "npc/MarkerStack.h"

#include "platform/app/Log.h"

namespace hp {

Transform* MarkerStack::Pop() {
    if (items_.empty()) {
        // A level runs with the log off: then the message is not even made.
        if (Log::Enabled())
            Log::Warning(name + " is empty: the level has fewer of these markers than characters taking one");
        return nullptr;
    }
    Transform* top = items_.back().get();
    items_.pop_back();
    return top;
}

} // namespace hp
