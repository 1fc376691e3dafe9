#pragma once
// The backend interface the render system draws through, and the GPU bookkeeping the backends share:
// the counting backend keeps the same counts as the GL backend, without a context. The null backend is
// for runs nobody watches: with it the render system skips the frame altogether.

#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SeeThrough.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace hp {

namespace detail {

/// GPU objects whose CPU owner died; the backend frees them at the start of its next frame.
struct GpuGarbage {
    std::vector<std::uint32_t> buffers, vertexArrays, textures, framebuffers, renderbuffers;
    void Add(GpuMesh& m);
    void Add(GpuTexture& t);
    void Add(GpuTarget& t);
};

} // namespace detail

struct DrawItem {
    const Mesh* mesh = nullptr;
    std::uint32_t indexStart = 0;
    std::uint32_t indexCount = 0;
    const Material* material = nullptr;
    Matrix4 model{1.f};
    bool receiveShadows = true;
    bool cuttable = true;     ///< the pass's see-through cut applies (not to character bodies)
    bool throughWalls = false; ///< drawn only where something nearer hides it, faintly (SeeThrough.h)
};

struct PassInfo {
    Matrix4 view{1.f}, projection{1.f};
    Vector3 cameraPosition{0.f};
    RenderTexture* target = nullptr; ///< null: the screen
    int width = 0, height = 0;       ///< pixels
    CameraClearFlags clear = CameraClearFlags::SolidColor;
    Color background{0.f};
    Vector3 lightDirection{0.f, -1.f, 0.f}; ///< travel of the light, world, unit
    Color lightColor{1.f}, ambient{0.4f};
    bool shadowMap = false; ///< sample the shadow map drawn this frame
    bool overlay = false;   ///< flat quads over the frame: no depth test, both sides drawn
    Matrix4 lightViewProjection{1.f};
    SeeThroughCut seeThrough; ///< count 0: nothing is cut
};

class RenderBackend {
public:
    RenderBackend();
    virtual ~RenderBackend();
    RenderBackend(const RenderBackend&) = delete;
    RenderBackend& operator=(const RenderBackend&) = delete;

    virtual std::string_view name() const = 0;
    /// Whether this backend can draw a shadow map.
    virtual bool supportsShadowMap() const { return false; }
    /// Whether frames drawn through it are seen or counted. False: the render system culls, skins, lays
    /// out and draws nothing (see RenderSystem::drawsFrames).
    virtual bool drawsFrames() const { return true; }

    /// Starts a frame for a screen of `width` x `height`, multisampled as asked.
    void BeginFrame(int width, int height, int msaaSamples);
    /// A depth-only pass from the light.
    virtual void BeginShadowPass(const Matrix4& lightViewProjection) {}
    void DrawShadowCaster(const DrawItem& item);
    virtual void EndShadowPass() {}
    virtual void BeginPass(const PassInfo& pass) = 0;
    void Draw(const DrawItem& item);
    virtual void EndPass() {}
    /// Resolves and leaves the frame in the screen's back buffer.
    virtual void EndFrame() {}
    /// The screen's pixels, RGBA rows top-down; false when there are none.
    virtual bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) { return false; }
    /// The pixels of a render texture drawn this frame; false when there are none.
    virtual bool ReadPixels(const RenderTexture& texture, std::vector<std::uint8_t>& rgba) { return false; }

    RenderStats& stats() { return stats_; }

protected:
    virtual void OnBeginFrame(int width, int height, int msaaSamples) {}
    virtual void FreeGarbage(detail::GpuGarbage& garbage);
    /// Writes the mesh's arrays into its buffers; `grow`: make them (anew) for `vertices` / `indices`.
    virtual void UploadVertices(const Mesh& mesh, bool grow) {}
    virtual void UploadIndices(const Mesh& mesh, bool grow) {}
    virtual void DoDraw(const DrawItem& item) {}
    virtual void DoDrawShadowCaster(const DrawItem& item) {}
    /// Brings the mesh's GPU copy up to date, counting what that costs.
    void SyncMesh(const Mesh& mesh);

    std::shared_ptr<detail::GpuGarbage> garbage_;
    RenderStats stats_;
};

/// The backend of headless runs: nobody sees its frames, so the render system draws none (the books
/// stay at zero but for the frame count).
std::unique_ptr<RenderBackend> CreateNullRenderBackend();
/// A backend that draws nothing and keeps the books (draw calls, buffer uploads) as the GL backend
/// would: for tests and benchmarks of what a frame draws.
std::unique_ptr<RenderBackend> CreateCountingRenderBackend();
/// The OpenGL 3.3 core backend on the current context; null, with `error` set, when it cannot draw.
std::unique_ptr<RenderBackend> CreateGlRenderBackend(std::string& error);

} // namespace hp
