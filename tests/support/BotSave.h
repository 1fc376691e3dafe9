#pragma once
// A bot's run on a save of its own: a fresh data folder for this test process, and, on the way out, the
// folder gone and the saved game, the log and the scripted stick as the next test expects (the time scale
// is the world's own and goes with it).

#include "persistence/GameData.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/input/Input.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace hp::test {

class BotSave {
public:
    explicit BotSave(const std::string& name)
        : folder(std::filesystem::temp_directory_path() / ("hallpass-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(folder);
        Application::SetPersistentDataPath(folder.string());
        GameData::Reset();
    }
    ~BotSave() {
        std::filesystem::remove_all(folder);
        GameData::Reset();
        Log::SetEnabled(true);
        Input::ClearScriptedAxes();
    }
    BotSave(const BotSave&) = delete;
    BotSave& operator=(const BotSave&) = delete;

    const std::filesystem::path folder;
};

} // namespace hp::test
