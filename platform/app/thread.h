// The thread object every worker derives from: a body that loops while it is
// asked to keep running and sleeps between passes on its stop event.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/os/thread.h"

class CThread {
 public:
  CThread() = default;
  virtual ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // The thread body.
  virtual void Run() = 0;
  // 0 started, 1 failed. Joins any earlier thread first. The running and
  // keep-running flags and the stop event are set before it returns, so a
  // Join or RequestStop right after it always ends the body.
  virtual int Start();
  // 0 joined or nothing to join, 1 the wait failed, 2 called on the thread itself.
  virtual int Join();
  // Runs the body on the calling thread (flags and stop event set first); 0.
  virtual int RunInPlace();
  virtual bool IsRunning() const { return running_; }
  virtual bool KeepRunning() const { return keepRunning_; }
  // Asks the body to end: clears keep-running and signals the stop event.
  // Safe from any thread.
  virtual void RequestStop();
  // The body's sleep between passes: 1 when the stop event was signalled
  // within `ms`, 0 on time-out, -1 when there is no event.
  virtual int WaitStop(std::uint32_t ms);

 protected:
  // First and last on the body's thread. The flags are already set when
  // OnStart runs; OnEnd clears running and closes the stop event.
  virtual void OnStart();
  virtual void OnEnd();

 private:
  void Prime();
  void RunBody();

  std::atomic<bool> running_{false};
  std::atomic<bool> keepRunning_{false};
  std::unique_ptr<os::Thread> thread_;
  // The stop event lives as long as the object, so a stop request from another
  // thread never races its closing; `hasStopEvent_` says whether it is "open".
  os::Event stopEvent_{os::Event::Mode::kAutoReset};
  std::atomic<bool> hasStopEvent_{false};
};
