/*
 * Turns scene data into drawable geometry: meshes built from JSON shape descriptions, bodies
 * skinned by their rig, line ribbons built on demand, and simulated particles. Components enter
 * the world's RenderSystem when enabled and leave it when disabled, except that a particle system
 * enters only when played. Geometry work is put off until someone asks for a mesh or its bounds,
 * so those const getters may rebuild cached state. Particles sit packed at the front of a
 * fixed-size array, and one alive count, shared by emission, simulation and clearing, says how
 * many are in use.
 */
#include "platform/render/Renderers.h"

#include "platform/object/Transform.h"
#include "platform/render/Humanoid.h"
#include "platform/render/Props.h"
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace hp {

// --- content: procedural meshes ---

/// A procedural mesh: {"shape": "Box", "size": [1, 2, 1]}, "Plane" (size [w, d], segments),
/// "Cylinder" / "Cone" (radius, height, segments), "Capsule" (radius, height, segments, rings),
/// "Sphere" (radius, segments, rings), "Walls" (points [[x, z], ...], height, thickness, closed),
/// "Prism" (points, height), "Prop" (prop, size, front: see Props.h). Equal descriptions share one mesh.
template <> struct FieldCodec<std::shared_ptr<Mesh>> {
    // The description's JSON text is the cache key, taken before any default is filled in. A box
    // with "size": [1, 1, 1] and one with no size therefore build two equal but separate meshes.
    static void Read(const Json& json, std::shared_ptr<Mesh>& out, FieldReader& reader) {
        if (json.is_null()) {
            out = nullptr;
            return;
        }
        if (!json.is_object() || !json.contains("shape") || !json["shape"].is_string())
            reader.Fail("expected a procedural mesh, e.g. {\"shape\": \"Box\", \"size\": [1, 1, 1]}");
        // Holds a reference to each mesh built, so they last until the process ends. Since users
        // share the object, changing such a mesh in place changes it for everyone whose
        // description matches.
        static std::map<std::string, std::shared_ptr<Mesh>> cache;
        const std::string key = json.dump();
        if (auto it = cache.find(key); it != cache.end()) {
            out = it->second;
            return;
        }
        // The fallback applies only when the key is absent; a value that is present goes through
        // the normal codec, with its error reporting.
        auto number = [&](const char* name, float fallback) {
            float v = fallback;
            if (json.contains(name)) FieldCodec<float>::Read(json[name], v, reader);
            return v;
        };
        auto integer = [&](const char* name, int fallback) {
            int v = fallback;
            if (json.contains(name)) FieldCodec<int>::Read(json[name], v, reader);
            return v;
        };
        auto points = [&]() {
            std::vector<Vector2> p;
            if (json.contains("points")) FieldCodec<std::vector<Vector2>>::Read(json["points"], p, reader);
            if (p.size() < 2) reader.Fail("a floor plan needs at least two points");
            return p;
        };
        const std::string shape = json["shape"].get<std::string>();
        if (shape == "Box") {
            Vector3 size(1.f);
            if (json.contains("size")) FieldCodec<Vector3>::Read(json["size"], size, reader);
            out = MeshBuilder::Box(size);
        } else if (shape == "Plane") {
            Vector2 size(10.f);
            if (json.contains("size")) FieldCodec<Vector2>::Read(json["size"], size, reader);
            out = MeshBuilder::Plane(size, integer("segments", 1));
        } else if (shape == "Cylinder") {
            out =
                MeshBuilder::Cylinder(number("radius", 0.5f), number("height", 2.f), integer("segments", 16));
        } else if (shape == "Cone") {
            out = MeshBuilder::Cone(number("radius", 0.5f), number("height", 1.f), integer("segments", 16));
        } else if (shape == "Capsule") {
            out = MeshBuilder::Capsule(number("radius", 0.5f), number("height", 2.f), integer("segments", 16),
                                       integer("rings", 8));
        } else if (shape == "Sphere") {
            out = MeshBuilder::Sphere(number("radius", 0.5f), integer("segments", 16), integer("rings", 8));
        } else if (shape == "Walls") {
            bool closed = false;
            if (json.contains("closed")) FieldCodec<bool>::Read(json["closed"], closed, reader);
            out = MeshBuilder::Walls(points(), number("height", 3.f), number("thickness", 0.2f), closed);
        } else if (shape == "Prism") {
            out = MeshBuilder::ExtrudePolygon(points(), number("height", 0.f));
        } else if (shape == "Prop") {
            if (!json.contains("prop") || !json["prop"].is_string() || !Props::Has(json["prop"].get<std::string>()))
                reader.Fail("a prop needs a \"prop\" of the known props (see Props.h)");
            Vector3 size(1.f);
            if (json.contains("size")) FieldCodec<Vector3>::Read(json["size"], size, reader);
            if (size.x <= 0.f || size.y <= 0.f || size.z <= 0.f) reader.Fail("a prop's size is above 0 each way");
            PropFront front = PropFront::NegZ;
            if (json.contains("front")) {
                const std::string f = json["front"].is_string() ? json["front"].get<std::string>() : "";
                if (f == "-Z") front = PropFront::NegZ;
                else if (f == "+Z") front = PropFront::PosZ;
                else if (f == "-X") front = PropFront::NegX;
                else if (f == "+X") front = PropFront::PosX;
                else reader.Fail("a prop's \"front\" is \"-Z\", \"+Z\", \"-X\" or \"+X\"");
            }
            out = Props::Build(json["prop"].get<std::string>(), size, front);
        } else {
            reader.Fail("unknown mesh shape \"" + shape +
                        "\", expected one of: Box, Plane, Cylinder, Cone, Capsule, Sphere, Walls, Prism, Prop");
        }
        // Reached only after a shape branch has run; null descriptions returned earlier and are
        // not cached.
        cache[key] = out;
    }
};

// --- renderers ---

HP_REGISTER(Renderer) {
    type.Field("materials", &Renderer::materials);
    type.Field("sortingOrder", &Renderer::sortingOrder);
    type.Field("castShadows", &Renderer::castShadows);
    type.Field("receiveShadows", &Renderer::receiveShadows);
    type.Field("static", &Renderer::isStatic);
    type.Field("seeThroughWalls", &Renderer::seeThroughWalls);
}

HP_REGISTER(MeshFilter) { type.Field("mesh", &MeshFilter::mesh); }

// Has no mesh field of its own: the mesh comes from the MeshFilter on the same object.
HP_REGISTER(MeshRenderer) { type.Base<Renderer>(); }

HP_REGISTER(SkinnedMeshRenderer) {
    type.Base<Renderer>();
    type.Field("mesh", &SkinnedMeshRenderer::sharedMesh);
}

HP_REGISTER(LineRenderer) {
    type.Base<Renderer>();
    type.Field("width", &LineRenderer::width);
    // Loading writes the points without SetPositions, so dirty_ is not touched here; the first
    // GetMesh builds anyway because there is no mesh yet.
    type.Field("positions", &LineRenderer::positions_);
}

HP_REGISTER(Light) {
    type.Field("color", &Light::color);
    type.Field("intensity", &Light::intensity);
}

HP_REGISTER(BlobShadow) {
    type.Field("radius", &BlobShadow::radius);
    type.Field("opacity", &BlobShadow::opacity);
}

void Light::OnEnable() { RenderSystem::Of(world()).Register(*this); }
void Light::OnDisable() { RenderSystem::Of(world()).Unregister(*this); }
void BlobShadow::OnEnable() { RenderSystem::Of(world()).Register(*this); }
void BlobShadow::OnDisable() { RenderSystem::Of(world()).Unregister(*this); }

// Only the first slot counts, and a null there gives the default material just as an empty list
// does. The result is a reference that may point into materials, so copy it before changing that
// list.
const std::shared_ptr<Material>& Renderer::sharedMaterial() const {
    return materials.empty() || !materials.front() ? Material::Default() : materials.front();
}

// Replaces the first slot only; further materials stay as they are.
void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials.empty())
        materials.push_back(std::move(material));
    else
        materials.front() = std::move(material);
}

