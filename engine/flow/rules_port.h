// What the engine asks of the card rules and the CPU player. NoRules
// (headless.h) knows no card: no rule, cannot activate, no pick.
#pragma once

#include "engine/state/chain_link.h"
#include "engine/state/duel.h"

namespace engine {

// The five slots of a card's rule record.
enum RuleSlot : int {
  SLOT_RESOLVE = 1,
  SLOT_TARGET_FILTER = 2,
  SLOT_CONDITION = 3,
  SLOT_COST = 4,
  SLOT_SELECT_TARGET = 5,
};
constexpr int rule_slot_bit(RuleSlot slot) { return 1 << slot; }

class RulesPort {
 public:
  virtual ~RulesPort() = default;

  // The CPU's turn driver: 0 while the turn goes on, 1 when its procedures
  // are finished.
  virtual int phase_run_cpu(Duel& duel) = 0;

  // The slots of the card rule table the card fills: bit n for slot n
  // (1 resolve, 2 target filter, 3 condition, 4 cost, 5 target selection);
  // 0 for a card without rules.
  virtual int rule_slots(const Duel& duel, u16 card_index) = 0;
  // Slot steps of a chain link's card (`below` may be null): cost and target
  // steps answer 0 while running, >0 done, <0 failed; the resolve step answers
  // 0 while running.
  virtual int run_cost_step(Duel& duel, ChainLink& link, ChainLink* below) = 0;
  virtual int run_target_step(Duel& duel, ChainLink& link, ChainLink* below) = 0;
  virtual int run_resolve_step(Duel& duel, ChainLink& link, ChainLink* below) = 0;
  // Activation tests: 1 when the link may be activated.
  virtual int can_activate_faceup(Duel& duel, ChainLink& link, ChainLink* below) = 0;
  virtual int can_chain_trigger(Duel& duel, u32 trigger_word, int a, int b) = 0;
  // The card's own condition for the link (mode 1: activated from the hand);
  // 1 when it may be activated.
  virtual int check_activation_condition(Duel& duel, ChainLink& link, ChainLink* below, int mode) = 0;
  // The activation test without the timing: sealing, negation, the cost in
  // life points and the card's condition; 1 when the link may be activated.
  // The battle asks it of the hand cards that stop its damage.
  virtual int check_cost_and_condition(Duel& duel, ChainLink& link, ChainLink* below) = 0;
  // 1 when the player has a card that may answer `below`.
  virtual int player_can_respond(Duel& duel, ChainLink& below, int player) = 0;
  // 1 when the state of continuous negations negates the card at the place.
  virtual int negated_by_state(Duel& duel, int player, int zone, u16 card_index) = 0;

  // The chain's trigger collection, each tick: the turn counters, then the
  // per-card trigger checks (1: one of them did something that must be played
  // first), then the aura check (1 likewise).
  virtual void step_turn_counters(Duel& duel, int player) = 0;
  virtual int run_trigger_checks(Duel& duel) = 0;
  virtual int aura_destroy_check(Duel& duel) = 0;
  // The response window to the collected triggers; 1 when it is over.
  virtual int response_window(Duel& duel) = 0;
  // The CPU's answer to a chain link: 1 when it chose a card, recorded in
  // the chosen-action words of DuelState; 0 for no response.
  virtual int cpu_respond_to_link(Duel& duel, int player, ChainLink& link) = 0;
  // The CPU's answer to the collected triggers, recorded the same way.
  virtual int cpu_respond_free(Duel& duel, int player) = 0;
  // The equip-target rule: 1 when the equip card of `equip` may stay on the
  // monster at `target`.
  virtual int equip_target_ok(Duel& duel, const ChainLink& equip, ZoneRef target) = 0;
  // The local answer to the LAN peer's response window; 1 when done.
  virtual int remote_response_ask(Duel& duel) = 0;

  // Watchers the board operations call at the moment of their event.
  // The negation refresh: 1 when any zone's negated flag changed.
  virtual int refresh_negations(Duel& duel) = 0;
  // `count` cards of `owner` went to the graveyard in a way that counts.
  virtual void count_sent_to_grave(Duel& duel, int owner, int count) = 0;
  // A card the player owns was discarded by the player.
  virtual void count_discards(Duel& duel, int player, int count) = 0;
  // The player discarded a card.
  virtual void on_discard(Duel& duel, int player) = 0;
  // The player drew (once per draw call).
  virtual void count_draws(Duel& duel, int player) = 0;
  // The player gained life points.
  virtual void count_lp_gains(Duel& duel, int player) = 0;
  // The player activates or plays a card from the hand.
  virtual void hand_activation_toll(Duel& duel, int player) = 0;
  // The standby step of a face-up card that gains counters each standby
  // phase of its player, in the turn player's monster zone.
  virtual void standby_counter(Duel& duel, int player, int zone) = 0;

