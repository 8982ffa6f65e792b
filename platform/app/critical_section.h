// The lock of the platform library: recursive, so a holder may enter again
// (the audio plug-in registry re-enters its own lock).
#pragma once

#include "platform/os/thread.h"

class CCriticalSection {
 public:
  CCriticalSection() = default;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;
  virtual ~CCriticalSection() = default;

  void Enter() { lock_.Lock(); }
  void Leave() { lock_.Unlock(); }

 private:
  os::RecursiveLock lock_;
};

// Enters a critical section for the lifetime of a scope.
class CScopedLock {
 public:
  explicit CScopedLock(CCriticalSection& section) : section_(section) { section_.Enter(); }
  ~CScopedLock() { section_.Leave(); }
  CScopedLock(const CScopedLock&) = delete;
  CScopedLock& operator=(const CScopedLock&) = delete;

 private:
  CCriticalSection& section_;
};
