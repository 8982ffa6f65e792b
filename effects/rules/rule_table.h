// The shape of a card rule table: one record per card number that has rules,
// with up to five slots. The engine reaches the slots only through the
// operations of rule_slots.h, which apply the defaults for a missing record or
// slot. The game's table (effects/cards) is filled by the slot families, each
// of which registers its callbacks as a list of SlotCallback.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "engine/state/chain_link.h"
#include "engine/state/duel.h"

namespace effects {

using engine::CardHandle;
using engine::ChainLink;
using engine::Duel;
using engine::CardNumber;
using engine::kNoCard;
using engine::kNoCardNumber;
using engine::u16;
using engine::u32;
using engine::u8;
using engine::ZoneRef;

// Slot 1: the resolution step machine; the next step (low byte kept), 0 done.
using ResolveFn = u16 (*)(Duel& duel, ChainLink& link, ChainLink* below);
// Slot 2: whether the card at the position qualifies (nonzero).
using TargetFilterFn = int (*)(Duel& duel, const ChainLink& link, ZoneRef position);
// Slot 3: 0 cannot be activated; 1 can, when slot 2 accepts a position; 2 or
// more can. Mode 1: activated from the hand.
using ConditionFn = int (*)(Duel& duel, ChainLink& link, ChainLink* below, int mode);
// Slots 4 and 5: 0 not finished, positive done, negative failed.
using CostFn = int (*)(Duel& duel, ChainLink& link, ChainLink* below);
using SelectTargetFn = int (*)(Duel& duel, ChainLink& link, ChainLink* below);

struct CardRuleRecord {
  CardNumber card_id;  // the card number
  ResolveFn resolve;
  TargetFilterFn target_filter;
  ConditionFn condition;
  CostFn cost;
  SelectTargetFn select_target;
};

// A table of records sorted by ascending, unique card number. The rules ask
// for a card's record many times a step: a number below
// CardFacts::kNumberSlots finds its record through a table made with the
// records, any other by a binary search.
class RuleTable {
 public:
  constexpr explicit RuleTable(std::span<const CardRuleRecord> records) : records_(records) {
    by_number_.fill(kNoRecord);
    for (std::size_t i = 0; i < records.size(); ++i)
      if (const u16 number = engine::card_number_value(records[i].card_id); number < kDirectNumbers)
        by_number_[number] = static_cast<u16>(i);
  }
  // The record index of the card number, or -1.
  int find_number(CardNumber number) const {
    if (engine::card_number_value(number) >= kDirectNumbers) return search_number(number);
    const u16 at = by_number_[engine::card_number_value(number)];
    return at == kNoRecord ? -1 : at;
  }
  // The record of a card index (its number through the card database);
  // null for a card without rules or an index with the owner bit set.
  const CardRuleRecord* record_of(const Duel& duel, u16 card_index) const {
    const CardNumber number = duel.facts().index_to_number(card_index);
    if (number == engine::kNoCardNumber) return nullptr;
    const int i = find_number(number);
    return i < 0 ? nullptr : &records_[static_cast<std::size_t>(i)];
  }
  std::span<const CardRuleRecord> records() const { return records_; }

 private:
  static constexpr unsigned kDirectNumbers = engine::CardFacts::kNumberSlots;
  static constexpr u16 kNoRecord = 0xFFFF;
  // The binary search over the records.
  int search_number(CardNumber number) const;

  std::span<const CardRuleRecord> records_;
  // The record index of each number below kDirectNumbers, kNoRecord for none.
  std::array<u16, kDirectNumbers> by_number_{};
};

// One callback of a slot family for one card number.
template <class Fn>
struct SlotCallback {
  CardNumber card;
  Fn fn;
};

}  // namespace effects
