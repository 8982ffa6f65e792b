// Locks shared between processes by name, and what a single-instance guard
// needs to hand over to the copy that is already running.
//
// A named lock is an exclusive lock on a lock file in the user's runtime folder
// ($XDG_RUNTIME_DIR, or a private folder under /tmp). The system drops it when
// the holding process ends, however it ends. Within one process the lock is
// recursive: every holder of a name shares one open lock file, so two holders
// of the same name never wait for each other.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace os {

enum class NamedLockResult {
  kCreated,       // this process owns the lock now
  kAlreadyHeld,   // another process holds it; Wait takes it once it is free
  kFailed,        // the lock file could not be made or opened
};

class NamedLock {
 public:
  NamedLock() = default;
  ~NamedLock() { Close(); }
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;

  // Opens the lock of that name (closing any lock held before) and takes it
  // unless another process holds it.
  NamedLockResult Create(std::string_view name);
  // Waits without limit until this holder owns the lock. False when nothing
  // is open or the wait failed.
  bool Wait();
  // Gives up ownership (when owned) and closes the lock. False when nothing
  // was open.
  bool Close();
  bool IsOpen() const { return !key_.empty(); }
  bool IsOwned() const { return owned_; }

  // Writes this process's id into the lock file (only while owned), for
  // another copy to find with RecordedOwner.
  bool RecordOwner();
  // The process id the owner recorded, when there is one.
  std::optional<int> RecordedOwner() const;

 private:
  std::string key_;  // file name in the runtime folder; empty when closed
  bool owned_ = false;
};

// The file name a lock name maps to: letters, digits, "-", "_" and "." (not
// first) stay; everything else is escaped; long names end in a hash.
std::string LockFileName(std::string_view name);

// The runtime folder for lock files, made private to the user when needed;
// empty when no safe folder can be had.
std::string RuntimeFolder();

// Raising the running copy's window. The running copy calls
// ListenForRaiseRequests once; a second copy calls AskToRaise with the
// recorded id; the window code polls TakeRaiseRequest.
void ListenForRaiseRequests();
// False (and nothing sent) unless `pid` is another live process of this
// same program that the caller may signal.
bool AskToRaise(int pid);
// True once after each request that reached this process.
bool TakeRaiseRequest();

}  // namespace os
