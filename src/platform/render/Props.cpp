/*
 * Builds furniture, fittings and garden props in code, as meshes with one sub-mesh per material
 * slot. Build looks the name up in a constant table, sizes a PropMaker and hands it to that row's
 * function, which adds boxes, cylinders and squashed balls to numbered slots. Finish then merges
 * the slots, darkens the colours near the floor and turns the result to its front. The functions
 * work in metres from the centre of the box, with the front towards -Z, so they need no knowledge
 * of the final direction. Variation comes from a hash of small integers, so equal arguments give
 * equal geometry.
 */
#include "platform/render/Props.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace hp {

namespace {

constexpr float kTau = 6.28318530718f;

// --- the builder: parts by material slot, in the prop's own box ---

struct Part {
    // The four vertex arrays run in parallel and Vertex is what grows them. The indices count from
    // this part's own first vertex until Finish shifts them.
    std::vector<Vector3> positions, normals;
    std::vector<Color> colors;
    std::vector<Vector2> uvs;
    std::vector<std::uint32_t> indices;
};

// Collects geometry per slot and turns it into a mesh at the end. Slot numbers index parts_
// without a check, so a prop's function must stay below the slot count its table row gives.
class PropMaker {
public:
    PropMaker(int slots, const Vector3& size) : parts_(static_cast<std::size_t>(slots)), h_(size * 0.5f) {}

    /// Half the prop's size: parts are placed from the centre, -h..h on each axis.
    const Vector3& h() const { return h_; }
    float bottom() const { return -h_.y; }

    /// A box between two corners. Uvs run in metres along each face.
    void Box(int slot, Vector3 a, Vector3 b, const Color& tint = Color(1.f)) {
        // The corners may come in any order, which lets callers mirror a part by multiplying with
        // -1 without sorting the coordinates.
        const Vector3 lo = glm::min(a, b), hi = glm::max(a, b);
        const Vector3 c = (lo + hi) * 0.5f, e = (hi - lo) * 0.5f;
        // A box with no thickness on some axis adds nothing, since its side faces would have no
        // area and a zero axis has no direction to normalise.
        if (e.x <= 0.f || e.y <= 0.f || e.z <= 0.f) return;
        const Vector3 axes[3] = {{e.x, 0, 0}, {0, e.y, 0}, {0, 0, e.z}};
        for (int i = 0; i < 3; ++i) {
            // The axes go round in a cycle, so u and v span the face that n points out of: for i =
            // 1, n is Y, u is Z and v is X. The same corner order serves both signs of s, because
            // Tri settles the winding.
            const Vector3 n = axes[i], u = axes[(i + 1) % 3], v = axes[(i + 2) % 3];
            for (float s : {1.f, -1.f}) {
                const Vector3 f = c + n * s;
                const Vector3 nn = math::Normalized(n * s);
                // u and v are half edges, so the uv lengths are doubled to cover the whole face in
                // metres.
                const float lu = glm::length(u) * 2.f, lv = glm::length(v) * 2.f;
                Quad(slot, f - u - v, f + u - v, f + u + v, f - u + v, nn, lu, lv, tint);
            }
        }
    }

    /// An upright cylinder around (x, z) from y0 to y1, with caps; smooth sides.
    void Cylinder(int slot, float x, float z, float radius, float y0, float y1, int segments,
                  const Color& tint = Color(1.f)) {
        Part& p = parts_[static_cast<std::size_t>(slot)];
        const auto base = static_cast<std::uint32_t>(p.positions.size());
        // The loop makes segments + 1 pairs: the last pair repeats the first position with u at
        // the full circumference. Without it the last strip would run the texture backwards to 0.
        for (int i = 0; i <= segments; ++i) {
            const float a = kTau * i / segments;
            const Vector3 n(std::cos(a), 0.f, std::sin(a));
            for (float y : {y0, y1})
                Vertex(p, Vector3(x, y, z) + n * radius, n, {a * radius, y}, tint);
        }
        for (int i = 0; i < segments; ++i) {
            // Vertices lie in pairs, y0 then y1, so k and k + 1 are one edge of the strip and k +
            // 2 and k + 3 the next. With segments = 8, the strip for i = 7 ends on pair 8, the
            // repeated seam.
            const std::uint32_t k = base + static_cast<std::uint32_t>(i) * 2;
            Tri(p, k, k + 1, k + 3);
            Tri(p, k, k + 3, k + 2);
        }
        for (float y : {y0, y1}) {
            // The caps get their own vertices because they need a vertical normal, while the rim
            // vertices of the side point outwards. Sharing them would round off the edge in the
            // lighting.
            const Vector3 n(0.f, y == y1 ? 1.f : -1.f, 0.f);
            const auto centre = Vertex(p, {x, y, z}, n, {0, 0}, tint);
            for (int i = 0; i < segments; ++i) {
                const float a0 = kTau * i / segments, a1 = kTau * (i + 1) / segments;
                const auto v0 = Vertex(p, {x + std::cos(a0) * radius, y, z + std::sin(a0) * radius}, n,
                                       {std::cos(a0) * radius, std::sin(a0) * radius}, tint);
                const auto v1 = Vertex(p, {x + std::cos(a1) * radius, y, z + std::sin(a1) * radius}, n,
                                       {std::cos(a1) * radius, std::sin(a1) * radius}, tint);
                Tri(p, centre, v0, v1);
            }
        }
    }

