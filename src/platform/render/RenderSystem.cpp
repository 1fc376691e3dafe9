/*
 * Gathers the world's registered renderers, cameras, lights, particle systems and blob shadows and
 * turns them into passes and draw calls on a replaceable backend. Components enter and leave plain
 * pointer lists through Register and Unregister, and many keep their list index in themselves so
 * that removal needs no search. Render merges static renderers into batches first, then refreshes
 * changed batches, picks the light, sorts the cameras and draws the shadow map, because each
 * camera pass reads the results of those steps. The UI and the queued screen quads follow on top.
 * Vertex arrays, sort lists and materials are members reused from frame to frame, so one camera's
 * contents are overwritten by the next. PreUpdate advances the particles apart from drawing.
 */
#include "platform/render/RenderSystem.h"

#include "platform/app/Log.h"
#include "platform/object/Transform.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/detail/Backend.h"

#include <glm/gtc/matrix_transform.hpp>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace hp {

// --- quality levels ---

namespace {
// The position in this table is the level number, so inserting or reordering rows changes what a
// given number selects. Being a function-local static, the table is built on the first call,
// whichever code asks first.
const std::vector<QualityLevel>& Levels() {
    static const std::vector<QualityLevel> levels = {
        {"Low", 0, ShadowMode::Blob, 20.f},
        {"Medium", 4, ShadowMode::ShadowMap, 25.f},
        {"High", 4, ShadowMode::ShadowMap, 40.f},
    };
    return levels;
}
// An index into Levels(); 1 selects "Medium". It stays in range because SetQualityLevel clamps
// before storing.
int currentLevel = 1; // what the game applies at every start
} // namespace

int QualitySettings::GetQualityLevel() { return currentLevel; }

void QualitySettings::SetQualityLevel(int level) {
    // With three levels, 7 becomes 2 and -1 becomes 0; both log a warning, while a number in range
    // passes silently.
    const int clamped = std::clamp(level, 0, levelCount() - 1);
    if (clamped != level)
        Log::Warning("quality level " + std::to_string(level) + " does not exist; using " +
                     std::to_string(clamped));
    currentLevel = clamped;
}

int QualitySettings::levelCount() { return static_cast<int>(Levels().size()); }
// Clamps without the warning SetQualityLevel gives. The reference stays valid because the table is
// static and const.
const QualityLevel& QualitySettings::level(int index) {
    return Levels()[std::clamp(index, 0, levelCount() - 1)];
}

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> out;
    for (const auto& l : Levels())
        out.push_back(l.name);
    return out;
}

// --- bookkeeping types ---

struct RenderSystem::Batch {
    // One sub-mesh of one renderer inside the merged mesh. A renderer with several materials has a
    // member in several batches.
    struct Member {
        // Gives null once the renderer has been destroyed, which is how RebuildBatches tells a
        // dead member from one that is merely disabled.
        Ref<Renderer> renderer;
        std::uint32_t start = 0, count = 0; ///< range in `indices`
    };
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    int layer = 0;
    bool castShadows = true, receiveShadows = true;
    std::vector<Member> members;
    std::vector<std::uint32_t> indices; ///< every member's triangles; the mesh holds those drawn
};

// A draw item with the keys DrawCamera sorts it by. The backend receives just the item.
struct RenderSystem::DrawEntry {
    DrawItem item;
    int sortingOrder = 0;
    // Squared is enough, since squaring distances does not change their order and it saves the
    // root.
    float distance = 0.f; ///< from the camera, squared metres
};

namespace {
/// Static batches are split into cells this wide, metres: a school of 120 m x 80 m makes a few per
/// material, which a camera that sees part of the school can leave out.
constexpr float kBatchCell = 64.f;
// Rim points per blob disc. With the centre that makes 13 vertices and 12 triangles, or 36
// indices, per blob; CollectBlobs and DrawCamera both rely on these counts.
constexpr int kBlobSegments = 12;

// The six clip planes of a view-projection matrix, in the space the matrix maps from, with normals
// pointing inwards. A point is inside when -w <= x, y, z <= w in clip space, so each plane is the
// fourth row plus or minus one of the others.
struct Frustum {
    Vector4 planes[6];

    explicit Frustum(const Matrix4& m) {
        // glm stores columns first, so m[column][row]; a row has to be gathered across the four
        // columns.
        auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        const Vector4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
        for (int i = 0; i < 6; ++i) {
            // Dividing by the normal's length makes the plane equation give a true distance, which
            // Sees compares with a radius. A plane without a normal is left as it is to avoid
            // dividing by zero.
            const float len = glm::length(Vector3(raw[i]));
            planes[i] = len > 0.f ? raw[i] / len : raw[i];
        }
    }

    // Tests the sphere around the box, not the box itself, so it may keep something just outside
    // but does not drop a box that reaches inside. Extents of (3, 4, 0) give a radius of 5: a
    // centre 6 m outside a plane is culled, one 4 m outside is kept.
    bool Sees(const Bounds& b) const {
        const float radius = glm::length(b.extents);
        for (const Vector4& p : planes)
            if (glm::dot(Vector3(p), b.center) + p.w < -radius) return false;
        return true;
    }
};

// The range check comes first because shifting a 32-bit value by 32 or more, or by a negative
// amount, is undefined. A layer outside 0 to 31 is thus on no mask.
bool OnLayer(int mask, int layer) {
    return layer >= 0 && layer < 32 && ((static_cast<std::uint32_t>(mask) >> layer) & 1u);
}
} // namespace

