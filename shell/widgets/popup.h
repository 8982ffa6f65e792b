// The popup window every dialog of the menus and deck screens derives from:
// a task that the player can drag by its frame, that opens by shrinking from
// 120 % while it fades in and closes by fading (growing back after a cancel,
// shrinking to 80 % after a choice), that tells a double click, and whose
// child buttons the keyboard steps through by gliding the pointer.
#pragma once

#include <cstdint>
#include <vector>

#include "blit/core/geometry.h"
#include "platform/files/image_table.h"
#include "shell/core/task.h"
#include "shell/input/game_mouse.h"

class CButton;
class CImage;

enum PopupState : std::int32_t {
  POPUP_IDLE = 0,            // not drawn
  POPUP_OPENING = 1,
  POPUP_OPEN = 2,            // the only state in which derived popups take input
  POPUP_CLOSING_CHOICE = 3,  // closing after a choice
  POPUP_CLOSED = 4,
  POPUP_CLOSING_CANCEL = 5,  // closing after a cancel
};

// Where and how the frame is drawn at this point of the opening or closing.
struct PopupGeometry {
  Point offset{0, 0};  // added to the position
  Rect source{0, 0, 0, 0};
  Size size{0, 0};
  int alpha = 255;
};

class CPopup : public CTask {
 public:
  static constexpr std::int32_t kCounterEnd = 128;
  static constexpr std::int32_t kCounterStep = 12;
  // Two presses fewer than this many frames apart, the pointer standing
  // still, are a double click.
  static constexpr std::int32_t kDoubleClickFrames = 12;
  // The caps of a three-part frame.
  static constexpr int kCapWidth = 60;

  // A screen task (group 1) at rest (counter 128, state idle); the return
  // point is where the pointer is now.
  explicit CPopup(CGameMouse* pointer);
  ~CPopup() override;

  // While opening or closing.
  bool IsBusy() const override;
  // Drag, animation, double click; once per frame.
  void Update() override;
  void Draw(CImage* /*target*/) override {}
  virtual void OnOpened() {}
  virtual void OnClosed() {}
  // The pointer lies strictly inside the frame picture at the position.
  virtual bool HitTest();
  // Paints the frame picture's contents before DrawFrame draws it.
  virtual void PrepareFrameImage(CImage* /*frame*/) {}

  // Starts the opening, or a closing (after a choice or a cancel).
  void Open() { StartAnimation(POPUP_OPENING); }
  void CloseAfterChoice() { StartAnimation(POPUP_CLOSING_CHOICE); }
  void CloseAfterCancel() { StartAnimation(POPUP_CLOSING_CANCEL); }

  // Derived popups clear the children and add their buttons when they
  // (re)build them; the popup never owns them.
  void AddChild(CButton* button) { m_children.push_back(button); }
  void ClearChildren() { m_children.clear(); }
  // Glides the pointer to the child after (before) the first hovered one,
  // wrapping; to the first child when none is hovered.
  void GlideToNextChild();
  void GlideToPrevChild();

  // While dragging, the pointer plus the drag offset; else the position.
  void GetPosition(int* x, int* y) const;
  void SetPosition(int x, int y) {
    m_x = x;
    m_y = y;
  }
  // The position plus half the size of picture 0.
  void GetCentre(int* x, int* y);
  // Nothing (false) in the idle state.
  bool GetOpenCloseGeometry(PopupGeometry* geometry);
  // The frame keyed on its top-left pixel, scaled and faded by the state.
  void DrawFrame(CImage* target, CImage* frame);
  CGameMouse* GetPointerDevice() const { return m_pointer; }

  CLocalizedImageTable& GetImageTable() { return m_images; }
  // The frame picture: part `frame part` of the table; null when missing.
  // A popup that sizes its frame to its contents gives its own.
  virtual CImage* FrameImage();
  std::int32_t GetState() const { return m_state; }
  void SetState(std::int32_t state) { m_state = state; }
  std::int32_t GetCounter() const { return m_counter; }
  void SetCounter(std::int32_t counter) { m_counter = counter; }
  std::int32_t GetFramePart() const { return m_framePart; }
  void SetFramePart(std::int32_t part) { m_framePart = part; }
  void SetThreePartFrame(bool threePart) { m_threePart = threePart; }
  bool IsDragging() const { return m_dragging; }
  bool IsJustCreated() const { return m_justCreated; }
  bool IsDoubleClick() const { return m_doubleClick; }
  void GetReturnPoint(int* x, int* y) const {
    *x = m_returnX;
    *y = m_returnY;
  }

 protected:
  void StartAnimation(std::int32_t state) {
    m_counter = 0;
    m_state = state;
  }
  // Glides to the centre of the child `step` places from the hovered one.
  void GlideToChild(int step);

  CLocalizedImageTable m_images;
  CGameMouse* m_pointer;
  std::int32_t m_x = 0;
  std::int32_t m_y = 0;
  std::int32_t m_dragOffsetX = 0;
  std::int32_t m_dragOffsetY = 0;
  std::int32_t m_returnX = 0;
  std::int32_t m_returnY = 0;
  bool m_dragging = false;
  std::int32_t m_framePart = 0;
  std::int32_t m_counter = kCounterEnd;
  std::int32_t m_state = POPUP_IDLE;
  bool m_justCreated = true;
  std::int32_t m_framesSincePress = 1000;
  std::int32_t m_lastX = 0;
  std::int32_t m_lastY = 0;
  bool m_doubleClick = false;
  std::vector<CButton*> m_children;
  bool m_threePart = false;
};
