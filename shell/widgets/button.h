// The clickable picture button of the title, menu and deck screens and of
// every popup: a task whose layout names three pictures (hovered, pressed,
// highlighted). Nothing is drawn at rest: the screen behind the button shows
// its resting look. A click is a press and a release both over an opaque
// pixel of the hover picture, or the decide key while the pointer is over it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files/image_table.h"
#include "shell/core/task.h"
#include "shell/widgets/widget_placement.h"

class CImage;

enum ButtonPart : int {
  BUTTON_PART_HOVER = 0,      // drawn while hovered; its size and opaque pixels are the hit area
  BUTTON_PART_PRESSED = 1,    // drawn while armed
  BUTTON_PART_HIGHLIGHT = 2,  // drawn while highlighted and not hovered
};

enum ButtonDrawMode : std::uint8_t {
  BUTTON_DRAW_KEYED = 0,
  BUTTON_DRAW_OPAQUE = 1,
};

class CButton : public CTask, public CWidgetPlacement {
 public:
  // A screen task (group 1), enabled, taking the left button only.
  CButton();

  // Loads "Vask/y/" + the layout name (a "?" is the language letter), takes
  // the position from the first entry's number (x = n / 1000, y = n % 1000)
  // and the pointer device. 0, or 1 when the layout did not load: the button
  // is then disabled.
  int Setup(std::string_view layoutName, const CLinkedPtr<CGameMouse>& device);

  // Once per frame: the clicked flag tells whether the button was clicked.
  // A disabled button is not clicked (a click it took before it was
  // disabled is not reported again once it is enabled).
  void Update() override;
  // The part of the state (pressed, hovered or highlighted) at the position
  // plus the offset; nothing when disabled or at rest.
  void Draw(CImage* target) override;

  // The point lies strictly inside part 0's rectangle at the position (the
  // offset is not added); stored as the hovered flag.
  bool HitTest(int x, int y);

  // The picture of a part; null when it did not load.
  CImage* PartImage(int part);
  // The size of part 0 (0 x 0 when it did not load).
  void GetSize(int* w, int* h);
  // The centre of part 0 at the position.
  void GetCentre(int* x, int* y);
  // The same when part 0's picture loaded; false (nothing written) when not.
  bool GetLoadedCentre(int* x, int* y);

  CLocalizedImageTable& GetImageTable() { return m_images; }
  bool IsHovered() const { return m_hovered; }
  bool IsArmed() const { return m_armed; }
  bool IsClicked() const { return m_clicked; }
  void SetAcceptedButtons(bool left, bool right) {
    m_acceptsLeft = left;
    m_acceptsRight = right;
  }
  void SetHighlighted(bool highlighted) { m_highlighted = highlighted; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  bool IsEnabled() const { return m_enabled; }
  void SetDrawMode(std::uint8_t mode) { m_drawMode = mode; }
  std::uint8_t GetDrawMode() const { return m_drawMode; }

 private:
  CLocalizedImageTable m_images;
  bool m_hovered = false;
  bool m_armed = false;
  bool m_clickedThisFrame = false;
  bool m_releasedEdge = false;
  bool m_acceptsLeft = true;
  bool m_acceptsRight = false;
  bool m_highlighted = false;
  bool m_enabled = true;
  bool m_clicked = false;
  std::uint8_t m_drawMode = BUTTON_DRAW_KEYED;
};
