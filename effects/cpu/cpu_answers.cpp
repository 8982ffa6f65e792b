#include "effects/cpu/cpu_answers.h"

#include <algorithm>
#include <iterator>

#include "effects/cpu/cpu_judge.h"
#include "engine/actions/summon.h"
#include "engine/cards/card_names.h"
#include "engine/state/board_basics.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_lookup.h"
#include "engine/state/card_stats.h"
#include "engine/state/summon_record.h"

namespace effects {

using namespace engine;

namespace {

// The CPU turns over the set cards the summon's response window asks about
// against a monster of the opponent's with at least this ATK.
constexpr int kSummonWorthNegating = 1800;

// The cards whose question the CPU always answers yes: the hand card that
// stops the battle damage, the discard that keeps its spell, the offer of a
// monster from the graveyard, the summon without a tribute of the monster
// alone in the hand (its monsters stay on the field).
constexpr CardNumber kAlwaysYes[] = {card::kHandDamageStopper, card::kSpellNegateUnlessDiscard, card::kGraveSummonOffer,
                                     card::kLoneHandNoTribute};

// The answer to a type declaration is the type less one.
constexpr int declared(int type) { return type - 1; }
constexpr int kNoType = -1;

bool negates_summon(Duel& duel, int player) {
  const SummonRecord& s = duel.rec.summon;
  const int summoner = static_cast<int>(s.target & summon_target::kPlayer);
  const int zone = static_cast<int>(s.target >> summon_target::kZoneShift) & 0x1F;
  return summoner != (player & 1) && zone < kMonsterZoneCount && !zone_is_empty(duel, summoner, zone) &&
         zone_get_atk(duel, summoner, zone) >= kSummonWorthNegating;
}

}  // namespace

// A monster on the field weighs more than the card it would keep.
int cpu_upkeep_tribute(Duel&, int, int) { return kNoZone; }

// Either call wins half the time.
int cpu_call_coin(Duel&, int, int) { return 0; }

// The attack plan of such a monster is the direct attack (cpu_best_attack_for).
bool cpu_attacks_directly(Duel&, int, int) { return true; }

int cpu_declare_type(Duel& duel, int player, u16 card_index) {
  switch (card_number_of(duel, card_index)) {
    case card::kTypeForAll:
      // The type its own cards strike hardest at.
      if (cpu_owns_card(duel, player, card::kSerpentBane)) return declared(monster_type::kSerpent);
      if (cpu_owns_card(duel, player, card::kPyreAttackBan)) return declared(monster_type::kPyre);
      return kNoType;
    case card::kTypeCannotAttack: {
      // The type of the opponent's strongest monster.
      const int opponent = opponent_of(player);
      const int zone = cpu_pick_strongest_monster(duel, player, opponent, kNoZone, true, false);
      return zone < 0 ? kNoType : declared(zone_get_type(duel, opponent, zone));
    }
    default: return kNoType;
  }
}

bool cpu_answer_yes_no(Duel& duel, int player, CardNumber card_number) {
  if (std::ranges::find(kAlwaysYes, card_number) != std::end(kAlwaysYes)) return true;
  if (std::ranges::find(summon_card::kResponseSetCards, card_number) != summon_card::kResponseSetCards.end())
    return negates_summon(duel, player);
  return false;
}

}  // namespace effects
