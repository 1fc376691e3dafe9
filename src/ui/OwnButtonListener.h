#pragma once
// OwnButtonListener: a component's click listener on the button of its own object. The component calls
// Listen on its first frame and Release when it is destroyed (the button may outlive it).

#include "platform/object/Ref.h"

#include <functional>

namespace hp {

class Button;
class Component;

class OwnButtonListener {
public:
    /// Adds `onClick` to the button on `owner`'s object; false, with a warning, when there is none.
    bool Listen(Component& owner, std::function<void()> onClick);
    void Release();

private:
    Ref<Button> button_;
    int id_ = 0;
};

} // namespace hp
