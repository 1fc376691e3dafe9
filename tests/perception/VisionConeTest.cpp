// The vision cone: the fan of rays its angle and precision give, the meshes built from it, rays that stop
// at walls on the mask and pass everything else, refreshes that only move vertices (in place), the
// refresh timing, where the cone sits, and the cone made from the game's templates.

#include "perception/VisionCone.h"
#include "perception/StudentVisionCone.h"

#include "perception/PerceptionScene.h"
#include "platform/render/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace hp {
namespace {

using test::FlatLength;
using test::PerceptionScene;
using test::RayAngle;

// Used both for lengths in metres and for ray angles in degrees.
constexpr float kTolerance = 1e-3f;

/// Long enough for the first refresh, which comes at most 2 s after the first frame.
void RunPastFirstRefresh(PerceptionScene& s) { s.tw.RunFor(2.2f); }

// Returns the mesh's own vertices, not a copy. Refreshes rewrite them in place, so a reference
// taken once shows the newest values after each refresh.
const std::vector<Vector3>& Vertices(const Ref<MeshFilter>& holder) { return holder->mesh->vertices(); }

// --- the fan and the meshes ---

TEST(VisionConeFanTest, AngleAndPrecisionGiveTheRays) {
    // Half the angle is rounded to a whole number, with ties going to the even one, and the rays
    // lie angle / precision degrees apart between minus and plus that half. For 15 and 60 that is
    // 8 and 0.25, so 16 / 0.25 + 1 = 65 rays.
    struct Case {
        float angle;
        int precision;
        int rays;
        float halfAngle; ///< the outermost rays' angle
    };
    const Case cases[] = {
        {30.f, 60, 61, 15.f}, // 0.5 degrees apart
        {45.f, 1, 3, 22.f},   // 22.5 goes to the even 22; the step is capped at it: -22, 0, 22
        {15.f, 60, 65, 8.f},  // 7.5 goes to the even 8; 0.25 apart
        {25.f, 50, 49, 12.f}, // 12.5 goes to the even 12
        {1.f, 60, 1, 0.f},    // 0.5 goes to 0: one ray straight ahead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("angle " + std::to_string(c.angle) + ", precision " + std::to_string(c.precision));
        PerceptionScene s;
        test::Watcher w = s.MakeWatcher("Student");
        VisionCone& cone = s.ConeInCode<VisionCone>(
            w,
            [&](VisionCone& vc) {
                vc.show_two_levels = true;
                vc.precision = c.precision;
            },
            c.angle);
        // One frame builds the meshes. The first refresh comes later, so the lengths checked below
        // are still the full range.
        s.tw.Step();

        EXPECT_EQ(cone.RayCount(), c.rays);
        const auto& main = Vertices(cone.mesh);
        // The main fan has the tip and one vertex per ray, with one triangle between neighbours:
        // 61 rays give 62 vertices and 180 indices. The band has two vertices per ray and two
        // triangles between neighbours: 122 and 360. A single ray has no neighbour and gives no
        // triangles.
        ASSERT_EQ(main.size(), static_cast<std::size_t>(c.rays + 1));
        EXPECT_EQ(cone.mesh->mesh->triangles().size(), static_cast<std::size_t>(3 * (c.rays - 1)));
        EXPECT_EQ(Vertices(cone.mesh_far).size(), static_cast<std::size_t>(2 * c.rays));
        EXPECT_EQ(cone.mesh_far->mesh->triangles().size(), static_cast<std::size_t>(6 * (c.rays - 1)));

        EXPECT_NEAR(RayAngle(main[1]), -c.halfAngle, kTolerance) << "the first ray is the rightmost";
        EXPECT_NEAR(RayAngle(main.back()), c.halfAngle, kTolerance);
        // A fan of one ray points straight ahead, where x is 0, so it has no right side to check.
        if (c.halfAngle > 0.f) {
            EXPECT_GT(main[1].x, 0.f) << "negative angles lie to the right (+X)";
        }
        // The tip takes index 0, so ray k is vertex k + 1: with 61 rays the middle one is ray 30,
        // vertex 31.
        EXPECT_NEAR(RayAngle(main[c.rays / 2 + 1]), 0.f, kTolerance) << "the middle ray looks ahead";
        for (std::size_t k = 1; k < main.size(); ++k)
            EXPECT_NEAR(FlatLength(main[k]), 10.f, kTolerance);
    }
}

TEST(VisionConeFanTest, MeshesJoinNeighbouringRaysFacingUpOnTheFloor) {
    PerceptionScene s;
    test::Watcher w = s.MakeWatcher("Student", {2.f, 0.f, 1.f});
    VisionCone& cone = s.ConeInCode<VisionCone>(w, [](VisionCone& vc) { vc.show_two_levels = true; });
    s.tw.Step();

    const Mesh& main = *cone.mesh->mesh;
    const Mesh& far = *cone.mesh_far->mesh;
    // Two gaps between rays are enough to show the pattern: 3 indices per gap in the fan, 6 in the
    // band, where ray k owns vertices 2k (near) and 2k + 1 (far).
    const std::vector<std::uint32_t> mainStart(main.triangles().begin(), main.triangles().begin() + 6);
    const std::vector<std::uint32_t> farStart(far.triangles().begin(), far.triangles().begin() + 12);
    EXPECT_EQ(mainStart, (std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2}));
    EXPECT_EQ(farStart, (std::vector<std::uint32_t>{2, 3, 0, 0, 3, 1, 4, 5, 2, 2, 5, 3}));
    // The height is compared with itself, so only x and z are tested here; the height is checked
    // in world space further down.
    EXPECT_EQ(Vertices(cone.mesh)[0], Vector3(0.f, Vertices(cone.mesh)[0].y, 0.f))
        << "the fan's tip is the eye";
    // Before its first refresh the band's two vertices of a ray coincide at the full range.
    EXPECT_EQ(Vertices(cone.mesh_far)[0], Vertices(cone.mesh_far)[1]);

