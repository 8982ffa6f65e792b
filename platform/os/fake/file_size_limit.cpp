#include "platform/os/fake/file_size_limit.h"

#include <signal.h>
#include <sys/resource.h>

namespace os {

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
  oldSoftLimit_ = limit.rlim_cur;
  limit.rlim_cur = bytes;
  applied_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
  rlimit limit{};
  if (!applied_ || ::getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
  limit.rlim_cur = oldSoftLimit_;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace os
