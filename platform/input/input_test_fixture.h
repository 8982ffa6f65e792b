// A test fixture with an application registered for the test's thread, its
// window on the fake host, and the fake keyboard and pads.
#pragma once

#include <gtest/gtest.h>

#include "platform/app/application.h"
#include "platform/app/fake_host_windows.h"
#include "platform/os/fake/fake_input.h"

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowSettings settings;
    settings.clientWidth = 800;
    settings.clientHeight = 600;
    ASSERT_EQ(app_.window().Create(settings, nullptr), 0);
    host_ = hosts_.last();
    RegisterThreadApp(&app_);
  }
  void TearDown() override {
    UnregisterThreadApp(&app_);
  }

  void Send(std::uint32_t message, std::uint64_t wParam = 0, std::int64_t lParam = 0) {
    app_.window().Send(message, wParam, lParam);
  }

  FakeHostWindows hosts_;
  CApplication app_;
  os::FakeWindow* host_ = nullptr;
  os::ScopedFakeInput input_;
};
