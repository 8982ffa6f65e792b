/*
 * Keeps one record per registered thread and lets code on that thread find its application,
 * display, canvas and root object without passing them around. A record is made by
 * RegisterThreadApp or ScopedThreadContext; the setters and getters then look it up by the
 * caller's thread id, so a setter called before that does nothing and a getter gives null. One
 * lock guards the records and the running-application count, while the screen and input-method
 * flags are atomics outside it.
 */
#include "platform/app/thread_context.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/app/critical_section.h"
#include "platform/os/thread.h"

namespace {

// The registry of thread contexts and the running-application count share one lock.
struct Registry {
  CCriticalSection lock;
  // Held by pointer, so a record keeps its address when the vector grows; ScopedThreadContext
  // relies on that.
  std::vector<std::unique_ptr<ThreadContext>> contexts;
  int runningApps = 0;
};

Registry& TheRegistry() {
  // Built on first use, so root objects constructed during static initialisation can already reach
  // it.
  static Registry registry;
  return registry;
}

std::atomic<bool> g_fullScreen{false};
std::atomic<int> g_imeState{0};

// The caller must hold the registry lock, also while it uses the result, since another thread
// could erase records. If a thread has two records, the one registered earlier wins.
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
      // An application has one record: registering it again adds nothing, and its thread id
      // changes only if it was still 0.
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
  // Matched by the record's address, not by thread id, so an application record on the same thread
  // stays.
  std::erase_if(r.contexts, [this](const auto& context) { return context.get() == context_; });
}

void UnregisterThreadApp(CApplication* app) {
  Registry& r = TheRegistry();
  CScopedLock hold(r.lock);
  // The application must not be null, because null would also match the records that
  // ScopedThreadContext made.
  std::erase_if(r.contexts, [app](const auto& context) { return context->app == app; });
}

void SetThreadRoot(CThreadRoot* root) {
  CScopedLock hold(TheRegistry().lock);
  if (ThreadContext* context = CallerContext()) context->root = root;
}

void ClearThreadRoot(CThreadRoot* root) {
  Registry& r = TheRegistry();
  CScopedLock hold(r.lock);
  // Searches every record rather than the caller's, so a root destroyed on another thread leaves
  // no pointer behind.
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
    // Clears only if this display is still the recorded one; a newer display set on the thread is
    // kept.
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

RenderKind GetThreadRenderKind() {
  // A canvas takes precedence over a display. Each getter takes the lock for itself.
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

void ForEachThreadApp(const std::function<void(CApplication*)>& visit) {
  Registry& r = TheRegistry();
  CScopedLock hold(r.lock);
  for (auto& context : r.contexts) {
    // The visitor runs inside this loop, so it must not register or unregister anything: that
    // would change the vector being walked.
    if (context->app) visit(context->app);
  }
}

bool IsFullScreen() { return g_fullScreen; }
void SetFullScreenFlag(bool fullScreen) { g_fullScreen = fullScreen; }

void EnableIme() { g_imeState = 1; }
void DisableIme() { g_imeState = 2; }
int ImeState() { return g_imeState; }

// ---------------------------------------------------------------------------
// Root objects

CThreadRoot::CThreadRoot() { SetThreadRoot(this); }
CThreadRoot::~CThreadRoot() { ClearThreadRoot(this); }
