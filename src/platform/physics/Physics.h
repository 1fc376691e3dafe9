#pragma once
// Physics: colliders that follow their transforms, ray casts and sphere overlaps filtered by layer masks,
// and trigger volumes that report enter, stay and exit. Bullet's collision world does the geometry; there
// is no dynamics simulation, so a Rigidbody only carries the switches the game uses.
//
// What callers can rely on:
// - A collider is in the physics world while it is enabled on an object active in the hierarchy. It
//   takes its transform's world position, rotation and lossy scale: at every fixed step, and before every
//   query for the colliders that are likely to move (those with a Rigidbody, those enabled or moved in the
//   last half second). A collider that has rested longer and is then moved is seen at the next fixed step
//   (or after Physics::SyncTransforms()). The object's layer is read when a query runs.
// - Ray casts ignore trigger colliders unless asked, and never hit a collider whose inside holds the ray's
//   origin (a watcher's eye inside its own capsule does not blind it). They are exact for the three
//   shapes. Overlaps include triggers unless asked otherwise, as engines do by default; they and the
//   triggers see box edges rounded by 5 mm.
// - Trigger messages: at each fixed step, every pair of overlapping colliders of which at least one is a
//   trigger and at least one has a Rigidbody (on its object or a parent) reports OnTriggerEnter on the
//   first step, OnTriggerStay on each later step, and OnTriggerExit when they part. A pair of two
//   colliders without a Rigidbody reports nothing: a door's trigger volume does not see the walls it
//   touches. Colliders of one object, or of one Rigidbody, do not report to each other.
// - Messages go to every enabled component of both objects (and of the object holding a collider's
//   Rigidbody, when that is a parent), each with the other collider as argument.
// - When a collider leaves the world (disabled, its object deactivated or destroyed) while in a pair, the
//   exit is sent at once, while both colliders still exist: to the other side, and to the leaving side's
//   own object as far as it still has enabled components (none when the object was deactivated or
//   destroyed; its other components when only the collider was disabled). A destroyed object leaves at
//   the end of the frame. Unloading a scene sends these exits too, to objects still alive at that moment
//   (a known compromise: the physics world cannot tell an unload from a deactivation).

#include "platform/content/FieldCodec.h"
#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Math.h"

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hp {

class Collider;
class Rigidbody;
class Transform;

namespace detail {
struct ColliderBody;
class PhysicsWorld;
} // namespace detail

// --- layers ---

/// A set of layers as 32 bits: bit n set means layer n is included.
struct LayerMask {
    std::uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(std::uint32_t bits) : value(bits) {}
    constexpr operator std::uint32_t() const { return value; }
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((value >> layer) & 1u); }

    static constexpr std::uint32_t Everything = 0xFFFFFFFFu;
    static constexpr std::uint32_t Nothing = 0u;
    /// Every layer but "Ignore Raycast" (2): what a ray cast looks at unless told otherwise.
    static constexpr std::uint32_t DefaultRaycastLayers = ~(1u << 2);

    /// The layer with this name, or -1.
    static int NameToLayer(std::string_view name);
    /// The name of a layer, empty when it has none (or is out of 0 to 31).
    static std::string_view LayerToName(int layer);
    /// The mask of the named layers; unknown names add nothing (and are reported in the log).
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    template <class... Names> static LayerMask GetMask(const Names&... names) {
        return GetMask({std::string_view(names)...});
    }
    /// Names a layer (0 to 31), replacing the name it had; for content that brings its own layers.
    static void SetLayerName(int layer, std::string name);
};

/// Layer masks in content: a number (the bits; -1 is every layer) or a list of layer names.
template <> struct FieldCodec<LayerMask> {
    static void Read(const Json& json, LayerMask& out, FieldReader& reader);
};

// --- queries ---

/// Whether a query sees trigger colliders.
enum class QueryTriggerInteraction { Ignore, Collide };

struct RaycastHit {
    float distance = 0.f;         ///< from the ray's origin to the hit point, metres
    Vector3 point{0.f};           ///< world position of the hit
    Vector3 normal{0.f};          ///< surface normal at the hit, world space, unit length
    Collider* collider = nullptr; ///< valid this frame; hold a Ref<Collider> to keep it longer

