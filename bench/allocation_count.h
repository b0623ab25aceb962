#pragma once
// Heap allocations counted while a benchmark asks: allocation_count.cpp wraps the process's
// malloc, calloc and realloc, so only the benchmarks whose row links it pay for the check.

namespace vpbench {

// While true, every malloc, calloc and realloc of the process adds one to gAllocations.
extern bool gCountAllocations;
extern long gAllocations;

}  // namespace vpbench
