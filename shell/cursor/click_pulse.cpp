/*
 * One counter drives the whole pulse: each update advances it, and each draw derives both size and
 * opacity from it.
 */
#include "shell/cursor/click_pulse.h"

#include "blit/polygon/cos_table.h"
#include "display/table_picture.h"

CImageTableBase* g_ClickPulseImages = nullptr;

CClickPulseEffect::CClickPulseEffect(int x, int y) : CTask(TASK_GROUP_POINTER), m_x(x), m_y(y) {
  SetSortKey(kSortKey);
  BuildCosTable();
}

void CClickPulseEffect::Update() {
  m_counter += kCounterStep;
  if (m_counter >= kCounterEnd) Kill();
}

void CClickPulseEffect::Draw(CImage* target) {
  if (target == nullptr || g_ClickPulseImages == nullptr) return;
  CImage* picture = TablePicture(*g_ClickPulseImages, 0);
  if (picture == nullptr) return;
  int w = 0, h = 0;
  picture->GetSize(&w, &h);
  const Size size{m_counter * w / kCounterEnd, m_counter * h / kCounterEnd};
  if (size.width <= 0 || size.height <= 0) return;
  const std::int32_t c = CosOfAngle(m_counter / 2);
  // A full cosine of 65536 would give 256, one above the cap; halfway, at counter 128, the angle
  // is 64 and the opacity about 181.
  const int opacity = c >= 65536 ? 255 : c / 256;
  target->BltSrcAlphaOpacity(picture, m_x - size.width / 2, m_y - size.height / 2, opacity, nullptr, &size);
}
