// The duel message shown to the human and the dialog asked with it: the
// message is built from a game text or given characters, its colour marks
// and line breaks turned into markup; the next running tick builds the
// dialog, and the dialog's answer comes back in the duel's ui_answer.
#pragma once

#include <string>

#include "engine/flow/duel_text.h"
#include "engine/state/duel.h"

namespace engine {

enum DialogKind : int {
  DLG_OK = 0,
  DLG_YES_NO = 1,
  DLG_CARD_CHOICE = 2,
  DLG_CARD_CHOICE_VALUE = 3,
  DLG_ICON_CHOICE_20 = 4,
  DLG_ICON_CHOICE_6 = 5,
  DLG_TWO_CARD_CHOICE = 6,
  DLG_COIN_CALL = 7,
  DLG_CARD_LIST = 8,
  DLG_RITUAL = 9,
};

// The value of a yes/no question whose yes cannot be taken back (surrender
// the duel): the dialog rests on No, so that a stray click or decide answers
// no.
inline constexpr u32 kYesNoRestsOnNo = 1;

// The markup of a message text: a leading "@0" dropped, "@" and a digit made
// a colour tag ("@0" closes it), line breaks made "<BR>". In Japanese the
// bytes of a double-byte character are kept whole.
std::string duel_build_message_text(const Duel& duel, TextRef text);
// Clears the answer, builds the message and requests an OK dialog.
void duel_set_message(Duel& duel, TextRef text);
// The kind and value of the requested dialog (after duel_set_message).
void duel_set_dialog(Duel& duel, int kind, u32 value);
// Shorthand for a message asked with a dialog kind.
void duel_ask(Duel& duel, TextRef text, int kind, u32 value = 0);
// The dialog step of the running state: 1 while a dialog is open or has just
// been built. The dialog is presented as Show::MessageDialog with the kind in
// `a` and the values the dialog of the kind takes in `b` and `c`: the card
// choice -1 (mode 2) or the value (mode 3); the icon choice of six the count
// and the allowed mask; the two-card choice the card index and its flag; the
// yes/no question 1 in `c` when it rests on No.
int duel_run_dialog(Duel& duel);
// The dialogs' and the screen choices' answer; the cursor goes back to the
// pointer's place.
void duel_answer_request(Duel& duel, u16 answer);

}  // namespace engine