    Transform* transform() const;
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    /// The nearest collider along the ray within `maxDistance` (metres) on a layer of `layerMask`.
    /// A zero direction, a distance of 0 or less, or no world finds nothing.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                        LayerMask layerMask = LayerMask::DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, LayerMask layerMask = LayerMask::DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    /// A ray cast from `start` to `end`.
    static bool Linecast(const Vector3& start, const Vector3& end,
                         LayerMask layerMask = LayerMask::DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit,
                         LayerMask layerMask = LayerMask::DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    /// A fan of rays from one origin, as a vision cone casts them: for each of `directions`, the distance
    /// to the nearest collider within `maxDistance` on a layer of `layerMask`, or `maxDistance` when the
    /// ray hits nothing (a zero direction hits nothing), into `distances` (as many as the directions).
    /// Returns how many rays hit. The same answers as a Raycast per direction, found in one walk.
    static int RaycastFan(const Vector3& origin, std::span<const Vector3> directions, float maxDistance,
                          std::span<float> distances, LayerMask layerMask = LayerMask::DefaultRaycastLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    /// Every collider on a layer of `layerMask` that touches the sphere (`radius` in metres), each once,
    /// in the order the colliders were created.
    static std::vector<Collider*>
    OverlapSphere(const Vector3& centre, float radius, LayerMask layerMask = LayerMask::Everything,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    /// The same into `results` (cleared first; reserve it once to keep the frame free of allocation).
    /// Returns how many were found.
    static int OverlapSphereNonAlloc(const Vector3& centre, float radius, std::vector<Collider*>& results,
                                     LayerMask layerMask = LayerMask::Everything,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);

    /// Brings every collider of the current world up to date with its transform now.
    static void SyncTransforms();
};

// --- colliders ---

/// The base of the collider shapes. Not made by itself.
class Collider : public Component {
    HP_COMPONENT(Collider)
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    /// Centre of the shape in the object's local space (scaled with it), metres.
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& center);

    /// The enabled Rigidbody on this object or its nearest parent that has one, or null. Known while the
    /// collider is in the world.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    enum class Shape { Box, Sphere, Capsule };
    explicit Collider(Shape shape);
    /// Rebuilds the shape in the world after a size change.
    void ShapeChanged();

private:
    friend class detail::PhysicsWorld;

    Shape shape_;
    bool isTrigger_ = false;
    Vector3 center_{0.f};
    std::unique_ptr<detail::ColliderBody> body_; ///< Bullet's side, made on first enable
};

class BoxCollider final : public Collider {
    HP_COMPONENT(BoxCollider)
public:
    BoxCollider() : Collider(Shape::Box) {}
    /// Full edge lengths in the object's local space, metres.
    const Vector3& size() const { return size_; }
    void SetSize(const Vector3& size);

private:
    friend class detail::PhysicsWorld;
    Vector3 size_{1.f};
};

class SphereCollider final : public Collider {
    HP_COMPONENT(SphereCollider)
public:
    SphereCollider() : Collider(Shape::Sphere) {}
    /// Metres, scaled by the largest axis of the object's scale.
    float radius() const { return radius_; }
    void SetRadius(float radius);

private:
    friend class detail::PhysicsWorld;
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
    HP_COMPONENT(CapsuleCollider)
public:
    CapsuleCollider() : Collider(Shape::Capsule) {}
    /// Metres, scaled by the larger of the two axes across the capsule.
    float radius() const { return radius_; }
    void SetRadius(float radius);
    /// Full length including both rounded ends, metres, scaled along the capsule's axis.
    float height() const { return height_; }
    void SetHeight(float height);
    /// The local axis the capsule runs along: 0 X, 1 Y, 2 Z.
    int direction() const { return direction_; }
    void SetDirection(int axis);

private:
    friend class detail::PhysicsWorld;
    float radius_ = 0.5f;
    float height_ = 2.f;
    int direction_ = 1;
};

/// Marks the colliders of its object and of its children as moving ones: they are kept up to date for
/// every query, and they make trigger volumes report. No forces, no gravity: the velocities are stored
/// for whoever reads them and nothing integrates them.
class Rigidbody final : public Component {
    HP_COMPONENT(Rigidbody)
public:
    bool isKinematic = false;
    Vector3 velocity{0.f};        ///< metres per second
    Vector3 angularVelocity{0.f}; ///< radians per second, about each world axis

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace hp
