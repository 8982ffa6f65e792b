// The push button of the duel's request dialogs: the message dialog's OK,
// the yes and no of the yes/no dialog, and the rows of the option dialog. It
// arms on a left press over its mask and clicks on the left release over it
// (leaving and coming back with the button held keeps it armed), counts the
// frames the pointer rests on it for the option row's glow, and runs a short
// press flash that its dialog waits for before it closes.
//
// All dialog buttons share one image table, "duel/dialog/button_?.txt",
// loaded by the first live button and deleted with the last. With b = 4 x
// kind: entry b the mask (its number: x offset), b + 1 the normal look (y
// offset), b + 2 the hover look (x shift of the flash), b + 3 the pressed
// look, or the option row's glow; for the option row 13 and 14 its separator
// lines and 16 its pressed bar; 17 to 20 the press flash.
#pragma once

#include <algorithm>
#include <cstdint>

#include "shell/widgets/list_widget.h"

class CImage;
class CLocalizedImageTable;

namespace duel_screen {

enum DialogButtonKind : int {
  DIALOG_BUTTON_OK = 0,
  DIALOG_BUTTON_YES = 1,
  DIALOG_BUTTON_NO = 2,
  DIALOG_BUTTON_OPTION = 3,
};

inline constexpr const char* kDialogButtonList = "duel/dialog/button_?.txt";

class CDialogButton : public CLayoutButton {
 public:
  // The flash starts at 256 and counts 32 per drawn frame (64 for a row).
  static constexpr int kFlashStart = 256;

  // Reads the game's mouse; the first live button loads the shared table.
  explicit CDialogButton(int kind, int row = 0);
  ~CDialogButton() override;
  CDialogButton(const CDialogButton&) = delete;
  CDialogButton& operator=(const CDialogButton&) = delete;

  // Offset = (dx + number of the mask entry, dy + number of the normal look).
  void SetOffset(int dx, int dy) override;
  // The look of the state centred on the button's point; the press flash
  // counts down here. A null target only counts.
  int Draw(CImage* target) override;

  // The pointer lies on an opaque pixel of the mask centred on the point.
  bool HitTest();
  bool HitTestAt(int px, int py);
  // Hover, arming and the click from the mouse of this frame; a press over
  // the button is consumed (the mouse locked). Whether the pointer is over it.
  bool Update();
  // Clicked, and the flash starts.
  void Press();

  int GetKind() const { return m_kind; }
  int GetRow() const { return m_row; }
  bool IsClicked() const { return m_clicked; }
  bool IsArmed() const { return m_armed; }
  bool IsHovered() const { return m_hover != 0; }
  int GetHoverCounter() const { return m_hover; }
  int GetFlash() const { return m_flash; }
  bool IsFlashing() const { return m_flash != 0; }
  // The button's point on the screen.
  int PointX() const { return m_x + m_offsetX; }
  int PointY() const { return m_y + m_offsetY; }

  // The press flash's frame (0 to 3) drawn at a flash value.
  static int FlashFrame(int flash) { return flash >= 224 ? 0 : std::min(3, (224 - flash) / 32); }

  // The shared table while any button lives (null otherwise), how many
  // buttons live, and how often the table was loaded since the start.
  static CLocalizedImageTable* SharedTable();
  static int LiveCount();
  static int TableLoads();

 private:
  int Base() const { return 4 * m_kind; }
  void DrawButton(CImage* target);
  void DrawRow(CImage* target);

  bool m_enabled = true;
  bool m_armed = false;
  bool m_clicked = false;
  std::int32_t m_hover = 0;
  std::int32_t m_flash = 0;
  std::int32_t m_kind;
  std::int32_t m_row;
};

}  // namespace duel_screen
