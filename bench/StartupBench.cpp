// Start-up: the game binary run from its start to the menu's first frame and out again (`--scene 1
// --frames 1`), headless and, when there is a display, windowed. Each start has the data folder of the
// one before, as a player's second start does; the first start, with an empty folder, is the cold one.
// The figure is the median wall-clock time of the warm starts.
// Counters read by FrameBench's FigureReporter: startup_to_menu_ms_headless, startup_to_menu_ms_windowed,
// and the same with _cold.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kStarts = 5;

/// Milliseconds of one run of the game with `args`; negative when it failed.
double TimedRun(const std::string& args) {
    const std::string command = std::string("\"") + HALLPASS_BINARY + "\" " + args + " > /dev/null 2>&1";
    const auto t0 = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return status == 0 ? ms : -1.0;
}

void BM_StartupToMenu(benchmark::State& state) {
    const bool windowed = state.range(0) != 0;
    if (windowed && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run the benchmarks under xvfb-run for the windowed start");
        return;
    }
    const std::string kind = windowed ? "windowed" : "headless";
    const auto folder = std::filesystem::temp_directory_path() /
                        ("hallpass-startup-bench-" + kind + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const std::string args = std::string(windowed ? "" : "--headless ") + "--scene 1 --frames 1 --data-dir \"" +
                             folder.string() + "\"";
    double cold = 0.0;
    std::vector<double> warm;
    for (auto _ : state) {
        cold = TimedRun(args);
        warm.clear();
        for (int i = 1; i < kStarts; ++i)
            warm.push_back(TimedRun(args));
        if (cold < 0.0 || std::any_of(warm.begin(), warm.end(), [](double ms) { return ms < 0.0; })) {
            state.SkipWithError("the game did not start");
            break;
        }
        std::sort(warm.begin(), warm.end());
        state.SetIterationTime(warm[warm.size() / 2] * 1e-3);
    }
    std::filesystem::remove_all(folder);
    if (warm.empty()) return;
    state.counters["startup_to_menu_ms_" + kind] = warm[warm.size() / 2];
    state.counters["startup_to_menu_ms_" + kind + "_cold"] = cold;
}
BENCHMARK(BM_StartupToMenu)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
