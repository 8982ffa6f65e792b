// What the surfaces, the frame hooks and the screen object ask of the display
// that owns them: the calling thread's display, seen from below it. The
// display (display.h) is the one implementation; it registers itself as the
// thread's display, and these parts find it here without including it.
#pragma once

#include <cstdint>

#include "platform/app/thread_context.h"

class CHookList;
class CSurface;

class CThreadDisplay : public CDisplayBase {
 public:
  // The pixel format of the screen (PF_NONE before a mode is set).
  virtual std::int32_t GetPrimaryFormat() const = 0;
  virtual void GetScreenSize(int* w, int* h) const = 0;
  // The screen's depth as it is now (GetDesktopBitDepth keeps a copy).
  virtual int ReadScreenDepth() const = 0;
  virtual CSurface& GetBackBuffer() = 0;
  // The frame hooks of each kind (frame_hook.h).
  virtual CHookList& BeforePresentHooks() = 0;
  virtual CHookList& DcPresentHooks() = 0;
  virtual CHookList& AfterPresentHooks() = 0;
  // Whether the back buffer holds the picture a screen left in it in the
  // frame before, when its draw count was `drawCount`: nothing was drawn
  // into it after that until the frame was presented, the frame hooks'
  // drawing was taken off at this frame's start, and nothing has drawn
  // since. Such a screen, with the same picture to show, need not draw.
  virtual bool KeepsPicture(std::uint64_t /*drawCount*/) const { return false; }
};

// The calling thread's display, or null (every registered display is one).
inline CThreadDisplay* ThreadDisplay() { return static_cast<CThreadDisplay*>(GetThreadDisplay()); }
