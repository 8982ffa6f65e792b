/*
 * Moves a popup on by one frame in Update, which handles the drag, the animation counter with its
 * state, and the double click, in that order. DrawFrame later turns the same counter and state
 * into size, offset and alpha through GetOpenCloseGeometry. Starting an animation sets the counter
 * to 0, and the state settles one update after the counter has reached its end. During a drag m_x
 * and m_y keep the old place until the button is released, so the current place has to be read
 * through GetPosition.
 */
#include "shell/widgets/popup.h"

#include <algorithm>

#include "blit/polygon/cos_table.h"
#include "display/image.h"
#include "display/table_picture.h"
#include "shell/cursor/cursor_layer.h"
#include "shell/widgets/button.h"

CPopup::CPopup(CGameMouse* pointer) : CTask(TASK_GROUP_SCREEN), m_pointer(pointer) {
  BuildCosTable();
  if (m_pointer != nullptr) m_pointer->GetPosition(&m_returnX, &m_returnY);
  // Starting from the same point keeps the first Update from taking the pointer's place for a
  // move; without a pointer both sides stay 0.
  m_lastX = m_returnX;
  m_lastY = m_returnY;
}

CPopup::~CPopup() {
  m_children.clear();
  m_images.UnloadByLevel(kAllLevels);
}

bool CPopup::IsBusy() const {
  return m_state == POPUP_OPENING || m_state == POPUP_CLOSING_CHOICE || m_state == POPUP_CLOSING_CANCEL;
}

CImage* CPopup::FrameImage() { return TablePicture(m_images, m_framePart); }

void CPopup::GetPosition(int* x, int* y) const {
  if (m_dragging && m_pointer != nullptr) {
    int px = 0, py = 0;
    m_pointer->GetPosition(&px, &py);
    *x = px + m_dragOffsetX;
    *y = py + m_dragOffsetY;
    return;
  }
  *x = m_x;
  *y = m_y;
}

void CPopup::GetCentre(int* x, int* y) {
  GetPosition(x, y);
  if (CImage* image = TablePicture(m_images, 0)) {
    int w = 0, h = 0;
    image->GetSize(&w, &h);
    *x += w / 2;
    *y += h / 2;
  }
}

bool CPopup::HitTest() {
  CImage* frame = FrameImage();
  if (frame == nullptr || m_pointer == nullptr) return false;
  int w = 0, h = 0, x = 0, y = 0, px = 0, py = 0;
  frame->GetSize(&w, &h);
  GetPosition(&x, &y);
  m_pointer->GetPosition(&px, &py);
  return x < px && px < x + w && y < py && py < y + h;
}

void CPopup::Update() {
  int px = 0, py = 0;
  if (m_pointer != nullptr) m_pointer->GetPosition(&px, &py);

  if (m_pointer != nullptr) {
    // The offset is position minus pointer, so the frame keeps its place under the pointer instead
    // of jumping to it.
    if (HitTest() && m_pointer->LeftPressed()) {
      m_dragOffsetX = m_x - px;
      m_dragOffsetY = m_y - py;
      m_dragging = true;
    } else if (m_dragging && m_pointer->LeftReleased()) {
      m_x = px + m_dragOffsetX;
      m_y = py + m_dragOffsetY;
      m_dragging = false;
    }
  }

  // Steps of 12 pass 128 without meeting it: 120, then 132 on the eleventh update. The twelfth
  // takes the branches below.
  if (m_counter < kCounterEnd) {
    m_counter += kCounterStep;
  } else if (m_state == POPUP_OPENING) {
    // The state is set before the hook runs, so an animation started inside the hook is not
    // overwritten.
    m_state = POPUP_OPEN;
    OnOpened();
  } else if (m_state == POPUP_CLOSING_CHOICE || m_state == POPUP_CLOSING_CANCEL) {
    m_state = POPUP_CLOSED;
    OnClosed();
  }

  m_justCreated = false;
  m_doubleClick = false;

  // Counted before the press is tested, so a press 11 frames after the last reads 11. The cap
  // keeps the counter from overflowing.
  if (m_framesSincePress < 1000000) ++m_framesSincePress;
  if (m_pointer != nullptr && m_pointer->LeftPressed()) {
    m_doubleClick = m_framesSincePress < kDoubleClickFrames;
    m_framesSincePress = 0;
  }
  // A move makes the count too high for the next press to be a double click, even if it comes in
  // the frame of the first press.
  if (px != m_lastX || py != m_lastY) m_framesSincePress = kDoubleClickFrames;
  m_lastX = px;
  m_lastY = py;
}