    // Until then the band's triangles have no area, and the facing check below needs a normal that
    // is not zero.
    RunPastFirstRefresh(s); // the band opens
    for (const Mesh* m : {&main, &far}) {
        SCOPED_TRACE(m == &main ? "main level" : "far level");
        EXPECT_EQ(m->Validate(), "");
        EXPECT_TRUE(m->isDynamic());
        ASSERT_EQ(m->normals().size(), m->vertices().size());
        ASSERT_EQ(m->uv().size(), m->vertices().size());
        for (std::size_t i = 0; i < m->vertices().size(); ++i) {
            EXPECT_EQ(m->normals()[i], math::Up);
            EXPECT_EQ(m->uv()[i], Vector2(0.f));
            // Drawn on the floor under the eye, a little above the watcher's feet.
            const Vector3 world = cone.transform().TransformPoint(m->vertices()[i]);
            EXPECT_NEAR(world.y, 0.02f, kTolerance);
        }
        const auto& t = m->triangles();
        const auto& v = m->vertices();
        for (std::size_t i = 0; i < t.size(); i += 3) {
            // The y of the cross product is positive when the corners are wound so that the
            // triangle faces up, towards a camera above the floor.
            const Vector3 n = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
            EXPECT_GT(n.y, 0.f) << "triangle " << i / 3 << " faces down";
        }
    }
}

// --- rays against walls ---

