// Layer names, masks, masks written in content, and colliders built from a scene file.

#include "platform/content/SceneBuild.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsScene.h"

#include <gtest/gtest.h>

namespace hp::test {
namespace {

// These tests pin down how layer names, bit masks and content files fit together. Names resolve to
// layer numbers, numbers to single bits, and GetMask joins the bits of several names. The same
// masks are then read from JSON through FieldCodec, where bad input must end in a ContentError
// naming the file and the field. Last, a scene file is loaded and ray and sphere queries confirm
// that its colliders and rigidbody arrived with the right shape, layer and flags.
TEST(LayerMaskTest, NamesAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("Wall"), 10);
    EXPECT_EQ(LayerMask::NameToLayer("Nowhere"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1) << "unnamed layers are not found by an empty name";
    EXPECT_EQ(LayerMask::LayerToName(8), "Player");
    // A mask has 32 bits, so 40 is no layer at all and yields an empty name.
    EXPECT_EQ(LayerMask::LayerToName(40), "");

    LogCapture log;
    EXPECT_EQ(LayerMask::GetMask("Player", "Wall").value, (1u << 8) | (1u << 10));
    // An unknown name adds no bit and leaves the others intact, but it is logged, so a typing
    // error does not go unnoticed.
    EXPECT_EQ(LayerMask::GetMask("Wall", "Nowhere").value, 1u << 10);
    EXPECT_TRUE(log.Contains("Nowhere"));
    EXPECT_TRUE(LayerMask(LayerMask::DefaultRaycastLayers).Contains(0));
    EXPECT_FALSE(LayerMask(LayerMask::DefaultRaycastLayers).Contains(2));
    EXPECT_TRUE(LayerMask(LayerMask::Everything).Contains(31));
    // Shifting a 32-bit value by 32 is undefined in C++, so the range has to be checked before the
    // bit is tested.
    EXPECT_FALSE(LayerMask(LayerMask::Everything).Contains(32));

    LayerMask::SetLayerName(20, "Vent");
    EXPECT_EQ(LayerMask::GetMask("Vent").value, 1u << 20);
    // The names are set through static calls, so clearing this one also keeps "Vent" from leaking
    // into tests that run later.
    LayerMask::SetLayerName(20, "");
    EXPECT_EQ(LayerMask::NameToLayer("Vent"), -1);
}

TEST(LayerMaskTest, ContentWritesAMaskAsANumberOrAListOfNames) {
    struct Good {
        const char* json;
        std::uint32_t value;
    };
    const Good good[] = {
        {"1024", 1u << 10},
        {"-1", LayerMask::Everything},
        {"4294967295", LayerMask::Everything},
        {"[\"Wall\", \"Obstacle\"]", (1u << 10) | (1u << 11)},
        {"[]", 0u},
    };
    for (const Good& g : good) {
        SCOPED_TRACE(g.json);
        FieldReader reader("scenes/level.json", "School/Student_1");
        reader.SetField("vision_mask");
        LayerMask mask;
        FieldCodec<LayerMask>::Read(Json::parse(g.json), mask, reader);
        EXPECT_EQ(mask.value, g.value);
    }

    struct Bad {
        const char* json;
        const char* says;
    };
    // The last entry is 2 to the power 33, which does not fit in 32 bits.
    const Bad bad[] = {
        {"[\"Wall\", \"Nowhere\"]", "unknown layer \"Nowhere\""},
        {"\"Wall\"", "a number or a list of layer names"},
        {"[10]", "a list of layer names"},
        {"1.5", "a number or a list of layer names"},
        {"8589934592", "out of range"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.json);
        FieldReader reader("scenes/level.json", "School/Student_1");
        reader.SetField("vision_mask");
        LayerMask mask;
        try {
            FieldCodec<LayerMask>::Read(Json::parse(b.json), mask, reader);
            // Reached only when Read accepts the bad text; it records a failure and the loop goes
            // on.
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(b.says), std::string::npos) << message;
            EXPECT_NE(message.find("scenes/level.json"), std::string::npos) << message;
            EXPECT_NE(message.find("vision_mask"), std::string::npos) << message;
        }
    }
}

TEST(LayerMaskTest, CollidersAndRigidbodiesComeFromSceneFiles) {
    TestWorld tw;
    Scene& scene = tw.world.CreateScene("physics");
    ASSERT_EQ(LoadSceneFile(std::string(HALLPASS_TEST_FIXTURES) + "/scenes/physics/colliders.json", scene),
              "");

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 20.f, LayerMask::GetMask("Wall")));
    EXPECT_EQ(hit.collider->gameObject().name, "Wall");
    EXPECT_NEAR(hit.distance, 4.9f, 1e-4f);
    auto* box = static_cast<BoxCollider*>(hit.collider);
    EXPECT_EQ(box->size(), Vector3(4, 2, 0.2f));

    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, 20.f)) << "the volume is a trigger";
    ASSERT_EQ(Physics::OverlapSphere({0, 0, -3.5f}, 0.1f).size(), 1u);

    // The capsule lies along Z: 1.8 m end to end, so it reaches 0.9 m from its centre along Z only.
    EXPECT_EQ(Physics::OverlapSphere({10, 0, 0.85f}, 0.01f).size(), 1u);
    // This point is 0.35 m off the axis, so the miss shows that the capsule's radius is below 0.34
    // m.
    EXPECT_EQ(Physics::OverlapSphere({10, 0.35f, 0}, 0.01f).size(), 0u);
    Collider* mover = Physics::OverlapSphere({10, 0, 0}, 0.1f).at(0);
    ASSERT_NE(mover->attachedRigidbody(), nullptr);
    EXPECT_TRUE(mover->attachedRigidbody()->isKinematic);
    EXPECT_EQ(mover->attachedRigidbody()->velocity, Vector3(1, 0, 0));
}

} // namespace
} // namespace hp::test