// --- the system ---

RenderSystem::RenderSystem(World& world)
    : world_(world), backend_(CreateNullRenderBackend()), ui_(std::make_unique<UiRenderer>(world, *this)) {
    renderers_.reserve(256);
    opaque_.reserve(512);
    transparent_.reserve(128);
    // Black with full alpha; the darkness of each disc comes from the vertex colours CollectBlobs
    // writes.
    blobMaterial_ = std::make_shared<Material>("BlobShadow", Color(0.f, 0.f, 0.f, 1.f), BlendMode::Alpha);
    blobMaterial_->unlit = true;
    particleMaterial_ = std::make_shared<Material>("Particle", Color(1.f), BlendMode::Alpha);
    particleMaterial_->unlit = true;
}

RenderSystem::~RenderSystem() {
    // Components that outlive the system (none in a normal tear-down) must not call back.
    for (Renderer* r : renderers_)
        r->system_ = nullptr;
    for (Renderer* r : pendingStatic_)
        r->system_ = nullptr;
    for (Camera* c : cameras_)
        c->system_ = nullptr;
    for (ParticleSystem* p : particles_)
        p->system_ = nullptr;
}

// Creates the system on first use, so a component can ask for it without anyone having added it to
// the world.
RenderSystem& RenderSystem::Of(World& world) {
    if (auto* system = world.GetSystem<RenderSystem>()) return *system;
    return world.AddSystem<RenderSystem>(world);
}

RenderSystem* RenderSystem::OfCurrent() {
    World* world = World::CurrentOrNull();
    return world ? &Of(*world) : nullptr;
}

// Null selects the null backend, so that backend_ can be dereferenced everywhere without a check.
void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
    backend_ = backend ? std::move(backend) : CreateNullRenderBackend();
}

bool RenderSystem::UseGlBackend(std::string& error) {
    // The new backend is made before the old one is let go: on failure the current one stays in
    // use and the caller gets the reason in `error`.
    auto backend = CreateGlRenderBackend(error);
    if (!backend) return false;
    backend_ = std::move(backend);
    return true;
}

void RenderSystem::SetScreenSize(int width, int height) {
    // At least one pixel each way, since the overlay projection divides by width and height.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

const RenderStats& RenderSystem::stats() const { return backend_->stats(); }

bool RenderSystem::drawsFrames() const { return backend_->drawsFrames(); }

Camera* RenderSystem::mainCamera() const {
    for (Camera* c : cameras_)
        if (c->CompareTag("MainCamera")) return c;
    return nullptr;
}

// --- registration ---

void RenderSystem::Register(Renderer& r) {
    r.system_ = this;
    // A merged renderer is in neither list, as its triangles live in its batches. Switching it on
    // again means putting its index ranges back, which RebuildBatches does on the next drawn
    // frame.
    if (r.batched_) {
        batchesDirty_ = true;
        return;
    }
    auto& list = r.isStatic ? pendingStatic_ : renderers_;
    // Records which of the two lists holds the renderer. Unregister must not look at isStatic for
    // this, since code may change that flag after registration.
    r.pending_ = r.isStatic;
    r.slot_ = static_cast<int>(list.size());
    list.push_back(&r);
}

void RenderSystem::Unregister(Renderer& r) {
    if (r.batched_) {
        batchesDirty_ = true;
        return;
    }
    auto& list = r.pending_ ? pendingStatic_ : renderers_;
    // Checking that the slot really holds this renderer makes a repeated call, or one for a
    // renderer that was never listed, harmless to the others.
    if (r.slot_ >= 0 && r.slot_ < static_cast<int>(list.size()) && list[r.slot_] == &r) {
        // The last entry fills the gap, so removal takes constant time but does not keep the
        // order. The moved entry must learn its new slot, or its own removal would fail the check
        // above.
        list[r.slot_] = list.back();
        list[r.slot_]->slot_ = r.slot_;
        list.pop_back();
    }
    // Cleared after the swap, because when r is itself the last entry the swap has just written
    // its old slot back.
    r.slot_ = -1;
    r.pending_ = false;
    r.system_ = nullptr;
}

namespace {
// Searches linearly, which keeps the order; an item that is not in the list is ignored.
template <class T> void Remove(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it); // keeps the order: the first camera or light wins
}
} // namespace

void RenderSystem::Register(Camera& c) {
    c.system_ = this;
    cameras_.push_back(&c);
}
void RenderSystem::Unregister(Camera& c) {
    Remove(cameras_, &c);
    c.system_ = nullptr;
}

void RenderSystem::Register(ParticleSystem& p) {
    p.system_ = this;
    p.slot_ = static_cast<int>(particles_.size());
    particles_.push_back(&p);
}
void RenderSystem::Unregister(ParticleSystem& p) {
    // The same swap with the last entry as for renderers. PreUpdate calls this while walking the
    // list and depends on nothing but the last entry moving.
    if (p.slot_ >= 0 && p.slot_ < static_cast<int>(particles_.size()) && particles_[p.slot_] == &p) {
        particles_[p.slot_] = particles_.back();
        particles_[p.slot_]->slot_ = p.slot_;
        particles_.pop_back();
    }
    p.slot_ = -1;
    p.system_ = nullptr;
}

void RenderSystem::Register(Light& l) { lights_.push_back(&l); }
void RenderSystem::Unregister(Light& l) { Remove(lights_, &l); }