TEST(VisionConeRaysTest, WallsOnTheMaskStopTheRaysAndOtherObjectsDoNot) {
    // The same scene is run with two masks, so the mask alone decides whether the cupboard counts.
    struct Case {
        const char* what;
        bool maskHasObstacles;
    };
    for (const Case c : {Case{"walls only: the low cupboard is looked past", false},
                         Case{"walls and obstacles: the cupboard stops every ray", true}}) {
        SCOPED_TRACE(c.what);
        PerceptionScene s;
        // A narrow wall 4.9 m ahead of the eye; a long cupboard 1.9 m ahead, on "Obstacle", at eye height.
        s.Box("Wall", {0.f, 1.5f, 0.15f + 5.f}, {2.f, 3.f, 0.2f}, test::kWallLayer);
        // At 15 degrees the outermost ray is only about 0.5 m off the middle when it reaches the
        // cupboard, which extends 10 m to each side, so no ray can pass beside it.
        s.Box("Cupboard", {0.f, 1.6f, 0.15f + 2.f}, {20.f, 0.5f, 0.2f}, test::kObstacleLayer);
        test::Watcher w = s.MakeWatcher("Student");
        VisionCone& cone = s.ConeInCode<VisionCone>(w, [&](VisionCone& vc) {
            vc.obstacle_mask =
                c.maskHasObstacles ? LayerMask::GetMask("Wall", "Obstacle") : LayerMask::GetMask("Wall");
        });
        RunPastFirstRefresh(s);

        const auto& v = Vertices(cone.mesh);
        int stoppedByWall = 0;
        for (std::size_t k = 1; k < v.size(); ++k) {
            // The faces stand square to the view, so a ray at angle a travels the straight
            // distance divided by cos(a): 4.9 m ahead becomes about 4.98 m at 10 degrees.
            const float a = glm::radians(RayAngle(v[k]));
            float expected = 10.f;
            if (c.maskHasObstacles) {
                expected = 1.9f / std::cos(a);
            } else if (std::abs(std::tan(a)) * 4.9f < 1.f) {
                // The wall reaches 1 m to each side, so it stops rays up to about 11.5 degrees. At
                // half a degree apart that is 47 of the 61 rays, between the two bounds checked
                // below.
                expected = 4.9f / std::cos(a);
                ++stoppedByWall;
            }
            EXPECT_NEAR(FlatLength(v[k]), expected, kTolerance) << "ray " << k - 1;
        }
        if (!c.maskHasObstacles) {
            EXPECT_GT(stoppedByWall, 20);
            EXPECT_LT(stoppedByWall, 60) << "the outer rays pass beside the wall";
        }
    }
}

// The inner fan ends at the near range or at a wall before it. The band begins at the near range,
// and its outer edge is never drawn nearer than that, so behind a close wall both edges meet and
// the band vanishes.
TEST(VisionConeRaysTest, BandStartsAtTheNearRangeAndHasNoWidthBeforeANearWall) {
    PerceptionScene s;
    // A wall whose face is 2 m ahead of the eye, across the middle rays only.
    s.Box("Wall", {0.f, 1.5f, 0.15f + 2.1f}, {0.4f, 3.f, 0.2f}, test::kWallLayer);
    test::Watcher w = s.MakeWatcher("Student");
    VisionCone& cone = s.ConeInCode<VisionCone>(w, [](VisionCone& vc) { vc.show_two_levels = true; });
    RunPastFirstRefresh(s);

    const auto& inner = Vertices(cone.mesh);
    const auto& band = Vertices(cone.mesh_far);
    // Ray numbers, not vertex numbers: ray k is vertex k + 1 in the inner fan and vertices 2k and
    // 2k + 1 in the band.
    const int ahead = 30, aside = 0; // the middle ray, the rightmost ray
    EXPECT_NEAR(FlatLength(inner[ahead + 1]), 2.f, kTolerance) << "the inner fan stops at the wall";
    // Both edges are at 3 although the wall is at 2: the band closes up at the near range, not at
    // the wall.
    EXPECT_NEAR(FlatLength(band[2 * ahead]), 3.f, kTolerance);
    EXPECT_NEAR(FlatLength(band[2 * ahead + 1]), 3.f, kTolerance) << "no band behind a wall nearer than 3";
    EXPECT_NEAR(FlatLength(inner[aside + 1]), 3.f, kTolerance);
    EXPECT_NEAR(FlatLength(band[2 * aside]), 3.f, kTolerance);
    EXPECT_NEAR(FlatLength(band[2 * aside + 1]), 10.f, kTolerance);

    // With no near range the band starts at the eye and still stops at the wall.
    cone.vision_near_range = 0.f;
    // Refreshes at once instead of waiting for the timer. The references taken above then show the
    // new vertices.
    cone.ProcessVision();
    EXPECT_NEAR(FlatLength(band[2 * ahead]), 0.f, kTolerance);
    EXPECT_NEAR(FlatLength(band[2 * ahead + 1]), 2.f, kTolerance);
    EXPECT_NEAR(FlatLength(band[2 * aside + 1]), 10.f, kTolerance);
    EXPECT_NEAR(RayAngle(band[2 * aside + 1]), -15.f, kTolerance);
}

