/*
 * Runs the battle phase as a state machine: battle_run_step calls the table's handler for the
 * current step, and a nonzero result moves on to the next step at sub-step 0. A handler that
 * returns 0 is waiting or has set the step or sub-step itself. Steps 1 to 11 loop once per attack,
 * from the choice of the attacker to the removal of destroyed monsters; steps 12 and 13 close the
 * phase. The handlers share the battle record: its flags, two sides and copies of fallen monsters.
 * battle_run_request enters the same machine at the damage step.
 */
#include "engine/actions/battle.h"

#include <algorithm>
#include <array>

#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/chain.h"
#include "engine/actions/list_moves.h"
#include "engine/actions/player_input.h"
#include "engine/actions/positions.h"
#include "engine/actions/triggers.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/field_cursor.h"
#include "engine/flow/flow_steps.h"
#include "engine/flow/rules_port.h"
#include "engine/flow/screen_port.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_stats.h"
#include "engine/state/duel_random.h"
#include "engine/state/link_rules.h"
#include "engine/state/zone_links.h"

namespace engine {

namespace {

using namespace battle_flag;
using namespace battle_side;

// These numbers are indices into kBattleStepTable, so a change in the table's order must be made
// here too.
constexpr int kStepChooseAttacker = 1;
constexpr int kStepDeclare = 2;
constexpr int kStepDamageStart = 6;
constexpr int kStepApplyDamage = 8;
constexpr int kStepAfterDamage = 9;
constexpr int kStepDestroy = 10;
constexpr int kStepCleanup = 12;
// Stored as the defender's zone in a direct attack, which has no defending monster. It has to fit
// the three bits that set_defender_zone writes.
constexpr int kDirectZone = 5;
constexpr int kHintTarget = 9;

// The cards the battle rules test, in the order of the battle.
// Attack costs and declarations:
// an attack tributes another monster of the attacker
constexpr std::array<CardNumber, 2> kTributeToAttack = {card::kTributeToAttack, card::kTributeAttackerPyreBoost};
// The damage step:
// act when the attack turned them face up
constexpr std::array<CardNumber, 3> kActWhenAttackFlips = {card::kEquipsAttackerThenDestroys,
                                                    card::kEquipsAttackerGainsHalfAtk, card::kFlipTurnsAttackOnAlly};
// After the damage calculation:
// the monster it attacks falls at its controller's fifth turn
constexpr std::array<CardNumber, 2> kFifthTurnDoom = {card::kFifthTurnDoomInsect, card::kFifthTurnDoomBrute};
constexpr int kFifthTurnCountdown = 5;
constexpr int kThirdTurnCountdown = 3;
// The destruction and its marks:
// mark the monster that destroys them in battle
constexpr std::array<CardNumber, 3> kMarkTheirDestroyer = {card::kWeakensItsDestroyer, card::kFlipStealsUndead,
                                                    card::kFlipBothDiscard};

BattleRecord& rec(Duel& duel) { return duel.rec.battle; }

void set_sub_step(Duel& duel, int sub) {
  u16& w = duel.rec.state.flow_word;
  // The high byte of the flow word belongs to something else and is kept.
  w = static_cast<u16>((w & 0xFF00) | (sub & 0xFF));
}

int attacker_zone(Duel& duel) { return rec(duel).attacker_zone(); }
int defender_zone(Duel& duel) { return rec(duel).defender_zone(); }
bool direct(Duel& duel) { return rec(duel).flags & kDirectAttack; }
void set_attacker_zone(Duel& duel, int zone) {
  u32& f = rec(duel).flags;
  f = (f & ~(7u << kAttackerZoneShift)) | static_cast<u32>(zone & 7) << kAttackerZoneShift;
}
void set_defender_zone(Duel& duel, int zone) {
  u32& f = rec(duel).flags;
  f = (f & ~(7u << kDefenderZoneShift)) | static_cast<u32>(zone & 7) << kDefenderZoneShift;
}
ZoneRef attacker_ref(Duel& duel) { return make_zone_ref(rec(duel).attacker_player(), attacker_zone(duel)); }
ZoneRef defender_ref(Duel& duel) { return make_zone_ref(rec(duel).defender_player(), defender_zone(duel)); }
// The defender's zone reference goes in the high half and the attacker's in the low half; triggers
// of the attack carry this word as their data.
u32 attack_data(Duel& duel) { return static_cast<u32>(defender_ref(duel)) << 16 | attacker_ref(duel); }

void attack_done(Duel& duel, int player, int zone) { evt_post_for(duel, EVT_ATTACK_DONE, player, static_cast<u16>(zone), 1); }

// Back to the choice of an attacker; the attack counts as made.
int give_up_attack(Duel& duel, int player) {
  attack_done(duel, player, attacker_zone(duel));
  battle_set_step(duel, kStepChooseAttacker, 0);
  // The step has just been set by hand, so 0 is returned; a 1 would make battle_run_step overwrite
  // it with the step after the caller's.
  return 0;
}

// The sides are indexed by player number, not by role, so the attacker's side has to be looked up
// through the attacking player.
BattleSide& attacker_side(Duel& duel) { return rec(duel).sides[rec(duel).attacker_player()]; }
BattleSide& defender_side(Duel& duel) { return rec(duel).sides[opponent_of(rec(duel).attacker_player())]; }

bool side_sealed(const Duel& duel, const BattleSide& s) {
  // Card and handle come from the battle's own record rather than from the zone, so the test can
  // still be made after the monster has left it.
  return card_name_is_sealed(duel, s.card, battle_side_handle(s));
}
CardNumber side_number(const Duel& duel, const BattleSide& s) { return s.card == 0 ? kNoCard : card_number_of(duel, s.card); }
bool unsealed_number_in(const Duel& duel, const BattleSide& s, std::initializer_list<CardNumber> numbers) {
  return s.card != 0 && number_in(side_number(duel, s), numbers) && !side_sealed(duel, s);
}
template <std::size_t N>
bool unsealed_number_in(const Duel& duel, const BattleSide& s, const std::array<CardNumber, N>& numbers) {
  return s.card != 0 && number_in(side_number(duel, s), numbers) && !side_sealed(duel, s);
}
bool still_there(const Duel& duel, const BattleSide& s) {
  const ZoneRecord& z = zone_record(duel, battle_side_player(s), battle_side_zone(s));
  // The handle tells the battler apart from another card that has since taken its zone, even one
  // with the same index.
  return card_word_index(z.card) != 0 && card_word_handle(z.card) == battle_side_handle(s);
}
ZoneRef side_ref(const BattleSide& s) { return make_zone_ref(battle_side_player(s), battle_side_zone(s)); }
void show_side(Duel& duel, const BattleSide& s) {
  evt_show_activation(duel, battle_side_player(s), s.card, battle_side_zone(s));
}
// Queues the battler's effect from its zone (also when it has left it).
void queue_side_effect(Duel& duel, const BattleSide& s, int code, u32 data) {
  chain_add_triggered(duel, make_trigger_word(s.card, battle_side_zone(s), TRIGGER_FROM_ZONE, code, battle_side_player(s)),
                      battle_side_handle(s), data);
}

// The monsters of the defending side that the attacker may attack.
int count_attackable(Duel& duel, int player, int zone) {
  const int defender = opponent_of(player);
  int count = 0;
  for (int z = 0; z < kMonsterZoneCount; ++z)
    if (!zone_is_empty(duel, defender, z) && zone_can_attack_target(duel, player, zone, defender, z)) ++count;
  return count;
}

bool carries_attack_magnet(const Duel& duel, int player, int zone) {
  return zone_count_active_links_from_number(duel, player, zone, card::kAttackMagnet) > 0;
}

// Re-aims the attack from the attacker after its target changed.
int reaim(Duel& duel) {
  BattleRecord& b = rec(duel);
  // kCostsDone and kPenaltiesDone stay set, so steps 3 and 4 let the re-aimed attack through
  // without charging it again. kReaimed makes step 2 count the attack as made if the player now
  // backs out.
  b.flags = (b.flags & ~kDirectAttack) | kReaimed;
  battle_set_step(duel, kStepDeclare, 0);
  duel.io.screen->attack_effect_aim(attacker_zone(duel));
  zone_set_flag(duel, b.attacker_player(), attacker_zone(duel), zone_bit::kPositionLockedThisTurn, true);
  // Tells battle_recheck_attack's caller that the step has changed.
  return 1;
}

void direct_attack(Duel& duel) {
  rec(duel).flags |= kDirectAttack;
  // Sub-step 4 of the declaration posts the direct attack and stores kDirectZone.
  set_sub_step(duel, 4);
}

// The cards that take an attack on themselves; 0 when none, else the count
// with the first zone.
int forced_targets(Duel& duel, int player, int& first) {
  const int opponent = opponent_of(player);
  int count = 0;
  for (int z = 0; z < kMonsterZoneCount; ++z) {
    if (zone_is_empty(duel, opponent, z) || !zone_face_up(duel, opponent, z) || !carries_attack_magnet(duel, opponent, z)) continue;
    // first is written only when a target is found, so the caller must not read it when the count
    // is 0.
    if (count++ == 0) first = z;
  }
  return count;
}

// A monster the damage calculation destroyed waits in the battle's copy of
// its zone from the damage step until the destroy step sends it on. A battle
// that a chain link stops, ends or replaces by another battle after its
// damage calculation never reaches that step by itself; so whenever the
// machine is about to run a step outside that stretch while a copy still
// holds a card, it first runs the destroy step for the battle that left it.
bool copy_holds_card(const BattleRecord& b) {
  return card_word_index(b.attacker_copy.card) != 0 || card_word_index(b.defender_copy.card) != 0;
}
bool copies_left_behind(const Duel& duel, int step) {
  // Steps 8 to 10 may hold a fallen monster in a copy. At step 11, or at step 1 of another attack,
  // a filled copy means that its destroy step was skipped.
  return (step < kStepApplyDamage || step > kStepDestroy) && copy_holds_card(duel.rec.battle);
}
void destroy_the_fallen(Duel& duel);

}  // namespace

// The step sits in the top bits of the turn word and the sub-step in the low byte of the flow
// word; battle_set_step is the way to set both together.
int battle_step(const Duel& duel) { return duel.rec.state.turn_word >> turn_word::kBattleStepShift; }
int battle_sub_step(const Duel& duel) { return duel.rec.state.flow_word & 0xFF; }
void battle_set_step(Duel& duel, int step, int sub_step) { set_battle_step(duel.rec.state, step, sub_step); }

void battle_refresh_ready_mask(Duel& duel, int player, bool ignore_attacked) {
  PlayerBlock& pb = duel.rec.player(player);
  const u16 attacked = pb.attacked_mask;
  // The attacked mask is emptied only while the zones are tested and is put back afterwards, so
  // that the tests run as if no monster had attacked yet.
  if (ignore_attacked) pb.attacked_mask = 0;
  u16 mask = 0;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (zone_can_attack(duel, player, zone, true)) mask |= static_cast<u16>(1u << zone);
  pb.attacked_mask = attacked;
  // One bit per monster zone: when the monsters in zones 0 and 2 can attack, the mask is 5.
  pb.battle_word = mask;
}

int battle_can_attack(Duel& duel, int player) {
  // No battle is possible while the turn count is still 0.
  if (duel.rec.state.turn_count == 0) return 0;
  if (player_status(duel, player, turn_status::kCannotAttack)) return 0;
  // This overwrites the player's ready mask with one that ignores earlier attacks. The choice of
  // the attacker therefore refreshes it again with those attacks counted.
  battle_refresh_ready_mask(duel, player, true);
  return duel.rec.player(player).battle_word != 0 ? 1 : 0;
}

// Indexed by the step number. The last slot is null and is not called, since battle_run_step
// returns before it looks up a step of kBattleStepCount or more.
const std::array<BattleStepProc, kBattleStepCount + 1> kBattleStepTable = {
    battle_step_start,          battle_step_choose_attacker, battle_step_declare,      battle_step_attack_cost,
    battle_step_declared_effects, battle_step_attack_declared, battle_step_damage_start, battle_step_damage,
    battle_step_apply_damage,   battle_step_after_damage,    battle_step_destroy,      battle_step_next_attack,
    battle_step_cleanup,        battle_step_end_phase,       nullptr,
};

// Returns 1 once the battle phase has run out of steps, else 0. One call runs at most one handler,
// so a step with several sub-steps needs several calls.
int battle_run_step(Duel& duel, int player) {
  const int step = battle_step(duel);
  if (step >= kBattleStepCount) return 1;
  if (copies_left_behind(duel, step)) {
    destroy_the_fallen(duel);
    // The step is left as it was, so its handler gets its turn on a following call, after the
    // earlier battle's monsters have been sent on.
    return 0;
  }
  // The handler may have jumped to another step, as step 11 does to step 1; advancing here would
  // undo that jump.
  if (!kBattleStepTable[step](duel, player)) return 0;
  battle_set_step(duel, step + 1, 0);
  return step + 1 >= kBattleStepCount ? 1 : 0;
}

// ---- steps 0-2: the attacker and its target ------------------------------

int battle_step_start(Duel& duel, int player) {
  evt_post_for(duel, EVT_ATTACKS_RESET, player, 1);
  evt_post_for(duel, EVT_PHASE_BATTLE, player);
  return 1;
}

namespace {

// Sub-step 10: the answer to "end the battle?".
int end_battle_answer(Duel& duel, int player) {
  const u16 answer = duel.rec.ui_answer;
  // Answer 2 takes the question back and returns to the choice of an attacker.
  if (answer == 2) {
    set_sub_step(duel, 1);
    return 0;
  }
  const bool kept = player_has_card_link(duel, player, card::kSecondBattlePhase);
  u32& work = duel.rec.state.phase_work;
  battle_set_step(duel, kStepCleanup, 0);
  // With a second battle phase kept, answers 0 and 1 both clear bit 15, and 1 also gives the extra
  // phase up by removing its links. Without one, 0 leads to the second main phase and clears the
  // bit, while 1 leads to the end phase and sets it.
  if ((answer == 0 && kept) || answer == (kept ? 1 : 0)) {
    work &= ~(1u << 15);
    if (answer == 1 && kept) zone_remove_player_links(duel, player, card::kSecondBattlePhase, true);
  } else {
    work |= 1u << 15;  // the turn goes on to the end phase
  }
  return 0;
}

// A local human who plays with the keys starts the choice of the attacker
// with the cursor on his first monster that can attack (it rested where the
// question that led to the battle had left it, over the other side).
void put_cursor_on_first_attacker(Duel& duel, int player) {
  if (duel.rec.is_cpu(player) || player != duel.rec.local_player() || !duel_cursor_keyboard_mode(duel)) return;
  // This reads the mask that battle_refresh_ready_mask wrote, so the refresh has to come first.
  // With no bit set the cursor stays where it is.
  const u16 ready = duel.rec.player(player).battle_word;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (ready & (1u << zone)) {
      duel_set_pointer_location(duel, player, LOC_MONSTER_ZONE, zone);
      return;
    }
  }
}

int human_choose_attacker(Duel& duel, int player) {
  if (duel.io.steps) run_step(duel.io.steps->pointer_menu, duel);
  // The menu may have moved the sub-step on, for instance when an attack was picked. Input must
  // then not be read a second time as a wish to end the battle.
  if (battle_sub_step(duel) != 1) return 0;
  const bool kept = player_has_card_link(duel, player, card::kSecondBattlePhase);
  if (!ui_pointer_on_sprite(duel)) {
    const int phase = duel.io.screen->pick_phase_by_pointer(duel);
    // Picking a phase directly answers the question in advance: 0 for the second main phase, 1 for
    // the end phase. While a second battle phase is kept this shortcut is closed, because the
    // player must say whether to give it up.
    if (!kept && (phase == PHASE_MAIN2 || phase == PHASE_END)) {
      duel.io.screen->play_sound_cue(1);
      duel.rec.ui_answer = phase == PHASE_MAIN2 ? 0 : 1;
      set_sub_step(duel, 10);
      return 0;
    }
    // No phase under the pointer and no end key means that the player is still deciding. A phase
    // that the shortcut did not accept falls through to the question below.
    if (phase < 0 && !duel_end_pressed(duel)) return 0;
  } else if (!duel_end_pressed(duel)) {
    return 0;
  }
  ask_player(duel, kept ? 220 : 221, DLG_CARD_CHOICE_VALUE, 2);
  set_sub_step(duel, 10);
  return 0;
}

}  // namespace

