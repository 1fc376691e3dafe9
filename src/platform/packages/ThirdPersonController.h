#pragma once
// The player's movement controller: walks its object over the navigation mesh from the movement axes
// "Horizontal" and "Vertical", relative to the camera's yaw, and turns it towards where it goes. The walk
// is a slide over the mesh surface, so walls and furniture stop the player exactly where they stop the
// characters (the mesh keeps an agent's radius clear of them).
//
// Every frame, in Update, on scaled time (a time scale of 0 freezes it):
//   1. the stick (the axes, at most 1 long) gives a wanted speed: in proportion up to `walkSpeed` at the
//      run threshold, `runSpeed` past it, both times `speedMultiplier`; zero while locked;
//   2. the speed moves towards it at `acceleration`; the direction follows the stick at once;
//   3. the object turns towards the stick's direction at `turnSpeed` and slides along the mesh;
//   4. the animator's "Speed" becomes the share of full running speed actually walked, 0 to 1.
//
// Without a navigation mesh under it (none built, or the object placed away from it) the player stands
// still, with one warning, rather than walk through walls.
//
// The player's object also carries a Rigidbody (kinematic) and a collider, so that the volumes of
// action triggers (ActionTrigger.h) notice it.

#include "platform/content/Registry.h"
#include "platform/nav/NavMesh.h"
#include "platform/object/Math.h"
#include "platform/physics/Physics.h"

namespace hp {

class Animator;
class AnimatorController;
class Transform;

class ThirdPersonController : public Component {
    HP_COMPONENT(ThirdPersonController)
public:
    /// Movement follows this camera's yaw ("Vertical" walks away from it); world axes when empty.
    Ref<Transform> cameraTransform;
    /// Gets the float "Speed"; the animator on this object when empty.
    Ref<Animator> animator;
    float walkSpeed = 2.f;       ///< at the run threshold; below it in proportion to the stick, m/s (>= 0)
    float runSpeed = 5.f;        ///< past the run threshold, m/s (>= walkSpeed)
    float runThreshold = 0.75f;  ///< stick travel past which the player runs, 0..1
    float acceleration = 25.f;   ///< speeding up and slowing down, m/s² (> 0)
    float turnSpeed = 720.f;     ///< turning towards the direction of travel, degrees per second (>= 0)
    float speedMultiplier = 1.f; ///< on both speeds; 1 normal, the game lowers it while carrying (>= 0)
    bool lockMovement = false;   ///< no walking and no turning from input; the player stands still
    int areaMask = NavMesh::AllAreas; ///< areas (bit 1 << area) the player may walk on
    /// Colliders on these layers stop the player as walls do, though the navigation mesh runs under them
    /// (a shut door's leaves): the player keeps `radius` from them and slides along, and one that moves
    /// onto her (a closing leaf) pushes her out to the side she stands on. None by default.
    LayerMask blockingMask{0};
    float radius = 0.3f; ///< kept from blocking colliders, metres (>= 0)

    /// Zero speed at once: no slowing down, nothing left over for the next frame.
    void StopImmediately();
    /// Actually walked in the last frame, metres per second; zero after StopImmediately.
    const Vector3& velocity() const { return velocity_; }
    /// The speed the controller is moving at now (before walls), m/s.
    float currentSpeed() const { return speed_; }

    void SetLockMovement(bool locked) { lockMovement = locked; }
    void SetSpeedMultiplier(float multiplier) { speedMultiplier = multiplier; }

    void Start() override;
    void Update() override;

private:
    /// The stick's direction on the ground and its travel, 0..1.
    Vector3 StickDirection(float& travel) const;
    /// How far of `move` (on the ground) the player gets before a blocking collider; slides along it.
    Vector3 Unblocked(const Vector3& from, const Vector3& move) const;
    float WantedSpeed(float travel) const;
    /// Moves the player out of blocking boxes that came within `radius` of her, over the mesh.
    void KeepClearOfBlocking();
    void PublishSpeed();

    Vector3 velocity_{0.f};   ///< m/s
    Vector3 direction_{0.f};  ///< last direction walked, unit length on the ground (or zero)
    float speed_ = 0.f;       ///< m/s
    int speedParameter_ = -1; ///< "Speed" in the animator's controller, -1 when it has none
    const AnimatorController* speedParameterOf_ = nullptr; ///< where `speedParameter_` was looked up
    bool warnedOffMesh_ = false;
    std::vector<Collider*> touching_; ///< kept between frames, spares the overlap query's allocation
};

} // namespace hp
