/*
 * Holds at most one click listener, remembered as the button and the id that AddListener returned.
 */
#include "ui/OwnButtonListener.h"

#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/ui/Widgets.h"

#include <string>

namespace hp {

bool OwnButtonListener::Listen(Component& owner, std::function<void()> onClick) {
    // A second Listen replaces the first listener, so one click never runs two callbacks from this
    // object.
    Release();
    Button* button = owner.GetComponent<Button>();
    if (!button) {
        Log::Warning(std::string(owner.TypeName()) + " on \"" + owner.gameObject().name +
                     "\" has no button to listen to");
        return false;
    }
    id_ = button->onClick.AddListener(std::move(onClick));
    button_ = button;
    return true;
}

void OwnButtonListener::Release() {
    if (Button* button = button_.get()) button->onClick.RemoveListener(id_);
    // With the reference cleared, a repeated Release finds no button and does nothing.
    button_.reset();
    id_ = 0;
}

} // namespace hp
