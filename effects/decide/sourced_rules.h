// The card rules with each side's decisions taken by a decision source,
// through the CPU hooks the CPU player uses: the turn player's main phases
// (summons and sets, spells and traps from the hand, the battle phase, the
// end of the turn), the attacks of the battle, the answers to chain links
// and every pick a request or a summon asks of a side. A side without a
// source is played by the CPU player.
// Both sides must be CPU sides (SETUP_TWO_CPU) for their questions to come
// here; a human side keeps asking the screen.
#pragma once

#include <array>
#include <vector>

#include "effects/decide/decision_source.h"
#include "effects/cpu/cpu_rules.h"

namespace effects {

using engine::CardNumber;
using engine::u16;

enum class MainActionKind : std::uint8_t {
  End,            // ends the main phase (and with main phase 1 the turn's battle)
  Battle,         // enters the battle phase (main phase 1, with an attack)
  ActivateSpell,  // plays the hand spell face up and queues its activation
  SetSpellTrap,   // sets the hand spell or trap
  Summon,         // normal summons the hand monster (level 4 or less)
  TributeSummon,  // normal summons the hand monster with tributes
  SetMonster,     // sets the hand monster (with tributes from level 5 on)
};

struct MainAction {
  MainActionKind kind;
  int hand_index = -1;
  friend bool operator==(const MainAction&, const MainAction&) = default;
};

// What the player may do now in a main phase, in the order offered: the
// end, the battle phase when `battle_offered` and an attack is possible,
// per hand monster its summon and its set while the turn's normal summon is
// unused, then per hand spell or trap its activation and its set; each one
// the action menu offers the player for that card, and carried out as the
// menu's choice is.
std::vector<MainAction> main_phase_actions(Duel& duel, int player, bool battle_offered);

// The zones of the player whose card may answer the link, by zone number.
std::vector<int> response_zones(Duel& duel, engine::ChainLink& below, int player);

class SourcedRules : public CpuRules {
 public:
  // Null for a side the CPU player plays.
  SourcedRules(DecisionSource* side0, DecisionSource* side1, const RuleTable& table = card_rule_table())
      : CpuRules(table), sources_{side0, side1} {}
  SourcedRules(DecisionSource& side0, DecisionSource& side1, const RuleTable& table = card_rule_table())
      : SourcedRules(&side0, &side1, table) {}

  int phase_run_cpu(Duel& duel) override;
  int cpu_respond_to_link(Duel& duel, int player, engine::ChainLink& link) override;
  int cpu_respond_free(Duel& duel, int player) override;
  int cpu_choose_candidate(Duel& duel, int player, u16 card_index, int value) override;
  int cpu_choose_candidates(Duel& duel, int player, u16 card_index, int value, int count) override;
  int cpu_pick_hand_card(Duel& duel, int player, bool monsters_only, bool no_spells, bool spells_only) override;
  int cpu_pick_monster(Duel& duel, int player, int excluded, bool strict) override;
  int cpu_pick_opponent_hand_card(Duel& duel, int player) override;
  int cpu_choose_summon_position(Duel& duel, int player, u16 card_index, bool face_up, int value) override;
  int cpu_choose_attacker(Duel& duel, int player) override;
  int cpu_choose_attack_target(Duel& duel, int player, int zone) override;

  // Cards the side keeps in its hand: it never summons, sets or plays them,
  // and discards them only when nothing else may go (a side building on the
  // five pieces of the special win).
  void keep_in_hand(int player, std::vector<CardNumber> card_numbers) { kept_[player & 1] = std::move(card_numbers); }

 private:
  DecisionSource* source(int player) const { return sources_[player & 1]; }
  bool kept(const Duel& duel, int player, int hand_index) const;
  int main_step(Duel& duel);
  int choose_main_action(Duel& duel, int player, int phase_step);
  // One of the options, -1 when there are none.
  int ask(Question question, int player, std::size_t count) {
    return count == 0 ? -1 : sources_[player & 1]->pick(question, player & 1, static_cast<int>(count));
  }
  // Builds the choice list for the card and returns its size.
  int build_choice_list(Duel& duel, int player, u16 card_index, int value);

  std::array<DecisionSource*, 2> sources_;
  std::array<std::vector<CardNumber>, 2> kept_;
};

}  // namespace effects
