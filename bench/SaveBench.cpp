// The saved game's costs: writing the save (through its temporary file, flushed to disk and renamed) and
// reading it back, with a first start's arrays, in a folder of its own under the system's temporary one.
// Counters read by FrameBench's FigureReporter: ms_per_save, ms_per_load (seconds per call, shown in ms).

#include "persistence/GameData.h"
#include "platform/app/Application.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

/// A data folder that exists for one benchmark and is removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        path_ = std::filesystem::temp_directory_path() / ("hallpass-save-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
        hp::Application::SetPersistentDataPath(path_.string());
        hp::GameData::Reset();
        hp::GameData::Set(hp::GameData::level, 0);
        hp::GameData::Set(hp::GameData::costumeUnlocked, 0);
        hp::GameData::Set(hp::GameData::hatUnlocked, 0);
        hp::GameData::launchCount = 1;
        hp::GameData::farClipPlane = 500.f;
        hp::GameData::qualityIndex = 1;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

private:
    std::filesystem::path path_;
};

void BM_SaveGame(benchmark::State& state) {
    ScratchFolder folder;
    for (auto _ : state)
        if (!hp::GameData::SaveData()) return state.SkipWithError("the save could not be written");
    state.counters["ms_per_save"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond)->UseRealTime(); // the flush to disk is the cost

void BM_LoadGame(benchmark::State& state) {
    ScratchFolder folder;
    if (!hp::GameData::SaveData()) return state.SkipWithError("the save could not be written");
    for (auto _ : state)
        if (hp::GameData::LoadData() != hp::GameData::LoadResult::Loaded)
            return state.SkipWithError("the save could not be read");
    state.counters["ms_per_load"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
