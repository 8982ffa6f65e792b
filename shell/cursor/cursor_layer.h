// The cursor layer: the game's own pointer, drawn over every finished frame.
// It picks the pointer picture from the buttons held or from a shape that a
// screen sets, draws the pointer-feedback tasks above everything, starts a
// click pulse at every left press, and glides the pointer onto a screen item
// when the player moves the selection with keys, so that keys and mouse
// drive the same hover logic.
//
// The pictures come from the cursor layout: slot 0 the click pulse, slot 1
// the plain pointer, 2 right button, 3 left button, 4 both; slot s of a shape
// override is s - 2. Each slot's number is its hot spot as x * 1000 + y.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/app/tween.h"
#include "platform/files/image_table.h"
#include "platform/input/soft_cursor.h"
#include "shell/core/task.h"

class CImage;

inline constexpr std::string_view kCursorLayoutPath = "Vask/cursor/cursor_?.txt";

// Slots of the cursor layout.
enum : int { kCursorSlotPulse = 0, kCursorSlotPlain = 1 };

// The shape override the deck screens set while a drag is refused: the
// refusal pointer of slot 15.
inline constexpr int kCursorOverrideRefusal = 13;

// The shapes of the duel's action menu: shape kCursorShapeAction + k shows
// the pointer of action code k (0 summon ... 11 own set), slots 21 to 32.
inline constexpr int kCursorShapeAction = 18;
inline constexpr int kCursorActionShapes = 12;

class CCursorLayer : public CSoftCursor {
 public:
  // The glide's stepper runs 0 to 128 (a quarter turn) in this many frames.
  static constexpr int kGlideSteps = 6;
  static constexpr int kGlideEnd = 128;

  // Enabled, no shape override, click pulses on, glide idle with its
  // position check on; the window counts as active.
  CCursorLayer();
  ~CCursorLayer() override;

  // Loads the cursor layout ("?" the language letter): 0, or 1 when it
  // cannot be read.
  int LoadImages(std::string_view layoutPath = kCursorLayoutPath);
  CLocalizedImageTable& GetImageTable() { return m_images; }
  CTaskList& GetTaskList() { return m_tasks; }

  // Each time the frame is presented, after everything else: updates and
  // draws the pointer-feedback tasks, starts a pulse on a left press, and
  // draws the pointer for the game mouse's position of this frame, or shows
  // the system pointer where the game's must not be drawn (the window is
  // not active, the pointer is above the client area or on the full-screen
  // menu strip, or there is no picture).
  void Draw(CImage* target);

  // The slot for a shape override and a button mask (bit 0 right, bit 1 left).
  static int SlotFor(int shapeOverride, int buttonMask);
  // The slot of the pointer drawn last, -1 before any or without a picture.
  int GetDrawnSlot() const { return m_drawnSlot; }

  // Glides the pointer from where it is to (x, y) over the next 6 frames;
  // nothing while the window is not active.
  void GlideTo(int x, int y);
  // GlideTo, unless the mouse was used more recently than the keys and pads.
  void GlideIfKeyInput(int x, int y);
  // Once per frame, third of the main loop: moves the pointer one step (with
  // `apply`); true while a glide moves. A pointer that is not where the glide
  // put it (the player moved the mouse) ends the glide.
  bool StepGlide(bool apply);
  bool IsGliding() const { return m_gliding; }
  // Where the glide has put the pointer at its current step.
  void GetGlidePosition(int* x, int* y) const;
  // Where the glide ends.
  void GetGlideDestination(int* x, int* y) const {
    *x = m_startX + m_distanceX;
    *y = m_startY + m_distanceY;
  }
  const LinearStepper& GetGlideStepper() const { return m_stepper; }

  // Whether the game window is the active one; the game object keeps it.
  void SetWindowActive(bool active) { m_windowActive = active; }

  // 0 none; shape k is stored as k + 1 by ui_set_cursor_shape, while the deck
  // screens write the override itself. Marks the shape changed.
  void SetShapeOverride(int value);
  int GetShapeOverride() const { return m_shapeOverride; }
  // Set by every change of the shape, cleared when the next pointer is drawn.
  bool IsShapeChanged() const { return m_shapeChanged; }

  void SetClickFeedback(bool on) { m_clickFeedback = on; }

 private:
  void GlidePositionAt(std::int32_t value, int* x, int* y) const;

  bool m_gliding = false;
  bool m_windowActive = true;
  std::int32_t m_distanceX = 0;
  std::int32_t m_distanceY = 0;
  std::int32_t m_startX = 0;
  std::int32_t m_startY = 0;
  LinearStepper m_stepper;
  CLocalizedImageTable m_images;
  CTaskList m_tasks;
  std::int32_t m_shapeOverride = 0;
  bool m_shapeChanged = false;
  bool m_clickFeedback = true;
  int m_drawnSlot = -1;
};

// The game object's cursor layer; null outside its lifetime.
extern CCursorLayer* g_CursorLayer;

// Where the pointer stands for picking what lies under it: its glide position
// while it glides (keys lead it there), else the mouse's. False without a
// mouse.
bool HoverPointerPosition(int* x, int* y);

// Shape k of the screens, the tutorial and the engine (override k + 1).
void ui_set_cursor_shape(int kind);
// Back to the pointers of the buttons.
void ui_reset_cursor_shape();
