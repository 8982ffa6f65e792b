// Work done in a child process: a copy of this process made for one piece of
// work, so that whatever global state the work leaves behind (a library that
// carries state from one call to the next) goes away with the child. Meant
// for the build tools, which are single-threaded while they use it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace os {

// One piece of work in its child process. Several may run at once: start
// them, then finish each.
class ChildWork {
 public:
  ChildWork() = default;
  ~ChildWork();
  ChildWork(const ChildWork&) = delete;
  ChildWork& operator=(const ChildWork&) = delete;
  ChildWork(ChildWork&& other) noexcept;
  ChildWork& operator=(ChildWork&& other) = delete;

  // Starts `work` in a child process; false when no child could be made.
  bool Start(const std::function<std::vector<std::uint8_t>()>& work);
  // Waits for the child: the bytes the work returned, or nothing when it did
  // not finish its work (or was never started).
  std::optional<std::vector<std::uint8_t>> Finish();

 private:
  int child_ = -1;
  int pipe_ = -1;
};

// Start and Finish in one.
std::optional<std::vector<std::uint8_t>> RunInChildProcess(const std::function<std::vector<std::uint8_t>()>& work);

}  // namespace os
