#include "display/headless_display.h"

#include "blit/core/blend_tables.h"

CHeadlessDisplay::CHeadlessDisplay() {
  SetThreadDisplay(this);
  BuildBlendTables();
  m_backBuffer.SetKeepContents(true);
}

CHeadlessDisplay::~CHeadlessDisplay() { ClearThreadDisplay(this); }

void CHeadlessDisplay::GetScreenSize(int* w, int* h) const {
  *w = m_width;
  *h = m_height;
}

int CHeadlessDisplay::SetMode(int w, int h, std::int32_t format) {
  if (!IsDisplayFormat(format) || w <= 0 || h <= 0) return 1;
  m_primary.Release();
  m_format = format;
  m_width = w;
  m_height = h;
  if (m_primary.CreatePrimary(w, h) != 0 || m_backBuffer.CreateBackBuffer(m_primary) != 0) return 2;
  CSurface::RestoreAll();
  return 0;
}
