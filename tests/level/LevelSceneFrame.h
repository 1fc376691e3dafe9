#pragma once
// What the tests that play the game's own level scene share: a data folder of the test's own for the save
// file (and the process-wide state a level changes put back afterwards), and a window of the phone's
// landscape shape for the ones that look at the picture.

#include "persistence/GameData.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/Window.h"
#include "platform/render/GlWindowFixture.h"
#include "platform/object/GameObject.h"
#include "platform/packages/ActionTrigger.h"
#include "platform/time/Time.h"
#include "support/TestWorld.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace hp::test {

/// A save folder of its own under the temporary folder, and a fresh GameData; afterwards the folder goes,
/// and the time scale and the log (a level's objectives switch it off) are back as they were. Declare it
/// after the test's world: the time scale is put back through that world.
class ScratchDataFolder {
public:
    explicit ScratchDataFolder(const std::string& name)
        : folder(std::filesystem::temp_directory_path() / ("hallpass-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(folder);
        Application::SetPersistentDataPath(folder.string());
        GameData::Reset();
    }
    ~ScratchDataFolder() {
        std::filesystem::remove_all(folder);
        GameData::Reset();
        Time::SetTimeScale(1.f);
        Log::SetEnabled(true);
    }
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;

    std::filesystem::path folder;
};

/// Takes the action offered by `owner`'s trigger (or one below it), as the action button takes it, and
/// waits out its duration in `tw`; false when nothing is offered.
inline bool TakeOfferedAction(TestWorld& tw, GameObject& owner) {
    for (ActionTrigger* trigger : owner.GetComponentsInChildren<ActionTrigger>())
        if (trigger->isOffered()) {
            trigger->StartAction();
            tw.RunFor(trigger->duration + 0.1f);
            return true;
        }
    return false;
}

/// One 960 x 540 window per test suite (under Xvfb), large enough to tell the level's marks apart.
class LandscapeGlWindowTest : public GlWindowTest {
protected:
    static void SetUpTestSuite() {
        if (!HasDisplay()) return;
        std::string error;
        window = Window::Open("Hallpass level picture", 960, 540, error).release();
        if (!window) openError = error;
    }
};

} // namespace hp::test
