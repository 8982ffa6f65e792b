// The duel-flow events the duel screen presents: start and end, turns and
// phases, battle, life points, the chain, negation, the field, reactions,
// tribute and fusion marks, dice and coins, the special wins, the lesson
// commands, messages and card choices.
#include <array>
#include <string>

#include "engine/cards/card_names.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/card_requests.h"
#include "engine/flow/duel_setup.h"
#include "engine/flow/duel_text.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/field_cursor.h"
#include "engine/flow/handler_steps.h"
#include "engine/flow/life_points.h"
#include "engine/flow/screen_commands.h"
#include "engine/flow/screen_events.h"
#include "engine/flow/shell_port.h"
#include "engine/state/card_rules.h"
#include "engine/state/zone_links.h"

namespace engine {

namespace {

using namespace handler;

// The highest value the three phase bits can hold, stored between turns. It differs from
// kBattlePhase, so the first phase change of a turn does not send the end of an attack effect.
constexpr int kNoPhase = 7;
// Counted from EVT_PHASE_DRAW as 0, so this is the fourth code of the phase run that build_table
// fills.
constexpr int kBattlePhase = 3;

ScreenPort& screen_of(const Duel& duel) { return *duel.io.screen; }
bool is_monster_zone(int zone) { return zone >= 0 && zone < kMonsterZoneCount; }

// The meaning of a, b and c depends on the kind. A handler that also needs a card, a place or a
// text builds its Presentation itself and calls show.
void present(const Duel& duel, Show kind, int player = 0, int a = 0, int b = 0, int c = 0) {
  show(duel, Presentation{.kind = kind, .player = player, .a = a, .b = b, .c = c});
}
// A reaction to a card.
void react_to(const Duel& duel, Show kind, int player, CardNumber number, int b = 0) {
  duel.io.screen->present(Presentation{.kind = kind, .player = player, .number = number, .b = b});
}

// A first step that starts something; the later calls wait until `busy` is
// false.
template <typename Start, typename Busy>
void start_then_wait(Duel& duel, Start start, Busy busy) {
  // Step 0 starts and gives up the call, so busy is first asked on the following call. A start
  // that returns early only skips its own effect: the step still advances and the event ends
  // through the same wait.
  if (step(duel) == 0) {
    start();
    return next(duel);
  }
  if (!busy()) finish(duel);
}

// Used where the thing started is one of the general effects. Attacks, marks, overlays and banners
// have their own busy tests, and waiting on the wrong one would end the event at the wrong moment.
template <typename Start>
void start_then_wait_effects(Duel& duel, Start start) {
  start_then_wait(duel, start, [&] { return effects_busy(duel); });
}

// ---- duel flow ------------------------------------------------------------------

void play_duel_start(Duel& duel) {
  start_then_wait_effects(duel, [&] {
    present(duel, Show::DuelStartEffect);
    if (is_auto_duel(duel.rec.setup.mode)) present(duel, Show::AutoDuelBanner);
    if (is_lan_duel(duel.rec.setup.mode)) present(duel, Show::LanDuelBanner);
  });
}

void play_duel_end(Duel& duel) {
  start_then_wait_effects(duel, [&] {
    // Results 0 and 1 are a mirrored pair as seen by the event's player, so they are swapped when
    // that player is not the local one: a 0 posted for the other side is shown as 1. Result 2
    // reads the same from both sides and is left alone. From 3 up no effect is shown, and the
    // event still finishes once effects are idle.
    int result = current(duel).param1;
    if (result >= 3) return;
    if (player_of(duel) != duel.rec.local_player() && result < 2) result ^= 1;
    // Set by play_surrender, which has to run before this event for the ending to be shown as a
    // surrender.
    const bool surrendered = (duel.rec.duel_mode & duel_mode::kSurrendered) != 0;
    present(duel, Show::DuelEndEffect, 0, result, surrendered ? 1 : 0);
  });
}

// The phase last put on screen, kept in bits of turn_word beside the turn player.
// play_phase_change reads it to tell whether the battle phase is being left.
int displayed_phase(const Duel& duel) {
  return (duel.rec.state.turn_word & turn_word::kPhaseMask) >> turn_word::kPhaseShift;
}
void set_displayed_phase(Duel& duel, int phase) {
  // Only the phase bits are replaced, so the turn player bit in the same word survives. The value
  // is cut to three bits before the shift so that it cannot spill into its neighbours.
  u16& w = duel.rec.state.turn_word;
  w = static_cast<u16>((w & ~turn_word::kPhaseMask) | (phase & 7) << turn_word::kPhaseShift);
}

// Done in a single call with no wait. The event belongs to the player whose turn ends, which is
// why the indicator is sent for the opponent, with -1 in place of a phase.
void play_turn_change(Duel& duel) {
  DuelState& s = duel.rec.state;
  ++s.turn_count;
  s.phase_word = 0;
  // An exclusive or flips the turn player, so running this event twice would hand the turn back.
  s.turn_word ^= turn_word::kTurnPlayer;
  set_displayed_phase(duel, kNoPhase);
  present(duel, Show::PhaseIndicator, opponent_of(player_of(duel)), -1);
  finish(duel);
}

void play_phase_change(Duel& duel) {
  const int p = player_of(duel);
  // The phase comes from the event code itself, which needs the phase codes to stay consecutive
  // and in phase order. EVT_PHASE_DRAW gives 0 and the code three above it gives the battle phase.
  const int phase = event_code(current(duel)) - EVT_PHASE_DRAW;
  start_then_wait(duel, [&] {
    // Entering the battle phase opens the attack effect and leaving it closes it. The old phase
    // must be read before set_displayed_phase overwrites it, or the closing would be missed.
    if (phase == kBattlePhase) {
      screen_of(duel).attack_effect_begin(p);
    } else if (displayed_phase(duel) == kBattlePhase) {
      present(duel, Show::AttackEffectEnd);
    }
    set_displayed_phase(duel, phase);
    present(duel, Show::PhaseIndicator, p, phase);
  }, [&] { return screen_of(duel).is_phase_banner_busy(); });
}

void play_surrender(Duel& duel) {
  // The surrender decides the duel by itself: the life points stay as they
  // stood, and the board tells a surrender, not a defeat on life points.
  PlayerBlock& pb = duel.rec.player(player_of(duel));
  // Both flags are added to what is already set. The player's flag says who gave up, while the
  // mode bit is the one play_duel_end reads to choose the ending.
  pb.loss_flags = static_cast<u8>(pb.loss_flags | loss_flag::kSurrendered);
  duel.rec.duel_mode |= duel_mode::kSurrendered | duel_mode::kReplayExhausted;
  finish(duel);
}

// ---- battle ---------------------------------------------------------------------

void set_battle_flags(Duel& duel, int attacker, int defender, int attacker_zone, int target_zone, bool direct) {
  u32& f = duel.rec.battle.flags;
  // The old fields are cleared first because the new ones are only ORed in. Without this, zone 1
  // written over an earlier zone 2 would read as 3.
  f &= ~(battle_flag::kAttackerPlayer | battle_flag::kDefenderPlayer | battle_flag::kDirectAttack |
         7u << battle_flag::kAttackerZoneShift | 7u << battle_flag::kDefenderZoneShift);
  f |= static_cast<u32>(attacker & 1) | static_cast<u32>(defender & 1) << 1 | (direct ? battle_flag::kDirectAttack : 0) |
       static_cast<u32>(attacker_zone & 7) << battle_flag::kAttackerZoneShift |
       static_cast<u32>(target_zone & 7) << battle_flag::kDefenderZoneShift;
}

bool attack_busy(const Duel& duel) { return screen_of(duel).is_attack_effect_busy(); }

void play_attack(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel);
  // Both zones are checked on each call before anything starts, so an event with a bad zone ends
  // without touching the battle record.
  if (!is_monster_zone(e.param1) || !is_monster_zone(e.param2)) return finish(duel);
  start_then_wait(duel, [&] {
    // Parameter 3 holds the defending player plus one, so that 0 can mean "not given": 1 names
    // player 0, 2 names player 1, and 0 falls back to the attacker's opponent. The strike is told
    // the player only when it was given, and gets -1 otherwise.
    const int defender = e.param3 != 0 ? (e.param3 - 1) & 1 : opponent_of(p);
    set_battle_flags(duel, p, defender, e.param1, e.param2, false);
    screen_of(duel).attack_effect_aim(e.param1);
    present(duel, Show::AttackEffectStrike, e.param3 != 0 ? defender : -1, e.param2);
  }, [&] { return attack_busy(duel); });
}

void play_direct_attack(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel);
  if (!is_monster_zone(e.param1)) return finish(duel);
  start_then_wait(duel, [&] {
    // There is no target monster, so the record gets 5 as the target zone together with the direct
    // flag, while the strike below gets -1 as its zone.
    set_battle_flags(duel, p, opponent_of(p), e.param1, 5, true);
    screen_of(duel).attack_effect_aim(e.param1);
    present(duel, Show::AttackEffectStrike, opponent_of(p), -1);
  }, [&] { return attack_busy(duel); });
}

