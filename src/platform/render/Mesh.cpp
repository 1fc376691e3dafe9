/*
 * Stores indexed triangle meshes and builds the procedural shapes. A mesh keeps one index list per
 * sub-mesh as its source and flattens them into a single array with a range for each; changes to
 * vertex data or indices raise a version counter. Most shapes go through a Builder, which collects
 * vertices, winds triangles by their normals and hands the result to a Mesh, while Fan and Combine
 * fill one directly. Vertices are set before the other vertex data, and bounds follow only when
 * RecalculateBounds is called. Y is up, and flat outlines lie in the XZ plane.
 */
#include "platform/render/Mesh.h"

#include "platform/render/detail/Backend.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hp {

// --- bounds ---

Bounds Bounds::Transformed(const Matrix4& m) const {
    // The new extents are the absolute matrix applied to the old ones (Arvo's method).
    Bounds out;
    // The centre is a point (w = 1), so it takes the translation; the extents below use only the
    // 3x3 part.
    out.center = Vector3(m * Vector4(center, 1.f));
    // Matrices are indexed column first. The absolute values stop terms from cancelling under
    // rotation: a quarter turn about Y takes extents (1, 2, 3) to (3, 2, 1).
    for (int row = 0; row < 3; ++row)
        out.extents[row] = std::abs(m[0][row]) * extents.x + std::abs(m[1][row]) * extents.y +
                           std::abs(m[2][row]) * extents.z;
    return out;
}

void Bounds::Encapsulate(const Bounds& other) {
    // Both corners are worked out before the centre and extents are overwritten. Along one axis, 0
    // to 2 joined with 4 to 6 gives centre 3 and extent 3.
    const Vector3 lo = glm::min(min(), other.min());
    const Vector3 hi = glm::max(max(), other.max());
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}

// --- mesh ---

Mesh::Mesh(std::string meshName) : name(std::move(meshName)) {
    // A new mesh has one empty sub-mesh. The index lists and the ranges must stay the same length,
    // since RebuildIndices walks them together.
    subIndices_.resize(1);
    subMeshes_.resize(1);
}

// The GPU handles and version counters are left out: with shared handles, both destructors would
// queue the same ones.
Mesh::Mesh(const Mesh& other)
    : name(other.name), vertices_(other.vertices_), normals_(other.normals_), colors_(other.colors_),
      uv_(other.uv_), subIndices_(other.subIndices_), indices_(other.indices_), subMeshes_(other.subMeshes_),
      bounds_(other.bounds_), dynamic_(other.dynamic_) {}

Mesh::~Mesh() {
    if (auto garbage = gpu_.owner.lock()) garbage->Add(gpu_);
}

namespace {
template <class T> void Assign(std::vector<T>& dst, std::span<const T> src) {
    if (dst.size() == src.size())
        std::copy(src.begin(), src.end(), dst.begin()); // in place: no reallocation
    else
        dst.assign(src.begin(), src.end());
}
} // namespace

// A change of size drops normals, colours and uvs that no longer fit, so set vertices first and
// the rest after. Data already of the new length is kept. Indices are not touched, so after
// shrinking they may point past the end until new triangles are set.
void Mesh::SetVertices(std::span<const Vector3> positions) {
    const bool resized = positions.size() != vertices_.size();
    Assign(vertices_, positions);
    if (resized) {
        if (normals_.size() != vertices_.size()) normals_.clear();
        if (colors_.size() != vertices_.size()) colors_.clear();
        if (uv_.size() != vertices_.size()) uv_.clear();
    }
    ++vertexVersion_;
}

// The length is not checked against the vertices, here or in the colour and uv setters; Validate
// reports a mismatch.
void Mesh::SetNormals(std::span<const Vector3> normals) {
    Assign(normals_, normals);
    ++vertexVersion_;
}

void Mesh::SetColors(std::span<const Color> colors) {
    Assign(colors_, colors);
    ++vertexVersion_;
}

void Mesh::SetUVs(std::span<const Vector2> uvs) {
    Assign(uv_, uvs);
    ++vertexVersion_;
}

