/*
 * Sets the screen mode and sends the back buffer's picture to the host window's presenter. A mode
 * change runs through ReleaseMode, SetMode and FinishModeChange, with m_modePending set until a
 * mode has been made. Present keeps two copies, m_kept for the picture before the hooks and
 * m_shown for what the screen holds, so that it can send just what differs; code that changes the
 * screen another way has to forget them. Pixels reach the presenter through SendToScreen.
 * Activation merely sets m_restorePending, which the next present or paint deals with.
 */
#include "display/display.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "blit/core/blend_tables.h"
#include "blit/core/palette_map.h"
#include "platform/app/frame_timer.h"
#include "platform/os/clock.h"

namespace {

bool g_EmulationOnly = true;

constexpr std::uint32_t kModeSwitchWaitMs = 500;

}  // namespace

// FormatOfLayout is the way back. A format not listed here is shown as kXrgb8888, so it would come
// back as PF_XRGB8888.
os::PresentFormat ScreenLayoutOf(std::int32_t format) {
  switch (format) {
    case PF_PAL8: return os::PresentFormat::kIndex8;
    case PF_RGB565: return os::PresentFormat::kRgb565;
    case PF_RGB555: return os::PresentFormat::kRgb555;
    case PF_RGB888: return os::PresentFormat::kRgb888;
    case PF_BGR888: return os::PresentFormat::kBgr888;
    case PF_XBGR8888: return os::PresentFormat::kXbgr8888;
    default: return os::PresentFormat::kXrgb8888;
  }
}

namespace {

std::int32_t FormatOfLayout(os::PresentFormat layout) {
  switch (layout) {
    case os::PresentFormat::kIndex8: return PF_PAL8;
    case os::PresentFormat::kRgb565: return PF_RGB565;
    case os::PresentFormat::kRgb555: return PF_RGB555;
    case os::PresentFormat::kRgb888: return PF_RGB888;
    case os::PresentFormat::kBgr888: return PF_BGR888;
    case os::PresentFormat::kXbgr8888: return PF_XBGR8888;
    case os::PresentFormat::kXrgb8888: break;
  }
  return PF_XRGB8888;
}

// The full-screen format of a depth; 8 bits are never offered.
std::int32_t FullScreenFormat(int bpp) {
  switch (bpp) {
    // A request for 8 bits gets the 16-bit format.
    case 8:
    case 16: return PF_RGB565;
    case 24: return PF_RGB888;
    case 32: return PF_XRGB8888;
    default: return PF_NONE;
  }
}

// The palette of an 8-bit screen: this host has no system palette, so the
// display uses a fixed one, a 6 x 6 x 6 colour cube followed by a ramp of
// 40 greys.
std::array<PaletteEntry, 256> EightBitPalette() {
  std::array<PaletteEntry, 256> palette{};
  int i = 0;
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      for (int b = 0; b < 6; ++b) {
        // Six steps of 51 run from 0 to 255. The cube fills entries 0 to 215, and i carries on
        // from there for the greys.
        palette[i++] = {static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                        static_cast<std::uint8_t>(b * 51)};
      }
    }
  }
  for (int k = 0; i < 256; ++i, ++k) {
    // Spreads 40 greys from 6 to 255: k = 0 gives 6, k = 1 gives 6 + 249 / 39 = 12, k = 39 gives 6
    // + 249 = 255.
    const auto v = static_cast<std::uint8_t>(6 + k * 249 / 39);
    palette[i] = {v, v, v};
  }
  return palette;
}

os::ScreenRect ToScreenRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

Rect Moved(const Rect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

}  // namespace

// Read when a display is constructed, so it has to be set before that; a display that already
// exists keeps its presenter as it is.
void CDisplay::SetDirectDrawEmulationOnly(bool emulationOnly) { g_EmulationOnly = emulationOnly; }

CDisplay::CDisplay(os::HostWindow* window)
    : m_directDraw(window ? window : GetAppHwnd(), g_EmulationOnly),
      m_window(window ? window : GetAppHwnd()),
      m_tableImages([]() -> CTableImage* { return new CSurface; }) {
  m_backBuffer.SetKeepContents(true);
  // From here on, drawings into the back buffer are noted in m_drawn. Present relies on that
  // record to know where to look for changes.
  m_backBuffer.SetDrawRecord(&m_drawn);
  m_primary.SetSystemMemory(false);
  SetThreadDisplay(this);
  AddWindowListener(this);
  BuildBlendTables();
  AcquireTimerPeriod();
}