TEST(VisionConeRaysTest, ConeSitsAtTheEyeAndTurnsWithItsWatcher) {
    PerceptionScene s;
    // The watcher faces +X; a wall 4 m ahead of its eye.
    test::Watcher w = s.MakeWatcher("Student", {3.f, 0.f, 2.f}, 90.f);
    const Vector3 eye = w.vision.eye->position();
    // Its centre is 4.1 m ahead and it is 0.2 m thick, so the face the rays meet is at 4 m.
    s.Box("Wall", eye + Vector3(4.1f, 0.f, 0.f), {0.2f, 3.f, 6.f}, test::kWallLayer);
    VisionCone& cone = s.ConeInCode<VisionCone>(w, [](VisionCone&) {});
    RunPastFirstRefresh(s);

    EXPECT_LT(glm::length(cone.transform().position() - eye), kTolerance);
    EXPECT_LT(math::Angle(cone.transform().rotation(), w.go.transform().rotation()), 0.01f);
    EXPECT_EQ(cone.transform().parent(), &w.go.transform());
    // Vertex 31 is the middle one of the 61 rays.
    EXPECT_NEAR(FlatLength(Vertices(cone.mesh)[31]), 4.f, kTolerance);

    // Turned away from the wall, the next refresh sees the full range.
    w.go.transform().SetEulerAngles({0.f, 0.f, 0.f});
    // Time enough for at least one refresh at the usual rate. The eye sits off the watcher's axis
    // and moves with the turn, so its position is read again below.
    s.tw.RunFor(0.2f);
    EXPECT_LT(glm::length(cone.transform().position() - w.vision.eye->position()), kTolerance);
    EXPECT_NEAR(FlatLength(Vertices(cone.mesh)[31]), 10.f, kTolerance);
}

// --- refreshing ---