// A negative sub-mesh is ignored. One past the end grows the list: setting sub-mesh 2 on a new
// mesh leaves 1 there, empty.
void Mesh::SetTriangles(std::span<const std::uint32_t> indices, int subMesh) {
    if (subMesh < 0) return;
    if (subMesh >= subMeshCount()) SetSubMeshCount(subMesh + 1);
    subIndices_[subMesh].assign(indices.begin(), indices.end());
    RebuildIndices();
}

// Shrinking discards the triangles of the sub-meshes cut off. Zero is allowed and leaves no
// sub-meshes.
void Mesh::SetSubMeshCount(int count) {
    count = std::max(count, 0);
    subIndices_.resize(count);
    subMeshes_.resize(count);
    RebuildIndices();
}

// Lays the lists end to end: lists of 6 and 3 indices get the ranges start 0, count 6 and start 6,
// count 3. Every call copies all sub-meshes, whichever one changed.
void Mesh::RebuildIndices() {
    std::size_t total = 0;
    for (const auto& s : subIndices_)
        total += s.size();
    indices_.clear();
    indices_.reserve(total);
    for (std::size_t i = 0; i < subIndices_.size(); ++i) {
        subMeshes_[i].indexStart = static_cast<std::uint32_t>(indices_.size());
        subMeshes_[i].indexCount = static_cast<std::uint32_t>(subIndices_[i].size());
        indices_.insert(indices_.end(), subIndices_[i].begin(), subIndices_[i].end());
    }
    ++indexVersion_;
}

// Sums the face normals at each vertex, then scales to unit length. Vertices that share a position
// but not an index are not joined, so hard edges stay hard. Triples are read across the flat
// array, so each sub-mesh must hold whole triangles or the later ones would be read out of step.
void Mesh::RecalculateNormals() {
    std::vector<Vector3> sum(vertices_.size(), Vector3(0.f));
    for (std::size_t i = 0; i + 2 < indices_.size(); i += 3) {
        const std::uint32_t a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
        if (a >= vertices_.size() || b >= vertices_.size() || c >= vertices_.size()) continue;
        // Left unnormalized on purpose: its length is twice the triangle's area, so large faces
        // weigh more in the sum.
        const Vector3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        sum[a] += n;
        sum[b] += n;
        sum[c] += n;
    }
    for (auto& n : sum)
        n = math::Normalized(n);
    normals_ = std::move(sum);
    ++vertexVersion_;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Starts inside out so that the first vertex sets both corners. The upper one needs -max(), as
    // min() is the smallest positive float.
    Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Vector3& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_.center = (lo + hi) * 0.5f;
    bounds_.extents = (hi - lo) * 0.5f;
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    colors_.clear();
    uv_.clear();
    // Back to the one empty sub-mesh of a new mesh; the name and the dynamic flag are kept.
    subIndices_.assign(1, {});
    subMeshes_.assign(1, {});
    indices_.clear();
    bounds_ = {};
    ++vertexVersion_;
    ++indexVersion_;
}

// Returns the first problem found, or an empty string. Normals, colours and uvs may be absent, but
// if present need one entry per vertex.
std::string Mesh::Validate() const {
    const std::size_t n = vertices_.size();
    if (!normals_.empty() && normals_.size() != n) return "normals do not match the vertex count";
    if (!colors_.empty() && colors_.size() != n) return "colours do not match the vertex count";
    if (!uv_.empty() && uv_.size() != n) return "uvs do not match the vertex count";
    for (std::size_t s = 0; s < subMeshes_.size(); ++s) {
        const SubMesh& sm = subMeshes_[s];
        if (sm.indexCount % 3 != 0) return "sub-mesh " + std::to_string(s) + " is not whole triangles";
        if (sm.indexStart + sm.indexCount > indices_.size())
            return "sub-mesh " + std::to_string(s) + " runs past the indices";
    }
    for (std::uint32_t i : indices_)
        if (i >= n) return "index " + std::to_string(i) + " past the " + std::to_string(n) + " vertices";
    return {};
}

// --- procedural meshes ---

namespace {

/// Collects vertices and triangles; every triangle is wound to face the way its vertex normals point.
struct Builder {
    // Parallel arrays, one entry per vertex; Vertex appends to all three and returns the shared
    // index.
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<std::uint32_t> indices;

