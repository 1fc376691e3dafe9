// The game's own art: textures painted from recipes (seamless, the same bytes every time, every shipped
// recipe valid), props built by name into the box their collider fills, and the school drawn with
// textured materials everywhere but where content says a flat colour is meant.

#include "platform/app/SceneManager.h"
#include "platform/content/Template.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/render/Props.h"
#include "platform/render/Render.h"
#include "platform/render/Textures.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace hp {
namespace {

// Pastes the text between the brackets as it stands, so a caller can pass two recipes separated by
// a comma, as the duplicate-name case does.
Json Recipes(const std::string& texture) { return Json::parse(R"({"textures": [)" + texture + "]}"); }

// --- textures ---

TEST(ProceduralTexturesTest, EveryPatternPaintsTheSameBytesTwiceAndTilesWithoutASeam) {
    for (const char* pattern : {"Tiles", "Planks", "Plaster", "Brick", "Grass", "Asphalt", "Metal", "Fabric"}) {
        SCOPED_TRACE(pattern);
        const auto recipes = ProceduralTextures::ParseRecipes(
            Recipes(std::string(R"({"name": "T", "size": 64, "cells": [4, 4], "seed": 5, "pattern": ")") + pattern +
                    "\"}"),
            "textures.json");
        ASSERT_EQ(recipes.size(), 1u);
        // Two separate calls with one recipe, so equal pixels mean that painting depends on
        // nothing but the recipe.
        const auto a = ProceduralTextures::Paint(recipes[0]), b = ProceduralTextures::Paint(recipes[0]);
        EXPECT_EQ(a->pixels(), b->pixels());
        EXPECT_TRUE(a->mipmaps);
        // Across the wrap the step between neighbours is no larger than the image's usual steps: compare
        // the last column with the first against the largest step inside a row of smooth noise patterns.
        const int n = a->width();
        // Pixels lie row by row with four bytes each. At width 64, channel 2 of the pixel x = 63,
        // y = 1 is byte (64 + 63) * 4 + 2 = 510. The image is square, so `n` serves as both width
        // and height.
        auto at = [&](int x, int y, int c) { return static_cast<int>(a->pixels()[(y * n + x) * 4 + c]); };
        long wrap = 0, inside = 0;
        for (int y = 0; y < n; ++y)
            for (int c = 0; c < 3; ++c) {
                wrap += std::abs(at(n - 1, y, c) - at(0, y, c));
                // The yardstick is the step across the middle, columns 31 and 32 at size 64. Four
                // cells to 64 pixels are 16 pixels each, so the middle falls on a cell border just
                // as the wrap does, and patterns laid out on the grid are compared like with like.
                inside += std::abs(at(n / 2, y, c) - at(n / 2 - 1, y, c));
            }
        // Both sums run over 64 rows and 3 channels, 192 samples. The added term allows 8 levels
        // for each, 1536 in all, so a pattern that happens to be even across the middle is not
        // held to a wrap of exactly zero.
        EXPECT_LE(wrap, inside * 3 + n * 3 * 8) << "the right edge does not meet the left";
        // Not one flat colour.
        std::set<int> values;
        // Samples the diagonal, where x equals y, and packs red, green and blue into one number so
        // that two colours match only if all three channels do. Among the 64 samples at least four
        // colours must turn up.
        for (int y = 0; y < n; ++y)
            values.insert(at(y % n, y, 0) * 65536 + at(y % n, y, 1) * 256 + at(y % n, y, 2));
        EXPECT_GT(values.size(), 3u);
    }
}

TEST(ProceduralTexturesTest, ASeedChangesThePaintAndBadRecipesNameTheirFault) {
    // Everything but the seed is fixed, so a difference in the pixels can come from nothing else.
    auto paint = [](int seed) {
        return ProceduralTextures::Paint(ProceduralTextures::ParseRecipes(
            Recipes(R"({"name": "T", "pattern": "Plaster", "size": 32, "seed": )" + std::to_string(seed) + "}"),
            "t.json")[0]);
    };
    EXPECT_NE(paint(1)->pixels(), paint(2)->pixels());

    struct Case {
        const char* recipe;
        const char* message;
    };
    // Each recipe is paired with a fragment its error must contain: the key or the value at fault.
    // For instance, 100 lies between the powers 64 and 128 and is refused for its size.
    for (const Case& c : {
             Case{R"({"pattern": "Tiles"})", "needs a \"name\""},
             Case{R"({"name": "T", "pattern": "Polka"})", "Polka"},
             Case{R"({"name": "T", "size": 100})", "power of two"},
             Case{R"({"name": "T", "cells": [0, 4]})", "\"cells\""},
             Case{R"({"name": "T", "lineWidth": 0.9})", "\"lineWidth\""},
             Case{R"({"name": "T", "glitter": 1})", "glitter"},
             Case{R"({"name": "T"}, {"name": "T"})", "twice"},
         }) {
        SCOPED_TRACE(c.recipe);
        try {
            ProceduralTextures::ParseRecipes(Recipes(c.recipe), "t.json");
            // Reached when parsing did not throw. It records a failure and lets the loop go on to
            // the other recipes. An exception of another type is not caught below and fails the
            // test too.
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            // Whoever edits the content needs both halves of the message: what is wrong, and the
            // file it is in.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("t.json"), std::string::npos) << e.what();
        }
    }
}

TEST(ProceduralTexturesTest, TheShippedRecipesAllPaint) {
    // Loaded explicitly so that a broken bank stops the test here with its own error text, and not
    // further down as a list of missing names.
    ASSERT_TRUE(ProceduralTextures::LoadBank(HALLPASS_CONTENT_DIR)) << ProceduralTextures::bankError();
    // Needs a name: an unnamed temporary would be destroyed at the end of this line instead of at
    // the end of the test.
    test::ContentRootScope root{HALLPASS_CONTENT_DIR};
    const auto names = ProceduralTextures::Names();
    // A minimum, not the full list: the bank may hold further recipes, and the loop below paints
    // those too.
    for (const char* kind : {"Tiles_Washroom", "Wood_Floor", "Plaster_Wall", "Brick_Outer", "Grass", "Asphalt",
                             "Metal_Steel"})
        EXPECT_NE(std::find(names.begin(), names.end(), kind), names.end()) << kind;
    for (const std::string& name : names) {
        const auto t = ProceduralTextures::Find(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t, ProceduralTextures::Find(name)) << "painted once, kept";
    }
    // The school test at the end of these tests excuses the materials on this list from having a
    // texture.
    EXPECT_FALSE(ProceduralTextures::FlatColourMaterials().empty());
}

TEST(ProceduralTexturesTest, AMaterialNamesItsTextureAndLaysItOnTheWorld) {
    test::ContentRootScope root{HALLPASS_CONTENT_DIR};
    FieldReader reader("t.json", "Floor");
    std::shared_ptr<Material> m;
    // Goes through the codec for material fields, so the JSON keys are tested along with the
    // material they produce.
    FieldCodec<std::shared_ptr<Material>>::Read(
        Json::parse(R"({"name": "ArtTest_Floor", "color": [1, 1, 1, 1], "texture": "Wood_Floor", "worldUV": true,
                        "textureScale": [0.5, 0.5]})"),
        m, reader);
    ASSERT_NE(m, nullptr);
    // Compares pointers: the material shares the bank's texture and does not hold a painted copy.
    EXPECT_EQ(m->mainTexture, ProceduralTextures::Find("Wood_Floor"));
    EXPECT_TRUE(m->worldUV);
    // The texture offset of the material rules still moves it.
    m->SetTextureOffset("_MainTex", {0.25f, 0.f});
    EXPECT_EQ(m->GetTextureOffset("_MainTex"), Vector2(0.25f, 0.f));
    // An unknown texture name has to fail while the content is read. A material left without its
    // texture would draw as a plain colour and be easy to overlook.
    EXPECT_THROW(FieldCodec<std::shared_ptr<Material>>::Read(
                     Json::parse(R"({"name": "ArtTest_Bad", "texture": "NoSuchTexture"})"), m, reader),
                 ContentError);
}

