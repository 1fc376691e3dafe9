#include "persistence/GameData.h"

#include "persistence/Data.h"
#include "persistence/DataFile.h"
#include "persistence/DataLoader.h"
#include "persistence/DataSave.h"
#include "persistence/DeleteData.h"
#include "persistence/NrbfBytes.h"
#include "platform/app/Application.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace hp {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// The record the file at `path` holds; fails the test if it is not one.
Data FileData(const fs::path& path) {
    Data d;
    const DecodeResult r = DecodeData(ReadFile(path), d);
    EXPECT_TRUE(r.ok()) << r.error;
    return d;
}

/// Each test gets its own data folder (what --data-dir gives the game) and a store at its start values.
class GameDataTest : public ::testing::Test {
public:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder =
            fs::temp_directory_path() / ("hallpass-save-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(folder);
        Application::SetPersistentDataPath(folder.string());
        GameData::Reset();
    }
    void TearDown() override {
        fs::remove_all(folder);
        GameData::Reset();
    }

    fs::path SaveFile() const { return folder / "playerData.dat"; }

    /// One start of the scene that holds the loader.
    void StartUp() {
        test::TestWorld tw;
        tw.Create("DataLoader").AddComponent<DataLoader>();
        tw.Step();
    }

    fs::path folder;
    test::LogCapture log;
};

TEST_F(GameDataTest, TheSaveFileLivesInTheDataFolderAndHoldsEverySavedField) {
    GameData::currentCostumeIndex = 3;
    GameData::currentHairColorIndex = 4;
    GameData::currentEyesColorIndex = 5;
    GameData::currentHatIndex = 6;
    GameData::costumeUnlocked[3] = GameData::hatUnlocked[90] = GameData::hairColorUnlocked[9] = true;
    GameData::eyesColorUnlocked[15] = GameData::level[4] = true;
    GameData::dumpster[1] = GameData::sewers[2] = GameData::ground[3] = true;
    GameData::gameRated = true;
    GameData::launchCount = 12;
    GameData::farClipPlane = 40.f;
    GameData::masterVolume = -1.f;
    GameData::musicVolume = -2.f;
    GameData::SFXVolume = -3.f;
    GameData::qualityIndex = 2;
    GameData::currentLevel = 8;

    ASSERT_TRUE(GameData::SaveData());
    EXPECT_EQ(GameData::SavePath(), (folder / "playerData.dat").string());
    ASSERT_TRUE(fs::exists(SaveFile()));
    EXPECT_EQ(FileData(SaveFile()).currentLevel, 0) << "the level being played is not saved";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "no temporary file is left behind";

    GameData::Reset();
    GameData::currentLevel = 5;
    GameData::previewHatIndex = 7;
    GameData::isSoundMuted = true;
    GameData::sceneToLoad = 2;
    ASSERT_EQ(GameData::LoadData(), GameData::LoadResult::Loaded);
    EXPECT_EQ(GameData::currentCostumeIndex, 3);
    EXPECT_EQ(GameData::currentHairColorIndex, 4);
    EXPECT_EQ(GameData::currentEyesColorIndex, 5);
    EXPECT_EQ(GameData::currentHatIndex, 6);
    EXPECT_TRUE(GameData::costumeUnlocked[3] && GameData::hatUnlocked[90] && GameData::hairColorUnlocked[9]);
    EXPECT_TRUE(GameData::eyesColorUnlocked[15] && GameData::level[4]);
    EXPECT_FALSE(GameData::costumeUnlocked[0] || GameData::level[0]);
    EXPECT_TRUE(GameData::dumpster[1] && GameData::sewers[2] && GameData::ground[3]);
    EXPECT_FALSE(GameData::dumpster[2] || GameData::sewers[3] || GameData::ground[1]);
    EXPECT_TRUE(GameData::gameRated);
    EXPECT_EQ(GameData::launchCount, 12);
    EXPECT_EQ(GameData::farClipPlane, 40.f);
    EXPECT_EQ(GameData::masterVolume, -1.f);
    EXPECT_EQ(GameData::musicVolume, -2.f);
    EXPECT_EQ(GameData::SFXVolume, -3.f);
    EXPECT_EQ(GameData::qualityIndex, 2);
    // What is not saved keeps its value in memory.
    EXPECT_EQ(GameData::currentLevel, 5);
    EXPECT_EQ(GameData::previewHatIndex, 7);
    EXPECT_TRUE(GameData::isSoundMuted);
    EXPECT_EQ(GameData::sceneToLoad, 2);
}

