/*
 * Gives the processes of one user a lock by name, built on flock over a file in a private runtime
 * folder, plus a way to ask the lock's owner to come forward. Create opens or shares the file and
 * tries the lock without waiting, Wait blocks for it, and Close gives it back. Objects of one
 * process share a table entry per path, guarded by one mutex. An owner can write its process id
 * into the file for RecordedOwner to read back; AskToRaise signals such an id, and the handler
 * sets a flag that TakeRaiseRequest reads and clears.
 */
#include "platform/os/named_lock.h"

#include "platform/os/files.h"
#include "platform/os/posix/host_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace os {
namespace {

// One open lock file per name for the whole process: `holders` counts the
// NamedLock objects that opened it, `owners` those that own it now. The file
// is locked while `owners` is above zero.
struct LockFile {
  int fd = -1;
  int holders = 0;
  int owners = 0;
};

std::mutex g_tableMutex;
// Keyed by the full lock file path. flock belongs to the open file, so two separate opens in one
// process would exclude each other; sharing one descriptor lets several objects own the name
// together.
std::map<std::string, LockFile> g_table;

constexpr std::size_t kMaxPlainLength = 160;

std::uint64_t Fnv1a(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    hash = (hash ^ c) * 0x100000001b3ull;
  }
  return hash;
}

// '%' and '~' do not count as plain, so an escape or a hash suffix in a file name cannot be
// mistaken for characters of the name itself.
bool IsPlainChar(char c, bool first) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c == '-' || c == '_' || c == '+' || (c == '.' && !first);
}

// lstat does not follow links, so a symbolic link in place of the folder is rejected. 077 covers
// the group and other permission bits: mode 0700 passes, 0750 does not.
bool IsPrivateFolder(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & 077) == 0;
}

// Counts one more owner (with the table locked). The first owner clears the
// previous owner's record, which names nobody now; should that fail, the
// stale record stays and AskToRaise still checks whoever it names.
void TakeOwnership(LockFile& file) {
  if (file.owners++ > 0) return;
  const bool cleared = ftruncate(file.fd, 0) == 0;
  static_cast<void>(cleared);
}

// Forgets the table entry once no holder is left (closing the file drops any
// lock still on it).
void DropHolder(std::map<std::string, LockFile>::iterator entry) {
  if (entry->second.holders > 0) return;
  close(entry->second.fd);
  g_table.erase(entry);
}

std::atomic<bool> g_raiseRequested{false};

void OnRaiseSignal(int) { g_raiseRequested.store(true); }

std::string ReadLink(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return {};
    // readlink cuts a long target without an error, so a result that fills the buffer may be
    // incomplete and is read again with twice the room.
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace

// Bytes that are not plain become '%' and two hex digits: "a/b" gives "zantri-a%2Fb.lock", so a
// name cannot lead into another folder.
std::string LockFileName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (char c : name) {
    if (IsPlainChar(c, escaped.empty())) {
      escaped += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 15];
    }
  }
  // The hash covers the whole original name, so long names that share their first 160 escaped
  // characters still differ in the suffix.
  if (escaped.size() > kMaxPlainLength) {
    char hash[24];
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv1a(name)));
    escaped = escaped.substr(0, kMaxPlainLength) + hash;
  }
  return "zantri-" + escaped + ".lock";
}

std::string RuntimeFolder() {
  const auto folder = HostRuntimeFolder();
  return folder && IsPrivateFolder(*folder) ? *folder : std::string();
}

// If an object of this process already owns the name, flock is skipped and the new object joins as
// a further owner with kCreated. On kAlreadyHeld the object stays open as a holder without
// ownership, so that Wait can follow.
NamedLockResult NamedLock::Create(std::string_view name) {
  Close();
  const std::string folder = RuntimeFolder();
  if (folder.empty()) return NamedLockResult::kFailed;
  const std::string path = folder + "/" + LockFileName(name);

  std::lock_guard guard(g_tableMutex);
  auto found = g_table.find(path);
  if (found == g_table.end()) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return NamedLockResult::kFailed;
    found = g_table.emplace(path, LockFile{fd, 0, 0}).first;
  }
  LockFile& file = found->second;
  if (file.owners == 0 && !host::FlockRetrying(file.fd, LOCK_EX | LOCK_NB)) {
    if (errno != EWOULDBLOCK) {
      DropHolder(found);
      return NamedLockResult::kFailed;
    }
    ++file.holders;
    key_ = path;
    return NamedLockResult::kAlreadyHeld;
  }
  ++file.holders;
  TakeOwnership(file);
  key_ = path;
  owned_ = true;
  return NamedLockResult::kCreated;
}

bool NamedLock::Wait() {
  if (!IsOpen()) return false;
  if (owned_) return true;
  int fd;
  {
    std::lock_guard guard(g_tableMutex);
    LockFile& file = g_table.at(key_);
    if (file.owners > 0) {
      ++file.owners;
      owned_ = true;
      return true;
    }
    fd = file.fd;
  }
  // Blocks outside the table lock; the file stays open because this holder
  // is counted in it.
  if (!host::FlockRetrying(fd, LOCK_EX)) return false;
  std::lock_guard guard(g_tableMutex);
  TakeOwnership(g_table.at(key_));
  owned_ = true;
  return true;
}

bool NamedLock::Close() {
  if (!IsOpen()) return false;
  std::lock_guard guard(g_tableMutex);
  const auto found = g_table.find(key_);
  // The last owner must unlock explicitly: while other holders remain, DropHolder keeps the
  // descriptor open and the lock would stay with it.
  if (owned_ && --found->second.owners == 0) {
    host::FlockRetrying(found->second.fd, LOCK_UN);
  }
  --found->second.holders;
  DropHolder(found);
  key_.clear();
  owned_ = false;
  return true;
}

bool NamedLock::RecordOwner() {
  if (!owned_) return false;
  std::lock_guard guard(g_tableMutex);
  const int fd = g_table.at(key_).fd;
  char text[24];
  const int length = std::snprintf(text, sizeof text, "%d\n", static_cast<int>(getpid()));
  // The file is cut after the write, since older text may be longer. Writing 123 over "45678\n"
  // leaves "123\n8\n" until the cut, and RecordedOwner stops at the first newline.
  return pwrite(fd, text, static_cast<std::size_t>(length), 0) == length && ftruncate(fd, length) == 0;
}

std::optional<int> NamedLock::RecordedOwner() const {
  if (!IsOpen()) return std::nullopt;
  std::lock_guard guard(g_tableMutex);
  char text[24] = {};
  const ssize_t n = pread(g_table.at(key_).fd, text, sizeof text - 1, 0);
  if (n <= 0) return std::nullopt;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  // The newline proves that the number was written to its end; "12" without one yields nothing.
  if (end == text || *end != '\n' || pid <= 0 || pid > 0x7FFFFFFF) return std::nullopt;
  return static_cast<int>(pid);
}

void ListenForRaiseRequests() {
  struct sigaction action {};
  action.sa_handler = OnRaiseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, nullptr);
}

// kill treats zero and negative ids as process groups, hence the lower bound. SIGUSR1 ends a
// process that has no handler for it, so the signal goes only to a process whose executable path
// equals our own.
bool AskToRaise(int pid) {
  if (pid <= 1 || pid == getpid()) return false;
  const std::string self = HostExecutablePath();
  if (self.empty() || ReadLink("/proc/" + std::to_string(pid) + "/exe") != self) return false;
  return kill(pid, SIGUSR1) == 0;
}

bool TakeRaiseRequest() { return g_raiseRequested.exchange(false); }


}  // namespace os
