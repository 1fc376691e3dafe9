// Per-frame costs of the engine's hot paths: components with Update, running tasks.
// Prints `figure <name> <value> <unit>` lines after the benchmark table.

#include "platform/app/Log.h"
#include "platform/object/World.h"
#include "platform/time/Task.h"

#include <benchmark/benchmark.h>

#include <iomanip>
#include <iostream>
#include <map>
#include <string>

namespace {

// Times world steps with a thousand updating components or a thousand waiting tasks, and holds the
// main function that runs the registered benchmarks. Each benchmark leaves values in
// state.counters; as runs are reported, FigureReporter looks these up in kMappings, scales them
// and stores them in the map returned here, which main prints at the end. The map is keyed by
// figure name, so the lines come out in name order and a later value under the same name replaces
// the earlier one.
std::map<std::string, std::pair<double, std::string>>& Figures() {
    static std::map<std::string, std::pair<double, std::string>> figures;
    return figures;
}

class Spinner : public hp::Component {
public:
    int counter = 0;
    void Update() override { ++counter; }
};

class Waiter : public hp::Component {
public:
    int counter = 0;
    // The loop has no exit, so a task never finishes during the measurement: each resume adds one
    // to the counter and suspends again.
    hp::Task Loop() {
        while (true) {
            ++counter;
            co_await hp::Wait::NextFrame();
        }
    }
};

// Both the number of objects created and the divisor of the per-item counters, so the two must
// change together.
constexpr int kCount = 1000;

void BM_UpdateComponents(benchmark::State& state) {
    hp::World world;
    for (int i = 0; i < kCount; ++i) world.CreateGameObject("Spinner").AddComponent<Spinner>();
    // One step outside the timed loop keeps work that only the first frame does out of the figure.
    world.Step(1.f / 60.f);
    for (auto _ : state) world.Step(1.f / 60.f);
    // Inverted rate, so seconds per component and step: 2,000 steps in 0.02 s are 2,000,000
    // updates, 1e-8 s each, printed as 10 ns. The fixed cost of a step is spread over the
    // components.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateComponents)->Unit(benchmark::kMicrosecond);

void BM_RunningTasks(benchmark::State& state) {
    hp::World world;
    for (int i = 0; i < kCount; ++i) {
        auto* w = world.CreateGameObject("Waiter").AddComponent<Waiter>();
        w->StartCoroutine(w->Loop());
    }
    world.Step(1.f / 60.f);
    for (auto _ : state) world.Step(1.f / 60.f);
    state.counters["ns_per_task"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunningTasks)->Unit(benchmark::kMicrosecond);

/// How a benchmark counter becomes a figure line. A counter matches `counter` exactly, or by prefix when
/// `prefix` is set (then the counter's own name is the figure's name).
struct FigureMapping {
    const char* counter;
    const char* figure; ///< null: the counter's name
    double scale;       ///< counters in seconds are turned into the figure's unit
    const char* unit;
    bool prefix = false;
};

// A counter without a row here appears in the table but gets no figure line. The scale must fit
// what the benchmark stores: an inverted rate is in seconds whatever its name says, so
// us_per_cone_refresh takes 1e6, while ms_per_school_build is already in milliseconds and takes 1.
constexpr FigureMapping kMappings[] = {
    {"ns_per_component", "update_cost_per_component", 1e9, "ns"},
    {"art_build_ms", nullptr, 1.0, "ms"},
    {"ns_per_task", "task_cost_per_task", 1e9, "ns"},
    {"ns_per_raise", "channel_raise_10_listeners", 1e9, "ns"},
    {"agent_vs_raw_crowd_", nullptr, 1.0, "ratio", true},
    {"ms_per_school_build", "navmesh_build_school", 1.0, "ms"},
    {"raycast_vs_raw_bullet", nullptr, 1.0, "ratio", true},
    {"us_per_physics_step", "physics_fixed_step_school", 1e6, "us"},
    {"draw_calls_quality_", nullptr, 1.0, "calls", true},
    {"frame_cpu_ms_quality_", nullptr, 1.0, "ms", true},
    {"us_per_cone_refresh", "cone_refresh_us", 1e6, "us"},
    {"sandbox_draw_calls_quality_", nullptr, 1.0, "calls", true},
    {"sandbox_frame_ms_quality_", nullptr, 1.0, "ms", true},
    {"sight_ms_per_frame_", nullptr, 1.0, "ms", true},
    {"sight_200_vs_40", nullptr, 1.0, "ratio"},
    {"sight_workload_us_per_ray", nullptr, 1.0, "us", true},
    {"ray_vs_embree", nullptr, 1.0, "ratio", true},
    {"fan_vs_embree8", nullptr, 1.0, "ratio", true},
    {"shop_hat_page_ms", nullptr, 1.0, "ms"},
    {"shop_hat_page_worst_ms", nullptr, 1.0, "ms"},
    {"ms_per_save", "save_game_ms", 1e3, "ms"},
    {"ms_per_load", "load_game_ms", 1e3, "ms"},
    {"player_idle_ns_per_frame", "player_idle_frame", 1e9, "ns"},
    {"player_idle_allocs_per_frame", "player_idle_allocations_per_frame", 1.0, "count"},
    {"day_headless_s_level_", nullptr, 1.0, "s", true},
    {"allocations_per_frame_level_10_", nullptr, 1.0, "count", true},
    {"ui_frame_us", nullptr, 1e6, "us"},
    {"campaign_wall_s", nullptr, 1.0, "s"},
    {"campaign_game_minutes", nullptr, 1.0, "min"},
    {"level_load_ms_windowed", nullptr, 1.0, "ms", true},
    {"load_longest_frame_ms", nullptr, 1.0, "ms", true},
    {"startup_to_menu_ms_", nullptr, 1.0, "ms", true},
    {"draw_calls_level_10_quality_", nullptr, 1.0, "calls", true},
    {"shadow_draw_calls_level_10_quality_", nullptr, 1.0, "calls", true},
};

/// Keeps the figures of each run for the summary lines. With repetitions only the median counts.
class FigureReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With five repetitions, the five single runs are dropped by the second test and the
            // mean and deviation by this one; without repetitions the single run passes both.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            if (run.run_type == Run::RT_Iteration && run.repetitions > 1) continue;
            for (const auto& [counter, value] : run.counters)
                for (const FigureMapping& m : kMappings) {
                    // rfind from position 0 is a starts-with test, so
                    // shadow_draw_calls_level_10_quality_0 does not also match the
                    // draw_calls_level_10_quality_ row.
                    const bool match = m.prefix ? counter.rfind(m.counter, 0) == 0 : counter == m.counter;
                    if (match) Figures()[m.figure ? m.figure : counter] = {value * m.scale, m.unit};
                }
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    hp::Log::SetConsoleEcho(false);
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    // Passing the reporter puts it in place of the library's default console output; its base
    // class still prints the table.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // On lines of their own, after the table's last colour code.
    std::cout << "\n" << std::flush;
    // Four significant digits, not four decimals: 16.6789 prints as 16.68, and 12345.6 as
    // 1.235e+04, so a reader of these lines must accept exponents.
    for (const auto& [name, figure] : Figures())
        std::cout << "figure " << name << ' ' << std::setprecision(4) << figure.first << ' '
                  << figure.second << '\n';
    return 0;
}
