/*
 * Links hooks and lists in both directions, so that either side may be destroyed first: joining
 * records the hook in the list and the list in the hook, and each destructor unlinks the other
 * side. A run passes the display or the drawing context to the enabled hooks, and by default the
 * display call ends in Draw with the back buffer.
 */
#include "display/frame_hook.h"

#include <algorithm>
#include <vector>

#include "display/surface.h"
#include "display/thread_display.h"

CHookList::~CHookList() {
  for (CFrameHook* hook : hooks_) std::erase(hook->lists_, this);
}

void HookListAdd(CHookList& list, CFrameHook* hook) {
  list.hooks_.push_back(hook);
  if (std::find(hook->lists_.begin(), hook->lists_.end(), &list) == hook->lists_.end()) {
    hook->lists_.push_back(&list);
  }
}

void HookListRemove(CHookList& list, CFrameHook* hook) {
  list.hooks_.remove(hook);
  std::erase(hook->lists_, &list);
}

namespace {

// Calls `run` for every enabled hook in order. A hook may leave the list (or
// another hook may) while the list runs: each is looked up again before it
// is called.
template <typename Run>
void RunEnabled(std::list<CFrameHook*>& hooks, Run run) {
  // Hooks that join during the run are not in the copy and wait for the next run. One destroyed
  // meanwhile has left the list, so its pointer is compared but never followed.
  const std::vector<CFrameHook*> snapshot(hooks.begin(), hooks.end());
  for (CFrameHook* hook : snapshot) {
    if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) continue;
    if (hook->enabled) run(hook);
  }
}

}  // namespace

void RunDisplayHooks(CHookList& list, CThreadDisplay* display) {
  RunEnabled(list.hooks_, [display](CFrameHook* hook) { hook->OnDisplay(display); });
}

void RunDcHooks(CHookList& list, CDrawContext* dc) {
  RunEnabled(list.hooks_, [dc](CFrameHook* hook) { hook->OnDc(dc); });
}

CFrameHook::CFrameHook(CHookList* list) {
  if (list) HookListAdd(*list, this);
}

// Each removal also takes the list off lists_, which is what ends the loop.
CFrameHook::~CFrameHook() {
  while (!lists_.empty()) HookListRemove(*lists_.back(), this);
}

void CFrameHook::OnDc(CDrawContext* /*dc*/) {}

void CFrameHook::OnCanvas(CImage* canvasImage) { Draw(canvasImage); }

void CFrameHook::OnDisplay(CThreadDisplay* display) { Draw(&display->GetBackBuffer()); }

void CFrameHook::Draw(CImage* /*image*/) {}

namespace {

CHookList* ThreadDisplayList(CHookList& (CThreadDisplay::*list)()) {
  CThreadDisplay* display = ThreadDisplay();
  return display ? &(display->*list)() : nullptr;
}

}  // namespace

CBeforePresentHook::CBeforePresentHook() : CFrameHook(ThreadDisplayList(&CThreadDisplay::BeforePresentHooks)) {}
CDcPresentHook::CDcPresentHook() : CFrameHook(ThreadDisplayList(&CThreadDisplay::DcPresentHooks)) {}
CAfterPresentHook::CAfterPresentHook() : CFrameHook(ThreadDisplayList(&CThreadDisplay::AfterPresentHooks)) {}
