/*
 * Sorts cards by their number and printed kind alone, without looking at the board. Indexes are
 * turned into numbers through the duel's card facts and then looked up in fixed lists.
 */
#include "engine/state/card_kinds.h"

#include <algorithm>
#include <utility>

#include "engine/cards/card_prop.h"
#include "engine/state/board_basics.h"

namespace engine {

namespace {

constexpr NumberSet kFlipEffectSet{kFlipEffectCards};

}  // namespace

bool card_is_monster_of_kind(const Duel& duel, u16 index, int kind) {
  const PrintedCard printed = card_printed(duel, index);
  return card_is_monster_type(printed.type) && printed.kind == kind;
}

bool card_number_same_name(CardNumber number_a, CardNumber number_b) {
  // Both numbers are reduced to their first printing, since the pairs list first printings only;
  // the pairs are then tried both ways round.
  const CardNumber a = card_first_printing(number_a);
  const CardNumber b = card_first_printing(number_b);
  if (a == b) return true;
  return std::ranges::any_of(kSameNamePairs, [&](const auto& pair) {
    return (a == pair.first && b == pair.second) || (a == pair.second && b == pair.first);
  });
}

bool card_same_name(const Duel& duel, u16 index_a, u16 index_b) {
  const CardNumber a = card_number_of(duel, index_a);
  const CardNumber b = card_number_of(duel, index_b);
  // Without this test two indexes that name no card would share kNoCardNumber and pass as one
  // name.
  if (index_a == 0 || index_b == 0 || a == kNoCardNumber || b == kNoCardNumber) return false;
  return card_number_same_name(a, b);
}

bool card_has_flip_effect(const Duel& duel, u16 index, int mode) {
  const CardNumber n = card_number_of(duel, index);
  // In mode 1 this one card counts as having no flip effect; the others ignore the mode.
  if (n == kFlipNotInBattle) return mode != 1;
  return kFlipEffectSet.contains(n);
}

bool card_is_fusion_monster(const Duel& duel, u16 index) { return card_is_monster_of_kind(duel, index, kKindFusion); }

}  // namespace engine
