/*
 * Opens and closes the window's presenter and caches the screen depth. The presenter is opened
 * once ComInitThread has returned 0, and is closed before ComUninitThread.
 */
#include "display/direct_draw.h"

#include "display/thread_display.h"
#include "platform/app/application.h"

CDirectDraw::CDirectDraw(os::HostWindow* window, bool emulationOnly) : window_(window) {
  if (ComInitThread() == 0) Create(emulationOnly);
}

CDirectDraw::~CDirectDraw() {
  Release();
  ComUninitThread();
}

int CDirectDraw::Create(bool emulationOnly) {
  Release();
  if (window_ == nullptr || !window_->OpenPresenter(emulationOnly)) return 1;
  // Set after a successful open, so Release closes just what was opened.
  presenter_ = window_;
  return 0;
}

void CDirectDraw::Release() {
  if (presenter_) presenter_->ClosePresenter();
  presenter_ = nullptr;
}

namespace {

// -1 means not read yet; a depth of 0 that was read is kept.
int g_DesktopBitDepth = -1;

}  // namespace

int ReadDesktopBitDepth() {
  const CThreadDisplay* display = ThreadDisplay();
  if (display == nullptr) return 0;  // nothing to read: the cache stays unread
  g_DesktopBitDepth = display->ReadScreenDepth();
  return g_DesktopBitDepth;
}

int GetDesktopBitDepth() { return g_DesktopBitDepth == -1 ? ReadDesktopBitDepth() : g_DesktopBitDepth; }
