// The application object: owns the main window and the message pump, and runs
// the program's main routine. The first application of the process runs its
// body on the calling thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/app/main_window.h"
#include "platform/app/thread.h"

// What the platform knows of the display (it lives above the platform).
class CDisplayBase {
 public:
  virtual ~CDisplayBase() = default;
  // The menu-bar height in pixels when the window has a menu, else 0.
  virtual int GetMenuBarHeight() const = 0;
};

class CApplication : public CWindowListener, public CThread {
 public:
  CApplication();
  ~CApplication() override;

  std::int32_t OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                               std::int64_t lParam) override;
  // 0 ran, 1 the thread failed to start.
  virtual int Execute();
  // Closes the window without asking VetoClose.
  virtual void Close();
  // The main routine; the default pumps until asked to stop.
  virtual void MainLoop();
  virtual int PreCreate() { return 0; }
  // Fills the window settings; non-zero ends the body.
  virtual int Configure(WindowSettings& settings);
  virtual int Init() { return 0; }
  virtual int Exit() { return 0; }
  // Non-zero refuses a close request from the window.
  virtual int VetoClose() { return 0; }

  // One pass of the message pump; non-zero while the application should keep running.
  std::uint32_t Pump();
  void RequestStop() override;
  void Run() override;  // the application body

  CWindow& window() { return window_; }
  bool inMainLoop() const { return inMainLoop_; }
  void setPauseWhenInactive(bool on) { pauseWhenInactive_ = on; }
  bool pauseWhenInactive() const { return pauseWhenInactive_; }
  void setBlockingPump(bool on) { blockingPump_ = on; }

 private:
  CWindow window_;
  std::atomic<bool> inMainLoop_{false};
  bool pauseWhenInactive_ = false;
  bool closing_ = false;
  bool blockingPump_ = false;
  std::atomic<std::int32_t> startStatus_{0};
};

// Root objects (the game object derives from it) are recorded per thread.
class CThreadRoot {
 public:
  CThreadRoot();
  virtual ~CThreadRoot();
  CThreadRoot(const CThreadRoot&) = delete;
  CThreadRoot& operator=(const CThreadRoot&) = delete;
};

// The per-thread registry: any code finds its thread's application, window and
// display through it.
struct ThreadContext {
  CApplication* app = nullptr;
  CDisplayBase* display = nullptr;
  void* canvas = nullptr;  // an alternative render target; never set
  CThreadRoot* root = nullptr;
  std::uint32_t threadId = 0;
};

void RegisterThreadApp(CApplication* app);

// A registry record for the calling thread without an application, for code
// that runs without a window (tests, headless tools): displays and root
// objects made meanwhile register with it.
class ScopedThreadContext {
 public:
  ScopedThreadContext();
  ~ScopedThreadContext();
  ScopedThreadContext(const ScopedThreadContext&) = delete;
  ScopedThreadContext& operator=(const ScopedThreadContext&) = delete;

 private:
  ThreadContext* context_;
};
void UnregisterThreadApp(CApplication* app);
void SetThreadRoot(CThreadRoot* root);
void ClearThreadRoot(CThreadRoot* root);
void SetThreadDisplay(CDisplayBase* display);
void ClearThreadDisplay(CDisplayBase* display);
CApplication* GetThreadApp();
CDisplayBase* GetThreadDisplay();
void* GetThreadCanvas();
CThreadRoot* GetThreadRoot();
// What the calling thread draws into; the image factory chooses the kind of
// surface by it.
enum RenderKind : int {
  RENDER_KIND_NONE = 0,
  RENDER_KIND_CANVAS = 2,   // a 32-bit software canvas (none is ever registered)
  RENDER_KIND_DISPLAY = 3,
};
RenderKind GetThreadRenderKind();
void IncRunningApps();
void DecRunningApps();
int GetRunningApps();
void StopAllApps();
void AddWindowListener(CWindowListener* listener);
void RemoveWindowListener(CWindowListener* listener);
WindowHandle GetAppHwnd();
bool IsFullScreen();
void SetFullScreenFlag(bool fullScreen);  // written by the display's mode switch
CApplication* GetMainApp();

// Program-entry arguments.
void StoreWinMainArgs(int argc, char** argv);
const std::vector<std::string>& GetCommandLineArgs();
bool HasCommandLineSwitch(const std::string& name);

// The per-thread use count of the component runtime: a counter here, with a
// hook that always succeeds. 0 success, 1 failure.
int ComInitThread();
void ComUninitThread();
int ComUseCount();  // of the calling thread

// The input-method switch of the application window (nothing to switch on
// the host; the state is kept). 0 not yet set, 1 enabled, 2 disabled.
void EnableIme();
void DisableIme();
int ImeState();

// Objects called once per pump pass.
class CFrameCallback {
 public:
  virtual ~CFrameCallback() = default;
  virtual void OnFrame() = 0;
  bool removed = false;
};
void AddFrameCallback(CFrameCallback* callback);
void RunFrameCallbacks();
