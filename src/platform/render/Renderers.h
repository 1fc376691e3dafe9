#pragma once
// What draws: mesh holders and renderers, particle bursts and the scene's directional light.
//
// A renderer draws while it is enabled on an object active in the hierarchy; its material list holds
// one material per sub-mesh of its mesh, in order (appearance swaps entries by name). Disabling a
// renderer hides the object and keeps all its state. Static renderers (`isStatic`, content "static")
// are merged with the other static renderers sharing their material and layer into one buffer the first
// frame they draw, so a school costs a few draw calls; they must not move afterwards (a moved static
// renderer is drawn where it was merged).

#include "platform/content/Registry.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace hp {

class HumanoidRig;
class MeshFilter;
class RenderSystem;

class Renderer : public Component {
    HP_COMPONENT(Renderer)
public:
    /// One per sub-mesh; an empty list draws with Material::Default(). Extra entries are ignored.
    std::vector<std::shared_ptr<Material>> materials;
    int sortingOrder = 0; ///< among alpha-blended renderers, lower draws first (underneath)
    bool castShadows = true;
    bool receiveShadows = true;
    bool isStatic = false; ///< merged into a static batch when first drawn; never moves after
    /// Its parts hidden behind other geometry are drawn again faintly over it (marks on the floor that
    /// must stay readable behind a wall: the vision cones). Never batched parts.
    bool seeThroughWalls = false;

    /// The first material, or the default one.
    const std::shared_ptr<Material>& sharedMaterial() const;
    /// Replaces the first material (adds one to an empty list).
    void SetSharedMaterial(std::shared_ptr<Material> material);

    /// The mesh this renderer draws, or null.
    virtual const Mesh* GetMesh() const = 0;
    /// World-space box around the mesh, brought up to date first (UpdateMesh).
    Bounds bounds() const;
    /// A world-space box the mesh surely lies in, for culling: bounds() for most renderers; a body's is
    /// worked out from its bones, so that a body no camera sees is never skinned.
    virtual Bounds cullingBounds() const { return bounds(); }
    /// Brings a mesh that follows something else (a body's skin, its bones) up to date. The render system
    /// calls it for what a camera or the shadow pass draws, bounds() before it measures.
    virtual void UpdateMesh() const {}
    /// Merged into a static batch.
    bool isBatched() const { return batched_; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    Renderer() = default;

private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr;
    int slot_ = -1;        ///< index in the system's renderer (or pending static) list while enabled
    bool pending_ = false; ///< static, waiting to be merged
    bool batched_ = false; ///< merged into static batches
};

/// Holds the mesh a MeshRenderer on the same object draws.
class MeshFilter final : public Component {
    HP_COMPONENT(MeshFilter)
public:
    std::shared_ptr<Mesh> mesh;
};

class MeshRenderer final : public Renderer {
    HP_COMPONENT(MeshRenderer)
public:
    const Mesh* GetMesh() const override;
    void Awake() override;

private:
    mutable Ref<MeshFilter> filter_;
};

/// A character's body mesh. The mesh is its own (no MeshFilter); the character's bones are the child
/// transforms that the animator's poses move, so a body built of parts parented to bones follows them.
/// A rig's body (see Humanoid.h) follows its bones only when it is drawn or measured.
class SkinnedMeshRenderer final : public Renderer {
    HP_COMPONENT(SkinnedMeshRenderer)
public:
    std::shared_ptr<Mesh> sharedMesh;
    const Mesh* GetMesh() const override { return sharedMesh.get(); }
    Bounds cullingBounds() const override;
    void UpdateMesh() const override;

private:
    friend class HumanoidRig;
    Ref<HumanoidRig> rig_; ///< the rig whose bones carry the body, if a rig built it
};

/// A flat ribbon through a list of points in the object's space, `width` wide, lying across the world's up
/// (a guide line on the floor). Its texture coordinates run along the line, one texture length per
/// `width`, so a scrolling texture offset moves the pattern along it. The mesh is made again only after
/// the points or the width change.
class LineRenderer final : public Renderer {
    HP_COMPONENT(LineRenderer)
public:
    float width = 0.2f; ///< metres, above 0

