// Templates instantiated from code, template fields, the content root.

#include "platform/content/Template.h"
#include "platform/content/ContentTestTypes.h"
#include "platform/object/Scene.h"
#include "platform/object/World.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace hp::test {
namespace {

// The journal outlives a single test, so it is emptied before each one; the check that nothing was
// journalled would otherwise see entries left by an earlier test. SetUp runs after both members
// are built, so entries made while the world comes up are dropped too.
class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    ContentRootScope root_; // before the world, so that it outlives it
    TestWorld tw;
};

TEST_F(TemplateTest, ContentRootDefaultsToTheBuildsContentFolder) {
    EXPECT_EQ(root_.saved(), HALLPASS_CONTENT_DIR);
    EXPECT_EQ(ContentRoot(), HALLPASS_TEST_FIXTURES);
}

TEST_F(TemplateTest, InstantiateBuildsAWakeInstanceInTheActiveScene) {
    GameObject* kit = Template("ContentKit").Instantiate();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(&kit->scene(), &tw.world.activeScene());
    EXPECT_EQ(kit->name, "Kit");
    EXPECT_TRUE(kit->activeInHierarchy());
    auto* probe = kit->GetComponent<ContentProbe>();
    EXPECT_TRUE(probe->awakeSawChildActive);
    // References inside a template must land on objects of the same instance: other points at this
    // kit's own Handle, and partner points back at the probe that holds it.
    EXPECT_EQ(probe->other.get(), &kit->transform().Find("Handle")->gameObject());
    EXPECT_EQ(probe->partner.get(), probe);
    // Firing the event on the root must reach the probe on Handle exactly once, which shows that
    // the listener was wired to the child while the instance was built.
    probe->onFire.Invoke();
    EXPECT_EQ(kit->transform().Find("Handle")->gameObject().GetComponent<ContentProbe>()->pings, 1);

    // A second instance is its own.
    GameObject* again = Template("ContentKit").Instantiate();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, kit);
    // Comparing with the second kit's own Handle catches references that were resolved once and
    // then shared, which would still point into the first kit.
    EXPECT_EQ(again->GetComponent<ContentProbe>()->other.get(),
              &again->transform().Find("Handle")->gameObject());
}

TEST_F(TemplateTest, InstantiateUnderAParentAtAPose) {
    Scene& other = tw.world.CreateScene("other");
    GameObject& parent = other.CreateGameObject("Parent");
    parent.transform().SetPosition({10, 0, 0});
    const Quaternion turn = math::Euler({0, 90, 0});
    // The parent stands at x 10, so a pose taken as local would put the kit at x 11. The checks
    // below expect (1, 2, 3), and they expect the parent's scene.
    GameObject* kit = Template("ContentKit").Instantiate({1, 2, 3}, turn, &parent.transform());
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->transform().parent(), &parent.transform());
    EXPECT_EQ(&kit->scene(), &other);
    EXPECT_LT(glm::length(kit->transform().position() - Vector3(1, 2, 3)), 1e-4f); // world pose
    EXPECT_LT(math::Angle(kit->transform().rotation(), turn), 0.01f);
    EXPECT_TRUE(kit->activeInHierarchy());

    // Under an inactive parent it is made but sleeps.
    parent.SetActive(false);
    GameObject* sleeping = Template("ContentKit").Instantiate(&parent.transform());
    ASSERT_NE(sleeping, nullptr);
    EXPECT_FALSE(sleeping->activeInHierarchy());
    // This flag was true for the kit made in the active scene. It stays false here because the
    // instance is created under an inactive parent.
    EXPECT_FALSE(sleeping->GetComponent<ContentProbe>()->awakeSawChildActive);
}

TEST_F(TemplateTest, MissingOrUnnamedTemplateLogsAnErrorAndGivesNull) {
    LogCapture log;
    EXPECT_EQ(Template("ContentNoSuchKit").Instantiate(), nullptr);
    EXPECT_TRUE(log.Contains(
        "no template \"ContentNoSuchKit\" (fixtures/templates/ContentNoSuchKit.json does not exist)"));
    EXPECT_EQ(Template().Instantiate(), nullptr);
    EXPECT_EQ(Template("../escape").Instantiate(), nullptr);
    // One error for each failing call above: the missing file, the template without a name and the
    // name that climbs out of the folder.
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    // A failed Instantiate must leave no half-built object in the scene.
    EXPECT_TRUE(tw.world.activeScene().objects().empty());
}

