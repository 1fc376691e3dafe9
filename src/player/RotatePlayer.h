#pragma once
// RotatePlayer: while asked to, keeps its object on the ground under another object and turned as it is
// (a seat, a spot to kneel at), every frame until told to stop.

#include "platform/content/Registry.h"
#include "platform/time/Task.h"

namespace hp {

class GameObject;

class RotatePlayer : public Component {
    HP_COMPONENT(RotatePlayer)
public:
    bool look = false; ///< the object follows while set

    /// Follows `obj`: at (x of obj, 0, z of obj) with its rotation, every frame from now on.
    void StartLookAtTarget(GameObject* obj);
    /// The following ends on the next frame.
    void StopLookAtTarget();

private:
    Task LookAtTarget(Ref<GameObject> obj);
};

} // namespace hp