TEST_F(GameDataTest, FirstStartSavesLevelZeroAndTheFirstItemOfEachKind) {
    ASSERT_FALSE(GameData::SaveDataExists());
    EXPECT_EQ(GameData::LoadData(), GameData::LoadResult::NoFile);
    StartUp();
    ASSERT_TRUE(GameData::SaveDataExists());

    const Data d = FileData(SaveFile());
    for (const std::vector<bool>* flags :
         {&d.level, &d.costumeUnlocked, &d.hairColorUnlocked, &d.eyesColorUnlocked, &d.hatUnlocked}) {
        ASSERT_FALSE(flags->empty());
        EXPECT_TRUE((*flags)[0]);
        EXPECT_EQ(std::count(flags->begin(), flags->end(), true), 1);
    }
    EXPECT_EQ(d.level.size(), 12u);
    EXPECT_EQ(d.costumeUnlocked.size(), 26u);
    EXPECT_EQ(d.hatUnlocked.size(), 91u);
    EXPECT_EQ(d.hairColorUnlocked.size(), 10u);
    EXPECT_EQ(d.eyesColorUnlocked.size(), 16u);
    EXPECT_EQ(std::count(d.dumpster.begin(), d.dumpster.end(), true), 0);
    EXPECT_EQ(d.launchCount, 1);
    EXPECT_EQ(d.farClipPlane, 500.f);
    EXPECT_EQ(d.qualityIndex, 1);
    EXPECT_EQ(d.masterVolume, 0.f);
    EXPECT_EQ(d.musicVolume, 0.f);
    EXPECT_EQ(d.SFXVolume, 0.f);
    EXPECT_FALSE(d.gameRated);
}

TEST_F(GameDataTest, LaterStartsCountAndResetQualityButKeepADistanceAndUnlocks) {
    struct Case {
        int savedQuality;
        float savedDistance;
        int savedLaunches;
        float distanceAfter;
        int launchesAfter;
    };
    const Case cases[] = {
        {0, 40.f, 1, 40.f, 2},
        {2, 0.f, 1, 500.f, 2},
        {1, -3.f, 5, 500.f, 6},
        {0, 40.f, std::numeric_limits<int>::max(), 40.f, std::numeric_limits<int>::max()}, // no overflow
    };
    for (const Case& c : cases) {
        GameData::Reset();
        GameData::qualityIndex = c.savedQuality;
        GameData::farClipPlane = c.savedDistance;
        GameData::launchCount = c.savedLaunches;
        GameData::level[3] = true; // a player who somehow lacks level 0 is not given it again
        ASSERT_TRUE(GameData::SaveData());
        GameData::Reset();

        StartUp();
        const Data d = FileData(SaveFile());
        EXPECT_EQ(d.qualityIndex, 1);
        EXPECT_EQ(d.farClipPlane, c.distanceAfter);
        EXPECT_EQ(d.launchCount, c.launchesAfter);
        EXPECT_FALSE(d.level[0]);
        EXPECT_TRUE(d.level[3]);
        EXPECT_EQ(GameData::launchCount, c.launchesAfter);
    }
}