// UpdateMesh has to come first, or a skinned body would report the box of its previous pose.
// Without a mesh the result is a zero-size box at the object's position.
Bounds Renderer::bounds() const {
    UpdateMesh();
    const Mesh* mesh = GetMesh();
    if (!mesh) return {transform().position(), Vector3(0.f)};
    return mesh->bounds().Transformed(transform().localToWorldMatrix());
}

void Renderer::OnEnable() { RenderSystem::Of(world()).Register(*this); }
// Goes through system_ instead of RenderSystem::Of, so disabling a renderer that was never
// registered does nothing and creates no rendering system.
void Renderer::OnDisable() {
    if (system_) system_->Unregister(*this);
}

void MeshRenderer::Awake() { filter_ = GetComponent<MeshFilter>(); }

// The filter found is remembered in filter_; while there is none, each call searches again. The
// returned pointer is owned by the filter, and is null when the filter or its mesh is missing.
const Mesh* MeshRenderer::GetMesh() const {
    MeshFilter* filter = filter_.get();
    if (!filter) {
        filter = gameObject().GetComponent<MeshFilter>(); // added after the renderer
        filter_ = filter;
    }
    return filter ? filter->mesh.get() : nullptr;
}

// Uses the rig's reach box so that a culling test need not skin the body, which bounds() would do
// through UpdateMesh. That costlier path remains for a renderer with no rig, one that is not its
// rig's body, or a rig that gives no reach. The box is in this object's local space until
// transformed.
Bounds SkinnedMeshRenderer::cullingBounds() const {
    const HumanoidRig* rig = rig_.get();
    Bounds reach;
    if (!rig || rig->bodyRenderer() != this || !rig->ReachBounds(reach)) return bounds();
    return reach.Transformed(transform().localToWorldMatrix());
}

