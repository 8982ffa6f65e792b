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

// The bytes `work` returns, computed in a child process; nothing when no
// child could be made or it did not finish its work.
std::optional<std::vector<std::uint8_t>> RunInChildProcess(const std::function<std::vector<std::uint8_t>()>& work);

}  // namespace os
