// Captions of the game's sounds: with captions on, a sound the manager plays is written on the screen for a
// few seconds of real time, paused or not; the interface's own clicks are not, and with captions off
// nothing is.

#include "ui/Captions.h"

#include "persistence/AudioManager.h"
#include "persistence/GameData.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"
#include "support/SoundPlays.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace hp {
namespace {

TEST(CaptionsTest, ASoundPlayedIsWrittenForAFewSecondsWhenCaptionsAreOn) {
    struct Case {
        const char* what;
        bool captionsOn;
        const char* sound;
        const char* caption; // empty: none shows
    };
    const Case cases[] = {
        {"a door", true, "DoorOpenSound", "[a door opens]"},
        {"the alarm of a game lost", true, "GameOverMusic", "[alarm]"},
        {"a scream", true, "FemaleDeathSound", "[a scream]"},
        {"a button's click is no caption", true, "ButtonSound", ""},
        {"captions off", false, "DoorOpenSound", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestWorld tw;
        GameData::Reset();
        GameData::settings.captions = c.captionsOn;
        test::SoundPlays sounds(tw, {"DoorOpenSound", "GameOverMusic", "FemaleDeathSound", "ButtonSound"});
        tw.Create("Canvas").AddComponent<Canvas>();
        GameObject& holder = tw.Create("Captions");
        GameObject& line = tw.Create("Line", &holder.transform());
        auto* text = tw.Create("Text", &line.transform()).AddComponent<Text>();
        auto* captions = holder.AddComponent<Captions>();
        captions->holder = &line;
        captions->line = text;
        tw.Step(2);
        ASSERT_FALSE(line.activeSelf()) << "nothing to say yet";

        sounds.audio->Play(c.sound);
        tw.Step();
        EXPECT_EQ(line.activeSelf(), *c.caption != '\0');
        if (*c.caption) {
            EXPECT_EQ(text->text, c.caption);
        }
        // real time: the caption of the game-over alarm reads while the game stands still
        Time::SetTimeScale(0.f);
        tw.RunFor(captions->showFor - 0.5f);
        EXPECT_EQ(line.activeSelf(), *c.caption != '\0') << "still up";
        tw.RunFor(1.f);
        EXPECT_FALSE(line.activeSelf()) << "gone after its time";
        Time::SetTimeScale(1.f);
    }
    GameData::Reset();
}

} // namespace
} // namespace hp
