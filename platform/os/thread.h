// Threads, events and a recursive lock for the rest of the program, which
// never includes system thread headers itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace os {

// The calling thread's id: nonzero and unique among the live threads of the
// process.
std::uint32_t CurrentThreadId();

// One started thread at a time; the owner joins it (the destructor joins too,
// unless it runs on the thread itself).
class Thread {
 public:
  Thread() = default;
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts a thread running `body`. False when the system could not start it
  // or a thread is still held (join it first).
  bool Start(std::function<void()> body);
  // Waits without limit for the thread to end. False when there is no thread,
  // when called on the thread itself, or when the wait failed.
  bool Join();
  bool IsStarted() const { return thread_.joinable(); }
  // True when called on this object's thread.
  bool IsCurrent() const;

 private:
  // The body starts only once this holds the new thread, so the body sees
  // its own handle (IsCurrent, Join from inside) without a race.
  std::thread thread_;
};

enum class WaitResult { kSignalled, kTimeout };

constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;

// A signal one thread sets and others wait for. An auto-reset event wakes one
// waiter and clears itself; a manual-reset event stays set until Reset.
class Event {
 public:
  enum class Mode { kAutoReset, kManualReset };
  explicit Event(Mode mode, bool initiallySet = false) : mode_(mode), set_(initiallySet) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // Waits up to `timeoutMs` milliseconds (kWaitForever: without limit).
  WaitResult Wait(std::uint32_t timeoutMs = kWaitForever);

 private:
  const Mode mode_;
  bool set_;
  std::mutex mutex_;
  std::condition_variable changed_;
};

// A lock the holding thread may take again; each Lock needs its Unlock.
class RecursiveLock {
 public:
  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

}  // namespace os
