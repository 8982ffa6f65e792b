// For tests: while a FakeHostWindows lives, every application window is made
// on a fake host window the test can drive, and the last one made is at hand.
// Its end restores the real host and leaves full screen.
#pragma once

#include <functional>
#include <memory>

#include "platform/app/application.h"
#include "platform/app/main_window.h"
#include "platform/os/fake/fake_window.h"

class FakeHostWindows {
 public:
  // `prepare` sees each new window before the application uses it.
  explicit FakeHostWindows(std::function<void(os::FakeWindow&)> prepare = {}) { Prepare(std::move(prepare)); }
  ~FakeHostWindows() {
    SetHostWindowFactory({});
    SetFullScreenFlag(false);
  }
  FakeHostWindows(const FakeHostWindows&) = delete;
  FakeHostWindows& operator=(const FakeHostWindows&) = delete;

  // Replaces what is done to the windows made from now on.
  void Prepare(std::function<void(os::FakeWindow&)> prepare) {
    SetHostWindowFactory([this, prepare = std::move(prepare)] {
      auto window = std::make_unique<os::FakeWindow>();
      if (prepare) prepare(*window);
      last_ = window.get();
      return window;
    });
  }

  // The window made last, or null.
  os::FakeWindow* last() const { return last_; }

 private:
  os::FakeWindow* last_ = nullptr;
};
