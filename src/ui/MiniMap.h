#pragma once
// The minimap: icons that follow their characters from above, and the camera that follows the player.
//
// MiniMapIconHandler sits on an icon made as a child of its character. On its first frame it leaves the
// character (so the character's turning does not turn it), lies flat (90 degrees about the world X axis)
// and then follows the character's position every frame. Once the character is no longer active the icon
// switches itself off for good.
//
// MiniMapCameraFollow keeps its height and moves over the player every frame, after everything else.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/time/Task.h"

namespace hp {

class MiniMapIconHandler : public Component {
    HP_COMPONENT(MiniMapIconHandler)
public:
    Ref<GameObject> parentObj; ///< the character the icon belongs to, taken on the first frame

    void Start() override;

private:
    Task Follow();
};

class MiniMapCameraFollow : public Component {
    HP_COMPONENT(MiniMapCameraFollow)
public:
    Ref<GameObject> player; ///< the object tagged "Player", found on the first frame

    void Start() override;
    void LateUpdate() override;
};

} // namespace hp
