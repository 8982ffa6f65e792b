// Makes writes past a file size fail for the lifetime of a scope, as a full
// disk would (the limit holds for the whole process).
#pragma once

#include <cstdint>

namespace os {

class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(std::uint64_t bytes);
  ~ScopedFileSizeLimit();
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  std::uint64_t oldSoftLimit_ = 0;
  bool applied_ = false;
};

}  // namespace os