    /// A squashed low-poly ball (tree crowns, hedges, plants), smooth normals.
    void Blob(int slot, const Vector3& centre, const Vector3& radii, int segments, int rings,
              const Color& tint = Color(1.f)) {
        Part& p = parts_[static_cast<std::size_t>(slot)];
        const auto base = static_cast<std::uint32_t>(p.positions.size());
        for (int j = 0; j <= rings; ++j) {
            // phi goes from 0 at the top to half a turn at the bottom. The whole first ring falls
            // on one point, and Tri drops the empty triangles this gives.
            const float phi = kTau * 0.5f * j / rings;
            for (int i = 0; i <= segments; ++i) {
                const float a = kTau * i / segments;
                const Vector3 unit(std::cos(a) * std::sin(phi), std::cos(phi), std::sin(a) * std::sin(phi));
                // Dividing by the radii gives the true normal of a stretched ball; the plain unit
                // direction would be right only for equal radii. With radii (2, 1, 2) the normal
                // leans more towards Y than the direction from the centre does. All three radii
                // must be non-zero.
                Vertex(p, centre + unit * radii, math::Normalized(unit / radii),
                       {a * radii.x, phi * radii.y}, tint);
            }
        }
        // One more than segments, because each ring repeats its first vertex at the seam as the
        // cylinder does.
        const int stride = segments + 1;
        for (int j = 0; j < rings; ++j)
            for (int i = 0; i < segments; ++i) {
                const std::uint32_t a = base + static_cast<std::uint32_t>(j * stride + i);
                const std::uint32_t b = a + 1, c = a + static_cast<std::uint32_t>(stride), d = c + 1;
                Tri(p, a, b, d);
                Tri(p, a, d, c);
            }
    }

    /// The mesh: ambient occlusion baked into the colours, turned to face `front`.
    std::shared_ptr<Mesh> Finish(std::string name, PropFront front) {
        auto mesh = std::make_shared<Mesh>(std::move(name));
        std::vector<Vector3> positions, normals;
        std::vector<Color> colors;
        std::vector<Vector2> uvs;
        std::vector<std::vector<std::uint32_t>> subs;
        for (Part& p : parts_) {
            // Indices in a part start at 0, so they are moved past the vertices of the earlier
            // slots: if slot 0 holds 24 vertices, index 5 of slot 1 becomes 29.
            const auto offset = static_cast<std::uint32_t>(positions.size());
            for (std::size_t k = 0; k < p.positions.size(); ++k) {
                const Vector3 pos = p.positions[k], n = p.normals[k];
                // Light reaches less of what is near the floor, and less of what faces down.
                const float lift = std::clamp((pos.y - bottom()) / 0.6f, 0.f, 1.f);
                // A smooth step from 0.62 at the bottom of the box to 1 at 0.6 m and above; at 0.3
                // m lift is 0.5 and the factor 0.81. The distance is absolute, so a low prop stays
                // partly dark up to its top.
                float ao = 0.62f + 0.38f * lift * lift * (3.f - 2.f * lift);
                // This multiplies with the height factor, so an underside on the floor ends at
                // 0.62 x 0.78, about 0.48.
                if (n.y < -0.5f) ao *= 0.78f;
                // Turning after the triangles were wound is fine because Turn is a pure rotation;
                // a mirror would make them face inwards.
                positions.push_back(Turn(pos, front));
                normals.push_back(Turn(n, front));
                // Alpha is passed on as it is; only red, green and blue are darkened.
                colors.push_back(Color(Vector3(p.colors[k]) * ao, p.colors[k].a));
                uvs.push_back(p.uvs[k]);
            }
            std::vector<std::uint32_t> idx;
            idx.reserve(p.indices.size());
            for (std::uint32_t i : p.indices)
                idx.push_back(i + offset);
            // A slot without geometry still takes its place in the list, so that sub-mesh numbers
            // stay equal to slot numbers.
            subs.push_back(std::move(idx));
        }
        // The positions go first: a changed vertex count drops the other arrays that no longer
        // match it. The sub-meshes follow in rising order, since SetTriangles appends just the one
        // past the last.
        mesh->SetVertices(positions);
        mesh->SetNormals(normals);
        mesh->SetColors(colors);
        mesh->SetUVs(uvs);
        for (std::size_t s = 0; s < subs.size(); ++s)
            mesh->SetTriangles(subs[s], static_cast<int>(s));
        // Measured from the vertices and not taken from the requested size, because some props
        // reach outside their box, such as the monitor of ComputerDesk or the sill of Window.
        mesh->RecalculateBounds();
        return mesh;
    }

private:
    // Rotates about Y by 0, 180 or 90 degrees either way, so that -Z lands on the front asked for:
    // (0, 0, -1) becomes (-1, 0, 0) for NegX and (1, 0, 0) for PosX. Positions and normals both go
    // through here and must stay in step.
    static Vector3 Turn(const Vector3& v, PropFront front) {
        switch (front) {
        case PropFront::NegZ: return v;
        case PropFront::PosZ: return {-v.x, v.y, -v.z};
        case PropFront::NegX: return {v.z, v.y, -v.x};
        case PropFront::PosX: return {-v.z, v.y, v.x};
        }
        return v;
    }

    // Returns the new vertex's index within its part, which is what Tri expects. Adding to all
    // four arrays together keeps them equally long, as Finish relies on when it walks them with
    // one counter.
    static std::uint32_t Vertex(Part& p, const Vector3& pos, const Vector3& n, const Vector2& uv,
                                const Color& tint) {
        p.positions.push_back(pos);
        p.normals.push_back(n);
        p.colors.push_back(tint);
        p.uvs.push_back(uv);
        return static_cast<std::uint32_t>(p.positions.size() - 1);
    }

    /// A triangle wound to face the way its normals point (clockwise seen from the front).
    static void Tri(Part& p, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const Vector3 face = glm::cross(p.positions[b] - p.positions[a], p.positions[c] - p.positions[a]);
        // The cross product's length is twice the area, so this drops triangles below about 5e-8
        // square metres, whose facing could not be told reliably.
        if (glm::dot(face, face) < 1e-14f) return;
        // Callers may pass corners in either order: if the face points against the sum of its
        // three normals, two corners are swapped. This makes the normals decide the visible side,
        // so a wrong normal would also turn the triangle away.
        if (glm::dot(face, p.normals[a] + p.normals[b] + p.normals[c]) < 0.f) std::swap(b, c);
        p.indices.insert(p.indices.end(), {a, b, c});
    }