void RenderSystem::Register(BlobShadow& b) {
    b.slot_ = static_cast<int>(blobs_.size());
    blobs_.push_back(&b);
}
void RenderSystem::Unregister(BlobShadow& b) {
    if (b.slot_ >= 0 && b.slot_ < static_cast<int>(blobs_.size()) && blobs_[b.slot_] == &b) {
        blobs_[b.slot_] = blobs_.back();
        blobs_[b.slot_]->slot_ = b.slot_;
        blobs_.pop_back();
    }
    b.slot_ = -1;
}

// --- static batching ---

void RenderSystem::CombineStatic() {
    // Renderers made static in code after they were enabled join the merge too.
    for (std::size_t i = renderers_.size(); i-- > 0;) {
        // Walking from the end matters: the entry swapped into slot i comes from a higher index
        // and has already been looked at, so none is skipped.
        Renderer* r = renderers_[i];
        if (!r->isStatic) continue;
        renderers_[i] = renderers_.back();
        renderers_[i]->slot_ = static_cast<int>(i);
        renderers_.pop_back();
        r->pending_ = true;
        r->slot_ = static_cast<int>(pendingStatic_.size());
        pendingStatic_.push_back(r);
    }
    if (pendingStatic_.empty()) return;
    using Key = std::tuple<const Material*, int, bool, bool, int, int>;
    // Grouped by everything that must be equal within one draw: material, layer, both shadow flags
    // and the floor cell. Sub-meshes are grouped one by one, so a desk with a wood and a steel
    // slot goes into two groups.
    std::map<Key, std::vector<std::pair<Renderer*, int>>> groups;
    std::vector<Renderer*> pending;
    pending.swap(pendingStatic_);
    for (Renderer* r : pending) {
        r->pending_ = false;
        r->slot_ = -1;
        const Mesh* mesh = r->GetMesh();
        if (!mesh || mesh->vertexCount() == 0) {
            // Nothing to merge yet: drawn like any renderer.
            r->slot_ = static_cast<int>(renderers_.size());
            // It is still static, so the loop at the top of CombineStatic takes it out again on
            // the next drawn frame and merges it once it has vertices.
            renderers_.push_back(r);
            continue;
        }
        const Bounds b = r->bounds();
        // Floor, not a plain cast, which rounds towards zero: with 64 m cells, x = -10 gives cell
        // -1 and x = 10 gives cell 0, whereas a cast would put both in one cell of double width.
        const int cx = static_cast<int>(std::floor(b.center.x / kBatchCell));
        const int cz = static_cast<int>(std::floor(b.center.z / kBatchCell));
        const int subMeshes = std::max(mesh->subMeshCount(), 1);
        for (int s = 0; s < subMeshes; ++s) {
            // An empty material list means the default material for all sub-meshes; a list that is
            // too short leaves the remaining ones without any. DrawShadowMap and DrawCamera use
            // the same rule, so merging does not change which parts appear.
            const Material* m = r->materials.empty()                        ? Material::Default().get()
                                : s < static_cast<int>(r->materials.size()) ? r->materials[s].get()
                                                                            : nullptr;
            if (!m) continue; // more sub-meshes than materials: not drawn
            groups[{m, r->gameObject().layer, r->castShadows, r->receiveShadows, cx, cz}].push_back({r, s});
        }
        // From here on the renderer is in no list, and Register and Unregister just mark the
        // batches dirty for it.
        r->batched_ = true;
    }
    std::vector<CombineInstance> pieces;
    for (auto& [key, entries] : groups) {
        auto batch = std::make_unique<Batch>();
        const auto& first = *entries.front().first;
        // The key holds a bare pointer; the batch takes shared ownership from the first member so
        // that the material lives as long as the merged mesh.
        batch->material =
            first.materials.empty() ? Material::Default() : first.materials[entries.front().second];
        batch->layer = std::get<1>(key);
        batch->castShadows = std::get<2>(key);
        batch->receiveShadows = std::get<3>(key);
        pieces.clear();
        std::uint32_t start = 0;
        for (auto [r, s] : entries) {
            // The transform is baked into the vertices, which is why batches are drawn with an
            // identity matrix. Moving a member afterwards does not move its merged copy.
            pieces.push_back({r->GetMesh(), s, r->transform().localToWorldMatrix()});
            // Ranges follow the order of `pieces`, so Combine has to append triangles in that
            // order. Pieces of 36 and 12 indices get the ranges (0, 36) and (36, 12).
            const std::uint32_t count = r->GetMesh()->GetSubMesh(s).indexCount;
            batch->members.push_back({Ref<Renderer>(r), start, count});
            start += count;
        }
        batch->mesh = MeshBuilder::Combine(pieces);
        batch->mesh->name = "StaticBatch " + batch->material->name;
        // A full copy, because RebuildBatches replaces the mesh's own triangles with those of the
        // enabled members and needs the complete set to bring others back.
        batch->indices = batch->mesh->triangles();
        batches_.push_back(std::move(batch));
    }
    // Renderers disabled before their first frame were not pending; the rest are all on.
    batchesDirty_ = true;
}

