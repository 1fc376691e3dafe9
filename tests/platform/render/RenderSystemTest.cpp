// What the render system asks its backend to draw: renderers on and off, static batches, the cameras'
// views and far clips, layers, order of blending, sub-mesh materials, blob shadows, target textures.

#include "RenderFixture.h"

#include <algorithm>

namespace hp {
namespace {

using test::RenderTest;

TEST_F(RenderTest, EachVisibleRendererIsOneDrawAndDisabledOnesCostNothing) {
    MakeCamera({0, 0, -10});
    MeshRenderer& a = MakeBox({-2, 0, 0}, grey);
    MakeBox({0, 0, 0}, grey);
    MeshRenderer& c = MakeBox({2, 0, 0}, wood);
    Frame();
    EXPECT_EQ(stats().drawCalls, 3);
    EXPECT_EQ(stats().triangles, 36);

    a.SetEnabled(false);
    c.gameObject().SetActive(false);
    Frame();
    EXPECT_EQ(stats().drawCalls, 1);

    a.SetEnabled(true);
    tw.world.Destroy(c.gameObject());
    Frame();
    Frame();
    EXPECT_EQ(stats().drawCalls, 2);
}

TEST_F(RenderTest, StaticRenderersSharingAMaterialBecomeOneDraw) {
    MakeCamera({0, 10, -30}, {20, 0, 0});
    std::vector<MeshRenderer*> walls;
    for (int i = 0; i < 100; ++i)
        walls.push_back(&MakeBox({(i % 10) * 2.f, 0, (i / 10) * 2.f}, i % 2 ? grey : wood, true));
    MakeBox({0, 3, 0}, grey); // a moving prop stays on its own
    Frame();
    EXPECT_EQ(render().staticBatchCount(), 2);
    EXPECT_EQ(stats().drawCalls, 3);
    EXPECT_EQ(stats().triangles, 101 * 12);
    for (MeshRenderer* r : walls)
        EXPECT_TRUE(r->isBatched());

    // A static renderer switched off leaves its batch; back on, it returns; destroyed, it is gone.
    walls[0]->SetEnabled(false);
    walls[1]->gameObject().SetActive(false);
    Frame();
    EXPECT_EQ(stats().drawCalls, 3);
    EXPECT_EQ(stats().triangles, 99 * 12);
    walls[0]->SetEnabled(true);
    walls[1]->gameObject().SetActive(true);
    tw.world.Destroy(walls[2]->gameObject());
    Frame();
    Frame();
    EXPECT_EQ(stats().triangles, 100 * 12);

    // When the level goes, so do its batches.
    for (std::size_t i = 0; i < walls.size(); ++i)
        if (i != 2) tw.world.Destroy(walls[i]->gameObject());
    Frame();
    Frame();
    EXPECT_EQ(render().staticBatchCount(), 0);
    EXPECT_EQ(stats().drawCalls, 1);
}

TEST_F(RenderTest, StaticBatchesAreDrawnWhereTheRenderersStoodWhenMerged) {
    MakeCamera({0, 0, -10});
    MeshRenderer& wall = MakeBox({3, 0, 0}, grey, true);
    StaticBatching::Combine(tw.world);
    wall.transform().SetPosition({100, 0, 0}); // static things do not move; the batch keeps the merge
    Frame();
    ASSERT_EQ(recorder->draws.size(), 1u);
    EXPECT_NEAR(recorder->draws[0].mesh->bounds().center.x, 3.f, 1e-4f);
    EXPECT_EQ(recorder->draws[0].model, Matrix4(1.f));
}

TEST_F(RenderTest, WhatIsOutsideTheViewOrBeyondTheFarClipIsNotDrawn) {
    Camera& camera = MakeCamera({0, 0, 0});
    MakeBox({0, 0, 5}, grey, false, "Ahead");
    MakeBox({0, 0, -5}, grey, false, "Behind");
    MakeBox({40, 0, 5}, grey, false, "FarRight");
    MakeBox({0, 0, 60}, grey, false, "Distant");
    Frame();
    EXPECT_EQ(stats().drawCalls, 2);
    EXPECT_EQ(stats().culled, 2);

    // The game's low quality pulls the far clip in to 40 m: the distant box goes.
    camera.farClipPlane = 40.f;
    Frame();
    EXPECT_EQ(stats().drawCalls, 1);
}

TEST_F(RenderTest, QualityLevelsChooseMultisamplingAndShadows) {
    struct Case {
        int asked, level, samples;
        ShadowMode shadows;
    };
    for (const Case& c : {Case{0, 0, 0, ShadowMode::Blob}, Case{1, 1, 4, ShadowMode::ShadowMap},
                          Case{2, 2, 4, ShadowMode::ShadowMap}, Case{7, 2, 4, ShadowMode::ShadowMap},
                          Case{-1, 0, 0, ShadowMode::Blob}}) {
        QualitySettings::SetQualityLevel(c.asked);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level) << c.asked;
        EXPECT_EQ(QualitySettings::current().msaaSamples, c.samples) << c.asked;
        EXPECT_EQ(QualitySettings::current().shadows, c.shadows) << c.asked;
    }
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High"}));
}

TEST_F(RenderTest, BlobShadowsLieUnderCharactersUnlessTheBackendDrawsAShadowMap) {
    MakeCamera({0, 5, -8}, {30, 0, 0});
    for (float x : {-1.f, 1.f}) {
        MeshRenderer& body = MakeBox({x, 1, 0}, grey, false, "Student");
        body.gameObject().AddComponent<BlobShadow>();
    }
    QualitySettings::SetQualityLevel(0);
    Frame();
    EXPECT_EQ(stats().blobShadows, 2);
    EXPECT_EQ(stats().drawCalls, 3); // two bodies, one draw for every blob

    // Level 2 asks for a shadow map; a backend without one keeps the blobs.
    QualitySettings::SetQualityLevel(2);
    Frame();
    EXPECT_EQ(stats().blobShadows, 2);
    EXPECT_EQ(stats().shadowDrawCalls, 0);
}

TEST_F(RenderTest, BlendedRenderersDrawAfterTheOpaqueBySortingOrderThenBackToFront) {
    MakeCamera({0, 0, -10});
    auto glass = std::make_shared<Material>("Cone", Color(1, 0, 0, 0.4f), BlendMode::Alpha);
    MeshRenderer& nearCone = MakeBox({0, 0, 0}, glass, false, "NearCone");
    MeshRenderer& farCone = MakeBox({0, 0, 8}, glass, false, "FarCone");
    MeshRenderer& onTop = MakeBox({0, 0, -2}, glass, false, "OnTop");
    MakeBox({0, 0, 20}, grey, false, "Wall");
    onTop.sortingOrder = 1;
    Frame();
    ASSERT_EQ(recorder->draws.size(), 4u);
    EXPECT_EQ(recorder->draws[0].material, grey.get());
    auto x = [&](int i) { return recorder->draws[i].model[3].z; };
    EXPECT_FLOAT_EQ(x(1), farCone.transform().position().z);
    EXPECT_FLOAT_EQ(x(2), nearCone.transform().position().z);
    EXPECT_FLOAT_EQ(x(3), onTop.transform().position().z); // highest order last, though nearest
}

TEST_F(RenderTest, EachSubMeshDrawsWithItsMaterialAndSwapsTakeEffectAtOnce) {
    MakeCamera({0, 0, -10});
    auto body = std::make_shared<Mesh>("Body");
    const Vector3 v[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    body->SetVertices(v);
    const std::uint32_t skin[] = {0, 1, 2}, hair[] = {2, 1, 3};
    body->SetTriangles(skin, 0);
    body->SetTriangles(hair, 1);
    body->RecalculateBounds();
    GameObject& go = tw.Create("Player");
    auto* r = go.AddComponent<SkinnedMeshRenderer>();
    r->sharedMesh = body;
    auto face = std::make_shared<Material>("Face_Default", Color(1.f));
    auto brown = std::make_shared<Material>("Hair_Brown", Color(0.4f, 0.2f, 0.1f, 1.f));
    auto red = std::make_shared<Material>("Hair_Red", Color(0.8f, 0.1f, 0.1f, 1.f));
    r->materials = {face, brown};
    Frame();
    ASSERT_EQ(recorder->draws.size(), 2u);

    // The appearance swap: every material whose name holds "Hair" in the list is replaced.
    auto list = r->materials;
    for (auto& m : list)
        if (m->name.find("Hair") != std::string::npos) m = red;
    r->materials = list;
    Frame();
    ASSERT_EQ(recorder->draws.size(), 2u);
    const bool redDrawn = std::any_of(recorder->draws.begin(), recorder->draws.end(), [&](const DrawItem& d) {
        return d.material == red.get() && d.indexStart == 3;
    });
    EXPECT_TRUE(redDrawn);

    // Fewer materials than sub-meshes: the rest are not drawn.
    r->materials = {face};
    Frame();
    EXPECT_EQ(recorder->draws.size(), 1u);
}

TEST_F(RenderTest, TheMinimapCameraDrawsItsLayersIntoItsTextureBeforeTheScreen) {
    Camera& main = MakeCamera({0, 10, -10}, {45, 0, 0});
    main.cullingMask = ~(1 << 9);
    GameObject& mapGo = tw.Create("MiniMapCamera");
    mapGo.transform().SetPosition({0, 30, 0});
    mapGo.transform().SetEulerAngles({90, 0, 0});
    auto* map = mapGo.AddComponent<Camera>();
    map->orthographic = true;
    map->orthographicSize = 20.f;
    map->depth = 5.f; // above the main camera, yet a texture camera draws first
    map->cullingMask = 1 << 9;
    map->targetTexture = RenderTexture::Create("MiniMap", 128, 128);

    MakeBox({0, 0, 0}, grey, false, "Desk");
    MeshRenderer& icon = MakeBox({0, 1, 0}, wood, false, "Icon");
    icon.gameObject().layer = 9;

    Frame();
    ASSERT_EQ(recorder->passes.size(), 2u);
    EXPECT_EQ(recorder->passes[0].target, map->targetTexture.get());
    EXPECT_EQ(recorder->passes[0].width, 128);
    EXPECT_EQ(recorder->passes[1].target, nullptr);
    ASSERT_EQ(recorder->draws.size(), 2u);
    EXPECT_EQ(recorder->draws[0].material, wood.get()); // the icon, on the map only
    EXPECT_EQ(recorder->draws[1].material, grey.get()); // the desk, on the screen only
    EXPECT_EQ(RenderTexture::Find("MiniMap"), map->targetTexture);
    EXPECT_EQ(map->targetTexture->framesDrawn(), 1);
    EXPECT_EQ(Camera::main(), &main);
}

TEST_F(RenderTest, ScreenQuadsDrawOverTheFrameInOrderOneDrawPerTexture) {
    MakeCamera({0, 0, -10});
    MakeBox({0, 0, 0}, grey);
    auto atlas = std::make_shared<Texture>("Atlas", 8, 8);
    auto map = RenderTexture::Create("Fixture_Map", 16, 16);
    for (auto texture : {atlas, atlas, std::shared_ptr<Texture>(), std::shared_ptr<Texture>(map), atlas})
        render().DrawScreenQuad({{0, 0}, {10, 10}, Color(1.f), texture});
    Frame();
    ASSERT_EQ(recorder->passes.size(), 2u);
    EXPECT_TRUE(recorder->passes[1].overlay);
    ASSERT_EQ(recorder->draws.size(), 1u + 4u); // the box, then the runs: atlas x2, plain, map, atlas
    EXPECT_EQ(recorder->draws[1].indexCount, 12u);
    EXPECT_EQ(recorder->draws[1].material->mainTexture, nullptr); // materials are let go after the frame
    EXPECT_EQ(recorder->draws[4].indexStart, 4u * 6u);

    Frame(); // drawn once, then forgotten
    EXPECT_EQ(recorder->passes.size(), 1u);
}

TEST_F(RenderTest, WithoutACameraTheScreenIsStillCleared) {
    MakeBox({0, 0, 0}, grey);
    Frame();
    ASSERT_EQ(recorder->passes.size(), 1u);
    EXPECT_EQ(recorder->passes[0].clear, CameraClearFlags::SolidColor);
    EXPECT_EQ(stats().drawCalls, 0);
    EXPECT_EQ(Camera::main(), nullptr);
}

} // namespace
} // namespace hp
