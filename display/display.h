// The display owns the screen: the presenter of the host window (the screen
// object), the primary surface, the back buffer every scene draws into, the
// frame hooks and the list of rectangles a repaint goes through. It switches
// between full screen (16, 24 or 32 bits) and a window, presents the back
// buffer once per frame by copying it onto the screen picture (no page
// flipping, no wait for the vertical blank), rebuilds every surface after a
// mode change, and repaints the screen when the window asks.
//
// A frame sends the screen only what changed: the display keeps a copy of
// the back buffer as it presented it (before the frame hooks drew over it)
// and the rectangles drawn into the back buffer since (CSurface's draw
// record); the changed rectangles among them, with those the hooks draw on
// and drew on the frame before, are presented, and nothing at all when none
// changed. At the start of each frame BeginFrame takes the hooks' drawing
// off the back buffer again, so that a screen whose picture stays the same
// may leave it as it is (KeepsPicture).
//
// On this host the primary surface is described by the presenter's screen
// picture, a streaming picture of the screen's size in the display's pixel
// format: presenting uploads rectangles of the back buffer into it and shows
// it. Full screen is the desktop-sized full screen of the host with the
// screen's size as logical size, so the picture is scaled to fit; a window
// takes the desktop's pixel format. The host window has no menu bar, so the
// menu-bar strip of full screen is never shown, and the windows the game
// owns (the host's message boxes) cannot be listed.
//
// A display registers itself as the display of the calling thread and as a
// listener of the application window, and makes the image tables' pictures
// surfaces of its format for as long as it lives.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "display/dirty_rect_list.h"
#include "display/direct_draw.h"
#include "display/frame_hook.h"
#include "display/kept_picture.h"
#include "display/surface.h"
#include "display/thread_display.h"
#include "platform/app/application.h"
#include "platform/app/main_window.h"
#include "platform/files/table_image.h"

class CDisplay : public CWindowListener, public CThreadDisplay {
 public:
  // Over `window`, or the calling thread's application window when null.
  // The screen starts at 640 x 480, 16 bits, windowed, with no mode set.
  explicit CDisplay(os::HostWindow* window = nullptr);
  ~CDisplay() override;
  CDisplay(const CDisplay&) = delete;
  CDisplay& operator=(const CDisplay&) = delete;

  // Whether displays made from now on draw through software only ("-e", the
  // default) or through the host's accelerated drawing ("-h"); each falls
  // back to the other.
  static void SetDirectDrawEmulationOnly(bool emulationOnly);

