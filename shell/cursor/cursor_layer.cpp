/*
 * Draw turns the mouse state into a slot, a picture and a hot spot, while a glide moves the mouse
 * itself, so Draw needs no case for it. GlideTo records a start and a distance, and StepGlide
 * advances the stepper along them. Each glide position is computed afresh from the start, so
 * rounding errors do not add up.
 */
#include "shell/cursor/cursor_layer.h"

#include "blit/polygon/cos_table.h"
#include "display/image.h"
#include "display/table_picture.h"
#include "shell/cursor/click_pulse.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"

CCursorLayer* g_CursorLayer = nullptr;

CCursorLayer::CCursorLayer() {
  BuildCosTable();
  SetEnabled(true);
}

CCursorLayer::~CCursorLayer() {
  // The global would otherwise point into the destroyed table; one set to another table is left
  // alone.
  if (g_ClickPulseImages == &m_images) g_ClickPulseImages = nullptr;
}

int CCursorLayer::LoadImages(std::string_view layoutPath) { return m_images.Load(layoutPath); }

int CCursorLayer::SlotFor(int shapeOverride, int buttonMask) {
  // Override 13 gives slot 15; without an override, the left button alone (value 2) gives slot 3.
  return shapeOverride != 0 ? shapeOverride + 2 : (buttonMask & (kMouseRight | kMouseLeft)) + 1;
}

void CCursorLayer::SetShapeOverride(int value) {
  m_shapeOverride = value;
  m_shapeChanged = true;
}

void CCursorLayer::Draw(CImage* target) {
  // Runs ahead of the enabled and mouse checks, so pulses already started keep growing while the
  // pointer is off.
  UpdateTasks(TASK_GROUP_POINTER);
  DrawTasks(target, TASK_GROUP_POINTER);
  if (!enabled() || g_Mouse == nullptr) return;

  int x = 0, y = 0, mask = 0;
  g_Mouse->GetState(&x, &y, &mask);
  int slot = SlotFor(m_shapeOverride, mask);
  CImage* picture = TablePicture(m_images, slot);
  if (picture == nullptr && slot != kCursorSlotPlain) {
    slot = kCursorSlotPlain;
    picture = TablePicture(m_images, slot);
  }
  // Read after the fallback, so the hot spot belongs to the slot in use; 12034 means x 12, y 34.
  const std::int32_t hotSpot = m_images.GetValue(slot);
  int w = 0, h = 0;
  if (picture != nullptr) picture->GetSize(&w, &h);
  SetShape(hotSpot / 1000, hotSpot % 1000, w, h);
  m_shapeChanged = false;

  // Every press makes a pulse, also one that a widget has taken.
  bool leftPressed = false, rightPressed = false;
  g_Mouse->PollClicks(&leftPressed, &rightPressed);
  if (leftPressed) {
    g_ClickPulseImages = &m_images;
    if (m_clickFeedback) m_tasks.Add(new CClickPulseEffect(x, y));
  }

  m_drawnSlot = -1;
  if (picture == nullptr) {
    SetSystemCursorVisible(true);
    return;
  }
  int left = 0, top = 0;
  if (!PlaceCursor(x, y, &left, &top)) return;
  if (target != nullptr) target->DrawOpaque(picture, left, top);
  m_drawnSlot = slot;
}

void CCursorLayer::GlideTo(int x, int y) {
  if (!m_windowActive || g_Mouse == nullptr) return;
  int cx = 0, cy = 0;
  g_Mouse->GetPosition(&cx, &cy);
  m_startX = cx;
  m_startY = cy;
  m_distanceX = x - cx;
  m_distanceY = y - cy;
  m_stepper.Set(0, kGlideEnd, kGlideSteps);
  m_gliding = true;
}

void CCursorLayer::GlideIfKeyInput(int x, int y) {
  // The smaller idle counter marks the more recent use; a tie still glides.
  if (g_Mouse != nullptr && g_Input != nullptr && g_Mouse->GetIdleCounter() < g_Input->GetIdleCounter()) return;
  GlideTo(x, y);
}

void CCursorLayer::GlidePositionAt(std::int32_t value, int* x, int* y) const {
  // 64 bits, because a distance times a sine of up to 65536 can exceed 32 bits.
  const std::int64_t c = SinOfAngle(value);
  *x = m_startX + static_cast<int>((m_distanceX * c) >> 16);
  *y = m_startY + static_cast<int>((m_distanceY * c) >> 16);
}

void CCursorLayer::GetGlidePosition(int* x, int* y) const { GlidePositionAt(m_stepper.value, x, y); }

bool HoverPointerPosition(int* x, int* y) {
  if (g_CursorLayer != nullptr && g_CursorLayer->IsGliding()) {
    g_CursorLayer->GetGlidePosition(x, y);
    return true;
  }
  if (g_Mouse == nullptr) return false;
  g_Mouse->GetPosition(x, y);
  return true;
}

bool CCursorLayer::StepGlide(bool apply) {
  // An inactive window only pauses the glide: m_gliding stays set.
  if (!m_windowActive || !m_gliding || g_Mouse == nullptr) return false;
  int x = 0, y = 0;
  GlidePositionAt(m_stepper.value, &x, &y);
  // A pointer moved off the glide's path ends the glide.
  int px = 0, py = 0;
  g_Mouse->GetPosition(&px, &py);
  if (px != x || py != y) {
    m_gliding = false;
    return false;
  }
  if (m_stepper.value < kGlideEnd) {
    m_stepper.Step();
    GlidePositionAt(m_stepper.value, &x, &y);
    if (apply) g_Mouse->SetPosition(x, y);
    return true;
  }
  m_gliding = false;
  if (apply) g_Mouse->SetPosition(x, y);
  return false;
}

void ui_set_cursor_shape(int kind) {
  // Shape 18 is stored as 19 and drawn from slot 21; adding one keeps 0 free for no override.
  if (g_CursorLayer != nullptr) g_CursorLayer->SetShapeOverride(kind + 1);
}

void ui_reset_cursor_shape() {
  if (g_CursorLayer != nullptr) g_CursorLayer->SetShapeOverride(0);
}
