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

// The registry of thread contexts and the running-application count share one lock.
struct Registry {
  CCriticalSection lock;
  std::vector<std::unique_ptr<ThreadContext>> contexts;
  int runningApps = 0;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

std::atomic<CApplication*> g_MainApp{nullptr};
std::atomic<bool> g_fullScreen{false};
std::vector<std::string> g_commandLine;
std::atomic<int> g_imeState{0};

std::mutex g_comMutex;
std::map<std::uint32_t, int> g_comCounts;

std::vector<CFrameCallback*> g_frameCallbacks;

ThreadContext* CallerContext() {
  const std::uint32_t me = os::CurrentThreadId();
  for (auto& context : TheRegistry().contexts) {
    if (context->threadId == me) return context.get();
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Registry

void RegisterThreadApp(CApplication* app) {
  Registry& r = TheRegistry();
  CScopedLock hold(r.lock);
  const std::uint32_t me = os::CurrentThreadId();
  for (auto& context : r.contexts) {
    if (context->app == app) {
      if (context->threadId == 0) context->threadId = me;
      return;
    }
  }
  auto context = std::make_unique<ThreadContext>();
  context->app = app;
  context->threadId = me;
  r.contexts.push_back(std::move(context));
}

ScopedThreadContext::ScopedThreadContext() {
  Registry& r = TheRegistry();
  CScopedLock hold(r.lock);
  auto context = std::make_unique<ThreadContext>();
  context->threadId = os::CurrentThreadId();
  context_ = context.get();
  r.contexts.push_back(std::move(context));
}

ScopedThreadContext::~ScopedThreadContext() {
  Registry& r = TheRegistry();
  CScopedLock hold(r.lock);
  std::erase_if(r.contexts, [this](const auto& context) { return context.get() == context_; });
}

void UnregisterThreadApp(CApplication* app) {
  Registry& r = TheRegistry();
  CScopedLock hold(r.lock);
  std::erase_if(r.contexts, [app](const auto& context) { return context->app == app; });
}

void SetThreadRoot(CThreadRoot* root) {
  CScopedLock hold(TheRegistry().lock);
  if (ThreadContext* context = CallerContext()) context->root = root;
}

void ClearThreadRoot(CThreadRoot* root) {
  Registry& r = TheRegistry();
  CScopedLock hold(r.lock);
  for (auto& context : r.contexts) {
    if (context->root == root) context->root = nullptr;
  }
}

void SetThreadDisplay(CDisplayBase* display) {
  CScopedLock hold(TheRegistry().lock);
  if (ThreadContext* context = CallerContext()) context->display = display;
}

void ClearThreadDisplay(CDisplayBase* display) {
  Registry& r = TheRegistry();
  CScopedLock hold(r.lock);
  const std::uint32_t me = os::CurrentThreadId();
  for (auto& context : r.contexts) {
    if (context->threadId == me && context->display == display) context->display = nullptr;
  }
}

CApplication* GetThreadApp() {
  CScopedLock hold(TheRegistry().lock);
  const ThreadContext* context = CallerContext();
  return context ? context->app : nullptr;
}

CDisplayBase* GetThreadDisplay() {
  CScopedLock hold(TheRegistry().lock);
  const ThreadContext* context = CallerContext();
  return context ? context->display : nullptr;
}

void* GetThreadCanvas() {
  CScopedLock hold(TheRegistry().lock);
  const ThreadContext* context = CallerContext();
  return context ? context->canvas : nullptr;
}

CThreadRoot* GetThreadRoot() {
  CScopedLock hold(TheRegistry().lock);
  const ThreadContext* context = CallerContext();
  return context ? context->root : nullptr;
}

RenderKind GetThreadRenderKind() {
  if (GetThreadCanvas()) return RENDER_KIND_CANVAS;
  if (GetThreadDisplay()) return RENDER_KIND_DISPLAY;
  return RENDER_KIND_NONE;
}

void IncRunningApps() {
  CScopedLock hold(TheRegistry().lock);
  ++TheRegistry().runningApps;
}

void DecRunningApps() {
  CScopedLock hold(TheRegistry().lock);
  --TheRegistry().runningApps;
}

int GetRunningApps() {
  CScopedLock hold(TheRegistry().lock);
  return TheRegistry().runningApps;
}

void StopAllApps() {
  {
    Registry& r = TheRegistry();
    CScopedLock hold(r.lock);
    for (auto& context : r.contexts) {
      if (context->app) context->app->CThread::RequestStop();
    }
  }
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

bool IsFullScreen() { return g_fullScreen; }
void SetFullScreenFlag(bool fullScreen) { g_fullScreen = fullScreen; }
CApplication* GetMainApp() { return g_MainApp; }

// ---------------------------------------------------------------------------
// Program entry, component runtime, input method, frame callbacks

void StoreWinMainArgs(int argc, char** argv) {
  g_commandLine.assign(argv, argv + argc);
  // The base directory is the current one, except that a program started from
  // its build folder reads the data tree the build wrote beside it.
  std::string dataFolder = os::ExecutablePath();
  if (RemoveLastPathComponent(dataFolder) == 0) {
    dataFolder += "data";
    if (os::FolderExists(dataFolder + "\\Vask")) {
      SetBaseDirectory(dataFolder);
      return;
    }
  }
  SetBaseDirectoryFromCurrent();
}

const std::vector<std::string>& GetCommandLineArgs() { return g_commandLine; }

bool HasCommandLineSwitch(const std::string& name) {
  return g_commandLine.size() > 1 && std::find(g_commandLine.begin() + 1, g_commandLine.end(), name) != g_commandLine.end();
}

int ComInitThread() {
  std::lock_guard<std::mutex> lock(g_comMutex);
  ++g_comCounts[os::CurrentThreadId()];
  return 0;
}

void ComUninitThread() {
  std::lock_guard<std::mutex> lock(g_comMutex);
  const auto it = g_comCounts.find(os::CurrentThreadId());
  if (it == g_comCounts.end()) return;
  if (--it->second <= 0) g_comCounts.erase(it);
}

int ComUseCount() {
  std::lock_guard<std::mutex> lock(g_comMutex);
  const auto it = g_comCounts.find(os::CurrentThreadId());
  return it == g_comCounts.end() ? 0 : it->second;
}

void EnableIme() { g_imeState = 1; }
void DisableIme() { g_imeState = 2; }
int ImeState() { return g_imeState; }

void AddFrameCallback(CFrameCallback* callback) { g_frameCallbacks.push_back(callback); }

void RunFrameCallbacks() {
  for (std::size_t i = 0; i < g_frameCallbacks.size();) {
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
  if (g_MainApp.compare_exchange_strong(expected, this) || expected == this) {
    return RunInPlace();
  }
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
  startStatus_ = 0;

  inMainLoop_ = true;
  MainLoop();
  inMainLoop_ = false;

  Exit();
  window_.Send(os::kMsgDestroy);
  window_.listeners().Remove(this);
  UnregisterThreadApp(this);
  finish();
}

void CApplication::MainLoop() {
  while (Pump()) WaitStop(20);
}

std::uint32_t CApplication::Pump() {
  os::Message message;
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
  if (blockingPump_ && window_.handle()) window_.Post(os::kMsgClose);
  CThread::RequestStop();
}

void CApplication::Close() {
  closing_ = true;
  window_.Send(os::kMsgClose);
}

std::int32_t CApplication::OnWindowMessage(WindowHandle /*window*/, std::uint32_t message, std::uint64_t /*wParam*/,
                                           std::int64_t /*lParam*/) {
  switch (message) {
    case os::kMsgDestroy:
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

// ---------------------------------------------------------------------------
// Root objects

CThreadRoot::CThreadRoot() { SetThreadRoot(this); }
CThreadRoot::~CThreadRoot() { ClearThreadRoot(this); }