int battle_step_choose_attacker(Duel& duel, int player) {
  BattleRecord& b = rec(duel);
  b.flags = (b.flags & ~kAttackerPlayer) | (player & 1);
  switch (battle_sub_step(duel)) {
    case 0:
      duel_set_flag(duel, duel_bit::kDamageStep, false);
      // With false, monsters that have already attacked drop out of the mask.
      battle_refresh_ready_mask(duel, player, false);
      put_cursor_on_first_attacker(duel, player);
      // What the previous battle left in these flags must not reach the next attack; kByEffect,
      // for one, would suppress the damage triggers and the hand response.
      b.flags &= ~(kDirectAttack | kAttackerAtkZero | kByEffect);
      evt_post(duel, event_code_word(EVT_ATTACK_AIM_RESET, 0), duel.rec.player(player).battle_word);
      set_sub_step(duel, 1);
      return 0;
    case 1:
      if (duel.rec.is_cpu(player)) {
        const int choice = duel.io.rules->cpu_choose_attacker(duel, player);
        // A choice of 0 means that the computer attacks no more, so the phase goes straight to its
        // clean-up.
        if (choice == 0) {
          battle_set_step(duel, kStepCleanup, 0);
          return 0;
        }
        // The zone lies in bits 4-6 of the choice: 0x30 gives zone 3.
        set_attacker_zone(duel, (choice >> 4) & 7);
        b.flags &= ~(kCostsDone | kPenaltiesDone);
        return 1;
      }
      return human_choose_attacker(duel, player);
    case 10:
      return end_battle_answer(duel, player);
    // The sub-step has been moved on from 1 and the attacker's zone is taken as set. Clearing the
    // two done flags lets steps 3 and 4 charge this new attack.
    default:
      b.flags &= ~(kCostsDone | kPenaltiesDone | kReaimed);
      duel.io.screen->attack_effect_aim(attacker_zone(duel));
      return 1;
  }
}