// Only the rig's own body renderer triggers skinning; other renderers tied to the same rig leave
// it alone.
void SkinnedMeshRenderer::UpdateMesh() const {
    if (HumanoidRig* rig = rig_.get(); rig && rig->bodyRenderer() == this) rig->Skin();
}

// --- lines ---

void LineRenderer::SetPositions(std::vector<Vector3> points) {
    positions_ = std::move(points);
    dirty_ = true;
}

// Marks the ribbon for rebuilding; assigning width directly leaves an already built mesh as it
// was.
void LineRenderer::SetWidth(float metres) {
    width = metres;
    dirty_ = true;
}

// Rebuilds only after a change and refills the same Mesh object, so pointers handed out earlier
// stay valid. Fewer than two points give an empty mesh, not null.
const Mesh* LineRenderer::GetMesh() const {
    if (!dirty_ && mesh_) return mesh_.get();
    dirty_ = false;
    if (!mesh_) mesh_ = std::make_shared<Mesh>("Line");
    mesh_->Clear();
    if (positions_.size() < 2) return mesh_.get();
    // The floor keeps the divisions by w below finite when the width is zero or negative.
    const float w = std::max(width, 1e-4f);
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uvs;
    std::vector<std::uint32_t> indices;
    float along = 0.f; // metres from the first point
    for (std::size_t i = 0; i + 1 < positions_.size(); ++i) {
        const Vector3 a = positions_[i], b = positions_[i + 1];
        const Vector3 d = b - a;
        const float length = glm::length(d);
        // Repeated points have no direction, and dividing by their length would give NaN vertices.
        // A skipped piece adds neither vertices nor distance.
        if (length < 1e-6f) continue;
        // Across the line in the horizontal plane; a vertical piece goes across along +X.
        Vector3 side = glm::cross(math::Up, d / length);
        // Half the width to each side of the centre line: a 0.2 m line running along +Z gets side
        // (0.1, 0, 0), and the normal below then points up.
        side = (math::SqrMagnitude(side) > 1e-8f ? math::Normalized(side) : math::Right) * (w * 0.5f);
        const Vector3 normal = math::Normalized(glm::cross(d, side));
        // Taken from the vertex count, not from i * 4, because skipped pieces add nothing. Each
        // piece owns its four corners, so neighbours keep separate normals.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        // U counts line widths, so a texture keeps its proportions whatever the length: at width
        // 0.5, a 2 m piece starting 1 m along runs from u 2 to u 6.
        const float u0 = along / w, u1 = (along + length) / w;
        for (const auto& [p, uv] : {std::pair{a - side, Vector2(u0, 0.f)}, std::pair{a + side, Vector2(u0, 1.f)},
                                    std::pair{b - side, Vector2(u1, 0.f)}, std::pair{b + side, Vector2(u1, 1.f)}}) {
            vertices.push_back(p);
            normals.push_back(normal);
            uvs.push_back(uv);
        }
        // Corners are numbered a-side, a+side, b-side, b+side. Both triangles wind the same way,
        // matching the normal; swapping two indices would turn one face over.
        for (std::uint32_t k : {0u, 2u, 1u, 2u, 3u, 1u}) indices.push_back(base + k); // facing up
        along += length;
    }
    mesh_->SetVertices(vertices);
    mesh_->SetNormals(normals);
    mesh_->SetUVs(uvs);
    mesh_->SetTriangles(indices);
    mesh_->RecalculateBounds();
    return mesh_.get();
}

