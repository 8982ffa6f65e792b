/*
 * Wraps the host's named lock as a mutex between processes and builds the single-instance guard on
 * it. The copy that gets the lock listens for raise requests and records itself as owner; a later
 * copy reads that record and asks the owner to raise its window.
 */
#include "platform/app/named_mutex.h"

#include "platform/os/files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

int CNamedMutex::Create(std::string_view name) {
  switch (lock_.Create(name)) {
    case os::NamedLockResult::kCreated: return kCreated;
    case os::NamedLockResult::kAlreadyHeld: return kAlreadyExisted;
    case os::NamedLockResult::kFailed: break;
  }
  return kCreateFailed;
}

int CNamedMutex::Wait() { return lock_.Wait() ? 0 : 1; }

bool CNamedMutex::Release() { return lock_.Close(); }

int CNamedMutex::Lock(std::string_view name) {
  const int created = Create(name);
  if (created == kAlreadyExisted) return Wait();
  return created;
}

namespace {

bool GuardTurnedOff() {
  const char* value = std::getenv("ZANTRI_MULTI_INSTANCE");
  // Unset, empty and "0" leave the guard on; the comparison is by text, so "00" turns it off.
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace

CSingleInstance::CSingleInstance() : CSingleInstance(os::ExecutablePath()) {}

CSingleInstance::CSingleInstance(std::string_view programPath) {
  if (GuardTurnedOff()) return;
  switch (Create(MutexName(programPath))) {
    case kCreated:
      // Listening comes before recording, so a copy that finds this owner's record finds it
      // already listening.
      os::ListenForRaiseRequests();
      lock_.RecordOwner();
      break;
    case kAlreadyExisted:
      ActivateOtherInstance();
      isFirst_ = false;
      break;
    default:
      // No lock file can be made: run unguarded rather than not at all.
      break;
  }
}

std::string CSingleInstance::MutexName(std::string_view programPath) {
  std::string name(programPath);
  std::replace(name.begin(), name.end(), '\\', '+');
  return name;
}

int CSingleInstance::ActivateOtherInstance() {
  const auto holder = lock_.RecordedOwner();
  return holder && os::AskToRaise(*holder) ? 0 : 1;
}
