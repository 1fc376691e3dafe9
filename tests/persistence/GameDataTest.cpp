/*
 * Exercises the game's saved state against real files: the static GameData store is filled,
 * written with SaveData, wiped with Reset, and read back with LoadData or by running a DataLoader
 * for one step. Since the store outlives a single load, Reset stands in for quitting the game, and
 * a value that survives it must have come from disk. The fixture gives each test a private folder,
 * and expectations compare the store, the decoded file, the names in the folder and the captured
 * log lines. Later tests put obstacles, damaged bytes, other processes or threads in the way of
 * the same path, to show that progress on disk is not lost.
 */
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

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace hp {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, just as an empty file does, so tests where
// that matters check separately that the file exists.
std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The parent folder must already exist, because opening the
// stream does not create it and a failed write is not reported here.
void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// The record the file at `path` holds; fails the test if it is not one.
Data FileData(const fs::path& path) {
    // The check is an EXPECT, so a file that fails to decode marks the test as failed but still
    // returns a record, and the caller carries on with it.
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
        // The process id keeps test binaries running side by side apart, and the test name does so
        // within one run. Removing the folder first clears leftovers from an earlier process that
        // had the same id.
        folder =
            fs::temp_directory_path() / ("hallpass-save-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(folder);
        Application::SetPersistentDataPath(folder.string());
        // The store is static, so without this a test would begin with the values, array lengths
        // and save guard the previous test left behind.
        GameData::Reset();
    }
    void TearDown() override {
        fs::remove_all(folder);
        GameData::Reset();
    }

    fs::path SaveFile() const { return folder / "playerData.dat"; }

    /// The folder's entries whose names start with `prefix`, sorted.
    std::vector<fs::path> EntriesStartingWith(const std::string& prefix) const {
        std::vector<fs::path> found;
        // Iterating throws if the folder is missing, so callers must know that it exists. The
        // order of directory entries is unspecified, hence the sort below.
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().starts_with(prefix)) found.push_back(e.path());
        std::sort(found.begin(), found.end());
        return found;
    }
    // The trailing hyphen matters: a plain "playerData.dat.bad" is not counted as a kept file.
    std::vector<fs::path> KeptFiles() const { return EntriesStartingWith("playerData.dat.bad-"); }
    std::vector<fs::path> Temporaries() const { return EntriesStartingWith("playerData.dat.tmp"); }

    /// One start of the scene that holds the loader.
    void StartUp() {
        // A new world for each call makes the loader run its start again. The store is not reset
        // here: a test that wants to imitate a new process calls Reset before this.
        test::TestWorld tw;
        tw.Create("DataLoader").AddComponent<DataLoader>();
        tw.Step();
    }

    fs::path folder;
    test::LogCapture log;
};

// Writes a distinct value to the saved fields, wipes the store and reads them back, so that two
// fields swapped in the encoder or decoder would show up as a wrong number.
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
    // The distance between a begin and an end iterator is the number of entries in the folder, so
    // 1 means the save file alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "no temporary file is left behind";

    // After the wipe, fields that are not part of the save get values of their own. If LoadData
    // reset the whole store before filling it, these would be lost and the last checks of the test
    // would fail.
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
    // These are the indices set in a neighbouring array: if sewers had been read into dumpster,
    // dumpster[2] would be true, and likewise for sewers[3] from ground and ground[1] from
    // dumpster.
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
    // Loading with no file reports NoFile and is not an error. The loader's start is what turns
    // that result into a first save.
    EXPECT_EQ(GameData::LoadData(), GameData::LoadResult::NoFile);
    StartUp();
    ASSERT_TRUE(GameData::SaveDataExists());

    const Data d = FileData(SaveFile());
    for (const std::vector<bool>* flags :
         {&d.level, &d.costumeUnlocked, &d.hairColorUnlocked, &d.eyesColorUnlocked, &d.hatUnlocked}) {
        // Stops the test before the next line could index an empty array. With element 0 set and a
        // count of 1, nothing beyond the first item can be unlocked.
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

// Each row is a save followed by one later start. For {1, -3, 5, 500, 6}, the distance -3 is not
// positive and becomes 500, while 5 launches become 6; a distance of 40 is kept. Quality ends at 1
// whatever was saved, and a launch count already at the largest int stays there.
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
        // Clears memory so that the start below can get the saved values from the file and nowhere
        // else.
        GameData::Reset();

        StartUp();
        const Data d = FileData(SaveFile());
        EXPECT_EQ(d.qualityIndex, 1);
        EXPECT_EQ(d.farClipPlane, c.distanceAfter);
        EXPECT_EQ(d.launchCount, c.launchesAfter);
        EXPECT_FALSE(d.level[0]);
        EXPECT_TRUE(d.level[3]);
        // The count in memory must agree with the one just written, or a later save in the same
        // session would put the old number back.
        EXPECT_EQ(GameData::launchCount, c.launchesAfter);
    }
}

