#pragma once
// ShopSaver: the shop's saves of one frame written once, at the frame's end. Each equip button saves when
// its page is shown, so a page of 91 hats would write the file 91 times in one frame, each write flushed
// to the disk; the file holds the same after one write at the end of the frame. It sits on the shop's
// panel; a button without one above it saves at once.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/time/Task.h"

namespace hp {

class ShopSaver : public Component {
    HP_COMPONENT(ShopSaver)
public:
    /// Saves the game at the end of this frame (once, however often it is asked in the frame).
    void Save();
    /// A save asked for and not yet written.
    bool isPending() const { return pending_; }

    /// A save still pending is written at once: the end of the frame may not come for a hidden shop.
    void OnDisable() override;

private:
    Task WriteAtEndOfFrame();
    void Write();

    bool pending_ = false;
    Coroutine writer_;
};

} // namespace hp