  // Repaints on the window's paint message and notes the application's
  // activation (the next present restores the screen first); never consumes.
  std::int32_t OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                               std::int64_t lParam) override;
  // Presents the back buffer (all of it for null) with the frame hooks when
  // runHooks, and the brightness. The main loop calls it once per frame.
  // The whole back buffer, unmoved at full brightness, goes to the screen as
  // the rectangles that changed since the last present; otherwise it is
  // copied as asked.
  virtual void Present(const Rect* rect, bool runHooks);
  // The main loop calls it at the start of each frame, before the scene
  // draws: the back buffer gets back, where the frame hooks drew over the
  // last frame, what it held before they did.
  void BeginFrame();
  bool KeepsPicture(std::uint64_t drawCount) const override;
  // Copies each rectangle of the list to the screen: no hooks, no brightness.
  virtual void PresentRects(CDirtyRectList* list, int flag);

  // Mode changes. ChangeMode keeps the current width or height for 0 and
  // takes 16 bits for bpp 0, then applies the mode; 0. ApplyMode: 0; 1
  // without a screen object; 2 when even the window of that size failed (a
  // refused full screen falls back to the window).
  int ChangeMode(bool fullscreen, int w, int h, int bpp);
  int ApplyMode(bool fullscreen);
  // Starts a change: releases the screen's surfaces and leaves full screen.
  void ReleaseMode();
  // Sets a mode while a change is pending: full screen at bpp bits (8 is
  // taken as 16; 16 is RGB565, 24 RGB888, 32 XRGB8888), or the window in the
  // desktop's format. 0; 1 when no change is pending, without a screen
  // object, or when the mode cannot be set (the change stays pending).
  int SetMode(int w, int h, bool fullscreen, int bpp);
  // Ends the change: waits 500 ms after a switch into, out of or within full
  // screen, sizes and shows the window, restores every surface. 0; 1
  // without a screen object or while the change is still pending.
  int FinishModeChange();
  // Applies the mode again when the primary surface was lost.
  void RestoreIfLost();
  // Copies the rectangle of the back buffer (all of it for null; nothing
  // for {0, 0, 0, 0}) to the screen, moved by the present offset, and shows
  // it. Rectangles are cut to the screen first; with an offset and no
  // rectangle the strips the picture leaves uncovered take the back
  // buffer's clear colour.
  void CopyToScreen(const Rect* rect);
  void UpdateMenuBar();
  // The windows the game owns that are open on the screen, in screen
  // coordinates: 1 when there is none. The host cannot list them; tests set
  // them with SetOwnedWindowRectsForTest.
  int CollectOwnedWindowRects(std::vector<Rect>* rects) const;

  void GetScreenSize(int* w, int* h) const override;
  bool IsFullscreen() const { return m_fullScreen; }
  int GetDesktopBitDepth() const;
  int GetMenuBarHeight() const override;
  // The pixel format of the screen (PF_NONE before a mode is set).
  std::int32_t GetPrimaryFormat() const override { return m_format; }
  bool HasDirectDraw() const { return m_directDraw.Get() != nullptr; }
  // The screen's depth as it is now (GetDesktopBitDepth keeps a copy).
  int ReadScreenDepth() const override;

  CSurface& GetPrimary() { return m_primary; }
  CSurface& GetBackBuffer() override { return m_backBuffer; }

  // 256 shows the back buffer as it is; 0 to 255 darken it.
  void SetBrightness(int brightness) { m_brightness = brightness; }
  // The picture is shown moved by (dx, dy).
  void SetPresentOffset(int dx, int dy);

  CHookList& BeforePresentHooks() override { return m_beforeHooks; }
  CHookList& DcPresentHooks() override { return m_dcHooks; }
  CHookList& AfterPresentHooks() override { return m_afterHooks; }

  bool IsRestorePending() const { return m_restorePending; }
  // The rectangles of the screen the last present of what changed sent
  // (none when nothing did), for the tests and benchmarks that check it.
  const std::vector<os::ScreenRect>& LastSent() const { return m_sent; }
  void SetOwnedWindowRectsForTest(std::vector<Rect> rects) { m_ownedWindowsForTest = std::move(rects); }

 protected:
  // SetMode with the pixel format chosen: every step after the choice.
  int SetModeInFormat(int w, int h, bool fullscreen, int bpp, std::int32_t format);
  os::HostWindow* Window() const { return m_window; }

 private:
  // The application's main window when the display is over it.
  CWindow* AppWindow() const;
  // While the application's window is minimised nothing is presented.
  bool IsAppInactive() const;
  // Consumes restore-pending: one pump pass, then RestoreIfLost. False when
  // the application stopped meanwhile.
  bool ConsumeRestorePending();
  // Uploads a rectangle (see CopyToScreen) without showing; false when
  // nothing could be sent, else the screen's rectangle sent in `sent`.
  bool SendToScreen(const Rect* rect, os::ScreenRect* sent = nullptr);
  // Sends and shows the rectangles of the list.
  void ShowRects(const CDirtyRectList& list);
  // Compares what was drawn into the back buffer since the last present with
  // the kept copy, into m_changed.
  void TakeDrawnChanges();
  // The presents after this one start from the whole back buffer.
  void ForgetKeptPicture();
  void RepaintUpdateRect(const Rect& update);

  CDirectDraw m_directDraw;
  bool m_fullScreen = false;
  int m_width = 640;
  int m_height = 480;
  int m_bpp = 16;
  bool m_modePending = false;
  bool m_modeReallyChanged = false;
  std::int32_t m_format = PF_NONE;
  CSurface m_primary;
  CSurface m_eightBit;  // the palette indices of an 8-bit screen
  CSurface m_backBuffer;
  int m_brightness = 256;
  int m_offsetX = 0;
  int m_offsetY = 0;
  os::HostWindow* m_window = nullptr;
  CHookList m_beforeHooks;
  CHookList m_afterHooks;
  CHookList m_dcHooks;
  bool m_restorePending = false;
  CDirtyRectList m_dirtyRects{kDisplayDirtyRects};
  // Frame to frame (see the head of this file): what was drawn into the back
  // buffer since the display last looked at it, what the frame hooks drew
  // over the last frame presented, what changed on the screen, and where the
  // hooks drew this frame and the last.
  CDirtyRectList m_drawn{kDrawnRects};
  CDirtyRectList m_hooksDrew{kDisplayDirtyRects};
  CDirtyRectList m_changed{kDisplayDirtyRects};
  CDirtyRectList m_hookAreas{kDisplayDirtyRects};
  // The back buffer as last presented before the hooks drew, and as the
  // screen shows it.
  CKeptPicture m_kept;
  CShownPicture m_shown;
  std::vector<os::ScreenRect> m_sent;
  // The back buffer's draw count when the last frame was presented (before
  // the hooks), after that present, and after BeginFrame put back what the
  // hooks had covered (`m_frameStartKept`).
  std::uint64_t m_drawCountPresented = 0;
  std::uint64_t m_drawCountAfterPresent = 0;
  std::uint64_t m_drawCountAtFrameStart = 0;
  bool m_frameStartKept = false;
  bool m_menuShown = false;
  std::vector<Rect> m_ownedWindowsForTest;
  ScopedTableImageFactory m_tableImages;
};

// The screen picture's layout of a display format (XRGB8888 for other codes).
os::PresentFormat ScreenLayoutOf(std::int32_t format);