    // The corners must go round the edge in order, a to d, since the quad is split along a-c. The
    // four vertices belong to this face alone, which keeps the edges hard.
    void Quad(int slot, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& n,
              float lu, float lv, const Color& tint) {
        Part& p = parts_[static_cast<std::size_t>(slot)];
        const auto i0 = Vertex(p, a, n, {0, 0}, tint), i1 = Vertex(p, b, n, {lu, 0}, tint);
        const auto i2 = Vertex(p, c, n, {lu, lv}, tint), i3 = Vertex(p, d, n, {0, lv}, tint);
        Tri(p, i0, i1, i2);
        Tri(p, i0, i2, i3);
    }

    std::vector<Part> parts_;
    Vector3 h_;
};

/// 0..1 from a small integer, the same in every run.
float Jitter(int k) {
    // Unsigned arithmetic wraps by definition, so every k is accepted, negative ones included. An
    // input of 0 stays 0 through all the steps.
    std::uint32_t x = static_cast<std::uint32_t>(k) * 2654435761U;
    x ^= x >> 13;
    x *= 0x5bd1e995U;
    x ^= x >> 15;
    // The low 16 bits give 65536 possible values, with both 0 and 1 included.
    return static_cast<float>(x & 0xffff) / 65535.f;
}

const Color kShade(0.35f, 0.35f, 0.38f, 1.f); ///< slits, gaps and holes

// --- the props; each builds inside m.h(), front towards -Z ---

/// A top and four legs; `inset` keeps the legs in from the edges.
void TopAndLegs(PropMaker& m, int topSlot, int legSlot, float top, float leg, float inset) {
    const Vector3 h = m.h();
    m.Box(topSlot, {-h.x, h.y - top, -h.z}, {h.x, h.y, h.z});
    for (float sx : {-1.f, 1.f})
        for (float sz : {-1.f, 1.f}) {
            // The inset is measured to the leg's outer face and half the leg is added to reach its
            // centre. For Table, with both at 0.06, the centres lie 0.09 m in from the edges.
            const float x = sx * (h.x - inset - leg * 0.5f), z = sz * (h.z - inset - leg * 0.5f);
            m.Box(legSlot, {x - leg * 0.5f, -h.y, z - leg * 0.5f}, {x + leg * 0.5f, h.y - top, z + leg * 0.5f});
        }
}

void Desk(PropMaker& m) {
    const Vector3 h = m.h();
    TopAndLegs(m, 0, 1, 0.04f, 0.035f, 0.03f);
    // The book rack under the top, open towards the sitter.
    m.Box(1, {-h.x + 0.06f, h.y - 0.2f, -h.z + 0.12f}, {h.x - 0.06f, h.y - 0.18f, h.z - 0.05f});
    // The front is -Z, so this strip near +Z closes the far end of the rack. It goes up to the
    // underside of the 0.04 m top.
    m.Box(1, {-h.x + 0.06f, h.y - 0.2f, h.z - 0.07f}, {h.x - 0.06f, h.y - 0.04f, h.z - 0.05f});
}

void Chair(PropMaker& m) {
    const Vector3 h = m.h();
    // The seat stays 0.45 m above the floor whatever the size; a taller chair just gets a higher
    // back.
    const float seat = -h.y + 0.45f;
    m.Box(0, {-h.x, seat - 0.03f, -h.z}, {h.x, seat, h.z});
    m.Box(0, {-h.x + 0.02f, seat + 0.18f, h.z - 0.05f}, {h.x - 0.02f, h.y, h.z - 0.02f});
    for (float sx : {-1.f, 1.f})
        for (float sz : {-1.f, 1.f}) {
            const float x = sx * (h.x - 0.03f), z = sz * (h.z - 0.03f);
            // The legs at +Z go on upwards as posts that hold the backrest, while the front pair
            // stops under the seat.
            const float top = sz > 0.f ? h.y - 0.02f : seat - 0.03f;
            m.Box(1, {x - 0.015f, -h.y, z - 0.015f}, {x + 0.015f, top, z + 0.015f});
        }
}

void TeacherDesk(PropMaker& m) {
    const Vector3 h = m.h();
    m.Box(0, {-h.x, h.y - 0.05f, -h.z}, {h.x, h.y, h.z});
    // A drawer pedestal on each side and a panel at the back, open where the teacher sits.
    for (float sx : {-1.f, 1.f}) {
        // On the left x0 is the smaller value and on the right the larger. The 0.17 m insets of
        // the handles below depend on the sorted order, hence the min and max there.
        const float x0 = sx * (h.x - 0.02f), x1 = sx * (h.x - 0.5f);
        m.Box(0, {std::min(x0, x1), -h.y, -h.z + 0.02f}, {std::max(x0, x1), h.y - 0.05f, h.z - 0.02f});
        for (int d = 0; d < 3; ++d) {
            // The handles sit 0.2, 0.42 and 0.64 m below the top, so they need a desk taller than
            // that.
            const float y = h.y - 0.2f - d * 0.22f;
            m.Box(1, {std::min(x0, x1) + 0.17f, y - 0.015f, -h.z - 0.01f},
                  {std::max(x0, x1) - 0.17f, y + 0.015f, -h.z + 0.03f});
        }
    }
    m.Box(0, {-h.x + 0.5f, -h.y + 0.15f, h.z - 0.04f}, {h.x - 0.5f, h.y - 0.05f, h.z - 0.01f});
}

void Blackboard(PropMaker& m) {
    const Vector3 h = m.h();
    m.Box(0, {-h.x + 0.05f, -h.y + 0.05f, -h.z}, {h.x - 0.05f, h.y - 0.05f, h.z});
    m.Box(1, {-h.x, h.y - 0.05f, -h.z - 0.01f}, {h.x, h.y, h.z});
    m.Box(1, {-h.x, -h.y, -h.z - 0.01f}, {h.x, -h.y + 0.05f, h.z});
    m.Box(1, {-h.x, -h.y, -h.z - 0.01f}, {-h.x + 0.05f, h.y, h.z});
    m.Box(1, {h.x - 0.05f, -h.y, -h.z - 0.01f}, {h.x, h.y, h.z});
    // The ledge stands 0.08 m out from the front and therefore outside the nominal box.
    m.Box(1, {-h.x + 0.1f, -h.y + 0.03f, -h.z - 0.08f}, {h.x - 0.1f, -h.y + 0.06f, -h.z});
}

void Locker(PropMaker& m) {
    const Vector3 h = m.h();
    // The body begins 0.02 m behind the front of the box, leaving exactly the thickness of the
    // door added below.
    m.Box(0, {-h.x, -h.y + 0.08f, -h.z + 0.02f}, {h.x, h.y, h.z});
    m.Box(1, {-h.x + 0.02f, -h.y, -h.z + 0.04f}, {h.x - 0.02f, -h.y + 0.08f, h.z - 0.02f}, kShade);
    // The door, proud of the body by a finger, with its vents and handle.
    const float w = h.x - 0.03f;
    m.Box(0, {-w, -h.y + 0.1f, -h.z}, {w, h.y - 0.03f, -h.z + 0.02f});
    for (int v = 0; v < 5; ++v) {
        // Five slits of 0.024 m at a spacing of 0.045 m. They stand 4 mm proud of the door,
        // because surfaces in the same plane would flicker against each other.
        const float y = h.y - 0.12f - v * 0.045f;
        m.Box(1, {-w * 0.6f, y - 0.012f, -h.z - 0.004f}, {w * 0.6f, y + 0.012f, -h.z + 0.01f}, kShade);
    }
    const float hx = w - 0.07f;
    m.Box(1, {hx - 0.015f, -0.05f, -h.z - 0.03f}, {hx + 0.015f, 0.09f, -h.z});
}

void Bookshelf(PropMaker& m) {
    const Vector3 h = m.h();
    const float t = 0.03f;
    m.Box(0, {-h.x, -h.y, -h.z}, {-h.x + t, h.y, h.z});
    m.Box(0, {h.x - t, -h.y, -h.z}, {h.x, h.y, h.z});
    m.Box(0, {-h.x, -h.y, h.z - t}, {h.x, h.y, h.z});
    // The number of compartments, each at least about 0.4 m high unless the minimum of 2 applies:
    // a height of 1.8 m gives 4.5, cut to 4.
    const int shelves = std::max(2, static_cast<int>(h.y * 2.f / 0.4f));
    // One board thickness is taken off first so that the topmost board ends level with the box. At
    // 1.8 m the step is 1.77 / 4 = 0.4425 m, with five boards for four compartments.
    const float step = (h.y * 2.f - t) / shelves;
    int k = 0;
    for (int s = 0; s <= shelves; ++s) {
        const float y = -h.y + s * step;
        m.Box(0, {-h.x + t, y, -h.z}, {h.x - t, y + t, h.z - t});
        // The extra round exists for the top board, which carries no books.
        if (s == shelves) break;
        // A row of books of varied widths, heights and colours.
        float x = -h.x + t + 0.01f;
        while (x < h.x - t - 0.06f) {
            // k counts books across all shelves, and the added offsets draw further values from
            // the same sequence for height, colour and gaps.
            const float w = 0.03f + Jitter(k) * 0.04f;
            // Books are 0.2 to 0.32 m tall, but leave at least 0.02 m free below the next board.
            const float tall = std::min(step - t - 0.02f, 0.2f + Jitter(k + 7) * 0.12f);
            const float hue = Jitter(k + 3);
            const Color tint = hue < 0.25f   ? Color(0.75f, 0.25f, 0.22f, 1.f)
                               : hue < 0.5f  ? Color(0.25f, 0.4f, 0.7f, 1.f)
                               : hue < 0.75f ? Color(0.3f, 0.6f, 0.35f, 1.f)
                                             : Color(0.9f, 0.78f, 0.45f, 1.f);
            // About one book in eight is left out. x and k still advance, so the place remains as
            // a gap in the row.
            if (Jitter(k + 11) > 0.12f)
                m.Box(1, {x, y + t, -h.z + 0.04f}, {std::min(x + w, h.x - t - 0.005f), y + t + tall, h.z - t - 0.02f},
                      tint);
            x += w + 0.004f;
            ++k;
        }
    }
}

void Table(PropMaker& m) { TopAndLegs(m, 0, 1, 0.05f, 0.06f, 0.06f); }

void ComputerDesk(PropMaker& m) {
    const Vector3 h = m.h();
    const float top = h.y - 0.04f;
    // The desk's own legs stay inside, under a top that ends at the box.
    m.Box(0, {-h.x, top, -h.z}, {h.x, top + 0.04f, h.z});
    // Each side is one slab running nearly from front to back, not a pair of legs.
    for (float sx : {-1.f, 1.f})
        m.Box(0, {sx * (h.x - 0.05f) - 0.02f, -h.y, -h.z + 0.05f}, {sx * (h.x - 0.05f) + 0.02f, top, h.z - 0.05f});
    // A monitor well back on the top (it shows above the box: visual only), a keyboard at the front.
    const float y = top + 0.04f;
    m.Box(1, {-0.08f, y, h.z - 0.22f}, {0.08f, y + 0.02f, h.z - 0.1f});
    m.Box(1, {-0.025f, y, h.z - 0.17f}, {0.025f, y + 0.18f, h.z - 0.13f});
    m.Box(1, {-0.26f, y + 0.12f, h.z - 0.19f}, {0.26f, y + 0.44f, h.z - 0.15f});
    // The screen is a separate slot with its own material. It lies 5 mm in front of the casing,
    // which shows as a 0.02 m border all round.
    m.Box(2, {-0.24f, y + 0.14f, h.z - 0.195f}, {0.24f, y + 0.42f, h.z - 0.19f});
    m.Box(1, {-0.22f, y, -h.z + 0.08f}, {0.22f, y + 0.02f, -h.z + 0.24f}, Color(0.75f, 0.75f, 0.78f, 1.f));
}

void Counter(PropMaker& m) {
    const Vector3 h = m.h();
    m.Box(0, {-h.x + 0.02f, -h.y + 0.08f, -h.z + 0.04f}, {h.x, h.y - 0.04f, h.z});
    m.Box(1, {-h.x + 0.06f, -h.y, -h.z + 0.08f}, {h.x, -h.y + 0.08f, h.z}, kShade);
    m.Box(1, {-h.x, h.y - 0.04f, -h.z}, {h.x, h.y, h.z});
    // Cupboard doors along the front, and a hob every metre on the top.
    const int doors = std::max(1, static_cast<int>(h.x * 2.f / 0.6f));
    const float dw = h.x * 2.f / doors;
    for (int d = 0; d < doors; ++d) {
        const float x0 = -h.x + d * dw + 0.015f, x1 = x0 + dw - 0.03f;
        m.Box(0, {x0, -h.y + 0.1f, -h.z}, {x1, h.y - 0.08f, -h.z + 0.04f});
        m.Box(1, {x1 - 0.06f, h.y - 0.2f, -h.z - 0.02f}, {x1 - 0.04f, h.y - 0.12f, -h.z});
    }
    const int hobs = std::max(1, static_cast<int>(h.x * 2.f));
    for (int k = 0; k < hobs; ++k) {
        // Each pair is centred in an equal share of the width: 2.5 m gives two shares of 1.25 m,
        // with centres at -0.625 and 0.625.
        const float x = -h.x + (k + 0.5f) * (h.x * 2.f / hobs);
        // The spacing shrinks on counters less than 0.6 m deep: at 0.4 m deep, h.z is 0.2 and the
        // offset falls from 0.12 to 0.08.
        for (float dz : {-0.12f, 0.12f})
            m.Cylinder(1, x, dz * std::min(1.f, h.z / 0.3f), 0.07f, h.y, h.y + 0.012f, 12, kShade);
    }
}

void Sink(PropMaker& m) {
    const Vector3 h = m.h();
    m.Box(0, {-h.x, -h.y + 0.06f, -h.z + 0.02f}, {h.x, h.y - 0.12f, h.z});
    // The basin's rim around a dark bowl, the tap at the back.
    m.Box(0, {-h.x, h.y - 0.12f, -h.z}, {h.x, h.y - 0.02f, h.z});
    m.Box(0, {-h.x, h.y - 0.02f, -h.z}, {h.x, h.y, -h.z + 0.06f});
    // The rear strip is 0.14 m wide against 0.06 m for the others, to give the tap room to stand.
    m.Box(0, {-h.x, h.y - 0.02f, h.z - 0.14f}, {h.x, h.y, h.z});
    m.Box(0, {-h.x, h.y - 0.02f, -h.z}, {-h.x + 0.06f, h.y, h.z});
    m.Box(0, {h.x - 0.06f, h.y - 0.02f, -h.z}, {h.x, h.y, h.z});
    m.Box(1, {-h.x + 0.06f, h.y - 0.06f, -h.z + 0.06f}, {h.x - 0.06f, h.y - 0.02f, h.z - 0.14f}, kShade);
    m.Cylinder(1, 0.f, h.z - 0.08f, 0.02f, h.y, h.y + 0.02f, 10);
    // The spout reaches 0.06 m past the inner edge of the rear strip, so that it ends over the
    // bowl.
    m.Box(1, {-0.015f, h.y - 0.01f, h.z - 0.2f}, {0.015f, h.y + 0.015f, h.z - 0.06f});
    m.Box(1, {-h.x + 0.02f, -h.y, -h.z + 0.06f}, {h.x - 0.02f, -h.y + 0.06f, h.z - 0.02f}, kShade);
}

void Partition(PropMaker& m) {
    const Vector3 h = m.h();
    m.Box(0, {-h.x, -h.y + 0.15f, -h.z}, {h.x, h.y, h.z});
    // Feet under the panel at each end, and one in the middle of a long one.
    const bool alongX = h.x > h.z;
    const float len = alongX ? h.x : h.z;
    // All three feet are placed whatever the length, the outer two at 90 percent of the half
    // length. They end 0.16 m up, 0.01 m inside the panel, so no gap shows.
    for (float f : {-0.9f, 0.f, 0.9f}) {
        const float a = f * len;
        const Vector3 c = alongX ? Vector3(a, 0, 0) : Vector3(0, 0, a);
        m.Box(1, Vector3(c.x - 0.025f, -h.y, c.z - 0.025f), Vector3(c.x + 0.025f, -h.y + 0.16f, c.z + 0.025f));
    }
}

void GardenBed(PropMaker& m) {
    const Vector3 h = m.h();
    const float t = 0.06f;
    m.Box(0, {-h.x, -h.y, -h.z}, {h.x, h.y, -h.z + t});
    m.Box(0, {-h.x, -h.y, h.z - t}, {h.x, h.y, h.z});
    m.Box(0, {-h.x, -h.y, -h.z + t}, {-h.x + t, h.y, h.z - t});
    m.Box(0, {h.x - t, -h.y, -h.z + t}, {h.x, h.y, h.z - t});
    m.Box(0, {-h.x + t, -h.y, -h.z + t}, {h.x - t, h.y - 0.06f, h.z - t}, Color(0.42f, 0.3f, 0.2f, 1.f));
    // Rows of small plants, some in flower.
    int k = 0;
    // Plants stand on a grid of 0.3 by 0.35 m, 0.25 m in from the box. k goes on from row to row,
    // so the rows do not repeat each other.
    for (float z = -h.z + 0.25f; z < h.z - 0.15f; z += 0.35f)
        for (float x = -h.x + 0.25f; x < h.x - 0.15f; x += 0.3f, ++k) {
            const float r = 0.09f + Jitter(k) * 0.05f;
            const Color tint = Jitter(k + 5) > 0.7f ? Color(1.f, 0.7f, 0.85f, 1.f) : Color(1.f);
            // The lowest point is h.y - 0.04 - 0.4 r. Even the smallest r of 0.09 puts it at h.y -
            // 0.076, below the soil at h.y - 0.06, so no plant hovers.
            m.Blob(1, {x, h.y - 0.04f + r * 0.5f, z}, {r, r * 0.9f, r}, 6, 4, tint);
        }
}

void Bench(PropMaker& m) {
    const Vector3 h = m.h();
    const float seat = h.y - 0.04f;
    for (int s = 0; s < 3; ++s) {
        // The depth less 0.08 m is divided among three slats, each trimmed by 0.01 m on both
        // sides: a 0.44 m bench has 0.1 m slats with 0.02 m gaps.
        const float z0 = -h.z + 0.04f + s * (h.z * 2.f - 0.08f) / 3.f;
        m.Box(0, {-h.x, seat, z0 + 0.01f}, {h.x, h.y, z0 + (h.z * 2.f - 0.08f) / 3.f - 0.01f});
    }
    for (float sx : {-1.f, 1.f}) {
        const float x = sx * (h.x - 0.2f);
        m.Box(1, {x - 0.03f, -h.y, -h.z + 0.04f}, {x + 0.03f, seat, -h.z + 0.1f});
        m.Box(1, {x - 0.03f, -h.y, h.z - 0.1f}, {x + 0.03f, seat, h.z - 0.04f});
        m.Box(1, {x - 0.03f, seat - 0.06f, -h.z + 0.04f}, {x + 0.03f, seat, h.z - 0.04f});
    }
}

void Tree(PropMaker& m) {
    const Vector3 h = m.h();
    // The smaller half width sets the crown, so it stays about as wide as deep in an oblong box.
    const float r = std::min(h.x, h.z);
    // The bare trunk takes 45 percent of the height, 1.8 m of a 4 m tree. The cylinder goes on by
    // 0.3 r into the crown to hide its end.
    const float trunkTop = -h.y + h.y * 2.f * 0.45f;
    m.Cylinder(0, 0.f, 0.f, r * 0.12f, -h.y, trunkTop + r * 0.3f, 8);
    m.Blob(1, {0.f, trunkTop + (h.y - trunkTop) * 0.45f, 0.f}, {r * 0.95f, (h.y - trunkTop) * 0.5f, r * 0.95f}, 9, 6);
    // Centre at 70 percent of the crown's height plus a radius of 30 percent: this ball just
    // touches the top of the box.
    m.Blob(1, {r * 0.3f, trunkTop + (h.y - trunkTop) * 0.7f, -r * 0.2f}, {r * 0.6f, (h.y - trunkTop) * 0.3f, r * 0.6f},
           8, 5, Color(1.08f, 1.1f, 1.f, 1.f));
    m.Blob(1, {-r * 0.35f, trunkTop + (h.y - trunkTop) * 0.35f, r * 0.25f},
           {r * 0.55f, (h.y - trunkTop) * 0.3f, r * 0.55f}, 8, 5, Color(0.9f, 0.92f, 0.9f, 1.f));
}

void Hedge(PropMaker& m) {
    const Vector3 h = m.h();
    m.Box(0, {-h.x, -h.y, -h.z}, {h.x, h.y - 0.12f, h.z});
    // A soft top of overlapping blobs.
    const bool alongX = h.x >= h.z;
    const float len = alongX ? h.x : h.z, wide = alongX ? h.z : h.x;
    int k = 0;
    // Balls 1.2 x wide apart with a radius of 0.95 x wide overlap and leave no gaps. Since len is
    // at least wide, at least one fits, and the small margin keeps rounding from losing the last.
    for (float a = -len + wide * 0.8f; a <= len - wide * 0.8f + 1e-3f; a += wide * 1.2f, ++k) {
        const Vector3 c = alongX ? Vector3(a, h.y - 0.2f, 0.f) : Vector3(0.f, h.y - 0.2f, a);
        m.Blob(0, c, {wide * 0.95f, 0.2f, wide * 0.95f}, 8, 4, Color(0.95f + Jitter(k) * 0.1f));
    }
}

void Fence(PropMaker& m) {
    const Vector3 h = m.h();
    const bool alongX = h.x >= h.z;
    const float len = alongX ? h.x : h.z;
    // An upright bar with half width w at distance a along the fence, whichever axis that is.
    auto at = [&](float a, float y0, float y1, float w) {
        const Vector3 c = alongX ? Vector3(a, 0, 0) : Vector3(0, 0, a);
        m.Box(0, {c.x - w, y0, c.z - w}, {c.x + w, y1, c.z + w});
    };
    // Posts come every 2 m from one end. The clamp pulls an end post in by its half width: a 4 m
    // fence has them at -1.96, 0 and 1.96.
    for (float a = -len; a <= len + 1e-3f; a += 2.f) at(std::clamp(a, -len + 0.04f, len - 0.04f), -h.y, h.y, 0.04f);
    for (float a = -len + 0.12f; a < len - 0.06f; a += 0.12f) at(a, -h.y + 0.05f, h.y - 0.05f, 0.012f);
    for (float y : {-h.y + 0.12f, h.y - 0.12f}) {
        if (alongX) m.Box(0, {-len, y - 0.02f, -0.02f}, {len, y + 0.02f, 0.02f});
        else m.Box(0, {-0.02f, y - 0.02f, -len}, {0.02f, y + 0.02f, len});
    }
}

void Window(PropMaker& m) {
    const Vector3 h = m.h();
    const float f = 0.06f;
    // The frame and its middle bars, the glass between, a sill under it on both sides.
    m.Box(0, {-h.x, h.y - f, -h.z + 0.03f}, {h.x, h.y, h.z - 0.03f});
    m.Box(0, {-h.x, -h.y + 0.05f, -h.z + 0.03f}, {h.x, -h.y + 0.05f + f, h.z - 0.03f});
    m.Box(0, {-h.x, -h.y + 0.05f, -h.z + 0.03f}, {-h.x + f, h.y, h.z - 0.03f});
    m.Box(0, {h.x - f, -h.y + 0.05f, -h.z + 0.03f}, {h.x, h.y, h.z - 0.03f});
    m.Box(0, {-0.02f, -h.y + 0.05f, -h.z + 0.03f}, {0.02f, h.y, h.z - 0.03f});
    m.Box(0, {-h.x, -0.02f, -h.z + 0.03f}, {h.x, 0.02f, h.z - 0.03f});
    // The pane is 0.01 m thinner than the frame on each face, so the frame and the middle bars
    // stand out from it.
    m.Box(1, {-h.x + f, -h.y + 0.05f + f, -h.z + 0.04f}, {h.x - f, h.y - f, h.z - 0.04f});
    m.Box(0, {-h.x - 0.05f, -h.y, -h.z}, {h.x + 0.05f, -h.y + 0.05f, h.z});
}

void DoorLeaf(PropMaker& m) {
    const Vector3 h = m.h();
    m.Box(0, {-h.x, -h.y, -h.z * 0.6f}, {h.x, h.y, h.z * 0.6f});
    // Raised panels on both faces and a handle at both ends of each face, so that a leaf hung from either
    // side has one at its free edge. One material: a door moves, so each part would be a draw of its own.
    for (float s : {-1.f, 1.f}) {
        // The lower panel starts below the middle and the upper at 0.1, and the sign of y0 picks
        // the height. For h.y = 1.05 they run from -0.9 to -0.1 and from 0.1 to 0.85, leaving a
        // plain band for the handles.
        for (float y0 : {-h.y + 0.15f, 0.1f}) {
            const float y1 = y0 + (y0 < 0.f ? h.y - 0.25f : h.y - 0.3f);
            m.Box(0, {-h.x + 0.1f, y0, s * h.z * 0.6f}, {h.x - 0.1f, y1, s * h.z});
        }
        const Color metal(0.45f, 0.45f, 0.48f, 1.f);
        m.Box(0, {h.x - 0.14f, -0.03f, s * h.z}, {h.x - 0.04f, 0.0f, s * (h.z + 0.05f)}, metal);
        m.Box(0, {-h.x + 0.04f, -0.03f, s * h.z}, {-h.x + 0.14f, 0.0f, s * (h.z + 0.05f)}, metal);
    }
}

void DoorFrame(PropMaker& m) {
    const Vector3 h = m.h();
    // There is no sill, so the opening is 0.16 m narrower and 0.08 m lower than the size asked
    // for.
    const float t = 0.08f;
    m.Box(0, {-h.x, -h.y, -h.z}, {-h.x + t, h.y, h.z});
    m.Box(0, {h.x - t, -h.y, -h.z}, {h.x, h.y, h.z});
    m.Box(0, {-h.x, h.y - t, -h.z}, {h.x, h.y, h.z});
}

void Dumpster(PropMaker& m) {
    const Vector3 h = m.h();
    m.Box(0, {-h.x + 0.04f, -h.y + 0.14f, -h.z + 0.04f}, {h.x - 0.04f, h.y - 0.06f, h.z - 0.04f});
    m.Box(0, {-h.x, h.y - 0.08f, -h.z}, {h.x, h.y, h.z});
    for (float sx : {-1.f, 1.f}) {
        m.Box(1, {sx * (h.x - 0.02f) - 0.02f, -h.y + 0.3f, -h.z + 0.08f},
              {sx * (h.x - 0.02f) + 0.02f, -h.y + 0.36f, h.z - 0.08f});
        for (float sz : {-1.f, 1.f}) {
            const float x = sx * (h.x - 0.2f), z = sz * (h.z - 0.16f);
            // The mounting block starts on top of the 0.1 m wheel and ends 0.02 m inside the body.
            m.Box(1, {x - 0.05f, -h.y + 0.1f, z - 0.05f}, {x + 0.05f, -h.y + 0.16f, z + 0.05f});
            m.Cylinder(1, x, z, 0.07f, -h.y, -h.y + 0.1f, 8, kShade);
        }
    }
}

void Grate(PropMaker& m) {
    const Vector3 h = m.h();
    const float t = 0.05f;
    m.Box(0, {-h.x, -h.y, -h.z}, {h.x, h.y, -h.z + t});
    m.Box(0, {-h.x, -h.y, h.z - t}, {h.x, h.y, h.z});
    m.Box(0, {-h.x, -h.y, -h.z}, {-h.x + t, h.y, h.z});
    m.Box(0, {h.x - t, -h.y, -h.z}, {h.x, h.y, h.z});
    // A thin dark plate closes the bottom, so that the gaps look deep.
    m.Box(0, {-h.x + t, -h.y, -h.z + t}, {h.x - t, -h.y + 0.005f, h.z - t}, Color(0.08f, 0.08f, 0.09f, 1.f));
    // Bars 0.03 m wide at a spacing of 0.08 m leave gaps of 0.05 m.
    for (float x = -h.x + t + 0.05f; x < h.x - t - 0.02f; x += 0.08f)
        m.Box(0, {x - 0.015f, -h.y, -h.z + t}, {x + 0.015f, h.y, h.z - t});
}

void Mound(PropMaker& m) {
    const Vector3 h = m.h();
    // Earth heaped around a dark hole.
    m.Box(0, {-h.x * 0.55f, -h.y, -h.z * 0.55f}, {h.x * 0.55f, -h.y + 0.004f, h.z * 0.55f}, Color(0.2f, 0.14f, 0.1f, 1.f));
    for (int k = 0; k < 8; ++k) {
        const float a = kTau * k / 8.f;
        // Centres at 70 percent and radii of 30 percent of the half size make the ring touch the
        // sides of the box. The height varies from 0.7 to 1 times h.y and so stays within it.
        m.Blob(0, {std::cos(a) * h.x * 0.7f, 0.f, std::sin(a) * h.z * 0.7f},
               {h.x * 0.3f, h.y * (0.7f + Jitter(k) * 0.3f), h.z * 0.3f}, 7, 4, Color(0.9f + Jitter(k + 1) * 0.2f));
    }
}

void Easel(PropMaker& m) {
    const Vector3 h = m.h();
    for (float sx : {-1.f, 1.f})
        m.Box(0, {sx * (h.x - 0.05f) - 0.02f, -h.y, -0.02f}, {sx * (h.x - 0.05f) + 0.02f, h.y, 0.02f});
    m.Box(0, {-0.02f, -h.y, h.z - 0.06f}, {0.02f, h.y - 0.2f, h.z - 0.02f});
    m.Box(0, {-h.x, -h.y + 0.8f, -0.07f}, {h.x, -h.y + 0.84f, 0.02f});
    // The canvas rests on the ledge, whose top is 0.84 m above the ground, and stands clear in
    // front of the legs.
    m.Box(1, {-h.x + 0.05f, -h.y + 0.84f, -0.06f}, {h.x - 0.05f, h.y - 0.08f, -0.03f});
}

// A row ties a name to its function. The position in slots is the slot number the function uses,
// and slotCount tells how many of the three entries are filled.
struct PropKind {
    std::string_view name;
    std::array<std::string_view, 3> slots;
    int slotCount;
    void (*build)(PropMaker&);
};

// The size must match the rows: too many do not compile, while too few would leave an entry with
// an empty name and a null function. Reordering rows changes the order Names returns.
const std::array<PropKind, 23> kProps{{
    {"Desk", {"wood", "metal"}, 2, Desk},
    {"Chair", {"wood", "metal"}, 2, Chair},
    {"TeacherDesk", {"wood", "metal"}, 2, TeacherDesk},
    {"Blackboard", {"board", "wood"}, 2, Blackboard},
    {"Locker", {"body", "metal"}, 2, Locker},
    {"Bookshelf", {"wood", "books"}, 2, Bookshelf},
    {"Table", {"wood", "metal"}, 2, Table},
    {"ComputerDesk", {"wood", "metal", "screen"}, 3, ComputerDesk},
    {"Counter", {"body", "metal"}, 2, Counter},
    {"Sink", {"ceramic", "metal"}, 2, Sink},
    {"Partition", {"panel", "metal"}, 2, Partition},
    {"GardenBed", {"wood", "plant"}, 2, GardenBed},
    {"Bench", {"wood", "metal"}, 2, Bench},
    {"Tree", {"bark", "leaves"}, 2, Tree},
    {"Hedge", {"leaves"}, 1, Hedge},
    {"Fence", {"metal"}, 1, Fence},
    {"Window", {"frame", "glass"}, 2, Window},
    {"DoorLeaf", {"wood"}, 1, DoorLeaf},
    {"DoorFrame", {"wood"}, 1, DoorFrame},
    {"Dumpster", {"body", "metal"}, 2, Dumpster},
    {"Grate", {"metal"}, 1, Grate},
    {"Mound", {"soil"}, 1, Mound},
    {"Easel", {"wood", "canvas"}, 2, Easel},
}};

// The name must match exactly, including case. The pointer leads into the constant table, so it
// can be kept.
const PropKind* Kind(std::string_view name) {
    for (const PropKind& k : kProps)
        if (k.name == name) return &k;
    return nullptr;
}

} // namespace

