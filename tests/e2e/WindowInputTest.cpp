// The windowed game played as a person plays it: real key events from the X server, sent with xdotool,
// reach the game through SDL. Needs a display (the tests run under xvfb-run) and xdotool; without either
// the test says so and skips.
//
// Walking the player to the knife by keyboard would hang on the camera, the frame rate and every change
// to the school, so the test plays a copy of the shipped content in which the knife's pick-up stands
// where the player starts, as a root object of the level scene: the report lists it while it is there
// and no more once it has been picked up.

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace hp {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kReadyAt = "4";   // game seconds: the level has started and offers the knife
constexpr const char* kFrames = "660"; // 11 s of fixed steps: the 1.5 s pick-up fits after the tap

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ReportLists(const std::string& report, const std::string& root) {
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(root + " ", 0) == 0) return true;
    return false;
}

/// What a shell command printed, or nullopt when it failed.
std::optional<std::string> Output(const std::string& command) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (::pclose(pipe) != 0) return std::nullopt;
    return out;
}

class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("hallpass-window-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
        fs::copy(HALLPASS_CONTENT_DIR, folder / "content", fs::copy_options::recursive);
        PutTheKnifeAtThePlayersStart(folder / "content" / "scenes" / "level.json");
        report = folder / "report";
        log = folder / "game.log";
    }
    void TearDown() override {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        if (!folder.empty()) fs::remove_all(folder);
    }

    static void PutTheKnifeAtThePlayersStart(const fs::path& scene) {
        nlohmann::json level = nlohmann::json::parse(ReadText(scene));
        auto& objects = level.at("objects");
        nlohmann::json* props = nullptr;
        nlohmann::json* player = nullptr;
        const auto named = [](nlohmann::json& list, const char* name) -> nlohmann::json* {
            for (auto& o : list)
                if (o.value("name", "") == name) return &o;
            return nullptr;
        };
        player = named(objects, "Player");
        // The first day's props lie under its level object.
        if (nlohmann::json* levels = named(objects, "Levels"))
            if (nlohmann::json* day = named(levels->at("children"), "Level_1"))
                props = named(day->at("children"), "Props");
        ASSERT_TRUE(props && player) << "the level scene has no Levels/Level_1/Props or no Player at its root";
        auto& children = props->at("children");
        for (auto it = children.begin(); it != children.end(); ++it) {
            if (it->value("name", "") != "WeaponPickUp") continue;
            nlohmann::json knife = *it;
            children.erase(it);
            knife["transform"]["position"] = player->at("transform").at("position");
            objects.push_back(std::move(knife));
            std::ofstream(scene, std::ios::binary | std::ios::trunc) << level.dump();
            return;
        }
        FAIL() << "the level scene has no Levels/Level_1/Props/WeaponPickUp";
    }

    /// Starts the game on the copied content; its output goes to `log`.
    void Start(const std::vector<std::string>& options) {
        std::vector<std::string> args = {HALLPASS_BINARY, "--level", "0", "--fixed-step", "--frames", kFrames,
                                         "--content-dir", (folder / "content").string(),
                                         "--data-dir", (folder / "data").string(),
                                         "--report", report.string()};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
        const int failed = ::posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        ASSERT_EQ(failed, 0) << "cannot start " << HALLPASS_BINARY;
    }

    bool Running() {
        int status = 0;
        if (child <= 0) return false;
        if (::waitpid(child, &status, WNOHANG) == 0) return true;
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        child = -1;
        return false;
    }

    /// Waits for the game to end by itself; kills it after `limit`.
    void WaitForTheEnd(std::chrono::seconds limit) {
        const auto until = Clock::now() + limit;
        while (Running() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (Running()) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            child = -1;
            FAIL() << "the game was still running after " << limit.count() << " s:\n" << ReadText(log);
        }
    }

    fs::path folder;
    fs::path report, log;
    pid_t child = -1;
    int code = -1;
};

TEST_F(WindowInputTest, ASingleQuickTapOfSpaceBesideTheKnifePicksItUp) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    const fs::path ready = folder / "ready.png"; // written once the game's clock passes kReadyAt
    Start({"--screenshot", ready.string(), "--at", kReadyAt});
    ASSERT_FALSE(HasFatalFailure());

    const auto until = Clock::now() + std::chrono::seconds(180);
    while (!fs::exists(ready) && Running() && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(ready)) << "the game never reached " << kReadyAt << " s:\n" << ReadText(log);

    const auto window = Output("xdotool search --pid " + std::to_string(child) + " 2>/dev/null | head -n 1");
    ASSERT_TRUE(window && !window->empty()) << "the game's window was not found";
    const std::string id = window->substr(0, window->find('\n'));
    // One tap: xdotool sends the press and the release back to back, so both reach the game between two
    // of its frames.
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + id + " && xdotool key space").c_str()), 0);

    WaitForTheEnd(std::chrono::seconds(240));
    ASSERT_EQ(code, 0) << ReadText(log);
    const std::string after = ReadText(report);
    ASSERT_TRUE(ReportLists(after, "Player")) << after;
    EXPECT_FALSE(ReportLists(after, "WeaponPickUp")) << "the knife is still there after the tap:\n" << after;
}

TEST_F(WindowInputTest, WithoutATapTheKnifeStaysWhereItLies) {
    // The same run unplayed, headless: the pick-up above was the tap's doing, not the fixture's.
    Start({"--headless"});
    ASSERT_FALSE(HasFatalFailure());
    WaitForTheEnd(std::chrono::seconds(120));
    ASSERT_EQ(code, 0) << ReadText(log);
    EXPECT_TRUE(ReportLists(ReadText(report), "WeaponPickUp")) << ReadText(report);
}

} // namespace
} // namespace hp
