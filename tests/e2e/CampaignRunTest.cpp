// The tutorial and campaign bots from the command line, as CI or a player runs them: the exit code says
// whether the bot won, the output carries its journal and a last line of what it proved, and a run that
// asks a bot for what it does not play is refused.

#include "persistence/GameData.h"
#include "platform/app/Application.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace hp {
namespace {

namespace fs = std::filesystem;

class CampaignRunTest : public ::testing::Test {
protected:
    CampaignRunTest() {
        folder = fs::temp_directory_path() / ("hallpass-campaignrun-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
        Application::SetPersistentDataPath((folder / "data").string());
        GameData::Reset();
    }
    ~CampaignRunTest() override {
        fs::remove_all(folder);
        GameData::Reset();
    }

    /// Runs the game headless with `args` and the test's data folder; the exit code, `output` its lines.
    int Run(const std::string& args) {
        const fs::path out = folder / "out.txt";
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 \"" + std::string(HALLPASS_BINARY) +
                                    "\" --headless --data-dir \"" + (folder / "data").string() + "\" " + args +
                                    " > \"" + out.string() + "\" 2>&1";
        const int status = std::system(command.c_str());
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        output = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool Said(const std::string& line) const { return output.find(line) != std::string::npos; }

    fs::path folder;
    std::string output;
};

TEST_F(CampaignRunTest, TheTutorialBotWinsTheTutorial) {
    ASSERT_EQ(Run("--bot tutorial"), 0) << output;
    EXPECT_TRUE(Said("bot: the tutorial won through its three rooms")) << output;
    EXPECT_TRUE(Said("buried the body")) << output;
}

TEST_F(CampaignRunTest, TheCampaignBotPlaysTheLastMissingMarkAndEndsOnTheEnding) {
    // Every day open and marked but for the dumpster on day 1.
    for (int day = 0; day < 10; ++day) {
        GameData::Set(GameData::level, day);
        if (day > 0) GameData::Set(GameData::dumpster, day);
        GameData::Set(GameData::sewers, day);
        GameData::Set(GameData::ground, day);
    }
    ASSERT_TRUE(GameData::SaveData());
    GameData::Reset();
    ASSERT_EQ(Run("--bot campaign"), 0) << output;
    EXPECT_TRUE(Said("Day 1 dumpster: won at ")) << "one line for the day played\n" << output;
    EXPECT_TRUE(Said("the menu reads \"Compete game 100%\"; tapped Ending")) << output;
    EXPECT_TRUE(Said("the ending shows")) << output;
    EXPECT_TRUE(Said("bot: the campaign: 1 days played from the menu")) << output;
    GameData::LoadData();
    EXPECT_TRUE(GameData::IsSet(GameData::dumpster, 0)) << "the save holds the last mark";
}

TEST_F(CampaignRunTest, ABotIsRefusedWhatItDoesNotPlay) {
    for (const char* args : {"--bot campaign --scene 2", "--bot campaign --level 3", "--bot tutorial --scene 2",
                             "--bot tutorial --level 0", "--bot campaign --method sewer"}) {
        EXPECT_EQ(Run(args), 2) << args << "\n" << output;
        EXPECT_TRUE(Said("hallpass: ")) << args << ": one line says why\n" << output;
    }
}

} // namespace
} // namespace hp
