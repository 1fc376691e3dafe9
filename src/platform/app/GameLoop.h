#pragma once
// The main loop: loads the first scene and runs frames, in a window or headless.

#include "platform/app/CommandLine.h"

#include <functional>

namespace hp {

class World;

/// What the game adds to a run (a bot, say); every hook may be empty.
struct RunHooks {
    /// Once the content and data folders are set, before the first scene is loaded.
    std::function<void()> prepare;
    /// Once the first scene is loaded, before the first frame.
    std::function<void(World&)> started;
    /// After every frame; true ends the run early.
    std::function<bool(World&)> done;
    /// At the end, with the exit code the run would give; returns the one it gives.
    std::function<int(World&, int exitCode)> finished;
};

/// Runs the game as the options say and returns the process exit code.
int RunGame(const LaunchOptions& options, const RunHooks& hooks = {});

} // namespace hp
