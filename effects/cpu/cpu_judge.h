// The CPU player's judgements of the board: the strength of each side as the
// CPU may see it, the battle position a monster should take, which monsters
// to tribute and which cards to keep. They read the duel and change nothing
// (a face-down monster's stats are computed with its face bit set for the
// moment of the computation).
#pragma once

#include <array>

#include "engine/cards/card_names.h"
#include "engine/state/card_rules.h"
#include "engine/state/card_stats.h"
#include "engine/state/duel.h"

namespace effects {

using engine::CardStats;
using engine::Duel;
using engine::CardNumber;
using engine::u16;

inline constexpr int kNoZone = -1;  // no zone left out, no zone ref found

// The five pieces of the win by pieces, the first to the last.
using engine::kPieceCards;
constexpr bool is_five_piece(CardNumber number) {
  for (CardNumber piece : kPieceCards)
    if (number == piece) return true;
  return false;
}
// The two monsters that, destroyed in battle, add a weak monster (a piece)
// from the deck to the hand.
constexpr bool searches_deck_when_slain(CardNumber number) {
  return number == engine::card::kBattleLossSearchAtk1500 || number == engine::card::kBattleLossSearchDef1500;
}

// Keeps the engine's refusal hints off the screen while the CPU asks the
// rules what a monster may do: they answer the human's own acts.
class QuietHints {
 public:
  explicit QuietHints(Duel& duel) : duel_(duel), hints_(duel.io.hints) { duel.io.hints = nullptr; }
  ~QuietHints() { duel_.io.hints = hints_; }
  QuietHints(const QuietHints&) = delete;
  QuietHints& operator=(const QuietHints&) = delete;

 private:
  Duel& duel_;
  engine::HelpHintSink* hints_;
};

// Whether the player may still normal summon this turn.
bool cpu_may_normal_summon(const Duel& duel, int player);

// ---- strength as seen ------------------------------------------------------

// The monster's current stats as its owner knows them: computed as if it
// were face up.
CardStats cpu_stats_as_owner(Duel& duel, int player, int zone);
// As the other side sees it: current stats when face up, else a guess by
// level (1000 for level 4 or lower, 1900 above; index and type 0).
CardStats cpu_stats_as_opponent(const Duel& duel, int player, int zone);
// As `viewer` sees the monster of `owner`.
CardStats cpu_seen_stats(Duel& duel, int viewer, int owner, int zone);

// The highest ATK the other side sees among the player's monsters that may
// attack; -1 when none.
int cpu_max_attacker_atk(Duel& duel, int player, int excluded_zone);
struct SideMax {
  int atk = 0;
  int def = 0;
};
// The highest current ATK and DEF of the player's monsters (0 when none);
// face-down monsters are skipped, or counted as their owner knows them.
SideMax cpu_side_max_stats(Duel& duel, int player, bool face_up_only);
// The highest value over the owner's monsters: ATK when `by_atk`, raised to
// DEF when `by_def` and DEF is larger; -1 when the owner has none.
int cpu_max_monster_value(Duel& duel, int viewer, int owner, int excluded_zone, bool by_atk, bool by_def);
// The zone of that value, the first of equals; -1 when none.
int cpu_pick_strongest_monster(Duel& duel, int viewer, int owner, int excluded_zone, bool by_atk, bool by_def);
// The sum of the owner's ATK as the viewer sees it.
int cpu_sum_atk(Duel& duel, int viewer, int owner);
// 2 when the player's monsters are ahead, -2 when the opponent's are, else 0.
int cpu_board_balance(Duel& duel, int player);
// Whether the opponent's ATK on the field, less the player's, reaches the
// player's life points.
bool cpu_in_danger(Duel& duel, int player);

// ---- positions ---------------------------------------------------------------

// 0 attack, 1 defence, -1 undecided for a monster of that ATK and DEF.
int cpu_judge_position(Duel& duel, int player, int atk, int def);
// Monsters the CPU rather sets: flip effects and a few others.
bool cpu_prefers_face_down(const Duel& duel, u16 card_index);
// 0 attack, 1 face-down defence, or `fallback` when undecided. `forced`
// locks the monster face up.
int cpu_choose_summon_position(Duel& duel, int player, u16 card_index, bool forced, int fallback);
// 1 defence, 0 attack, -1 undecided for the monster on the field.
int cpu_choose_position_change(Duel& duel, int player, int zone);

// ---- tributes and cards --------------------------------------------------------

bool cpu_can_tribute(const Duel& duel, int player, int owner, int zone, bool for_summon);
// Zone refs (zone << 8 | player) or -1; `excluded` is a zone ref left out.
int cpu_pick_special_tribute(Duel& duel, int player, int excluded, bool strict);
int cpu_pick_monster(Duel& duel, int player, int excluded, bool strict);
int cpu_pick_tribute_for(Duel& duel, int player, int excluded, u16 card_index, bool loose);
// The `needed` tributes (two at most) picked for the card by
// cpu_pick_tribute_for, the second apart from the first, into `tributes`
// (kNoZone where none is needed): false at the first one missing.
bool cpu_pick_tributes_for(Duel& duel, int player, u16 card_index, int needed, bool loose, int (&tributes)[2]);
// Whether enough tributes can be chosen for the player's summon of the card
// (summon_fewest_tributes).
bool cpu_has_tributes_for(Duel& duel, int player, u16 card_index, bool flag);

enum HoldBack : int { kHoldFromDiscard = 1, kHoldFromPlay = 2 };
bool cpu_hold_back_card(Duel& duel, int player, int mode, CardNumber card_number);
bool cpu_ignore_list_card(const Duel& duel, u16 card_index);
bool cpu_can_afford_toll(const Duel& duel, int player);
// Whether the player keeps the face-up card in `zone` by paying its upkeep
// in life points in the standby phase.
bool cpu_pays_upkeep(Duel& duel, int player, int zone);
int cpu_lp_gain_state(const Duel& duel, int player);
bool cpu_owns_card(const Duel& duel, int player, CardNumber card_number);
bool cpu_spell_zone_ok(const Duel& duel, int player, u16 card_index);

}  // namespace effects
