// Frame hooks: objects that draw on every frame the display presents, after
// the scene has drawn and just before the back buffer goes to the screen,
// without the scene knowing about them (the cursor layer is one). Each of
// the three kinds joins one list of the calling thread's display when it is
// constructed and leaves it when it is destroyed; the display runs the lists
// in CDisplay::Present: before-present hooks first, then the drawing-context
// hooks with the back buffer's context, then the after-present hooks.
#pragma once

#include <list>
#include <vector>

#include "display/draw_context.h"

class CFrameHook;
class CImage;
class CThreadDisplay;

// The hooks of one kind of a display, in the order they joined (not owned).
class CHookList {
 public:
  CHookList() = default;
  // Hooks still in the list forget it, so that their destruction later
  // touches nothing here.
  ~CHookList();
  CHookList(const CHookList&) = delete;
  CHookList& operator=(const CHookList&) = delete;

  bool IsEmpty() const { return hooks_.empty(); }
  int Count() const { return static_cast<int>(hooks_.size()); }

 private:
  friend void HookListAdd(CHookList& list, CFrameHook* hook);
  friend void HookListRemove(CHookList& list, CFrameHook* hook);
  friend void RunDisplayHooks(CHookList& list, CThreadDisplay* display);
  friend void RunDcHooks(CHookList& list, CDrawContext* dc);
  std::list<CFrameHook*> hooks_;
};

// Appends the hook at the end of the list (a hook may be in several lists,
// and more than once in one).
void HookListAdd(CHookList& list, CFrameHook* hook);
// Removes every entry of the hook.
void HookListRemove(CHookList& list, CFrameHook* hook);
// OnDisplay (display) of every enabled hook, in list order.
void RunDisplayHooks(CHookList& list, CThreadDisplay* display);
// OnDc (context) of every enabled hook, in list order.
void RunDcHooks(CHookList& list, CDrawContext* dc);

class CFrameHook {
 public:
  CFrameHook(const CFrameHook&) = delete;
  CFrameHook& operator=(const CFrameHook&) = delete;

  // Draws into the back buffer's drawing context; nothing by default.
  virtual void OnDc(CDrawContext* dc);
  // Draws onto a software canvas's image (null without one); by default Draw
  // with that image. No software canvas exists in this program.
  virtual void OnCanvas(CImage* canvasImage);
  // By default Draw with the display's back buffer.
  virtual void OnDisplay(CThreadDisplay* display);
  // Leaves every list it is in.
  virtual ~CFrameHook();
  // Draws into the image; nothing by default.
  virtual void Draw(CImage* image);

  // Only enabled hooks run; a disabled hook stays in its list.
  bool enabled = true;

 protected:
  // Joins `list` when there is one.
  explicit CFrameHook(CHookList* list);

 private:
  friend void HookListAdd(CHookList& list, CFrameHook* hook);
  friend void HookListRemove(CHookList& list, CFrameHook* hook);
  friend class CHookList;
  // The lists this hook is in, each once.
  std::vector<CHookList*> lists_;
};

// The three kinds differ only in the list of the calling thread's display
// they join; a hook made while the thread has no display joins none and
// never runs.
class CBeforePresentHook : public CFrameHook {
 protected:
  CBeforePresentHook();
};

class CDcPresentHook : public CFrameHook {
 protected:
  CDcPresentHook();
};

class CAfterPresentHook : public CFrameHook {
 protected:
  CAfterPresentHook();
};
