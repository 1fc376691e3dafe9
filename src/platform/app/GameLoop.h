#pragma once
// The main loop: loads the first scene and runs frames, in a window or headless.

#include "platform/app/CommandLine.h"

namespace hp {

/// Runs the game as the options say and returns the process exit code.
int RunGame(const LaunchOptions& options);

} // namespace hp
