#pragma once
// The world's rendering: every enabled renderer, camera and particle system, drawn once a frame in the
// world's render hook through a backend: OpenGL 3.3 core; the counting backend, which draws nothing but
// keeps the same books, for tests and benchmarks; or the null backend of headless runs, with which the
// frame is skipped whole (no culling, no skinning, no UI layout), since nobody sees it. Rendering reads
// the scene and never changes it (a body's skin follows its bones when the body is drawn); particles move
// on in the pre-update, with every backend.
//
// One frame: new static renderers are merged into batches; the shadow map is drawn (quality level with
// ShadowMode::ShadowMap, GL backend); cameras with a target texture draw, then screen cameras, each:
// clear, opaque renderers (static batches first), blob shadows, alpha-blended renderers and particles
// by sorting order then back to front; then the UI and the screen quads over it all; then the frame is
// presented to the screen (multisampled frames resolved). Renderers outside a camera's view or beyond
// its far clip cost nothing but the test.

#include "platform/object/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderers.h"
#include "platform/render/SeeThrough.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hp {

class RenderBackend;
class UiRenderer;

// --- quality levels ---

enum class ShadowMode {
    Blob,      ///< a soft dark disc under each shadow caster that moves
    ShadowMap, ///< a depth map from the sun over the main camera's view; blobs if the backend has none
};

struct QualityLevel {
    std::string name;
    int msaaSamples = 0; ///< multisampling of the screen, 0 (off), 2, 4 or 8
    ShadowMode shadows = ShadowMode::Blob;
    float shadowDistance = 30.f; ///< shadows are drawn this far from the main camera, metres
};

/// The engine's quality level, process-wide. Level 0 suits small phones, 2 desktops. The main camera's
/// far clip is the game's to set (it does so when the level changes); the level here decides
/// multisampling and shadows.
class QualitySettings {
public:
    static int GetQualityLevel();
    /// Out-of-range levels are clamped, with a warning.
    static void SetQualityLevel(int level);
    static int levelCount();
    static const QualityLevel& level(int index);
    static const QualityLevel& current() { return level(GetQualityLevel()); }
    /// "Low", "Medium", "High": one entry per level, in index order (the settings drop-down).
    static std::vector<std::string> names();
};

// --- the frame's light ---

struct RenderSettings {
    Vector3 lightDirection = math::Normalized(Vector3(0.4f, -1.f, 0.6f)); ///< travel of sunlight, unit
    Color lightColor{1.f, 0.96f, 0.9f, 1.f};
    Color ambientLight{0.42f, 0.45f, 0.52f, 1.f};
    /// Cleared to when no camera draws to the screen.
    Color backgroundColor{0.53f, 0.72f, 0.86f, 1.f};
};

struct RenderStats {
    // this frame
    int drawCalls = 0;       ///< every draw, shadow pass included
    int shadowDrawCalls = 0; ///< of which into the shadow map
    int triangles = 0;
    int cameras = 0; ///< camera passes drawn
    int culled = 0;  ///< renderers left out by the cameras' views
    int blobShadows = 0;
    // since the backend was made
    std::uint64_t bufferAllocations = 0; ///< GPU buffers made or grown
    std::uint64_t bufferUpdates = 0;     ///< GPU buffers rewritten in place
    std::uint64_t frames = 0;
};

/// A flat picture over the 3D frame: what the UI draws (images, glyphs, the minimap's texture).
struct ScreenQuad {
    Vector2 min{0.f}, max{0.f};       ///< corners, pixels from the bottom-left corner of the screen
    Color color{1.f};                 ///< multiplies the texture
    std::shared_ptr<Texture> texture; ///< null: the plain colour
    Vector2 uvMin{0.f}, uvMax{1.f};   ///< the part of the texture shown, 0..1 from its bottom-left
};

class RenderSystem final : public WorldSystem {
public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;

    /// The rendering of `world`, made with the null backend on first use.
    static RenderSystem& Of(World& world);
    static RenderSystem* OfCurrent();

