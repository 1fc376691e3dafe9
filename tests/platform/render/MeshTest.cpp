// Procedural meshes: whole, consistently wound triangles whose normals point out; the cone fan's layout;
// combining; and dynamic meshes that change in place, here and in the backend's buffers.

#include "platform/render/Mesh.h"
#include "platform/render/detail/Backend.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace hp {
namespace {

// Takes t as the position of a triangle's first index, not the triangle's number, so callers step
// by 3. The cross product is left unnormalised: its direction follows the winding and its length
// is twice the triangle's area, which the degenerate and area checks rely on.
Vector3 FaceNormal(const Mesh& m, std::size_t t) {
    const auto& v = m.vertices();
    const auto& i = m.triangles();
    return glm::cross(v[i[t + 1]] - v[i[t]], v[i[t + 2]] - v[i[t]]);
}

// One row of the builder tests. The mesh is built by calling make inside the test body, so a row
// holds just the recipe and the expected results.
struct Shape {
    std::string name;
    std::function<std::shared_ptr<Mesh>()> make;
    Vector3 size; ///< expected bounds size
    // Must be false for flat shapes too: there the vector from centre to face lies in the plane,
    // its dot product with the normal is 0, and the strict check would fail.
    bool convex;  ///< every face looks away from the centre
};

class BuilderTest : public ::testing::TestWithParam<Shape> {};

TEST_P(BuilderTest, TrianglesAreWholeFaceTheirNormalsAndLookOutwards) {
    const Shape& shape = GetParam();
    auto mesh = shape.make();
    // These checks come first and abort on failure, because the loop below indexes vertices and
    // normals without checking ranges.
    ASSERT_EQ(mesh->Validate(), "") << shape.name;
    ASSERT_GT(mesh->triangles().size(), 0u);
    ASSERT_EQ(mesh->normals().size(), mesh->vertices().size());

    const Vector3 centre = mesh->bounds().center;
    for (std::size_t t = 0; t < mesh->triangles().size(); t += 3) {
        const Vector3 face = FaceNormal(*mesh, t);
        ASSERT_GT(glm::length(face), 0.f) << shape.name << ": degenerate triangle " << t / 3;
        const auto& idx = mesh->triangles();
        for (int k = 0; k < 3; ++k) {
            const Vector3 n = mesh->normals()[idx[t + k]];
            EXPECT_NEAR(glm::length(n), 1.f, 1e-4f);
            // A positive dot product accepts any angle below 90 degrees, so normals smoothed
            // across neighbouring faces pass while a reversed winding fails.
            EXPECT_GT(glm::dot(face, n), 0.f)
                << shape.name << ": triangle " << t / 3 << " is wound against its normals";
        }
        if (shape.convex) {
            const Vector3 mid =
                (mesh->vertices()[idx[t]] + mesh->vertices()[idx[t + 1]] + mesh->vertices()[idx[t + 2]]) /
                3.f;
            EXPECT_GT(glm::dot(face, mid - centre), 0.f)
                << shape.name << ": triangle " << t / 3 << " faces inwards";
        }
    }
    const Vector3 size = mesh->bounds().size();
    EXPECT_NEAR(size.x, shape.size.x, 1e-3f) << shape.name;
    EXPECT_NEAR(size.y, shape.size.y, 1e-3f) << shape.name;
    EXPECT_NEAR(size.z, shape.size.z, 1e-3f) << shape.name;
}

// Listed clockwise with the second coordinate pointing up, and with an inward corner at (2, 2).
// The square below runs the other way, so both outline directions are extruded.
const std::vector<Vector2> kLShape = {{0, 0}, {0, 4}, {2, 4}, {2, 2}, {5, 2}, {5, 0}};
const std::vector<Vector2> kSquareAnticlockwise = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};

