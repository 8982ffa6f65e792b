#include "display/display.h"

#include <algorithm>
#include <array>

#include "blit/core/blend_tables.h"
#include "blit/core/palette_map.h"
#include "platform/app/frame_timer.h"
#include "platform/os/clock.h"

namespace {

bool g_EmulationOnly = true;

constexpr std::uint32_t kModeSwitchWaitMs = 500;

}  // namespace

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
        palette[i++] = {static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                        static_cast<std::uint8_t>(b * 51)};
      }
    }
  }
  for (int k = 0; i < 256; ++i, ++k) {
    const auto v = static_cast<std::uint8_t>(6 + k * 249 / 39);
    palette[i] = {v, v, v};
  }
  return palette;
}

os::ScreenRect ToScreenRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

Rect Intersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

Rect Moved(const Rect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

}  // namespace

void CDisplay::SetDirectDrawEmulationOnly(bool emulationOnly) { g_EmulationOnly = emulationOnly; }

CDisplay::CDisplay(os::HostWindow* window)
    : m_directDraw(window ? window : GetAppHwnd(), g_EmulationOnly),
      m_window(window ? window : GetAppHwnd()),
      m_tableImages([]() -> CTableImage* { return new CSurface; }) {
  m_backBuffer.SetKeepContents(true);
  m_primary.SetSystemMemory(false);
  SetThreadDisplay(this);
  AddWindowListener(this);
  BuildBlendTables();
  AcquireTimerPeriod();
}

CDisplay::~CDisplay() {
  ReleaseTimerPeriod();
  RemoveWindowListener(this);
  ClearThreadDisplay(this);
}

CWindow* CDisplay::AppWindow() const {
  CApplication* app = GetThreadApp();
  return app && m_window && app->window().handle() == m_window ? &app->window() : nullptr;
}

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
  m_modeReallyChanged = m_modeReallyChanged || fullscreen != m_fullScreen || m_fullScreen;
  m_fullScreen = fullscreen;
  m_format = format;
  if (m_primary.CreatePrimary(w, h) != 0) return 1;
  if (m_backBuffer.CreateBackBuffer(m_primary) != 0) return 1;
  if (format == PF_PAL8 && m_eightBit.CreateEx(w, h, false, true) != 0) return 1;
  if (CWindow* window = AppWindow()) {
    SetFullScreenFlag(fullscreen);
    window->ApplyScreenMode();
  }
  m_modePending = false;
  m_width = w;
  m_height = h;
  m_bpp = bpp;
  return 0;
}

int CDisplay::FinishModeChange() {
  if (!HasDirectDraw() || m_modePending) return 1;
  if (m_modeReallyChanged) os::Sleep(kModeSwitchWaitMs);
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
  if (m_format == PF_PAL8) {
    const auto palette = EightBitPalette();
    BuildPaletteMap(palette);
  }
  return 0;
}

void CDisplay::RestoreIfLost() {
  if (m_primary.IsLost()) ApplyMode(m_fullScreen);
}

// --- presenting --------------------------------------------------------------

bool CDisplay::ConsumeRestorePending() {
  if (CApplication* app = AppWindow() ? GetThreadApp() : nullptr) {
    if (app->Pump() == 0) return false;
  }
  RestoreIfLost();
  m_restorePending = false;
  return true;
}

void CDisplay::Present(const Rect* rect, bool runHooks) {
  m_menuShown = false;
  if (IsAppInactive()) return;
  if (m_restorePending) {
    ConsumeRestorePending();
    return;
  }
  if (m_primary.GetFormat() == PF_NONE) return;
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
  if (m_brightness != 256) m_backBuffer.Fade(m_brightness);
  UpdateMenuBar();
  CopyToScreen(rect);
}