    std::uint32_t Vertex(const Vector3& p, const Vector3& n, const Vector2& uv = Vector2(0.f)) {
        positions.push_back(p);
        normals.push_back(n);
        uvs.push_back(uv);
        return static_cast<std::uint32_t>(positions.size() - 1);
    }

    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const Vector3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        // The squared length is four times the squared area, so two legs of 0.0003 at a right
        // angle give 8.1e-15 and are dropped. Such a face has no dependable direction for the test
        // below.
        if (glm::dot(face, face) < 1e-14f) return; // degenerate (a pole of a sphere)
        // Callers may pass corners in either order: if the face points against the sum of its
        // normals, two corners are swapped.
        if (glm::dot(face, normals[a] + normals[b] + normals[c]) < 0.f) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }

    // Split along the diagonal from a to c, so the corners must run around the edge, not across
    // it. Each half is wound on its own.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    /// A flat face with corners in order around it.
    void Face(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& n) {
        // C++ may evaluate these four calls in any order, so the vertices may be stored in any
        // order; each index still reaches its own corner.
        Quad(Vertex(a, n, {0, 0}), Vertex(b, n, {1, 0}), Vertex(c, n, {1, 1}), Vertex(d, n, {0, 1}));
    }

    /// A box from its centre and three half-axes.
    void OrientedBox(const Vector3& centre, const Vector3& ax, const Vector3& ay, const Vector3& az) {
        const Vector3 axes[3] = {ax, ay, az};
        for (int i = 0; i < 3; ++i) {
            // The other two axes follow in a cycle. Every face gets its own four vertices, 24 in
            // all, so that its normal stays flat up to the edges.
            const Vector3 n = axes[i], u = axes[(i + 1) % 3], v = axes[(i + 2) % 3];
            for (float s : {1.f, -1.f}) {
                const Vector3 c = centre + n * s;
                // The order of corners is the same on both sides; Triangle turns it round for the
                // one where it would face inwards.
                Face(c - u - v, c + u - v, c + u + v, c - u + v, math::Normalized(n * s));
            }
        }
    }

    // Vertices go in first, since SetVertices clears other data that does not fit the new count.
    std::shared_ptr<Mesh> Finish(std::string name) {
        auto mesh = std::make_shared<Mesh>(std::move(name));
        mesh->SetVertices(positions);
        mesh->SetNormals(normals);
        mesh->SetUVs(uvs);
        mesh->SetTriangles(indices);
        mesh->RecalculateBounds();
        return mesh;
    }
};

constexpr float kTau = 6.28318530718f;

// The unit direction in the XZ plane: 0 is +X and a quarter turn is +Z.
Vector3 Radial(float angle) { return {std::cos(angle), 0.f, std::sin(angle)}; }

/// A latitude-longitude ball whose upper half is lifted by `lift` and lower half lowered by it (a capsule
/// when lift > 0). The equator row is doubled so that the band between the halves has its own quads.
void Ball(Builder& b, float radius, float lift, int segments, int rings) {
    // An even number puts a row exactly on the equator, where the halves part: 5 rings become 6,
    // with the equator at row 3.
    rings += rings % 2;
    const int half = rings / 2;
    std::vector<std::uint32_t> rows;
    int rowCount = 0;
    for (int j = 0; j <= rings; ++j) {
        for (int copy = 0; copy < ((j == half && lift > 0.f) ? 2 : 1); ++copy) {
            const float phi = kTau * 0.5f * j / rings; // 0 at the top pole
            // The first equator row goes up with the upper half and its copy goes down, leaving a
            // straight band 2 * lift high between them.
            const float offset = (j < half || (j == half && copy == 0)) ? lift : -lift;
            // The last column repeats the first at u = 1, so the texture does not run backwards
            // across the seam.
            for (int i = 0; i <= segments; ++i) {
                const Vector3 n = Radial(kTau * i / segments) * std::sin(phi) + Vector3(0, std::cos(phi), 0);
                // The normal is that of the plain sphere, whatever the lift. Both equator rows get
                // v = 0.5, so the texture does not advance down a capsule's straight band.
                rows.push_back(b.Vertex(n * radius + Vector3(0, offset, 0), n,
                                        {float(i) / segments, 1.f - float(j) / rings}));
            }
            ++rowCount;
        }
    }
    const int stride = segments + 1;
    for (int r = 0; r + 1 < rowCount; ++r)
        for (int i = 0; i < segments; ++i) {
            // Rows are segments + 1 long: with 12 segments, row 2 starts at entry 26. At the top
            // pole a and c coincide, so that half of the quad is dropped.
            const std::uint32_t a = rows[r * stride + i], c = rows[r * stride + i + 1];
            const std::uint32_t d = rows[(r + 1) * stride + i], e = rows[(r + 1) * stride + i + 1];
            b.Quad(a, c, e, d);
        }
}

