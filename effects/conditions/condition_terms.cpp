/*
 * Answers the readings of Ask that go through the engine's card, zone and candidate queries.
 * Positions are range-checked before the engine is asked, and readings of the answered link give
 * an empty value when there is none. A card word is masked with kIndexMask before a lookup, since
 * the lookups take the index alone.
 */
#include "effects/conditions/condition_terms.h"

#include <algorithm>

#include "effects/candidates/candidates.h"
#include "effects/rules/activation.h"
#include "engine/actions/board_reads.h"
#include "engine/cards/card_names.h"
#include "engine/state/card_stats.h"

namespace effects::conditions {

CardNumber Ask::number() const { return card_number_of(duel, link.card & card_word_bits::kIndexMask); }

int Ask::phase() const { return turn_word_phase(duel.rec.state.turn_word); }

bool Ask::trigger_in(std::initializer_list<int> types) const {
  return std::find(types.begin(), types.end(), trigger()) != types.end();
}

// The guard keeps zone_record from being read with a hand or graveyard location; face_up, defence
// and use_flag then read false.
u16 Ask::own_state() const { return on_field() ? zone_record(duel, player(), location()).state : 0; }

int Ask::own_life_cost() const {
  return eff_life_point_cost(duel, player(), link.card & card_word_bits::kIndexMask);
}

bool Ask::summon_allowed(int p) const { return duel_special_summon_allowed(duel, p); }

bool Ask::free_zone(int p) const { return zone_count_free_monster_zones(duel, p) > 0; }

int Ask::candidates(int p, CardNumber card_number, int kind) const {
  return eff_count_candidates(duel, p, card_number, kind);
}

bool Ask::in_force(CardNumber card_number) const { return duel_count_active_number(duel, card_number) > 0; }

bool Ask::may_tribute(int side, int zone) const {
  // Asks for the acting player, who can differ from the owner of the zone when the other player
  // activates the card.
  return zone >= 0 && zone < kMonsterZoneCount && zone_can_tribute(duel, acting(), side, zone);
}

int Ask::tributes(int p, ZoneRef excluded) const { return zone_count_tributes(duel, p, excluded); }

bool Ask::has_monster(int p) const { return zone_count_monsters(duel, p) > 0; }

bool Ask::targetable(int p, int zone) const {
  return p >= 0 && p <= 1 && zone >= 0 && zone <= kFieldZone && zone_is_targetable(duel, p, zone);
}

CardNumber Ask::below_number() const {
  // A null link and a link with card index 0 give the same result, kNoCard.
  const u16 index = below ? below->card & card_word_bits::kIndexMask : 0;
  return index == 0 ? kNoCard : card_number_of(duel, index);
}

PrintedCard Ask::below_printed() const {
  return below ? card_printed(duel, below->card & card_word_bits::kIndexMask) : PrintedCard{};
}

bool Ask::below_is_card_activation() const {
  return below && link_from_zone(*below) && link_source_kind(*below) == SOURCE_CARD &&
         below_number() != card::kUnstoppableBounce;
}

}  // namespace effects::conditions