// --- particles ---

HP_REGISTER(ParticleSystem) {
    type.Field("duration", &ParticleSystem::duration);
    type.Field("looping", &ParticleSystem::looping);
    type.Field("playOnAwake", &ParticleSystem::playOnAwake);
    type.Field("burstCount", &ParticleSystem::burstCount);
    type.Field("emissionRate", &ParticleSystem::emissionRate);
    type.Field("startLifetime", &ParticleSystem::startLifetime);
    type.Field("startSpeed", &ParticleSystem::startSpeed);
    type.Field("startSize", &ParticleSystem::startSize);
    type.Field("spreadAngle", &ParticleSystem::spreadAngle);
    type.Field("gravity", &ParticleSystem::gravity);
    type.Field("startColor", &ParticleSystem::startColor);
    type.Field("endColor", &ParticleSystem::endColor);
    type.Field("maxParticles", &ParticleSystem::maxParticles);
    type.Field("material", &ParticleSystem::material);
    // Calls by the name "Play" or "Stop" reach the WithChildren versions, not the overloads taking
    // flags.
    type.Method("Play", &ParticleSystem::PlayWithChildren);
    type.Method("Stop", &ParticleSystem::StopWithChildren);
}

// Starts this system alone; child systems have their own OnEnable and playOnAwake.
void ParticleSystem::OnEnable() {
    if (playOnAwake) Play(false);
}

// Living particles vanish at once, unlike a plain Stop, so enabling again starts from an empty
// system.
void ParticleSystem::OnDisable() {
    playing_ = false;
    alive_ = 0;
    Unregister();
}

// The check on system_ lets Play call this on every restart without entering the system twice.
void ParticleSystem::Register() {
    if (!system_) RenderSystem::Of(world()).Register(*this);
}

void ParticleSystem::Unregister() {
    if (system_) system_->Unregister(*this);
}