    /// Draws through OpenGL on the current context (the window's) from now on. False, with `error` set and
    /// the null backend kept, when the context lacks what the renderer needs or the shaders do not build.
    bool UseGlBackend(std::string& error);
    /// Swaps the backend (see detail/Backend.h); null means the null backend. GPU copies are made again.
    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& backend() const { return *backend_; }
    /// False with the null backend: nobody sees the frames, so what only shows on the screen (a body's
    /// skin, a fan's outline) need not be worked out.
    bool drawsFrames() const;
    /// Size of the screen in pixels (the window's drawable size; 1280 x 720 headless).
    void SetScreenSize(int width, int height);
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }

    RenderSettings settings;

    /// Draws a quad over this frame, after every camera, in the order given, alpha-blended; quads are
    /// forgotten once drawn. Add them before the render hook (in Update or LateUpdate); a quad added
    /// later shows in the next frame.
    void DrawScreenQuad(const ScreenQuad& quad) { screenQuads_.push_back(quad); }

    /// The UI pass (see UiRenderer.h): the world's canvases, drawn over the frame before the screen quads.
    UiRenderer& ui() { return *ui_; }

    /// Merges the static renderers not yet merged (of every scene) now, instead of at the next frame.
    void CombineStatic();
    int staticBatchCount() const { return static_cast<int>(batches_.size()); }

    /// The last frame's counters.
    const RenderStats& stats() const;

    /// The screen as the last frame drew it: RGBA rows top-down. False on the null backend.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);
    /// Writes the screen as a PNG; false (with a log line) when it cannot.
    bool Screenshot(const std::string& file);

    void PreUpdate() override;
    void Render() override;

    /// The see-through cut of the last screen camera drawn (SeeThrough.h); count 0 when none cut.
    const SeeThroughCut& seeThrough() const { return seeThrough_; }

    Camera* mainCamera() const;
    const std::vector<Camera*>& cameras() const { return cameras_; }

private:
    friend class Renderer;
    friend class Camera;
    friend class ParticleSystem;
    friend class Light;
    friend class BlobShadow;
    struct Batch;
    struct DrawEntry;

    void Register(Renderer& r);
    void Unregister(Renderer& r);
    void Register(Camera& c);
    void Unregister(Camera& c);
    void Register(ParticleSystem& p);
    void Unregister(ParticleSystem& p);
    void Register(Light& l);
    void Unregister(Light& l);
    void Register(BlobShadow& b);
    void Unregister(BlobShadow& b);
    void RebuildBatches();

    void DrawShadowMap(const Camera& main, const QualityLevel& quality);
    void DrawCamera(const Camera& camera, const QualityLevel& quality, bool withBlobs);
    void CollectBlobs(const Vector3& cameraPosition, float maxDistance);
    void PrepareParticles(ParticleSystem& p, const Vector3& cameraRight, const Vector3& cameraUp);
    void UpdateLight();
    void DrawScreenQuads();

    World& world_;
    std::unique_ptr<RenderBackend> backend_;
    int width_ = 1280, height_ = 720;

    std::vector<Renderer*> renderers_; ///< enabled, not batched
    std::vector<Renderer*> pendingStatic_;
    std::vector<std::unique_ptr<Batch>> batches_;
    bool batchesDirty_ = false; ///< a batched renderer was enabled or disabled
    std::vector<Camera*> cameras_;
    std::vector<ParticleSystem*> particles_; ///< enabled and alive
    std::vector<Light*> lights_;
    std::vector<BlobShadow*> blobs_;

    // per-frame state and buffers, kept to spare allocations
    Vector3 lightDirection_{0.f, -1.f, 0.f};
    Color lightColor_{1.f};
    std::vector<Camera*> order_;
    std::vector<DrawEntry> opaque_, transparent_;
    std::vector<DrawEntry> throughWalls_; ///< second draws of what shows through walls (SeeThrough.h)
    SeeThroughCut seeThrough_;
    std::shared_ptr<Mesh> blobMesh_;
    std::vector<Vector3> blobVertices_, particleVertices_;
    std::vector<Color> blobColors_, particleColors_;
    int blobCapacity_ = 0, blobCount_ = 0;
    std::shared_ptr<Material> blobMaterial_, particleMaterial_;
    std::vector<ScreenQuad> screenQuads_;
    std::unique_ptr<UiRenderer> ui_;
    std::shared_ptr<Mesh> overlayMesh_;
    std::vector<Vector3> overlayVertices_;
    std::vector<Color> overlayColors_;
    std::vector<Vector2> overlayUVs_;
    std::vector<std::shared_ptr<Material>> overlayMaterials_; ///< one per run of quads sharing a texture
    bool shadowMapDrawn_ = false;
    Matrix4 lightViewProjection_{1.f};
};

/// Merging static level geometry (see RenderSystem). Scenes are merged on their first frame anyway;
/// calling this after building a scene in code does it at once.
class StaticBatching {
public:
    static void Combine(World& world) { RenderSystem::Of(world).CombineStatic(); }
};

} // namespace hp
