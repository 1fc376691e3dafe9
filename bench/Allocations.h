#pragma once
// Heap allocations counted for the benchmarks: this program replaces operator new (Allocations.cpp), so
// a benchmark reads the count before and after the frames it measures.

#include <cstddef>

namespace bench {

/// Every operator new of this program so far.
std::size_t Allocations();

} // namespace bench
