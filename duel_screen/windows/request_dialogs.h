// The request dialogs of this screen that take their answer from buttons:
// the message dialog (OK), the yes/no question and the option choice of two
// or three rows. Each takes the mouse and the keys (the cursor keys glide the
// pointer onto a button, so keys and mouse share one hover logic; decide
// presses what the pointer rests on), waits for its button's press flash and
// closes with its answer.
//
// Holding the right button skips questions: a yes/no dialog built while it is
// held (longer than a click) answers 0 at once and is never shown, as does an
// option dialog that has a default (with the default).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "duel_screen/windows/dialog_button.h"
#include "duel_screen/windows/dialog_services.h"
#include "duel_screen/windows/duel_dialog.h"

namespace duel_screen {

// A message with one OK button; answers 1.
class COkDialog : public CDuelDialog {
 public:
  COkDialog(std::string_view text, DialogAnswer answer);

  void Update() override;
  void Draw(CImage* target) override;
  bool IsDone() const override { return !m_button.IsFlashing(); }
  void OnPointer(CGameMouse& mouse) override;
  void OnShown() override;

  CDialogButton& GetButton() { return m_button; }

 private:
  CDialogButton m_button{DIALOG_BUTTON_OK};
};

// A question answered yes (1) or no (0); a right click or cancel answers no.
// It rests on Yes: the pointer glides there when it is shown, and decide
// presses Yes unless the pointer is on No. A question whose yes cannot be
// taken back (surrender) rests on No instead.
class CYesNoDialog : public CDuelDialog {
 public:
  CYesNoDialog(std::string_view text, DialogAnswer answer, bool restsOnNo = false);

  void Update() override;
  void Draw(CImage* target) override;
  bool IsDone() const override { return !m_yes.IsFlashing() && !m_no.IsFlashing(); }
  void OnPointer(CGameMouse& mouse) override;
  void OnShown() override;

  CDialogButton& GetYes() { return m_yes; }
  CDialogButton& GetNo() { return m_no; }
  bool RestsOnNo() const { return m_restsOnNo; }

 private:
  // The button the dialog rests on, and the other one.
  CDialogButton& Resting() { return m_restsOnNo ? m_no : m_yes; }
  CDialogButton& Other() { return m_restsOnNo ? m_yes : m_no; }

  CDialogButton m_yes{DIALOG_BUTTON_YES};
  CDialogButton m_no{DIALOG_BUTTON_NO};
  bool m_restsOnNo;
};

// A choice among the last `rows` lines of the message, answered with the
// row's index. With a default (0 or more) a right click or cancel answers it;
// without one they do nothing.
class COptionDialog : public CDuelDialog {
 public:
  // Rows between them.
  static constexpr int kRowPitch = 23;

  COptionDialog(std::string_view text, int rows, int defaultAnswer, DialogAnswer answer);

  void Update() override;
  void Draw(CImage* target) override;
  bool IsDone() const override;
  void OnPointer(CGameMouse& mouse) override;
  void OnShown() override;

  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  CDialogButton& GetRow(int row) { return *m_rows[static_cast<std::size_t>(row)]; }
  int GetCursor() const { return m_cursor; }

 private:
  void GlideToRow(int row, bool keysOnly);

  int m_default;
  int m_cursor = 0;
  std::vector<std::unique_ptr<CDialogButton>> m_rows;
};

// What the engine's message asks: its dialog kind, the kind's values and
// the text.
struct DialogRequest {
  int kind = 0;
  // Kind 3: the default (negative none); 5: the picks needed; 6: the card
  // index; 9: the ritual's level.
  int value = 0;
  // Kind 1: nonzero when the question rests on No; 5: the mask of the
  // attributes that may be picked; 6: nonzero when the defence card shows its
  // face.
  int second = 0;
  std::string_view text;
};

// The dialog of an engine message of a dialog kind: 0 OK, 1 yes/no, 2 two
// options, 3 three options, 4 a monster type, 5 attributes, 6 the summoned
// monster's position, 7 the coin call, 8 the discard prompt, 9 the ritual
// prompt, any kind not listed yes/no. A dialog skipped by the held right
// button, or with nothing to ask, is built dead (already answered).
CDuelDialog* MakeRequestDialog(const DialogRequest& request, const DialogServices& services,
                               const DialogAnswer& answer);
// The same without the scene's services.
CDuelDialog* MakeRequestDialog(int kind, std::string_view text, int value, const DialogAnswer& answer);

}  // namespace duel_screen