void play_attack_aim_reset(Duel& duel) {
  present(duel, Show::AttackEffectResetAim);
  finish(duel);
}

void play_attack_aim(Duel& duel) {
  // The aim is set first and then held. The event ends in the same call without waiting for the
  // attack effect.
  screen_of(duel).attack_effect_aim(current(duel).param1);
  screen_of(duel).attack_effect_hold();
  finish(duel);
}

void play_battle_damage(Duel& duel) {
  const u16 display = current(duel).param3;
  start_then_wait(duel, [&] {
    // The damage step has to run before the presentation, because the two damage values shown are
    // read from the battle sides afterwards. It runs in step 0 only, so the waiting calls do not
    // resolve the damage again.
    run_step(flow_steps(duel).battle_resolve_damage, duel);
    const auto& sides = duel.rec.battle.sides;
    present(duel, Show::AttackEffectShowDamage, 0, static_cast<int>(sides[0].damage), static_cast<int>(sides[1].damage),
            display);
  }, [&] { return attack_busy(duel); });
}

// Takes a fighting monster off the field in two calls. The first requests the move on screen while
// the zone still holds the card; the second saves the zone into the battle copy and empties it.
// play_battle_destroy works from that copy, so this event must come first.
void play_battle_leave_zone(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel), zone = e.param1;
  if (!is_monster_zone(zone)) return finish(duel);
  ZoneRecord& z = zone_record(duel, p, zone);
  if (step(duel) == 0) {
    // The card moves from its zone to index 255 of the same zone, keeping its position and facing.
    // play_battle_destroy takes 255 as the starting place of the card's next move.
    duel_request_card_move_direct(duel, card_word_index(z.card), zone_word(z, p, zone),
                                  make_location_word(p, zone, 255, z.state & zone_state::kDefence, z.state & zone_state::kFaceUp));
    return next(duel);
  }
  // Links go while the zone is still occupied, and the copy is taken after that, so the saved
  // record is the one left by the link removal. Parameter 2 picks the side: 0 the attacker's copy,
  // anything else the defender's.
  zone_remove_links_to_position(duel, p, zone);
  (e.param2 != 0 ? duel.rec.battle.defender_copy : duel.rec.battle.attacker_copy) = z;
  z = ZoneRecord{};
  // The mask has 16 bits for each player, so zone 2 of player 1 is bit 18. Clearing it keeps a
  // pending destruction from applying to whatever enters the emptied zone next.
  duel.rec.state.destroy_mask &= ~(1u << (zone + 16 * p));
  finish(duel);
}

