#include "perception/VisionCone.h"

#include "platform/app/Log.h"
#include "platform/app/Random.h"
#include "platform/object/GameObject.h"
#include "platform/object/Scene.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace hp {

HP_REGISTER(VisionCone) {
    type.Field("target", &VisionCone::target);
    type.Field("vision_angle", &VisionCone::vision_angle);
    type.Field("vision_range", &VisionCone::vision_range);
    type.Field("vision_near_range", &VisionCone::vision_near_range);
    type.Field("obstacle_mask", &VisionCone::obstacle_mask);
    type.Field("show_two_levels", &VisionCone::show_two_levels);
    type.Field("cone_material", &VisionCone::cone_material);
    type.Field("cone_far_material", &VisionCone::cone_far_material);
    type.Field("sort_order", &VisionCone::sort_order);
    type.Field("precision", &VisionCone::precision);
    type.Field("refresh_rate", &VisionCone::refresh_rate);
    type.Method("ProcessVision", &VisionCone::ProcessVision);
}

namespace {

/// The fan floats this far above the watcher's feet, clear of the floor it is drawn on.
constexpr float kFloorLift = 0.02f;

void SetUpRenderer(MeshRenderer& r, std::shared_ptr<Material> material, int sortingOrder) {
    r.materials = {std::move(material)};
    // A cone neither casts nor takes shadows; the renderer has no probes or occlusion to switch off.
    r.castShadows = false;
    r.receiveShadows = false;
    r.sortingOrder = sortingOrder;
    // A cone behind a wall still shows where the watcher looks.
    r.seeThroughWalls = true;
}

} // namespace

// --- creation and first frame ---

void VisionCone::Awake() {
    // 1. the near level's mesh, drawn with the cone material
    mesh = gameObject().AddComponent<MeshFilter>();
    mesh->mesh = std::make_shared<Mesh>("VisionCone");
    mesh->mesh->MarkDynamic();
    render = gameObject().AddComponent<MeshRenderer>();
    SetUpRenderer(*render, cone_material, sort_order);
    if (!cone_material) Log::Warning("VisionCone: " + gameObject().name + " has no cone_material");
    // 2. a two-level cone has a far level on a child of its own
    if (!show_two_levels) return;
    GameObject& farCone = gameObject().scene().CreateGameObject("FarCone", &transform());
    farCone.layer = gameObject().layer;
    farCone.transform().SetLocalPosition(Vector3(0.f));
    mesh_far = farCone.AddComponent<MeshFilter>();
    mesh_far->mesh = std::make_shared<Mesh>("VisionConeFar");
    mesh_far->mesh->MarkDynamic();
    render_far = farCone.AddComponent<MeshRenderer>();
    SetUpRenderer(*render_far, cone_far_material, sort_order);
    if (!cone_far_material) Log::Warning("VisionCone: " + gameObject().name + " has no cone_far_material");
}

void VisionCone::Start() {
    // 1. the meshes' first shape
    if (mesh) InitMesh(*mesh, false);
    if (show_two_levels && mesh_far) InitMesh(*mesh_far, true);
    // 2. then refreshed at the cone's own rate
    if (refresh_rate <= 0.f) {
        Log::Error("VisionCone: " + gameObject().name +
                   " has no refresh_rate above 0; its fan never follows walls");
        return;
    }
    // The first refresh of every cone falls at its own moment, so that many watchers do not cast together.
    InvokeRepeating("ProcessVision", Random::Range(0.1f, 2.f), refresh_rate);
}

// --- the ray fan ---

void VisionCone::BuildFan() {
    directions_.clear();
    // 1. Halves go to the even neighbour (22.5 gives 22), as the default rounding does.
    const float halfAngle = std::nearbyint(vision_angle * 0.5f);
    // 2. the angle between two rays
    float step = vision_angle / static_cast<float>(precision);
    step = std::min(step, halfAngle);
    step = std::max(step, 0.01f);
    // 3. and 4. Angle 0 is the cone's forward, negative angles to its right.
    for (float a = -halfAngle; a <= halfAngle; a += step) {
        const float radians = glm::radians(a + 90.f);
        directions_.emplace_back(std::cos(radians), 0.f, std::sin(radians));
    }
}

int VisionCone::RayCount() {
    BuildFan();
    return static_cast<int>(directions_.size());
}

Mesh* VisionCone::MeshOf(MeshFilter& holder) {
    if (!holder.mesh)
        Log::Warning("VisionCone: " + holder.gameObject().name + " holds no mesh to draw the fan in");
    return holder.mesh.get();
}

