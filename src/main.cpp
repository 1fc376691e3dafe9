// hallpass: the game, windowed or headless. See `hallpass --help`.

#include "platform/app/CommandLine.h"
#include "platform/app/GameLoop.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = hp::ParseCommandLine(args, error);
    if (!options) {
        std::fprintf(stderr, "hallpass: %s\n%s", error.c_str(), hp::Usage());
        return hp::kExitBadInput;
    }
    if (options->help) {
        std::printf("%s", hp::Usage());
        return hp::kExitSuccess;
    }
    return hp::RunGame(*options);
}
