#pragma once
// The command line: hallpass [--headless] [--seed N] [--data-dir DIR] [--content-dir DIR] [--scene N]
//                           [--level N] [--frames N] [--bot NAME] [--screenshot FILE --at SECONDS]
//                           [--fixed-step] [--report FILE]

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hp {

enum ExitCode : int {
    kExitSuccess = 0,
    kExitGameFailed = 1, ///< a bot lost where it should win
    kExitBadInput = 2,   ///< bad command line, unusable folders, or content that cannot be loaded (at start
                         ///< or later in the run)
};

constexpr int kLevelScene = 2; ///< build index of the level scene, where --level starts

struct LaunchOptions {
    bool headless = false;
    std::uint32_t seed = 1;
    std::string dataDir;          ///< empty: the per-user data folder
    std::string contentDir;       ///< empty: the content folder beside the binary, or the built-in one
    int scene = 0;                ///< build index of the first scene
    bool sceneGiven = false;      ///< --scene was on the command line
    std::optional<int> level;     ///< the level to play in the level scene, 0..9 (the game reads it)
    std::string bot;              ///< name of the bot that plays the run; empty: nobody plays
    std::string show;             ///< the day's thing to stage for a look (the game knows the names); empty: none
    std::optional<long> frames;   ///< run this many frames, then quit; headless demo default otherwise
    float frameTime = 1.f / 60.f; ///< fixed frame time of headless runs, seconds
    std::string screenshot;       ///< PNG written once `screenshotAt` seconds have passed (windowed)
    float screenshotAt = 0.f;     ///< seconds of real time after start
    bool fixedStep = false;       ///< windowed runs step by `frameTime` too, for repeatable runs
    std::string report;           ///< written at the end: every active root object and its position
    bool help = false;
};

/// Parses the arguments after the program name; on a bad command line gives nullopt and sets `error`.
std::optional<LaunchOptions> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

/// The usage text printed by --help and after a bad command line.
const char* Usage();

} // namespace hp