CDisplay::~CDisplay() {
  // The back buffer holds a pointer to m_drawn, so it is taken away before the members are
  // destroyed.
  m_backBuffer.SetDrawRecord(nullptr);
  ReleaseTimerPeriod();
  RemoveWindowListener(this);
  ClearThreadDisplay(this);
}

// Null when there is no application on this thread or when the display was made for some other
// window. Callers then work on the host window directly.
CWindow* CDisplay::AppWindow() const {
  CApplication* app = GetThreadApp();
  return app && m_window && app->window().handle() == m_window ? &app->window() : nullptr;
}

// Inactive means minimized. A display without an application window never counts as inactive and
// goes on presenting.
bool CDisplay::IsAppInactive() const {
  const CWindow* window = AppWindow();
  return window && window->isMinimized();
}

void CDisplay::GetScreenSize(int* w, int* h) const {
  *w = m_width;
  *h = m_height;
}

int CDisplay::GetMenuBarHeight() const { return CWindow::kMenuBarHeight; }

int CDisplay::GetDesktopBitDepth() const { return ::GetDesktopBitDepth(); }

int CDisplay::ReadScreenDepth() const {
  if (m_fullScreen) return BytesPerPixel(m_format) * 8;
  // (The window knows the desktop's colours also when it cannot present.)
  os::HostWindow* presenter = m_directDraw.Get() != nullptr ? m_directDraw.Get() : m_window;
  return presenter ? os::PresentFormatBytes(presenter->DesktopFormat()) * 8 : 0;
}

void CDisplay::SetPresentOffset(int dx, int dy) {
  m_offsetX = dx;
  m_offsetY = dy;
}

// --- mode changes ------------------------------------------------------------

int CDisplay::ChangeMode(bool fullscreen, int w, int h, int bpp) {
  // A width or height of 0 keeps the present one, while a depth of 0 means 16 bits.
  if (w != 0) m_width = w;
  if (h != 0) m_height = h;
  m_bpp = bpp != 0 ? bpp : 16;
  ApplyMode(fullscreen);
  return 0;
}

int CDisplay::ApplyMode(bool fullscreen) {
  if (!HasDirectDraw()) return 1;
  ReleaseMode();
  if (fullscreen) SetMode(m_width, m_height, true, m_bpp);
  // The fallback for a full-screen mode that could not be made. After a success m_modePending is
  // already false, so this call returns at once and changes nothing.
  SetMode(m_width, m_height, false, m_bpp);
  return FinishModeChange() != 0 ? 2 : 0;
}

void CDisplay::ReleaseMode() {
  m_modePending = true;
  m_modeReallyChanged = false;
  if (!HasDirectDraw()) return;
  m_eightBit.Release();
  m_primary.Release();
  // Full screen is left by the next SetMode, so that a change between two
  // full-screen modes does not show the desktop in between.
}

int CDisplay::SetMode(int w, int h, bool fullscreen, int bpp) {
  if (!m_modePending || !HasDirectDraw()) return 1;
  // In a window the desktop decides the format and bpp is just remembered, for a later change to
  // full screen.
  const std::int32_t format =
      fullscreen ? FullScreenFormat(bpp) : FormatOfLayout(m_directDraw.Get()->DesktopFormat());
  if (format == PF_NONE) return 1;
  return SetModeInFormat(w, h, fullscreen, bpp, format);
}