// Expected sizes are worked by hand. The 90 degree fan of radius 5 is 2 * 5 * sin 45 = 7.07 wide,
// and walls 0.2 thick add 0.1 on either side of the 5 by 4 outline, giving 5.2 by 4.2. Names
// become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BuilderTest,
    ::testing::Values(
        Shape{"Box",
              [] {
                  return MeshBuilder::Box({2, 1, 3});
              },
              {2, 1, 3},
              true},
        Shape{"Plane",
              [] {
                  return MeshBuilder::Plane({4, 2}, 3);
              },
              {4, 0, 2},
              false},
        Shape{"Cylinder", [] { return MeshBuilder::Cylinder(0.5f, 2.f, 12); }, {1, 2, 1}, true},
        Shape{"Capsule", [] { return MeshBuilder::Capsule(0.3f, 1.8f, 12, 6); }, {0.6f, 1.8f, 0.6f}, true},
        Shape{"Sphere", [] { return MeshBuilder::Sphere(1.f, 16, 8); }, {2, 2, 2}, true},
        Shape{"Cone", [] { return MeshBuilder::Cone(1.f, 2.f, 12); }, {2, 2, 2}, false},
        Shape{"Fan",
              [] { return MeshBuilder::Fan(90.f, 5.f, 8); },
              {2 * 5 * std::sin(glm::radians(45.f)), 0, 5},
              false},
        Shape{"Walls", [] { return MeshBuilder::Walls(kLShape, 3.f, 0.2f, true); }, {5.2f, 3, 4.2f}, false},
        Shape{"Prism", [] { return MeshBuilder::ExtrudePolygon(kLShape, 1.f); }, {5, 1, 4}, false},
        Shape{"PrismOtherWay",
              [] { return MeshBuilder::ExtrudePolygon(kSquareAnticlockwise, 2.f); },
              {3, 2, 3},
              true}),
    [](const ::testing::TestParamInfo<Shape>& p) { return p.param.name; });

// Height 0 must give a floor without underside or sides: such faces have a normal whose y is 0 or
// less and would fail here.
TEST(MeshBuilderTest, FlatShapesFaceUp) {
    for (auto mesh : {MeshBuilder::Plane({2, 2}, 2), MeshBuilder::Fan(60.f, 3.f, 6),
                      MeshBuilder::ExtrudePolygon(kLShape, 0.f)})
        for (std::size_t t = 0; t < mesh->triangles().size(); t += 3)
            EXPECT_GT(FaceNormal(*mesh, t).y, 0.f) << mesh->name;
}

TEST(MeshBuilderTest, AFloorPlanPrismCoversTheOutlineArea) {
    // The L is 5 x 2 plus 2 x 2: 14 square metres, whatever the ear clipping chose.
    auto floor = MeshBuilder::ExtrudePolygon(kLShape, 0.f);
    // Sums half the cross product lengths. A gap in the triangulation would pull the total below
    // 14 and an overlap would push it above.
    float area = 0.f;
    for (std::size_t t = 0; t < floor->triangles().size(); t += 3)
        area += glm::length(FaceNormal(*floor, t)) * 0.5f;
    EXPECT_NEAR(area, 14.f, 1e-4f);
}

TEST(MeshBuilderTest, TheFanHasTheVisionConeLayout) {
    // 30 degrees in 60 steps: the origin, then 61 rays from the right edge to the left edge.
    auto fan = MeshBuilder::Fan(30.f, 10.f, 60);
    ASSERT_EQ(fan->vertexCount(), 62);
    ASSERT_EQ(fan->triangles().size(), 60u * 3);
    EXPECT_EQ(fan->vertices()[0], Vector3(0.f));
    EXPECT_GT(fan->vertices()[1].x, 0.f);  // -15 degrees: to the right
    EXPECT_LT(fan->vertices()[61].x, 0.f); // +15 degrees: to the left
    // Vertex 31 lies 30 half-degree steps from the right edge: -15 + 30 * 0.5 = 0 degrees,
    // straight along +z.
    EXPECT_NEAR(fan->vertices()[31].x, 0.f, 1e-5f);
    EXPECT_NEAR(fan->vertices()[31].z, 10.f, 1e-5f);
    // Ray k adds (0, k + 1, k).
    EXPECT_EQ(fan->triangles()[0], 0u);
    // With k = 1 the triangle is (0, 2, 1): origin, then the ray further left, then the one to its
    // right. That order makes it face up.
    EXPECT_EQ(fan->triangles()[1], 2u);
    EXPECT_EQ(fan->triangles()[2], 1u);
    EXPECT_TRUE(fan->isDynamic());
}

TEST(MeshBuilderTest, CombiningPlacesPiecesAndKeepsMirroredOnesFacingOut) {
    auto cube = MeshBuilder::Box(Vector3(1.f));
    const Matrix4 right = glm::translate(Matrix4(1.f), Vector3(10, 0, 0));
    // The box is flipped in x about its own centre first and moved to x = -10 afterwards. A mirror
    // reverses the winding, so the combined triangles face outwards only if their index order is
    // swapped back.
    const Matrix4 mirrored = glm::scale(glm::translate(Matrix4(1.f), Vector3(-10, 0, 0)), Vector3(-1, 1, 1));
    // Pieces hold plain pointers, so the cube has to stay alive until the meshes are combined.
    const CombineInstance pieces[] = {{cube.get(), 0, right}, {cube.get(), 0, mirrored}};
    auto both = MeshBuilder::Combine(pieces);
    ASSERT_EQ(both->Validate(), "");
    EXPECT_EQ(both->vertexCount(), 48);
    // The unit cubes reach from -10.5 to 10.5.
    EXPECT_NEAR(both->bounds().size().x, 21.f, 1e-4f);
    for (std::size_t t = 0; t < both->triangles().size(); t += 3) {
        const auto& v = both->vertices();
        const auto& i = both->triangles();
        const Vector3 mid = (v[i[t]] + v[i[t + 1]] + v[i[t + 2]]) / 3.f;
        // The pieces lie far either side of x = 0, so the sign of a triangle's midpoint tells
        // which cube it belongs to.
        const Vector3 centre(mid.x > 0 ? 10.f : -10.f, 0, 0);
        EXPECT_GT(glm::dot(FaceNormal(*both, t), mid - centre), 0.f);
        EXPECT_GT(glm::dot(FaceNormal(*both, t), both->normals()[i[t]]), 0.f);
    }
}

