/*
 * Shows one card's picture and text, with a scroll bar whose groove leans to the side. Both
 * classes work from a layout table whose values are mostly positions packed into one number. The
 * window's constructor loads its layout, sets up the bar from a second one and hands bar, colours
 * and text area to the base panel. After that Update paints a newly requested card's picture into
 * the frame picture, and drawing copies that frame to the target, so Update has to come before the
 * draw.
 */
#include "deck/list/list_detail_window.h"

#include <string>

#include "display/image.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "platform/files/table_image.h"
#include "shell/input/game_mouse.h"

namespace {

constexpr const char* kDetailLayout = "list/list_detail.txt";
constexpr const char* kBarFolder = "list/";

// The text colours (0x00BBGGRR): the name gold, the monster type red, the
// description white, the ATK/DEF line dark plum on its plate.
constexpr ColorRef kNameColor = 0x00EAFF;
constexpr ColorRef kTypeColor = 0x0000C5;
constexpr ColorRef kTextColor = 0xFFFFFF;
constexpr ColorRef kStatsColor = 0x5F3E5A;

// The y part has three digits: 120045 gives x 120 and y 45.
void Unpack(std::int32_t v, int* x, int* y) {
  *x = v / 1000;
  *y = v % 1000;
}

}  // namespace

// Three two-digit fields and a three-digit track length: 161624264 gives 16, 16, 24 and 264.
DetailBarGeometry UnpackDetailBarGeometry(std::int32_t v) {
  return DetailBarGeometry{v / 10000000, (v / 100000) % 100, (v / 1000) % 100, v % 1000};
}

// --- CDetailScrollList ---------------------------------------------------------

void CDetailScrollList::Setup(std::string_view layout) {
  m_images.LoadFromDataFolder(std::string(layout));
  // The track's table value holds the bar's geometry, not a position, which is why Draw places the
  // track without unpacking it.
  const DetailBarGeometry g = UnpackDetailBarGeometry(m_images.GetValue(kTrack));
  SetBarGeometry(g.barWidth, g.arrowLength, g.thumbLength, g.trackLength);
  SetPageStep(kPageStep);
  SetHorizontal(false);
}

// Each part has three pictures in a row: idle, pointed at, held. Held is tested first, so a part
// keeps that look while the pointer strays off it.
int CDetailScrollList::PartPicture(int first, std::int32_t part) const {
  if (m_capturedPart == part) return first + 2;
  if (m_hitPart == part) return first + 1;
  return first;
}

void CDetailScrollList::DrawPart(CImage* target, int picture, int x, int y) {
  CImage* image = TablePicture(m_images, picture);
  if (image == nullptr) return;
  int ox = 0, oy = 0;
  Unpack(m_images.GetValue(picture), &ox, &oy);
  target->DrawOpaque(image, x - ox, y - oy);
}

// For a range of 0 to 100 at position 50, with 240 pixels free, dx is 8 - (50 + 400) / 100 = 4 and
// dy is (12000 + 50) / 100 = 120. Adding half the divisor rounds to the nearest pixel, and the
// 64-bit products cannot overflow.
void CDetailScrollList::ThumbPlace(int* dx, int* dy) const {
  const std::int64_t range = static_cast<std::int64_t>(m_maximum) - m_minimum;
  // The maximum is tested by itself because dx divides by it, even where the range is not empty.
  if (m_maximum == 0 || range <= 0) {
    // An empty range has nowhere to slide: the thumb rests at the top.
    *dx = kThumbLean;
    *dy = 0;
    return;
  }
  *dx = kThumbLean - static_cast<int>((m_maximum / 2 + static_cast<std::int64_t>(kThumbLean) * m_position) / m_maximum);
  *dy = static_cast<int>((static_cast<std::int64_t>(m_trackLength - m_thumbLength) * (m_position - m_minimum) + range / 2) /
                         range);
}

