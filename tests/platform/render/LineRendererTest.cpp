/*
 * Feeds a small L-shaped path with one repeated point to a line component and checks the mesh it
 * builds: vertex count, upward winding, bounds, running texture coordinate, and reuse of the same
 * mesh while nothing changes.
 */
#include "platform/render/Renderers.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace hp {
namespace {

TEST(LineRendererTest, ARibbonThroughThePointsFacesUpWithTextureLengthsAlongIt) {
    test::TestWorld tw;
    auto* line = tw.Create("Line").AddComponent<LineRenderer>();
    EXPECT_EQ(line->GetMesh()->vertexCount(), 0) << "fewer than two points draw nothing";
    line->SetWidth(0.5f);
    line->SetPositions({Vector3(0.f), Vector3(0.f, 0.f, 2.f), Vector3(0.f, 0.f, 2.f), Vector3(1.f, 0.f, 2.f)});
    const Mesh* mesh = line->GetMesh();
    ASSERT_EQ(mesh->vertexCount(), 8) << "two pieces; the repeated point adds none";
    EXPECT_EQ(mesh->Validate(), "");
    const auto& v = mesh->vertices();
    const auto& t = mesh->triangles();
    for (std::size_t i = 0; i < t.size(); i += 3) {
        const Vector3 n = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        EXPECT_GT(n.y, 0.f) << "triangle " << i / 3 << " faces up";
    }
    // The first piece reaches x = -0.25 and the second ends at x = 1, hence 1.25.
    EXPECT_NEAR(mesh->bounds().size().x, 1.25f, 1e-5f) << "half the width either side";
    EXPECT_FLOAT_EQ(mesh->uv()[2].x, 4.f) << "2 m at 0.5 m a texture length";
    // Length accumulates over the pieces: (2 + 1) / 0.5 = 6.
    EXPECT_FLOAT_EQ(mesh->uv()[7].x, 6.f) << "and on along the next piece";
    EXPECT_EQ(line->GetMesh(), mesh) << "made again only after a change";
}

} // namespace
} // namespace hp
