/*
 * Runs a function in a forked child process and brings its bytes back through a pipe. The child
 * writes an eight-byte size and then the result; Finish reads to the end, reaps the child and
 * returns the bytes only if it exited with 0 and the size matches. A child_ of -1 means nothing is
 * running, so a repeated Finish returns nullopt at once.
 */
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

ChildWork::ChildWork(ChildWork&& other) noexcept : child_(other.child_), pipe_(other.pipe_) {
  other.child_ = -1;
  other.pipe_ = -1;
}

ChildWork::~ChildWork() { Finish(); }

bool ChildWork::Start(const std::function<std::vector<std::uint8_t>()>& work) {
  // Waits for an earlier child and discards its result, since the object tracks one child at a
  // time.
  Finish();
  int ends[2];
  if (::pipe(ends) != 0) return false;
  // Output buffered before the fork would otherwise be written twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return false;
  }
  if (child == 0) {
    ::close(ends[0]);
    int status = 1;
    try {
      const std::vector<std::uint8_t> bytes = work();
      const std::uint64_t size = bytes.size();
      if (WriteAll(ends[1], &size, sizeof size) && WriteAll(ends[1], bytes.data(), bytes.size())) status = 0;
    } catch (...) {
    }
    // No exit handlers: they belong to the parent.
    ::_exit(status);
  }
  ::close(ends[1]);
  child_ = child;
  pipe_ = ends[0];
  return true;
}

// Reads until end of file before waiting: a child with more output than the pipe holds blocks in
// write until it is read, so waiting first could hang both.
std::optional<std::vector<std::uint8_t>> ChildWork::Finish() {
  if (child_ < 0) return std::nullopt;
  std::vector<std::uint8_t> received;
  std::uint8_t buffer[65536];
  while (true) {
    const ssize_t n = ::read(pipe_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received.insert(received.end(), buffer, buffer + n);
  }
  ::close(pipe_);
  int status = 0;
  while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
  pipe_ = -1;
  std::uint64_t size = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || received.size() < sizeof size) return std::nullopt;
  std::memcpy(&size, received.data(), sizeof size);
  // A three-byte result arrives as 11 bytes, and 11 - 8 must equal the announced 3.
  if (size != received.size() - sizeof size) return std::nullopt;
  return std::vector<std::uint8_t>(received.begin() + sizeof size, received.end());
}

std::optional<std::vector<std::uint8_t>> RunInChildProcess(const std::function<std::vector<std::uint8_t>()>& work) {
  ChildWork child;
  if (!child.Start(work)) return std::nullopt;
  return child.Finish();
}

}  // namespace os