// The copy is named by its battle side as posted: 0 the attacker's, 1 the
// defender's; its player and zone come from the battle record.
void play_battle_destroy(Duel& duel) {
  const DuelEvent& e = current(duel);
  const BattleRecord& b = duel.rec.battle;
  const bool defender = e.param1 & 1;
  const int cp = defender ? b.defender_player() : b.attacker_player();
  const int cz = defender ? b.defender_zone() : b.attacker_zone();
  const bool to_removed = e.param2 & 1;
  const ZoneRecord& copy = defender ? b.defender_copy : b.attacker_copy;
  // A side above 1 or a recorded zone outside the monster zones ends the event before any effect
  // or card move. The test runs on each call, not just the first.
  if (e.param1 > 1 || !is_monster_zone(cz)) return finish(duel);
  switch (step(duel)) {
    case 0:
      // A card index of 0 means the copy is empty, so there is nothing to destroy.
      if (card_word_index(copy.card) == 0) return finish(duel);
      show(duel, Presentation{.kind = Show::ExplosionEffect,
                              .at = make_location_word(cp, cz, 255, copy.state & zone_state::kDefence, copy.state & zone_state::kFaceUp),
                              .card_index = card_word_index(copy.card)});
      reset_counter(duel);
      return next(duel);
    case 1:
      // Leaves the explosion on screen for a moment before the card itself moves. The counter was
      // reset in step 0 for this pause.
      if (frames_elapsed(duel, 15)) next(duel);
      return;
    case 2: {
      // The two destroyed marks are set on a copy of the card word, which is then put in the pile.
      // The extra cause mark is set or cleared outright, so a value left from earlier does not
      // travel with the card.
      CardWord c = copy.card | card_word_bits::kDestroyedInBattleThisTurn | card_word_bits::kDestroyedThisTurn;
      c = (e.param3 & 1) ? (c | card_word_bits::kExtraCauseMark) : (c & ~card_word_bits::kExtraCauseMark);
      const int owner = card_word_owner(c);
      // The loss is counted only when the card goes to the graveyard and its owner was also the
      // player controlling it. A borrowed monster or a removed one is not counted.
      if (owner == cp && !to_removed) mark_monster_loss(duel, owner, c);
      // The finished card word is stored with the event because step 3 runs in a later call, where
      // this local is gone, and needs it for the reaction.
      animated(duel) = c;
      const LocationWord from = make_location_word(cp, cz, 255, copy.state & zone_state::kDefence, copy.state & zone_state::kFaceUp);
      loc_remove_card(duel, cp, cz, 255);
      // The card goes to its owner's pile, which need not belong to the player who controlled it.
      // The state changes first; the move on screen then runs from the place it held to that pile.
      loc_put_card(duel, owner, to_removed ? LOC_REMOVED : LOC_GRAVEYARD, 0, c);
      duel_request_card_move_direct(duel, card_word_index(c), from, pile(owner, to_removed ? LOC_REMOVED : LOC_GRAVEYARD, 1, true));
      return next(duel);
    }
    case 3:
      react_to(duel, Show::ReactCardDestroyed, player_of(duel), duel.facts().index_to_number(card_word_index(animated(duel))));
      return next(duel);
    default:
      return finish_when_effects_idle(duel);
  }
}

void play_battle_clear(Duel& duel) {
  BattleRecord& b = duel.rec.battle;
  b.sides[opponent_of(b.attacker_player())].damage = 0;
  // Pending life point changes are dropped before both players are sent a change of 0, so the
  // display is not refreshed while they are still waiting.
  lp_clear_pending(duel);
  for (int p = 0; p < 2; ++p) present(duel, Show::LifePointsChange, p, 0, -1);
  finish(duel);
}

// ---- life points ----------------------------------------------------------------

bool counters_busy(const Duel& duel) { return lp_counter_busy(duel, 0) || lp_counter_busy(duel, 1); }

