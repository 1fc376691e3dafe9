#pragma once
// A level's frame for the objectives and game-over tests: the game's own panels in the panel stack, the
// game's sound list, the school-day clock, and a data folder of the test's own for the save file.

#include "core/ObjectPool.h"
#include "core/TimeManager.h"
#include "persistence/AudioManager.h"
#include "persistence/GameData.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/content/Template.h"
#include "platform/ui/UI.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"
#include "ui/PanelManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace hp::test {

class LevelFlowScene : public ::testing::Test {
public:
    LevelFlowScene() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Parameterised tests carry a '/' in their names.
        std::string leaf = "hallpass-level-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
                           info->name();
        std::replace(leaf.begin(), leaf.end(), '/', '_');
        folder = std::filesystem::temp_directory_path() / leaf;
        std::filesystem::remove_all(folder);
        Application::SetPersistentDataPath(folder.string());
        GameData::Reset();

        GameObject& canvas = tw.Create("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& holder = tw.Create("Panels", &canvas.transform());
        pool = holder.AddComponent<ObjectPool>();
        for (const char* id : {"VictoryPanel", "GameIsCompletedPanel", "GameOver", "GameOverTutorial",
                               "VictoryPanelTutorial", "LoadSceneWindow"})
            pool->templates.emplace_back(id);
        panels = holder.AddComponent<PanelManager>();
        audio = Template("AudioManager").Instantiate()->GetComponent<AudioManager>();
        clock = tw.Create("Clock").AddComponent<TimeManager>();
    }
    ~LevelFlowScene() override {
        std::filesystem::remove_all(folder);
        GameData::Reset();
        Log::SetEnabled(true); // the level's objectives switch the log off for the process
    }

    /// The ids of the panels showing now (active instances in the pool), in the order they were made.
    std::vector<std::string> Showing() const {
        std::vector<std::string> ids;
        for (Transform* child : pool->transform().children())
            if (child->gameObject().activeSelf()) ids.push_back(child->gameObject().name);
        return ids;
    }
    bool IsPlaying(const std::string& sound) const {
        for (const Sound& s : audio->sounds)
            if (s.name == sound) return s.source && s.source->isPlaying();
        return false;
    }
    std::filesystem::path SaveFile() const { return folder / "playerData.dat"; }

    std::filesystem::path folder;
    ContentRootScope root_{HALLPASS_CONTENT_DIR}; // before the world, so that it outlives it
    TestWorld tw;
    ObjectPool* pool = nullptr;
    PanelManager* panels = nullptr;
    AudioManager* audio = nullptr;
    TimeManager* clock = nullptr;
};

} // namespace hp::test