TEST_F(GameDataTest, DeleteRemovesOnlyTheFileAndTheNextSaveWritesItAgain) {
    StartUp();
    // This world stays alive to the end of the test, because deleter and saver point to components
    // its objects own.
    test::TestWorld tw;
    GameObject& button = tw.Create("DeleteButton");
    DeleteData* deleter = button.AddComponent<DeleteData>();
    tw.Step();
    EXPECT_FALSE(button.activeSelf()) << "the button hides itself on its first frame";

    // Called directly on the component, after its object has become inactive. The delete touches
    // the disk alone, which is why the NoFile load below leaves the store intact and the next save
    // can restore the same values.
    deleter->Delete();
    EXPECT_FALSE(fs::exists(SaveFile()));
    EXPECT_TRUE(log.Contains("Data Deleted"));
    EXPECT_EQ(GameData::launchCount, 1) << "the store is untouched";
    EXPECT_TRUE(GameData::level[0]);
    EXPECT_EQ(GameData::LoadData(), GameData::LoadResult::NoFile);

    DataSave* saver = tw.Create("SaveButton").AddComponent<DataSave>();
    saver->Save();
    EXPECT_TRUE(log.Contains("Game Saved"));
    // Still 1: a manual save writes the store as it is, and counting a launch belongs to the
    // loader's start.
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
    // A store the reader could not take back whole is refused before anything is written.
    GameData::launchCount = 4;
    // One flag over the limit. Saving goes through the DataSave component rather than SaveData, so
    // the test also covers that "Game Saved" is logged on success and not merely on the attempt.
    GameData::hatUnlocked.resize(kMaxFlags + 1);
    test::TestWorld tw;
    tw.Create("SaveButton").AddComponent<DataSave>()->Save();
    EXPECT_FALSE(log.Contains("Game Saved"));
    EXPECT_TRUE(log.Contains("cannot save the game"));
    EXPECT_TRUE(log.Contains("hatUnlocked"));
    EXPECT_TRUE(log.Contains("the previous save is kept"));
    // Compares raw bytes, so even a rewrite with equal contents in another layout would be
    // noticed. A launch count of 4 reaching the file would fail here too.
    EXPECT_EQ(ReadFile(SaveFile()), before);
    EXPECT_TRUE(Temporaries().empty());
    // Shrinks the array to exactly the limit, showing that the bound is inclusive: kMaxFlags
    // entries are written and kMaxFlags + 1 are refused.
    GameData::hatUnlocked.resize(kMaxFlags);
    EXPECT_TRUE(GameData::SaveData()) << "the longest array the reader takes is written";
    EXPECT_EQ(FileData(SaveFile()).hatUnlocked.size(), kMaxFlags);
}

