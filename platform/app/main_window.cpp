/*
 * Creates the main window through a replaceable factory, takes its messages from the host queue
 * and offers them to the listeners in order. Taken messages pass through Send to Dispatch, which
 * stops at the first non-zero answer. Once created, the window is a listener too: it answers 0, so
 * it follows minimising and turns shortcuts into posted commands without consuming the message.
 * Size changes take two steps: SetClientSize records the size, and a later ApplyScreenMode hands
 * it to the host.
 */
#include "platform/app/main_window.h"

#include <algorithm>
#include <mutex>

#include "platform/app/thread_context.h"
#include "platform/os/keys.h"

namespace {

std::mutex g_factoryMutex;
HostWindowFactory g_factory;

std::unique_ptr<os::HostWindow> MakeHostWindow() {
  // The factory runs with this mutex held, so it must not call SetHostWindowFactory: one thread
  // cannot lock a std::mutex twice.
  std::lock_guard<std::mutex> lock(g_factoryMutex);
  return g_factory ? g_factory() : os::CreateSdlWindow();
}

}  // namespace

void SetHostWindowFactory(HostWindowFactory factory) {
  std::lock_guard<std::mutex> lock(g_factoryMutex);
  g_factory = std::move(factory);
}

std::uint32_t MenuCommandForKey(std::uint8_t virtualKey, bool control, bool alt) {
  if (!control || alt) return 0;
  // Virtual key codes of letters and digits equal their ASCII capitals and digits, so 'Q' matches
  // with or without Shift.
  switch (virtualKey) {
    case 'Q': return kCmdQuit;
    case '1': return kCmdWindowed;
    case '2': return kCmdFullScreen16;
    case '3': return kCmdFullScreen24;
    case '4': return kCmdFullScreen32;
    case 'I': return kCmdVersion;
    case 'T': return kCmdOption;
    default: return 0;
  }
}

void CWindowListenerList::Add(CWindowListener* listener) {
  CScopedLock hold(lock_);
  listeners_.push_back(listener);
}

void CWindowListenerList::Remove(CWindowListener* listener) {
  CScopedLock hold(lock_);
  listeners_.remove(listener);
}

std::size_t CWindowListenerList::Count() const {
  CScopedLock hold(lock_);
  return listeners_.size();
}

std::int64_t CWindowListenerList::Dispatch(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                                           std::int64_t lParam) {
  CScopedLock hold(lock_);
  // A listener may remove itself while it is called: walk a copy.
  const std::vector<CWindowListener*> snapshot(listeners_.begin(), listeners_.end());
  for (CWindowListener* listener : snapshot) {
    // A listener removed earlier in this round may already be destroyed, so the live list is asked
    // before the call. With A, B and C listed, if A removes B, C comes next. One added meanwhile
    // is not in the copy and waits for the next message.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
    if (const std::int32_t answer = listener->OnWindowMessage(window, message, wParam, lParam)) return answer;
  }
  return 0;
}

CWindow::~CWindow() {
  // Leaves the list first, so that nothing Destroy sets off can be dispatched to this
  // half-destroyed object.
  listeners_.Remove(this);
  if (host_) {
    host_->Destroy();
    host_.reset();
  }
}

int CWindow::Create(const WindowSettings& settings, WindowHandle /*parent*/) {
  fullScreen_ = IsFullScreen();
  settings_ = settings;
  auto host = MakeHostWindow();
  os::WindowDesc desc;
  desc.caption = settings.caption;
  desc.className = settings.className;
  // Both sides must be positive: 640 x 0 counts as no size and gives a hidden 800 x 600 window.
  const bool sized = settings.clientWidth > 0 && settings.clientHeight > 0;
  desc.clientWidth = sized ? settings.clientWidth : 800;
  desc.clientHeight = sized ? settings.clientHeight : 600;
  desc.fullScreen = fullScreen_;
  desc.visible = sized;  // a window without a size stays hidden until the display sizes it
  // On failure host_ and the listener list stay as they were, though settings_ and fullScreen_
  // already hold the new values.
  if (!host || !host->Create(desc)) return 1;
  host_ = std::move(host);
  listeners_.Add(this);
  return 0;
}

