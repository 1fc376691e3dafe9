// The game binary started as a player, a script or CI starts it: runs that begin past the start-up
// scene play on top of the saved game, and every refusal is an exit code 2 with one line that says why.

#include "persistence/GameData.h"
#include "platform/app/Application.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace hp {
namespace {

namespace fs = std::filesystem;

// Runs the built game as a child process through the shell and judges it by its exit code, its
// printed text and the save it leaves. The fixture points GameData in the test process at a
// temporary data folder, and DataDir hands that same folder to the child, so the save on disk is
// the only state the two share. The save tests keep one order: write progress, run the game once,
// read back, compare. The refusal and broken-content tests look only at code and text, and the
// last test starts an installed copy instead of the build's binary.
struct RunResult {
    int code = -1;
    std::string output; ///< stdout and stderr together
};

/// Runs the game binary with `args` (already quoted where needed) from `workdir`.
RunResult RunGame(const std::string& args, const fs::path& workdir = fs::current_path()) {
    // The process id keeps test processes running side by side from overwriting each other's
    // output; within one process the runs follow one another, so one name is enough.
    const fs::path out = fs::temp_directory_path() / ("hallpass_cli_" + std::to_string(::getpid()) + ".out");
    // Leak detection is off so that in an AddressSanitizer build a leak report at exit cannot
    // change the exit code under test.
    const std::string command = "cd \"" + workdir.string() + "\" && ASAN_OPTIONS=detect_leaks=0 \"" +
                                HALLPASS_BINARY + "\" " + args + " > \"" + out.string() + "\" 2>&1";
    const int status = std::system(command.c_str());
    RunResult run;
    // WEXITSTATUS means something only after a normal exit; otherwise the code stays at -1, which
    // matches neither the 0 nor the 2 the tests expect.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    fs::remove(out);
    return run;
}

// Gives each test an empty data folder and a reset GameData, whose static state would otherwise
// carry over from one test to the next.
class CommandLineRunTest : public ::testing::Test {
protected:
    CommandLineRunTest() {
        folder = fs::temp_directory_path() / ("hallpass-cli-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
        // Must name the folder that DataDir passes on, or the test would save and load in a
        // different place from the game it runs.
        Application::SetPersistentDataPath((folder / "data").string());
        GameData::Reset();
    }
    ~CommandLineRunTest() override {
        fs::remove_all(folder);
        GameData::Reset();
    }

    /// A save as a player has it after some days: levels 0-3, a few items, their own volumes.
    void WriteProgress() {
        for (int day = 0; day <= 3; ++day) GameData::Set(GameData::level, day);
        GameData::Set(GameData::dumpster, 1);
        GameData::Set(GameData::costumeUnlocked, 0);
        GameData::Set(GameData::costumeUnlocked, 5);
        GameData::Set(GameData::hatUnlocked, 0);
        GameData::Set(GameData::hatUnlocked, 12);
        GameData::Set(GameData::hairColorUnlocked, 0);
        GameData::Set(GameData::eyesColorUnlocked, 0);
        GameData::currentCostumeIndex = 5;
        GameData::currentHatIndex = 12;
        GameData::masterVolume = -6.f;
        GameData::musicVolume = -20.f;
        GameData::SFXVolume = -3.f;
        GameData::farClipPlane = 250.f;
        // The run adds one start of its own, so ExpectProgressKept looks for 8 after this 7.
        GameData::launchCount = 7;
        ASSERT_TRUE(GameData::SaveData());
        // Clears the values from memory, so that later checks can pass only on what is read from
        // disk.
        GameData::Reset();
    }

    /// What the run left in the save, read back into GameData.
    void ReadBack() {
        GameData::Reset();
        ASSERT_EQ(GameData::LoadData(), GameData::LoadResult::Loaded);
    }

    // Holds after exactly one game run since WriteProgress, because of the launch count; call
    // ReadBack first.
    void ExpectProgressKept() {
        for (int day = 0; day <= 3; ++day) EXPECT_TRUE(GameData::IsSet(GameData::level, day)) << "level " << day;
        EXPECT_TRUE(GameData::IsSet(GameData::dumpster, 1));
        EXPECT_TRUE(GameData::IsSet(GameData::costumeUnlocked, 5));
        EXPECT_TRUE(GameData::IsSet(GameData::hatUnlocked, 12));
        EXPECT_EQ(GameData::currentCostumeIndex, 5);
        EXPECT_EQ(GameData::currentHatIndex, 12);
        EXPECT_FLOAT_EQ(GameData::masterVolume, -6.f);
        EXPECT_FLOAT_EQ(GameData::musicVolume, -20.f);
        EXPECT_FLOAT_EQ(GameData::SFXVolume, -3.f);
        EXPECT_FLOAT_EQ(GameData::farClipPlane, 250.f);
        EXPECT_EQ(GameData::launchCount, 8) << "the run counts as one start";
    }

    // Quoted for the shell, so a temporary path with spaces stays one argument.
    std::string DataDir() const { return "--data-dir \"" + (folder / "data").string() + "\""; }

    fs::path folder;
};

TEST_F(CommandLineRunTest, ALevelRunPlaysOnTopOfTheSaveAndAddsWhatItWon) {
    WriteProgress();
    const RunResult run = RunGame("--headless --level 0 --bot level --frames 6000 " + DataDir());
    ASSERT_EQ(run.code, 0) << run.output;
    ReadBack();
    ExpectProgressKept();
    // WriteProgress marks the dumpster for day index 1 only, so a mark at index 0 can come only
    // from the run.
    EXPECT_TRUE(GameData::IsSet(GameData::dumpster, 0)) << "the day the bot won is marked";
}

TEST_F(CommandLineRunTest, AMenuRunPlaysOnTopOfTheSave) {
    WriteProgress();
    const RunResult run = RunGame("--headless --scene 1 --frames 60 " + DataDir());
    ASSERT_EQ(run.code, 0) << run.output;
    ReadBack();
    ExpectProgressKept();
}

TEST_F(CommandLineRunTest, RefusalsExitWithTwoAndOneLineThatSaysWhy) {
    const fs::path file = folder / "a-file";
    std::ofstream(file) << "not a folder";
    // A single name of 5000 characters is beyond the usual Linux limits of 255 for a name and 4096
    // for a path.
    const std::string tooLong = "/tmp/" + std::string(5000, 'x');
    struct Case {
        std::string args;
        const char* says;
    };
    // Each case pairs the arguments with a piece of text the output must contain. The paths fail
    // in different ways: a missing parent, a folder where a file is wanted, a file where a folder
    // is wanted.
    const Case cases[] = {
        {"--report \"" + (folder / "no-such-folder" / "report").string() + "\"", "report"},
        {"--report \"" + folder.string() + "\"", "report"},
        {"--data-dir \"" + file.string() + "\"", "data folder"},
        {"--data-dir /dev/null", "data folder"},
        {"--data-dir " + tooLong, "data folder"},
        {"--content-dir \"" + (folder / "nowhere").string() + "\"", "content folder"},
        {"--content-dir \"" + file.string() + "\"", "content folder"},
        {"--bot level --scene 1", "level scene"},
        {"--seed 1 --seed 2", "--seed is given twice"},
        {"--level 1 --level 2", "--level is given twice"},
    };
    for (const Case& c : cases) {
        // The frame limit ends the run soon even if the arguments are wrongly accepted; the case
        // then fails on its exit code instead of hanging.
        const RunResult run = RunGame("--headless --frames 10 " + c.args);
        EXPECT_EQ(run.code, 2) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args << "\n" << run.output;
    }
}

/// A copy of the shipped content with one file replaced, for runs that meet broken content.
fs::path BrokenContent(const fs::path& folder, const std::string& file, const std::string& text) {
    const fs::path copy = folder / "content";
    // Works on a copy inside the test's folder, so the shipped content stays whole and the
    // fixture's destructor removes the broken one.
    fs::copy(HALLPASS_CONTENT_DIR, copy, fs::copy_options::recursive);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // game starts.
    std::ofstream(copy / file, std::ios::trunc) << text;
    return copy;
}

TEST_F(CommandLineRunTest, BrokenContentMetLaterInTheRunExitsWithTwo) {
    // The start-up scene loads; the menu it loads next does not.
    const fs::path content = BrokenContent(folder, "scenes/menu.json", "{ \"objects\": [ { \"name\": ");
    // The frames must be enough to get past the start-up scene, since the failure is expected only
    // when the menu loads.
    const RunResult run = RunGame("--headless --frames 300 --content-dir \"" + content.string() + "\" " + DataDir());
    EXPECT_EQ(run.code, 2) << run.output;
    EXPECT_NE(run.output.find("menu.json"), std::string::npos) << run.output;
}

TEST_F(CommandLineRunTest, TheInstalledGameRunsFromAnyFolder) {
    if (std::system("command -v cmake > /dev/null 2>&1") != 0) GTEST_SKIP() << "cmake is not installed";
    const fs::path prefix = folder / "prefix";
    const std::string install = "cmake --install \"" + std::string(HALLPASS_BUILD_DIR) + "\" --prefix \"" +
                                prefix.string() + "\" > /dev/null 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    // Fatal, unlike the checks after it, because the rest of the test runs this binary.
    ASSERT_TRUE(fs::exists(prefix / "bin" / "hallpass"));
    EXPECT_TRUE(fs::exists(prefix / "share" / "hallpass" / "content" / "build.json"));
    EXPECT_TRUE(fs::exists(prefix / "share" / "applications" / "hallpass.desktop"));
    EXPECT_TRUE(fs::exists(prefix / "share" / "icons" / "hicolor" / "scalable" / "apps" / "hallpass.svg"));

    // From a folder of its own, with the source tree's content out of reach by name.
    fs::create_directories(folder / "elsewhere");
    // Built by hand because RunGame starts the build's binary. No content folder is passed, so the
    // installed game has to find its content itself.
    const std::string command = "cd \"" + (folder / "elsewhere").string() + "\" && ASAN_OPTIONS=detect_leaks=0 \"" +
                                (prefix / "bin" / "hallpass").string() + "\" --headless --frames 60 " + DataDir() +
                                " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
}

} // namespace
} // namespace hp