// --- props ---

TEST(PropsTest, EveryPropBuildsOneSubMeshPerSlotInsideItsBoxForEveryFront) {
    // Three different lengths, so a prop that mixes up its axes breaks a bound. The same box is
    // used for each front, because turning a prop must not swap its width and depth.
    const Vector3 size(1.2f, 0.8f, 0.6f);
    for (std::string_view prop : Props::Names()) {
        for (PropFront front : {PropFront::NegZ, PropFront::PosZ, PropFront::NegX, PropFront::PosX}) {
            SCOPED_TRACE(std::string(prop) + " front " + std::to_string(static_cast<int>(front)));
            const auto mesh = Props::Build(prop, size, front);
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(mesh->Validate(), "");
            // Slots() and Build() must agree, as materials are assigned by slot and drawn by
            // submesh.
            ASSERT_EQ(mesh->subMeshCount(), static_cast<int>(Props::Slots(prop).size()));
            for (int s = 0; s < mesh->subMeshCount(); ++s)
                EXPECT_GT(mesh->GetSubMesh(s).indexCount, 0u) << "slot " << s << " is empty";
            EXPECT_EQ(mesh->colors().size(), mesh->vertices().size()) << "occlusion is baked into colours";
            // Inside the collider's box, but for what only shows above it (a monitor on its desk, plants in
            // their bed) and the hair's breadth of handles and sills.
            const Bounds b = mesh->bounds();
            // Added on each side checked: with a width of 1.2, x may run from -0.68 to 0.68.
            const float slack = 0.08f;
            EXPECT_GE(b.min().x, -size.x / 2 - slack);
            EXPECT_LE(b.max().x, size.x / 2 + slack);
            EXPECT_GE(b.min().z, -size.z / 2 - slack);
            EXPECT_LE(b.max().z, size.z / 2 + slack);
            EXPECT_GE(b.min().y, -size.y / 2 - slack);
            // These two are excused from the upper limit alone. Their sides and underside are
            // still held to the box.
            if (prop != "ComputerDesk" && prop != "GardenBed") {
                EXPECT_LE(b.max().y, size.y / 2 + slack);
            }
            // Built the size it is asked for: it fills most of its box.
            EXPECT_GT(b.size().y, size.y * 0.5f);
        }
    }
    // An unknown name is answered with a null mesh and an empty slot list, not with an exception,
    // so callers have to check the result.
    EXPECT_EQ(Props::Build("Teapot", size), nullptr);
    EXPECT_TRUE(Props::Slots("Teapot").empty());
}

