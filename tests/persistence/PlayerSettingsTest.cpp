// The player's settings in their own file beside the save: written whole and read back, values out of
// their range brought into it, and a damaged file played with the defaults and left as it is.

#include "persistence/PlayerSettings.h"

#include "persistence/GameData.h"
#include "platform/app/Application.h"
#include "support/SmallFileFixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace hp {
namespace {

namespace fs = std::filesystem;

// The base class supplies the folder, the path of the file in it, and the means to write and read
// its text. The tests here go through PlayerSettings::Load and Save on that path.
class PlayerSettingsFileTest : public test::SmallFileTest {
protected:
    PlayerSettingsFileTest() : SmallFileTest("settings", PlayerSettings::kFileName) {}
};

TEST_F(PlayerSettingsFileTest, EverySettingIsWrittenAndReadBack) {
    PlayerSettings chosen;
    chosen.cameraDistance = 21.5f;
    // Has to be a yaw that loading leaves alone, because the comparison below is of whole
    // settings. 135 is a multiple of 45; 130 would come back changed.
    chosen.cameraYaw = 135.f;
    chosen.uiScale = 175;
    chosen.palette = ColourPalette::ColourSafe;
    chosen.captions = true;
    chosen.holdActions = true;
    std::string why;
    ASSERT_TRUE(chosen.Save(path, why)) << why;
    EXPECT_EQ(PlayerSettings::Load(path), chosen);
    EXPECT_NE(Contents().find("\"palette\": \"ColourSafe\""), std::string::npos) << Contents();
    EXPECT_EQ(PlayerSettings::Load((folder / "none.json").string()), PlayerSettings()) << "no file: the defaults";
}

TEST_F(PlayerSettingsFileTest, ValuesAreBroughtIntoTheirRangesAndUnknownNamesPassedOver) {
    struct Case {
        const char* text;
        float distance, yaw;
        int uiScale;
    };
    // Yaw is wrapped into one turn and then taken to the nearest 45 degrees: -45 becomes 315, 400
    // becomes 40 and then 45, and 100 becomes 90. A scale of 149.6 rounds to 150. The last case
    // leaves out the distance and so gets its default of 15.
    const Case cases[] = {
        {R"({"cameraDistance": 2, "cameraYaw": -45, "uiScale": 50})", PlayerSettings::kMinCameraDistance, 315.f, 100},
        {R"({"cameraDistance": 400, "cameraYaw": 400, "uiScale": 900})", PlayerSettings::kMaxCameraDistance, 45.f, 200},
        {R"({"cameraYaw": 100, "uiScale": 149.6, "later": {"x": 1}})", 15.f, 90.f, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write(c.text);
        const PlayerSettings s = PlayerSettings::Load(path);
        EXPECT_FLOAT_EQ(s.cameraDistance, c.distance);
        EXPECT_FLOAT_EQ(s.cameraYaw, c.yaw) << "whole turn steps round the circle";
        EXPECT_EQ(s.uiScale, c.uiScale);
    }
}

TEST_F(PlayerSettingsFileTest, ADamagedFileGivesTheDefaultsAndIsLeftAsItIs) {
    struct Case {
        const char* what;
        std::string text;
        const char* why;
    };
    // The last text is good JSON followed by enough spaces to pass the size limit, so its size is
    // all that can be refused.
    const Case cases[] = {
        {"cut off", R"({"uiScale": 1)", "not JSON"},
        {"not an object", R"([150])", "not an object"},
        {"a number as text", R"({"uiScale": "150"})", "\"uiScale\" is not a number"},
        {"an unknown palette", R"({"palette": "Sepia"})", "a palette"},
        {"a switch that is no switch", R"({"captions": 1})", "true or false"},
        {"far too large", R"({"captions": true})" + std::string(PlayerSettings::kMaxFileBytes, ' '), "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.text);
        // Made afresh in each round, so the count below is of this one load.
        test::LogCapture log;
        EXPECT_EQ(PlayerSettings::Load(path), PlayerSettings());
        ASSERT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(c.why)) << log.lines.front();
        EXPECT_EQ(Contents(), c.text) << "the file stays for the player to see";
    }
}

TEST_F(PlayerSettingsFileTest, TheSettingsLiveBesideTheSaveNotInIt) {
    // The path and GameData are shared by the whole process, hence the resets at both ends of the
    // test.
    Application::SetPersistentDataPath(folder.string());
    GameData::Reset();
    GameData::settings.uiScale = 160;
    ASSERT_TRUE(GameData::SaveSettings());
    ASSERT_TRUE(GameData::SaveData());
    // Puts the defaults back in memory, so that a 160 seen later can have come from a file and
    // nowhere else.
    GameData::Reset();
    GameData::LoadData();
    EXPECT_EQ(GameData::settings.uiScale, 100) << "the save does not carry them";
    GameData::LoadSettings();
    EXPECT_EQ(GameData::settings.uiScale, 160);
    EXPECT_TRUE(fs::exists(folder / "settings.json"));
    GameData::Reset();
}

} // namespace
} // namespace hp
