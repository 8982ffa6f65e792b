// The terms the activation conditions are written in: one question (the link
// asked about, the link it would answer, whether it comes from the hand)
// with the readings of the board every family shares, and the rows that
// bind card numbers to a family's test and its per-card values. Conditions
// read the duel and change nothing.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "effects/rules/rule_table.h"
#include "engine/actions/summon.h"
#include "engine/state/board_basics.h"
#include "engine/state/duel.h"

namespace effects::conditions {

using namespace engine;

// Answers of a condition: 0 no; 1 yes when the card's target filter accepts
// some position (or it has none); 2 yes.
inline constexpr int kNo = 0;
inline constexpr int kIfTargets = 1;
inline constexpr int kYes = 2;

// One question to a condition.
struct Ask {
  Duel& duel;
  const ChainLink& link;
  const ChainLink* below;
  int mode;  // 1: the card is activated from the hand

  // The player of the link's location, the other one, and the player who
  // activates (the location's player unless the other one acts).
  int player() const { return link_location_player(link); }
  int opponent() const { return opponent_of(player()); }
  int acting() const { return link_acting_player(link); }
  int location() const { return link_location(link); }
  int kind() const { return link_source_kind(link); }
  bool from_hand() const { return mode == 1; }
  CardNumber number() const;

  // The displayed phase (a DisplayedPhase).
  int phase() const;
  bool own_turn() const { return duel.rec.turn_player() == player(); }

  // The answered trigger and its data; the data position is the zone in
  // bits 9-12 and the player in bit 8.
  int trigger() const { return link_trigger_type(link); }
  bool trigger_in(std::initializer_list<int> types) const;
  u32 data() const { return link.data; }
  int data_player() const { return static_cast<int>(link.data >> 8 & 1); }
  int data_zone() const { return static_cast<int>(link.data >> 9 & 0xF); }
  // The attack data of triggers 18 and 19: byte 0 the attacking player,
  // byte 1 its zone, byte 2 the attacked player, byte 3 its zone.
  int data_byte(int i) const { return static_cast<int>(link.data >> (8 * i) & 0xFF); }

  // The card's own zone; the state reads 0 for a card off the field.
  bool on_field() const { return location() <= kFieldZone; }
  u16 own_state() const;
  bool face_up() const { return own_state() & zone_state::kFaceUp; }
  bool defence() const { return own_state() & zone_state::kDefence; }
  bool use_flag() const { return own_state() & zone_state::kUseFlag; }
  ZoneRef own_position() const { return make_zone_ref(player(), location()); }

  const PlayerBlock& block(int p) const { return duel.rec.player(p); }
  int life(int p) const { return block(p).life_points; }
  // The card's own life-point cost (eff_life_point_cost).
  int own_life_cost() const;
  bool summon_allowed(int p) const;
  bool free_zone(int p) const;
  int candidates(int p, CardNumber number, int kind = 0) const;
  int own_candidates(int p) const { return candidates(p, number()); }
  bool in_force(CardNumber number) const;
  // Whether the activating player may tribute the monster at the position.
  bool may_tribute(int side, int zone) const;
  bool may_tribute_self() const { return on_field() && may_tribute(player(), location()); }
  int tributes(int p, ZoneRef excluded = kNoZoneRef) const;
  bool has_monster(int p) const;
  bool targetable(int p, int zone) const;

  // The link answered (0 and an empty card without one).
  CardNumber below_number() const;
  PrintedCard below_printed() const;
  // The below link is a card activated itself from a zone, not kUnstoppableBounce's.
  bool below_is_card_activation() const;
};

// The per-card values of a family's rows are the family's own; a row binds
// its cards to one test of the family.
inline constexpr std::size_t kRowCardCapacity = 16;

template <class Values>
struct ConditionRow {
  std::array<CardNumber, kRowCardCapacity> cards{};  // kNoCard ends the list
  int (*test)(const Ask& ask, const Values& values) = nullptr;
  Values values{};
};

// A row whose cards share a test with no values of their own.
struct PlainRow {
  std::array<CardNumber, kRowCardCapacity> cards{};
  int (*test)(const Ask& ask) = nullptr;
};

// One slot callback per row: it reads its own row.
template <const auto& Rows, std::size_t Row>
int row_condition(Duel& duel, ChainLink& link, ChainLink* below, int mode) {
  const Ask ask{duel, link, below, mode};
  if constexpr (requires { Rows[Row].values; })
    return Rows[Row].test(ask, Rows[Row].values);
  else
    return Rows[Row].test(ask);
}

template <const auto& Rows, std::size_t... Row>
void add_rows(std::vector<SlotCallback<ConditionFn>>& out, std::index_sequence<Row...>) {
  constexpr std::array<ConditionFn, sizeof...(Row)> callbacks{&row_condition<Rows, Row>...};
  for (std::size_t row = 0; row < callbacks.size(); ++row)
    for (CardNumber card : Rows[row].cards)
      if (card != kNoCard) out.push_back({card, callbacks[row]});
}

// Adds the callbacks of a family's rows.
template <const auto& Rows>
void add_rows(std::vector<SlotCallback<ConditionFn>>& out) {
  add_rows<Rows>(out, std::make_index_sequence<std::size(Rows)>{});
}

// The families, each adding its callbacks.
void add_own_state_conditions(std::vector<SlotCallback<ConditionFn>>& out);
void add_life_point_conditions(std::vector<SlotCallback<ConditionFn>>& out);
void add_hand_and_deck_conditions(std::vector<SlotCallback<ConditionFn>>& out);
void add_tribute_conditions(std::vector<SlotCallback<ConditionFn>>& out);
void add_summon_conditions(std::vector<SlotCallback<ConditionFn>>& out);
void add_board_conditions(std::vector<SlotCallback<ConditionFn>>& out);
void add_battle_conditions(std::vector<SlotCallback<ConditionFn>>& out);
void add_chain_conditions(std::vector<SlotCallback<ConditionFn>>& out);

// Conditions other families build on: a fusion by kFusionSummonSpell's rule, and a
// monster back from the graveyard by kBoundRevivalTrap's.
int fusion_condition(const Ask& ask);
int revival_condition(const Ask& ask);

}  // namespace effects::conditions
