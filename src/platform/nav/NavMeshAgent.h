#pragma once
// NavMeshAgent: a character that walks the navigation mesh. It joins the world's crowd when enabled (at
// its transform, snapped onto the mesh) and leaves it when disabled. Once a frame, before Update, the
// crowd moves it on scaled time and the agent puts its transform where the crowd says; moving the
// transform by hand warps it. With a time scale of 0 agents stand still.

#include "platform/nav/NavMesh.h"

namespace hp {

class NavMeshAgent : public Component {
    HP_COMPONENT(NavMeshAgent)
public:
    float speed = 3.5f;               ///< top speed, metres per second (>= 0)
    float acceleration = 8.f;         ///< metres per second squared (> 0)
    float angularSpeed = 120.f;       ///< turning rate towards the direction of travel, degrees per second
    float stoppingDistance = 0.f;     ///< the agent stops this far along its path from the end, metres (>= 0)
    float radius = 0.3f;              ///< agents keep this far apart, metres (> 0)
    float height = 1.8f;              ///< metres (> 0)
    int areaMask = NavMesh::AllAreas; ///< areas (bit 1 << area) the agent may walk on
    bool updateRotation = true;       ///< turn the transform towards where the agent is going

    /// Walks to the nearest point of the mesh to `target`. Setting the same destination again (within
    /// 5 cm) keeps the path being followed, so trees may set it on every evaluation. False when the target
    /// is not near the mesh or the agent is not on it.
    bool SetDestination(const Vector3& target);
    const Vector3& destination() const { return destination_; }

    /// A stopped agent stands still at once (zero velocity) and keeps its path; resumed, it walks on.
    bool isStopped() const { return stopped_; }
    void SetIsStopped(bool stopped) { stopped_ = stopped; }

    /// Forgets the path; the agent slows to a halt where it is.
    void ResetPath();
    /// Puts the agent on the mesh point nearest `position` (within 1 m sideways, 2 m up or down), without
    /// a path. False, and nothing moves, when there is no mesh there.
    bool Warp(const Vector3& position);

    Vector3 velocity() const; ///< metres per second; zero when stopped
    /// Metres along the path to its end: along the path's next corners, then straight on. Straight to the
    /// end while the path is being planned; 0 without a path.
    float remainingDistance() const;
    bool hasPath() const { return hasPath_; }
    /// True from SetDestination until the crowd has planned the path (usually the next frame).
    bool pathPending() const;
    bool isOnNavMesh() const { return crowdIndex_ >= 0; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavMesh;

    /// The parameters last handed to the crowd, to notice edits of the fields above.
    struct Pushed {
        float maxSpeed = -1.f, acceleration = -1.f, radius = -1.f, height = -1.f;
        int areaMask = 0;
    };

    NavMesh* nav_ = nullptr;      ///< the world's navigation while enabled; systems outlive components
    int crowdIndex_ = -1;         ///< slot in the crowd, -1 when off the mesh
    Vector3 destination_{0.f};    ///< as asked for
    Vector3 target_{0.f};         ///< the mesh point walked to
    Vector3 placed_{0.f};         ///< where the crowd last put the transform
    Vector3 stoppedAt_{0.f};      ///< where a stopped agent stands during the crowd step
    bool destinationSet_ = false; ///< a destination was asked for and not reset
    bool hasPath_ = false;
    bool arrived_ = false; ///< within the stopping distance; the crowd no longer steers it
    bool stopped_ = false;
    Pushed pushed_;
};

} // namespace hp
