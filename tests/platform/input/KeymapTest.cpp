// The player's keys in their own file beside the save: read at start, written whole, and a damaged file
// plays with the default keys and is left for the player to see.

#include "platform/input/Keymap.h"

#include "platform/app/Application.h"
#include "platform/app/InputFeed.h"
#include "support/SmallFileFixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace hp {
namespace {

namespace fs = std::filesystem;

// The file gets the name that Keymap itself uses, so the test's folder can serve as the game's
// data folder in the last test.
class KeymapFileTest : public test::SmallFileTest {
protected:
    KeymapFileTest() : SmallFileTest("keymap", Keymap::kFileName) {}
};

TEST(KeymapTest, EveryKeyIsFoundByItsName) {
    // The loop covers each value below Count, so a newly added key fails here if it has no name or
    // shares its name with an earlier key.
    for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
        const Key key = static_cast<Key>(i);
        ASSERT_FALSE(KeyName(key).empty()) << i;
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
    EXPECT_EQ(KeyFromName("space"), std::nullopt) << "names are exact";
    EXPECT_EQ(KeyFromName(""), std::nullopt);
}

TEST(KeymapTest, TheDefaultsAreTheKeysTheGameAlwaysHad) {
    const Keymap keys;
    // The vectors are compared in order, so swapping the two keys of an action would fail even
    // though it would play the same.
    EXPECT_EQ(keys.KeysOf(InputAction::MoveForward), (std::vector<Key>{Key::W, Key::UpArrow}));
    EXPECT_EQ(keys.KeysOf(InputAction::MoveBack), (std::vector<Key>{Key::S, Key::DownArrow}));
    EXPECT_EQ(keys.KeysOf(InputAction::MoveLeft), (std::vector<Key>{Key::A, Key::LeftArrow}));
    EXPECT_EQ(keys.KeysOf(InputAction::MoveRight), (std::vector<Key>{Key::D, Key::RightArrow}));
    EXPECT_EQ(keys.KeysOf(InputAction::Use), (std::vector<Key>{Key::Space, Key::Return}));
}

TEST(KeymapTest, BindingDropsRepeatsAndKeepsAtMostAFewKeys) {
    Keymap keys;
    // Count is one past the last real key and is dropped, the second E is dropped as a repeat, and
    // the rest keep their order: E, E, F, Count becomes E, F.
    keys.Bind(InputAction::Use, {Key::E, Key::E, Key::F, Key::Count});
    EXPECT_EQ(keys.KeysOf(InputAction::Use), (std::vector<Key>{Key::E, Key::F}));
    std::vector<Key> many;
    for (int i = 0; i < 20; ++i) many.push_back(static_cast<Key>(i));
    // Twenty different keys are offered and the list is cut to the limit. Bind shortens a long
    // list silently, whereas a file with too many keys is refused as damaged.
    keys.Bind(InputAction::MoveBack, many);
    EXPECT_EQ(keys.KeysOf(InputAction::MoveBack).size(), Keymap::kMaxKeysPerAction);
    EXPECT_TRUE(keys.IsBound(InputAction::MoveForward, Key::W)) << "other actions keep theirs";
}

TEST_F(KeymapFileTest, ASavedKeymapReadsBackTheSame) {
    Keymap keys;
    keys.Bind(InputAction::MoveForward, {Key::I, Key::Alpha8});
    // An action left without keys must be written out as an empty list. Load gives defaults to
    // actions missing from the file, so leaving it out would bring Space and Return back.
    keys.Bind(InputAction::Use, {}); // unbound on purpose
    keys.Bind(InputAction::MoveLeft, {Key::J, Key::LeftShift});
    std::string why;
    ASSERT_TRUE(keys.Save(path, why)) << why;
    EXPECT_EQ(Keymap::Load(path), keys);
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), Keymap::kFileName) << "no temporary file is left behind";
}

TEST_F(KeymapFileTest, AMissingFileIsTheDefaultsAndSaysSo) {
    test::LogCapture log;
    // A missing file is an ordinary state, so it is logged below warning level, unlike a damaged
    // one.
    EXPECT_EQ(Keymap::Load(path), Keymap());
    EXPECT_TRUE(log.Contains("keymap: no " + path));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_FALSE(fs::exists(path)) << "reading writes nothing";
}