// Switches merged renderers on and off by rewriting index lists alone; the merged vertices stay
// untouched. A batch whose members are all disabled is kept with no triangles and skipped when
// drawing, ready for one of them to return.
void RenderSystem::RebuildBatches() {
    batchesDirty_ = false;
    std::vector<std::uint32_t> drawn;
    // Backwards, so that erasing a batch shifts just the ones already handled.
    for (std::size_t i = batches_.size(); i-- > 0;) {
        Batch& batch = *batches_[i];
        drawn.clear();
        bool anyLeft = false;
        for (const auto& m : batch.members) {
            Renderer* r = m.renderer.get();
            anyLeft |= r != nullptr;
            if (r && r->isActiveAndEnabled())
                drawn.insert(drawn.end(), batch.indices.begin() + m.start,
                             batch.indices.begin() + m.start + m.count);
        }
        if (!anyLeft) {
            // Every member was destroyed (its scene unloaded): the merged copy goes too.
            batches_.erase(batches_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Batches the change did not touch compare equal and keep their mesh as it is.
        if (drawn != batch.mesh->triangles()) batch.mesh->SetTriangles(drawn);
    }
}

// --- the frame ---

void RenderSystem::PreUpdate() {
    const float dt = world_.clock().deltaTime;
    // Backwards, because Unregister moves the last system into the freed slot: that one has
    // already been simulated in this step, so none is skipped or advanced twice.
    for (std::size_t i = particles_.size(); i-- > 0;) {
        ParticleSystem* p = particles_[i];
        p->Simulate(dt);
        if (!p->IsAlive()) Unregister(*p);
    }
}

// The scene settings give the light unless an enabled Light exists; then the first in registration
// order wins and the others are ignored.
void RenderSystem::UpdateLight() {
    lightDirection_ = settings.lightDirection;
    lightColor_ = settings.lightColor;
    for (Light* l : lights_) {
        if (!l->isActiveAndEnabled()) continue;
        lightDirection_ = math::Normalized(l->transform().forward());
        // Intensity scales the colour and is limited to 0 to 8, so 20 counts as 8 and a negative
        // value gives black. Alpha stays 1 whatever the light's colour holds.
        lightColor_ = Color(Vector3(l->color) * std::clamp(l->intensity, 0.f, 8.f), 1.f);
        break;
    }
}

void RenderSystem::Render() {
    const QualityLevel& quality = QualitySettings::current();
    backend_->BeginFrame(width_, height_, quality.msaaSamples);
    if (!backend_->drawsFrames()) {
        // The queue must still be emptied here, or it would grow with each frame that is not
        // drawn.
        screenQuads_.clear(); // nobody watches: nothing is merged, culled, skinned, laid out or drawn
        return;
    }
    // Has to run before the rebuild: it marks the batches dirty, and the rebuild then drops
    // members that are not enabled before anything is drawn.
    CombineStatic();
    if (batchesDirty_) RebuildBatches();
    UpdateLight();

    order_.clear();
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled()) order_.push_back(c);
    // Cameras drawing into textures first, then by depth; equal depths keep the order they came in.
    // An insertion sort: stable, and unlike std::stable_sort it needs no buffer (a frame allocates nothing).
    auto before = [](const Camera* a, const Camera* b) {
        // A camera with a target texture comes before any without one, whatever their depths, so
        // its picture is ready when a screen camera shows it.
        if ((a->targetTexture != nullptr) != (b->targetTexture != nullptr))
            return a->targetTexture != nullptr;
        return a->depth < b->depth;
    };
    for (std::size_t i = 1; i < order_.size(); ++i)
        for (std::size_t j = i; j > 0 && before(order_[j], order_[j - 1]); --j)
            std::swap(order_[j], order_[j - 1]);

    // Without a tagged main camera the shadow map follows the first screen camera in the sorted
    // order, the one with the lowest depth.
    const Camera* main = mainCamera();
    if (!main)
        for (const Camera* c : order_)
            if (!c->targetTexture) {
                main = c;
                break;
            }

    // Stays false unless DrawShadowMap completes in this frame; DrawCamera reads it, so an old map
    // is not used by mistake.
    shadowMapDrawn_ = false;
    const bool useShadowMap = quality.shadows == ShadowMode::ShadowMap && backend_->supportsShadowMap();
    if (useShadowMap && main) DrawShadowMap(*main, quality);

    bool screenDrawn = false;
    for (const Camera* c : order_) {
        const bool toScreen = !c->targetTexture;
        // Blobs stand in for the shadow map, including when the level asks for a map the backend
        // cannot make. Cameras drawing into textures get no blobs.
        DrawCamera(*c, quality, toScreen && !useShadowMap);
        screenDrawn |= toScreen;
    }
    if (!screenDrawn) {
        // No camera on the screen (a loading scene): the frame is the background colour.
        PassInfo pass;
        pass.width = width_;
        pass.height = height_;
        pass.background = settings.backgroundColor;
        backend_->BeginPass(pass);
        backend_->EndPass();
    }
    // After the camera passes, so that UI and quads lie on top; the quads' own pass clears
    // nothing.
    ui_->Draw();
    DrawScreenQuads();
    backend_->EndFrame();
}

void RenderSystem::DrawShadowMap(const Camera& main, const QualityLevel& quality) {
    // An orthographic box from the sun around the part of the floor the main camera looks at.
    const Vector3 eye = main.transform().position();
    Vector3 forward = main.transform().forward();
    forward.y = 0.f;
    // A camera looking straight up or down has no direction along the floor; normalizing a zero
    // vector would give NaNs, so a fixed direction takes its place.
    forward = math::SqrMagnitude(forward) > 1e-6f ? glm::normalize(forward) : math::Forward;
    const float reach = quality.shadowDistance;
    // Shifted ahead because what lies behind the camera matters less. With a reach of 40 the
    // centre is 16 m in front; for a sun overhead and a view along a box axis, that covers 24 m
    // behind the eye and 56 m ahead.
    const Vector3 centre = Vector3(eye.x, 0.f, eye.z) + forward * (reach * 0.4f);
    const Vector3 l = lightDirection_;
    // lookAt cannot use an up vector parallel to its view direction, so a nearly vertical sun
    // needs another one.
    const Vector3 up = std::abs(l.y) > 0.99f ? math::Forward : math::Up;
    // The viewpoint sits 100 m towards the sun. With depths from 1 to 250 the box reaches 99 m
    // above the centre along the ray and 150 m beyond it, so tall things outside the view can
    // still cast into it.
    const Matrix4 view = glm::lookAt(centre - l * 100.f, centre, up);
    const Matrix4 projection = glm::ortho(-reach, reach, -reach, reach, 1.f, 250.f);
    lightViewProjection_ = projection * view;
    const Frustum frustum(lightViewProjection_);

    backend_->BeginShadowPass(lightViewProjection_);
    for (const auto& batch : batches_) {
        // Opaque materials alone cast; blended batches, and blended sub-meshes below, are left
        // out.
        if (!batch->castShadows || batch->material->blending != BlendMode::Opaque) continue;
        if (batch->mesh->triangles().empty() || !frustum.Sees(batch->mesh->bounds())) continue;
        backend_->DrawShadowCaster({batch->mesh.get(), 0,
                                    static_cast<std::uint32_t>(batch->mesh->triangles().size()),
                                    batch->material.get(), Matrix4(1.f), false});
    }
    for (Renderer* r : renderers_) {
        if (!r->castShadows || !r->isActiveAndEnabled()) continue;
        const Mesh* mesh = r->GetMesh();
        if (!mesh || !frustum.Sees(r->cullingBounds())) continue;
        // After the culling test, so no work is spent on the mesh of a renderer outside the
        // light's box, and before the draw that reads it.
        r->UpdateMesh();
        const Matrix4& model = r->transform().localToWorldMatrix();
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            const Material* m = r->materials.empty()                        ? Material::Default().get()
                                : s < static_cast<int>(r->materials.size()) ? r->materials[s].get()
                                                                            : nullptr;
            if (!m || m->blending != BlendMode::Opaque) continue;
            const SubMesh& sm = mesh->GetSubMesh(s);
            backend_->DrawShadowCaster({mesh, sm.indexStart, sm.indexCount, m, model, false});
        }
    }
    backend_->EndShadowPass();
    shadowMapDrawn_ = true;
}

