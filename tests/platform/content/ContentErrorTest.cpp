// Content errors: each stops the load with one message naming file, object path and field; nothing
// crashes, and the objects made so far are removed without any of their hooks having run.

#include "platform/content/ContentFiles.h"
#include "platform/content/ContentFolder.h"
#include "platform/content/ContentTestTypes.h"
#include "platform/content/SceneBuild.h"
#include "platform/content/Template.h"
#include "platform/object/Scene.h"
#include "platform/object/World.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace hp::test {
namespace {

// One broken scene file and what its error must say. The file is given without its ending and also
// names the scene.
struct ErrorCase {
    const char* file;                  ///< under scenes/content/errors/
    std::vector<const char*> expected; ///< parts the message must hold
    const char* startsWith = nullptr;  ///< the file named first, when it is not the scene file
};

// Lets GoogleTest print a case by its file name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const ErrorCase& c) { return out << c.file; }

// Messages show paths with the "fixtures/" part, while the loader is given paths relative to the
// content root, without it.
const std::string kDir = "fixtures/scenes/content/errors/";

class ContentErrorTest : public ::testing::TestWithParam<ErrorCase> {
protected:
    // The journal is shared by all tests of the process, so entries of an earlier test would look
    // like hooks that ran in this one.
    void SetUp() override { Journal().clear(); }
    ContentRootScope root_; // before the world, so that it outlives it
    TestWorld tw;
};

TEST_P(ContentErrorTest, FailsWithOneClearMessageAndLeavesNothing) {
    const ErrorCase& c = GetParam();
    const std::string file = std::string("scenes/content/errors/") + c.file + ".json";
    // The budget limits how much one Step does. With 1 the failure comes after earlier steps have
    // already made objects, so their removal is tested as well.
    for (int budget : {1000, 1}) { // all at once, and one object per step
        Scene& scene = tw.world.CreateScene(c.file);
        auto build = SceneBuild::Begin(file, scene);
        // Step must report that it is done after an error too, or this loop would not end.
        while (!build->Step(budget)) {
        }
        EXPECT_FALSE(build->Finish());
        EXPECT_TRUE(build->failed());
        const std::string& error = build->error();
        SCOPED_TRACE(error);
        // Usually the scene file comes first. An error inside a template names the template's file
        // first, and such a case sets startsWith.
        const std::string start = c.startsWith ? std::string(c.startsWith) : kDir + c.file + ".json: ";
        EXPECT_EQ(error.rfind(start, 0), 0u) << "the message starts with the file";
        for (const char* part : c.expected)
            EXPECT_NE(error.find(part), std::string::npos) << "missing: " << part;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
        // Objects made before the error must be gone as soon as the build has finished, without
        // waiting for a frame.
        EXPECT_TRUE(scene.objects().empty());
        EXPECT_TRUE(build->roots().empty());
        EXPECT_TRUE(Journal().empty()) << "no hook ran";
        // Runs a frame and then unloads the scene, to catch hooks that were only put off: an
        // object wrongly left in the world would wake now or be told of its destruction.
        tw.Step();
        tw.world.UnloadScene(scene);
        EXPECT_TRUE(Journal().empty());
    }
    // The same through the one-call form.
    Scene& scene = tw.world.CreateScene(c.file);
    // Returns the message itself instead of a build to ask. The cases above have checked the
    // wording, so here it is enough that there is one.
    const std::string error = LoadSceneFile(file, scene);
    EXPECT_NE(error, "");
    EXPECT_TRUE(scene.objects().empty());
}

// To add a case, put a fixture into the errors folder and a row here with the parts its message
// must hold; the order of the parts does not matter. Only template_cycle sets the third member:
// LoopA uses LoopB, which uses LoopA again, and the error is found in LoopB's file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentErrorTest,
    ::testing::Values(
        ErrorCase{"unknown_type",
                  {"object \"School/Gym/Door_2\"", "field \"components[0].type\"",
                   "unknown component type \"NoSuchThing\""}},
        ErrorCase{
            "unknown_field",
            {"object \"School/Gym/Door_2\"", "field \"sped\"", "unknown field of ContentProbe", "speed"}},
        ErrorCase{"bad_enum",
                  {"object \"School/Gym/Door_2\"", "field \"mood\"", "unknown value \"FURIOUS\"",
                   "CALM, ANGRY, SLEEPY"}},
        ErrorCase{"dangling_ref",
                  {"object \"School/Gym/Door_2\"", "field \"other\"",
                   "reference to \"School/Gym/Door_3\", which does not exist"}},
        ErrorCase{"wrong_type", {"object \"School/Gym/Door_2\"", "field \"speed\": expected a number"}},
        ErrorCase{"wrong_ref_type",
                  {"object \"School/Gym/Door_2\"", "field \"partner\"",
                   "reference to \"School/Gym\", which has no ContentProbe component"}},
        ErrorCase{"ambiguous_ref", {"object \"School\"", "field \"other\"", "is ambiguous: 2 objects"}},
        ErrorCase{"bad_method",
                  {"object \"School/Gym/Door_2\"", "field \"onFire\"", "binding [0]",
                   "no component of \"School\" has a method \"Pong\""}},
        ErrorCase{"bad_arg",
                  {"object \"School/Gym/Door_2\"", "field \"onFire\"",
                   "ContentProbe.SetCount takes a whole number"}},
        ErrorCase{"missing_arg", {"field \"onFire\"", "ContentProbe.SetLabel takes a text", "add \"arg\""}},
        ErrorCase{"missing_value_arg",
                  {"object \"School/Volume\"", "field \"onValueChanged\"", "ContentProbe.SetLabel takes a text",
                   "add \"arg\", or bind a method that takes the widget's number (a number)"}},
        ErrorCase{"bad_enum_arg",
                  {"field \"onFire\"", "unknown value \"FURIOUS\" for ContentProbe.SetMood",
                   "CALM, ANGRY, SLEEPY"}},
        ErrorCase{"dangling_target", {"field \"onFire\"", "target \"School/Pool\", which does not exist"}},
        ErrorCase{"abstract_type", {"field \"components[0].type\"", "\"ContentBase\" cannot be created"}},
        ErrorCase{"missing_field_template", {"field \"spawn\"", "no template \"ContentNoSuchKit\""}},
        ErrorCase{"missing_template",
                  {"object \"School/Gym/Door_2\"", "field \"template\"", "no template \"ContentNoSuchKit\"",
                   "fixtures/templates/ContentNoSuchKit.json does not exist"}},
        ErrorCase{"unknown_key", {"object \"School/Gym\"", "field \"compnents\"", "unknown key"}},
        ErrorCase{"bad_layer", {"object \"School/Gym\"", "field \"layer\"", "0 to 31"}},
        ErrorCase{"bad_layer_name", {"object \"School/Gym\"", "field \"layer\"", "unknown layer \"Walls\""}},
        ErrorCase{"bad_position",
                  {"object \"School/Gym\"", "field \"transform.position\"", "list of 3 numbers"}},
        ErrorCase{"template_cycle",
                  {"object \"LoopB/children[0]\"", "field \"template\"", "contains itself",
                   "content_errors/LoopA > content_errors/LoopB > content_errors/LoopA",
                   "in the instance \"School/LoopA\" of fixtures/scenes/content/errors/template_cycle.json"},
                  "fixtures/templates/content_errors/LoopB.json: "},
        ErrorCase{"malformed", {"malformed JSON", "line 3"}},
        ErrorCase{"not_a_list", {"\"objects\" must be a list"}}));

