// The CPU player's look ahead: each attack it could make judged from the
// monsters' stats as it may see them, the order of its attacks, a whole
// battle phase played out on the board records (and put back as it was)
// and the normal summon that gives the best battle phase.
#pragma once

#include <array>

#include "engine/state/duel.h"

namespace effects {

using engine::Duel;
using engine::CardNumber;
using engine::u16;

inline constexpr int kDirectTarget = 5;  // the target "zone" of a direct attack

// An attack plan: the attack_plan word and its value.
struct AttackPlan {
  u16 word = 0;
  int value = 0;
};

// Whether the attack from `zone` on `target` (0-4, or kDirectTarget) may be
// made; `careful` keeps back monsters the opponent could strike back at.
bool cpu_attack_is_safe(Duel& duel, int player, int zone, int target, bool careful);
// The plan of one attack: who is destroyed, the net damage, and whether it
// is worth making.
AttackPlan cpu_evaluate_attack(Duel& duel, int player, int attacker, int target);
// The best attack of the monster, into `plan`; true when one is worth making.
bool cpu_best_attack_for(Duel& duel, int player, int attacker, bool careful, AttackPlan& plan);
// The next attack of the battle into the duel's CPU record (the valid bit
// set); false when no monster should attack.
bool cpu_plan_next_attack(Duel& duel, int player);
// The target of the attacker the battle asks for; false when no attack is
// worth making (the valid bit of the record's plan follows).
bool cpu_choose_attack_target(Duel& duel, int player, int attacker);

// The total net damage of the attacks the player would make now, at most
// five. The board is left as it was, byte for byte, and nothing is posted;
// the record keeps the counts and the zones that attacked. Asked again of an
// equal board, the duel's last simulation answers (battle_memo.h).
int cpu_simulate_battle_phase(Duel& duel, int player);
// The simulated battle phases of one summon decision on one board: as the
// board stands, and with each hand monster summoned, each worked out once
// however many modes the decision asks (the board may not change between).
class SummonTrials {
 public:
  struct Trial {
    bool tried = false;
    bool counts = false;  // a summon the choice weighs (it attacked, with 900 ATK or more)
    int total = 0, kills = 0;
    bool keeps_one = false;
  };
  // The total of the battle phase as the board stands, and its kills.
  int board_total(Duel& duel, int player);
  int board_kills() const { return board_kills_; }
  Trial& trial(int hand_index) { return trials_[static_cast<std::size_t>(hand_index)]; }

 private:
  bool board_known_ = false;
  int board_total_ = 0, board_kills_ = 0;
  std::array<Trial, engine::kHandCapacity> trials_{};
};

// The hand index of the monster whose normal summon gives the best battle
// phase; -1 when none improves on summoning nothing. Mode 0: levels up to
// 4; 1: monsters needing tributes; -1: both.
int cpu_choose_summon(Duel& duel, int player, int mode);
int cpu_choose_summon(Duel& duel, int player, int mode, SummonTrials& trials);
// The hand index of the monster to summon or set, or -1.
int cpu_choose_hand_monster(Duel& duel, int player);

}  // namespace effects
