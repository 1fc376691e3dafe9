// Per-frame costs of the engine's hot paths: components with Update, running tasks.
// Prints `figure <name> <value> <unit>` lines after the benchmark table.

#include "platform/app/Log.h"
#include "platform/object/World.h"
#include "platform/time/Task.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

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
    hp::Task Loop() {
        while (true) {
            ++counter;
            co_await hp::Wait::NextFrame();
        }
    }
};

constexpr int kCount = 1000;

void BM_UpdateComponents(benchmark::State& state) {
    hp::World world;
    for (int i = 0; i < kCount; ++i) world.CreateGameObject("Spinner").AddComponent<Spinner>();
    world.Step(1.f / 60.f);
    for (auto _ : state) world.Step(1.f / 60.f);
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

/// Keeps the per-item figures of each run for the summary lines.
class FigureReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            for (const auto& [counter, value] : run.counters) {
                if (counter == "ns_per_component") Figures()["update_cost_per_component"] = {value * 1e9, "ns"};
                if (counter == "ns_per_task") Figures()["task_cost_per_task"] = {value * 1e9, "ns"};
                if (counter == "ns_per_raise") Figures()["channel_raise_10_listeners"] = {value * 1e9, "ns"};
                if (counter.rfind("agent_vs_raw_crowd_", 0) == 0) Figures()[counter] = {value, "ratio"};
                if (counter == "ms_per_school_build") Figures()["navmesh_build_school"] = {value, "ms"};
                if (counter.rfind("raycast_vs_raw_bullet", 0) == 0) Figures()[counter] = {value, "ratio"};
                if (counter == "us_per_physics_step") Figures()["physics_fixed_step_school"] = {value * 1e6, "us"};
            }
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    hp::Log::SetConsoleEcho(false);
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const auto& [name, figure] : Figures()) std::printf("figure %s %.2f %s\n", name.c_str(), figure.first, figure.second.c_str());
    return 0;
}
