/*
 * Draws numbers and icons from equal cells of one font table that the labels share and count
 * references to. Outside button mode, SetText and SetDigit copy cells into the label's own
 * surface, and Draw puts that surface on the screen, rendering it again if its pixels were lost.
 * In button mode SetDigit only stores the cell, Draw takes it straight from the font, and Update
 * follows the mouse. SetFontImage must come before either setter, because it fixes the cell size
 * they cut by.
 */
#include "deck/number_label.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "display/image.h"
#include "display/table_picture.h"

namespace {

// The number font and the count of living labels that share it.
std::unique_ptr<CLocalizedImageTable> g_numberFont;
int g_livingLabels = 0;

constexpr int kStripCells = 11;

}  // namespace

// The pointer is borrowed: it dies with the last label, so it must not be kept beyond that.
CImageTable* NumberFontTable() { return g_numberFont.get(); }

void LoadNumberFont(CNumberLabel& label, std::string_view layoutName) {
  // Only the given label is measured again. Others keep their cell size and rendered picture until
  // they are set anew.
  if (g_numberFont != nullptr) g_numberFont->LoadFromDataFolder(layoutName);
  label.SetFontImage(0, 0);
}

CNumberLabel::CNumberLabel() : CTask(TASK_GROUP_SCREEN), m_pointer(GetMouse()) {
  // The table starts empty, so it needs LoadNumberFont again whenever all labels have gone and a
  // new one appears.
  if (g_livingLabels++ == 0) g_numberFont = std::make_unique<CLocalizedImageTable>();
}

CNumberLabel::~CNumberLabel() {
  if (--g_livingLabels == 0) g_numberFont.reset();
}

CImage* CNumberLabel::FontPicture() const {
  return g_numberFont != nullptr ? TablePicture(*g_numberFont, m_fontImage) : nullptr;
}

void CNumberLabel::SetFontImage(int image, int cellWidth) {
  m_fontImage = image;
  // A missing picture leaves the height 0, which CellInside refuses. The picture on the surface
  // stays as it is until the next render.
  int w = 0, h = 0;
  if (CImage* picture = FontPicture()) picture->GetSize(&w, &h);
  m_cellHeight = h;
  m_cellWidth = cellWidth != 0 ? cellWidth : w / kStripCells;
}

Rect CNumberLabel::GetCellRect(int index) const {
  if (index == -1) index = kNumberBlankCell;
  return Rect{index * m_cellWidth, 0, (index + 1) * m_cellWidth, m_cellHeight};
}

bool CNumberLabel::CellInside(int index, Rect* cell) const {
  CImage* picture = FontPicture();
  if (picture == nullptr || m_cellWidth <= 0 || m_cellHeight <= 0) return false;
  int w = 0, h = 0;
  picture->GetSize(&w, &h);
  *cell = GetCellRect(index);
  // Icon strips may hold fewer than eleven cells. In a strip 48 wide with cells of 16, index 3
  // would end at 64 and is refused.
  return cell->left >= 0 && cell->right <= w && cell->bottom <= h;
}

void CNumberLabel::SetText(const char* format, int value) {
  if (value == m_value || format == nullptr || format[0] == '\0') return;
  m_value = value;
  m_textFormat = format;
  m_rendered = Rendered::kText;
  RenderText();
}

void CNumberLabel::RenderText() {
  // Longer text is cut to 63 characters and the end mark.
  char text[64] = {};
  std::snprintf(text, sizeof text, m_textFormat.c_str(), m_value);
  const std::string shown(text);
  // Cleared first, so every early return below leaves Draw with nothing to show.
  m_hasPicture = false;
  CImage* picture = FontPicture();
  if (picture == nullptr || shown.empty() || m_cellWidth <= 0 || m_cellHeight <= 0) {
    m_surface.Release();
    return;
  }
  // A cell the strip does not hold leaves the whole label blank: drawing part
  // of a number would show a wrong one.
  std::vector<Rect> cells;
  for (const char c : shown) {
    const int index = c >= '0' && c <= '9' ? c - '0' : c == ' ' ? kNumberBlankCell : 0;
    Rect cell;
    if (!CellInside(index, &cell)) {
      m_surface.Release();
      return;
    }
    cells.push_back(cell);
  }
  if (m_surface.Create(static_cast<int>(cells.size()) * m_cellWidth, m_cellHeight, false) != 0) return;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    m_surface.Blt(picture, static_cast<int>(i) * m_cellWidth, 0, &cells[i]);
  }
  // The key is read from the finished picture's first pixel, so this must follow the copying, and
  // the top left pixel of a cell has to be background.
  m_surface.SetColorKeyAt(0, 0);
  m_hasPicture = true;
}

