/*
 * Drives a popup whose buttons come from a page table, so input, drawing and building are shared
 * by both pages. The constructor picks the frame part, centres it, builds the buttons and opens.
 * Update turns direction keys into glides between buttons and then runs the owner's step, and
 * OnClosed advances the page that BuildButtons and Draw read.
 */
#include "deck/filter_popup.h"

#include <algorithm>
#include <array>

#include "display/image.h"

namespace {

constexpr std::string_view kFilterFrame = "deck_c/filter.txt";

struct FilterPage {
  const FilterButtonRow* rows;
  std::size_t count;
};
constexpr FilterPage kFilterPages[CFilterPopup::kPageCount] = {
    {kFilterSortButtons, std::size(kFilterSortButtons)},
    {kFilterKindButtons, std::size(kFilterKindButtons)},
};

}  // namespace

CFilterPopup::CFilterPopup(CGameMouse* pointer, int x, int y)
    : CDeckDialog(pointer, kFilterFrame, kFilterPopupSortKey, kMaxButtons) {
  SetFramePart(m_page);
  CentreOn(x, y);
  BuildButtons();
  Open();
  GlideToButton(0);
}

void CFilterPopup::BuildButtons() {
  // A page below 0 would index before the table, so -1 uses the buttons of page 0.
  const FilterPage& page = kFilterPages[std::clamp(m_page, 0, kPageCount - 1)];
  std::array<std::string_view, kMaxButtons> layouts{};
  std::array<Point, kMaxButtons> offsets{};
  for (std::size_t i = 0; i < page.count; ++i) {
    layouts[i] = page.rows[i].layout;
    offsets[i] = page.rows[i].offset;
  }
  CDeckDialog::BuildButtons(layouts.data(), offsets.data(), page.count, kFilterButtonSortKey);
  // The popup draws its buttons opaque over its frame.
  for (std::size_t i = 0; i < page.count; ++i) m_buttons[i]->SetDrawMode(BUTTON_DRAW_OPAQUE);
  m_answers[0] = -1;
}

void CFilterPopup::Update() {
  GetPosition(&m_x, &m_y);
  UpdateOpenInput();
  if (PopupActionPressed(kPopupActionDown) || PopupActionPressed(kPopupActionRight)) GlideToNextChild();
  if (PopupActionPressed(kPopupActionUp) || PopupActionPressed(kPopupActionLeft)) GlideToPrevChild();
  CPopup::Update();
  if (m_filterStep) m_filterStep(*this);
}

void CFilterPopup::Draw(CImage* target) {
  // OnClosed stops the page at 2, one past the table, and a popup in that state draws nothing.
  if (m_page >= kPageCount) return;
  CImage* frame = FrameImage();
  if (frame != nullptr) frame->SetColorKeyRgb(0, 255, 11);
  DrawFrameAndButtons(target, frame);
}

void CFilterPopup::OnClosed() {
  m_page = std::min(m_page + 1, kPageCount);
  if (m_page <= 0) {
    SetFramePart(m_page);
    BuildButtons();
    Open();
  }
}