TEST_F(TemplateTest, TemplateExistsLooksForTheFile) {
    EXPECT_TRUE(TemplateExists("ContentKit"));
    // Only the presence of the file counts, not whether its content is valid: this same template
    // fails CheckTemplate further down. A name may also lead into a subfolder.
    EXPECT_TRUE(TemplateExists("content_errors/Broken"));
    EXPECT_FALSE(TemplateExists("ContentNoSuchKit"));
    EXPECT_FALSE(TemplateExists(""));
    EXPECT_FALSE(TemplateExists("../fixtures/templates/ContentKit"));
}

TEST_F(TemplateTest, FieldCodecReadsANameThatMustExist) {
    Template t;
    FieldReader reader("x.json", "Obj");
    reader.SetField("spawn");
    FieldCodec<Template>::Read(Json("ContentKit"), t, reader);
    EXPECT_EQ(t.name, "ContentKit");
    EXPECT_TRUE(static_cast<bool>(t));
    // Null is accepted and clears the field: t held ContentKit before this line and tests false
    // after it.
    FieldCodec<Template>::Read(Json(nullptr), t, reader);
    EXPECT_FALSE(static_cast<bool>(t));
    // The name is checked when the field is read, so a bad reference throws here, whereas
    // Instantiate on a missing template only logs and gives null.
    EXPECT_THROW(FieldCodec<Template>::Read(Json("ContentNoSuchKit"), t, reader), ContentError);
    EXPECT_THROW(FieldCodec<Template>::Read(Json(3), t, reader), ContentError);
}

TEST_F(TemplateTest, ParsedTemplatesAreCachedUntilCleared) {
    namespace fs = std::filesystem;
    // The process id in the folder name keeps test processes running at the same time from
    // overwriting each other's file.
    const fs::path dir =
        fs::temp_directory_path() / ("hallpass_template_cache_" + std::to_string(::getpid()));
    fs::create_directories(dir / "templates");
    // Opening the stream truncates the old file, and the temporary stream is destroyed at the end
    // of the statement, so the new text is on disk before write returns.
    auto write = [&](int count) {
        std::ofstream(dir / "templates" / "Cached.json")
            << R"({"name": "Cached", "components": [{"type": "ContentProbe", "count": )" << count << "}]}";
    };
    write(1);
    SetContentRoot(dir.string());
    GameObject* a = Template("Cached").Instantiate();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetComponent<ContentProbe>()->count, 1);
    // The file now says 2, but the parse made for the first instance still holds 1, so the next
    // Instantiate gives 1 until the cache is cleared.
    write(2);
    EXPECT_EQ(Template("Cached").Instantiate()->GetComponent<ContentProbe>()->count, 1); // the cached parse
    ClearTemplateCache();
    EXPECT_EQ(Template("Cached").Instantiate()->GetComponent<ContentProbe>()->count, 2);
    // The content root is shared by the whole process, so it goes back to the fixtures before the
    // folder it points at is deleted.
    SetContentRoot(HALLPASS_TEST_FIXTURES);
    fs::remove_all(dir);
}

TEST_F(TemplateTest, CheckTemplateBuildsNothingThatStays) {
    Scene& scratch = tw.world.CreateScene("scratch");
    EXPECT_EQ(CheckTemplate("ContentKit", scratch), "");
    EXPECT_TRUE(scratch.objects().empty());
    // The journal was emptied in SetUp, so an entry here would mean that the check had run
    // component code that writes to it.
    EXPECT_TRUE(Journal().empty());
    // Problems come back as text that names the field and what was expected; the scene must end up
    // empty after a failed check as well.
    EXPECT_NE(CheckTemplate("content_errors/Broken", scratch).find("field \"speed\": expected a number"),
              std::string::npos);
    EXPECT_TRUE(scratch.objects().empty());
}

} // namespace
} // namespace hp::test