int battle_step_declare(Duel& duel, int player) {
  BattleRecord& b = rec(duel);
  const int opponent = opponent_of(player);
  // The defending player is kept as a flag next to the attacking one, so the damage steps can read
  // both from the record without being told whose turn it is.
  b.flags = (b.flags & ~kDefenderPlayer) | static_cast<u32>(opponent) << 1;
  const int h = attacker_zone(duel);
  switch (battle_sub_step(duel)) {
    case 0: {
      // The order of these tests matters: a monster that can attack directly does so before forced
      // targets are looked at, and those come before the optional direct attack.
      if (zone_can_attack_directly(duel, player, h)) {
        direct_attack(duel);
        return 0;
      }
      int first = 0;
      // A protected attacker is not bound by the cards that draw attacks to themselves.
      const int forced = zone_monster_is_protected(duel, player, h) ? 0 : forced_targets(duel, player, first);
      if (forced > 0) {
        evt_post_for(duel, EVT_EFFECT_SHOW, opponent, card::kAttackMagnet);
        // A single forced target leaves nothing to choose, so the attack goes straight to its
        // declaration. With several, the player still picks.
        if (forced == 1) {
          set_defender_zone(duel, first);
          set_sub_step(duel, 4);
        } else {
          set_sub_step(duel, 2);
        }
        return 0;
      }
      if (zone_monster_attack_rule(duel, player, h)) {
        // The direct attack is optional here: a human is asked and answers in sub-step 1, while
        // the computer's rules decide at once.
        if (!duel.rec.is_cpu(player)) {
          ask_player(duel, 223, DLG_YES_NO);
          set_sub_step(duel, 1);
        } else if (duel.io.rules->cpu_attacks_directly(duel, player, h)) {
          direct_attack(duel);
        } else {
          set_sub_step(duel, 2);
        }
        return 0;
      }
      set_sub_step(duel, 2);
      return 0;
    }
    case 1:
      if (duel.rec.ui_answer == 1) direct_attack(duel);
      else set_sub_step(duel, 2);
      return 0;
    case 2: {
      if (!duel.rec.is_cpu(player)) {
        duel.io.screen->attack_effect_hold();
        set_sub_step(duel, 3);
        return 0;
      }
      const int choice = duel.io.rules->cpu_choose_attack_target(duel, player, h);
      // No target for the computer: the attack is given up but still counts as made.
      if (choice == 0) return give_up_attack(duel, player);
      // Bit 1 of the choice stands for a direct attack; otherwise bits 7-9 hold the target's zone,
      // so 0x100 gives zone 2.
      if (choice & 2) {
        b.flags |= kDirectAttack;
        set_defender_zone(duel, kDirectZone);
        evt_post_for(duel, EVT_DIRECT_ATTACK, player, static_cast<u16>(h), 1);
        return 1;
      }
      set_defender_zone(duel, (choice >> 7) & 7);
      // The defending player is sent as opponent + 1, which makes it 1 or 2 and never 0.
      evt_post_for(duel, EVT_ATTACK, player, static_cast<u16>(h), static_cast<u16>(defender_zone(duel)),
                   static_cast<u16>(opponent + 1));
      return 1;
    }
    case 3: {
      duel_help_hint(duel, player, kHintTarget);
      int side = 0;
      int zone = 0;
      // take_confirm comes last in the test, so the press is asked for only when the pointer is on
      // a monster that may be attacked.
      if (pointed_monster(duel, side, zone) && side == opponent &&
          zone_can_attack_target(duel, player, h, side, zone) && take_confirm(duel)) {
        set_defender_zone(duel, zone);
        set_sub_step(duel, 4);
      } else if (duel_end_pressed(duel)) {
        duel.io.screen->play_sound_cue(2);
        battle_set_step(duel, kStepChooseAttacker, 0);
        // A first declaration can be cancelled freely. After a re-aim the attack was already
        // declared and its costs were handled, so backing out uses it up.
        if (b.flags & kReaimed) attack_done(duel, player, h);
      }
      return 0;
    }
    default:
      // Sub-step 4, reached by a human's choice, a forced target or a direct attack. The
      // computer's own target choice posts its event in sub-step 2 and does not pass here.
      if (b.flags & kDirectAttack) {
        evt_post_for(duel, EVT_DIRECT_ATTACK, player, static_cast<u16>(h), 1);
        set_defender_zone(duel, kDirectZone);
      } else {
        evt_post_for(duel, EVT_ATTACK, player, static_cast<u16>(h), static_cast<u16>(defender_zone(duel)),
                     static_cast<u16>(opponent + 1));
      }
      return 1;
  }
}

// ---- steps 3-5: costs and declarations ------------------------------------

