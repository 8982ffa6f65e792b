#include "platform/os/sdl/pad_wake.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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
// pad reports a few dozen bytes a move.
void ReadAway(int fd) {
  char buffer[1024];
  for (int i = 0; i < 8 && read(fd, buffer, sizeof buffer) > 0; ++i) {
  }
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
  for (int fd : g_fds) ReadAway(fd);
  return g_fds;
}

}  // namespace os::sdl