TEST(VisionConeRefreshTest, RefreshesMoveOnlyTheVerticesInPlace) {
    PerceptionScene s;
    // The face is 4.75 m ahead of the eye, and 6.75 m once the wall has moved. Both lie between
    // the near range and the full range, so the band's outer edge has to follow.
    BoxCollider& wall = s.Box("Wall", {0.f, 1.5f, 5.f}, {4.f, 3.f, 0.2f}, test::kWallLayer);
    test::Watcher w = s.MakeWatcher("Student");
    VisionCone& cone = s.ConeInCode<VisionCone>(w, [](VisionCone& vc) { vc.show_two_levels = true; });
    // Looks straight down on the cone from 12 m up. Something has to draw the meshes, or there
    // would be no GPU buffers to count.
    GameObject& camera = s.tw.Create("Main Camera");
    camera.tag = "MainCamera";
    camera.transform().SetPosition({0.f, 12.f, 4.f});
    camera.transform().SetEulerAngles({90.f, 0.f, 0.f});
    camera.AddComponent<Camera>();
    RunPastFirstRefresh(s);

    // An equal data pointer shows that the vertices were not reallocated, and the two versions
    // tell a vertex update from a rebuild of the triangles.
    struct Snapshot {
        const Vector3* data;
        std::uint64_t vertexVersion, indexVersion;
    };
    auto snap = [](const Ref<MeshFilter>& h) {
        return Snapshot{h->mesh->vertices().data(), h->mesh->vertexVersion(), h->mesh->indexVersion()};
    };
    const Snapshot main0 = snap(cone.mesh), far0 = snap(cone.mesh_far);
    // Vertex 61 is 2 * 30 + 1, the outer edge of the band on the middle ray.
    const float ahead0 = FlatLength(Vertices(cone.mesh_far)[61]);
    const RenderStats before = RenderSystem::Of(s.tw.world).stats();
    ASSERT_GT(before.drawCalls, 0) << "the camera draws the cone";

    wall.transform().SetPosition({0.f, 1.5f, 7.f});
    s.tw.RunFor(0.5f); // about five refreshes
    const Snapshot main1 = snap(cone.mesh), far1 = snap(cone.mesh_far);
    EXPECT_NE(FlatLength(Vertices(cone.mesh_far)[61]), ahead0) << "the band followed the wall";
    for (const auto& [a, b] : {std::pair{main0, main1}, std::pair{far0, far1}}) {
        EXPECT_EQ(a.data, b.data) << "vertices rewritten in place";
        EXPECT_EQ(a.indexVersion, b.indexVersion) << "triangles are not rebuilt";
        // About five refreshes fit into the half second; four leaves room for where the first and
        // last of them fall.
        EXPECT_GE(b.vertexVersion - a.vertexVersion, 4u);
    }
    const RenderStats after = RenderSystem::Of(s.tw.world).stats();
    EXPECT_EQ(after.bufferAllocations, before.bufferAllocations) << "the GPU buffers are reused";
    EXPECT_GT(after.bufferUpdates, before.bufferUpdates);
}

// A refresh is noticed from outside by the change of the mesh's vertex version, looked at after
// each frame, so the times are exact to one frame and the limits allow for that.
TEST(VisionConeRefreshTest, FirstRefreshAtARandomMomentThenEveryRefreshRate) {
    PerceptionScene s(7);
    struct Watched {
        VisionCone* cone;
        std::vector<float> refreshes;
        std::uint64_t version = 0;
    };
    std::vector<Watched> cones;
    for (int i = 0; i < 3; ++i) {
        test::Watcher w = s.MakeWatcher("Student_" + std::to_string(i), {3.f * i, 0.f, 0.f});
        cones.push_back({&s.ConeInCode<VisionCone>(w, [](VisionCone& vc) { vc.refresh_rate = 0.25f; }), {}});
    }
    s.tw.Step(); // first frame: the meshes are built
    const float start = Time::time();
    // Taken after the meshes are built, so that building them is not counted as a refresh.
    for (Watched& c : cones)
        c.version = c.cone->mesh->mesh->vertexVersion();
    // Four seconds: even a cone that starts at the latest moment, 2 s, has time for about eight
    // more refreshes at 0.25 s.
    for (int frame = 0; frame < 4 * 60; ++frame) {
        s.tw.Step();
        for (Watched& c : cones) {
            const std::uint64_t v = c.cone->mesh->mesh->vertexVersion();
            if (v != c.version) c.refreshes.push_back(Time::time() - start);
            c.version = v;
        }
    }
    std::set<float> firsts;
    for (const Watched& c : cones) {
        ASSERT_GE(c.refreshes.size(), 8u);
        EXPECT_GE(c.refreshes[0], 0.1f - test::TestWorld::kFrame);
        EXPECT_LE(c.refreshes[0], 2.f + test::TestWorld::kFrame);
        firsts.insert(c.refreshes[0]);
        for (std::size_t i = 1; i < c.refreshes.size(); ++i)
            EXPECT_NEAR(c.refreshes[i] - c.refreshes[i - 1], 0.25f, test::TestWorld::kFrame + 1e-4f);
    }
    // The set drops equal times, so its size matches only if no two cones began on the same frame.
    EXPECT_EQ(firsts.size(), cones.size()) << "each cone starts at its own moment";
}