int battle_step_attack_cost(Duel& duel, int player) {
  BattleRecord& b = rec(duel);
  const int h = attacker_zone(duel);
  switch (battle_sub_step(duel)) {
    case 0: {
      // A re-aimed attack comes through this step again and must not pay twice.
      if (b.flags & kCostsDone) return 1;
      if (!zone_can_attack(duel, player, h, true)) return give_up_attack(duel, player);
      // The targets are noted before any cost is paid, so that the recheck in sub-step 101 can see
      // what the tribute changed on the board.
      battle_note_targets(duel);
      b.flags |= kCostsDone;
      const CardNumber number = zone_card_number(duel, player, h);
      if (number == card::kCoinTossAttacker) {
        // The computer's call goes into the same answer word that the dialog fills, so sub-step
        // 200 handles both in one way.
        if (duel.rec.is_cpu(player)) duel.rec.ui_answer = duel.io.rules->cpu_call_coin(duel, player, h) & 1;
        else ask_player(duel, 56, DLG_COIN_CALL);
        set_sub_step(duel, 200);
        return 0;
      }
      if (const int cost = card_attack_cost(duel, zone_card_index(duel, player, h)); cost > 0) duel_lose_lp(duel, player, cost);
      if (number_in(number, kTributeToAttack)) {
        if (!duel.rec.is_cpu(player)) {
          ask_player(duel, 224, DLG_OK);
          set_sub_step(duel, 100);
          return 0;
        }
        const int ref = duel.io.rules->cpu_pick_monster(duel, player, make_zone_ref(player, h), false);
        // Without a monster to tribute the attack cannot be paid for, and it is spent instead.
        if (ref < 0) return give_up_attack(duel, player);
        zone_tribute_one(duel, zone_ref_player(static_cast<ZoneRef>(ref)), zone_ref_zone(static_cast<ZoneRef>(ref)));
      }
      return 1;
    }
    case 100: {
      int side = 0;
      int zone = 0;
      // The attacker cannot be its own tribute.
      if (pointed_monster(duel, side, zone) && !(side == player && zone == h) &&
          zone_can_tribute(duel, player, side, zone) && take_confirm(duel)) {
        zone_tribute_one(duel, side, zone);
        set_sub_step(duel, 101);
      }
      return 0;
    }
    case 101:
      // The tribute may have removed the target or changed the number of monsters. When the
      // recheck returns 1 it has set the next step itself, so this step must not report that it is
      // finished.
      return battle_recheck_attack(duel, player) ? 0 : 1;
    default: {
      // Sub-step 200 compares the call with a roll of 0 or 1. A wrong call costs life points, but
      // the attack goes on either way.
      const int call = duel.rec.ui_answer & 1;
      const int roll = duel_rand_below(duel.rec, 2);
      evt_post_for(duel, EVT_COIN_TOSS, player, static_cast<u16>(call), static_cast<u16>(roll), static_cast<u16>(h));
      if (roll != call) duel_lose_lp(duel, player, duel_half_down(duel.rec.player(player).life_points));
      return 1;
    }
  }
}

int battle_step_declared_effects(Duel& duel, int player) {
  BattleRecord& b = rec(duel);
  if (b.flags & kPenaltiesDone) return 1;
  // Set before the tests below, so that a re-aimed attack skips this step even when the attacker
  // was exempt or no card applied.
  b.flags |= kPenaltiesDone;
  if (zone_monster_is_protected(duel, player, attacker_zone(duel))) return 1;
  const int defender = opponent_of(player);
  // Only the defender's copies count here, and each adds one card to the mill.
  if (const int n = zone_count_active_number(duel, defender, card::kMillOnAttack); n > 0) {
    evt_post_for(duel, EVT_EFFECT_SHOW, defender, card::kMillOnAttack);
    loc_mill(duel, player, n, 1);
  }
  // This count names no player, and the loss grows with it: three active copies cost three times
  // kAttackTollLifePoints.
  if (const int m = duel_count_active_number(duel, card::kAttackToll); m > 0) {
    evt_post_for(duel, EVT_EFFECT_SHOW, player, card::kAttackToll, 1);
    duel_lose_lp(duel, player, kAttackTollLifePoints * m);
  }
  return 1;
}

int battle_step_attack_declared(Duel& duel, int player) {
  const int sub = battle_sub_step(duel);
  const int defender = opponent_of(player);
  switch (sub) {
    case 0:
      // The note is taken again because costs and penalties may have changed the board. The
      // rechecks below compare with this moment, not with the declaration.
      battle_note_targets(duel);
      break;
    case 1:
      // The link stores the attacker's handle above the link kind: handle 0x12 is written as
      // 0x1200 | LINK_LINGERING. The clean-up removes it at the end of the phase.
      if (number_in_force(duel, card::kOneAttackerEach))
        zone_add_player_link(duel, player, card_index_of(duel, card::kOneAttackerEach),
                             static_cast<u16>(rec(duel).attacker_handle << 8 | LINK_LINGERING));
      break;
    case 2:
      for (int zone = LOC_SPELL_ZONE; zone < kFieldZone; ++zone) {
        if (!zone_is_active_number(duel, defender, zone, card::kHalvesAttackerAtk)) continue;
        // A re-aimed attack passes here again; a link that the attacker already has from this zone
        // is not added twice.
        if (zone_find_link_to(duel, player, attacker_zone(duel), defender, zone) >= 0) continue;
        evt_show_activation(duel, defender, zone_card_index(duel, defender, zone), zone);
        zone_add_link(duel, defender, make_zone_ref(defender, zone), attacker_ref(duel),
                      make_link_info(LINK_CARD_HOLD_6));
      }
      break;
    case 3:
      // Checked before the trigger goes out, so that an attack which is no longer valid is not
      // announced.
      if (battle_recheck_attack(duel, player)) return 0;
      duel_set_flag(duel, duel_bit::kAttackDeclared, true);
      for (int zone = LOC_SPELL_ZONE; zone < kFieldZone; ++zone)
        if (zone_is_active_number(duel, defender, zone, card::kCoinZeroesAttacker))
          queue_card_effect(duel, zone_record(duel, defender, zone).card, zone, TRIGGER_FROM_ZONE, TRIG_ATTACK_DECLARED,
                            defender, attack_data(duel));
      post_turn_trigger(duel, TRIG_ATTACK_DECLARED, attack_data(duel));
      break;
    default:
      // The answers to the declaration may have moved the attacker, the target or other monsters,
      // so the attack is tested once more before the damage step.
      return battle_recheck_attack(duel, player) ? 0 : 1;
  }
  // Each case that breaks moves one sub-step further; the next call then runs the following one.
  set_sub_step(duel, sub + 1);
  return 0;
}

// ---- steps 6-8: the damage step --------------------------------------------

int battle_step_damage_start(Duel& duel, int player) {
  (void)player;
  BattleRecord& b = rec(duel);
  const int ap = b.attacker_player();
  const int dp = b.defender_player();
  const int dz = defender_zone(duel);
  switch (battle_sub_step(duel)) {
    // A battle started by an effect enters at sub-step 1, since battle_run_request has already set
    // the flag and marked the attack where that was wanted.
    case 0:
      duel_set_flag(duel, duel_bit::kDamageStep, true);
      attack_done(duel, ap, attacker_zone(duel));
      set_sub_step(duel, 1);
      return 0;
    case 1:
      // Drops the upper half of the flags, where the flipped card's index is kept, so that a card
      // turned up in an earlier battle is not taken for this one's.
      b.flags &= 0xFFFFu;
      if (!direct(duel) && !zone_is_empty(duel, dp, dz) && !zone_face_up(duel, dp, dz)) {
        const u16 card = zone_card_index(duel, dp, dz);
        zone_flip(duel, dp, dz, false, 0);
        evt_show_card_info(duel, dp, card);
        // The index is remembered for sub-step 3 and for step 9, which use it to tell a defender
        // that this attack turned face up from one that was face up before.
        b.flags |= static_cast<u32>(card) << kFlippedShift;
      }
      set_sub_step(duel, 2);
      return 0;
    case 2: {
      const int az = attacker_zone(duel);
      // The clean-up's sub-step 1 tests the use flag that this event concerns when it decides
      // whether the monster turns to defence.
      if (zone_card_number(duel, ap, az) == card::kDefendsAfterAttack && !zone_card_is_sealed(duel, ap, az))
        evt_post_for(duel, EVT_ZONE_USE_FLAG, ap, static_cast<u16>(az));
      // The link only marks the defender. battle_step_next_attack finds it after the battle,
      // removes it and then changes the monster's position.
      if (!direct(duel) && zone_card_number(duel, dp, dz) == card::kFaceDownRepelsEffects &&
          !zone_card_is_sealed(duel, dp, dz) && record_defence(zone_record(duel, dp, dz)))
        zone_add_link(duel, dp, zone_card_index(duel, dp, dz), make_zone_ref(dp, dz), make_link_info(LINK_LINGERING));
      // A battle started by an effect goes on to the calculation without the damage step's
      // triggers.
      if (b.flags & kByEffect) return 1;
      set_sub_step(duel, 3);
      return 0;
    }
    default: {
      const u32 e = attack_data(duel);
      if (!direct(duel) && ap != dp && !zone_is_empty(duel, dp, dz)) {
        const CardNumber number = zone_card_number(duel, dp, dz);
        const u16 flipped = static_cast<u16>((b.flags >> kFlippedShift) & card_word_bits::kIndexMask);
        // The zone must still hold the card that was flipped; a different card there was not
        // turned up by this attack.
        const bool turned_up = flipped != 0 && flipped == zone_card_index(duel, dp, dz);
        // The deflector acts whether or not it was face down, while the cards in the list act only
        // when this attack turned them up.
        if (number == card::kAttackDeflector || (turned_up && number_in(number, kActWhenAttackFlips)))
          queue_card_effect(duel, zone_record(duel, dp, dz).card, dz, TRIGGER_FROM_ZONE, TRIG_DAMAGE_STEP, dp, e);
      }
      post_turn_trigger(duel, TRIG_DAMAGE_STEP, e);
      return 1;
    }
  }
}

