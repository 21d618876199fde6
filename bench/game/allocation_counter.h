#pragma once

// Counts the program's allocations, for benchmarks that must show none in their loop: a
// benchmark that links allocation_counter.cpp reads the count before and after.

#include <cstdint>

namespace tamrok::bench {

std::uint64_t allocations();

}  // namespace tamrok::bench