    const std::vector<Vector3>& positions() const { return positions_; }
    void SetPositions(std::vector<Vector3> points);
    void SetWidth(float metres);
    const Mesh* GetMesh() const override;

private:
    std::vector<Vector3> positions_;
    mutable std::shared_ptr<Mesh> mesh_;
    mutable bool dirty_ = true;
};

/// The scene's sun: light travels along the object's forward. The first enabled one lights the scene;
/// without one, RenderSettings' default light does.
class Light final : public Component {
    HP_COMPONENT(Light)
public:
    Color color{1.f, 0.96f, 0.9f, 1.f};
    float intensity = 1.f; ///< multiplies the colour, 0..8

    void OnEnable() override;
    void OnDisable() override;
};

/// A soft dark disc on the ground under a character, drawn at the quality levels without a shadow map.
/// It sits at the object's origin (the feet), so it stays on the floor whatever the body does.
class BlobShadow final : public Component {
    HP_COMPONENT(BlobShadow)
public:
    float radius = 0.45f;  ///< metres, above 0
    float opacity = 0.45f; ///< darkness at the centre, 0..1

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    int slot_ = -1;
};

// --- particles ---

/// A burst of small camera-facing quads: sparks of a weapon, hearts, dust. Simulated on scaled time in
/// the frame's pre-update, headless too, so isPlaying and the particle count are right without a window.
/// Playing a system also plays the particle systems of its children.
class ParticleSystem final : public Component {
    HP_COMPONENT(ParticleSystem)
public:
    float duration = 1.f;      ///< seconds of emission per play, above 0
    bool looping = false;      ///< emits again after each duration until stopped
    bool playOnAwake = false;  ///< plays whenever it is enabled
    int burstCount = 20;       ///< particles emitted at the start of each duration, 0 or more
    float emissionRate = 0.f;  ///< particles per second during the duration, 0 or more
    float startLifetime = 1.f; ///< seconds, above 0
    float startSpeed = 2.f;    ///< metres per second
    float startSize = 0.15f;   ///< quad side, metres
    float spreadAngle = 60.f;  ///< cone of directions around the object's up, degrees 0..180
    float gravity = 0.f;       ///< multiplies 9.81 m/s² downwards; 0 floats
    Color startColor{1.f};
    Color endColor{1.f, 1.f, 1.f, 0.f}; ///< colour at the end of a particle's life (fades by default)
    int maxParticles = 64;              ///< live particles at most, 1..4096
    std::shared_ptr<Material> material; ///< null: a white alpha-blended unlit material

    void Play(bool withChildren = true);
    /// Stops emitting; the live particles play out unless `clear`. isPlaying is false at once.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear();
    /// Emits `count` particles now (they still obey maxParticles).
    void Emit(int count);

    bool isPlaying() const { return playing_; }
    /// Playing, or particles still alive.
    bool IsAlive() const { return playing_ || alive_ > 0; }
    int particleCount() const { return alive_; }
    float time() const { return time_; } ///< seconds into the current duration

    void OnEnable() override;
    void OnDisable() override;

    struct Particle {
        Vector3 position{0.f}; ///< world space
        Vector3 velocity{0.f};
        float age = 0.f, lifetime = 1.f, size = 0.1f;
    };
    /// The live particles, first particleCount() entries.
    const std::vector<Particle>& particles() const { return particles_; }

private:
    friend class RenderSystem;
    void PlayWithChildren() { Play(true); } ///< for level-bound events
    void StopWithChildren() { Stop(true, false); }
    void Simulate(float dt);
    float NextRandom(); ///< 0..1, the system's own sequence: the game's seeded Random is left alone
    void Register();
    void Unregister();

    std::vector<Particle> particles_;
    int alive_ = 0;
    bool playing_ = false;
    float time_ = 0.f;
    float emitCarry_ = 0.f;
    std::uint32_t seed_ = 0;
    RenderSystem* system_ = nullptr;
    int slot_ = -1;
    std::shared_ptr<Mesh> quads_; ///< the camera-facing quads, rewritten in place each pass
};

} // namespace hp
