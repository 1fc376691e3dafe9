#pragma once
// Heap allocations counted for the benchmarks: this program replaces operator new (Allocations.cpp), so
// a benchmark reads the count before and after the frames it measures.

#include <cstddef>

namespace bench {

/// Every operator new of this program so far.
std::size_t Allocations();

/// While on, each operator new writes the stack that made it to stderr (up to HALLPASS_TRACE_ALLOCATIONS
/// stacks a run, from the environment; none when it is unset): where a frame that should allocate
/// nothing still does.
void TraceAllocations(bool on);

} // namespace bench