void VisionCone::BuildLayout(Mesh& m, bool farLevel) {
    const auto rays = static_cast<std::uint32_t>(directions_.size());
    std::vector<std::uint32_t> triangles;
    for (std::uint32_t k = 1; k < rays; ++k) {
        if (!farLevel) {
            triangles.insert(triangles.end(), {0, k + 1, k});
        } else {
            const std::uint32_t i = 2 * k;
            triangles.insert(triangles.end(), {i, i + 1, i - 2, i - 2, i + 1, i - 1});
        }
    }
    const std::vector<Vector3> normals(static_cast<std::size_t>(m.vertexCount()), math::Up);
    const std::vector<Vector2> uvs(static_cast<std::size_t>(m.vertexCount()), Vector2(0.f));
    m.SetNormals(normals);
    m.SetUVs(uvs);
    m.SetTriangles(triangles);
}

void VisionCone::InitMesh(MeshFilter& holder, bool farLevel) {
    Mesh* m = MeshOf(holder);
    if (!m) return;
    Vector3 eyePosition = transform().position();
    if (target) {
        const Transform* eye = target->eye.get();
        if (!eye)
            Log::Warning("VisionCone: the watcher " + target->gameObject().name +
                         " has no eye; the cone sits at its feet");
        eyePosition = eye ? eye->position() : target->transform().position();
        floorY_ = target->transform().position().y - eyePosition.y + kFloorLift;
    } else {
        Log::Warning("VisionCone: " + gameObject().name + " has no watcher; it stays where it was made");
        floorY_ = kFloorLift;
    }

    BuildFan();
    vertices_.clear();
    // 1. and 2. The far level's two vertices of a ray are moved apart by the first refresh.
    if (!farLevel) vertices_.push_back(OnFloor(Vector3(0.f)));
    for (const Vector3& u : directions_) {
        vertices_.push_back(OnFloor(u * vision_range));
        if (farLevel) vertices_.push_back(OnFloor(u * vision_range));
    }
    // 3. the mesh takes the fan
    m->SetVertices(vertices_);
    BuildLayout(*m, farLevel);
    m->RecalculateBounds();

    // 4. Parented to the watcher, the cone follows it from here on.
    if (target) transform().SetPositionAndRotation(eyePosition, target->transform().rotation());
}

// --- refreshing ---

void VisionCone::ProcessVision() {
    // 1. a cone whose watcher is gone goes too
    if (!target) {
        CancelInvoke();
        world().Destroy(gameObject());
        return;
    }
    // A cone switched off with its dead watcher draws nothing; its rays would be cast for nobody. Nor
    // are they in a run nobody watches (headless): the fan's outline shows nowhere.
    if (!gameObject().activeInHierarchy() || !RenderSystem::Of(world()).drawsFrames()) return;
    // 2. the near level stops at the walls
    if (mesh) UpdateMainLevel(*mesh, show_two_levels ? vision_near_range : vision_range);
    // 3. the far level from the near range out
    if (show_two_levels && mesh_far)
        UpdateFarLevel(*mesh_far, vision_near_range, vision_range - vision_near_range);
}

void VisionCone::UpdateMainLevel(MeshFilter& holder, float range) {
    Mesh* m = MeshOf(holder);
    if (!m) return;
    BuildFan();
    const std::size_t count = directions_.size() + 1;
    // Only the ranges change at run time; a new angle or precision needs its triangles made again.
    const bool relayout = static_cast<std::size_t>(m->vertexCount()) != count;
    vertices_.resize(count);

    CastFan(range);
    vertices_[0] = OnFloor(Vector3(0.f));
    for (std::size_t k = 0; k < directions_.size(); ++k)
        vertices_[k + 1] = OnFloor(directions_[k] * reach_[k]);
    m->SetVertices(vertices_);
    if (relayout) BuildLayout(*m, false);
    m->RecalculateBounds();
}

void VisionCone::UpdateFarLevel(MeshFilter& holder, float nearRange, float bandWidth) {
    Mesh* m = MeshOf(holder);
    if (!m) return;
    BuildFan();
    const std::size_t count = directions_.size() * 2;
    const bool relayout = static_cast<std::size_t>(m->vertexCount()) != count;
    vertices_.resize(count);

    CastFan(nearRange + bandWidth);
    for (std::size_t k = 0; k < directions_.size(); ++k) {
        // The unit direction itself, so that a near range of 0 still draws the band from the eye out.
        const Vector3& u = directions_[k];
        vertices_[2 * k] = OnFloor(u * nearRange);
        vertices_[2 * k + 1] = OnFloor(u * std::max(reach_[k], nearRange));
    }
    m->SetVertices(vertices_);
    if (relayout) BuildLayout(*m, true);
    m->RecalculateBounds();
}

void VisionCone::CastFan(float length) {
    const Quaternion rotation = transform().rotation();
    rays_.resize(directions_.size());
    reach_.resize(directions_.size());
    for (std::size_t k = 0; k < directions_.size(); ++k)
        rays_[k] = rotation * directions_[k];
    Physics::RaycastFan(transform().position(), rays_, length, reach_, obstacle_mask);
}

} // namespace hp
