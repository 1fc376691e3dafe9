// A classroom from a scene file: procedural meshes, materials named once and shared, cameras, the rig,
// and the static geometry merged into a few draws.

#include "RenderFixture.h"

#include "platform/content/SceneBuild.h"
#include "platform/content/Template.h"

namespace hp {
namespace {

using test::RenderTest;

TEST_F(RenderTest, AClassroomFromContentDrawsInAFewCalls) {
    const std::string savedRoot = ContentRoot();
    SetContentRoot(HALLPASS_TEST_FIXTURES);
    Scene& scene = tw.world.CreateScene("classroom");
    const std::string error = LoadSceneFile("scenes/render/classroom.json", scene);
    SetContentRoot(savedRoot);
    ASSERT_EQ(error, "");

    auto* desk1 = tw.world.Find("Classroom/Desk_1")->GetComponent<MeshRenderer>();
    auto* desk2 = tw.world.Find("Classroom/Desk_2")->GetComponent<MeshRenderer>();
    EXPECT_EQ(desk1->sharedMaterial(), desk2->sharedMaterial()); // defined once, named again
    EXPECT_EQ(desk1->sharedMaterial()->name, "Fixture_Wood");
    EXPECT_EQ(tw.world.Find("Classroom/Desk_1")->GetComponent<MeshFilter>()->mesh,
              tw.world.Find("Classroom/Desk_2")->GetComponent<MeshFilter>()->mesh);

    Camera* main = Camera::main();
    ASSERT_NE(main, nullptr);
    EXPECT_FLOAT_EQ(main->fieldOfView, 50.f);
    EXPECT_FLOAT_EQ(main->farClipPlane, 500.f);
    auto* map = tw.world.Find("MiniMap Camera")->GetComponent<Camera>();
    ASSERT_NE(map->targetTexture, nullptr);
    EXPECT_EQ(map->targetTexture->width(), 200);

    QualitySettings::SetQualityLevel(0);
    Frame();
    // The classroom lies inside one batching cell: floor, walls and both desks make three static
    // batches (one per material); then the player and its blob.
    EXPECT_EQ(render().staticBatchCount(), 3);
    EXPECT_EQ(stats().cameras, 2);
    EXPECT_EQ(stats().blobShadows, 1);
    EXPECT_EQ(stats().drawCalls, 3 + 1 + 1);

    // The rig has put the camera behind the player, looking down at it.
    const Vector3 toPlayer = tw.world.Find("Player")->transform().position() - main->transform().position();
    EXPECT_LT(main->transform().position().z, 14.f);
    EXPECT_GT(glm::dot(math::Normalized(toPlayer), main->transform().forward()), 0.99f);
}

TEST_F(RenderTest, ContentErrorsNameTheMaterialOrShape) {
    struct Case {
        const char* json;
        const char* message;
    };
    for (const Case& c : {
             Case{R"({"shape": "Teapot"})", "unknown mesh shape \"Teapot\""},
             Case{R"("NoSuchMaterial")", "unknown material \"NoSuchMaterial\""},
             Case{R"({"name": "Fixture_Twice", "color": [1, 0, 0, 1]})", ""},
             Case{R"({"name": "Fixture_Twice", "color": [0, 1, 0, 1]})", "defined differently"},
             Case{R"({"name": "Fixture_Odd", "glow": 1})", "unknown material property \"glow\""},
         }) {
        FieldReader reader("scenes/test.json", "Desk");
        reader.SetField("field");
        std::string caught;
        try {
            if (std::string(c.json).find("shape") != std::string::npos) {
                const TypeInfo* type = Registry::Find("MeshFilter");
                ASSERT_NE(type, nullptr);
                MeshFilter filter;
                type->FindField("mesh")->read(filter, Json::parse(c.json), reader);
            } else {
                std::shared_ptr<Material> material;
                FieldCodec<std::shared_ptr<Material>>::Read(Json::parse(c.json), material, reader);
            }
        } catch (const ContentError& e) {
            caught = e.what();
        }
        if (*c.message)
            EXPECT_NE(caught.find(c.message), std::string::npos) << c.json << " gave: " << caught;
        else
            EXPECT_EQ(caught, "") << c.json;
    }
}

} // namespace
} // namespace hp