int CDisplay::SetModeInFormat(int w, int h, bool fullscreen, int bpp, std::int32_t format) {
  if (!m_modePending || !HasDirectDraw() || w <= 0 || h <= 0) return 1;
  os::HostWindow* presenter = m_directDraw.Get();
  if (!presenter->SetFullScreen(fullscreen)) return 1;
  if (!presenter->SetScreenFormat(ScreenLayoutOf(format), w, h)) return 1;
  // Must be worked out before m_fullScreen takes its new value. It comes out false just for a
  // change from window to window; leaving, entering or switching full-screen modes sets it, and an
  // earlier attempt in the same change keeps it set.
  m_modeReallyChanged = m_modeReallyChanged || fullscreen != m_fullScreen || m_fullScreen;
  m_fullScreen = fullscreen;
  m_format = format;
  ForgetKeptPicture();
  if (m_primary.CreatePrimary(w, h) != 0) return 1;
  if (m_backBuffer.CreateBackBuffer(m_primary) != 0) return 1;
  // An 8-bit screen needs this extra surface, in which SendToScreen turns the back buffer's
  // colours into palette indices.
  if (format == PF_PAL8 && m_eightBit.CreateEx(w, h, false, true) != 0) return 1;
  if (CWindow* window = AppWindow()) {
    SetFullScreenFlag(fullscreen);
    window->ApplyScreenMode();
  }
  // Reached when each step above has worked. An early return leaves the mode pending, so that
  // ApplyMode can try another and FinishModeChange can report the failure.
  m_modePending = false;
  m_width = w;
  m_height = h;
  m_bpp = bpp;
  return 0;
}

int CDisplay::FinishModeChange() {
  if (!HasDirectDraw() || m_modePending) return 1;
  // The wait is skipped for a change from window to window, which does not switch the screen.
  if (m_modeReallyChanged) os::Sleep(kModeSwitchWaitMs);
  // The cached depth belongs to the old mode, so it is read again now that the new format is set.
  ReadDesktopBitDepth();
  if (CWindow* window = AppWindow()) {
    window->ShowSystemCursor(!m_fullScreen);
    window->SetClientSize(m_width, m_height);
    SetFullScreenFlag(m_fullScreen);
    window->ApplyScreenMode();
  } else {
    m_window->ShowCursor(!m_fullScreen);
    m_window->SetClientSize(m_width, m_height);
  }
  CSurface::RestoreAll();
  // Dropped again after the surfaces are restored, so that the next Present does not compare
  // against pixels from before.
  ForgetKeptPicture();
  if (m_format == PF_PAL8) {
    const auto palette = EightBitPalette();
    BuildPaletteMap(palette);
  }
  return 0;
}

void CDisplay::RestoreIfLost() {
  if (m_primary.IsLost()) ApplyMode(m_fullScreen);
}

// Call this whenever the surfaces or the screen no longer match the copies. The next Present that
// sends changes then sends the whole back buffer, and KeepsPicture says no until a BeginFrame
// succeeds again.
void CDisplay::ForgetKeptPicture() {
  m_kept.Forget();
  m_shown.Forget();
  m_hooksDrew.Clear();
  m_frameStartKept = false;
}

// --- presenting --------------------------------------------------------------

bool CDisplay::ConsumeRestorePending() {
  // With an application window its messages are pumped first. If Pump returns 0 the flag stays
  // set, and a later present or paint tries again.
  if (CApplication* app = AppWindow() ? GetThreadApp() : nullptr) {
    if (app->Pump() == 0) return false;
  }
  RestoreIfLost();
  m_restorePending = false;
  return true;
}