TEST_F(GameDataTest, AFailedSaveSaysThePreviousSaveIsKeptOnlyWhenThereIsOne) {
    struct Case {
        const char* what;
        bool previousSave;
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // they get the folder as an argument and reach the store through its static members.
        void (*obstacle)(const fs::path& folder);
        const char* said;
    };
    const Case cases[] = {
        {"refused by the writer, after a save", true,
         [](const fs::path&) { GameData::level.resize(kMaxFlags + 1); }, "the previous save is kept"},
        {"refused by the writer, first save", false,
         [](const fs::path&) { GameData::level.resize(kMaxFlags + 1); }, "nothing is saved"},
        // The rename failing: a folder where the save should be. No temporary file is left behind.
        {"a folder in the save's place", false,
         [](const fs::path& f) { fs::create_directories(f / "playerData.dat" / "in the way"); },
         "nothing is saved"},
        {"no data folder", false, [](const fs::path& f) { fs::remove_all(f); }, "nothing is saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case may have removed the folder, put a directory in the save's place or enlarged an
        // array, so both disk and store are rebuilt before the next one.
        fs::remove_all(folder);
        fs::create_directories(folder);
        GameData::Reset();
        if (c.previousSave) {
            ASSERT_TRUE(GameData::SaveData());
        }
        c.obstacle(folder);
        // Created after the preparatory save and the obstacle, so the single error counted below
        // belongs to the failing save.
        test::LogCapture caught;
        EXPECT_FALSE(GameData::SaveData());
        ASSERT_EQ(caught.Count(LogLevel::Error), 1);
        EXPECT_TRUE(caught.Contains(c.said)) << caught.lines.at(0);
        // In the case without a data folder there is nothing to list, and iterating over the
        // missing folder would throw.
        if (fs::exists(folder)) {
            EXPECT_TRUE(Temporaries().empty());
        }
    }
}

// Encodes a valid record and cuts it in the middle. The beginning is still well formed, so the
// decoder gets going and fails by running out of bytes, not by rejecting the header.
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
    // The rows fail at different stages, and each expects its own reason. The last is 3 << 20 =
    // 3145728 zero bytes; it must be turned down for its size, although zeros would not decode as
    // a record either.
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
        // Clears what the previous case set aside, so that the counts of one and then two kept
        // files below hold for this case alone. The list is a finished copy, so removing files
        // does not disturb a running directory iterator.
        for (const fs::path& kept : KeptFiles())
            fs::remove(kept);
        WriteFile(SaveFile(), c.bytes);
        test::LogCapture caught;

        EXPECT_EQ(GameData::LoadData(), GameData::LoadResult::Damaged);
        ASSERT_EQ(caught.Count(LogLevel::Error), 1);
        EXPECT_TRUE(caught.Contains(c.reason)) << caught.lines.at(0);
        EXPECT_TRUE(caught.Contains(SaveFile().string())) << caught.lines.at(0);
        EXPECT_FALSE(GameData::level[0]) << "a damaged file changes nothing";
        EXPECT_FALSE(fs::exists(SaveFile()));
        // Exactly one kept file, and it is the one DamagedSavePath names. Checking this before the
        // contents matters for the "empty" case, where a missing file would read the same as a
        // kept one.
        ASSERT_EQ(KeptFiles(), std::vector<fs::path>{GameData::DamagedSavePath()});
        EXPECT_EQ(ReadFile(GameData::DamagedSavePath()), c.bytes)
            << "the damaged bytes are kept as they were";

        // The start-up that follows treats it as a first start and writes a good save.
        WriteFile(SaveFile(), c.bytes);
        // Resets memory but not the folder, so the first kept file is still there when the loader
        // meets the same damage again. It must then find a second name, even if both loads fall in
        // the same second.
        GameData::Reset();
        StartUp();
        const Data d = FileData(SaveFile());
        EXPECT_TRUE(d.level[0] && d.costumeUnlocked[0] && d.hatUnlocked[0]);
        EXPECT_EQ(d.launchCount, 1);
        EXPECT_EQ(ReadFile(GameData::DamagedSavePath()), c.bytes);
        EXPECT_EQ(KeptFiles().size(), 2u) << "the second damaged file did not replace the first";
    }
}

// Three damaged saves are loaded in quick succession while the expected names are already taken.
// Each must end up as a regular file with its bytes intact, and the obstacles must survive.
TEST_F(GameDataTest, EveryDamagedSaveIsKeptUnderANameOfItsOwn) {
    fs::create_directories(folder);
    // Folders on the old name and on every name of the coming seconds stand in the way.
    fs::create_directories(folder / "playerData.dat.bad" / "keep");
    const std::time_t now = std::time(nullptr);
    std::vector<fs::path> obstacles;
    // Blocks the names for now up to now + 4 seconds, in local time. Should the loads run past
    // that span, the checks still hold; they just meet fewer obstacles.
    for (std::time_t t = now; t < now + 5; ++t) {
        std::tm local{};
        ::localtime_r(&t, &local);
        // The format gives 15 characters for a four-digit year, such as 20300102-030405, plus the
        // terminator, so 32 is ample.
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        obstacles.push_back(folder / (std::string("playerData.dat.bad-") + stamp));
        // The inner folder makes the obstacle non-empty, so a plain remove cannot clear it and its
        // loss would be visible at the end.
        fs::create_directories(obstacles.back() / "keep");
    }

    const std::vector<std::vector<std::uint8_t>> damaged = {{'o', 'n', 'e'}, {'t', 'w', 'o'}, {}};
    std::vector<std::string> keptAs;
    for (const auto& bytes : damaged) {
        WriteFile(SaveFile(), bytes);
        ASSERT_EQ(GameData::LoadData(), GameData::LoadResult::Damaged);
        ASSERT_FALSE(GameData::DamagedSavePath().empty());
        // Needed for the third, empty save: its contents would compare equal even if nothing had
        // been kept.
        ASSERT_TRUE(fs::is_regular_file(GameData::DamagedSavePath()));
        // The path is noted now because the next damaged load changes what DamagedSavePath
        // returns. The contents are compared after all three loads, so a later file replacing an
        // earlier one is caught.
        keptAs.push_back(GameData::DamagedSavePath());
        EXPECT_FALSE(fs::exists(SaveFile()));
    }
    for (std::size_t i = 0; i < damaged.size(); ++i)
        EXPECT_EQ(ReadFile(keptAs[i]), damaged[i]) << keptAs[i];
    EXPECT_TRUE(fs::exists(folder / "playerData.dat.bad" / "keep"));
    for (const fs::path& o : obstacles)
        EXPECT_TRUE(fs::exists(o / "keep")) << o;
    EXPECT_TRUE(GameData::SaveData()) << "with the damaged file kept, the next save goes ahead";
}