TEST(MeshTest, SubMeshesFollowEachOtherInTheIndexArray) {
    Mesh m;
    const Vector3 v[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}};
    m.SetVertices(v);
    const std::uint32_t a[] = {0, 1, 2}, b[] = {2, 1, 3};
    m.SetTriangles(a, 0);
    m.SetTriangles(b, 1);
    ASSERT_EQ(m.subMeshCount(), 2);
    EXPECT_EQ(m.GetSubMesh(1).indexStart, 3u);
    // The replacement also has three indices, so the second range still starts at 3.
    m.SetTriangles(b, 0); // replacing the first keeps the second after it
    EXPECT_EQ(m.GetSubMesh(1).indexStart, 3u);
    EXPECT_EQ(m.triangles(), (std::vector<std::uint32_t>{2, 1, 3, 2, 1, 3}));

    // Four vertices allow indices 0 to 3, so 4 is out of range and Validate must return a message.
    const std::uint32_t bad[] = {0, 1, 4};
    m.SetTriangles(bad, 0);
    EXPECT_NE(m.Validate(), "");
}

// --- dynamic meshes ---

/// The counting backend's bookkeeping through a draw.
struct Uploads : ::testing::Test {
    // GoogleTest makes a new fixture for each test, so the counts start afresh with a new backend.
    std::unique_ptr<RenderBackend> backend = CreateCountingRenderBackend();
    Material material;
    // Draws the whole index array as one range. The tests compare totals over several calls, so
    // the counts must carry on across BeginFrame.
    void Draw(const Mesh& m) {
        backend->BeginFrame(64, 64, 0);
        backend->Draw({&m, 0, static_cast<std::uint32_t>(m.triangles().size()), &material});
    }
};

TEST_F(Uploads, ARefreshedConeRewritesItsBuffersInPlace) {
    auto fan = MeshBuilder::Fan(30.f, 10.f, 60);
    Draw(*fan);
    const auto made = backend->stats().bufferAllocations;
    EXPECT_EQ(made, 2u); // vertices and indices

    std::vector<Vector3> rays(fan->vertices().begin(), fan->vertices().end());
    // Comparing this address after the refreshes shows that the mesh kept its vertex storage.
    const Vector3* storage = fan->vertices().data();
    for (int refresh = 1; refresh <= 10; ++refresh) {
        // Starts at 1 because vertex 0 is the origin and has no direction to normalise.
        // Normalising before scaling keeps the shrinking from compounding: refresh 1 gives length
        // 9.5, refresh 10 gives 5.
        for (std::size_t k = 1; k < rays.size(); ++k)
            rays[k] = math::Normalized(rays[k]) * (10.f - refresh * 0.5f);
        fan->SetVertices(rays);
        fan->RecalculateBounds();
        Draw(*fan);
    }
    EXPECT_EQ(fan->vertices().data(), storage);
    EXPECT_EQ(backend->stats().bufferAllocations, made);
    // One update per refresh: the vertices are rewritten while the unchanged indices are not sent
    // again, which would make 20.
    EXPECT_EQ(backend->stats().bufferUpdates, 10u);
    EXPECT_NEAR(fan->bounds().max().z, 5.f, 1e-4f);
}

TEST_F(Uploads, AnUnchangedMeshUploadsOnceAndAGrownOneReallocates) {
    auto cube = MeshBuilder::Box(Vector3(1.f));
    Draw(*cube);
    Draw(*cube);
    EXPECT_EQ(backend->stats().bufferAllocations, 2u);
    EXPECT_EQ(backend->stats().bufferUpdates, 0u);

    std::vector<Vector3> more(cube->vertices().begin(), cube->vertices().end());
    more.push_back(Vector3(0.f));
    // The vertex buffer has to grow but the triangles stay the same, so allocations go from 2 to
    // 3, not 4.
    cube->SetVertices(more);
    Draw(*cube);
    EXPECT_EQ(backend->stats().bufferAllocations, 3u);
}

} // namespace
} // namespace hp