// Sends the back buffer to the screen, with the hooks' drawings on top when runHooks is set. The
// order matters: the scene's own changes are taken first, then the hooks draw, then the
// differences are worked out and sent.
void CDisplay::Present(const Rect* rect, bool runHooks) {
  m_menuShown = false;
  if (IsAppInactive()) return;
  // A pending restore takes the place of this present: nothing is sent until the next call, even
  // if the restore succeeds.
  if (m_restorePending) {
    ConsumeRestorePending();
    return;
  }
  if (m_primary.GetFormat() == PF_NONE) return;
  // Only what changed goes to the screen while the whole picture is shown
  // unmoved at full brightness; anything else is copied as asked.
  const bool onlyChanges = rect == nullptr && m_brightness == 256 && m_offsetX == 0 && m_offsetY == 0;
  m_frameStartKept = false;
  m_changed.Clear();
  // Taken before the hooks draw, so it stands for the scene alone. KeepsPicture compares a
  // caller's count with it.
  m_drawCountPresented = m_backBuffer.DrawCount();
  if (onlyChanges) {
    TakeDrawnChanges();
  } else {
    ForgetKeptPicture();
  }
  // The scene's record has been used by now. Emptied here, m_drawn holds nothing but the hooks'
  // drawings once they have run.
  m_drawn.Clear();
  if (runHooks) {
    RunDisplayHooks(m_beforeHooks, this);
    if (!m_dcHooks.IsEmpty()) {
      if (CDrawContext* dc = m_backBuffer.GetDC()) {
        RunDcHooks(m_dcHooks, dc);
        m_backBuffer.ReleaseDC(dc);
      }
    }
    RunDisplayHooks(m_afterHooks, this);
  }
  // Darkens the back buffer itself, so its pixels no longer match the scene. The copies were
  // forgotten above for the same case.
  if (m_brightness != 256) m_backBuffer.Fade(m_brightness);
  UpdateMenuBar();
  if (!onlyChanges) {
    CopyToScreen(rect);
  } else {
    // What changed of the scene's picture goes to the screen; of what the
    // hooks drew now, and where they drew over the frame before, what
    // differs from what the screen shows.
    m_hookAreas.Clear();
    // Both this frame's hook areas and the last frame's are needed. If a hook drew at x = 10 last
    // time and at x = 50 now, the place at 10 has to be sent as well, or the old drawing would
    // stay on the screen.
    for (const CDirtyRectList* hooks : {&m_drawn, &m_hooksDrew}) {
      for (const Rect& r : hooks->Rects()) m_hookAreas.Add(r.left, r.top, r.right, r.bottom, kDisplayDirtyRects);
    }
    m_hookAreas.Optimise();
    // Replaced after the old areas were read above. BeginFrame and the next Present need this
    // frame's areas.
    m_hooksDrew.Clear();
    for (const Rect& r : m_drawn.Rects()) m_hooksDrew.Add(r.left, r.top, r.right, r.bottom, kDisplayDirtyRects);
    if (m_backBuffer.OpenPixels() == 0) {
      int w = 0, h = 0;
      m_backBuffer.GetSize(&w, &h);
      const PixelBuffer& pixels = m_backBuffer.GetPixelBuffer();
      // Without a known picture of the screen there is nothing to compare with, so the whole back
      // buffer goes out.
      if (m_shown.IsKnown()) {
        m_shown.AddDifferences(m_kept, pixels, m_hookAreas.Rects(), &m_changed);
      } else {
        m_changed.Add(0, 0, w, h, kDisplayDirtyRects);
      }
      // Has to follow the comparison, because it brings m_shown up to this frame and the old state
      // is lost.
      m_shown.Take(m_kept, pixels, m_drawn.Rects());
      assert(m_shown.Matches(m_kept, pixels));
      // Released before sending, since SendToScreen opens the source's pixels itself.
      m_backBuffer.Unlock();
      m_changed.Optimise();
      ShowRects(m_changed);
    }
  }
  m_drawn.Clear();
  // BeginFrame compares with this to find out whether anything was drawn after the present.
  m_drawCountAfterPresent = m_backBuffer.DrawCount();
}

// Updates m_kept from the areas drawn since the last present and adds what really changed to
// m_changed. It must run before the hooks draw, so that m_kept holds the scene without them.
void CDisplay::TakeDrawnChanges() {
  if (m_backBuffer.OpenPixels() != 0) {
    // Without the pixels the copies cannot be brought up to date, so they are given up.
    ForgetKeptPicture();
    return;
  }
  int w = 0, h = 0;
  m_backBuffer.GetSize(&w, &h);
  m_kept.TakeChanges(m_backBuffer.GetPixelBuffer(), w, h, BytesPerPixel(m_backBuffer.GetFormat()), m_drawn.Rects(),
                     &m_changed);
  // Every drawing into the back buffer is recorded: outside what was, the
  // copy already matches.
  assert(m_kept.Matches(m_backBuffer.GetPixelBuffer()));
  m_backBuffer.Unlock();
}

// Takes the hooks' drawings back out of the back buffer, so that a scene that has not changed need
// not be drawn again. If something was drawn since the present, or there is no copy, the buffer is
// left alone and KeepsPicture will say no.
void CDisplay::BeginFrame() {
  m_frameStartKept = false;
  // Nothing may have drawn since the present: what the hooks covered is put
  // back from the copy, which holds the back buffer as it was before them.
  if (!m_kept.IsKept() || m_backBuffer.DrawCount() != m_drawCountAfterPresent || m_backBuffer.OpenPixels() != 0) {
    return;
  }
  for (const Rect& r : m_hooksDrew.Rects()) m_kept.PutBack(m_backBuffer.GetPixelBuffer(), r);
  m_backBuffer.Unlock();
  m_frameStartKept = true;
  m_drawCountAtFrameStart = m_backBuffer.DrawCount();
}