// Shared by gain and loss, which differ only in the sign: a loss with 500 in parameter 1 runs as
// -500. The change is shown twice with the same amount, first with the last argument true and
// later with it false, with the reaction and a short pause in between.
void play_life_point_change(Duel& duel, bool gain) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel);
  const int amount = gain ? e.param1 : -static_cast<int>(e.param1);
  switch (step(duel)) {
    case 0:
      // The first showing is skipped if either player's display is being held, not just this
      // player's. The step advances in both cases, so the second showing still takes place.
      if (!lp_is_holding(duel, 0) && !lp_is_holding(duel, 1)) lp_show_change(duel, p, amount, -1, true);
      return next(duel);
    case 1:
      if (counters_busy(duel)) return;
      if (e.param3 != 0) present(duel, Show::ReactLifePointChange, p, amount);
      reset_counter(duel);
      return next(duel);
    case 2:
      // While effects run, the call returns before frames_elapsed, so the pause of 11 begins only
      // once the reaction is over.
      if (effects_busy(duel)) return;
      if (frames_elapsed(duel, 11)) next(duel);
      return;
    case 3:
      lp_show_change(duel, p, amount, -1, false);
      return next(duel);
    default:
      // The music choice waits until both counters have stopped, so it is not made while the
      // change is still being shown.
      if (counters_busy(duel)) return;
      present(duel, Show::PlayDuelBgmByLead);
      return finish(duel);
  }
}

void play_lp_gain(Duel& duel) { play_life_point_change(duel, true); }
void play_lp_loss(Duel& duel) { play_life_point_change(duel, false); }

// ---- chain, negation and field -------------------------------------------------------

constexpr int kChainAddCalls = 5;

void play_chain_add(Duel& duel) {
  const DuelEvent& e = current(duel);
  // The marker is added in step 0 only. If the screen refuses it, the event ends at once instead
  // of using up the remaining calls.
  if (step(duel) == 0 && !screen_of(duel).chain_marker_add(player_of(duel), e.param1, e.param2)) return finish(duel);
  if (step(duel) + 1 >= kChainAddCalls) return finish(duel);
  next(duel);
}

void play_chain_resolve(Duel& duel) {
  const DuelEvent& e = current(duel);
  start_then_wait(duel, [&] { present(duel, Show::ChainMarkerResolve, player_of(duel), e.param1, e.param2); },
                  [&] { return screen_of(duel).is_chain_marker_busy(); });
}

void play_negate(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel), zone = e.param1;
  if (effects_busy(duel)) return;
  // The step test is also the normal ending. The first call writes the flag and advances; a later
  // call gets past the busy check once effects are idle and finishes here. A zone beyond the field
  // zone, or an empty one, ends here before anything is written.
  if (step(duel) != 0 || zone > kFieldZone || zone_is_empty(duel, p, zone)) return finish(duel);
  zone_write_flag(duel, p, zone, zone_bit::kEffectsNegated, e.param2 != 0);
  // The effect is shown only when negation is switched on and parameter 3 is 0. Switching it off
  // changes the flag silently.
  if (e.param2 != 0 && e.param3 == 0)
    show(duel, Presentation{.kind = Show::NegateEffect, .at = place_word(duel, p, zone, 0)});
  next(duel);
}

void play_field_change(Duel& duel) {
  const u16 kind = current(duel).param1 & field_state::kFieldCodeMask;
  start_then_wait(duel, [&] {
    u16& f = duel.rec.state.field_state;
    // Only the field code is replaced. The other bits of field_state hold separate state and must
    // survive the change.
    f = static_cast<u16>((f & ~field_state::kFieldCodeMask) | kind);
    present(duel, Show::FieldKind, 0, kind);
  }, [&] { return screen_of(duel).is_field_view_busy(); });
}

// ---- reactions, tribute and fusion ------------------------------------------------------

void play_reaction_02(Duel& duel) {
  start_then_wait_effects(duel, [&] { present(duel, Show::ReactResponseChosen, player_of(duel)); });
}

void play_reaction_04(Duel& duel) {
  const DuelEvent& e = current(duel);
  start_then_wait_effects(duel, [&] { react_to(duel, Show::ReactFlipEffect, player_of(duel), event_number(e, 1), e.param2); });
}

void play_reaction_card(Duel& duel) {
  const DuelEvent& e = current(duel);
  if (step(duel) == 0) {
    react_to(duel, Show::ReactCard, player_of(duel), event_number(e, 1), e.param3);
    return next(duel);
  }
  if (effects_busy(duel)) return;
  // The reaction must have ended before the music is chosen again. This is the one thing that sets
  // this handler apart from the simpler reactions above.
  present(duel, Show::PlayDuelBgmByLead);
  finish(duel);
}

bool marks_busy(const Duel& duel) { return screen_of(duel).are_marks_busy(); }

// As posted: p1 the tribute's player, p2 its zone.
void play_tribute_mark(Duel& duel) {
  const DuelEvent& e = current(duel);
  // A zone outside the monster zones gets no mark, but the event still finishes. Marks do not hold
  // up the flow here; the release event is the one that waits for them.
  if (is_monster_zone(e.param2)) screen_of(duel).start_tribute_effect(e.param1 & 1, e.param2);
  finish(duel);
}

void play_tribute_release(Duel& duel) {
  const DuelEvent& e = current(duel);
  start_then_wait(duel, [&] { present(duel, Show::TributeRelease, player_of(duel), e.param1 + e.param2); },
                  [&] { return marks_busy(duel); });
}

void play_fusion_material_mark(Duel& duel) {
  const DuelEvent& e = current(duel);
  screen_of(duel).start_fusion_material_effect(player_of(duel), e.param1, e.param2);
  finish(duel);
}

void play_fusion_material_release(Duel& duel) {
  const DuelEvent& e = current(duel);
  start_then_wait(duel, [&] { present(duel, Show::FusionMaterialRelease, player_of(duel), e.param1, e.param2); },
                  [&] { return marks_busy(duel); });
}

