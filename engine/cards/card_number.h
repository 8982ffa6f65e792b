// A card number: what the rules, the events, the replays, the decks and the
// LAN frames carry to name a printed card (its card index keys the tables).
// It is a type of its own, with the u16 value and layout the files and
// frames keep, to which no integer converts and which converts to no
// integer: code names a card as card::kName (card_names.h), and a number
// that stands bare where a card belongs does not compile (== 1091, a range,
// a case label, a table row, a call), nor does a card cast to an integer
// (static_cast<u16>(n) == 1091, (int)n). The number itself is
// card_number_value's, for the files, frames and tables keyed by number; the
// source check card_names_once keeps it from naming a card (a switch over
// it, a test of it for equality, a bound of it by a bare number).
//
// A number becomes a card in a few places only, each converting once where
// the number comes in: the card names, the readers of the card tables,
// decks, replays and LAN frames, and the data tools. They do it through
// card_number_from; the source check card_names_once keeps every
// conversion (that call, a cast, braces or parentheses around a value) in
// those places.
#pragma once

#include <compare>
#include <iosfwd>

#include "engine/cards/int_types.h"

namespace engine {

class CardNumber {
 public:
  // What a switch over cards converts a card to, so that its case labels are
  // cards (case card::kName:) and no bare number (case 1091:) compiles.
  enum class CaseLabel : u16 {};

  // No card (card number 0), as a scoped enumeration's {} is.
  CardNumber() = default;
  constexpr explicit CardNumber(u16 value) : value_(value) {}

  constexpr operator CaseLabel() const { return static_cast<CaseLabel>(value_); }

  friend constexpr bool operator==(CardNumber, CardNumber) = default;
  friend constexpr auto operator<=>(CardNumber, CardNumber) = default;

 private:
  friend constexpr u16 card_number_value(CardNumber card);

  u16 value_;
};

// The number as the files, replays and LAN frames hold it, and as tables
// keyed by card number are indexed.
constexpr u16 card_number_value(CardNumber card) { return card.value_; }

// A number read where it comes in (a card table, a deck, a replay, a LAN
// frame, a data tool's source) as a card; bounds-checked by its reader.
constexpr CardNumber card_number_from(u16 value) { return CardNumber(value); }

// A number of a test's own: a made-up card of a test's card table, a run of
// numbers, a number no card has. The one conversion tests use; the source
// check keeps it in tests.
constexpr CardNumber test_card_number(u16 value) { return card_number_from(value); }

// No card: an empty place, a number read as nothing.
inline constexpr CardNumber kNoCard{};
// The answer for a card index that names no card.
inline constexpr CardNumber kNoCardNumber{0xFFFF};

// Card n + 2000 is card n in a second printing: one name to the rules.
inline constexpr u16 kSecondPrinting = 2000;
// The first printing of a card (itself when it is one).
constexpr CardNumber card_first_printing(CardNumber card) {
  const u16 number = card_number_value(card);
  return number >= kSecondPrinting ? CardNumber(static_cast<u16>(number - kSecondPrinting)) : card;
}
// The second printing of a first printing.
constexpr CardNumber card_second_printing(CardNumber card) {
  return CardNumber(static_cast<u16>(card_number_value(card) + kSecondPrinting));
}

// Written as its number (test failures, logs, reports).
template <class Char, class Traits>
std::basic_ostream<Char, Traits>& operator<<(std::basic_ostream<Char, Traits>& out, CardNumber card) {
  return out << static_cast<unsigned>(card_number_value(card));
}

}  // namespace engine
