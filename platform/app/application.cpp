/*
 * Runs applications, each with a window and a message loop, and keeps the process-wide state
 * around them. The first application to call Execute becomes the main one and runs on the calling
 * thread; later ones get a thread of their own, and Execute returns once they have reached their
 * loop or failed to start. Run goes from set-up through MainLoop to tear-down, with Pump handling
 * messages and frame callbacks in each round. When the main application ends, it stops the others
 * and waits for them.
 */
#include "platform/app/application.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/files/paths.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/os/named_lock.h"

namespace {

std::atomic<CApplication*> g_MainApp{nullptr};
std::vector<std::string> g_commandLine;

std::mutex g_comMutex;
std::map<std::uint32_t, int> g_comCounts;

std::vector<CFrameCallback*> g_frameCallbacks;

}  // namespace

void StopAllApps() {
  // The qualified call bypasses CApplication's override, so no close message is posted. The wait
  // below ends when one application is left, which allows for the caller; the count falls in the
  // destructor, not when a loop ends.
  ForEachThreadApp([](CApplication* app) { app->CThread::RequestStop(); });
  while (GetRunningApps() > 1) os::Sleep(100);
}

void AddWindowListener(CWindowListener* listener) {
  if (CApplication* app = GetThreadApp()) app->window().listeners().Add(listener);
}

void RemoveWindowListener(CWindowListener* listener) {
  if (CApplication* app = GetThreadApp()) app->window().listeners().Remove(listener);
}

WindowHandle GetAppHwnd() {
  CApplication* app = GetThreadApp();
  return app ? app->window().handle() : nullptr;
}

// ---------------------------------------------------------------------------
// Program entry, component runtime, frame callbacks

void StoreWinMainArgs(int argc, char** argv) {
  g_commandLine.assign(argv, argv + argc);
  // The base directory is the current one, except that a program started from
  // its build folder reads the data tree the build wrote beside it.
  std::string dataFolder = os::ExecutablePath();
  if (RemoveLastPathComponent(dataFolder) == 0) {
    // Appended without a separator, so this relies on RemoveLastPathComponent leaving the trailing
    // one in place.
    dataFolder += "data";
    if (os::FolderExists(dataFolder + "\\Vask")) {
      SetBaseDirectory(dataFolder);
      return;
    }
  }
  SetBaseDirectoryFromCurrent();
}

const std::vector<std::string>& GetCommandLineArgs() { return g_commandLine; }

int ComInitThread() {
  std::lock_guard<std::mutex> lock(g_comMutex);
  // A thread's first call creates its entry at 0 and raises it to 1.
  ++g_comCounts[os::CurrentThreadId()];
  return 0;
}

void ComUninitThread() {
  std::lock_guard<std::mutex> lock(g_comMutex);
  const auto it = g_comCounts.find(os::CurrentThreadId());
  // A call without a matching ComInitThread is ignored, so the count cannot go below zero.
  if (it == g_comCounts.end()) return;
  if (--it->second <= 0) g_comCounts.erase(it);
}

int ComUseCount() {
  std::lock_guard<std::mutex> lock(g_comMutex);
  const auto it = g_comCounts.find(os::CurrentThreadId());
  return it == g_comCounts.end() ? 0 : it->second;
}

