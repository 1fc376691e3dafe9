#pragma once
// LidHinge: swings a lid about its object's local x axis (the hinge) as its animator's "isOpen" says:
// the dumpster's and the sewer's lids open on use and close 2 s later. The lid's mesh hangs from the
// hinge object as a child, so the hinge sits on the lid's back edge.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace hp {

class Animator;

class LidHinge : public Component {
    HP_COMPONENT(LidHinge)
public:
    float openAngle = -70.f; ///< the hinge's x angle when open, degrees (negative lifts the front edge)
    float speed = 180.f;     ///< swing speed, degrees per second of game time

    /// Takes the animator on this object.
    void Start() override;
    void Update() override;

    /// The hinge's current x angle, degrees.
    float angle() const { return angle_; }

private:
    Ref<Animator> anim;
    float angle_ = 0.f;
};

} // namespace hp
