#include "platform/os/sdl/pad_wake.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace os::sdl {
namespace {

std::mutex g_lock;
std::vector<int> g_fds;

void Register(int fd) {
  if (fd < 0) return;
  std::lock_guard lock(g_lock);
  g_fds.push_back(fd);
}

void Unregister(int fd) {
  if (fd < 0) return;
  {
    std::lock_guard lock(g_lock);
    g_fds.erase(std::remove(g_fds.begin(), g_fds.end(), fd), g_fds.end());
  }
  close(fd);
}

// Reads what waits on a non-blocking descriptor, in a few reads at most: a
// pad reports a few dozen bytes a move. False when the device is gone (a
// pad pulled out reports the end for ever, until its pad is closed).
bool ReadAway(int fd) {
  char buffer[1024];
  for (int i = 0; i < 8; ++i) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) continue;
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
  }
  return true;
}

}  // namespace

PadWake::PadWake(const char* path) {
  if (path == nullptr || path[0] == '\0') return;
  fd_ = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  Register(fd_);
}

PadWake::~PadWake() { Unregister(fd_); }

void PadWake::AdoptForTest(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  Register(fd);
}

std::vector<int> PadWake::TakeAll() {
  std::lock_guard lock(g_lock);
  std::vector<int> standing;
  for (int fd : g_fds) {
    if (ReadAway(fd)) standing.push_back(fd);
  }
  return standing;
}

}  // namespace os::sdl
