/*
 * Creates the hidden host window and switches modes on it; the pixel format travels through the
 * host's desktop format, because the inherited SetMode takes only a bit depth.
 */
#include "display/headless_display.h"

namespace display_detail {

HeadlessWindow::HeadlessWindow() {
  os::WindowDesc desc;
  desc.caption = "headless";
  desc.visible = false;
  host.Create(desc);
}

}  // namespace display_detail

CHeadlessDisplay::CHeadlessDisplay() : CDisplay(&host) {}

int CHeadlessDisplay::SetMode(int w, int h, std::int32_t format) {
  if (!IsDisplayFormat(format) || w <= 0 || h <= 0) return 1;
  host.SetDesktopFormat(ScreenLayoutOf(format));
  ReleaseMode();
  const int set = SetMode(w, h, false, BytesPerPixel(format) * 8);
  // FinishModeChange stands first so that it runs even when setting the mode failed; the other way
  // round, && would skip it.
  return FinishModeChange() == 0 && set == 0 ? 0 : 2;
}
