/*
 * Turns the argument list into LaunchOptions in one pass from left to right, stopping at the first
 * mistake with nullopt and a message in `error`. Flags that take a value consume the following
 * argument through two local helpers, and numbers go through a strict range-checked parser. The
 * first scene implied by a level is worked out after the pass, so the order of the flags does not
 * matter.
 */
#include "platform/app/CommandLine.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <set>

namespace hp {
namespace {
// Accepts the text only if the whole of it is a number within min and max: "12x" stops at the x,
// short of the end, and fails. Overflow is reported through `ec`, and an unsigned T takes no minus
// sign. On failure `out` keeps its old value.
template <class T> bool ParseNumber(const std::string& text, T& out, T min, T max) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return false;
    out = value;
    return true;
}
} // namespace

const char* Usage() {
    return "usage: hallpass [--headless] [--seed N] [--data-dir DIR] [--content-dir DIR] [--scene N] [--level N]\n"
           "                [--frames N] [--bot NAME] [--screenshot FILE --at SECONDS] [--fixed-step]\n"
           "                [--report FILE] [--show NAME]\n"
           "  --headless      run without a window or sound, with a fixed time step\n"
           "  --seed N        seed of the random source (default 1)\n"
           "  --data-dir DIR  folder for the saved game instead of the per-user data folder\n"
           "  --content-dir DIR  folder of the game's content (scenes, templates, sounds)\n"
           "  --scene N       build index of the first scene (default 0, the start-up scene)\n"
           "  --level N       play level N (0 to 9) of the level scene, which is then the first scene\n"
           "  --frames N      run N frames, then quit\n"
           "  --bot NAME      let a bot play (\"level\": wins the level in the level scene; exit code 1 when\n"
           "                  it does not)\n"
           "  --screenshot F  write a PNG of the window to F ...\n"
           "  --at SECONDS    ... once SECONDS have passed (default 0)\n"
           "  --fixed-step    step windowed frames by 1/60 s, as headless runs do\n"
           "  --report FILE   write every active root object's position to FILE at the end\n"
           "  --show NAME     a look at one of the days' things in the level scene, for a screenshot\n"
           "                  (camera, senpai, trap, radio, bat, hammer, office, window, skip, gameover)\n";
}

std::optional<LaunchOptions> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    LaunchOptions options;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A second value would silently win over the first; say so instead.
        const std::string flag = arg == "-h" ? "--help" : arg;
        // The short form is mapped to the long one first, so "-h --help" counts as a repeat.
        // Values never reach this check, because the helpers below step over them.
        if (flag.starts_with("--") && !seen.insert(flag).second) {
            error = flag + " is given twice";
            return std::nullopt;
        }
        // Moves the loop's own index: for "--scene 3" at i = 0 it returns args[1] and leaves i at
        // 1, and the loop goes on at 2. `arg` still refers to the flag, so messages can name it.
        // The next argument is taken whatever it looks like, even with leading dashes.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = arg + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        // The value of a flag that names something (a folder, a file, a bot, a look): it may not be empty.
        auto text = [&](const char* what, std::string& out) {
            // Null means `value` has already set the error; an empty string gets the same message
            // here.
            const std::string* v = value(what);
            if (v && v->empty()) error = arg + " needs " + what;
            if (!v || v->empty()) return false;
            out = *v;
            return true;
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a mistake later in the line is still reported as an
            // error.
            options.help = true;
        } else if (arg == "--seed") {
            const std::string* v = value("a number");
            if (!v) return std::nullopt;
            if (!ParseNumber<std::uint32_t>(*v, options.seed, 0, std::numeric_limits<std::uint32_t>::max())) {
                error = "--seed needs a whole number from 0 to 4294967295, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (arg == "--data-dir") {
            if (!text("a folder", options.dataDir)) return std::nullopt;
        } else if (arg == "--content-dir") {
            if (!text("a folder", options.contentDir)) return std::nullopt;
        } else if (arg == "--scene") {
            const std::string* v = value("a build index");
            if (!v) return std::nullopt;
            if (!ParseNumber<int>(*v, options.scene, 0, 1000000)) {
                error = "--scene needs a build index (0 or more), not \"" + *v + "\"";
                return std::nullopt;
            }
            options.sceneGiven = true;
        } else if (arg == "--level") {
            const std::string* v = value("a level number");
            if (!v) return std::nullopt;
            int level = 0;
            if (!ParseNumber<int>(*v, level, 0, 9)) {
                error = "--level needs a level number from 0 to 9, not \"" + *v + "\"";
                return std::nullopt;
            }
            options.level = level;
        } else if (arg == "--bot") {
            if (!text("a bot name", options.bot)) return std::nullopt;
        } else if (arg == "--show") {
            if (!text("the name of a look", options.show)) return std::nullopt;
        } else if (arg == "--frames") {
            const std::string* v = value("a number of frames");
            if (!v) return std::nullopt;
            // Parsed into a plain long because the option is an optional: a given 0 means no
            // frames at all, while an absent flag leaves it unset.
            long frames = 0;
            if (!ParseNumber<long>(*v, frames, 0, std::numeric_limits<long>::max())) {
                error = "--frames needs a number of frames (0 or more), not \"" + *v + "\"";
                return std::nullopt;
            }
            options.frames = frames;
        } else if (arg == "--fixed-step") {
            options.fixedStep = true;
        } else if (arg == "--report") {
            if (!text("a file name", options.report)) return std::nullopt;
        } else if (arg == "--screenshot") {
            if (!text("a file name", options.screenshot)) return std::nullopt;
        } else if (arg == "--at") {
            const std::string* v = value("a number of seconds");
            if (!v) return std::nullopt;
            char* end = nullptr;
            const float at = std::strtof(v->c_str(), &end);
            // The empty test is needed because strtof then stops at the terminating NUL and would
            // pass for 0. Writing !(at >= 0) also refuses NaN, for which every comparison is
            // false, and the upper limit of one day in seconds refuses infinity.
            if (v->empty() || *end != '\0' || !(at >= 0.f) || at > 86400.f) {
                error = "--at needs a number of seconds (0 or more), not \"" + *v + "\"";
                return std::nullopt;
            }
            options.screenshotAt = at;
        } else {
            // A stray word without dashes ends up here too, since no flag before it took it as a
            // value.
            error = "unknown option \"" + arg + "\"";
            return std::nullopt;
        }
    }
    // Tests whether a level was given, not its value, so level 0 counts. "--level 3" alone starts
    // in scene 2, while "--level 3 --scene 0" keeps scene 0; `sceneGiven` tells that explicit 0
    // from the default.
    if (options.level && !options.sceneGiven) options.scene = kLevelScene;
    return options;
}

} // namespace hp