/// A flat disc at height y facing `up` (1) or down (-1).
void Disc(Builder& b, float radius, float y, float up, int segments) {
    const Vector3 n(0, up, 0);
    // The disc has its own vertices with vertical normals, so its edge against a cylinder's side
    // or a cone's slope stays sharp.
    const std::uint32_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
    std::uint32_t prev = 0;
    for (int i = 0; i <= segments; ++i) {
        const Vector3 r = Radial(kTau * i / segments);
        const std::uint32_t v =
            b.Vertex(r * radius + Vector3(0, y, 0), n, {0.5f + r.x * 0.5f, 0.5f + r.z * 0.5f});
        // The first rim vertex only sets prev; each later one closes a slice with the centre.
        if (i > 0) b.Triangle(centre, prev, v);
        prev = v;
    }
}

/// Twice the signed area of the polygon in the XZ plane, positive when it runs clockwise seen from above
/// (the order in which a fan of its corners faces up).
float SignedArea(std::span<const Vector2> p) {
    // The y of each point is world Z. The square (0,0), (0,1), (1,1), (1,0) sums 0 + 1 + 1 + 0 =
    // 2, twice its area; reversed, it gives -2.
    float area = 0.f;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vector2& a = p[i];
        const Vector2& c = p[(i + 1) % p.size()];
        area += a.y * c.x - a.x * c.y;
    }
    return area;
}

// Positive when o, a, b turn the way a polygon of positive SignedArea runs, zero when they lie on
// a line: (0,0), (0,1), (1,1) gives 1.
float Cross2(const Vector2& o, const Vector2& a, const Vector2& b) {
    return (a.y - o.y) * (b.x - o.x) - (a.x - o.x) * (b.y - o.y);
}

/// Ear clipping of a simple polygon that runs clockwise seen from above; indices into `p`.
std::vector<std::uint32_t> Triangulate(std::span<const Vector2> p) {
    // Corners not yet cut off. Each cut removes one and adds a triangle, so five corners take two
    // cuts and the last three make the third triangle. Fewer than three corners give no triangles.
    std::vector<std::uint32_t> left(p.size()), out;
    for (std::size_t i = 0; i < p.size(); ++i)
        left[i] = static_cast<std::uint32_t>(i);
    std::size_t guard = 0;
    while (left.size() > 3 && guard++ < p.size() * p.size()) {
        bool clipped = false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            const std::uint32_t a = left[(i + left.size() - 1) % left.size()], b = left[i],
                                c = left[(i + 1) % left.size()];
            // Straight corners give 0 and are passed over too, as their triangle would have no
            // area.
            if (Cross2(p[a], p[b], p[c]) <= 0.f) continue; // reflex corner
            bool inside = false;
            for (std::uint32_t k : left) {
                if (k == a || k == b || k == c) continue;
                // A corner on the triangle's edge counts as inside, so an ear that only touches
                // the rest of the outline is not cut yet.
                if (Cross2(p[a], p[b], p[k]) >= 0.f && Cross2(p[b], p[c], p[k]) >= 0.f &&
                    Cross2(p[c], p[a], p[k]) >= 0.f) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            out.insert(out.end(), {a, b, c});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            // The erase has shifted the neighbours, so the search starts again from the first
            // corner.
            break;
        }
        if (!clipped) break; // not a simple polygon: keep what we have
    }
    if (left.size() == 3) out.insert(out.end(), {left[0], left[1], left[2]});
    return out;
}

} // namespace