void play_fusion_materials(Duel& duel) {
  const DuelEvent& e = current(duel);
  EventScratch& s = duel.rec.scratch;
  // The materials are parked in the scratch record because the fusion event has no room for them.
  // play_fusion reads all three, so this event has to be handled before it.
  s.remembered_card = event_card_index(duel, e, 1);
  s.fusion_material_2 = event_card_index(duel, e, 2);
  s.fusion_material_3 = event_card_index(duel, e, 3);
  finish(duel);
}

void play_fusion(Duel& duel) {
  const int p = player_of(duel);
  switch (step(duel)) {
    case 0:
      present(duel, Show::ReactFusion, p);
      return next(duel);
    case 1: {
      // The reaction finishes before the fusion effect starts. The result card comes from this
      // event, and the three materials from what play_fusion_materials stored.
      if (effects_busy(duel)) return;
      const EventScratch& s = duel.rec.scratch;
      show(duel, Presentation{.kind = Show::FusionEffect,
                              .player = p,
                              .card_index = event_card_index(duel, current(duel), 1),
                              .a = s.remembered_card,
                              .b = s.fusion_material_2,
                              .c = s.fusion_material_3});
      return next(duel);
    }
    default:
      return finish_when_effects_idle(duel);
  }
}

// ---- dice, coins and the special wins ------------------------------------------------------

LocationWord face_up_at(int player, int location) { return make_location_word(player, location & 0x1F, 0, false, true); }

void play_dice_roll(Duel& duel) {
  const DuelEvent& e = current(duel);
  start_then_wait_effects(duel, [&] {
    show(duel, Presentation{.kind = Show::DiceEffect, .at = face_up_at(player_of(duel), e.param2 & 0xFF), .a = e.param1});
  });
}

void play_coin_toss(Duel& duel, int coins) {
  const DuelEvent& e = current(duel);
  start_then_wait_effects(duel, [&] {
    // The posted values are inverted for the effect. One coin: 0 becomes 1 and anything else
    // becomes 0. Three coins: each of the low three bits is flipped, so 5 (binary 101) becomes 2
    // (binary 010).
    const int results = coins == 1 ? (e.param2 == 0 ? 1 : 0) : (~e.param2 & 7);
    show(duel, Presentation{.kind = Show::CoinEffect,
                            .at = face_up_at(player_of(duel), e.param3 & 0xFF),
                            .a = results,
                            .b = e.param1 == 0 ? 1 : 0,
                            .c = coins});
  });
}
// The handler table calls its entries with the duel alone, so the coin count is fixed by these two
// small wrappers.
void play_coin_toss_1(Duel& duel) { play_coin_toss(duel, 1); }
void play_coin_toss_3(Duel& duel) { play_coin_toss(duel, 3); }

void play_tesk_letter(Duel& duel) {
  const DuelEvent& e = current(duel);
  start_then_wait_effects(duel, [&] {
    show(duel, Presentation{.kind = Show::TeskEffect,
                            .at = make_location_word(player_of(duel), LOC_SPELL_ZONE, e.param2 % 5),
                            .a = e.param1});
  });
}

// The letter win shown: the satchel, then the four letters it placed.
constexpr std::array<CardNumber, 5> kLetterWinCards = {card::kFourLettersWin, kLetterCards[0], kLetterCards[1], kLetterCards[2],
                                                kLetterCards[3]};

void play_tesk_win(Duel& duel) {
  const int p = player_of(duel);
  switch (step(duel)) {
    case 0:
      present(duel, Show::CurtainCloseEffect);
      return next(duel);
    case 1:
      // Each of the five cards is looked up in the player's spell zones and shown at the first
      // zone that holds it. The search stops there, so a second copy is not shown. A card not
      // found is passed over, and its position in the list is still what the effect gets as k.
      for (int k = 0; k < 5; ++k) {
        const u16 card = card_index_of(duel, kLetterWinCards[k]);
        for (int zone = LOC_SPELL_ZONE; zone < kFieldZone; ++zone) {
          // Index 0 marks an empty zone, so without the first test an unknown card would match the
          // first empty zone.
          if (card == 0 || card_word_index(zone_record(duel, p, zone).card) != card) continue;
          show(duel, Presentation{.kind = Show::TeskEffect, .at = place_word(duel, p, zone, 0), .a = k, .b = 1});
          break;
        }
      }
      return next(duel);
    default:
      return finish_when_effects_idle(duel);
  }
}

// The five pieces of the win by pieces, in the order they rise.
constexpr CardNumber kPieceCards[] = {card::kNormalPsion300, card::kNormalMachine300, card::kNormalKnight800,
                               card::kNormalTidal300, card::kNormalPsion1200};

