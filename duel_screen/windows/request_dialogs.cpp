/*
 * Builds and runs the button dialogs that ask the player something during a duel. A factory turns
 * the request's kind into a dialog class, and the constructors here lay out the text first and
 * then hang the buttons on the dialog's centre. While a dialog is shown, its pointer handler
 * updates the buttons from the mouse; Update moves them along with the dialog, turns keys into
 * glides and presses, and reads the buttons' click state to record an answer. Keys and mouse
 * therefore meet in one click path. Cancelling and the held right button go past the buttons and
 * close the dialog directly.
 */
#include "duel_screen/windows/request_dialogs.h"

#include <algorithm>

#include "duel_screen/windows/choice_dialogs.h"
#include "duel_screen/windows/dialog_input.h"
#include "duel_screen/windows/prompt_dialogs.h"
#include "shell/input/game_mouse.h"

namespace duel_screen {

namespace {

// The pointer glides onto a button: at once when a dialog is shown, and on
// cursor keys unless the mouse was used more recently.
void GlideTo(const CDialogButton& button) { GlidePointerTo(button.PointX(), button.PointY()); }
void GlideIfKeyInput(const CDialogButton& button) { GlidePointerIfKeyInput(button.PointX(), button.PointY()); }

// A right button held to skip questions: held longer than a click. The
// right click that ends a phase asks its question a tick or two later, with
// the button still down; that click must not answer it.
constexpr std::uint32_t kSkipHoldFrames = 8;

// The comparison is strict: 8 held frames still count as a click, 9 skip the question. Without a
// mouse nothing is held, so the question is asked.
bool RightButtonHeld() {
  const CGameMouse* mouse = GetMouse();
  return mouse != nullptr && mouse->IsRightDown() && mouse->GetRightHeldFrames() > kSkipHoldFrames;
}

// A right release or the cancel action: consumed, the mouse locked.
bool CancelTaken(CGameMouse& mouse) {
  if (!mouse.RightReleased() && !ActionPressed(kActionCancel)) return false;
  mouse.Lock();
  return true;
}

// A button's offset is set once, but its position is absolute. The dialog can be dragged, so each
// Update repeats this or the buttons would stay behind.
void Follow(CDialogButton& button, const CDuelComponent& dialog) {
  button.SetPosition(dialog.GetCentreX(), dialog.GetCentreY());
}

}  // namespace

// ---- the message dialog --------------------------------------------------------------------------

COkDialog::COkDialog(std::string_view text, DialogAnswer answer) : CDuelDialog(std::move(answer)) {
  // Init comes first because it sets the height that is halved below; true reserves room for the
  // button row.
  Init(text, true);
  Follow(m_button, *this);
  m_button.SetOffset(0, m_height / 2);
}

void COkDialog::OnShown() { GlideTo(m_button); }

void COkDialog::OnPointer(CGameMouse&) { m_button.Update(); }

void COkDialog::Update() {
  CDuelDialog::Update();
  Follow(m_button, *this);
  // The fade is above 0 while opening and below 0 once closed, so input counts only at 0, and no
  // second answer is taken during the press flash.
  if (m_answered || m_fade != 0) return;
  if (ActionPressed(kActionLeft) || ActionPressed(kActionRight)) GlideIfKeyInput(m_button);
  if (ActionPressed(kActionDecide)) m_button.Press();
  if (m_button.IsClicked()) Answer(1);
}

void COkDialog::Draw(CImage* target) {
  CDuelDialog::Draw(target);
  // Drawing also advances the press flash, and IsDone waits for that flash, so an answered dialog
  // closes only if it goes on being drawn.
  if (m_fade == 0) m_button.Draw(target);
}

// ---- the yes/no question -------------------------------------------------------------------------

CYesNoDialog::CYesNoDialog(std::string_view text, DialogAnswer answer, bool restsOnNo)
    : CDuelDialog(std::move(answer)), m_restsOnNo(restsOnNo) {
  Init(text, true);
  for (CDialogButton* button : {&m_yes, &m_no}) {
    Follow(*button, *this);
    // Both buttons share an anchor on the bottom edge; the layout of each button kind moves them
    // apart from there.
    button->SetOffset(0, m_height / 2);
  }
  // The answer goes out from inside the constructor, before the caller holds the dialog.
  if (RightButtonHeld()) CloseUnshown(0);
}

void CYesNoDialog::OnShown() { GlideTo(Resting()); }

void CYesNoDialog::OnPointer(CGameMouse& mouse) {
  // Close needs no flash to finish, so the answer leaves at once. Returning here keeps the same
  // frame from also reaching a button.
  if (CancelTaken(mouse)) {
    Close(0);
    return;
  }
  m_yes.Update();
  m_no.Update();
}

void CYesNoDialog::Update() {
  CDuelDialog::Update();
  Follow(m_yes, *this);
  Follow(m_no, *this);
  if (m_answered || m_fade != 0) return;
  if (ActionPressed(kActionLeft)) GlideIfKeyInput(m_yes);
  if (ActionPressed(kActionRight)) GlideIfKeyInput(m_no);
  // Only the other button needs the hover test. With the pointer on neither, a dialog resting on
  // Yes presses Yes and answers 1.
  if (ActionPressed(kActionDecide)) (Other().IsHovered() ? Other() : Resting()).Press();
  if (m_yes.IsClicked()) {
    Answer(1);
  } else if (m_no.IsClicked()) {
    Answer(0);
  }
}

void CYesNoDialog::Draw(CImage* target) {
  CDuelDialog::Draw(target);
  if (m_fade != 0) return;
  m_yes.Draw(target);
  m_no.Draw(target);
}

// ---- the option choice ---------------------------------------------------------------------------

COptionDialog::COptionDialog(std::string_view text, int rows, int defaultAnswer, DialogAnswer answer)
    : CDuelDialog(std::move(answer)), m_default(defaultAnswer) {
  Init(text, false);
  // The options are the message's last lines: one row over each.
  constexpr int kRowDrop = 14;
  for (int i = 0; i < rows; ++i) {
    auto& row = m_rows.emplace_back(std::make_unique<CDialogButton>(DIALOG_BUTTON_OPTION, i));
    Follow(*row, *this);
    // Rows are counted back from the end of the text. With a text height of 100, a height of 112
    // and 3 rows, the offsets are 100 - 69 - 56 + 14 = -11, then 12 and 35.
    row->SetOffset(0, m_textHeight + kRowPitch * (i - rows) - m_height / 2 + kRowDrop);
  }
  if (m_default >= 0 && RightButtonHeld()) CloseUnshown(m_default);
}

bool COptionDialog::IsDone() const {
  return std::none_of(m_rows.begin(), m_rows.end(), [](const auto& row) { return row->IsFlashing(); });
}

void COptionDialog::GlideToRow(int row, bool keysOnly) {
  // Rows outside the list are ignored, so OnShown may ask for row 0 even when there are none.
  if (row < 0 || row >= GetRowCount()) return;
  if (keysOnly) {
    GlideIfKeyInput(GetRow(row));
  } else {
    GlideTo(GetRow(row));
  }
}

void COptionDialog::OnShown() {
  m_cursor = 0;
  GlideToRow(0, false);
}

void COptionDialog::OnPointer(CGameMouse& mouse) {
  if (m_default >= 0 && CancelTaken(mouse)) {
    Close(m_default);
    return;
  }
  for (int i = 0; i < GetRowCount(); ++i) {
    // The cursor follows the mouse, so the next up or down key starts from that row. The loop
    // doesn't stop at a match, because the rows left behind must update to drop their hover.
    if (GetRow(i).Update()) m_cursor = i;
  }
}

void COptionDialog::Update() {
  // This calls the base of CDuelDialog directly, so a change to CDuelDialog::Update does not reach
  // option dialogs.
  CDuelComponent::Update();
  m_textBox.Reveal(-1);
  for (auto& row : m_rows) Follow(*row, *this);
  if (m_answered || m_fade != 0) return;
  // The bound is tested before the cursor moves, so it stays within the rows and doesn't wrap.
  if (ActionPressed(kActionUp) && m_cursor > 0) GlideToRow(--m_cursor, true);
  if (ActionPressed(kActionDown) && m_cursor + 1 < GetRowCount()) GlideToRow(++m_cursor, true);
  if (ActionPressed(kActionDecide)) {
    const auto hovered = std::find_if(m_rows.begin(), m_rows.end(), [](const auto& row) { return row->IsHovered(); });
    // With no row under the pointer decide does nothing; there is no resting row to fall back on.
    if (hovered != m_rows.end()) (*hovered)->Press();
  }
  for (int i = 0; i < GetRowCount(); ++i) {
    if (GetRow(i).IsClicked()) {
      Answer(i);
      break;
    }
  }
}

void COptionDialog::Draw(CImage* target) {
  if (m_fade != 0) {
    CDuelDialog::Draw(target);
    return;
  }
  DrawFrame(target, m_centreX, m_centreY, 0);
  // The rows go between frame and text, so a row's glow lies under its words.
  for (auto& row : m_rows) row->Draw(target);
  DrawText(target);
}

// ---- the bridge's maker --------------------------------------------------------------------------

CDuelDialog* MakeRequestDialog(const DialogRequest& request, const DialogServices& services,
                               const DialogAnswer& answer) {
  enum : int {
    kOk = 0,
    kYesNo = 1,
    kTwoOptions = 2,
    kThreeOptions = 3,
    kMonsterType = 4,
    kAttributes = 5,
    kPosition = 6,
    kCoinCall = 7,
    kDiscard = 8,
    kRitual = 9,
  };
  const std::string_view text = request.text;
  // Each case returns a new dialog that the caller owns, and it may already be closed.
  switch (request.kind) {
    case kOk: return new COkDialog(text, answer);
    case kYesNo: return new CYesNoDialog(text, answer, request.second != 0);
    // The fixed -1 means no default, so this dialog can't be skipped or cancelled, whatever the
    // request's value.
    case kTwoOptions: return new COptionDialog(text, 2, -1, answer);
    case kThreeOptions: return new COptionDialog(text, 3, request.value, answer);
    case kMonsterType: return new CIconChoice20Dialog(text, answer);
    case kAttributes: return new CIconChoice6Dialog(text, request.value, request.second, answer);
    case kPosition: return new CTwoCardChoiceDialog(text, request.value, request.second != 0, services, answer);
    case kCoinCall: return new CCoinCallDialog(text, answer);
    case kDiscard: return new CCardListDialog(text, services, answer);
    case kRitual: return new CRitualDialog(text, request.value, services, answer);
    // An unlisted kind rests on Yes, as `second` is not passed on.
    default: return new CYesNoDialog(text, answer);
  }
}

CDuelDialog* MakeRequestDialog(int kind, std::string_view text, int value, const DialogAnswer& answer) {
  return MakeRequestDialog(DialogRequest{.kind = kind, .value = value, .second = 0, .text = text}, DialogServices{}, answer);
}

}  // namespace duel_screen