namespace {

u16 side_summary(const BattleSide& s) {
  // Bit 0 is defence, bit 1 destroyed, bit 2 damage and bits 3-4 a copy of flag bits 6-7. A
  // monster destroyed in defence without damage gives 3 when those two are clear. Five bits per
  // side let both fit in one event parameter.
  return static_cast<u16>(((s.flags & kDefence) ? 1 : 0) | ((s.flags & kDestroyed) ? 2 : 0) | (s.damage ? 4 : 0) |
                          ((s.flags >> 6) & 3) << 3);
}

}  // namespace

namespace {

// The data of the damage calculation: the defender's value (DEF in defence,
// else ATK) in the high half, the attacker's ATK in the low half.
u32 damage_calc_data(Duel& duel) {
  const BattleSide& d = defender_side(duel);
  const u32 value = (d.flags & kDefence) ? d.def : d.atk;
  // A defender with DEF 1200 in defence against ATK 1350 gives 0x04B00546.
  return (value & 0xFFFF) << 16 | (attacker_side(duel).atk & 0xFFFF);
}

}  // namespace

int battle_step_damage(Duel& duel, int player) {
  (void)player;
  BattleRecord& b = rec(duel);
  const int ap = b.attacker_player();
  switch (battle_sub_step(duel)) {
    case 0: {
      // The event lists the cards by player number, not by role; in a direct attack the defending
      // player's entry is 0.
      const auto battler_card = [&](int p) -> u16 {
        if (p == ap) return zone_card_index(duel, p, attacker_zone(duel));
        return direct(duel) ? 0 : zone_card_index(duel, p, defender_zone(duel));
      };
      evt_post_for(duel, EVT_BATTLE_CALC, ap, battler_card(0), battler_card(1));
      battle_calc_stats(duel, true);
      // The trigger's data is read from the sides, so it can be built only after battle_calc_stats
      // has filled them.
      if (!(b.flags & kByEffect)) post_turn_trigger(duel, TRIG_DAMAGE_CALC, damage_calc_data(duel));
      set_sub_step(duel, 1);
      return 0;
    }
    case 1:
      // The damage is resolved on a later call than the calculation trigger, which leaves room for
      // answers to that trigger in between.
      battle_resolve_damage(duel, true);
      set_sub_step(duel, 2);
      return 0;
    case 2: {
      const BattleSide& s0 = b.sides[0];
      const BattleSide& s1 = b.sides[1];
      // The cap applies to the number sent in the event; the sides keep their full damage for step
      // 8.
      evt_post_for(duel, EVT_BATTLE_DAMAGE, ap, static_cast<u16>(std::min(s0.damage, kMaxBattleDamage)),
                   static_cast<u16>(std::min(s1.damage, kMaxBattleDamage)),
                   static_cast<u16>(side_summary(s0) | side_summary(s1) << 8));
      set_sub_step(duel, 3);
      return 0;
    }
    default:
      // Destroyed battlers leave their zones only after the damage event. The last parameter names
      // the copy, 0 for the attacker and 1 for the defender, as in battle_destroy_copy.
      if (attacker_side(duel).flags & kDestroyed) evt_post_for(duel, EVT_BATTLE_LEAVE_ZONE, ap, static_cast<u16>(attacker_zone(duel)), 0);
      if (defender_side(duel).flags & kDestroyed)
        evt_post_for(duel, EVT_BATTLE_LEAVE_ZONE, b.defender_player(), static_cast<u16>(defender_zone(duel)), 1);
      return 1;
  }
}

namespace {

// discarded from the hand, they take the battle damage away

constexpr CardNumber kHandDamageStoppers[] = {card::kHandDamageStopper, card::kHandDamageStopperReprint};

// The first hand card of the defender that stops battle damage and may be
// activated now (its cost and condition: the timing of the damage step
// closes the chain to it, the battle asks it itself); -1 when none.
int damage_stopper_in_hand(Duel& duel, int defender, bool check_activation) {
  const PlayerBlock& pb = duel.rec.player(defender);
  for (int i = 0; i < pb.hand_count; ++i) {
    const CardWord card = pb.hand[i];
    const CardNumber number = card_word_number(duel, card);
    if (number != kHandDamageStoppers[0] && number != kHandDamageStoppers[1]) continue;
    // Without the check the first matching card is returned whatever its cost or condition.
    if (!check_activation) return i;
    // The card answers the damage calculation, whose trigger the response
    // window has taken off the collected list by now.
    ChainLink link{};
    link.card = card_word_index(card);
    link_set_location(link, defender, LOC_HAND);
    link_set_handle(link, card_word_handle(card));
    link_set_trigger_type(link, TRIG_DAMAGE_CALC);
    link.data = damage_calc_data(duel);
    // A card that fails its cost or condition does not end the search; a later copy in the hand
    // may pass.
    if (duel.io.rules->check_cost_and_condition(duel, link, nullptr)) return i;
  }
  return -1;
}

int taker_of(const BattleSide& s) {
  // Damage is recorded on the side it arises for, but kTakenAcross makes the other player pay it.
  return (s.flags & kTakenAcross) ? opponent_of(battle_side_player(s)) : battle_side_player(s);
}

}  // namespace