// Writes the discs of the enabled blobs near the camera into one shared mesh and leaves their
// number in blobCount_. The first pass counts so the arrays can grow; the second must apply the
// same test, or it would write past what was counted.
void RenderSystem::CollectBlobs(const Vector3& cameraPosition, float maxDistance) {
    blobCount_ = 0;
    for (BlobShadow* b : blobs_)
        if (b->isActiveAndEnabled() &&
            math::Distance(b->transform().position(), cameraPosition) <= maxDistance)
            ++blobCount_;
    if (blobCount_ == 0) return;

    const int perBlob = kBlobSegments + 1;
    if (blobCount_ > blobCapacity_) {
        // Grows by doubling; a steady frame rewrites the same arrays in place.
        blobCapacity_ = std::max(16, blobCapacity_ * 2);
        while (blobCapacity_ < blobCount_)
            blobCapacity_ *= 2;
        if (!blobMesh_) {
            blobMesh_ = std::make_shared<Mesh>("BlobShadows");
            blobMesh_->MarkDynamic();
        }
        blobVertices_.assign(static_cast<std::size_t>(blobCapacity_) * perBlob, Vector3(0.f));
        blobColors_.assign(blobVertices_.size(), Color(0.f));
        std::vector<std::uint32_t> indices;
        indices.reserve(static_cast<std::size_t>(blobCapacity_) * kBlobSegments * 3);
        for (int i = 0; i < blobCapacity_; ++i) {
            // Vertex `base` is the centre and the next 12 are the rim; blob 2 starts at 26. The
            // modulo closes the disc: the last triangle joins rim points 12 and 1.
            const std::uint32_t base = static_cast<std::uint32_t>(i * perBlob);
            for (int k = 0; k < kBlobSegments; ++k) {
                // Clockwise seen from above: the disc faces up.
                indices.insert(indices.end(),
                               {base, base + 1 + static_cast<std::uint32_t>((k + 1) % kBlobSegments),
                                base + 1 + static_cast<std::uint32_t>(k)});
            }
        }
        blobMesh_->SetVertices(blobVertices_);
        blobMesh_->SetNormals(std::vector<Vector3>(blobVertices_.size(), math::Up));
        blobMesh_->SetColors(blobColors_);
        blobMesh_->SetTriangles(indices);
    }
    // Colours carry each blob's darkness: the centre at its opacity, the rim clear.
    std::vector<Color>& colors = blobColors_;
    int n = 0;
    for (BlobShadow* b : blobs_) {
        if (!b->isActiveAndEnabled()) continue;
        const Vector3 p = b->transform().position();
        if (math::Distance(p, cameraPosition) > maxDistance) continue;
        const std::size_t base = static_cast<std::size_t>(n) * perBlob;
        const Vector3 centre = p + Vector3(0.f, 0.02f, 0.f); // just above the floor, no fighting with it
        blobVertices_[base] = centre;
        // Opacity outside 0 to 1 is clamped. With the rim fully clear, interpolation across each
        // triangle gives the soft edge.
        colors[base] = Color(0.f, 0.f, 0.f, std::clamp(b->opacity, 0.f, 1.f));
        for (int k = 0; k < kBlobSegments; ++k) {
            const float a = 6.28318530718f * k / kBlobSegments;
            // A radius of zero or below becomes 1 cm, so the triangles do not collapse or turn
            // inside out.
            blobVertices_[base + 1 + k] =
                centre + Vector3(std::cos(a), 0.f, std::sin(a)) * std::max(b->radius, 0.01f);
            colors[base + 1 + k] = Color(0.f);
        }
        ++n;
    }
    // Slots past n keep old positions; DrawCamera limits the index count to blobCount_ discs, so
    // they are not drawn.
    blobMesh_->SetVertices(blobVertices_);
    blobMesh_->SetColors(colors);
    blobMesh_->RecalculateBounds();
}