void CPopup::GlideToChild(int step) {
  if (m_children.empty()) return;
  const int count = static_cast<int>(m_children.size());
  int target = 0;
  for (int i = 0; i < count; ++i) {
    if (m_children[i] != nullptr && m_children[i]->IsHovered()) {
      // The remainder of a negative number is negative in C++, hence the added count: from child 0
      // of 3, step -1 gives -1, then 2.
      target = ((i + step) % count + count) % count;
      break;
    }
  }
  CButton* child = m_children[target];
  if (child == nullptr || g_CursorLayer == nullptr) return;
  int x = 0, y = 0;
  child->GetCentre(&x, &y);
  g_CursorLayer->GlideTo(x, y);
}

void CPopup::GlideToNextChild() { GlideToChild(1); }
void CPopup::GlideToPrevChild() { GlideToChild(-1); }

bool CPopup::GetOpenCloseGeometry(PopupGeometry* geometry) {
  if (m_state == POPUP_IDLE) return false;
  int w = 0, h = 0;
  if (CImage* frame = FrameImage()) frame->GetSize(&w, &h);
  geometry->source = Rect{0, 0, w, h};
  geometry->size = Size{w, h};
  geometry->offset = Point{0, 0};
  geometry->alpha = 255;

  // The counter can stand at 132, which would turn the angle past the quarter turn.
  const std::int32_t counter = std::min(m_counter, kCounterEnd);
  std::int32_t angle = 0;
  bool shrink = false;
  switch (m_state) {
    case POPUP_OPENING: angle = counter - kCounterEnd; break;
    case POPUP_CLOSING_CANCEL: angle = -counter; break;
    case POPUP_CLOSING_CHOICE:
      angle = std::min(m_counter + kCounterEnd, 2 * kCounterEnd) - kCounterEnd;
      shrink = true;
      break;
    default: return true;  // open or closed: the frame as it is
  }
  const std::int64_t c = CosOfAngle(angle);
  const std::int64_t k = 65536 - c;
  // Growth in 16.16 fixed point, a fifth of the side times (1 - cosine). Width 200 at counter 64
  // gives 11.7, cut to 11; the shift by 17 halves it for the offset, which keeps the frame
  // centred.
  const std::int64_t gx = 2 * k * w / 10;
  const std::int64_t gy = 2 * k * h / 10;
  const int sign = shrink ? -1 : 1;
  geometry->size = Size{w + sign * static_cast<std::int32_t>(gx >> 16), h + sign * static_cast<std::int32_t>(gy >> 16)};
  geometry->offset = Point{-sign * static_cast<std::int32_t>(gx >> 17), -sign * static_cast<std::int32_t>(gy >> 17)};
  // A full cosine of 65536 shifted by 8 would give 256, one more than alpha can be.
  geometry->alpha = c >= 65280 ? 255 : static_cast<int>(c >> 8);
  return true;
}

void CPopup::DrawFrame(CImage* target, CImage* frame) {
  if (target == nullptr || frame == nullptr) return;
  // Painted before the key is taken, since the key is whatever colour the top-left pixel then has.
  PrepareFrameImage(frame);
  frame->SetColorKeyAt(0, 0);
  PopupGeometry g;
  if (!GetOpenCloseGeometry(&g) || m_state == POPUP_CLOSED) return;
  int x = 0, y = 0;
  GetPosition(&x, &y);
  if (m_state == POPUP_OPEN) {
    target->BltKeyed(frame, x, y);
    return;
  }
  if (!m_threePart) {
    target->BltAlphaKeyed(frame, x + g.offset.x, y + g.offset.y, g.alpha, &g.source, &g.size);
    return;
  }
  // The frame opens sideways from its centre line, its caps riding on the
  // edges of the growing middle.
  const int width = g.source.Width(), height = g.source.Height();
  // Only alpha comes from the geometry here; the width follows the counter linearly, and the
  // clamps absorb a counter of 132.
  const int open = m_state == POPUP_OPENING ? std::min(m_counter, kCounterEnd)
                                            : std::max(0, kCounterEnd - m_counter);
  const int half = ((width - 2 * kCapWidth) * open / kCounterEnd) / 2;
  const int centre = width / 2;
  const Rect middle{centre - half, 0, centre + half, height};
  const Rect leftCap{0, 0, kCapWidth, height};
  const Rect rightCap{width - kCapWidth, 0, width, height};
  // At half 0 the middle is an empty rectangle, and the two caps meet at the centre line.
  if (half > 0) target->BltAlphaKeyed(frame, x + centre - half, y, g.alpha, &middle);
  target->BltAlphaKeyed(frame, x + centre - half - kCapWidth, y, g.alpha, &leftCap);
  target->BltAlphaKeyed(frame, x + centre + half, y, g.alpha, &rightCap);
}