// --- nesting: generated, since a fixture deep enough to matter is too big to keep ---

/// `depth` objects, each the only child of the one before: {"name": "n", "children": [{"name": "n", ...}]}.
std::string Chain(int depth) {
    // Built with loops, not recursion, so that 20000 levels cost the test no stack. An object adds
    // two levels of JSON, itself and its list of children, so Chain(20000) nests 40000 deep before
    // the scene around it is counted.
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += R"({"name": "n", "components": [{"type": "ContentRecorder"}], "children": [)";
    for (int i = 0; i < depth; ++i)
        text += "]}";
    return text;
}

// Brackets(2) gives "[[]]": valid JSON that holds nothing but its own depth.
std::string Brackets(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

// A small content folder written for one test, and the error that loading its scenes/s.json must
// give.
struct NestingCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files; ///< scenes/s.json and what it uses
    // Relative to the folder, like the paths in files; the test turns it into the form that
    // messages show.
    std::string first;                                      ///< the file the message starts with
    std::vector<std::string> expected;
};

std::ostream& operator<<(std::ostream& out, const NestingCase& c) { return out << c.what; }

class ContentNestingTest : public ::testing::TestWithParam<NestingCase> {};

TEST_P(ContentNestingTest, TooDeepIsAContentErrorNotACrash) {
    const NestingCase& c = GetParam();
    // Made before the world, so that the files are still there while the world is taken down.
    ContentFolder folder("hallpass_nesting");
    for (const auto& [file, text] : c.files)
        folder.Write(file, text);
    Journal().clear();
    TestWorld tw;
    Scene& scene = tw.world.CreateScene("s");
    const std::string error = LoadSceneFile("scenes/s.json", scene);
    // Cut to 400 characters: if the path of a deep object were written out in full, the trace
    // would bury the failure.
    SCOPED_TRACE(error.substr(0, 400));
    EXPECT_EQ(error.rfind(folder.Display(c.first) + ": ", 0), 0u);
    for (const std::string& part : c.expected)
        EXPECT_NE(error.find(part), std::string::npos) << "missing: " << part;
    // The path of an object thousands of levels down has to be shortened in the message, as in
    // "n/n/n/.../n/n".
    EXPECT_LT(error.size(), 400u) << "a message one can read";
    EXPECT_TRUE(scene.objects().empty());
    EXPECT_TRUE(Journal().empty());
}

// Both texts are made from the loader's own limits, so changing a limit does not break the tests.
const std::string kDeeper = "objects nest deeper than " + std::to_string(content::kMaxObjectDepth) + " levels";
const std::string kBrackets = "lists and objects nest deeper than " + std::to_string(content::kMaxJsonNesting) +
                              " levels at line 1, column " + std::to_string(content::kMaxJsonNesting + 1);

