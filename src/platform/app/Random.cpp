#include "platform/app/Random.h"

#include <random>

namespace hp {
namespace {
// mt19937 with our own mapping to ranges: the standard distributions differ between library
// versions, and a run must repeat on every machine.
std::mt19937& Engine() {
    static std::mt19937 engine(12345u);
    return engine;
}

double Unit() { return static_cast<double>(Engine()()) / 4294967295.0; } // [0, 1]
} // namespace

void Random::InitState(std::uint32_t seed) { Engine().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    const std::uint64_t r = (static_cast<std::uint64_t>(Engine()()) * span) >> 32;
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(r));
}

float Random::Range(float min, float max) { return static_cast<float>(min + (max - min) * Unit()); }

float Random::Value() { return static_cast<float>(Unit()); }

} // namespace hp
