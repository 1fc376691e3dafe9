#pragma once
// The process-wide random source. Seeded (--seed, or InitState in tests) so that a headless run is
// repeatable bit for bit.

#include <cstdint>

namespace hp {

class Random {
public:
    static void InitState(std::uint32_t seed);
    /// Uniform integer in [minInclusive, maxExclusive); gives minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    /// Uniform float in [min, max] (both ends included, as game timings expect).
    static float Range(float min, float max);
    /// Uniform float in [0, 1].
    static float Value();
};

} // namespace hp
