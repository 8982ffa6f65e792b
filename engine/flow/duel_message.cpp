/*
 * Turns a text into markup, keeps it as the single pending message in duel.rec.message and hands
 * it to the screen as a dialog. duel_set_message fills that record with an OK dialog, so
 * duel_set_dialog has to follow it to ask for another kind; duel_ask makes both calls in that
 * order. duel_run_dialog then holds the duel with 1 while a dialog lives and presents the pending
 * one once. The answer arrives through duel_answer_request in ui_answer, which the next message
 * clears.
 */
#include "engine/flow/duel_message.h"

#include <array>
#include <string_view>

#include "engine/flow/field_cursor.h"
#include "engine/flow/screen_port.h"
#include "engine/flow/shell_port.h"
#include "engine/state/record_numbers.h"

namespace engine {

namespace {

// Indexed by the digit after "@", so the order is part of the text format: "@5" picks entry 5, and
// "@0" picks the closing tag.
constexpr std::array<std::string_view, 10> kColourMarks = {
    "</FONT>",
    "<FONT color=\"#ffffff\">",
    "<FONT color=\"#8cffd8\">",
    "<FONT color=\"#fa8fe2\">",
    "<FONT color=\"#ff00ff\">",
    "<FONT color=\"#00ff00\">",
    "<FONT color=\"#ffff00\">",
    "<FONT color=\"#3560dc\">",
    "<FONT color=\"#000000\">",
    "<FONT color=\"#808080\">",
};

constexpr int kLanguageJapanese = 0;

// The lead byte ranges of code page 932; the single-byte katakana 0xA1 to 0xDF lie between them
// and must not swallow the next byte.
bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Copies the text with each single byte replaced as `replace` answers (false:
// kept); a double-byte character is copied whole when `double_byte`.
template <typename Replace>
std::string rewrite(std::string_view text, bool double_byte, Replace replace) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lead byte at the very end has no partner, so it falls through and is treated as a single
    // byte.
    if (double_byte && is_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
      out.append(text.substr(i, 2));
      ++i;
      continue;
    }
    // `replace` takes i by reference so that it can step over further bytes it used, as the colour
    // pass does for the digit.
    if (!replace(text, i, out)) out.push_back(text[i]);
  }
  return out;
}

}  // namespace

std::string duel_build_message_text(const Duel& duel, TextRef text) {
  std::string_view source = text.resolve(duel.cards());
  // Without this, a text that starts with "@0" would begin with a closing tag that no opening tag
  // precedes.
  if (source.starts_with("@0")) source.remove_prefix(2);
  const bool double_byte = duel.io.shell && duel.io.shell->language_index() == kLanguageJapanese;
  const std::string coloured = rewrite(source, double_byte, [](std::string_view s, std::size_t& i, std::string& out) {
    // An "@" at the end or before a non-digit stays as it is: "@x" is kept, and "@@3" gives "@"
    // and the tag of 3.
    if (s[i] != '@' || i + 1 >= s.size() || s[i + 1] < '0' || s[i + 1] > '9') return false;
    out.append(kColourMarks[static_cast<std::size_t>(s[i + 1] - '0')]);
    ++i;
    return true;
  });
  return rewrite(coloured, double_byte, [](std::string_view s, std::size_t& i, std::string& out) {
    if (s[i] != '\n') return false;
    out.append("<BR>");
    return true;
  });
}

void duel_set_message(Duel& duel, TextRef text) {
  DuelMessage& message = duel.rec.message;
  duel.rec.ui_answer = 0;
  message.dialog_kind = DLG_OK;
  message.dialog_value = 0;
  message.text = duel_build_message_text(duel, text);
  message.dialog_pending = true;
}

void duel_set_dialog(Duel& duel, int kind, u32 value) {
  duel.rec.message.dialog_kind = static_cast<u32>(kind);
  duel.rec.message.dialog_value = value;
}

void duel_ask(Duel& duel, TextRef text, int kind, u32 value) {
  duel_set_message(duel, text);
  duel_set_dialog(duel, kind, value);
}

int duel_run_dialog(Duel& duel) {
  ScreenPort& screen = *duel.io.screen;
  // A dialog that lives holds the pending work, also the prompts that are
  // never busy (their steps run while the board takes the clicks): a new
  // request waits for it.
  if (screen.is_card_choice_busy() || screen.is_dialog_alive()) return 1;
  DuelMessage& message = duel.rec.message;
  if (!message.dialog_pending) return 0;
  // The dialog of the kind with the values it takes: a = kind, b and c.
  Presentation dialog{.kind = Show::MessageDialog, .text = message.text};
  const u32 value = message.dialog_value;
  switch (message.dialog_kind) {
    case DLG_OK: case DLG_CARD_CHOICE_VALUE: case DLG_ICON_CHOICE_20: case DLG_COIN_CALL: case DLG_CARD_LIST:
    case DLG_RITUAL:
      dialog.a = static_cast<int>(message.dialog_kind);
      dialog.b = static_cast<int>(value);
      break;
    case DLG_CARD_CHOICE:
      dialog.a = DLG_CARD_CHOICE;
      dialog.b = -1;
      break;
    case DLG_ICON_CHOICE_6:  // the count and the allowed mask
      dialog.a = DLG_ICON_CHOICE_6;
      // A value of 0x2A03 gives the count 3 and the mask 0x2A.
      dialog.b = static_cast<int>(value & 0xFF);
      dialog.c = static_cast<int>((value >> 8) & 0xFF);
      break;
    case DLG_TWO_CARD_CHOICE:  // the card index and its flag
      dialog.a = DLG_TWO_CARD_CHOICE;
      dialog.b = duel.facts().number_to_index(dialog_number(message));
      dialog.c = value < 0x10000 ? 1 : 0;
      break;
    case DLG_YES_NO:
      dialog.a = DLG_YES_NO;
      dialog.c = (value & kYesNoRestsOnNo) != 0 ? 1 : 0;
      break;
    default:
      // An unknown kind becomes a yes/no question with b and c left alone, so its value is
      // ignored, even kYesNoRestsOnNo.
      dialog.a = DLG_YES_NO;
      break;
  }
  // Cleared so that the next call, once the dialog is gone, returns 0 instead of showing the same
  // message again.
  message.dialog_pending = false;
  screen.present(dialog);
  return 1;
}

void duel_answer_request(Duel& duel, u16 answer) {
  duel.rec.ui_answer = answer;
  const ScreenLink& link = duel.rec.screen_link;
  duel_set_pointer_location(duel, static_cast<int>(link.pointer_player), static_cast<int>(link.pointer_location),
                            static_cast<int>(link.pointer_index));
}

}  // namespace engine