void play_ormath_win(Duel& duel) {
  const int p = player_of(duel);
  switch (step(duel)) {
    case 0:
      present(duel, Show::ReactOrmathWin, p);
      return next(duel);
    case 1:
      if (screen_of(duel).any_task_alive()) return;
      reset_counter(duel);
      return next(duel);
    case 2: {
      // Every 16th call one of the pieces rises out of the hand.
      const int calls = counter(duel);
      // The pieces rise at counts 0, 16, 32, 48 and 64. The limit on the shifted count keeps the
      // lookup inside the five-entry list. The wait of 80 gives the last piece the same 16 counts
      // as the others.
      if ((calls & 15) == 0 && (calls >> 4) < 5)
        show(duel, Presentation{.kind = Show::CardRiseEffect, .player = p, .card_index = card_index_of(duel, kPieceCards[calls >> 4])});
      if (frames_elapsed(duel, 80)) next(duel);
      return;
    }
    case 3:
    // Two steps share this gate, so effects have to be found idle in two separate calls before the
    // closing effect starts.
    case 4:
      if (!effects_busy(duel)) next(duel);
      return;
    case 5:
      present(duel, Show::OrmathEffect);
      return next(duel);
    default:
      return finish_when_effects_idle(duel);
  }
}

// ---- the lesson commands --------------------------------------------------------------------

bool overlay_busy(const Duel& duel) { return screen_of(duel).is_overlay_busy(); }

template <typename Start>
void start_then_wait_overlay(Duel& duel, Start start) {
  start_then_wait(duel, start, [&] { return overlay_busy(duel); });
}

void play_tutorial_bustup_show(Duel& duel) {
  start_then_wait_overlay(duel, [&] { present(duel, Show::TutorialBustupShow, 0, current(duel).param1 & 1); });
}
void play_tutorial_bustup_hide(Duel& duel) {
  start_then_wait_overlay(duel, [&] { present(duel, Show::TutorialBustupHide); });
}

// Position of a lesson text, passed on as a, b and c of the presentation. Events name a preset by
// its index, so the order of the table must not change.
struct TextPreset {
  int x, y, z;
};
constexpr TextPreset kTextPresets[] = {{260, 500, -1}, {260, 100, -1}, {16, 500, -1}, {16, 100, -1}, {260, 500, 4},
                                       {260, 100, 5},  {16, 500, 6},   {16, 100, 7},  {260, 100, 4}};

void play_tutorial_text_show(Duel& duel) {
  const DuelEvent& e = current(duel);
  // Parameter 2 comes from the event, so it is checked against the table before use. With nine
  // presets, 0 to 8 are valid and 9 ends the event without any text.
  if (e.param2 >= std::size(kTextPresets)) return finish(duel);
  start_then_wait_overlay(duel, [&] {
    const TextPreset& preset = kTextPresets[e.param2];
    show(duel, Presentation{.kind = Show::TutorialTextShow,
                            .player = e.param3 == 0 ? 1 : 0,
                            .a = preset.x,
                            .b = preset.y,
                            .c = preset.z,
                            .text = duel.cards().dlg_text(e.param1)});
  });
}
void play_tutorial_text_hide(Duel& duel) {
  start_then_wait_overlay(duel, [&] { present(duel, Show::TutorialTextHide); });
}

void play_tutorial_spotlight_show(Duel& duel) {
  const DuelEvent& e = current(duel);
  start_then_wait_overlay(duel, [&] {
    // The event's player selects the shape: 1 for a rectangle, 0 for a point that takes the three
    // parameters as they are.
    if (player_of(duel)) {
      // Two corners of three decimal digits per coordinate are packed across the three parameters.
      // With 1200, 8036 and 240: x1 is 120, y1 is 0 * 100 + 80 = 80, x2 is 36 * 10 + 0 = 360 and
      // y2 is 240.
      const int x1 = e.param1 / 10, y1 = (e.param1 % 10) * 100 + e.param2 / 100;
      const int x2 = (e.param2 % 100) * 10 + e.param3 / 1000, y2 = e.param3 % 1000;
      show(duel, Presentation{.kind = Show::TutorialSpotRect,
                              .a = x1 + (x2 - x1) / 2,
                              .b = y1 + (y2 - y1) / 2,
                              .c = (x2 - x1) / 2,
                              .d = (y2 - y1) / 2});
    } else {
      present(duel, Show::TutorialSpotPoint, 0, e.param1, e.param2, e.param3);
    }
  });
}
void play_tutorial_spotlight_hide(Duel& duel) {
  start_then_wait_overlay(duel, [&] { present(duel, Show::TutorialSpotlightHide); });
}

// The step counts the calls; a count the 7-bit step cannot reach waits as
// long as it can.
void play_wait_frames(Duel& duel) {
  const int count = std::min<int>(current(duel).param1, play_step::kStepMask);
  // A count of 3 advances on steps 0, 1 and 2 and finishes on the fourth call. A count of 0
  // finishes at once.
  if (step(duel) >= count) return finish(duel);
  next(duel);
}

void play_tutorial_expect(Duel& duel) {
  const DuelEvent& e = current(duel);
  show(duel, Presentation{.kind = Show::TutorialExpect,
                          .at = make_location_word(player_of(duel), e.param2 & 31, e.param3 & 0xFF),
                          .a = e.param1});
  finish(duel);
}

// From this value up, parameter 2 of the click event names no card place, so the input is accepted
// with nothing under the cursor.
constexpr int kNoCardLocation = 16;

