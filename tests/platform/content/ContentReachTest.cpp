// What a scene can reach: every template and animator controller that its fields name (pools, spawners,
// animators), and those that they name in turn, is checked when the scene loads, so that a broken one
// fails the load, naming the broken file and how it was reached, instead of failing while the game runs.

#include "platform/content/ContentFolder.h"
#include "platform/content/ContentTestTypes.h"
#include "platform/content/SceneBuild.h"
#include "platform/object/Scene.h"
#include "platform/object/World.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace hp::test {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// A minimal template that passes the check because it builds something. Its component is a
// recorder, so a copy that woke during the check would leave a line in the journal.
const std::string kGood = R"({"name": "Good", "components": [{"type": "ContentRecorder"}]})";

// Makes the text of a scene with one object, which holds a recorder and then the component under
// test. Both arguments go into the JSON unescaped, so `component` has to be one complete JSON
// object and `name` must hold no quotes. The recorder is there so that an object waking despite a
// failed load shows up in the journal.
std::string Scene1(const std::string& name, const std::string& component) {
    return R"({"objects": [{"name": ")" + name + R"(", "components": [{"type": "ContentRecorder"}, )" + component +
           "]}]}";
}

struct ReachCase {
    const char* what;
    Files files;                       ///< scenes/s.json and what it reaches
    std::string broken;                ///< the file the message starts with
    std::vector<std::string> expected; ///< parts the message holds; "@" stands for the folder's name
};

// GoogleTest finds this operator through the argument's namespace and prints the case's text with
// it, in place of a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& out, const ReachCase& c) { return out << c.what; }

// `folder_` is declared before `tw`, and members are destroyed in reverse order, so the world goes
// first, while the content root still points at the folder. Each case gets a fresh folder,
// although its path is the same within one process.
class ContentReachTest : public ::testing::TestWithParam<ReachCase> {
protected:
    // The journal is one static list shared by the whole test process; lines left by an earlier
    // test would break the check that nothing woke.
    void SetUp() override { Journal().clear(); }
    ContentFolder folder_{"hallpass_reach"};
    TestWorld tw;
};

// Replaces each "@" with the folder's name, which holds the process id and so cannot be written
// into the table of cases. With process 123, "@/scenes/s.json" becomes
// "hallpass_reach_123/scenes/s.json". The search goes on behind the inserted name, so text just
// put in is not searched again.
std::string Expand(std::string text, const ContentFolder& folder) {
    const std::string name = folder.path().filename().string();
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + name.size()))
        text.replace(at, 1, name);
    return text;
}

TEST_P(ContentReachTest, TheLoadFailsNamingTheBrokenFileAndTheWayToIt) {
    const ReachCase& c = GetParam();
    // Several cases put a different templates/Bag.json at the same path. `Write` drops the parsed
    // copies, so a case does not get the template of the one before it.
    for (const auto& [file, text] : c.files)
        folder_.Write(file, text);
    LogCapture log;
    Scene& scene = tw.world.CreateScene("s");
    const std::string error = LoadSceneFile("scenes/s.json", scene);
    SCOPED_TRACE(error);
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test: the result is 0 or npos.
    EXPECT_EQ(error.rfind(folder_.Display(c.broken) + ": ", 0), 0u) << "the broken file comes first";
    for (const std::string& part : c.expected)
        EXPECT_NE(error.find(Expand(part, folder_)), std::string::npos) << "missing: " << Expand(part, folder_);
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    EXPECT_TRUE(scene.objects().empty());
    EXPECT_TRUE(Journal().empty()) << "nothing woke";
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "the one who asked for the load tells the error, once";
}

const std::string kPools = R"({"type": "BodyBagPool", "bodyBag": "Bag"})";

