// What a rule step that is asked on every tick reads besides the board, kept
// to tell whether anything it could act on changed since it last ran and did
// nothing.
//
// The board (zones, lists, life points) changes only while an event is posted
// or played, or when the records are set up, so the duel's board serial,
// which counts those, stands for it. The words the flow writes directly are
// kept: the duel's and the players' words, the battling sides and the cards
// of the battle copies, the summon record and the chain's counts and steps.
// Left out are the words that only the turn and battle flow, the action menu
// and the chain's response window read, which change on almost every tick:
// the turn-step procedure's word and work, the battle step and its sub-step,
// the chosen action, the pump's step, the pending request and the trigger
// list.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "engine/state/duel_records.h"

namespace engine {

class CardFacts;
struct Duel;

struct StepInputs {
  static constexpr std::size_t kPlayerHead = offsetof(PlayerBlock, zones);
  static constexpr std::size_t kBattleHead = offsetof(BattleRecord, attacker_copy);
  static constexpr std::size_t kBattleTail = sizeof(BattleRecord) - offsetof(BattleRecord, target_counts);
  static constexpr std::size_t kChainWords = offsetof(ChainState, spare) - offsetof(ChainState, link_count);

  u64 board_serial = 0;
  const CardFacts* facts = nullptr;  // none: equal to no inputs
  const void* rules = nullptr;
  u64 facts_edits = 0;
  u32 duel_mode = 0;
  u32 duel_flags = 0;
  u32 destroy_mask = 0;
  std::array<CardWord, 2> battle_copies{};
  u16 placement_counter = 0;
  u16 field_state = 0;
  u16 turn_count = 0;
  u16 turn_word = 0;  // without the battle step
  u16 top_state = 0;  // the flow word without the battle's sub-step
  std::array<std::array<std::byte, kPlayerHead>, 2> player_heads{};
  std::array<std::byte, kBattleHead> battle_head{};
  std::array<std::byte, kBattleTail> battle_tail{};
  std::array<std::byte, sizeof(SummonRecord)> summon{};
  std::array<std::byte, kChainWords> chain{};
  u16 pad_end = 0;

  // Compared as bytes: the record has no padding.
  friend bool operator==(const StepInputs& a, const StepInputs& b) {
    return std::memcmp(&a, &b, sizeof(StepInputs)) == 0;
  }
};
static_assert(std::has_unique_object_representations_v<StepInputs>);

StepInputs step_inputs_of(const Duel& duel);

// What the win check reads besides the board: the card tables, the duel's
// mode, flags and turn word (without the battle step), and the players' words
// (life points, list counts, loss flags).
struct WinInputs {
  u64 board_serial = 0;
  const CardFacts* facts = nullptr;  // none: equal to no inputs
  u64 facts_edits = 0;
  u32 duel_mode = 0;
  u32 duel_flags = 0;
  u16 turn_word = 0;
  std::array<std::array<std::byte, StepInputs::kPlayerHead>, 2> player_heads{};
  u16 pad_end[3] = {};

  friend bool operator==(const WinInputs& a, const WinInputs& b) {
    return std::memcmp(&a, &b, sizeof(WinInputs)) == 0;
  }
};
static_assert(std::has_unique_object_representations_v<WinInputs>);

WinInputs win_inputs_of(const Duel& duel);

}  // namespace engine