// Rebuilds the system's quads for one camera, whose right and up vectors they are spread along;
// they must therefore be made anew before each camera's pass. Live particles occupy the first
// alive_ places of the pool.
void RenderSystem::PrepareParticles(ParticleSystem& p, const Vector3& right, const Vector3& up) {
    const int capacity = static_cast<int>(p.particles_.size());
    // Four vertices per pool place. The index list depends on the pool size alone, so the mesh is
    // remade just when that changes, and a varying number of live particles costs nothing here.
    if (!p.quads_ || p.quads_->vertexCount() != capacity * 4) {
        p.quads_ = std::make_shared<Mesh>("Particles");
        p.quads_->MarkDynamic();
        std::vector<Vector3> zeros(static_cast<std::size_t>(capacity) * 4, Vector3(0.f));
        std::vector<std::uint32_t> indices;
        indices.reserve(static_cast<std::size_t>(capacity) * 6);
        for (int i = 0; i < capacity; ++i) {
            const std::uint32_t b = static_cast<std::uint32_t>(i * 4);
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        p.quads_->SetVertices(zeros);
        p.quads_->SetNormals(std::vector<Vector3>(zeros.size(), math::Up));
        p.quads_->SetColors(std::vector<Color>(zeros.size(), Color(1.f)));
        p.quads_->SetTriangles(indices);
    }
    const std::size_t corners = static_cast<std::size_t>(capacity) * 4;
    // Scratch arrays shared by all systems grow to the largest pool and do not shrink, which is
    // why just the first `corners` entries are handed over below.
    if (particleVertices_.size() < corners) particleVertices_.resize(corners);
    if (particleColors_.size() < corners) particleColors_.resize(corners);
    std::vector<Vector3>& v = particleVertices_;
    std::vector<Color>& c = particleColors_;
    // Starts inside out, so the first particle sets both ends.
    Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (int i = 0; i < p.alive_; ++i) {
        const auto& q = p.particles_[i];
        // Padding by the full size covers the quad however it is turned: a size of 0.4 reaches
        // 0.28 m at its corners.
        lo = glm::min(lo, q.position - Vector3(q.size));
        hi = glm::max(hi, q.position + Vector3(q.size));
        // Goes from 0 at birth to 1 at the end of life, blending startColor into endColor; at age
        // 1 of a 4 s lifetime the colour is a quarter of the way.
        const float t = std::clamp(q.age / q.lifetime, 0.f, 1.f);
        const Vector3 r = right * (q.size * 0.5f), u = up * (q.size * 0.5f);
        // Corners clockwise as the camera sees them, so the quad faces it.
        v[i * 4 + 0] = q.position - r - u;
        v[i * 4 + 1] = q.position - r + u;
        v[i * 4 + 2] = q.position + r + u;
        v[i * 4 + 3] = q.position + r - u;
        const Color col = glm::mix(p.startColor, p.endColor, t);
        for (int k = 0; k < 4; ++k)
            c[i * 4 + k] = col;
    }
    p.quads_->SetVertices(std::span<const Vector3>(v.data(), corners));
    p.quads_->SetColors(std::span<const Color>(c.data(), corners));
    // With no live particle lo and hi are still inside out, so the old bounds stay.
    if (p.alive_ > 0) p.quads_->SetBounds({(lo + hi) * 0.5f, (hi - lo) * 0.5f});
}

// Collects everything one camera sees into opaque, blended and through-wall lists, sorts the first
// two and draws them in one pass. The lists hold raw pointers to meshes and materials and are
// valid during this call alone.
void RenderSystem::DrawCamera(const Camera& camera, const QualityLevel& quality, bool withBlobs) {
    PassInfo pass;
    pass.view = camera.worldToCameraMatrix();
    pass.projection = camera.projectionMatrix();
    pass.cameraPosition = camera.transform().position();
    pass.target = camera.targetTexture.get();
    pass.width = camera.pixelWidth();
    pass.height = camera.pixelHeight();
    pass.clear = camera.clearFlags;
    pass.background = camera.backgroundColor;
    pass.lightDirection = lightDirection_;
    pass.lightColor = lightColor_;
    pass.ambient = settings.ambientLight;
    // The map surrounds the main camera's view, so cameras drawing into textures go without it.
    // They also gather no see-through data.
    pass.shadowMap = shadowMapDrawn_ && !pass.target;
    pass.lightViewProjection = lightViewProjection_;
    if (!pass.target) {
        CollectSeeThrough(camera, renderers_, pass.seeThrough);
        seeThrough_ = pass.seeThrough;
    }
    const Frustum frustum(pass.projection * pass.view);
    const Vector3 eye = pass.cameraPosition;
    RenderStats& stats = backend_->stats();
    ++stats.cameras;

    opaque_.clear();
    transparent_.clear();
    throughWalls_.clear();
    // Routes an item by its material's blending and notes its squared distance from the eye. The
    // material must not be null, so callers skip sub-meshes without one first.
    auto add = [&](const DrawItem& item, int sortingOrder, const Vector3& centre) {
        const Vector3 d = centre - eye;
        DrawEntry e{item, sortingOrder, glm::dot(d, d)};
        (item.material->blending == BlendMode::Opaque ? opaque_ : transparent_).push_back(e);
    };

    for (const auto& batch : batches_) {
        if (!OnLayer(camera.cullingMask, batch->layer) || batch->mesh->triangles().empty()) continue;
        if (!frustum.Sees(batch->mesh->bounds())) {
            ++stats.culled;
            continue;
        }
        add({batch->mesh.get(), 0, static_cast<std::uint32_t>(batch->mesh->triangles().size()),
             batch->material.get(), Matrix4(1.f), batch->receiveShadows},
            0, batch->mesh->bounds().center);
    }
    for (Renderer* r : renderers_) {
        if (!OnLayer(camera.cullingMask, r->gameObject().layer)) continue;
        const Mesh* mesh = r->GetMesh();
        if (!mesh || mesh->vertexCount() == 0) continue;
        const Bounds b = r->cullingBounds();
        if (!frustum.Sees(b)) {
            ++stats.culled;
            continue;
        }
        r->UpdateMesh();
        const Matrix4& model = r->transform().localToWorldMatrix();
        // The count is tested first, so the cast is spared when nothing is to be seen through.
        const bool body = pass.seeThrough.count > 0 && dynamic_cast<const SkinnedMeshRenderer*>(r);
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            const Material* m = r->materials.empty()                        ? Material::Default().get()
                                : s < static_cast<int>(r->materials.size()) ? r->materials[s].get()
                                                                            : nullptr;
            if (!m) continue;
            const SubMesh& sm = mesh->GetSubMesh(s);
            const DrawItem item{mesh, sm.indexStart, sm.indexCount, m, model, r->receiveShadows, !body};
            add(item, r->sortingOrder, b.center);
            if (r->seeThroughWalls && pass.seeThrough.count > 0) {
                // A second copy of the item, drawn after all the rest. Its list is not sorted, so
                // the distance of 0 has no effect.
                DrawEntry behind{item, r->sortingOrder, 0.f};
                behind.item.throughWalls = true;
                throughWalls_.push_back(behind);
            }
        }
    }

    if (withBlobs) {
        // Blobs end at the nearer of the shadow distance and the far plane: on "Low", 20 m unless
        // the camera sees less far.
        CollectBlobs(eye, std::min(quality.shadowDistance, camera.farClipPlane));
        if (blobCount_ > 0) {
            stats.blobShadows += blobCount_;
            // Under everything else that blends: on the floor, below cones and effects.
            add({blobMesh_.get(), 0, static_cast<std::uint32_t>(blobCount_ * kBlobSegments * 3),
                 blobMaterial_.get(), Matrix4(1.f), false},
                std::numeric_limits<int>::min(), eye);
        }
    }

    // The inverse view matrix holds the camera's axes in world space: its first column is right,
    // its second up.
    const Matrix4 toWorld = glm::inverse(pass.view);
    const Vector3 right = Vector3(toWorld[0]), up = Vector3(toWorld[1]);
    for (ParticleSystem* p : particles_) {
        // Systems without live particles must be skipped before the culling test, since
        // PrepareParticles does not set bounds for them.
        if (p->alive_ == 0 || !OnLayer(camera.cullingMask, p->gameObject().layer)) continue;
        PrepareParticles(*p, right, up);
        if (!frustum.Sees(p->quads_->bounds())) {
            ++stats.culled;
            continue;
        }
        const Material* m = p->material ? p->material.get() : particleMaterial_.get();
        add({p->quads_.get(), 0, static_cast<std::uint32_t>(p->alive_ * 6), m, Matrix4(1.f), false}, 0,
            p->quads_->bounds().center);
    }

    // Opaque grouped by material and mesh (fewer state changes); blended by order, then back to front.
    std::sort(opaque_.begin(), opaque_.end(), [](const DrawEntry& a, const DrawEntry& b) {
        // Comparing addresses gives no meaningful order, but it brings equal materials together,
        // and equal meshes within them.
        if (a.item.material != b.item.material) return a.item.material < b.item.material;
        return a.item.mesh < b.item.mesh;
    });
    std::sort(transparent_.begin(), transparent_.end(), [](const DrawEntry& a, const DrawEntry& b) {
        // The explicit order outranks distance: an item of order 1 is drawn over one of order 0
        // even when it is farther away.
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.distance > b.distance;
    });

    backend_->BeginPass(pass);
    // Opaque first, because blended surfaces mix with what is already in the picture.
    for (const DrawEntry& e : opaque_)
        backend_->Draw(e.item);
    for (const DrawEntry& e : transparent_)
        backend_->Draw(e.item);
    for (const DrawEntry& e : throughWalls_)
        backend_->Draw(e.item);
    backend_->EndPass();
}