// The way in a message reads from the scene towards the broken file, its hops joined by " > ", and
// the last hop is the field that names the broken file. In the nested case Spawner names Outer,
// and Outer names Inner, whose Part refers to a missing object: the message starts with
// templates/Inner.json, and the way lists s.json, then Outer.json. A template of "{}" parses well
// and still fails, since it builds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentReachTest,
    ::testing::Values(
        ReachCase{"a pool's template is malformed",
                  {{"scenes/s.json", Scene1("Pools", kPools)}, {"templates/Bag.json", R"({"name": "Bag", )"}},
                  "templates/Bag.json",
                  {"malformed JSON", R"((reached from @/scenes/s.json: object "Pools", field "bodyBag"))"}},
        ReachCase{"a pool's template is empty",
                  {{"scenes/s.json", Scene1("Pools", kPools)}, {"templates/Bag.json", "{}"}},
                  "templates/Bag.json",
                  {"the template builds nothing", R"(@/scenes/s.json: object "Pools", field "bodyBag")"}},
        ReachCase{"a pool's template holds only empty objects",
                  {{"scenes/s.json", Scene1("Pools", kPools)},
                   {"templates/Bag.json", R"({"name": "Bag", "children": [{"name": "Top"}, {"name": "Side"}]})"}},
                  "templates/Bag.json",
                  {"the template builds nothing"}},
        ReachCase{"one template of a list is broken",
                  {{"scenes/s.json", Scene1("Pool", R"({"type": "ObjectPool", "templates": ["Good", "Bad"]})")},
                   {"templates/Good.json", kGood},
                   {"templates/Bad.json",
                    R"({"name": "Bad", "components": [{"type": "ContentProbe", "speed": "fast"}]})"}},
                  "templates/Bad.json",
                  {R"(object "Bad", field "speed": expected a number)",
                   R"(reached from @/scenes/s.json: object "Pool", field "templates")"}},
        ReachCase{"a template named by a template",
                  {{"scenes/s.json", Scene1("Spawner", R"({"type": "ContentProbe", "spawn": "Outer"})")},
                   {"templates/Outer.json",
                    R"({"name": "Outer", "components": [{"type": "ContentProbe", "spawn": "Inner"}]})"},
                   {"templates/Inner.json",
                    R"({"name": "Inner", "children": [{"name": "Part", "components": [
                        {"type": "ContentProbe", "other": {"ref": "Nowhere"}}]}]})"}},
                  "templates/Inner.json",
                  {R"(object "Inner/Part", field "other": reference to "Nowhere")",
                   R"((reached from @/scenes/s.json: object "Spawner", field "spawn" > )"
                   R"(@/templates/Outer.json: object "Outer", field "spawn"))"}},
        ReachCase{"an animator controller in a pool's template",
                  {{"scenes/s.json", Scene1("Pools", kPools)},
                   {"templates/Bag.json", R"({"name": "Bag", "children": [{"name": "Lid", "components": [
                        {"type": "Animator", "controller": "Torn"}]}]})"},
                   {"animators/Torn.json", R"({"layers": [ {"states": [ )"}},
                  "animators/Torn.json",
                  {"malformed JSON", R"(reached from @/scenes/s.json: object "Pools", field "bodyBag" > )"
                                     R"(@/templates/Bag.json: object "Bag/Lid", field "controller")"}},
        ReachCase{"an animator controller that is not there",
                  {{"scenes/s.json", Scene1("Walker", R"({"type": "Animator", "controller": "Nowhere"})")}},
                  "animators/Nowhere.json",
                  {"cannot open the file", R"(reached from @/scenes/s.json: object "Walker", field "controller")"}},
        ReachCase{"an animator controller that does not hold together",
                  {{"scenes/s.json", Scene1("Walker", R"({"type": "Animator", "controller": "Loose"})")},
                   {"animators/Loose.json",
                    R"({"layers": [{"states": [{"name": "Idle", "length": 1}], "defaultState": "Sleep"}]})"}},
                  "animators/Loose.json",
                  {R"(layer "Base Layer")", R"("Sleep")", R"(field "controller")"}}));

TEST(ContentReach, ASoundSceneLoadsAndTheChecksLeaveNothingBehind) {
    ContentFolder folder("hallpass_reach_sound");
    folder.Write("templates/Good.json", kGood);
    // Templates that name each other, and one that names itself: each is checked once.
    folder.Write("templates/Ping.json", R"({"name": "Ping", "components": [
        {"type": "ContentRecorder"}, {"type": "ContentProbe", "spawn": "Pong"}]})");
    folder.Write("templates/Pong.json", R"({"name": "Pong", "components": [
        {"type": "ContentRecorder"}, {"type": "ContentProbe", "spawn": "Ping"}]})");
    folder.Write("templates/Again.json", R"({"name": "Again", "components": [
        {"type": "ContentRecorder"}, {"type": "ContentProbe", "spawn": "Again"}]})");
    folder.Write("animators/Lid.json", R"({"layers": [{"states": [{"name": "Closed", "length": 1}]}]})");
    // The pool's list leads into both cycles, so a check that followed names without remembering
    // them would not end here. "Good" stands in the list twice, as a repeated name must not fail
    // the load either.
    folder.Write("scenes/s.json", R"({"objects": [
        {"name": "Pools", "components": [{"type": "ContentRecorder"},
            {"type": "ObjectPool", "templates": ["Good", "Ping", "Good", "Again"]}]},
        {"name": "Lid", "components": [{"type": "ContentRecorder"}, {"type": "Animator", "controller": "Lid"}]}]})");
    Journal().clear();
    TestWorld tw;
    LogCapture log;
    Scene& scene = tw.world.CreateScene("s");
    EXPECT_EQ(LoadSceneFile("scenes/s.json", scene), "");
    EXPECT_EQ(scene.objects().size(), 2u) << "the templates built for the check are gone";
    // All four templates carry a recorder too, so a woken copy would add a line such as
    // "Ping.Awake" here. No Start line is expected, as no frame has run yet.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Pools.Awake", "Pools.OnEnable", "Lid.Awake", "Lid.OnEnable"}))
        << "only the scene's own objects woke";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

} // namespace
} // namespace hp::test