TEST(PropsTest, TheFrontTurnsTheOpenSideAndTheBoxStaysTheSame) {
    // A locker's door and handle stand out on its front: the box's far side in that direction.
    const Vector3 size(0.7f, 1.9f, 0.5f);
    // `out` is the unit vector pointing away from the front. A dot product with it measures how
    // far a vertex lies in that direction.
    struct Case {
        PropFront front;
        Vector3 out;
    };
    for (const Case& c : {Case{PropFront::NegZ, {0, 0, -1}}, Case{PropFront::PosZ, {0, 0, 1}},
                          Case{PropFront::NegX, {-1, 0, 0}}, Case{PropFront::PosX, {1, 0, 0}}}) {
        const auto mesh = Props::Build("Locker", size, c.front);
        // Starts below any distance a vertex can have, so the first vertex replaces it.
        float reach = -1e9f;
        for (const Vector3& v : mesh->vertices())
            reach = std::max(reach, glm::dot(v, c.out));
        // Half the box along the front's axis: 0.25 for the two Z fronts and 0.35 for the two X
        // fronts. The absolute value is needed because `out` is negative for NegZ and NegX.
        const float half = std::abs(glm::dot(size * 0.5f, c.out));
        EXPECT_GT(reach, half) << "the handle stands out on the front";
        // The same measurement in the opposite direction. Without it, a locker with handles on
        // both sides would pass.
        float back = -1e9f;
        for (const Vector3& v : mesh->vertices())
            back = std::max(back, glm::dot(v, -c.out));
        // The margin covers rounding only. It is far smaller than the slack the general prop test
        // grants.
        EXPECT_LE(back, half + 1e-4f) << "nothing stands out behind";
    }
}

// --- the school ---

TEST(SchoolArtTest, EveryRendererOfTheSchoolBuildsAndIsTexturedUnlessMeantFlat) {
    test::ContentRootScope root{HALLPASS_CONTENT_DIR};
    test::TestWorld tw{7};
    // The scene has to be loaded before anything can be found in it. On failure the manager's own
    // error is printed.
    ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(2)) << SceneManager::Of(tw.world).lastError();
    GameObject* school = tw.world.Find("School");
    ASSERT_NE(school, nullptr);
    const auto& flat = ProceduralTextures::FlatColourMaterials();
    std::set<std::string> props;
    int renderers = 0;
    for (MeshRenderer* r : school->GetComponentsInChildren<MeshRenderer>(true)) {
        ++renderers;
        // Only the object's name, used to label failures. Several objects may share it.
        const std::string path = r->gameObject().name;
        const Mesh* mesh = r->GetMesh();
        ASSERT_NE(mesh, nullptr) << path;
        EXPECT_EQ(mesh->Validate(), "") << path;
        EXPECT_EQ(static_cast<int>(r->materials.size()), mesh->subMeshCount()) << path << ": a material per part";
        for (const auto& m : r->materials) {
            ASSERT_NE(m, nullptr) << path;
            // The exemption goes by material name, so renaming a material in one place and not the
            // other makes this check fail.
            const bool meantFlat = std::find(flat.begin(), flat.end(), m->name) != flat.end();
            EXPECT_TRUE(m->mainTexture || meantFlat) << path << ": " << m->name << " has no texture";
        }
        // Records the mesh's name, not the object's, so the check at the end rests on what was
        // really built.
        props.insert(mesh->name);
    }
    // Guards the loop above, which would pass without checking anything if the school came up
    // empty.
    EXPECT_GT(renderers, 200);
    for (const char* prop : {"Desk", "Chair", "Locker", "Bookshelf", "Sink", "Partition", "Tree", "Window",
                             "DoorFrame", "Blackboard", "Bench", "Fence"})
        EXPECT_TRUE(props.count(prop)) << "the school has no " << prop;
}

} // namespace
} // namespace hp