namespace MeshBuilder {

std::shared_ptr<Mesh> Box(const Vector3& size) {
    Builder b;
    // OrientedBox takes half-axes: a size of 2 runs from -1 to 1 around the origin.
    const Vector3 h = size * 0.5f;
    b.OrientedBox(Vector3(0.f), {h.x, 0, 0}, {0, h.y, 0}, {0, 0, h.z});
    return b.Finish("Box");
}

std::shared_ptr<Mesh> Plane(const Vector2& size, int segments) {
    segments = std::max(segments, 1);
    Builder b;
    const Vector3 n = math::Up;
    for (int z = 0; z <= segments; ++z)
        for (int x = 0; x <= segments; ++x) {
            const float u = float(x) / segments, v = float(z) / segments;
            b.Vertex({(u - 0.5f) * size.x, 0.f, (v - 0.5f) * size.y}, n, {u, v});
        }
    const std::uint32_t stride = segments + 1;
    for (int z = 0; z < segments; ++z)
        for (int x = 0; x < segments; ++x) {
            // Corners are stored row by row along X: with 2 segments a row holds 3, and the cell
            // (1, 1) joins vertices 4, 5, 8 and 7.
            const std::uint32_t a = z * stride + x;
            b.Quad(a, a + 1, a + 1 + stride, a + stride);
        }
    return b.Finish("Plane");
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Builder b;
    const float h = height * 0.5f;
    for (int i = 0; i < segments; ++i) {
        const float a0 = kTau * i / segments, a1 = kTau * (i + 1) / segments;
        const Vector3 r0 = Radial(a0), r1 = Radial(a1);
        const float u0 = float(i) / segments, u1 = float(i + 1) / segments;
        // Neighbouring sides do not share vertices, but their normals at the common edge are
        // equal, so the side shades as round.
        b.Quad(b.Vertex(r0 * radius + Vector3(0, -h, 0), r0, {u0, 0}),
               b.Vertex(r1 * radius + Vector3(0, -h, 0), r1, {u1, 0}),
               b.Vertex(r1 * radius + Vector3(0, h, 0), r1, {u1, 1}),
               b.Vertex(r0 * radius + Vector3(0, h, 0), r0, {u0, 1}));
    }
    Disc(b, radius, h, 1.f, segments);
    Disc(b, radius, -h, -1.f, segments);
    return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> Capsule(float radius, float height, int segments, int rings) {
    Builder b;
    // The height includes both round ends: height 2 with radius 0.5 gives a lift of 0.5. At a
    // height of twice the radius or less the lift is 0 and the shape is a sphere.
    Ball(b, radius, std::max(height * 0.5f - radius, 0.f), std::max(segments, 3), std::max(rings, 2));
    return b.Finish("Capsule");
}

std::shared_ptr<Mesh> Sphere(float radius, int segments, int rings) {
    Builder b;
    Ball(b, radius, 0.f, std::max(segments, 3), std::max(rings, 2));
    return b.Finish("Sphere");
}

// The base lies at y = 0 and the tip at y = height, whereas Cylinder is centred on the origin.
std::shared_ptr<Mesh> Cone(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Builder b;
    const float slant = std::sqrt(radius * radius + height * height);
    for (int i = 0; i < segments; ++i) {
        const float a0 = kTau * i / segments, a1 = kTau * (i + 1) / segments, am = (a0 + a1) * 0.5f;
        // Perpendicular to the slope: radius 3 and height 4 give a slant of 5 and a normal 0.8
        // outwards and 0.6 up.
        auto normal = [&](float a) { return Radial(a) * (height / slant) + Vector3(0, radius / slant, 0); };
        // Each side has its own tip vertex, with the normal of its middle angle, because one
        // shared tip could not point along every side.
        b.Triangle(b.Vertex(Radial(a0) * radius, normal(a0)), b.Vertex(Radial(a1) * radius, normal(a1)),
                   b.Vertex({0, height, 0}, normal(am)));
    }
    Disc(b, radius, 0.f, -1.f, segments);
    return b.Finish("Cone");
}

std::shared_ptr<Mesh> Fan(float angleDegrees, float radius, int steps) {
    steps = std::max(steps, 1);
    angleDegrees = std::clamp(angleDegrees, 0.f, 360.f);
    std::vector<Vector3> positions;
    std::vector<std::uint32_t> indices;
    // The centre plus steps + 1 rim points; rim point k is stored at k + 1.
    positions.reserve(steps + 2);
    positions.push_back(Vector3(0.f));
    for (int k = 0; k <= steps; ++k) {
        // Angle 0 is forward (+Z); negative angles to the right (+X), as the cones count them.
        const float a = glm::radians(-angleDegrees * 0.5f + angleDegrees * k / steps + 90.f);
        positions.push_back({std::cos(a) * radius, 0.f, std::sin(a) * radius});
        // The winding is set by hand here, as no Builder checks it: centre, new rim point,
        // previous one faces up. For 90 degrees in 2 steps the rim lies at 45, 90 and 135 degrees,
        // from right to left.
        if (k > 0) indices.insert(indices.end(), {0u, std::uint32_t(k + 1), std::uint32_t(k)});
    }
    auto mesh = std::make_shared<Mesh>("Fan");
    mesh->SetVertices(positions);
    mesh->SetNormals(std::vector<Vector3>(positions.size(), math::Up));
    mesh->SetUVs(std::vector<Vector2>(positions.size(), Vector2(0.f)));
    mesh->SetTriangles(indices);
    mesh->RecalculateBounds();
    mesh->MarkDynamic();
    return mesh;
}

std::shared_ptr<Mesh> Walls(std::span<const Vector2> outline, float height, float thickness, bool closed) {
    Builder b;
    const std::size_t n = outline.size();
    // A closed outline has one more wall, from the last point back to the first. The test for n >
    // 0 keeps the unsigned n - 1 from wrapping on an empty outline.
    const std::size_t segments = closed ? n : (n > 0 ? n - 1 : 0);
    for (std::size_t i = 0; i < segments && n >= 2; ++i) {
        const Vector2 a = outline[i], c = outline[(i + 1) % n];
        const Vector2 d = c - a;
        const float length = glm::length(d);
        // Repeated points are skipped, since the direction below divides by the length.
        if (length < 1e-5f) continue;
        const Vector3 along = Vector3(d.x, 0, d.y) / length;
        // The wall's direction turned a quarter in the ground plane, which carries the thickness
        // to both sides of the outline.
        const Vector3 across(-along.z, 0, along.x);
        const Vector2 mid = (a + c) * 0.5f;
        // Each wall runs half a thickness past its ends, so corners close.
        b.OrientedBox({mid.x, height * 0.5f, mid.y}, along * (length + thickness) * 0.5f,
                      {0, height * 0.5f, 0}, across * thickness * 0.5f);
    }
    return b.Finish("Walls");
}

std::shared_ptr<Mesh> ExtrudePolygon(std::span<const Vector2> outline, float height) {
    Builder b;
    std::vector<Vector2> p(outline.begin(), outline.end());
    // Triangulate and the side normals below both need a clockwise outline, so the other direction
    // is reversed and callers may pass either.
    if (p.size() >= 3 && SignedArea(p) < 0.f) std::reverse(p.begin(), p.end());
    // Too few corners give an empty mesh, not a null pointer.
    if (p.size() < 3) return b.Finish("Prism");
    const std::vector<std::uint32_t> caps = Triangulate(p);
    // Adds the corners again at height y with their own normal and shifts the shared triangle list
    // by base. Bottom and top use the same list, as Triangle turns each to face its normal. The
    // uvs are the outline's coordinates, one texture per unit.
    auto cap = [&](float y, float up) {
        const std::uint32_t base = static_cast<std::uint32_t>(b.positions.size());
        for (const Vector2& q : p)
            b.Vertex({q.x, y, q.y}, {0, up, 0}, q);
        for (std::size_t i = 0; i + 2 < caps.size(); i += 3)
            b.Triangle(base + caps[i], base + caps[i + 1], base + caps[i + 2]);
    };
    cap(height, 1.f);
    // With no height only the upper cap is made, a flat polygon at y = height.
    if (height > 0.f) {
        cap(0.f, -1.f);
        // For the unit square (0,0), (0,1), (1,1), (1,0) the first edge is d = (0, 1), so its side
        // faces -X, away from the inside.
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Vector2 a = p[i], c = p[(i + 1) % p.size()];
            const Vector2 d = c - a;
            if (glm::length(d) < 1e-6f) continue;
            // Clockwise from above, the outside is on the left of each edge.
            const Vector3 out = math::Normalized(Vector3(-d.y, 0, d.x));
            b.Face({a.x, 0, a.y}, {c.x, 0, c.y}, {c.x, height, c.y}, {a.x, height, a.y}, out);
        }
    }
    return b.Finish("Prism");
}

std::shared_ptr<Mesh> Combine(std::span<const CombineInstance> instances) {
    auto mesh = std::make_shared<Mesh>("Combined");
    std::vector<Vector3> positions, normals;
    std::vector<Color> colors;
    std::vector<Vector2> uvs;
    std::vector<std::uint32_t> indices;
    // If one mesh has colours, all the merged vertices need them, so the meshes without any are
    // filled with white below.
    bool anyColors = false;
    for (const auto& inst : instances)
        anyColors |= inst.mesh && !inst.mesh->colors().empty();

    for (const auto& inst : instances) {
        if (!inst.mesh || inst.subMesh < 0 || inst.subMesh >= inst.mesh->subMeshCount()) continue;
        const Mesh& m = *inst.mesh;
        const SubMesh& sm = m.GetSubMesh(inst.subMesh);
        // The inverse transpose keeps normals perpendicular to the surface under uneven scaling,
        // where the plain matrix would tilt them. The 3x3 part must be invertible.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(inst.transform)));
        // A mirroring transform reverses the winding, so two corners of each triangle are swapped
        // below to keep it facing outwards.
        const bool mirrored = glm::determinant(glm::mat3(inst.transform)) < 0.f;
        // Only the vertices this sub-mesh uses, renumbered.
        std::vector<std::uint32_t> remap(m.vertices().size(), UINT32_MAX);
        for (std::uint32_t k = 0; k < sm.indexCount; ++k) {
            const std::uint32_t src = m.triangles()[sm.indexStart + k];
            if (src >= remap.size()) continue;
            // UINT32_MAX marks a vertex not copied yet. If a sub-mesh uses vertices 7, 9, 7 and
            // 100 are already merged, 7 becomes 100 and 9 becomes 101, and the second 7 reuses
            // 100.
            if (remap[src] == UINT32_MAX) {
                remap[src] = static_cast<std::uint32_t>(positions.size());
                positions.push_back(Vector3(inst.transform * Vector4(m.vertices()[src], 1.f)));
                // A mesh without normals gets straight up in merged space, not turned by the
                // transform.
                normals.push_back(m.normals().empty() ? math::Up
                                                      : math::Normalized(normalMatrix * m.normals()[src]));
                if (anyColors) colors.push_back(m.colors().empty() ? Color(1.f) : m.colors()[src]);
                uvs.push_back(m.uv().empty() ? Vector2(0.f) : m.uv()[src]);
            }
        }
        for (std::uint32_t k = 0; k + 2 < sm.indexCount; k += 3) {
            const std::uint32_t* t = &m.triangles()[sm.indexStart + k];
            // The loop above has numbered every valid vertex, so a triangle that passes this test
            // finds all three.
            if (t[0] >= remap.size() || t[1] >= remap.size() || t[2] >= remap.size()) continue;
            if (mirrored)
                indices.insert(indices.end(), {remap[t[0]], remap[t[2]], remap[t[1]]});
            else
                indices.insert(indices.end(), {remap[t[0]], remap[t[1]], remap[t[2]]});
        }
    }
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    if (anyColors) mesh->SetColors(colors);
    mesh->SetUVs(uvs);
    // Everything lands in one sub-mesh, whichever sub-meshes the pieces came from.
    mesh->SetTriangles(indices);
    mesh->RecalculateBounds();
    return mesh;
}

} // namespace MeshBuilder

} // namespace hp
