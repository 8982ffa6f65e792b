#include "platform/os/child_work.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace os {

namespace {

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> RunInChildProcess(const std::function<std::vector<std::uint8_t>()>& work) {
  int pipe[2];
  if (::pipe(pipe) != 0) return std::nullopt;
  // Output buffered before the fork would otherwise be written twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe[0]);
    ::close(pipe[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(pipe[0]);
    int status = 1;
    try {
      const std::vector<std::uint8_t> bytes = work();
      const std::uint64_t size = bytes.size();
      if (WriteAll(pipe[1], &size, sizeof size) && WriteAll(pipe[1], bytes.data(), bytes.size())) status = 0;
    } catch (...) {
    }
    // No exit handlers: they belong to the parent.
    ::_exit(status);
  }
  ::close(pipe[1]);
  std::vector<std::uint8_t> received;
  std::uint8_t buffer[65536];
  while (true) {
    const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received.insert(received.end(), buffer, buffer + n);
  }
  ::close(pipe[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::uint64_t size = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || received.size() < sizeof size) return std::nullopt;
  std::memcpy(&size, received.data(), sizeof size);
  if (size != received.size() - sizeof size) return std::nullopt;
  return std::vector<std::uint8_t>(received.begin() + sizeof size, received.end());
}

}  // namespace os