int battle_step_apply_damage(Duel& duel, int player) {
  BattleRecord& b = rec(duel);
  const int defender = b.defender_player();
  BattleSide& d = b.sides[opponent_of(player)];
  switch (battle_sub_step(duel)) {
    case 0:
      // The question is put only when the defender would really take damage and holds a card that
      // can be activated. Battles by an effect skip it. The path is then sub-step 10, 11 and back
      // to 1.
      if (!(b.flags & kByEffect) && d.damage != 0 && taker_of(d) == defender &&
          damage_stopper_in_hand(duel, defender, true) >= 0) {
        set_sub_step(duel, 10);
        return 0;
      }
      set_sub_step(duel, 1);
      return 0;
    case 10:
      req_yes_no(duel, defender, kHandDamageStoppers[0]);
      set_sub_step(duel, 11);
      return 0;
    case 11:
      if (request_answer(duel) == 1) {
        // The hand is searched again because the answer came on a later call; an index of -1
        // leaves the damage as it is.
        const int index = damage_stopper_in_hand(duel, defender, false);
        if (index >= 0) {
          // The card word is copied out first, since the discard below changes the hand.
          const CardWord card = duel.rec.player(defender).hand[index];
          evt_show_activation_at(duel, defender, LOC_HAND, card_word_index(card), card_word_handle(card));
          // With the damage at 0, sub-step 1 takes no life points from the defender.
          d.damage = 0;
          evt_post_for(duel, EVT_BATTLE_CLEAR, defender);
          loc_discard_hand_card(duel, defender, index);
          duel.io.rules->hand_activation_toll(duel, defender);
        }
      }
      set_sub_step(duel, 1);
      return 0;
    case 1: {
      // The batch stays open until the end of this case, so triggers from both players' losses are
      // collected together.
      TriggerBatch batch(duel);
      const BattleSide& mine = b.sides[player & 1];
      // Both sides can carry damage; the acting player's is taken first. taker_of decides who
      // loses the points, which need not be the side's own player.
      if (mine.damage != 0) duel_battle_damage_lp(duel, taker_of(mine), static_cast<int>(mine.damage), d, mine);
      if (d.damage != 0) duel_battle_damage_lp(duel, taker_of(d), static_cast<int>(d.damage), mine, d);
      set_sub_step(duel, 2);
      return 0;
    }
    default:
      duel.io.rules->aura_destroy_check(duel);
      return 1;
  }
}

// ---- steps 9-11: after the damage ------------------------------------------

int battle_step_after_damage(Duel& duel, int player) {
  if (direct(duel)) return 1;
  BattleRecord& b = rec(duel);
  // The effects below go by these recorded sides, so a battler's card can still act after it was
  // destroyed. Where a link has to be put on a monster that got a kill, still_there is asked as
  // well.
  const BattleSide a = attacker_side(duel);
  const BattleSide d = defender_side(duel);
  const int ap = battle_side_player(a);
  const int dp = battle_side_player(d);
  (void)player;
  if (unsealed_number_in(duel, a, {card::kBanishesBothBattlers})) queue_side_effect(duel, a, TRIG_AFTER_DAMAGE, 0);
  if (unsealed_number_in(duel, a, kFifthTurnDoom)) {
    show_side(duel, a);
    evt_post_for(duel, EVT_COUNTDOWN_SET, dp, static_cast<u16>(battle_side_zone(d)), kFifthTurnCountdown);
  }
  // The link is earned by destroying the defender and surviving; the mirrored test below does the
  // same for the defender.
  if (unsealed_number_in(duel, a, {card::kWeakensPerKill}) && (d.flags & kDestroyed) && still_there(duel, a)) {
    show_side(duel, a);
    zone_add_link(duel, ap, a.card, side_ref(a), make_link_info(LINK_EXEMPTION));
  }
  if (unsealed_number_in(duel, d, {card::kBanishesBothBattlers, card::kBouncesAttacker}))
    queue_side_effect(duel, d, TRIG_AFTER_DAMAGE, 0);
  // Undead attackers are spared the countdown. It is set on the attacker's zone, while the
  // countdown above is set on the defender's.
  if (unsealed_number_in(duel, d, {card::kThirdTurnDoom}) &&
      zone_get_type(duel, ap, battle_side_zone(a)) != monster_type::kUndead) {
    show_side(duel, d);
    evt_post_for(duel, EVT_COUNTDOWN_SET, ap, static_cast<u16>(battle_side_zone(a)), kThirdTurnCountdown);
  }
  if (unsealed_number_in(duel, d, {card::kGroundsAttacker}) &&
      zone_get_type(duel, ap, battle_side_zone(a)) != monster_type::kSorcerer) {
    show_side(duel, d);
    zone_add_link(duel, ap, d.card, side_ref(a), 0x23);
  }
  if (unsealed_number_in(duel, d, {card::kWeakensPerKill}) && (a.flags & kDestroyed) && still_there(duel, d)) {
    show_side(duel, d);
    zone_add_link(duel, dp, d.card, side_ref(d), make_link_info(LINK_EXEMPTION));
  }
  const u16 flipped = static_cast<u16>((b.flags >> kFlippedShift) & card_word_bits::kIndexMask);
  // The flip effect needs the turned-up card to lie in its zone still, with the handle it fought
  // with.
  if (flipped != 0 && still_there(duel, d) && card_has_flip_effect(duel, flipped, 1)) {
    const int dz = battle_side_zone(d);
    const ZoneRecord& z = zone_record(duel, dp, dz);
    const CardPlaceWord place = make_card_place_word(card_word_handle(z.card), dp, dz, record_defence(z), true);
    const PackedTriggerWord word = make_trigger_word(flipped, dz, TRIGGER_FROM_ZONE, TRIG_AFTER_DAMAGE, dp);
    // The rules are asked before anything is shown, so a flip effect that cannot be used leaves no
    // event and no chain entry.
    if (duel.io.rules->can_chain_trigger(duel, word, card_word_handle(z.card), place)) {
      evt_post_for(duel, EVT_REACTION_04, dp, card_number_of(duel, flipped), 1);
      chain_add_triggered(duel, word, card_word_handle(z.card), place);
    }
  }
  return 1;
}

namespace {

// The links a battle's winner takes from the loser it destroyed.
void winner_links(Duel& duel, const BattleSide& loser, const BattleSide& winner) {
  const int wp = battle_side_player(winner);
  // In a double destruction the winner is gone too, and the links that sit on a monster are then
  // left out.
  const bool winner_there = still_there(duel, winner);
  if (winner_there && unsealed_number_in(duel, loser, kMarkTheirDestroyer)) {
    show_side(duel, loser);
    zone_add_link(duel, battle_side_player(loser), loser.card, side_ref(winner), make_link_info(LINK_EXEMPTION));
  }
  const CardNumber number = side_number(duel, winner);
  if (winner_there && number == card::kTributeAttackerPyreBoost && !side_sealed(duel, winner))
    zone_add_link(duel, wp, winner.card, side_ref(winner), make_link_info(LINK_LINGERING));
  // The link keeps the fallen monster's handle and the winner's player; bring_back_one reads both
  // back at the end of the battle phase.
  if (winner_there && number == card::kHoldsFallenAttacker && loser.card != 0 && duel.facts().is_monster(loser.card))
    zone_add_link(duel, wp, winner.card, side_ref(winner),
                  make_link_info(LINK_EXEMPTION, battle_side_handle(loser), wp));
  // This link goes on the player's record, not on a monster, so it is made even when the winner
  // has left its zone. Handle 0x21 is stored as 0x2100 | LINK_LINGERING.
  if (number == card::kRevivesItsKill)
    zone_add_player_link(duel, wp, winner.card, static_cast<u16>(battle_side_handle(loser) << 8 | LINK_LINGERING));
}

LeaveWord battle_leave_word(Duel& duel, const BattleSide& s, const ZoneRecord& copy, int cause_side) {
  const CardNumber number = card_word_number(duel, copy.card);
  // The two conditions are joined before the choice is made: a token, or a duel in which the
  // graveyard banishes, sends the card to the removed pile.
  const int destination = card_number_is_token(number) || graveyard_banishes(duel) ? LOC_REMOVED : LOC_GRAVEYARD;
  return leave_word_of(copy, battle_side_player(s), battle_side_zone(s),
                       leave_word::kDestroyed | leave_word::kBattle | leave_word::kFaceUp, cause_side, destination);
}

bool holds_partner_mark(const Duel& duel, const BattleSide& s) {
  const int p = battle_side_player(s);
  const int z = battle_side_zone(s);
  return zone_has_card_link(duel, p, z, card::kHoldsAttachedFoe) && zone_find_link_kind5(duel, p, z) != 0;
}

// The links the winners take from the monsters the battle destroyed.
void take_winner_links(Duel& duel) {
  const BattleRecord& b = rec(duel);
  const BattleSide a = attacker_side(duel);
  const BattleSide d = defender_side(duel);
  // A filled attacker copy means that the attacker fell, so the defender is the winner, and the
  // other way round. When both fell, each is treated as the other's destroyer.
  if (card_word_index(b.attacker_copy.card) != 0) winner_links(duel, a, d);
  if (card_word_index(b.defender_copy.card) != 0) winner_links(duel, d, a);
}

// The destroyed monsters leave their copies for their piles, and the rules
// that end the battle on the survivors act.
void send_the_fallen_on(Duel& duel) {
  BattleRecord& b = rec(duel);
  const BattleSide a = attacker_side(duel);
  const BattleSide d = defender_side(duel);
  // Both results are read before the first copy is sent on, so that handling one monster cannot
  // alter the answer for the other.
  const bool attacker_fell = card_word_index(b.attacker_copy.card) != 0;
  const bool defender_fell = card_word_index(b.defender_copy.card) != 0;
  TriggerBatch batch(duel);
  // 1 when the battlers belong to different players, 0 when one player controls both.
  const int across = battle_side_player(a) != battle_side_player(d) ? 1 : 0;
  if (attacker_fell)
    battle_destroy_copy(duel, battle_side_player(a), battle_side_zone(a), 0, b.attacker_copy, across,
                        battle_leave_word(duel, a, b.attacker_copy, battle_side_player(d)));
  if (defender_fell)
    battle_destroy_copy(duel, battle_side_player(d), battle_side_zone(d), 1, b.defender_copy, across,
                        battle_leave_word(duel, d, b.defender_copy, battle_side_player(a)));
  // The partners are looked up by the zones the battlers fought in, after the fallen have been
  // sent off.
  for (const BattleSide* s : {&a, &d})
    if (holds_partner_mark(duel, *s)) zone_destroy_kind5_partners(duel, battle_side_player(*s), battle_side_zone(*s));
  const int dp = battle_side_player(d);
  const int dz = battle_side_zone(d);
  // The link is on the defender's zone but strikes the attacker, and only if that same monster is
  // still there.
  if (zone_has_card_link(duel, dp, dz, card::kSnaresAttacker) && still_there(duel, a)) {
    evt_show_card_effect(duel, dp, card_index_of(duel, card::kSnaresAttacker));
    zone_destroy_one_as(duel, battle_side_player(a), battle_side_zone(a), battle_side_player(a) ^ dp,
                        card_index_of(duel, card::kSnaresAttacker));
  }
  if (zone_has_card_link(duel, dp, dz, card::kDestroysUmbralAfterCalc) && still_there(duel, d)) {
    show_side(duel, a);
    zone_destroy_one_as(duel, dp, dz, battle_side_player(a) ^ dp, a.card);
  }
}

// The destroy step of a battle that left its copies behind, in one go: the
// links the winners take do not touch what the rest reads.
void destroy_the_fallen(Duel& duel) {
  take_winner_links(duel);
  send_the_fallen_on(duel);
}

}  // namespace