// Two limits are tested: levels of objects and levels of JSON brackets. The first case reaches 2 *
// kMaxObjectDepth + 5 bracket levels, so the bracket limit must be at least that for the object
// message to appear. In the second, the template is within the limit alone and passes it only
// below "Top". In the case with brackets in a text, the error must be the misspelt key "nme",
// which shows that the 5000 brackets, and the one after an escaped quote, were not counted.
std::vector<NestingCase> NestingCases() {
    return {
        NestingCase{"one object past the limit",
                    {{"scenes/s.json", R"({"objects": [)" + Chain(content::kMaxObjectDepth + 1) + "]}"}},
                    "scenes/s.json",
                    {kDeeper, "object \"n/n/n/.../n/n\""}},
        NestingCase{"a template that nests past the limit inside a scene's objects",
                    {{"scenes/s.json", R"({"objects": [{"name": "Top", "children": [{"template": "Deep"}]}]})"},
                     {"templates/Deep.json", Chain(content::kMaxObjectDepth)}},
                    "templates/Deep.json",
                    {kDeeper, "(in the instance \"Top/n\" of "}},
        NestingCase{"twenty thousand children", {{"scenes/s.json", R"({"objects": [)" + Chain(20000) + "]}"}},
                    "scenes/s.json",
                    {"lists and objects nest deeper than"}},
        NestingCase{"a field's value",
                    {{"scenes/s.json", R"({"objects": [{"components": [{"type": "ContentProbe", "numbers": )" +
                                           Brackets(100000) + "}]}]}"}},
                    "scenes/s.json",
                    {"lists and objects nest deeper than"}},
        NestingCase{"brackets in texts do not count",
                    {{"scenes/s.json", R"({"objects": [{"components": [{"type": "ContentProbe", "label": ")" +
                                           std::string(5000, '[') + R"(\"["}], "nme": 1}]})"}},
                    "scenes/s.json",
                    {"unknown key"}},
        NestingCase{"a template's file",
                    {{"scenes/s.json", R"({"objects": [{"components": [{"type": "ContentProbe", "spawn": "Deep"}]}]})"},
                     {"templates/Deep.json", R"({"name": "Deep", "components": [{"type": "ContentProbe", "numbers": )" +
                                                 Brackets(content::kMaxJsonNesting) + "}]}"}},
                    "templates/Deep.json",
                    {"lists and objects nest deeper than"}},
        NestingCase{"an animator controller's file",
                    {{"scenes/s.json", R"({"objects": [{"components": [{"type": "Animator", "controller": "Deep"}]}]})"},
                     {"animators/Deep.json", Brackets(content::kMaxJsonNesting + 1)}},
                    "animators/Deep.json",
                    {kBrackets}}};
}

INSTANTIATE_TEST_SUITE_P(Cases, ContentNestingTest, ::testing::ValuesIn(NestingCases()));

TEST(ContentNesting, TheDeepestAllowedHierarchyLoads) {
    ContentFolder folder("hallpass_nesting_ok");
    // Exactly at the limit, where the first nesting case is one object past it. Together they fix
    // the boundary.
    folder.Write("scenes/s.json", R"({"objects": [)" + Chain(content::kMaxObjectDepth) + "]}");
    Journal().clear();
    TestWorld tw;
    Scene& scene = tw.world.CreateScene("s");
    EXPECT_EQ(LoadSceneFile("scenes/s.json", scene), "");
    // The scene's list holds children as well as roots, so a single chain counts one object for
    // each level.
    EXPECT_EQ(scene.objects().size(), static_cast<std::size_t>(content::kMaxObjectDepth));
}

TEST(ContentErrorInTemplate, NamesTheTemplateFileAndTheInstance) {
    ContentRootScope root;
    Journal().clear();
    {
        TestWorld tw;
        Scene& scene = tw.world.CreateScene("x");
        const std::string error = LoadSceneFile("scenes/content/errors/template_error.json", scene);
        // The whole message is compared, to fix the order of its parts: the template's file, the
        // object inside the template, the field, the reason, and last the instance with the scene
        // file that uses it.
        EXPECT_EQ(error,
                  "fixtures/templates/content_errors/Broken.json: object \"Broken/Part\", field \"speed\": "
                  "expected a number (in the instance \"School/Shed\" of "
                  "fixtures/scenes/content/errors/template_error.json)");
        EXPECT_TRUE(scene.objects().empty());
        EXPECT_TRUE(Journal().empty());

        // Instantiating it from code logs the error and gives null.
        LogCapture log;
        // There is no scene file to report to on this path, so the error goes to the log and the
        // caller must be ready for null.
        EXPECT_EQ(Template("content_errors/Broken").Instantiate(), nullptr);
        EXPECT_TRUE(log.Contains(
            "fixtures/templates/content_errors/Broken.json: object \"Broken/Part\", field \"speed\""));
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        // The template's root was begun before its part failed, and it must not stay behind in the
        // active scene.
        EXPECT_TRUE(tw.world.activeScene().objects().empty());
    }
}

} // namespace
} // namespace hp::test