void CDisplay::PresentRects(CDirtyRectList* list, int /*flag*/) {
  if (list == nullptr || IsAppInactive()) return;
  if (m_restorePending) {
    ConsumeRestorePending();
    return;
  }
  if (m_primary.GetFormat() == PF_NONE) return;
  UpdateMenuBar();
  bool sent = false;
  for (const Rect& rect : list->Rects()) sent = SendToScreen(&rect) || sent;
  if (sent) m_directDraw.Get()->ShowScreen();
}

void CDisplay::UpdateMenuBar() {
  // The host window has no menu bar to draw over the picture.
  m_menuShown = false;
}

void CDisplay::CopyToScreen(const Rect* rect) {
  if (SendToScreen(rect)) m_directDraw.Get()->ShowScreen();
}

bool CDisplay::SendToScreen(const Rect* rect) {
  const int top = m_menuShown ? GetMenuBarHeight() : 0;
  os::HostWindow* presenter = m_directDraw.Get();
  if (presenter == nullptr || m_primary.GetFormat() == PF_NONE) return false;
  CSurface* source = &m_backBuffer;
  if (m_format == PF_PAL8) {
    m_eightBit.Blt(&m_backBuffer, 0, 0);
    source = &m_eightBit;
  }
  if (source->GetFormat() == PF_NONE) return false;
  if (rect && rect->left == 0 && rect->top == 0 && rect->right == 0 && rect->bottom == 0) return false;

  int sourceW = 0, sourceH = 0;
  source->GetSize(&sourceW, &sourceH);
  const Rect screen{0, top, m_width, m_height};
  const Rect sourceBounds{0, 0, sourceW, sourceH};
  // Every rectangle is cut to the screen and to the back buffer before
  // anything is copied.
  const Rect wanted = rect ? *rect : Rect{0, 0, m_width, m_height};
  const Rect target = Intersect(Moved(Intersect(wanted, sourceBounds), m_offsetX, m_offsetY), screen);

  if (source->Lock() != 0) return false;
  const PixelBuffer& pixels = source->GetPixelBuffer();
  const int bytes = BytesPerPixel(source->GetFormat());
  if (!target.IsEmpty()) {
    const std::uint8_t* first = pixels.Row(target.top - m_offsetY) +
                                static_cast<std::intptr_t>(target.left - m_offsetX) * bytes;
    presenter->UploadRect(ToScreenRect(target), first, pixels.pitch);
  }
  source->Unlock();

  if (rect == nullptr && (m_offsetX != 0 || m_offsetY != 0)) {
    // The strips of the screen the moved picture no longer covers.
    std::uint32_t clear = m_backBuffer.GetClearColorNative();
    if (m_format == PF_PAL8) clear = g_PaletteMap555[clear & 0x7FFF];
    const Rect covered = target.IsEmpty() ? Rect{0, top, 0, top} : target;
    const Rect strips[] = {
        {0, top, m_width, covered.top},
        {0, covered.top, covered.left, covered.bottom},
        {covered.right, covered.top, m_width, covered.bottom},
        {0, std::max(covered.bottom, top), m_width, m_height},
    };
    for (const Rect& strip : strips) {
      if (!strip.IsEmpty()) presenter->FillRect(ToScreenRect(strip), clear);
    }
  }
  return true;
}

// --- window messages -----------------------------------------------------------

int CDisplay::CollectOwnedWindowRects(std::vector<Rect>* rects) const {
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
  m_dirtyRects.Optimise();
  PresentRects(&m_dirtyRects, 0);
}

std::int32_t CDisplay::OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                                       std::int64_t /*lParam*/) {
  switch (message) {
    case os::kMsgPaint:
      if (window != m_window) break;
      // The host repaints the whole client area.
      if (m_restorePending && !ConsumeRestorePending()) break;
      RepaintUpdateRect(Rect{0, 0, m_width, m_height});
      break;
    case os::kMsgActivateApp:
      if (wParam != 0) m_restorePending = true;
      break;
    default:
      break;
  }
  return 0;
}