// Tells whether the back buffer still holds the picture its caller drew at `drawCount`. Say the
// scene ended at 40 and the hooks took the count to 43: Present noted 40, BeginFrame notes 43
// after putting the areas back, and KeepsPicture(40) is true until the next drawing.
bool CDisplay::KeepsPicture(std::uint64_t drawCount) const {
  return m_frameStartKept && drawCount == m_drawCountPresented && m_backBuffer.DrawCount() == m_drawCountAtFrameStart;
}

// Sends the listed rectangles as the back buffer stands, without running hooks or applying the
// brightness.
void CDisplay::PresentRects(CDirtyRectList* list, int /*flag*/) {
  if (list == nullptr || IsAppInactive()) return;
  if (m_restorePending) {
    ConsumeRestorePending();
    return;
  }
  if (m_primary.GetFormat() == PF_NONE) return;
  UpdateMenuBar();
  // The screen now shows these rectangles of the back buffer as it is.
  m_shown.Forget();
  ShowRects(*list);
}

// Uploads the rectangles one by one and then shows them in a single call. Those that end up empty
// after cutting are left out, and if none remain the presenter is not called.
void CDisplay::ShowRects(const CDirtyRectList& list) {
  m_sent.clear();
  for (const Rect& rect : list.Rects()) {
    os::ScreenRect sent;
    if (SendToScreen(&rect, &sent) && sent.left < sent.right && sent.top < sent.bottom) m_sent.push_back(sent);
  }
  if (!m_sent.empty()) m_directDraw.Get()->ShowScreenRects(m_sent.data(), static_cast<int>(m_sent.size()));
}

void CDisplay::UpdateMenuBar() {
  // The host window has no menu bar to draw over the picture.
  m_menuShown = false;
}

void CDisplay::CopyToScreen(const Rect* rect) {
  os::ScreenRect sent;
  if (!SendToScreen(rect, &sent)) return;
  // A null rectangle shows the whole screen, because SendToScreen may also have filled strips
  // beside a moved picture.
  if (rect == nullptr) {
    m_directDraw.Get()->ShowScreen();
  } else {
    m_directDraw.Get()->ShowScreenRects(&sent, 1);
  }
}

