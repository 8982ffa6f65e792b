// The main window object: the host window, the ordered list of objects that
// receive its messages, the screen mode and the system pointer.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "platform/app/critical_section.h"
#include "platform/os/window.h"

// The window handle the rest of the program passes around.
using WindowHandle = os::HostWindow*;

// Receives the main window's messages; a non-zero answer consumes the message,
// so no later listener sees it.
class CWindowListener {
 public:
  virtual ~CWindowListener() = default;
  virtual std::int32_t OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                                       std::int64_t lParam) = 0;
};

// What CApplication::Configure fills and CWindow::Create reads.
struct WindowSettings {
  static constexpr std::uint32_t kDefaultStyle = 0x10CA0000;  // visible, caption, system menu, minimise box

  std::string caption;
  std::string className;
  std::int32_t clientWidth = 0;
  std::int32_t clientHeight = 0;
  std::uint32_t style = kDefaultStyle;
};

// Listeners in registration order, guarded by their own lock.
class CWindowListenerList {
 public:
  void Add(CWindowListener* listener);
  // Removes every node of that listener.
  void Remove(CWindowListener* listener);
  // Offers the message to each listener in order; returns the first non-zero
  // answer, or 0 when nobody consumed it (the host then does its default).
  std::int64_t Dispatch(WindowHandle window, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam);
  std::size_t Count() const;

 private:
  mutable CCriticalSection lock_;
  std::list<CWindowListener*> listeners_;
};

// Menu commands of the main window. There is no menu bar on the host: the
// commands come from keyboard shortcuts (see MenuCommandForKey).
enum : std::uint32_t {
  kCmdQuit = 40001,
  kCmdWindowed = 40002,
  kCmdFullScreen16 = 40003,
  kCmdFullScreen24 = 40004,
  kCmdFullScreen32 = 40008,
  kCmdVersion = 40009,
  kCmdOption = 40020,
};

// The command a key press stands for (Ctrl+Q quit, Ctrl+1 windowed, Ctrl+2/3/4
// full screen at 16/24/32 bits, Ctrl+I version, Ctrl+T the option), or 0.
std::uint32_t MenuCommandForKey(std::uint8_t virtualKey, bool control, bool alt);

class CWindow : public CWindowListener {
 public:
  CWindow() = default;
  ~CWindow() override;

  std::int32_t OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                               std::int64_t lParam) override;

  // 0 created, 1 failed.
  int Create(const WindowSettings& settings, WindowHandle parent);
  // Switches between full screen and windowed after the display changed mode.
  void ApplyScreenMode();
  void SetClientSize(std::int32_t width, std::int32_t height);
  void HideSystemCursor(bool hide);
  void ShowSystemCursor(bool show);

  // Takes the next host message and offers it to the listeners; false when
  // none was waiting. `message` receives what was taken.
  bool PumpOne(os::Message& message);
  // Waits for the next message (kWaitForever: without limit) and offers it.
  bool WaitAndPumpOne(os::Message& message, std::uint32_t timeoutMs);
  // Waits up to timeoutMs, leaving every message queued, for the player's
  // input (os::HostWindow::WaitForInput); true when it came.
  bool WaitForInput(std::uint32_t timeoutMs);
  // Offers a message to the listeners at once, as if the host had sent it.
  std::int64_t Send(std::uint32_t message, std::uint64_t wParam = 0, std::int64_t lParam = 0);
  // Queues a message behind the waiting ones; safe from any thread.
  void Post(std::uint32_t message, std::uint64_t wParam = 0, std::int64_t lParam = 0);

  CWindowListenerList& listeners() { return listeners_; }
  WindowHandle handle() const { return host_.get(); }
  const WindowSettings& settings() const { return settings_; }
  bool isMinimized() const { return minimized_; }
  bool cursorShown() const { return cursorShown_; }
  // The host's window has no menu bar.
  static constexpr int kMenuBarHeight = 0;

 private:
  WindowSettings settings_;
  std::unique_ptr<os::HostWindow> host_;
  bool fullScreen_ = false;
  CWindowListenerList listeners_;
  bool cursorShown_ = true;
  bool cursorHideRequest_ = false;
  bool modeNeedsUpdate_ = false;
  bool minimized_ = false;
};

// Where CWindow::Create gets its host window: the SDL window unless a test
// installed another factory (an empty function restores the default).
using HostWindowFactory = std::function<std::unique_ptr<os::HostWindow>()>;
void SetHostWindowFactory(HostWindowFactory factory);
