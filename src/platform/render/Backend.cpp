/*
 * Holds the bookkeeping that render backends share: when mesh data is uploaded, what a frame costs
 * and which GPU handles wait to be deleted. A draw call first passes through SyncMesh, which
 * uploads the vertices or indices whose version has changed, and then goes to the backend's own
 * drawing method. Dropped handles gather in a GpuGarbage, which BeginFrame empties before the new
 * frame starts. The backend defined here draws nothing and comes in two kinds, null and counting.
 */
#include "platform/render/detail/Backend.h"

namespace hp {

namespace detail {

// Zero handles are skipped. The reset also empties owner, so SyncMesh would treat the mesh as new
// if it were drawn again.
void GpuGarbage::Add(GpuMesh& m) {
    if (m.vbo) buffers.push_back(m.vbo);
    if (m.ibo) buffers.push_back(m.ibo);
    if (m.vao) vertexArrays.push_back(m.vao);
    m = GpuMesh{};
}

void GpuGarbage::Add(GpuTexture& t) {
    if (t.texture) textures.push_back(t.texture);
    t = GpuTexture{};
}

void GpuGarbage::Add(GpuTarget& t) {
    if (t.framebuffer) framebuffers.push_back(t.framebuffer);
    if (t.depth) renderbuffers.push_back(t.depth);
    t = GpuTarget{};
}

} // namespace detail

RenderBackend::RenderBackend() : garbage_(std::make_shared<detail::GpuGarbage>()) {}
RenderBackend::~RenderBackend() = default;

// Only forgets the handles; no GPU call is made here.
void RenderBackend::FreeGarbage(detail::GpuGarbage& garbage) {
    garbage.buffers.clear();
    garbage.vertexArrays.clear();
    garbage.textures.clear();
    garbage.framebuffers.clear();
    garbage.renderbuffers.clear();
}

void RenderBackend::BeginFrame(int width, int height, int msaaSamples) {
    // These three totals run on from frame to frame, while the other figures start again and
    // describe one frame.
    const std::uint64_t allocations = stats_.bufferAllocations, updates = stats_.bufferUpdates,
                        frames = stats_.frames;
    stats_ = {};
    stats_.bufferAllocations = allocations;
    stats_.bufferUpdates = updates;
    stats_.frames = frames + 1;
    FreeGarbage(*garbage_);
    OnBeginFrame(width, height, msaaSamples);
}

void RenderBackend::SyncMesh(const Mesh& mesh) {
    detail::GpuMesh& g = mesh.gpu();
    // owner is a weak pointer: lock() gives null both for a mesh not yet synced and once the
    // owner's garbage list is gone, and neither equals garbage_.
    if (g.owner.lock() != garbage_) {
        // Never drawn here (or by a backend that has gone with its context): start afresh.
        g = detail::GpuMesh{};
        g.owner = garbage_;
    }
    if (g.vertexVersion != mesh.vertexVersion()) {
        const auto count = static_cast<std::uint32_t>(mesh.vertexCount());
        // Capacity does not shrink: with room for 100 vertices, 60 are an update in place, while
        // 120 reallocate and make the capacity 120.
        const bool grow = count > g.vertexCapacity || g.vertexCapacity == 0;
        UploadVertices(mesh, grow);
        if (grow) {
            g.vertexCapacity = count;
            ++stats_.bufferAllocations;
        } else {
            ++stats_.bufferUpdates;
        }
        g.vertexVersion = mesh.vertexVersion();
    }
    if (g.indexVersion != mesh.indexVersion()) {
        const auto count = static_cast<std::uint32_t>(mesh.triangles().size());
        const bool grow = count > g.indexCapacity || g.indexCapacity == 0;
        UploadIndices(mesh, grow);
        if (grow) {
            g.indexCapacity = count;
            ++stats_.bufferAllocations;
        } else {
            ++stats_.bufferUpdates;
        }
        g.indexVersion = mesh.indexVersion();
    }
}

void RenderBackend::Draw(const DrawItem& item) {
    if (!item.mesh || item.indexCount == 0 || item.mesh->vertexCount() == 0) return;
    SyncMesh(*item.mesh);
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(item.indexCount / 3);
    DoDraw(item);
}

void RenderBackend::DrawShadowCaster(const DrawItem& item) {
    if (!item.mesh || item.indexCount == 0 || item.mesh->vertexCount() == 0) return;
    SyncMesh(*item.mesh);
    ++stats_.drawCalls;
    // A shadow draw counts in drawCalls as well, so the other draws are the difference of the two.
    ++stats_.shadowDrawCalls;
    stats_.triangles += static_cast<int>(item.indexCount / 3);
    DoDrawShadowCaster(item);
}

// --- the null and counting backends ---

namespace {
// The flag changes only the name and drawsFrames; the draw statistics come from the base class in
// both kinds.
class NullBackend final : public RenderBackend {
public:
    explicit NullBackend(bool counts) : counts_(counts) {}
    std::string_view name() const override { return counts_ ? "counting" : "null"; }
    bool supportsShadowMap() const override { return true; } // the books of the shadow pass, nothing drawn
    bool drawsFrames() const override { return counts_; }
    void BeginPass(const PassInfo& pass) override {
        if (pass.target) pass.target->CountFrame();
    }

private:
    bool counts_;
};
} // namespace

std::unique_ptr<RenderBackend> CreateNullRenderBackend() { return std::make_unique<NullBackend>(false); }
std::unique_ptr<RenderBackend> CreateCountingRenderBackend() { return std::make_unique<NullBackend>(true); }

} // namespace hp