TEST_F(KeymapFileTest, AFileThatLeavesActionsOutKeepsTheirDefaults) {
    // An empty list and a missing action mean different things: MoveBack ends up with no keys,
    // while MoveForward, which is not mentioned, keeps W and UpArrow.
    Write(R"({"Use": ["E"], "MoveBack": []})");
    const Keymap keys = Keymap::Load(path);
    EXPECT_EQ(keys.KeysOf(InputAction::Use), std::vector<Key>{Key::E});
    EXPECT_TRUE(keys.KeysOf(InputAction::MoveBack).empty());
    EXPECT_EQ(keys.KeysOf(InputAction::MoveForward), Keymap().KeysOf(InputAction::MoveForward));
}

// Loading is all or nothing. In the unknown action case the entry for Use is valid, yet E is not
// taken over, because one bad entry sends the whole keymap back to the defaults.
TEST_F(KeymapFileTest, ADamagedFileIsTheDefaultsWithAWarningAndIsLeftAsItIs) {
    // Here why is a piece of the expected warning, so the player is told what is wrong and where
    // possible which word. The oversized text is valid JSON followed by spaces, so only its length
    // can make it fail.
    struct Case {
        const char* what;
        std::string text;
        const char* why;
    } cases[] = {
        {"cut off", R"({"Use": ["E")", "not JSON"},
        {"empty", "", "not JSON"},
        {"a list", R"(["E"])", "not an object"},
        {"an unknown action", R"({"Use": ["E"], "Jump": ["Space"]})", "\"Jump\""},
        {"an unknown key", R"({"Use": ["Enter"]})", "\"Enter\""},
        {"a key that is no text", R"({"Use": [32]})", "32"},
        {"keys that are no list", R"({"Use": "E"})", "not a list"},
        {"too many keys", R"({"Use": ["A","B","C","D","E","F","G","H","I"]})", "at most 8"},
        {"far too large", R"({"Use": ["E"]})" + std::string(Keymap::kMaxFileBytes, ' '), "larger than"},
    };
    for (const Case& c : cases) {
        Write(c.text);
        // A new capture for each case keeps the count of one warning from including those of
        // earlier cases.
        test::LogCapture log;
        EXPECT_EQ(Keymap::Load(path), Keymap()) << c.what;
        // This one stops the test on failure, because the message further down reads the last log
        // line and there must be one to read.
        ASSERT_EQ(log.Count(LogLevel::Warning), 1) << c.what;
        EXPECT_TRUE(log.Contains(path + " is damaged")) << c.what;
        EXPECT_TRUE(log.Contains(c.why)) << c.what << ": " << log.lines.back();
        EXPECT_TRUE(log.Contains("default keys")) << c.what;
        // Load must not repair or overwrite the file, or the player would lose the text they could
        // still correct by hand.
        EXPECT_EQ(Contents(), c.text) << c.what;
    }
}

TEST_F(KeymapFileTest, AFolderInThePlaceOfTheFileIsDamageToo) {
    // The path itself becomes a directory. It exists, so the branch for a missing file does not
    // apply, and it must be reported as damage.
    fs::create_directories(path);
    test::LogCapture log;
    EXPECT_EQ(Keymap::Load(path), Keymap());
    EXPECT_TRUE(log.Contains("not a file"));
}

TEST_F(KeymapFileTest, AFailedSaveSaysWhyAndLeavesNoTemporaryBehind) {
    fs::create_directories(path); // a folder with something in it cannot be replaced by the new file
    std::ofstream(fs::path(path) / "note") << "mine";
    std::string why;
    EXPECT_FALSE(Keymap().Save(path, why));
    EXPECT_NE(why.find("cannot replace"), std::string::npos) << why;
    // The failed save must not have emptied or removed what stood in its place.
    EXPECT_TRUE(fs::is_regular_file(fs::path(path) / "note"));
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(folder)) entries += entry.exists();
    EXPECT_EQ(entries, 1) << "only the folder that was there";
}

TEST_F(KeymapFileTest, TheGameReadsTheKeymapInTheDataFolderAtStart) {
    // The data path is shared by the whole process. It is put back right after loading and before
    // the check, so a failing check cannot leave other tests pointed at this folder.
    const std::string previous = Application::persistentDataPath();
    Application::SetPersistentDataPath(folder.string());
    Write(R"({"Use": ["E"]})");
    test::TestWorld tw;
    // This hands the file's keys to the static Input, where they remain after the data path has
    // been changed back.
    InputFeed::LoadKeymap(tw.world);
    Application::SetPersistentDataPath(previous);
    EXPECT_EQ(Input::keymap().KeysOf(InputAction::Use), std::vector<Key>{Key::E});
}

} // namespace
} // namespace hp