  // Candidates and CPU picks.
  virtual void build_candidates(Duel& duel, int player, CardNumber card_number, int value) = 0;
  // Sets the choice cursor; -1 when nothing is picked.
  virtual int cpu_choose_candidate(Duel& duel, int player, u16 card_index, int value) = 0;
  // The number of candidates picked.
  virtual int cpu_choose_candidates(Duel& duel, int player, u16 card_index, int value, int count) = 0;
  // A hand index, or -1.
  virtual int cpu_pick_hand_card(Duel& duel, int player, bool monsters_only, bool no_spells,
                                 bool spells_only) = 0;
  // A zone ref, or -1.
  virtual int cpu_pick_monster(Duel& duel, int player, int excluded, bool strict) = 0;
  // An index into the opponent's hand, or -1.
  virtual int cpu_pick_opponent_hand_card(Duel& duel, int player) = 0;
  // Whether the CPU pays the life points that keep its face-up card in
  // `zone` in its standby phase; a card it does not pay for is destroyed.
  virtual bool cpu_pays_upkeep(Duel& duel, int player, int zone) = 0;
  // The monster the CPU tributes to keep its face-up card in `zone` in its
  // standby phase: a zone ref, or -1 to let the card go to the graveyard.
  virtual int cpu_upkeep_tribute(Duel& duel, int player, int zone) = 0;
  // The CPU's answer to a question about a card: 1 yes, 0 no.
  virtual int cpu_answer_yes_no(Duel& duel, int player, CardNumber card_number) = 0;
  // The type the CPU declares for the card: the type less one (0-19), or
  // -1 for none.
  virtual int cpu_declare_type(Duel& duel, int player, u16 card_index) = 0;
  // The owner's monster zone with the highest ATK (or DEF) as the viewer sees
  // it, the first of equals; -1 when none.
  virtual int cpu_pick_strongest_monster(Duel& duel, int viewer, int owner, int excluded, bool by_atk,
                                         bool by_def) = 0;
  // The highest such value (ATK, raised to DEF when asked and larger); -1
  // when the owner has no monster.
  virtual int cpu_max_monster_value(Duel& duel, int viewer, int owner, int excluded, bool by_atk, bool by_def) = 0;
  // The player's monster the equip card of `link` should go to: the
  // strongest that may attack; with `fallback` any face-up one the card
  // accepts; -1 when none.
  virtual int cpu_pick_equip_target(Duel& duel, const ChainLink& link, int player, int excluded, bool fallback) = 0;

  // Summon and battle.
  // The card test: 1 when the card of the link (in the hand or set in a zone)
  // may be activated now.
  virtual int can_activate_card(Duel& duel, ChainLink& link, ChainLink* below) = 0;
  // The tribute filter of the monsters that take a linked tribute: 1 when
  // the monster at `position` may be tributed for the link's card.
  virtual int filter_linked_tribute(Duel& duel, const ChainLink& link, ZoneRef position) = 0;
  // The life-point gains of the cards that watch summons.
  virtual void on_summon_gain_lp(Duel& duel, int player, int zone) = 0;
  // The traps turned off by a monster that negates them when summoned.
  virtual void show_trap_negation(Duel& duel) = 0;
  // The CPU's position for a summon: bit 0 defence; 0 face-up attack.
  virtual int cpu_choose_summon_position(Duel& duel, int player, u16 card_index, bool face_up, int value) = 0;
  // The CPU's attacker: 0 ends the battle, else the attacker zone in bits 4-6.
  virtual int cpu_choose_attacker(Duel& duel, int player) = 0;
  // The CPU's target for the attacker in `zone`: 0 gives up the attack,
  // else bit 1 a direct attack or the target zone in bits 7-9.
  virtual int cpu_choose_attack_target(Duel& duel, int player, int zone) = 0;
  // Whether the CPU's attacker in `zone` attacks the player directly where
  // its rule allows that past the opponent's monsters; else it picks a
  // target.
  virtual bool cpu_attacks_directly(Duel& duel, int player, int zone) = 0;
  // The CPU's call of the coin its attacker in `zone` tosses before its
  // attack: 0 heads, 1 tails.
  virtual int cpu_call_coin(Duel& duel, int player, int zone) = 0;
};

}  // namespace engine