// Uploads one part of the back buffer, or all of it for a null rectangle, without showing it yet.
// `sent` receives the screen area after cutting, which may be empty even when the result is true.
bool CDisplay::SendToScreen(const Rect* rect, os::ScreenRect* sent) {
  const int top = m_menuShown ? GetMenuBarHeight() : 0;
  os::HostWindow* presenter = m_directDraw.Get();
  if (presenter == nullptr || m_primary.GetFormat() == PF_NONE) return false;
  // A rectangle of four zeros means nothing to send, unlike null, which means everything.
  if (rect && rect->left == 0 && rect->top == 0 && rect->right == 0 && rect->bottom == 0) return false;
  CSurface* source = &m_backBuffer;
  int sourceW = 0, sourceH = 0;
  source->GetSize(&sourceW, &sourceH);
  const Rect screen{0, top, m_width, m_height};
  const Rect sourceBounds{0, 0, sourceW, sourceH};
  // Every rectangle is cut to the screen and to the back buffer before
  // anything is copied.
  const Rect wanted = rect ? *rect : Rect{0, 0, m_width, m_height};
  // Cut to the back buffer, moved, then cut to the screen. With an offset of 10 to the right on an
  // 800 x 600 screen, {0,0,800,600} moves to {10,0,810,600} and is cut to {10,0,800,600}.
  const Rect target = Intersect(Moved(Intersect(wanted, sourceBounds), m_offsetX, m_offsetY), screen);
  if (m_format == PF_PAL8) {
    // Only the part sent is turned into palette indices.
    const Rect part = Moved(target, -m_offsetX, -m_offsetY);
    if (!part.IsEmpty()) m_eightBit.Blt(&m_backBuffer, part.left, part.top, &part);
    source = &m_eightBit;
  }
  if (source->GetFormat() == PF_NONE) return false;

  if (source->OpenPixels() != 0) return false;
  const PixelBuffer& pixels = source->GetPixelBuffer();
  const int bytes = BytesPerPixel(source->GetFormat());
  if (!target.IsEmpty()) {
    // The target is in screen coordinates, so the offset is taken off again to find the first
    // source pixel: screen column 10 with an offset of 10 reads column 0.
    const std::uint8_t* first = pixels.Row(target.top - m_offsetY) +
                                static_cast<std::intptr_t>(target.left - m_offsetX) * bytes;
    presenter->UploadRect(ToScreenRect(target), first, pixels.pitch);
  }
  source->Unlock();
  if (sent != nullptr) *sent = ToScreenRect(target);

  if (rect == nullptr && (m_offsetX != 0 || m_offsetY != 0)) {
    // The strips of the screen the moved picture no longer covers.
    std::uint32_t clear = m_backBuffer.GetClearColorNative();
    // An 8-bit screen is filled with a palette index, looked up by the low 15 bits of the colour.
    if (m_format == PF_PAL8) clear = g_PaletteMap555[clear & 0x7FFF];
    // When the picture has moved off the screen altogether, an empty area at the top makes the
    // last strip cover everything below `top`.
    const Rect covered = target.IsEmpty() ? Rect{0, top, 0, top} : target;
    const Rect strips[] = {
        {0, top, m_width, covered.top},
        {0, covered.top, covered.left, covered.bottom},
        {covered.right, covered.top, m_width, covered.bottom},
        {0, std::max(covered.bottom, top), m_width, m_height},
    };
    // With the picture moved 10 to the right, just the left strip {0,0,10,600} has any area; the
    // other three are empty and skipped.
    for (const Rect& strip : strips) {
      if (!strip.IsEmpty()) presenter->FillRect(ToScreenRect(strip), clear);
    }
  }
  return true;
}

// --- window messages -----------------------------------------------------------

int CDisplay::CollectOwnedWindowRects(std::vector<Rect>* rects) const {
  // Takes rectangles that reach the screen and are no larger than it. The result is 0 when at
  // least one was found and 1 otherwise, which lets the caller skip the cutting.
  bool any = false;
  for (const Rect& r : m_ownedWindowsForTest) {
    if (r.right > 0 && r.bottom > 0 && r.left <= m_width && r.top <= m_height && r.Width() <= m_width &&
        r.Height() <= m_height) {
      rects->push_back(r);
      any = true;
    }
  }
  return any ? 0 : 1;
}

void CDisplay::RepaintUpdateRect(const Rect& update) {
  // The screen shows the back buffer as it is now.
  m_shown.Forget();
  // In a window the area is copied as it is; the cutting around owned windows is for full screen.
  if (!m_fullScreen) {
    CopyToScreen(&update);
    return;
  }
  const int shift = m_menuShown ? GetMenuBarHeight() : 0;
  const Rect moved = Moved(update, 0, shift);
  m_dirtyRects.Clear();
  m_dirtyRects.Add(moved.left, moved.top, moved.right, moved.bottom, 5);
  std::vector<Rect> owned;
  if (CollectOwnedWindowRects(&owned) != 0) {
    CopyToScreen(&moved);
    return;
  }
  // The client area starts at the screen's corner on this host.
  for (const Rect& r : owned) {
    m_dirtyRects.AddExclusion(r.left, r.top + shift, r.right, r.bottom + shift);
  }
  // Cuts the owned windows out of the update area, so that what PresentRects sends does not paint
  // over them.
  m_dirtyRects.Optimise();
  PresentRects(&m_dirtyRects, 0);
}

std::int32_t CDisplay::OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                                       std::int64_t /*lParam*/) {
  switch (message) {
    case os::kMsgPaint:
      // Paint messages for other windows are ignored.
      if (window != m_window) break;
      // The host repaints the whole client area.
      if (m_restorePending && !ConsumeRestorePending()) break;
      RepaintUpdateRect(Rect{0, 0, m_width, m_height});
      break;
    case os::kMsgActivateApp:
      // Just noted here; the restore itself happens in the next present or paint. Deactivation,
      // with wParam 0, does not clear a flag that is already set.
      if (wParam != 0) m_restorePending = true;
      break;
    default:
      break;
  }
  return 0;
}
