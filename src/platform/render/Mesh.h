#pragma once
// Meshes: vertex arrays (positions, normals, colours, texture coordinates) and triangle lists split into
// sub-meshes, one per material of the renderer that draws them. The CPU side is the truth; the GL
// backend creates its buffers the first time it draws the mesh and refreshes them when the arrays change.
//
// Winding: the world is left-handed (Y up, +Z forward, +X right), and a triangle faces the side from which
// its corners run clockwise; its normal is cross(b - a, c - a). Every builder below keeps to that.
//
// Dynamic meshes (vision cones, particles, blob shadows) change their vertices at run time: SetVertices
// with the same count overwrites the arrays in place, and the backend rewrites the same GPU buffer.

#include "platform/object/Math.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace hp {

/// Red, green, blue and alpha, each 0..1.
using Color = Vector4;

/// An axis-aligned box.
struct Bounds {
    Vector3 center{0.f};
    Vector3 extents{0.f}; ///< half the size along each axis, 0 or more

    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.f; }
    /// The box around this one after `m` (rotation, scale, translation).
    Bounds Transformed(const Matrix4& m) const;
    void Encapsulate(const Bounds& other);
};

struct SubMesh {
    std::uint32_t indexStart = 0; ///< first index in Mesh::triangles()
    std::uint32_t indexCount = 0; ///< a multiple of 3
};

namespace detail {
struct GpuGarbage;
/// What a backend has made of a mesh. Null backend: the same bookkeeping without buffers.
struct GpuMesh {
    std::uint32_t vao = 0, vbo = 0, ibo = 0;
    std::uint32_t vertexCapacity = 0; ///< vertices the vertex buffer holds
    std::uint32_t indexCapacity = 0;  ///< indices the index buffer holds
    std::uint64_t vertexVersion = 0;  ///< Mesh::vertexVersion() of the last upload
    std::uint64_t indexVersion = 0;
    std::weak_ptr<GpuGarbage> owner; ///< where the buffers go when the mesh dies before the backend
};
} // namespace detail

class Mesh {
public:
    explicit Mesh(std::string meshName = {});
    ~Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;

    std::string name;

    // --- vertex arrays ---
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    /// Empty means white.
    const std::vector<Color>& colors() const { return colors_; }
    /// Empty means (0, 0).
    const std::vector<Vector2>& uv() const { return uv_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    /// Replaces the positions. With the vertex count unchanged nothing is reallocated, here or on the GPU.
    /// A new count drops normals, colours and uvs that no longer match and clamps nothing: indices must be
    /// set again if they point past the new end.
    void SetVertices(std::span<const Vector3> positions);
    void SetNormals(std::span<const Vector3> normals);
    void SetColors(std::span<const Color> colors);
    void SetUVs(std::span<const Vector2> uvs);

    // --- triangles ---
    /// Every sub-mesh's indices, one after the other.
    const std::vector<std::uint32_t>& triangles() const { return indices_; }
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    const SubMesh& GetSubMesh(int index) const { return subMeshes_[index]; }
    /// The indices of sub-mesh `subMesh`; a sub-mesh one past the last is appended.
    void SetTriangles(std::span<const std::uint32_t> indices, int subMesh = 0);
    /// Fewer sub-meshes drop the last ones; more add empty ones.
    void SetSubMeshCount(int count);

    /// Normals from the triangles: each vertex takes the normalised sum of the faces that use it. Builders
    /// that want hard edges give each face its own vertices.
    void RecalculateNormals();
    void RecalculateBounds();
    /// Sets the bounds directly (a dynamic mesh whose live part is known).
    void SetBounds(const Bounds& b) { bounds_ = b; }
    const Bounds& bounds() const { return bounds_; }

    /// Drops every array and sub-mesh (the GPU buffers stay for reuse).
    void Clear();

    /// A hint that the vertices will change often (streamed GPU buffers).
    void MarkDynamic() { dynamic_ = true; }
    bool isDynamic() const { return dynamic_; }

    /// Empty when every index points at a vertex, every sub-mesh is whole triangles inside the index
    /// array and the optional arrays match the vertex count; otherwise what is wrong.
    std::string Validate() const;

    /// Change counters: the backend uploads again when they move.
    std::uint64_t vertexVersion() const { return vertexVersion_; }
    std::uint64_t indexVersion() const { return indexVersion_; }

    detail::GpuMesh& gpu() const { return gpu_; }

private:
    void RebuildIndices();

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Color> colors_;
    std::vector<Vector2> uv_;
    std::vector<std::vector<std::uint32_t>> subIndices_;
    std::vector<std::uint32_t> indices_;
    std::vector<SubMesh> subMeshes_;
    Bounds bounds_;
    bool dynamic_ = false;
    std::uint64_t vertexVersion_ = 1;
    std::uint64_t indexVersion_ = 1;
    mutable detail::GpuMesh gpu_;
};

/// One piece of a combined mesh: a mesh's sub-mesh placed by a matrix.
struct CombineInstance {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    Matrix4 transform{1.f};
};

// --- procedural meshes ---
//
// Every shape sits at the origin in its own space, made of flat-coloured vertices (no colours array:
// the material colours them). Sizes are metres; `segments` counts divisions around the Y axis (3 or more),
// `rings` divisions from pole to pole (2 or more); smaller values are raised to the least.
namespace MeshBuilder {

/// A box centred on the origin, 24 vertices so that each face has its own normal.
std::shared_ptr<Mesh> Box(const Vector3& size);
/// A flat rectangle in the XZ plane facing up, centred on the origin, `segments` cells along each side.
std::shared_ptr<Mesh> Plane(const Vector2& size, int segments = 1);
/// An upright cylinder centred on the origin, with caps.
std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 16);
/// An upright capsule centred on the origin; `height` is the whole length, at least 2 x radius.
std::shared_ptr<Mesh> Capsule(float radius, float height, int segments = 16, int rings = 8);
std::shared_ptr<Mesh> Sphere(float radius, int segments = 16, int rings = 8);
/// An upright cone: base disc of `radius` at y = 0, apex at y = `height`.
std::shared_ptr<Mesh> Cone(float radius, float height, int segments = 16);
/// A flat fan in the XZ plane facing up, opening along +Z: vertex 0 is the origin, then `steps` + 1
/// vertices at `radius` from -angle/2 (towards +X) to +angle/2 (towards -X); ray k's vertex is k + 1 and
/// every ray after the first adds the triangle (0, k + 1, k). The layout vision cones refresh in place.
/// `angleDegrees` 0..360, `steps` 1 or more.
std::shared_ptr<Mesh> Fan(float angleDegrees, float radius, int steps);
/// Walls along a floor-plan outline: each segment of `outline` (points in the XZ plane, x and z) becomes
/// a box `thickness` thick and `height` tall standing on y = 0; `closed` joins the last point to the first.
std::shared_ptr<Mesh> Walls(std::span<const Vector2> outline, float height, float thickness, bool closed);
/// A solid prism: the simple polygon `outline` (XZ, either turning sense) from y = 0 to y = `height`,
/// with top, bottom and sides. A height of 0 gives only the top face (a floor).
std::shared_ptr<Mesh> ExtrudePolygon(std::span<const Vector2> outline, float height);

/// One mesh from several, in the instances' common space (normals turned with them), one sub-mesh.
std::shared_ptr<Mesh> Combine(std::span<const CombineInstance> instances);

} // namespace MeshBuilder

} // namespace hp