void RunFrameCallbacks() {
  for (std::size_t i = 0; i < g_frameCallbacks.size();) {
    // Callbacks marked as removed are erased here, just before their turn. The index stays put
    // after an erase because the next callback has moved into that place.
    if (g_frameCallbacks[i]->removed) {
      g_frameCallbacks.erase(g_frameCallbacks.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    g_frameCallbacks[i]->OnFrame();
    ++i;
  }
}

// ---------------------------------------------------------------------------
// Application

CApplication::CApplication() { IncRunningApps(); }

CApplication::~CApplication() {
  // The thread has to end before the count falls, since StopAllApps takes the count as proof that
  // the others are gone.
  CThread::Join();
  DecRunningApps();
  if (g_MainApp == this) g_MainApp = nullptr;
}

int CApplication::Configure(WindowSettings& settings) {
  settings.caption = "CAPTION";
  settings.className = "CLASSNAME";
  return 0;
}

int CApplication::Execute() {
  CApplication* expected = nullptr;
  // Succeeds for the first application; on failure `expected` receives the present main one, so
  // the second test lets that same application execute again.
  if (g_MainApp.compare_exchange_strong(expected, this) || expected == this) {
    return RunInPlace();
  }
  // Reset before the thread starts, so that the wait below cannot take an earlier run's status for
  // this one's.
  startStatus_ = -1;
  if (Start() != 0) return 1;
  while (!inMainLoop_ && startStatus_ < 0) os::Sleep(100);
  return 0;
}

void CApplication::Run() {
  auto finish = [this] {
    if (g_MainApp == this) StopAllApps();
    CThread::RequestStop();
  };
  // A body that ends before its main loop releases a later application's
  // Execute, which waits for the loop or a start status.
  auto fail = [&] {
    startStatus_ = 1;
    finish();
  };
  if (PreCreate() != 0) return fail();
  WindowSettings settings;
  if (Configure(settings) != 0) return fail();
  if (window_.Create(settings, nullptr) != 0) return fail();
  if (Init() != 0) return fail();
  RegisterThreadApp(this);
  window_.listeners().Add(this);
  // Set only after window, Init and registration have succeeded; it releases a waiting Execute.
  startStatus_ = 0;

  inMainLoop_ = true;
  MainLoop();
  inMainLoop_ = false;

  Exit();
  // Sent while this application is still a listener, so that its own OnWindowMessage sees the
  // destroy message.
  window_.Send(os::kMsgDestroy);
  window_.listeners().Remove(this);
  UnregisterThreadApp(this);
  // Comes after unregistering, because the main application waits in here for the others to go.
  finish();
}

void CApplication::MainLoop() {
  while (Pump()) WaitStop(20);
}

std::uint32_t CApplication::Pump() {
  os::Message message;
  // A blocking pump handles one message per round, so frame callbacks run only when messages
  // arrive. Otherwise the queue is emptied and MainLoop pauses for up to 20 between rounds.
  if (blockingPump_) {
    window_.WaitAndPumpOne(message, os::HostWindow::kWaitForever);
  } else {
    while (window_.PumpOne(message)) {
    }
  }
  RunFrameCallbacks();
  // A second copy of the program asked this one to come to the front.
  if (os::TakeRaiseRequest() && window_.handle()) window_.handle()->Raise();
  if (pauseWhenInactive_) {
    // A stop asked for (the window closed while minimised, or destroyed by
    // another program) ends the wait: no restore may ever come.
    while (window_.isMinimized() && KeepRunning()) {
      if (!window_.WaitAndPumpOne(message, os::HostWindow::kWaitForever) || message.message == os::kMsgQuit) break;
    }
  }
  return KeepRunning() ? 1u : 0u;
}

void CApplication::RequestStop() {
  // The posted message wakes a pump that is waiting without a time limit and would not notice the
  // stop request.
  if (blockingPump_ && window_.handle()) window_.Post(os::kMsgClose);
  CThread::RequestStop();
}

void CApplication::Close() {
  // Set before the message is sent, so that the handler skips VetoClose.
  closing_ = true;
  window_.Send(os::kMsgClose);
}

std::int32_t CApplication::OnWindowMessage(WindowHandle /*window*/, std::uint32_t message, std::uint64_t /*wParam*/,
                                           std::int64_t /*lParam*/) {
  switch (message) {
    case os::kMsgDestroy:
      // Only the main application's window turns its destruction into a quit message.
      if (g_MainApp == this) window_.Post(os::kMsgQuit, 0, 0);
      return 0;
    case os::kMsgClose:
      if (!closing_ && VetoClose() != 0) return 1;
      RequestStop();
      return 1;
    default:
      return 0;
  }
}