TEST(VisionConeRefreshTest, ConeWhoseWatcherIsGoneDestroysItself) {
    PerceptionScene s;
    test::Watcher w = s.MakeWatcher("Student");
    VisionCone& cone = s.ConeInCode<VisionCone>(w, [](VisionCone& vc) { vc.show_two_levels = true; });
    // The cone itself must not be touched once it is destroyed; this reference turns false instead
    // and can still be asked.
    const Ref<GameObject> coneObject = &cone.gameObject();
    RunPastFirstRefresh(s);
    ASSERT_TRUE(coneObject);

    // Only the sight component goes. The watcher's object stays, so the cone, its child, is not
    // taken down with a parent and has to remove itself.
    s.tw.world.Destroy(w.vision);
    s.tw.RunFor(0.2f);
    EXPECT_FALSE(coneObject) << "gone at the refresh after its watcher";
    EXPECT_TRUE(w.go.transform().Find("VisionCone") == nullptr);
}

// --- the game's cones ---

TEST(VisionConeTemplateTest, TheGamesConesAreBlendedFansOverTheFloorThatWallsStop) {
    struct Case {
        const char* templateName;
        bool isStudentCone;
    };
    for (const Case c : {Case{"StudentVisionCone", true}, Case{"TeacherVisionCone", false}}) {
        SCOPED_TRACE(c.templateName);
        PerceptionScene s;
        test::Watcher w = s.MakeWatcher("Watcher");
        // The near face of the wall is 4 m from the eye. The desk stands between the two, nearer
        // than the near range, so a mask that included it would shorten the inner fan as well.
        s.Box("Wall", w.vision.eye->position() + Vector3(0.f, 0.f, 4.1f), {6.f, 3.f, 0.2f}, test::kWallLayer);
        s.Box("Desk", w.vision.eye->position() + Vector3(0.f, 0.f, 1.5f), {6.f, 3.f, 0.2f},
              test::kObstacleLayer);
        VisionCone& cone = s.ConeFromTemplate(w, c.templateName);
        RunPastFirstRefresh(s);

        // Works in both directions: the student's template must give the student's kind of cone,
        // and the teacher's must not.
        EXPECT_EQ(dynamic_cast<StudentVisionCone*>(&cone) != nullptr, c.isStudentCone);
        EXPECT_GT(cone.refresh_rate, 0.f);
        ASSERT_TRUE(cone.show_two_levels) << "the near range is the detection zone, shown apart";
        Transform* farCone = cone.transform().Find("FarCone");
        ASSERT_NE(farCone, nullptr);
        // The band is drawn by a child object of its own, so render_far must point to that child's
        // renderer and not to the main one.
        EXPECT_EQ(cone.render_far.get(), farCone->GetComponent<MeshRenderer>());
        for (MeshRenderer* r : {cone.render.get(), cone.render_far.get()}) {
            ASSERT_NE(r, nullptr);
            ASSERT_EQ(r->materials.size(), 1u);
            ASSERT_NE(r->materials[0], nullptr);
            EXPECT_EQ(r->materials[0]->blending, BlendMode::Alpha);
            EXPECT_FALSE(r->castShadows);
            EXPECT_FALSE(r->receiveShadows);
            EXPECT_EQ(r->sortingOrder, cone.sort_order);
            EXPECT_TRUE(r->enabled());
        }
        EXPECT_EQ(cone.render->materials[0], cone.cone_material);
        EXPECT_EQ(cone.render_far->materials[0], cone.cone_far_material);
        // With one shared material the two levels could not be told apart.
        EXPECT_NE(cone.cone_material, cone.cone_far_material);
        // The desk is looked past; the wall stops the band.
        EXPECT_NEAR(FlatLength(Vertices(cone.mesh)[cone.RayCount() / 2 + 1]), 3.f, kTolerance);
        // The integer division comes first: 61 rays give 61 / 2 * 2 + 1 = 61, the outer vertex of
        // the middle ray.
        EXPECT_NEAR(FlatLength(Vertices(cone.mesh_far)[cone.RayCount() / 2 * 2 + 1]), 4.f, kTolerance);
    }
}

} // namespace
} // namespace hp
