// The content check: every scene of content/build.json and every template under content/templates
// builds (every field, reference and level-bound event resolved) without a content error. Nothing is
// woken, so the check needs no running game.

#include "platform/app/SceneManager.h"
#include "platform/content/SceneBuild.h"
#include "platform/content/Template.h"
#include "platform/object/Scene.h"
#include "platform/object/World.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hp::test {
namespace {

namespace fs = std::filesystem;

// Points the content root at the game's own content for each test. The fixture is built before the
// test body's TestWorld, so the root outlives that world.
class ContentCheck : public ::testing::Test {
protected:
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR};
};

TEST_F(ContentCheck, EverySceneOfTheBuildListLoads) {
    TestWorld tw;
    SceneManager& scenes = SceneManager::Of(tw.world);
    ASSERT_EQ(scenes.buildListError(), "");
    // Fixes the number of scenes, so adding or removing one means changing this line and its list
    // too.
    ASSERT_EQ(scenes.sceneCountInBuildSettings(), 6)
        << "0 start-up, 1 menu, 2 level, 3 tutorial, 4 ending, 5 the sandbox wing";
    for (int i = 0; i < scenes.sceneCountInBuildSettings(); ++i) {
        const std::string file = scenes.ScenePathByBuildIndex(i);
        // Each file gets an empty scene of its own, so leftovers show up against the file that
        // made them.
        Scene& scratch = tw.world.CreateScene("check " + file, i);
        EXPECT_EQ(CheckSceneFile(file, scratch), "") << "build index " << i << ": " << file;
        EXPECT_TRUE(scratch.objects().empty());
        tw.world.UnloadScene(scratch);
    }
}

TEST_F(ContentCheck, EveryTemplateBuilds) {
    TestWorld tw;
    Scene& scratch = tw.world.CreateScene("check templates");
    const fs::path dir = fs::path(ContentRoot()) / "templates";
    int checked = 0;
    // A missing templates folder is no failure.
    if (fs::is_directory(dir))
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            // Turns the path into the name content uses: templates/doors/Metal.json becomes
            // "doors/Metal", with forward slashes on every platform.
            const std::string name =
                entry.path().lexically_relative(dir).replace_extension().generic_string();
            EXPECT_TRUE(TemplateExists(name)) << name;
            EXPECT_EQ(CheckTemplate(name, scratch), "") << "template " << name;
            ++checked;
        }
    EXPECT_TRUE(scratch.objects().empty());
    // Puts the count into the test report, since the test also passes with none.
    RecordProperty("templates", checked);
}

} // namespace
} // namespace hp::test
