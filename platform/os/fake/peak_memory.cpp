/*
 * Reads and resets the process's peak resident memory through Linux's /proc files.
 */
#include "platform/os/fake/peak_memory.h"

#include <fstream>
#include <string>

namespace os {

std::uint64_t PeakMemoryBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with("VmHWM:")) continue;
    // stoull skips the blanks and stops at the unit: 12345 kB gives 12641280.
    return std::stoull(line.substr(6)) * 1024;  // "VmHWM:   12345 kB"
  }
  return 0;
}

void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace os