TEST_F(GameDataTest, DeleteRemovesOnlyTheFileAndTheNextSaveWritesItAgain) {
    StartUp();
    test::TestWorld tw;
    GameObject& button = tw.Create("DeleteButton");
    DeleteData* deleter = button.AddComponent<DeleteData>();
    tw.Step();
    EXPECT_FALSE(button.activeSelf()) << "the button hides itself on its first frame";

    deleter->Delete();
    EXPECT_FALSE(fs::exists(SaveFile()));
    EXPECT_TRUE(log.Contains("Data Deleted"));
    EXPECT_EQ(GameData::launchCount, 1) << "the store is untouched";
    EXPECT_TRUE(GameData::level[0]);
    EXPECT_EQ(GameData::LoadData(), GameData::LoadResult::NoFile);

    DataSave* saver = tw.Create("SaveButton").AddComponent<DataSave>();
    saver->Save();
    EXPECT_TRUE(log.Contains("Game Saved"));
    EXPECT_EQ(FileData(SaveFile()).launchCount, 1);
    EXPECT_TRUE(FileData(SaveFile()).level[0]);
    deleter->Delete(); // with no file, nothing to complain about
    deleter->Delete();
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(GameDataTest, AFailedSaveKeepsThePreviousFileAndIsNotReportedAsSaved) {
    GameData::launchCount = 3;
    ASSERT_TRUE(GameData::SaveData());
    const auto before = ReadFile(SaveFile());
    // Something in the way of the temporary file stands for a full or read-only disk.
    fs::create_directory(folder / "playerData.dat.tmp");

    GameData::launchCount = 4;
    test::TestWorld tw;
    tw.Create("SaveButton").AddComponent<DataSave>()->Save();
    EXPECT_FALSE(log.Contains("Game Saved"));
    EXPECT_TRUE(log.Contains("cannot save the game"));
    EXPECT_EQ(ReadFile(SaveFile()), before);
    EXPECT_FALSE(GameData::SaveData());

    // The rename failing instead (a folder where the save should be) leaves no temporary file behind.
    fs::remove(folder / "playerData.dat.tmp");
    fs::remove(SaveFile());
    fs::create_directories(SaveFile() / "in the way");
    EXPECT_FALSE(GameData::SaveData());
    EXPECT_FALSE(fs::exists(folder / "playerData.dat.tmp"));
}

std::vector<std::uint8_t> HalfOfASave() {
    Data d;
    d.level.assign(12, true);
    auto bytes = EncodeData(d);
    bytes.resize(bytes.size() / 2);
    return bytes;
}

TEST_F(GameDataTest, ADamagedSaveIsKeptAsideAndTheGameStartsFromTheDefaults) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"truncated", HalfOfASave(), "the stream ends inside"},
        {"garbage", {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'}, "not an MS-NRBF stream"},
        {"empty", {}, "empty"},
        {"another record", test::Bytes().Header().String(1, "Data").End().b, "invalid type"},
        {"too large", std::vector<std::uint8_t>(3u << 20, 0), "far more than a saved game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameData::Reset();
        fs::remove(folder / "playerData.dat.bad");
        WriteFile(SaveFile(), c.bytes);
        test::LogCapture caught;

        EXPECT_EQ(GameData::LoadData(), GameData::LoadResult::Damaged);
        ASSERT_EQ(caught.Count(LogLevel::Error), 1);
        EXPECT_TRUE(caught.Contains(c.reason)) << caught.lines.at(0);
        EXPECT_TRUE(caught.Contains(SaveFile().string())) << caught.lines.at(0);
        EXPECT_FALSE(GameData::level[0]) << "a damaged file changes nothing";
        EXPECT_FALSE(fs::exists(SaveFile()));
        EXPECT_EQ(ReadFile(GameData::DamagedSavePath()), c.bytes)
            << "the damaged bytes are kept as they were";

        // The start-up that follows treats it as a first start and writes a good save.
        WriteFile(SaveFile(), c.bytes);
        GameData::Reset();
        StartUp();
        const Data d = FileData(SaveFile());
        EXPECT_TRUE(d.level[0] && d.costumeUnlocked[0] && d.hatUnlocked[0]);
        EXPECT_EQ(d.launchCount, 1);
        EXPECT_EQ(ReadFile(GameData::DamagedSavePath()), c.bytes);
    }
}

TEST_F(GameDataTest, ValuesNoSaveOfOursCanHoldAreLeftAtTheirDefaults) {
    Data d;
    d.level.assign(12, true);
    d.currentCostumeIndex = 26; // one past the last costume
    d.currentHatIndex = -1;
    d.currentHairColorIndex = 9; // the last hair colour: fine
    d.farClipPlane = std::numeric_limits<float>::quiet_NaN();
    d.SFXVolume = std::numeric_limits<float>::infinity();
    d.musicVolume = -80.f;
    d.qualityIndex = -2;
    WriteFile(SaveFile(), EncodeData(d));

    ASSERT_EQ(GameData::LoadData(), GameData::LoadResult::Loaded);
    EXPECT_TRUE(GameData::level[11]);
    EXPECT_EQ(GameData::currentCostumeIndex, 0);
    EXPECT_EQ(GameData::currentHatIndex, 0);
    EXPECT_EQ(GameData::currentHairColorIndex, 9);
    EXPECT_EQ(GameData::farClipPlane, 0.f);
    EXPECT_EQ(GameData::SFXVolume, 0.f);
    EXPECT_EQ(GameData::musicVolume, -80.f);
    EXPECT_EQ(GameData::qualityIndex, 0);
    for (const char* name :
         {"currentCostumeIndex", "currentHatIndex", "farClipPlane", "SFXVolume", "qualityIndex"})
        EXPECT_TRUE(log.Contains(name)) << name;
}

TEST_F(GameDataTest, ArraysOfASaveKeepTheirLengthsAndTheFlagHelpersStayInside) {
    Data d;
    d.level = {true, false, true};
    d.hatUnlocked.assign(100, true);
    WriteFile(SaveFile(), EncodeData(d));
    ASSERT_EQ(GameData::LoadData(), GameData::LoadResult::Loaded);
    ASSERT_EQ(GameData::level.size(), 3u);
    EXPECT_EQ(GameData::hatUnlocked.size(), 100u);

    EXPECT_TRUE(GameData::IsSet(GameData::level, 2));
    EXPECT_FALSE(GameData::IsSet(GameData::level, 9)) << "past the end reads as not set";
    EXPECT_FALSE(GameData::IsSet(GameData::level, -1));
    GameData::Set(GameData::level, 9); // a victory on a level the short array lacks
    EXPECT_EQ(GameData::level.size(), 10u);
    EXPECT_TRUE(GameData::IsSet(GameData::level, 9));
    EXPECT_TRUE(GameData::IsSet(GameData::level, 2));
    GameData::Set(GameData::level, -1);
    GameData::Set(GameData::level, 1 << 30);
    EXPECT_EQ(GameData::level.size(), 10u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

} // namespace
} // namespace hp
