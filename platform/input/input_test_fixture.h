// A test fixture with an application registered for the test's thread, its
// window on the fake host, and the fake keyboard and pads.
#pragma once

#include <gtest/gtest.h>

#include "platform/app/application.h"
#include "platform/os/fake/fake_input.h"
#include "platform/os/fake/fake_window.h"

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHostWindowFactory([this] {
      auto window = std::make_unique<os::FakeWindow>();
      host_ = window.get();
      return window;
    });
    WindowSettings settings;
    settings.clientWidth = 800;
    settings.clientHeight = 600;
    ASSERT_EQ(app_.window().Create(settings, nullptr), 0);
    RegisterThreadApp(&app_);
  }
  void TearDown() override {
    UnregisterThreadApp(&app_);
    SetHostWindowFactory({});
    SetFullScreenFlag(false);
  }

  void Send(std::uint32_t message, std::uint64_t wParam = 0, std::int64_t lParam = 0) {
    app_.window().Send(message, wParam, lParam);
  }

  CApplication app_;
  os::FakeWindow* host_ = nullptr;
  os::ScopedFakeInput input_;
};
