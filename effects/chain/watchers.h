// Cards that react to what happens in the duel without being activated.
// Counting watchers are called by the board operations at the moment of
// their event and raise the counter of the cards that watch it; the chain's
// trigger check calls the paying watchers once per tick in a fixed order,
// and they pay the counted events out (life points, damage, a queued
// effect) or act on the board at once. The rest serve the standby phase,
// the summons, the battle and every card activated from the hand.
#pragma once

#include "effects/rules/rule_table.h"

namespace effects {

// Counting watchers.
// `count` cards of `owner` went to the graveyard in a way that counts:
// kGraveSendBurn300 counts them per owner.
void eff_count_sent_to_grave(Duel& duel, int owner, int count);
// The player discarded `count` cards he owns: the opponent's kDiscardCounter
// counts them.
void eff_count_opponent_discards(Duel& duel, int player, int count);
// The player discarded a card: his kFoeMatchesDiscards queues its effect at the first
// discard and counts the later ones.
void eff_answer_discard(Duel& duel, int player);
// The player drew: his kGainLifeAfterDraws counts the draw.
void eff_count_draws(Duel& duel, int player);
// The player gained life points: his monster kLifeGainBurn500 counts the gain.
void eff_count_lp_gains(Duel& duel, int player);

// The paying watchers in the trigger check's order; each answers 1 when a
// card of it acted.
int eff_check_position_lock(Duel& duel);
int eff_release_draw_counters(Duel& duel);
int eff_release_discard_counters(Duel& duel);
int eff_release_grave_counters(Duel& duel);
int eff_release_gain_counters(Duel& duel);
int eff_release_revive_counters(Duel& duel);
int eff_check_revival_lock(Duel& duel);
// The seven in order; 1 at the first that acted (the rest wait a tick).
int eff_run_trigger_checks(Duel& duel);

// kDestroysSameNameMonster: a face-up monster that shares its name with another monster
// on the field when kDestroysSameNameMonster first looks at it is destroyed; every other
// is marked as looked at. 1 when monsters were destroyed.
int eff_aura_destroy_check(Duel& duel);
// kPartnerCounterGrowth's counters while kFlipSorcererGrowth is face up: the use flag of each face-up
// kPartnerCounterGrowth is cleared; those of `player` (-1: nobody) gain a counter, up to 4.
void eff_step_turn_counters(Duel& duel, int player);
// kFlipSorcererGrowth's standby step at (player, zone): a counter, up to 4, and one
// more link to each monster of type 2 it already holds.
void eff_standby_counter(Duel& duel, int player, int zone);
// A monster was summoned at (player, zone): every other kSummonsGiveLife500 in force
// gives its player 500 life points.
void eff_on_summon_gain_lp(Duel& duel, int player, int zone);
// The player activates or plays a card from the hand: 500 life points for
// each kHandToll in force.
void eff_hand_activation_toll(Duel& duel, int player);
// kMonsterSealsTraps was summoned: every face-up trap in a spell or trap zone shows
// its negation.
void eff_show_trap_negation(Duel& duel);

}  // namespace effects
