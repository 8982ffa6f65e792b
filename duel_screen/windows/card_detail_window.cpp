/*
 * Draws a card's details in the duel screen's left column: the background, the large picture, the
 * status plate and the scroll bar, with the text left to the base panel. The constructor loads the
 * picture list first, since the bar takes its geometry from the strip in it, and then hands the
 * bar to the panel. Update paints a newly requested card's picture straight into the background
 * surface, so DrawBackground has only one picture to draw.
 */
#include "duel_screen/windows/card_detail_window.h"

#include "display/image.h"
#include "display/surface.h"
#include "display/table_picture.h"

namespace duel_screen {

namespace {

constexpr const char* kDetailLayout = "duel/detail/detail.txt";

// The text area and colours (0x00BBGGRR): the name white, the monster type
// dark red, the text and the figures near black on the light text well.
constexpr int kTextLeft = 8;
constexpr int kTextTop = 365;
constexpr int kTextRight = 184;
constexpr int kTextBottom = 526;
constexpr ColorRef kNameColor = 0xFFFFFF;
constexpr ColorRef kTypeColor = 0x00007F;
constexpr ColorRef kTextColor = 0x101010;

}  // namespace

void CDetailScrollBar::Init(CImage* strip) {
  m_strip = strip;
  // The strip holds the track and one arrow cell at each end: 162 pixels high gives a track of
  // 130. A missing or too short strip gives 0, never a negative length.
  const int track = strip != nullptr ? PictureSize(strip).height - 2 * kCell : 0;
  SetBarGeometry(kCell, kCell, kCell, track > 0 ? track : 0);
  SetHorizontal(false);
  SetPageStep(kPageStep);
  SetPosition(kX, kY);
}

int CDetailScrollBar::Draw(CImage* target) {
  if (target == nullptr || m_strip == nullptr) return 0;
  int x = 0, y = 0;
  GetPosition(&x, &y);
  const int height = PictureSize(m_strip).height;
  if (!m_enabled) {
    const Rect column{0, 0, kCell, height};
    return target->DrawOpaque(m_strip, x, y, &column);
  }
  const int track = m_trackLength;
  // A held arrow comes from the column at 32, a free one from the column at 16.
  auto arrowColumn = [this](std::int32_t part) { return m_pressedPart == part ? 2 * kCell : kCell; };
  const int up = arrowColumn(SCROLL_PART_FIRST_ARROW);
  const Rect upCell{up, 0, up + kCell, kCell};
  target->DrawOpaque(m_strip, x, y, &upCell);
  const int down = arrowColumn(SCROLL_PART_LAST_ARROW);
  const Rect downCell{down, track + kCell, down + kCell, track + 2 * kCell};
  target->DrawOpaque(m_strip, x, y + track + kCell, &downCell);
  const Rect thumbCell{kCell, kCell, 2 * kCell, 2 * kCell};
  target->DrawOpaque(m_strip, x, y + kCell + GetThumbOffset(), &thumbCell);
  return 0;
}

CCardDetailWindow::CCardDetailWindow() {
  m_images.LoadFromDataFolder(kDetailLayout);
  // The background keeps the painted picture: it is never unloaded.
  m_images.Acquire(kBackground, -1);
  SetTextArea(kTextLeft, kTextTop, kTextRight, kTextBottom);
  SetColors(kNameColor, kTypeColor, kTextColor, kTextColor);
  m_bar.Init(TablePicture(m_images, kScrollStrip));
  SetScrollBar(&m_bar);
}

void CCardDetailWindow::Update() {
  CCardInfoPanel::Update();
  // Without the background or the card's picture nothing is painted, and later updates try again
  // for as long as the two cards differ.
  if (m_requested == m_shown) return;
  auto* background = dynamic_cast<CSurface*>(TablePicture(m_images, kBackground));
  CLocalizedImageTable* pictures = CCardPictures::LargeTable();
  if (background == nullptr || pictures == nullptr) return;
  CImage* picture = TablePicture(*pictures, m_requested);
  if (picture == nullptr) return;
  // The painted card exists only in this surface, not in the picture's file, so the surface must
  // keep its contents.
  background->SetKeepContents(true);
  background->Blt(picture, kPictureX, kPictureY);
}

bool CCardDetailWindow::HasBackground() { return TablePicture(m_images, kBackground) != nullptr; }

void CCardDetailWindow::DrawBackground(CImage* target) {
  CImage* background = TablePicture(m_images, kBackground);
  DrawBackdrop(m_backdrop, target, background, 0, 0);
}

void CCardDetailWindow::DrawStatusBack(CImage* target, int y) {
  CImage* plate = TablePicture(m_images, kStatusBack);
  if (plate != nullptr && target != nullptr) target->DrawOpaque(plate, m_left - 1, y);
}

}  // namespace duel_screen
