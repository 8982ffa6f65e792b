/*
 * Runs a body on a std::thread and lets threads wait for each other through events, whose flag is
 * guarded by a mutex.
 */
#include "platform/os/thread.h"

#include <unistd.h>

#include <chrono>
#include <system_error>

namespace os {

std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(gettid()); }

Thread::~Thread() {
  // A thread that destroys its own object cannot wait for itself; it runs on
  // unowned.
  if (IsCurrent()) {
    thread_.detach();
  } else {
    Join();
  }
}

bool Thread::Start(std::function<void()> body) {
  // A finished body still counts as joinable, so starting again needs a Join first.
  if (thread_.joinable()) return false;
  // Holds the body back until thread_ is assigned; otherwise IsCurrent, called from the body,
  // could read an id not yet stored.
  auto ready = std::make_shared<std::atomic<bool>>(false);
  try {
    thread_ = std::thread([ready, body = std::move(body)] {
      ready->wait(false);
      body();
    });
  } catch (const std::system_error&) {
    return false;
  }
  ready->store(true);
  ready->notify_one();
  return true;
}

bool Thread::Join() {
  if (!thread_.joinable() || IsCurrent()) return false;
  try {
    thread_.join();
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

bool Thread::IsCurrent() const { return thread_.get_id() == std::this_thread::get_id(); }

void Event::Set() {
  // Notifies under the lock: a waiter that wakes may destroy the event at once.
  std::lock_guard lock(mutex_);
  set_ = true;
  if (mode_ == Mode::kManualReset) {
    changed_.notify_all();
  } else {
    changed_.notify_one();
  }
}

void Event::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

WaitResult Event::Wait(std::uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  // Checked under the lock before and after sleeping, so an earlier Set is not missed and a
  // spurious wake does not end the wait.
  const auto isSet = [this] { return set_; };
  if (timeoutMs == kWaitForever) {
    changed_.wait(lock, isSet);
  } else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet)) {
    return WaitResult::kTimeout;
  }
  // Cleared under the same lock, so one Set lets one waiter through.
  if (mode_ == Mode::kAutoReset) set_ = false;
  return WaitResult::kSignalled;
}

}  // namespace os
