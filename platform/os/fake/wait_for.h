// For tests of work that runs on other threads (the network): polls a
// condition on real time until it holds or the time-out has passed.
#pragma once

#include <chrono>
#include <thread>

namespace os {

template <typename Condition>
bool WaitFor(Condition condition, int timeoutMs = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace os