int CDetailScrollList::Draw(CImage* target) {
  if (!m_enabled || target == nullptr) return 0;
  int x = 0, y = 0;
  GetPosition(&x, &y);
  if (CImage* track = TablePicture(m_images, kTrack)) target->DrawOpaque(track, x, y + m_arrowLength);
  DrawPart(target, PartPicture(kFirstArrow, SCROLL_PART_FIRST_ARROW), x, y);
  DrawPart(target, PartPicture(kLastArrow, SCROLL_PART_LAST_ARROW), x, y + m_arrowLength + m_trackLength);
  int dx = 0, dy = 0;
  ThumbPlace(&dx, &dy);
  // During a drag the thumb's height follows the pointer's offset instead of the rounded position.
  if (m_capturedPart == SCROLL_PART_THUMB) dy = m_thumbOffset;
  DrawPart(target, PartPicture(kThumb, SCROLL_PART_THUMB), x + dx, y + m_arrowLength + dy);
  return 0;
}

std::int32_t CDetailScrollList::HitTestScrollBar() {
  // Cleared first, so that each early return reports no part.
  m_hitPart = SCROLL_PART_NONE;
  CLinkedPtr<CGameMouse> pointer = GetPointerDevice();
  if (!pointer) return m_hitPart;
  int px = 0, py = 0;
  pointer->GetPosition(&px, &py);
  int x = 0, y = 0;
  GetPosition(&x, &y);
  const int rx = px - x, ry = py - y;
  int picture = kLastArrow, top = m_arrowLength + m_trackLength;
  if (ry < m_arrowLength) {
    picture = kFirstArrow;
    top = 0;
  } else if (ry < m_arrowLength + m_trackLength) {
    picture = kTrack;
    top = m_arrowLength;
  }
  CImage* image = TablePicture(m_images, picture);
  // A negative ry would otherwise pass for the first arrow. Clear pixels miss; on a solid one the
  // base class decides which part was hit.
  if (image == nullptr || ry < 0 || image->GetAlpha(rx, ry - top) == 0) return m_hitPart;
  return CListWidget::HitTestScrollBar();
}

// --- CListDetailWindow ---------------------------------------------------------

CListDetailWindow::CListDetailWindow() : CListDetailWindow(kDetailLayout, {}) {}

CListDetailWindow::CListDetailWindow(std::string_view layout, std::string_view barLayout) {
  m_images.LoadFromDataFolder(std::string(layout));
  m_images.Acquire(kFrame, -1);
  const char* barName = m_images.GetName(kBar);
  // A bar entry without a picture name falls back to the layout passed by the caller.
  const bool named = barName != nullptr && std::string_view(barName) != kEmptyPictureName;
  m_bar.Setup(named ? std::string(kBarFolder) + barName : std::string(barLayout));
  int bx = 0, by = 0;
  Unpack(m_images.GetValue(kBar), &bx, &by);
  m_bar.SetPosition(bx, by);
  SetScrollBar(&m_bar);
  SetColors(kNameColor, kTypeColor, kTextColor, kStatsColor);
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Unpack(m_images.GetValue(kTextCorner1), &x1, &y1);
  Unpack(m_images.GetValue(kTextCorner2), &x2, &y2);
  SetTextArea(x1 + 3, y1 + 1, x2 - 5, y2);
}

void CListDetailWindow::PaintPicture(int card) {
  // Noted before the checks, so a card without a picture is not tried again in every Update.
  m_painted = card;
  auto* frame = dynamic_cast<CSurface*>(TablePicture(m_images, kFrame));
  CLocalizedImageTable* pictures = duel_screen::CCardPictures::LargeTable();
  if (frame == nullptr || pictures == nullptr) return;
  CImage* picture = TablePicture(*pictures, card);
  if (picture == nullptr) return;
  frame->SetKeepContents(true);
  int x = 0, y = 0;
  Unpack(m_images.GetValue(kFrame), &x, &y);
  frame->Blt(picture, x, y);
}

void CListDetailWindow::Update() {
  CCardInfoPanel::Update();
  if (m_requested != m_painted) PaintPicture(m_requested);
}

void CListDetailWindow::DrawBackground(CImage* target) {
  if (CImage* frame = TablePicture(m_images, kFrame); frame != nullptr && target != nullptr) target->Blt(frame, 0, 0);
}

void CListDetailWindow::DrawStatusBack(CImage* target, int y) {
  CImage* plate = TablePicture(m_images, kStatsPlate);
  if (plate != nullptr && target != nullptr) target->DrawOpaque(plate, m_images.GetValue(kStatsPlate), y);
}