// A record that decodes well may still hold impossible values. They are judged field by field: the
// load counts as Loaded, good fields are taken, and each rejected one is named in the log and
// keeps its default. With 26 costumes the valid indices are 0 to 25, so 26 is refused; hair colour
// 9 of 10 is accepted.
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
    // Zero is the store's start value; 500 comes later, when a loader's start finds a distance
    // that is not positive.
    EXPECT_EQ(GameData::farClipPlane, 0.f);
    EXPECT_EQ(GameData::SFXVolume, 0.f);
    // Negative volumes are legitimate; it is the infinite one that is refused.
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
    // The loaded length replaces the default of 12, and the 100 hats exceed the usual 91. Code
    // that indexes these arrays therefore cannot count on the default sizes and goes through IsSet
    // and Set.
    ASSERT_EQ(GameData::level.size(), 3u);
    EXPECT_EQ(GameData::hatUnlocked.size(), 100u);

    EXPECT_TRUE(GameData::IsSet(GameData::level, 2));
    EXPECT_FALSE(GameData::IsSet(GameData::level, 9)) << "past the end reads as not set";
    EXPECT_FALSE(GameData::IsSet(GameData::level, -1));
    GameData::Set(GameData::level, 9); // a victory on a level the short array lacks
    // Setting index 9 grows the array from 3 to 10 entries and leaves the earlier flags as they
    // were.
    EXPECT_EQ(GameData::level.size(), 10u);
    EXPECT_TRUE(GameData::IsSet(GameData::level, 9));
    EXPECT_TRUE(GameData::IsSet(GameData::level, 2));
    GameData::Set(GameData::level, -1);
    // An index of 1073741824 would demand an enormous array. Like -1 it is ignored with a warning,
    // which accounts for the two warnings counted below.
    GameData::Set(GameData::level, 1 << 30);
    EXPECT_EQ(GameData::level.size(), 10u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

/// A save with some progress, as an earlier start left it.
Data Progress() {
    Data d;
    d.level.assign(12, false);
    // Level 0 stays locked on purpose: a first start would unlock it, so a later check of level[0]
    // tells whether this progress was continued or replaced.
    d.level[3] = true;
    d.costumeUnlocked.assign(26, false);
    d.costumeUnlocked[5] = true;
    d.launchCount = 7;
    d.farClipPlane = 40.f;
    return d;
}

// Unlike a damaged save, one that cannot be read may still be good. It is neither moved aside nor
// replaced: the session plays from first-start values in memory, and its saves are refused until
// the store is reset and the file loads.
TEST_F(GameDataTest, ASaveThatCannotBeReadIsLeftAloneAndNeverWrittenOver) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& save);
        const char* reason;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& save) { fs::create_directories(save / "inside"); }, "a folder"},
        // Opening a pipe to read would wait for a writer; the start must not hang on it.
        {"a pipe", [](const fs::path& save) { ASSERT_EQ(::mkfifo(save.c_str(), 0600), 0); },
         "not a regular file"},
        {"a link that leads round in a circle",
         [](const fs::path& save) { fs::create_symlink(save.filename(), save); }, "cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        GameData::Reset();
        c.make(SaveFile());
        // symlink_status looks at the entry itself. Following the link would fail for the circular
        // one and could not show that it is still a link.
        const fs::file_type type = fs::symlink_status(SaveFile()).type();
        test::LogCapture caught;

        StartUp();
        EXPECT_EQ(fs::symlink_status(SaveFile()).type(), type) << "left exactly as it was";
        if (type == fs::file_type::directory) {
            EXPECT_TRUE(fs::exists(SaveFile() / "inside"));
        }
        EXPECT_TRUE(KeptFiles().empty()) << "nothing was read, so nothing is set aside as damaged";
        EXPECT_TRUE(Temporaries().empty());
        ASSERT_EQ(caught.Count(LogLevel::Error), 2) << "the load says it once, and the save refuses";
        EXPECT_TRUE(caught.lines.at(0).find("cannot be read") != std::string::npos) << caught.lines.at(0);
        EXPECT_TRUE(caught.lines.at(0).find(c.reason) != std::string::npos) << caught.lines.at(0);
        EXPECT_TRUE(caught.lines.at(1).find("is not written over") != std::string::npos)
            << caught.lines.at(1);
        EXPECT_TRUE(GameData::level[0]) << "the session itself still has something to play";
        EXPECT_FALSE(GameData::SaveData()) << "every save of the session refuses";

        // Once the real save can be read, its progress is all there, counted one start on.
        fs::remove_all(SaveFile());
        WriteFile(SaveFile(), EncodeData(Progress()));
        GameData::Reset();
        StartUp();
        const Data d = FileData(SaveFile());
        EXPECT_TRUE(d.level[3] && d.costumeUnlocked[5]);
        EXPECT_FALSE(d.level[0]) << "no first start was granted over the progress";
        EXPECT_EQ(d.launchCount, 8);
    }
}

