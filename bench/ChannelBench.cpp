// The cost of one raise of a game channel with 10 listeners.

#include "core/Channel.h"
#include "platform/object/World.h"

#include <benchmark/benchmark.h>

namespace {

// Times one Raise that calls Heard on ten listeners, whose counters give the calls a result that
// is read after the loop.
class Listener : public hp::Component {
public:
    int heard = 0;
    void Heard(bool value) { heard += value ? 1 : 0; }
};

hp::Channel<bool> benchChannel;

void BM_ChannelRaise10(benchmark::State& state) {
    hp::World world;
    std::vector<Listener*> listeners;
    for (int i = 0; i < 10; ++i) {
        auto* l = world.CreateGameObject("Listener").AddComponent<Listener>();
        benchChannel.Subscribe(l, &Listener::Heard);
        listeners.push_back(l);
    }
    for (auto _ : state) benchChannel.Raise(true);
    benchmark::DoNotOptimize(listeners.front()->heard);
    // The channel outlives this run's world, so the listeners are taken off before the world that
    // owns them is destroyed.
    for (auto* l : listeners) benchChannel.Unsubscribe(l, &Listener::Heard);
    // Seconds per raise: 1,000,000 raises in 0.05 s give 5e-8.
    state.counters["ns_per_raise"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChannelRaise10);

} // namespace
