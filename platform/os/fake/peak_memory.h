// For tests that bound what a piece of work costs in memory: the most memory
// this process has held in physical pages since it started (its high-water
// mark). Meant for a child process started for the measure (ChildProcess),
// whose mark begins with its own start.
#pragma once

#include <cstdint>

namespace os {

// Bytes; 0 when the system does not tell.
std::uint64_t PeakMemoryBytes();
// Starts the high-water mark again from the memory held now, so that the
// peak of one piece of work after another can be measured alone.
void ResetPeakMemory();

}  // namespace os