int battle_step_destroy(Duel& duel, int player) {
  (void)player;
  if (direct(duel)) return 1;
  // The winners' links come first because they depend on the copies still holding the fallen
  // cards; the second call then sends those cards away.
  if (battle_sub_step(duel) == 0) {
    take_winner_links(duel);
    set_sub_step(duel, 1);
    return 0;
  }
  send_the_fallen_on(duel);
  return 1;
}

int battle_step_next_attack(Duel& duel, int player) {
  (void)player;
  const int dp = rec(duel).defender_player();
  const int dz = defender_zone(duel);
  if (!direct(duel) && dz < kMonsterZoneCount && zone_has_card_link(duel, dp, dz, card::kFaceDownRepelsEffects)) {
    // The mark is removed even when the monster is no longer in defence, so it cannot act in a
    // later battle.
    zone_remove_card_links(duel, dp, dz, card::kFaceDownRepelsEffects, false);
    if (record_defence(zone_record(duel, dp, dz))) {
      evt_show_activation(duel, dp, zone_card_index(duel, dp, dz), dz);
      zone_change_position_checked(duel, dp, dz, false, true, 0);
    }
  }
  duel_set_flag(duel, duel_bit::kDamageStep, false);
  battle_set_step(duel, kStepChooseAttacker, 0);
  // The loop has been closed back to step 1; a result of 1 would lead into the clean-up instead.
  return 0;
}

// ---- steps 12-13: the end of the battle ------------------------------------

namespace {

template <typename Visit>
void each_monster_zone(Duel& duel, Visit visit) {
  // The turn player's zones are visited first, which fixes the order in which the effects below
  // happen.
  const int first = duel.rec.turn_player();
  for (int p : {first, opponent_of(first)})
    for (int zone = 0; zone < kMonsterZoneCount; ++zone) visit(p, zone);
}

// One card::kHoldsFallenAttacker brings back the monster it destroyed; true when it did.
bool bring_back_one(Duel& duel) {
  bool done = false;
  each_monster_zone(duel, [&](int p, int zone) {
    // The visit cannot be broken off, so once a monster has been brought back the remaining zones
    // are skipped through done.
    if (done || zone_card_number(duel, p, zone) != card::kHoldsFallenAttacker || !zone_face_up(duel, p, zone)) return;
    const ZoneRecord& z = zone_record(duel, p, zone);
    for (int i = 0; i < z.link_count && !done; ++i) {
      const int kind = link_kind(z.link_info[i]);
      if (!is_card_link(kind) || kind == LINK_DECLARED_NAME) continue;
      if (card_number_of(duel, z.link_value[i] & card_word_bits::kIndexMask) != card::kHoldsFallenAttacker) continue;
      // The player comes from the field that winner_links filled with the winner's player, so the
      // monster returns to that side even if control has changed.
      const int to = (z.link_info[i] >> link_info::kTurnsShift) & 1;
      const CardHandle handle = static_cast<CardHandle>(link_param(z.link_info[i]));
      // The lowest bit of a handle names its owner: 0x35 belongs to player 1.
      const int owner = handle & 1;
      const int spell = zone_first_free_spell_zone(duel, to);
      // If the monster has left the graveyard or no spell zone is free, the link stays and the
      // search goes on with the next one.
      if (grave_find_handle(duel, owner, handle) < 0 || spell < 0) continue;
      evt_show_activation(duel, p, card_word_index(z.card), zone);
      zone_place_from_loc(duel, owner, LOC_GRAVEYARD, handle, to, spell, true, false);
      zone_link_equip(duel, to, make_zone_ref(to, spell), make_zone_ref(p, zone), LINK_ATTACHMENT);
      zone_remove_card_links(duel, p, zone, card::kHoldsFallenAttacker, false);
      // Placing and removing links has changed the board, so the loops stop here. The clean-up
      // calls again until nothing more can be brought back.
      done = true;
    }
  });
  return done;
}

// The kept links of card::kRevivesItsKill: while a player's record holds one, its effect is
// queued, one link per pass; a refused queueing drops the first link. The
// effect takes the links it answers off the record; the pass after it made
// sure of that (sub-step kKeptEffectRan + player), so that an effect that
// leaves its link cannot bring the clean-up round again and again.
constexpr int kCleanupKeptEffects = 4;
// The player is added to it: sub-step 41 means that player 1's effect was queued on the pass
// before.
constexpr int kKeptEffectRan = 40;

// The sub-step after a pass: the same one while links remain to queue.
int queue_kept_effect(Duel& duel, int sub) {
  if (sub >= kKeptEffectRan) {
    const int p = sub - kKeptEffectRan;
    // A link left after the effect had its chance is removed here; otherwise the same effect would
    // be queued again on the next pass.
    if (player_has_card_link(duel, p, card::kRevivesItsKill))
      zone_remove_player_links(duel, p, card::kRevivesItsKill, false);
    return kCleanupKeptEffects;
  }
  const u16 index = card_index_of(duel, card::kRevivesItsKill);
  for (int p = 0; p < 2; ++p) {
    if (!player_has_card_link(duel, p, card::kRevivesItsKill)) continue;
    if (chain_queue_effect(duel, make_trigger_word(index, kTriggerNoPlace, TRIGGER_FROM_ELSEWHERE, 0, p), 0))
      return kKeptEffectRan + p;
    zone_remove_player_links(duel, p, card::kRevivesItsKill, false);
    return sub;
  }
  // Neither player has a link left, so the clean-up moves from sub-step 4 to 5.
  return sub + 1;
}

}  // namespace

