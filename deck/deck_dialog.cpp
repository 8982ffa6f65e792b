/*
 * Builds, reads and draws the picture buttons that the deck popups share. While the popup is open,
 * UpdateOpenInput moves the buttons along with the popup, polls them, stores the answer under the
 * current page and starts the close; OnClosed later advances the page and ends the task. The loops
 * run to m_active, because fewer buttons may be set up than were made.
 */
#include "deck/deck_dialog.h"

#include <algorithm>

#include "display/image.h"
#include "shell/cursor/cursor_layer.h"
#include "shell/input/game_input.h"
#include "shell/sound/sound_requests.h"

bool PopupActionPressed(int action) { return g_Input != nullptr && g_Input->IsPressed(action); }
bool PopupActionHeld(int action) { return g_Input != nullptr && g_Input->IsHeld(action); }

bool PopupCancelPressed() {
  return PopupActionPressed(kPopupActionCancel) || (g_Mouse != nullptr && g_Mouse->RightPressed());
}

CDeckDialog::CDeckDialog(CGameMouse* pointer, std::string_view frameLayout, std::int32_t sortKey,
                         std::size_t buttons)
    : CDeckDialog(pointer, sortKey, buttons) {
  m_images.LoadFromDataFolder(frameLayout);
}

CDeckDialog::CDeckDialog(CGameMouse* pointer, std::int32_t sortKey, std::size_t buttons) : CPopup(pointer) {
  for (std::size_t i = 0; i < buttons; ++i) m_buttons.push_back(std::make_unique<CButton>());
  m_offsets.assign(buttons, Point{0, 0});
  SetSortKey(sortKey);
}

// The child list points at buttons that m_buttons owns, and members are destroyed before the base
// class, so the list is emptied first.
CDeckDialog::~CDeckDialog() { ClearChildren(); }

void CDeckDialog::OnClosed() {
  // The page stops at 1, so the answer given on page 0 stays readable after closing.
  m_page = std::min(m_page + 1, 1);
  SetAlive(false);
}

void CDeckDialog::CentreOn(int x, int y) {
  int w = 0, h = 0;
  // Without a frame picture the size stays 0 and the popup's corner lands on the point itself.
  if (CImage* frame = FrameImage()) frame->GetSize(&w, &h);
  SetPosition(x - w / 2, y - h / 2);
}

void CDeckDialog::BuildButtons(const std::string_view* layouts, const Point* offsets, std::size_t count,
                               std::int32_t buttonSortKey) {
  ClearChildren();
  m_active = std::min(count, m_buttons.size());
  for (std::size_t i = 0; i < m_active; ++i) {
    CButton& button = *m_buttons[i];
    button.Setup(layouts[i], CLinkedPtr<CGameMouse>(m_pointer, false));
    if (offsets != nullptr) {
      m_offsets[i] = offsets[i];
    } else {
      // x and y share one number: 120045 gives x = 120 and y = 45, so y has to stay below 1000.
      const std::int32_t packed = button.GetImageTable().GetValue(0);
      m_offsets[i] = Point{packed / 1000, packed % 1000};
    }
    button.SetPosition(m_x + m_offsets[i].x, m_y + m_offsets[i].y);
    button.SetSortKey(buttonSortKey);
    // A button whose layout is missing stays disabled.
    if (button.PartImage(BUTTON_PART_HOVER) != nullptr) button.SetEnabled(true);
    button.SetAlive(false);
    AddChild(&button);
  }
}

void CDeckDialog::GlideToButton(std::size_t index) {
  if (index >= m_active || g_CursorLayer == nullptr) return;
  int x = 0, y = 0;
  m_buttons[index]->GetCentre(&x, &y);
  g_CursorLayer->GlideTo(x, y);
}

void CDeckDialog::GlideBack() {
  if (g_CursorLayer == nullptr) return;
  int x = 0, y = 0;
  GetReturnPoint(&x, &y);
  g_CursorLayer->GlideTo(x, y);
}

int CDeckDialog::UpdateOpenInput() {
  if (m_state != POPUP_OPEN) return -1;
  if (PopupCancelPressed()) {
    PlaySound(kPopupCancelSound);
    if (!IsJustCreated() && !IsBusy()) {
      CloseAfterCancel();
      GlideBack();
      return -1;
    }
  }
  for (std::size_t i = 0; i < m_active; ++i) {
    m_buttons[i]->SetPosition(m_x + m_offsets[i].x, m_y + m_offsets[i].y);
    m_buttons[i]->Update();
  }
  // Clicks are read only after the whole set has been updated. If two buttons report a click, the
  // lower index wins.
  for (std::size_t i = 0; i < m_active; ++i) {
    if (!m_buttons[i]->IsClicked()) continue;
    m_answers[m_page & 1] = static_cast<std::int32_t>(i);
    CloseAfterChoice();
    GlideBack();
    PlaySound(kPopupDecideSound);
    return static_cast<int>(i);
  }
  return -1;
}

void CDeckDialog::DrawFrameAndButtons(CImage* target, CImage* frame) {
  if (target == nullptr || frame == nullptr) return;
  PopupGeometry g;
  if (!GetOpenCloseGeometry(&g)) return;
  switch (m_state) {
    case POPUP_OPENING:
    case POPUP_CLOSING_CHOICE:
    case POPUP_CLOSING_CANCEL:
      target->BltAlphaKeyed(frame, m_x + g.offset.x, m_y + g.offset.y, g.alpha, &g.source, &g.size);
      return;
    case POPUP_OPEN: {
      int x = 0, y = 0;
      GetPosition(&x, &y);
      target->BltKeyed(frame, x, y);
      for (std::size_t i = 0; i < m_active; ++i) m_buttons[i]->Draw(target);
      return;
    }
    default: return;
  }
}
