/*
 * Turns the pointer, the mouse buttons and the decide key into the hovered, armed and clicked
 * flags, and draws the picture those flags select. Setup comes first, because the size and opaque
 * pixels of the hover picture decide what counts as over the button. Update then refreshes the
 * flags once a frame, and Draw only reads them.
 */
#include "shell/widgets/button.h"

#include "display/image.h"
#include "display/table_picture.h"
#include "shell/input/game_input.h"

CButton::CButton() : CTask(TASK_GROUP_SCREEN) {}

int CButton::Setup(std::string_view layoutName, const CLinkedPtr<CGameMouse>& device) {
  const int result = m_images.LoadFromDataFolder(layoutName);
  m_enabled = result == kTableOk && m_images.GetCount() > 0;
  // One number packs both coordinates: 100200 gives x = 100 and y = 200, so y has to stay below
  // 1000.
  const std::int32_t packed = m_images.GetValue(0);
  SetPosition(packed / 1000, packed % 1000);
  SetPointerDevice(device);
  return m_enabled ? 0 : 1;
}

CImage* CButton::PartImage(int part) { return TablePicture(m_images, part); }

void CButton::GetSize(int* w, int* h) {
  *w = *h = 0;
  if (CImage* image = PartImage(BUTTON_PART_HOVER)) image->GetSize(w, h);
}

void CButton::GetCentre(int* x, int* y) {
  int w = 0, h = 0;
  GetSize(&w, &h);
  *x = m_x + w / 2;
  *y = m_y + h / 2;
}

bool CButton::GetLoadedCentre(int* x, int* y) {
  int w = 0, h = 0;
  GetSize(&w, &h);
  if (w <= 0 || h <= 0) return false;
  GetCentre(x, y);
  return true;
}

bool CButton::HitTest(int x, int y) {
  int w = 0, h = 0;
  GetSize(&w, &h);
  m_hovered = m_x < x && x < m_x + w && m_y < y && y < m_y + h;
  return m_hovered;
}

void CButton::Update() {
  if (!m_enabled) {
    m_clicked = m_clickedThisFrame = false;
    return;
  }
  CGameMouse* mouse = m_pointer.Get();
  int px = 0, py = 0;
  if (mouse != nullptr) mouse->GetPosition(&px, &py);
  // HitTest is called first so that the hovered flag is refreshed even without a mouse. A hit
  // needs a size above 0 x 0, so the hover picture exists when its alpha is read below.
  bool over = HitTest(px, py) && mouse != nullptr;
  if (over) over = PartImage(BUTTON_PART_HOVER)->GetAlpha(px - m_x, py - m_y) != 0;

  bool leftPressed = false, rightPressed = false, leftReleased = false, rightReleased = false;
  if (mouse != nullptr) {
    mouse->GetPressed(&leftPressed, &rightPressed);
    mouse->GetReleased(&leftReleased, &rightReleased);
  }
  const bool press = (m_acceptsLeft && leftPressed) || (m_acceptsRight && rightPressed);
  m_releasedEdge = (m_acceptsLeft && leftReleased) || (m_acceptsRight && rightReleased);
  m_clickedThisFrame = false;

  if (press && over) {
    m_armed = true;
    // Hides the press from buttons updated later in this frame, so overlapping buttons do not both
    // arm.
    mouse->Lock();
  }
  // Leaving the opaque pixels disarms; coming back with the button still held does not arm again,
  // as that takes a new press.
  if (!over) {
    m_armed = false;
  } else if ((m_releasedEdge && m_armed) || (g_Input != nullptr && g_Input->IsPressed(kActionDecide))) {
    m_clickedThisFrame = true;
    m_armed = false;
  }
  m_clicked = m_clickedThisFrame;
}

void CButton::Draw(CImage* target) {
  if (!m_enabled || target == nullptr) return;
  int part = -1;
  if (m_hovered) {
    part = m_armed ? BUTTON_PART_PRESSED : BUTTON_PART_HOVER;
  } else if (m_highlighted) {
    part = BUTTON_PART_HIGHLIGHT;
  }
  if (part < 0) return;
  CImage* image = PartImage(part);
  if (image == nullptr) return;
  const int x = m_x + m_offsetX, y = m_y + m_offsetY;
  if (m_drawMode == BUTTON_DRAW_KEYED) {
    target->BltKeyed(image, x, y);
  } else if (m_drawMode == BUTTON_DRAW_OPAQUE) {
    target->Blt(image, x, y);
  }
}