std::int32_t CWindow::OnWindowMessage(WindowHandle /*window*/, std::uint32_t message, std::uint64_t wParam,
                                      std::int64_t /*lParam*/) {
  switch (message) {
    case os::kMsgDestroy:
      if (host_) host_->Show(false);
      break;
    case os::kMsgSize:
      if (wParam == os::kSizeRestored) minimized_ = false;
      if (wParam == os::kSizeMinimized) minimized_ = true;
      break;
    case os::kMsgActivateApp:
      if (wParam) minimized_ = false;
      break;
    case os::kMsgKeyDown:
    case os::kMsgSysKeyDown:
      if (host_) {
        std::uint8_t keys[256];
        host_->KeyboardState(keys);
        const bool control = keys[os::kVkControl] & 0x80;
        const bool alt = keys[os::kVkMenu] & 0x80;
        if (const std::uint32_t command = MenuCommandForKey(static_cast<std::uint8_t>(wParam), control, alt)) {
          // Queued rather than sent, so the command is dispatched as a message of its own, after
          // the listeners behind this one have had the key press.
          Post(os::kMsgCommand, command, 0);
        }
      }
      break;
    default:
      break;
  }
  return 0;
}

void CWindow::SetClientSize(std::int32_t width, std::int32_t height) {
  if (width == settings_.clientWidth && height == settings_.clientHeight) return;
  settings_.clientWidth = width;
  settings_.clientHeight = height;
  modeNeedsUpdate_ = true;
}

void CWindow::ApplyScreenMode() {
  const bool wanted = IsFullScreen();
  if (wanted == fullScreen_ && !modeNeedsUpdate_) return;
  fullScreen_ = wanted;
  modeNeedsUpdate_ = false;
  if (!host_) return;
  if (settings_.clientWidth > 0 && settings_.clientHeight > 0) {
    host_->SetClientSize(settings_.clientWidth, settings_.clientHeight);
  }
  host_->SetFullScreen(fullScreen_);
  host_->Show(true);
  if (fullScreen_) DisableIme();
  else EnableIme();
}

void CWindow::ShowSystemCursor(bool show) {
  // A standing hide request wins over any call to show the pointer.
  if (cursorHideRequest_) show = false;
  if (show == cursorShown_) return;
  cursorShown_ = show;
  if (host_) host_->ShowCursor(show);
}

void CWindow::HideSystemCursor(bool hide) {
  if (hide == cursorHideRequest_) return;
  cursorHideRequest_ = hide;
  // Withdrawing the request shows the pointer again, except in full screen while the thread has
  // neither a canvas nor a display; there it stays hidden until a later call shows it.
  if (hide) {
    ShowSystemCursor(false);
  } else if (!(IsFullScreen() && !GetThreadCanvas() && !GetThreadDisplay())) {
    ShowSystemCursor(true);
  }
}

std::int64_t CWindow::Send(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) {
  return listeners_.Dispatch(host_.get(), message, wParam, lParam);
}

void CWindow::Post(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) {
  if (host_) host_->PostMessage({message, wParam, lParam});
}

bool CWindow::PumpOne(os::Message& message) {
  if (!host_ || !host_->PeekMessage(message)) return false;
  // Quit is not offered to the listeners, yet the result is still true: the caller must check the
  // message itself to end its loop.
  if (message.message != os::kMsgQuit) Send(message.message, message.wParam, message.lParam);
  return true;
}

bool CWindow::WaitForInput(std::uint32_t timeoutMs) {
  if (host_) return host_->WaitForInput(timeoutMs);
  // Without a window the wait still takes its time, so a loop that calls this does not spin.
  os::Sleep(timeoutMs);
  return false;
}

bool CWindow::WaitAndPumpOne(os::Message& message, std::uint32_t timeoutMs) {
  if (!host_ || !host_->WaitMessage(message, timeoutMs)) return false;
  if (message.message != os::kMsgQuit) Send(message.message, message.wParam, message.lParam);
  return true;
}