TEST_F(GameDataTest, ASaveWithoutReadPermissionKeepsItsProgressForWhenItCanBeRead) {
    // The superuser can read the file whatever its permission bits say, so the condition under
    // test could not be produced.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser from reading";
    fs::create_directories(folder);
    WriteFile(SaveFile(), EncodeData(Progress()));
    const auto before = ReadFile(SaveFile());
    fs::permissions(SaveFile(), fs::perms::none);

    StartUp();
    EXPECT_TRUE(KeptFiles().empty());
    EXPECT_TRUE(log.Contains("cannot be read"));
    EXPECT_TRUE(log.Contains("the previous save is kept"));
    // The session ran as a first start in memory: 1, not the 8 that continuing from the saved 7
    // would give.
    EXPECT_EQ(GameData::launchCount, 1);

    // Access is restored so the test can compare the bytes. That alone does not lift the guard:
    // the store in memory still lacks the file's progress, and saving it would erase that
    // progress.
    fs::permissions(SaveFile(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFile(SaveFile()), before) << "the unreadable session wrote nothing over it";
    EXPECT_FALSE(GameData::SaveData()) << "a session that never read the save does not replace it";
    GameData::Reset();
    StartUp();
    EXPECT_TRUE(GameData::level[3] && !GameData::level[0]);
    EXPECT_EQ(FileData(SaveFile()).launchCount, 8);
}

TEST_F(GameDataTest, AGuardedSaveThatIsDeletedNoLongerStopsSaving) {
    // An empty folder in the save's place is unreadable as a file, yet a plain remove can clear
    // it. No Reset follows, so the guard has to notice by itself that nothing is left to protect.
    fs::create_directories(SaveFile());
    EXPECT_EQ(GameData::LoadData(), GameData::LoadResult::Unreadable);
    EXPECT_FALSE(GameData::SaveData());
    fs::remove(SaveFile());
    EXPECT_TRUE(GameData::SaveData()) << "with nothing left there, nothing is lost by saving";
    EXPECT_TRUE(fs::is_regular_file(SaveFile()));
}

TEST_F(GameDataTest, ASaveWhoseArraysAreOneSharedObjectIsWrittenBackAsASaveTheReaderTakes) {
    // Another writer may write the eight flag arrays as one object that every member refers to. Read,
    // that is eight arrays; written back at full length, they would be far larger than the file was.
    const std::size_t entries = 200000;
    std::vector<bool> shared(entries, false);
    // The last two indices straddle the cut: kMaxFlags - 1 is the last flag kept and kMaxFlags the
    // first one dropped.
    shared[0] = shared[3] = shared[90] = shared[kMaxFlags - 1] = shared[kMaxFlags] = true;
    test::Bytes s;
    s.Header().Library(2, "SomeoneElse");
    const std::vector<std::string> arrays = {"costumeUnlocked", "hatUnlocked", "hairColorUnlocked",
                                             "eyesColorUnlocked", "level", "dumpster", "sewers", "ground"};
    std::vector<std::string> members = arrays;
    members.push_back("launchCount");
    // The stream is built by hand in the order the format demands: class and member names, member
    // types, the id of the library declared above, then the values in member order. The eight
    // members refer to object 3 before it is written, so the reader must resolve references to
    // something that comes later.
    s.U8(test::kClassWithMembersAndTypes).ClassInfo(1, "Data", members);
    std::vector<std::pair<test::Bt, test::Pt>> types(arrays.size(), {test::kPrimitiveArray, test::kBoolean});
    types.push_back({test::kPrimitive, test::kInt32});
    s.Types(types).I32(2);
    for (std::size_t i = 0; i < arrays.size(); ++i)
        s.Ref(3);
    s.I32(4).Bools(3, shared).End();
    ASSERT_LT(s.b.size(), kMaxSaveFileBytes);
    fs::create_directories(folder);
    WriteFile(SaveFile(), s.b);

    StartUp();
    StartUp(); // the start after reads what the first one wrote
    EXPECT_TRUE(KeptFiles().empty()) << "the game's own save was never set aside";
    // The stream holds 4 launches and two starts follow. Had the second start rejected the first
    // one's save, the count would have begun again at 1.
    EXPECT_EQ(GameData::launchCount, 6);
    ASSERT_LE(fs::file_size(SaveFile()), kMaxSaveFileBytes);
    const Data d = FileData(SaveFile());
    for (const std::vector<bool>* flags : {&d.costumeUnlocked, &d.hatUnlocked, &d.hairColorUnlocked,
                                           &d.eyesColorUnlocked, &d.level, &d.dumpster, &d.sewers, &d.ground}) {
        ASSERT_EQ(flags->size(), kMaxFlags);
        EXPECT_TRUE((*flags)[0] && (*flags)[3] && (*flags)[90] && (*flags)[kMaxFlags - 1]);
        EXPECT_FALSE((*flags)[1]);
    }
    EXPECT_TRUE(log.Contains("only the first 4096 are kept"));
}

TEST_F(GameDataTest, TwoGamesSavingIntoOneDataFolderAtOnceBothSucceed) {
    fs::create_directories(folder);
    constexpr int kGames = 2;
    constexpr int kSaves = 150;
    pid_t games[kGames];
    for (int g = 0; g < kGames; ++g) {
        games[g] = ::fork();
        ASSERT_GE(games[g], 0);
        // The child leaves through _exit, so it neither forks again nor runs the fixture's
        // TearDown, which would delete the folder under the other game. An exit status keeps eight
        // bits, and the cap of 100 stops a count of failures from wrapping to 0.
        if (games[g] == 0) {
            GameData::launchCount = g + 1;
            int failed = 0;
            for (int i = 0; i < kSaves; ++i)
                failed += !GameData::SaveData();
            ::_exit(std::min(failed, 100));
        }
    }
    for (pid_t game : games) {
        int status = 0;
        ASSERT_EQ(::waitpid(game, &status, 0), game);
        // Tells a child that crashed or was killed apart from one that reported failed saves.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that failed in one of the games";
    }
    const Data d = FileData(SaveFile());
    // Either game may save last, but the file must be one game's whole record, never a mixture
    // that fails to decode.
    EXPECT_TRUE(d.launchCount == 1 || d.launchCount == 2);
    EXPECT_TRUE(Temporaries().empty());
}

// Both threads have the same process id, so a temporary name built from that id alone would
// collide here, although it would pass the test with two processes.
TEST_F(GameDataTest, TwoThreadsSavingAtOnceNeverShareATemporaryFile) {
    fs::create_directories(folder);
    std::atomic<int> failed{0};
    auto saves = [&failed] {
        for (int i = 0; i < 150; ++i)
            failed += !GameData::SaveData();
    };
    std::thread a(saves), b(saves);
    // Both threads must have finished before the count is read and the folder is listed, or a
    // temporary file still in use could be seen.
    a.join();
    b.join();
    EXPECT_EQ(failed.load(), 0);
    // The returned record is not needed; the call is made for its own check that the file decodes.
    FileData(SaveFile());
    EXPECT_TRUE(Temporaries().empty());
}

} // namespace
} // namespace hp