// Has no steps: each call tests the cursor and the input afresh, and the event stays current until
// both fit.
void play_tutorial_expect_click(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int focused = ui_hovered_sprite_pos(duel);
  // A negative position means no card is under the cursor. Otherwise player, location and index
  // must all match the expected card before the focus is frozen and the input is looked at.
  if (focused >= 0) {
    const LocationWord at = static_cast<LocationWord>(focused);
    if (location_word_player(at) != player_of(duel) || location_word_location(at) != e.param2 ||
        location_word_index(at) != e.param3)
      return;
    screen_of(duel).freeze_card_focus();
  } else if (e.param2 < kNoCardLocation) {
    return;
  }
  const u32 input = duel.rec.screen_commands;
  // Parameter 1 chooses what ends the wait: 0 needs only the right cursor position, 1 needs a
  // confirm command, and anything higher needs a cancel command.
  if (e.param1 == 0 || (e.param1 == 1 && (input & screen_command::kConfirmMask)) ||
      (e.param1 > 1 && (input & screen_command::kCancelMask)))
    finish(duel);
}

void play_tutorial_wait(Duel& duel) {
  const DuelEvent& e = current(duel);
  // Two 16-bit parameters form one 32-bit value with parameter 2 as the upper half, so 5 and 2
  // give 2 * 65536 + 5 = 131077.
  start_then_wait(duel, [&] { present(duel, Show::TutorialWait, 0, static_cast<int>(static_cast<u32>(e.param2) << 16 | e.param1)); },
                  [&] { return screen_of(duel).is_tutorial_wait_pending(); });
}

// The replay cursor goes to the label record (code 250 of player 0) with the
// label; never to the first record. Without such a label it stays rewound.
void jump_to_label(Duel& duel, u16 label) {
  ShellPort& shell = *duel.io.shell;
  shell.rewind_replay();
  for (;;) {
    shell.next_replay_record();
    // The end is tested before the record is read. This is also what stops the search when the
    // label does not exist.
    if (shell.is_replay_at_end()) {
      shell.rewind_replay();
      return;
    }
    const auto record = shell.replay_record();
    if (record && record->code == EVT_LABEL && record->param1 == label) return;
  }
}

void play_jump(Duel& duel) {
  jump_to_label(duel, current(duel).param1);
  finish(duel);
}

void play_jump_if_answer(Duel& duel) {
  const DuelEvent& e = current(duel);
  // Compares the answer left by an earlier message or choice event. Without a match the replay
  // simply goes on with the following record.
  if (duel.rec.ui_answer == e.param2) jump_to_label(duel, e.param1);
  finish(duel);
}

void play_tutorial_set(Duel& duel) {
  present(duel, Show::TutorialLessonMode, 0, current(duel).param1);
  finish(duel);
}

void play_nothing(Duel& duel) { finish(duel); }

// ---- messages and card choices ---------------------------------------------------------------------

constexpr int kDialogCardList = 8;
constexpr u32 kCardNameText = 140;
constexpr u32 kTwoLineFirst = 169, kTwoLineLast = 203, kTwoLineSecond = 204;

// The text of a message event: text id in parameter 2, a card number in
// parameter 3 for the card-name text.
std::string message_text(const Duel& duel, const DuelEvent& e) {
  const u16 text_id = e.param2;
  const CardLookup& cards = duel.cards();
  std::string text;
  if (text_id >= kTwoLineFirst && text_id <= kTwoLineLast) {
    duel_text_copy(cards, text, TextId{text_id});
    duel_text_append(cards, text, "<BR>");
    duel_text_append(cards, text, TextId{kTwoLineSecond});
  } else if (text_id == kCardNameText) {
    // Only this text has a card name filled in. The card is named by parameter 3, which a message
    // of another kind uses for other purposes.
    const std::string name(cards.card_name(event_card_index(duel, e, 3)));
    duel_text_format_s(cards, text, TextId{kCardNameText}, std::string_view(name));
  } else {
    duel_text_copy(cards, text, TextId{text_id});
  }
  return text;
}

void play_message(Duel& duel) {
  const DuelEvent& e = current(duel);
  if (step(duel) == 0) {
    const std::string text = message_text(duel, e);
    // Cleared before the dialog opens, so that a later jump does not act on an answer to an
    // earlier question.
    duel.rec.ui_answer = 0;
    // Bit 8 of parameter 3 becomes the lowest bit of the request argument: 0x100 sets it and 0x0FF
    // does not. It is ORed in, so a bit already set stays set.
    if (e.param1 == kDialogCardList) duel.rec.state.request.args[0] |= (e.param3 >> 8) & 1;
    show(duel, Presentation{.kind = Show::MessageDialog, .a = e.param1, .b = e.param3, .text = text});
    return next(duel);
  }
  if (!screen_of(duel).is_dialog_alive()) finish(duel);
}

void play_choice_open(Duel& duel) {
  const DuelEvent& e = current(duel);
  if (step(duel) == 0) {
    // Without a kind: text 170 asks to put cards back in order, any other one card.
    const int kind = e.param3 != 0 ? e.param3 : (e.param1 == 170 ? 11 : 6);
    open_card_choice(duel, player_of(duel), kind, event_number(e, 1), e.param2);
    return next(duel);
  }
  if (is_card_choice_busy(duel)) return;
  // The answer is the cursor position in the list, not a card. play_choice_answer can then replace
  // it with the number of a card.
  duel.rec.ui_answer = duel.rec.choice_list.cursor;
  finish(duel);
}

void play_choice_answer(Duel& duel) {
  const DuelEvent& e = current(duel);
  // With any other value of parameter 1 the answer stays as it was.
  if (e.param1 == 1) {
    for (int i = 0; i < choice_count(duel); ++i) {
      // The first entry with the wanted tag supplies the card number. If no entry has it, the
      // earlier answer remains, so a jump that follows would compare against that.
      if (choice_tag(duel, i) != e.param2) continue;
      duel.rec.ui_answer = card_number_value(duel.facts().index_to_number(choice_card(duel, i)));
      break;
    }
  }
  finish(duel);
}

