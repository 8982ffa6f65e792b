// The card numbers in the words of the duel's records that hold any value:
// an event's parameters (posted by the rules, or read from a replay log or
// the LAN peer), a request's arguments (handed over to the peer) and the
// value of a message's dialog. The rules write a card into such a word as
// its number (card_number_value); here, and only here, the words are read
// back as cards.
#pragma once

#include "engine/cards/card_number.h"
#include "engine/state/duel_event.h"
#include "engine/state/duel_records.h"

namespace engine {

// A whole parameter (1-3) of the event codes that carry a card number.
constexpr CardNumber event_number(const DuelEvent& e, int param) { return card_number_from(event_param(e, param)); }
// Bits 0-11 of the low half of a carried card (the bits above are the rest
// of its card word).
constexpr CardNumber event_carried_number(const DuelEvent& e, int param) {
  return card_number_from(static_cast<u16>(event_param(e, param) & card_word_bits::kIndexMask));
}

// Argument `arg` (0-7) of a request's arguments that carries a card number.
constexpr CardNumber request_number(const std::array<u16, 8>& args, int arg) {
  return card_number_from(args[static_cast<std::size_t>(arg)]);
}

// The card number in the low half of a dialog's value.
constexpr CardNumber dialog_number(const DuelMessage& message) {
  return card_number_from(static_cast<u16>(message.dialog_value));
}

}  // namespace engine