namespace Props {

std::span<const std::string_view> Names() {
    // Filled at the first call and kept for the rest of the program, which is why a span over it
    // may be returned.
    static const auto names = [] {
        std::array<std::string_view, kProps.size()> out{};
        for (std::size_t i = 0; i < kProps.size(); ++i)
            out[i] = kProps[i].name;
        return out;
    }();
    return names;
}

bool Has(std::string_view prop) { return Kind(prop) != nullptr; }

std::span<const std::string_view> Slots(std::string_view prop) {
    const PropKind* k = Kind(prop);
    // Each row has at least one slot, so an empty result means an unknown prop.
    if (!k) return {};
    return {k->slots.data(), static_cast<std::size_t>(k->slotCount)};
}

std::shared_ptr<Mesh> Build(std::string_view prop, const Vector3& size, PropFront front) {
    const PropKind* k = Kind(prop);
    if (!k) return nullptr;
    // Built facing -Z in the box as it stands once turned.
    const bool across = front == PropFront::NegX || front == PropFront::PosX;
    // A quarter turn swaps width and depth, so they are swapped beforehand: a size of (2, 1, 0.5)
    // facing NegX is built as (0.5, 1, 2) and comes out as 2 by 1 by 0.5 again.
    const Vector3 local = across ? Vector3(size.z, size.y, size.x) : size;
    // Zero or negative sizes are raised to 0.01 m, so h is positive on each axis. Many parts use
    // fixed distances, though, and do not shrink with the box.
    PropMaker maker(k->slotCount, glm::max(local, Vector3(0.01f)));
    k->build(maker);
    return maker.Finish(std::string(prop), front);
}

} // namespace Props

} // namespace hp