constexpr std::array<EventHandler, kLastEventCode + 1> build_table() {
  // Starts with every entry null, so a code not listed below has no handler and the lookup reports
  // that as null.
  std::array<EventHandler, kLastEventCode + 1> t{};
  t[EVT_TURN_CHANGE] = play_turn_change;
  t[EVT_DUEL_END] = play_duel_end;
  t[EVT_ORMATH_WIN] = play_ormath_win;
  t[EVT_TESK_WIN] = play_tesk_win;
  t[EVT_REACTION_02] = play_reaction_02;
  t[EVT_CHAIN_ADD] = play_chain_add;
  t[EVT_CHAIN_RESOLVE] = play_chain_resolve;
  t[EVT_FIELD_CHANGE] = play_field_change;
  // These codes do nothing but still need a handler that finishes. A label is only a target for
  // jump_to_label, so it passes straight through when it is reached as an event.
  t[EVT_BLANK_1] = t[EVT_BLANK_2] = t[EVT_BLANK_3] = t[EVT_BLANK_4] = t[EVT_BLANK_5] = t[EVT_LABEL] = play_nothing;
  t[EVT_DUEL_START] = play_duel_start;
  t[EVT_BATTLE_DAMAGE] = play_battle_damage;
  t[EVT_ATTACK] = play_attack;
  t[EVT_DIRECT_ATTACK] = play_direct_attack;
  t[EVT_BATTLE_LEAVE_ZONE] = play_battle_leave_zone;
  t[EVT_SURRENDER] = play_surrender;
  t[EVT_LP_GAIN] = play_lp_gain;
  t[EVT_LP_LOSS] = play_lp_loss;
  for (u16 code = EVT_PHASE_DRAW; code <= EVT_PHASE_END; ++code) t[code] = play_phase_change;
  t[EVT_ATTACK_AIM_RESET] = play_attack_aim_reset;
  t[EVT_TRIBUTE_MARK] = play_tribute_mark;
  t[EVT_TRIBUTE_RELEASE] = play_tribute_release;
  t[EVT_FUSION_MATERIAL_MARK] = play_fusion_material_mark;
  t[EVT_FUSION_MATERIAL_RELEASE] = play_fusion_material_release;
  t[EVT_BATTLE_DESTROY] = play_battle_destroy;
  t[EVT_REACTION_04] = play_reaction_04;
  t[EVT_NEGATE] = play_negate;
  t[EVT_COIN_TOSS] = play_coin_toss_1;
  t[EVT_COIN_TOSS_3] = play_coin_toss_3;
  t[EVT_DICE_ROLL_2] = t[EVT_DICE_ROLL_3] = t[EVT_DICE_ROLL] = play_dice_roll;
  t[EVT_TESK_LETTER] = play_tesk_letter;
  t[EVT_REACTION_CARD] = play_reaction_card;
  t[EVT_FUSION_MATERIALS] = play_fusion_materials;
  t[EVT_FUSION] = play_fusion;
  t[EVT_BATTLE_CLEAR] = play_battle_clear;
  t[EVT_TUTORIAL_BUSTUP_SHOW] = play_tutorial_bustup_show;
  t[EVT_TUTORIAL_BUSTUP_HIDE] = play_tutorial_bustup_hide;
  t[EVT_TUTORIAL_TEXT_SHOW] = play_tutorial_text_show;
  t[EVT_TUTORIAL_TEXT_HIDE] = play_tutorial_text_hide;
  t[EVT_TUTORIAL_SPOTLIGHT_SHOW] = play_tutorial_spotlight_show;
  t[EVT_TUTORIAL_SPOTLIGHT_HIDE] = play_tutorial_spotlight_hide;
  t[EVT_WAIT_FRAMES] = play_wait_frames;
  t[EVT_TUTORIAL_EXPECT] = play_tutorial_expect;
  t[EVT_TUTORIAL_EXPECT_CLICK] = play_tutorial_expect_click;
  t[EVT_MESSAGE] = play_message;
  t[EVT_ATTACK_AIM] = play_attack_aim;
  t[EVT_TUTORIAL_WAIT] = play_tutorial_wait;
  t[EVT_JUMP_IF_ANSWER] = play_jump_if_answer;
  t[EVT_JUMP] = play_jump;
  t[EVT_CHOICE_OPEN] = play_choice_open;
  t[EVT_CHOICE_ANSWER] = play_choice_answer;
  t[EVT_TUTORIAL_SET] = play_tutorial_set;
  return t;
}

// Built at compile time, so an event code beyond kLastEventCode in the table stops the build
// instead of writing past the array.
constexpr auto kHandlers = build_table();

}  // namespace

// The range test comes before the lookup, so a code past the table gives null, the same as one
// without a handler.
EventHandler screen_duel_event_handler(u16 code) { return code < kHandlers.size() ? kHandlers[code] : nullptr; }

EventHandler screen_event_handler(u16 code) {
  // Card events are asked first, so a code handled in both places goes to the card handler. The
  // result is null when neither has one, and the caller must allow for that.
  if (EventHandler h = screen_card_event_handler(code)) return h;
  return screen_duel_event_handler(code);
}

}  // namespace engine
