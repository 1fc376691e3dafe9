#pragma once
// VisionCone: the fan a watcher's sight is drawn with on the floor, so the player sees exactly where the
// watcher looks. The fan is a spread of rays from the watcher's eye that stop at walls (`obstacle_mask`);
// with two levels the inner fan (up to the near range, the zone in which a crime is detected at once)
// and the outer band (near range to full range) are drawn with different materials.
//
// The watcher (EnemyVision) creates the cone from its template at its eye, parents it to itself, sets
// `target` and copies its angle and ranges into the cone before the cone's first frame. The meshes are
// built once on that first frame; every `refresh_rate` seconds after a random first delay the rays are
// cast again and only the vertices move. A cone whose watcher is gone destroys itself.
//
// The rays leave from the eye; the mesh lies on the floor under them (the watcher's feet, lifted a
// little), so the fan shows on the ground the shape of what the eye can see.

#include "perception/EnemyVision.h"
#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/Renderers.h"

#include <memory>
#include <vector>

namespace hp {

class VisionCone : public Component {
    HP_COMPONENT(VisionCone)
public:
    // Fields in declared order.
    Ref<EnemyVision> target;       ///< the watcher that owns the cone; set by the watcher when it makes it
    float vision_angle = 30.f;     ///< full opening of the fan, degrees; the watcher's value
    float vision_range = 10.f;     ///< full range, metres; the watcher's value
    float vision_near_range = 3.f; ///< inner fan, metres; the watcher's at first, a student cone moves it
    LayerMask obstacle_mask = LayerMask::Everything; ///< layers that stop the fan's rays
    bool show_two_levels = false;                    ///< draw the inner fan and the outer band apart
    std::shared_ptr<Material> cone_material;         ///< the whole fan, or the inner fan with two levels
    std::shared_ptr<Material> cone_far_material;     ///< the outer band
    int sort_order = 1;                              ///< draw order among blended renderers
    int precision = 60;                              ///< angular steps across the fan
    float refresh_rate = 0.f;     ///< seconds between two refreshes; from the template, above 0
    Ref<MeshRenderer> render;     ///< made on the cone's object at creation
    Ref<MeshFilter> mesh;         ///< holds the main-level mesh
    Ref<MeshRenderer> render_far; ///< on the child "FarCone", with two levels
    Ref<MeshFilter> mesh_far;     ///< holds the far-level mesh

    /// Cone creation: the renderers and mesh holders, and "FarCone" with two levels.
    void Awake() override;
    /// First frame: builds the meshes and starts the refresh timer.
    void Start() override;
    /// Attaches the cone to its watcher's notifications; nothing for a plain cone.
    virtual void SubsribeToEvents() {}

    /// One refresh: the rays are cast again and the vertices follow them.
    void ProcessVision();
    /// Builds the main (or far) level's mesh in `holder` and moves the cone to the watcher's eye.
    void InitMesh(MeshFilter& holder, bool farLevel);
    /// Main level: every ray stops at the first obstacle within `range`.
    void UpdateMainLevel(MeshFilter& holder, float range);
    /// Far level: a band from `nearRange` out to the first obstacle within `nearRange + bandWidth`; where
    /// a wall is nearer than the near range the band has no width.
    void UpdateFarLevel(MeshFilter& holder, float nearRange, float bandWidth);

    /// Rays of the fan at the present angle and precision.
    int RayCount();

private:
    /// The fan's unit directions in the cone's frame, into `directions_`, in ray order.
    void BuildFan();
    /// Main or far layout: triangles, normals and texture coordinates for the present fan.
    void BuildLayout(Mesh& m, bool farLevel);
    /// The mesh of a holder, or null with a warning.
    Mesh* MeshOf(MeshFilter& holder);
    Vector3 OnFloor(const Vector3& v) const { return {v.x, floorY_, v.z}; }

    std::vector<Vector3> directions_; ///< reused: a steady refresh allocates nothing
    std::vector<Vector3> vertices_;
    std::vector<Vector3> rays_; ///< the fan's directions in the world, cast together
    std::vector<float> reach_;  ///< how far each ray went
    /// Casts the fan from the cone's position at its rotation, `length` long, into `reach_`.
    void CastFan(float length);
    float floorY_ = 0.f; ///< height of the drawn fan in the cone's frame
};

} // namespace hp