// Children are started even when this system itself is inactive, and with false so that none walks
// its own children again. Restarting keeps particles still alive from the last run; call Clear
// first for an empty start.
void ParticleSystem::Play(bool withChildren) {
    if (withChildren)
        for (ParticleSystem* child : GetComponentsInChildren<ParticleSystem>())
            if (child != this) child->Play(false);
    if (!isActiveAndEnabled()) return;
    // Written back to the public field, so an out-of-range setting reads as the clamped value
    // afterwards.
    maxParticles = std::clamp(maxParticles, 1, 4096);
    if (static_cast<int>(particles_.size()) != maxParticles) {
        particles_.resize(maxParticles);
        // Shrinking drops the surplus: with 100 alive and a new maximum of 40, 40 remain.
        // Otherwise alive_ would index past the array.
        alive_ = std::min(alive_, maxParticles);
    }
    // Xorshift never leaves zero, so the lowest bit is forced on. The seed is set once, and later
    // plays continue the sequence instead of repeating it.
    if (seed_ == 0) seed_ = static_cast<std::uint32_t>(GetInstanceID() * 2654435761u) | 1u;
    playing_ = true;
    time_ = 0.f;
    emitCarry_ = 0.f;
    // Must follow the resize, as Emit does nothing while the array is empty.
    Emit(burstCount);
    Register();
}

// Without clear, only emission ends: Simulate goes on ageing and moving the living particles until
// they expire.
void ParticleSystem::Stop(bool withChildren, bool clear) {
    if (withChildren)
        for (ParticleSystem* child : GetComponentsInChildren<ParticleSystem>(true))
            if (child != this) child->Stop(false, clear);
    playing_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() { alive_ = 0; }

float ParticleSystem::NextRandom() {
    // xorshift32
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and at most
    // 16777215/16777216, never 1.
    return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

// Stops quietly when the array is full: with room for 100 and 95 alive, a burst of 20 adds 5.
// Positions and velocities are in world space, so particles already out do not follow the object
// when it moves or turns.
void ParticleSystem::Emit(int count) {
    if (particles_.empty()) return;
    const Vector3 origin = transform().position();
    const Quaternion rotation = transform().rotation();
    const float spread = glm::radians(std::clamp(spreadAngle, 0.f, 180.f));
    for (int i = 0; i < count && alive_ < static_cast<int>(particles_.size()); ++i) {
        // A direction in the cone around up: uniform over the cap's area.
        const float cosTheta = 1.f - NextRandom() * (1.f - std::cos(spread));
        // Rounding can push the difference slightly below zero, where the square root would be
        // NaN.
        const float sinTheta = std::sqrt(std::max(0.f, 1.f - cosTheta * cosTheta));
        const float phi = NextRandom() * 6.28318530718f;
        const Vector3 local(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
        Particle& p = particles_[alive_++];
        p.position = origin;
        p.velocity = rotation * local * startSpeed;
        p.age = 0.f;
        p.lifetime = std::max(startLifetime, 1e-3f);
        p.size = startSize;
    }
}

void ParticleSystem::Simulate(float dt) {
    const Vector3 fall(0.f, -9.81f * gravity, 0.f);
    for (int i = 0; i < alive_;) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The index stays put, because the particle moved into this slot has not had its step
            // yet.
            p = particles_[--alive_]; // order does not matter; keeps the live ones packed
            continue;
        }
        // Velocity changes before position, so gravity already counts in the first step: from
        // rest, with gravity 1 and dt 0.1, speed becomes -0.981 and the particle drops 0.0981 m.
        p.velocity += fall * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    // Comes after the loop so that a stopped system's particles still live out their time.
    // Emission below also runs after the movement, so new particles begin at the origin with age
    // 0.
    if (!playing_) return;
    time_ += dt;
    if (emissionRate > 0.f) {
        // Carries the fraction between steps. At 25 per second and dt 0.016 each step adds 0.4, so
        // the third reaches 1.2, emits one and keeps 0.2; without the carry nothing would ever
        // come out.
        emitCarry_ += emissionRate * dt;
        const int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        Emit(n);
    }
    // The floor stops a looping system of zero duration from bursting again on a step with dt 0.
    if (time_ >= std::max(duration, 1e-3f)) {
        if (looping) {
            // Restarts from zero, dropping any overshoot, so a cycle lasts a whole number of
            // steps.
            time_ = 0.f;
            Emit(burstCount);
        } else {
            playing_ = false;
        }
    }
}

} // namespace hp
