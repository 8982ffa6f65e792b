// The plainest card-number classes, which ask nothing of the board: cards of
// one name, flip effects, fusion monsters and the monsters of a kind, with
// the bit set of card numbers the rules' lists are kept in.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "engine/state/duel.h"

namespace engine {

// A fixed list of card numbers as one bit per number, for the lists the
// rules ask on every step.
class NumberSet {
 public:
  constexpr NumberSet(std::initializer_list<u16> numbers) {
    for (const u16 n : numbers) bits_[n / 64] |= std::uint64_t{1} << (n % 64);
  }
  constexpr bool contains(u16 n) const { return n < kNumbers && ((bits_[n / 64] >> (n % 64)) & 1) != 0; }

 private:
  static constexpr unsigned kNumbers = 4000;
  std::array<std::uint64_t, (kNumbers + 63) / 64> bits_{};
};

bool card_number_same_name(u16 number_a, u16 number_b);
bool card_same_name(const Duel& duel, u16 index_a, u16 index_b);
bool card_has_flip_effect(const Duel& duel, u16 index, int mode);
bool card_is_fusion_monster(const Duel& duel, u16 index);
// A monster whose printed kind is `kind`.
bool card_is_monster_of_kind(const Duel& duel, u16 index, int kind);

}  // namespace engine
