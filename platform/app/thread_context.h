// The per-thread registry of applications, displays and root objects, the
// count of running applications, and the process-wide screen state the main
// window reads (full screen, the input-method switch). Below the application
// and its window: it knows the application only by name.
#pragma once

#include <cstdint>
#include <functional>

class CApplication;

// What the platform knows of the display (it lives above the platform).
class CDisplayBase {
 public:
  virtual ~CDisplayBase() = default;
  // The menu-bar height in pixels when the window has a menu, else 0.
  virtual int GetMenuBarHeight() const = 0;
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
// Calls `visit` for the application of every registered thread, under the
// registry's lock.
void ForEachThreadApp(const std::function<void(CApplication*)>& visit);

bool IsFullScreen();
void SetFullScreenFlag(bool fullScreen);  // written by the display's mode switch

// The input-method switch of the application window (nothing to switch on
// the host; the state is kept). 0 not yet set, 1 enabled, 2 disabled.
void EnableIme();
void DisableIme();
int ImeState();
