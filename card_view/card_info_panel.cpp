/*
 * Shows one card's text and, for monsters, a status line below it. SetCard only records a request;
 * the next Draw notices that it differs from the shown card, rebuilds the markup, lays it out and
 * fits the scroll bar, while later draws of the same card reveal more of the text. Update moves
 * the scroll bar, and DrawContents shifts the laid-out text by the bar's position. Positions,
 * heights and the status line all follow the shown card, not the requested one.
 */
#include "card_view/card_info_panel.h"

#include <algorithm>
#include <cstdio>

#include "display/image.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "engine/cards/card_db.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"
#include "shell/save/save_block.h"
#include "shell/widgets/list_widget.h"

namespace duel_screen {

namespace {

// The icons of the status line, shared with the declaration dialogs: entry 0
// the attribute strip, entry 1 the type strip, each entry's number its cells.
constexpr const char* kIconLayout = "duel/card/icon.txt";
constexpr int kAttributeIcons = 0;
constexpr int kTypeIcons = 1;

constexpr int kActionPageUp = 23;
constexpr int kActionPageDown = 24;

constexpr int kStatsWeight = 700;

// One cell of a strip whose entry number is its cell count, opaque at (x, y).
void DrawIconCell(CImage* target, CLocalizedImageTable& table, int entry, int cell, int x, int y) {
  CImage* strip = TablePicture(table, entry);
  const int cells = table.GetValue(entry);
  Rect source;
  // Callers pass a card value minus one, so a value of 0 arrives as -1 and draws nothing, as does
  // a value beyond the strip.
  if (cell < 0 || cell >= cells || !StripCellRect(strip, cells, cell, &source)) return;
  target->DrawOpaque(strip, x, y, &source);
}

}  // namespace

std::string MarkupColorDigits(ColorRef color) {
  // Swaps the red and blue bytes and drops the top byte, leaving at most six digits: 0x5F3E5A
  // becomes 5a3e5f.
  const std::uint32_t rgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%x", rgb);
  return digits;
}

CCardInfoPanel::CCardInfoPanel() : CTask(TASK_GROUP_SCREEN) {
  SetSortKey(kSortKey);
  m_icons.LoadFromDataFolder(kIconLayout);
  CreateMarkupState(m_state);
}

// The scroll bar is not deleted here; its owner must keep it alive while the panel still uses it.
CCardInfoPanel::~CCardInfoPanel() = default;

// Does not lay the text out again: width and scroll range are taken when BuildText next sees a new
// card, so set the area before that.
void CCardInfoPanel::SetTextArea(int left, int top, int right, int bottom) {
  m_left = left;
  m_top = top;
  m_right = right;
  m_bottom = bottom;
}

// The name, type and text colours are written into the markup and the stats colour into a rendered
// line, so new colours show only with the next card built.
void CCardInfoPanel::SetColors(ColorRef name, ColorRef type, ColorRef text, ColorRef stats) {
  m_nameColor = name;
  m_typeColor = type;
  m_textColor = text;
  m_statsColor = stats;
}

void CCardInfoPanel::Update() {
  if (m_scrollBar == nullptr) return;
  m_scrollBar->UpdateScrollBar();
  if (!m_scrollBar->IsBarEnabled()) return;
  const std::int32_t wheel = g_Mouse != nullptr ? g_Mouse->GetWheelDelta() : 0;
  const bool back = wheel > 0 || (g_Input != nullptr && g_Input->IsPressed(kActionPageUp));
  const bool forward = wheel < 0 || (g_Input != nullptr && g_Input->IsPressed(kActionPageDown));
  // Read after the bar has handled its own input, so a page step adds to that move. With both
  // directions pressed, back is applied first and then forward.
  std::int32_t position = m_scrollBar->GetScrollPos();
  const std::int32_t page = m_scrollBar->GetPageStep();
  if (back) position = std::max(position - page, m_scrollBar->GetMinimum());
  if (forward) position = std::min(position + page, m_scrollBar->GetMaximum());
  m_scrollBar->SetScrollPos(position);
}

void CCardInfoPanel::Draw(CImage* target) {
  BuildText();
  DrawBackground(target);
  DrawContents(target);
}

// Index 0 is no card (the card back): it has no status line, whatever its
// table entry says.
static bool HasStatusLine(int card) { return card > 0 && card_is_monster(static_cast<unsigned>(card)) != 0; }

// An area 200 high leaves 200 - 15 = 185 for a monster's text with the default line height of 14.
int CCardInfoPanel::AvailableHeight() const {
  const int avail = m_bottom - m_top;
  return HasStatusLine(m_shown) ? avail - (m_lineHeight + 1) : avail;
}

int CCardInfoPanel::GetTextHeight() {
  int w = 0, h = 0;
  if (m_shown >= 0) {
    if (CSurface* surface = m_textBox.GetSurface()) surface->GetSize(&w, &h);
  }
  return h;
}

void CCardInfoPanel::UpdateScrollRange() {
  if (m_scrollBar == nullptr) return;
  const int avail = AvailableHeight();
  const int th = GetTextHeight();
  const bool wasEnabled = m_scrollBar->IsBarEnabled();
  if (th <= avail) {
    m_scrollBar->SetBarEnabled(false);
  } else {
    // The range ends where the last text line meets the bottom of the area: a text 260 high in 185
    // scrolls from 0 to 75.
    m_scrollBar->SetRange(0, th - avail);
    m_scrollBar->SetScrollPos(0);
    m_scrollBar->SetBarEnabled(true);
  }
  // Only a change between on and off lets go of a held part of the bar.
  if (wasEnabled != m_scrollBar->IsBarEnabled()) m_scrollBar->ResetPressedPart();
}

void CCardInfoPanel::BuildText() {
  if (m_requested == m_shown) {
    m_textBox.Reveal(1);
    return;
  }
  const int previous = m_shown;
  // Set before anything else is built, because HasStatusLine, AvailableHeight and GetTextHeight
  // all read m_shown.
  m_shown = m_requested;
  const auto card = static_cast<unsigned>(m_shown);
  const bool japanese = IsLanguageJapanese();
  const bool monster = HasStatusLine(m_shown);
  if (monster) {
    m_stats.label.SetShadowColor(kNoColor);
    m_stats.label.SetFace(japanese ? 2 : 0);
    m_stats.label.SetFontSize(japanese ? 12 : 14);
    m_stats.label.SetWeight(kStatsWeight);
    m_stats.label.SetTextColor(m_statsColor);
    m_stats.label.SetTextF("ATK/%4d DEF/%4d", card_get_atk(card), card_get_def(card));
    m_stats.RenderPlain();
  }
  auto colorOpen = [](ColorRef color) { return "<FONT color=\"#" + MarkupColorDigits(color) + "\">"; };
  const char* name = card_get_name(card);
  const char* desc = card_get_desc(card);
  // A null name or description becomes an empty string, since appending a null pointer to a
  // std::string is undefined.
  m_text = colorOpen(m_nameColor) + "<B>" + (name != nullptr ? name : "") + "</B></FONT><BR>";
  if (monster) {
    const char* type = card_get_type_name(card_get_type(card));
    m_text += colorOpen(m_typeColor) + "[" + (type != nullptr ? type : "") + "]</FONT><BR>";
  }
  m_text += colorOpen(m_textColor) + (desc != nullptr ? desc : "") + "</FONT><HR>";

  CMarkupState& state = *m_state;
  state.SetText(m_text.c_str());
  state.face = japanese ? 3 : 1;
  state.widthLimit = m_right - m_left;
  state.SetBaseSize(kTextBaseSize);
  m_textBox.SetState(state);
  m_textBox.Layout();
  // Must follow Layout, which determines the text height measured here.
  UpdateScrollRange();

  // The previous card's large picture is released, but never entry 0, the card back.
  if (previous > 0 && CCardPictures::LargeTable() != nullptr) CCardPictures::LargeTable()->Unload(previous);
}

void CCardInfoPanel::DrawContents(CImage* target) {
  if (target == nullptr) return;
  if (m_scrollBar != nullptr) m_scrollBar->Draw(target);
  // Before the first build m_shown is -1, which as an unsigned index would be huge.
  const auto card = static_cast<unsigned>(std::max(m_shown, 0));
  if (HasStatusLine(m_shown)) {
    const int line = m_lineHeight;
    DrawStatusBack(target, m_bottom - line - 1);
    int w = 0, h = 0;
    m_stats.GetSize(&w, &h);
    // Right-aligned by the rendered width, so the line ends at m_right however wide the font makes
    // it.
    if (w > 0 && h > 0) target->BltKeyed(&m_stats, m_right - w, m_bottom - line + (IsLanguageJapanese() ? 1 : 0));
    DrawIconCell(target, m_icons, kAttributeIcons, card_get_attribute(card) - 1, m_left - 1, m_bottom - line);
    // Sixteen pixels to the right of the attribute icon.
    DrawIconCell(target, m_icons, kTypeIcons, card_get_type(card) - 1, m_left + 15, m_bottom - line);
  }
  if (m_shown <= 0) return;
  CSurface* text = m_textBox.GetSurface();
  if (text == nullptr) return;
  const int scroll = m_scrollBar != nullptr ? m_scrollBar->GetScrollPos() : 0;
  // Only top and bottom matter here: scrolled by 19 with m_top 100, the text surface starts at 81,
  // and the clip keeps it from showing above the area or over the status line.
  const Rect clip{0, m_top, 800, m_top + AvailableHeight()};
  target->DrawOpaque(text, m_left, m_top - scroll, nullptr, nullptr, &clip);
}

}  // namespace duel_screen