// --- screen quads ---

void RenderSystem::DrawScreenQuads() {
    if (screenQuads_.empty()) return;
    const std::size_t corners = screenQuads_.size() * 4;
    if (!overlayMesh_ || static_cast<std::size_t>(overlayMesh_->vertexCount()) < corners) {
        // Grows by doubling; a steady frame rewrites the same arrays in place.
        std::size_t capacity = 64;
        // Starts at 64 quads: 100 queued quads get room for 128.
        while (capacity < screenQuads_.size())
            capacity *= 2;
        overlayMesh_ = std::make_shared<Mesh>("ScreenQuads");
        overlayMesh_->MarkDynamic();
        overlayVertices_.assign(capacity * 4, Vector3(0.f));
        overlayColors_.assign(capacity * 4, Color(1.f));
        overlayUVs_.assign(capacity * 4, Vector2(0.f));
        std::vector<std::uint32_t> indices;
        indices.reserve(capacity * 6);
        for (std::uint32_t b = 0; b < capacity * 4; b += 4)
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        overlayMesh_->SetVertices(overlayVertices_);
        overlayMesh_->SetNormals(std::vector<Vector3>(overlayVertices_.size(), Vector3(0, 0, -1)));
        overlayMesh_->SetTriangles(indices);
    }
    for (std::size_t i = 0; i < screenQuads_.size(); ++i) {
        const ScreenQuad& q = screenQuads_[i];
        Vector3* v = &overlayVertices_[i * 4];
        // Corners run bottom left, top left, top right, bottom right; the texture coordinates
        // below must keep the same order.
        v[0] = {q.min.x, q.min.y, 0.f};
        v[1] = {q.min.x, q.max.y, 0.f};
        v[2] = {q.max.x, q.max.y, 0.f};
        v[3] = {q.max.x, q.min.y, 0.f};
        Vector2* uv = &overlayUVs_[i * 4];
        uv[0] = q.uvMin;
        uv[1] = {q.uvMin.x, q.uvMax.y};
        uv[2] = q.uvMax;
        uv[3] = {q.uvMax.x, q.uvMin.y};
        for (int k = 0; k < 4; ++k)
            overlayColors_[i * 4 + k] = q.color;
    }
    overlayMesh_->SetVertices(overlayVertices_);
    overlayMesh_->SetColors(overlayColors_);
    overlayMesh_->SetUVs(overlayUVs_);

    PassInfo pass;
    // Quad positions are pixels with the origin at the bottom left of the screen and y pointing
    // up.
    pass.projection =
        glm::ortho(0.f, static_cast<float>(width_), 0.f, static_cast<float>(height_), -1.f, 1.f);
    pass.width = width_;
    pass.height = height_;
    pass.clear = CameraClearFlags::Nothing;
    pass.overlay = true;
    backend_->BeginPass(pass);
    // One draw per run of quads that share a texture.
    std::size_t run = 0, materials = 0;
    // Goes one past the end to close the last run; the bounds test comes first so that no quad is
    // read there. Textures A, A, B give two draws, 12 indices from 0 and 6 from 12. Quads are not
    // sorted by texture, since a later one must cover an earlier one.
    for (std::size_t i = 1; i <= screenQuads_.size(); ++i) {
        if (i < screenQuads_.size() && screenQuads_[i].texture == screenQuads_[run].texture) continue;
        // Each run has its own material, so setting the texture of one does not alter a draw
        // already issued in this pass. The pool grows to the most runs seen in a frame.
        if (materials == overlayMaterials_.size()) {
            auto m = std::make_shared<Material>("ScreenQuad", Color(1.f), BlendMode::Alpha);
            m->unlit = true;
            overlayMaterials_.push_back(std::move(m));
        }
        Material& m = *overlayMaterials_[materials++];
        m.mainTexture = screenQuads_[run].texture;
        backend_->Draw({overlayMesh_.get(), static_cast<std::uint32_t>(run * 6),
                        static_cast<std::uint32_t>((i - run) * 6), &m, Matrix4(1.f), false});
        run = i;
    }
    backend_->EndPass();
    // After the pass has ended, so that the pooled materials do not hold on to textures between
    // frames.
    for (std::size_t i = 0; i < materials; ++i)
        overlayMaterials_[i]->mainTexture = nullptr;
    // Quads last one drawn frame; whatever should stay visible has to be queued again.
    screenQuads_.clear();
}

// --- read-back ---

bool RenderSystem::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    return backend_->ReadPixels(rgba, width, height);
}

// Reads the backend's picture into memory and writes it as a PNG. Both a backend that cannot read
// back and a failed write are logged and return false.
bool RenderSystem::Screenshot(const std::string& file) {
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    if (!ReadPixels(pixels, w, h)) {
        Log::Error("cannot take a screenshot with the " + std::string(backend_->name()) + " renderer");
        return false;
    }
    // Four bytes per pixel with no padding between rows: a picture 1280 wide has rows of 5120
    // bytes.
    if (!stbi_write_png(file.c_str(), w, h, 4, pixels.data(), w * 4)) {
        Log::Error("cannot write the screenshot " + file);
        return false;
    }
    Log::Info("screenshot written to " + file);
    return true;
}

} // namespace hp