void CNumberLabel::SetDigit(int index) {
  if (m_buttonMode) {
    m_value = index;
    return;
  }
  // The image counts as well as the index, so the same number in another icon strip is rendered. A
  // new cell width alone is not noticed.
  if (index == m_value && m_fontImage == m_lastImage) return;
  m_lastImage = m_fontImage;
  m_value = index;
  m_rendered = Rendered::kDigit;
  RenderDigit();
}

void CNumberLabel::RenderDigit() {
  m_hasPicture = false;
  Rect cell;
  if (!CellInside(m_value, &cell) || m_surface.Create(m_cellWidth, m_cellHeight, false) != 0) {
    m_surface.Release();
    return;
  }
  m_surface.Blt(FontPicture(), 0, 0, &cell);
  m_surface.SetColorKeyAt(0, 0);
  m_hasPicture = true;
}

void CNumberLabel::RenderAgainIfLost() {
  // A mode change rebuilt the picture without its pixels: the value is the
  // same, so the cells are copied again.
  if (!m_surface.TakeLostPixels()) return;
  if (m_rendered == Rendered::kText) RenderText();
  else if (m_rendered == Rendered::kDigit) RenderDigit();
}

CSurface& CNumberLabel::GetSurface() {
  RenderAgainIfLost();
  return m_surface;
}

void CNumberLabel::Update() {
  if (!m_buttonMode || !m_clicksEnabled) return;
  int px = 0, py = 0;
  if (m_pointer != nullptr) m_pointer->GetPosition(&px, &py);
  bool over = false;
  // The comparisons are strict: a label at x 100 with cells 20 wide takes 101 to 119. This flag
  // covers the whole rectangle, while a press also needs an opaque pixel of the cell.
  m_hovered = m_pointer != nullptr && m_x < px && px < m_x + m_cellWidth && m_y < py && py < m_y + m_cellHeight;
  if (m_hovered) {
    Rect cell;
    if (CellInside(m_value, &cell)) over = FontPicture()->GetAlpha(cell.left + px - m_x, py - m_y) != 0;
  }
  bool leftPressed = false, rightPressed = false, leftReleased = false, rightReleased = false;
  if (m_pointer != nullptr) {
    m_pointer->GetPressed(&leftPressed, &rightPressed);
    m_pointer->GetReleased(&leftReleased, &rightReleased);
  }
  // The left button alone presses a label.
  const bool pressedNow = leftPressed;
  const bool releasedNow = leftReleased;
  m_released = releasedNow;
  m_clicked = false;
  // A press off the label stores false, so dragging onto it and releasing there makes no click.
  // Leaving the label while pressed also cancels for good, since only a new press sets the flag.
  if (pressedNow) m_pressed = over;
  if (over) {
    if (releasedNow && m_pressed) {
      m_clicked = true;
      m_pressed = false;
    }
  } else {
    m_pressed = false;
  }
}

void CNumberLabel::DrawPicture(CImage* target, CImage* source, int x, int y, const Rect* sourceRect,
                               const Size* size) {
  target->BltKeyed(source, x, y, sourceRect, size);
}

void CNumberLabel::Draw(CImage* target) {
  if (target == nullptr) return;
  if (m_buttonMode) {
    // The pressed look is another cell of the same strip: value 2 with step 3 shows cell 5 while
    // held.
    const int index = m_value + (m_pressed ? m_pressedCellStep : 0);
    Rect cell;
    if (CellInside(index, &cell)) DrawPicture(target, FontPicture(), m_x, m_y, &cell, nullptr);
    return;
  }
  RenderAgainIfLost();
  if (!m_hasPicture) return;
  if (m_scaled) {
    int w = 0, h = 0;
    m_surface.GetSize(&w, &h);
    // The place passed on is the unscaled picture's centre plus the offset. An offset of minus
    // half the scaled size therefore centres the result: a 20 wide label at 100, scaled to 10 with
    // offset -5, starts at 105.
    DrawPicture(target, &m_surface, m_x + m_scaledOffset.x + w / 2, m_y + m_scaledOffset.y + h / 2, nullptr,
                &m_scaledSize);
    return;
  }
  DrawPicture(target, &m_surface, m_x, m_y, nullptr, nullptr);
}