int battle_step_cleanup(Duel& duel, int player) {
  const int sub = battle_sub_step(duel);
  switch (sub) {
    case 0:
      post_turn_trigger(duel, TRIG_BATTLE_PHASE_END, 0);
      break;
    case 1:
      each_monster_zone(duel, [&](int p, int zone) {
        if (zone_card_number(duel, p, zone) != card::kDefendsAfterAttack || !zone_card_in_force(duel, p, zone)) return;
        const ZoneRecord& z = zone_record(duel, p, zone);
        // A monster with its use flag set, or already in defence, stays as it is.
        if ((z.state & zone_state::kUseFlag) || record_defence(z)) return;
        evt_show_activation(duel, p, card_word_index(z.card), zone);
        zone_change_position_checked(duel, p, zone, false, true, 0);
        zone_remove_card_links(duel, p, zone, card::kDefendsAfterAttack, true);
        zone_add_link(duel, p, card_word_index(z.card), make_zone_ref(p, zone), 0x2C);
      });
      break;
    case 2:
      each_monster_zone(duel, [&](int p, int zone) {
        if (!zone_has_card_link(duel, p, zone, card::kSerpentEquipAtk700)) return;
        evt_show_card_effect(duel, p, card_index_of(duel, card::kSerpentEquipAtk700));
        zone_destroy_one_as(duel, p, zone, 0, card_index_of(duel, card::kSerpentEquipAtk700));
      });
      break;
    case 3:
      // The sub-step is not advanced while a monster was brought back, so this case repeats, one
      // monster per call.
      if (bring_back_one(duel)) return 0;
      break;
    case kCleanupKeptEffects:
    case kKeptEffectRan:
    case kKeptEffectRan + 1:
      // queue_kept_effect chooses the next sub-step itself, so the shared increment at the end
      // must not run.
      set_sub_step(duel, queue_kept_effect(duel, sub));
      return 0;
    case 5:
      each_monster_zone(duel, [&](int p, int zone) {
        if (!zone_is_empty(duel, p, zone)) zone_remove_card_links(duel, p, zone, card::kStealRedirectsAttack, true);
      });
      break;
    case 6: {
      // The marked monsters are gathered first and destroyed in one operation, not one by one
      // during the walk.
      ZoneMask mask = 0;
      each_monster_zone(duel, [&](int p, int zone) {
        if (zone_has_card_link(duel, p, zone, card::kBattleDecoys)) mask |= zone_mask_bit(p, zone);
      });
      if (mask) zone_destroy_mask_as(duel, opponent_of(player), 0, mask);
      break;
    }
    default:
      zone_remove_player_links(duel, player, card::kOneAttackerEach, true);
      if (player_has_card_link(duel, player, card::kSecondBattlePhase)) {
        // The links are used up before the restart, so the same links cannot grant another round.
        // Step 0 is set by hand, hence the return of 0.
        zone_remove_player_links(duel, player, card::kSecondBattlePhase, true);
        battle_set_step(duel, 0, 0);
        return 0;
      }
      return 1;
  }
  set_sub_step(duel, sub + 1);
  return 0;
}

int battle_step_end_phase(Duel& duel, int player) {
  for (int p = 0; p < 2; ++p)
    for (int zone = LOC_SPELL_ZONE; zone < kFieldZone; ++zone)
      if (zone_card_number(duel, p, zone) == card::kCoinZeroesAttacker) zone_unlink_monster(duel, p, zone);
  // From here on battle_can_attack refuses this player for as long as the flag stays set.
  duel_set_player_flag(duel, player, turn_status::kCannotAttack, true);
  return 1;
}

// ---- helpers of the steps and the battle started by an effect ---------------

void battle_note_targets(Duel& duel) {
  BattleRecord& b = rec(duel);
  const int ap = b.attacker_player();
  const int dp = opponent_of(ap);
  const int targets = count_attackable(duel, ap, attacker_zone(duel));
  // The high byte counts the monsters that may be attacked, the low byte all monsters of the
  // defender: two of three gives 0x0203. The cap of 255 keeps the first count within its byte.
  b.target_counts = static_cast<u16>(std::min(targets, 255) << 8 | zone_count_monsters(duel, dp));
  b.attacker_handle = card_word_handle(zone_record(duel, ap, attacker_zone(duel)).card);
  // A direct attack has no defender, so its handle is 0 and no monster zone is read.
  b.defender_handle = direct(duel) || defender_zone(duel) >= kMonsterZoneCount
                          ? 0
                          : card_word_handle(zone_record(duel, dp, defender_zone(duel)).card);
}

// Returns 0 when the attack stands. A result of 1 means that the step was already set, back to the
// attacker's choice or to a new declaration, and the caller must then return 0.
int battle_recheck_attack(Duel& duel, int player) {
  BattleRecord& b = rec(duel);
  const int h = attacker_zone(duel);
  const ZoneRecord& az = zone_record(duel, player, h);
  const bool same_card = card_word_index(az.card) != 0 && card_word_handle(az.card) == b.attacker_handle;
  if (!same_card || !zone_can_attack(duel, player, h, false)) {
    // An attacker that is still there but can no longer attack has used its attack; if the card is
    // gone there is nothing left to mark.
    if (same_card) attack_done(duel, player, h);
    b.flags &= ~kDirectAttack;
    battle_set_step(duel, kStepChooseAttacker, 0);
    return 1;
  }
  const int dp = opponent_of(player);
  const u16 counts = static_cast<u16>(std::min(count_attackable(duel, player, h), 255) << 8 | zone_count_monsters(duel, dp));
  // A change in either count re-aims the attack, even when the chosen target itself is untouched.
  const bool unchanged = counts == b.target_counts;
  if (direct(duel)) {
    const bool allowed = zone_count_monsters(duel, dp) == 0 || zone_can_attack_directly(duel, player, h) ||
                         zone_monster_attack_rule(duel, player, h);
    return allowed && unchanged ? 0 : reaim(duel);
  }
  const int dz = defender_zone(duel);
  const ZoneRecord& dzr = zone_record(duel, dp, dz);
  const bool same_defender = card_word_index(dzr.card) != 0 && card_word_handle(dzr.card) == b.defender_handle;
  if (!same_defender || !unchanged) return reaim(duel);
  // A target that draws attacks keeps this one. Otherwise any other monster of the defender that
  // does so forces a new declaration.
  if (carries_attack_magnet(duel, dp, dz)) return 0;
  for (int z = 0; z < kMonsterZoneCount; ++z)
    if (z != dz && !zone_is_empty(duel, dp, z) && carries_attack_magnet(duel, dp, z)) return reaim(duel);
  return 0;
}

int battle_run_request(Duel& duel, int player, bool mark_attacked) {
  PlayerRequest& r = duel.rec.state.request;
  // The request keeps its own step from bit 9 upwards; the nine bits below it are preserved.
  const int step = r.state >> 9;
  if (step == 0) {
    // Starts at sub-step 1 of the damage step. Should an earlier battle have left a monster in a
    // copy, the first battle_run_step sends that one on before this battle begins.
    battle_set_step(duel, kStepDamageStart, 1);
    duel_set_flag(duel, duel_bit::kDamageStep, true);
    if (mark_attacked) attack_done(duel, rec(duel).attacker_player(), attacker_zone(duel));
    rec(duel).flags |= kByEffect;
    r.state = static_cast<u16>((r.state & 0x01FF) | 1u << 9);
    return 0;
  }
  battle_run_step(duel, player);
  // The request is finished once step 9 is reached; the steps from there on are not run by this
  // function.
  return battle_step(duel) >= kStepAfterDamage ? 1 : 0;
}

}  // namespace engine
