/*
 * Draws a vertical scroll bar from a picture table. Setup loads the pictures and passes the arrow
 * and thumb lengths on to the bar's geometry, so it comes before any drawing. DrawAt then places
 * the thumb by its current offset and paints an arrow only while it is pressed.
 */
#include "deck/scroll_bar.h"

#include <string>

#include "display/image.h"
#include "display/table_picture.h"

CDeckScrollBar::~CDeckScrollBar() { m_images.UnloadByLevel(kAllLevels); }

void CDeckScrollBar::Setup(std::string_view layout, std::int32_t trackLength, std::int32_t pageStep) {
  m_images.LoadFromDataFolder(std::string(layout));
  // A picture missing from the table leaves its length at 0.
  int w = 0, arrow = 0, thumb = 0;
  if (CImage* image = TablePicture(m_images, kFirstArrowPressed)) image->GetSize(&w, &arrow);
  if (CImage* image = TablePicture(m_images, kThumb)) image->GetSize(&w, &thumb);
  SetBarGeometry(m_barWidth, arrow, thumb, trackLength);
  SetPageStep(pageStep);
  SetHorizontal(false);
  SetOffset(0, 0);
}

int CDeckScrollBar::Draw(CImage* target) {
  int x = 0, y = 0;
  GetPosition(&x, &y);
  DrawAt(target, x, y);
  return 0;
}

void CDeckScrollBar::DrawAt(CImage* target, int x, int y) {
  if (!m_enabled || target == nullptr) return;
  const auto draw = [&](int picture, int along) {
    if (CImage* image = TablePicture(m_images, picture)) target->BltKeyed(image, x, y + along);
  };
  // Distances run down from the bar's top: with arrows of 16 and a track of 200, the thumb starts
  // at 16 and the last arrow at 216.
  if (m_pressedPart == SCROLL_PART_FIRST_ARROW) draw(kFirstArrowPressed, 0);
  if (m_pressedPart == SCROLL_PART_LAST_ARROW) draw(kLastArrowPressed, m_trackLength + m_arrowLength);
  draw(kThumb, m_arrowLength + GetThumbOffset());
}
