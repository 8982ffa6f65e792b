#include "effects/chain/response_window.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "effects/rules/activation.h"
#include "engine/actions/action_menu.h"
#include "engine/actions/activation_links.h"
#include "engine/actions/battle.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/chain.h"
#include "engine/actions/pointer_actions.h"
#include "engine/actions/summon.h"
#include "engine/cards/card_names.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/field_cursor.h"
#include "engine/flow/net.h"
#include "engine/flow/rules_port.h"
#include "engine/flow/win_check.h"

namespace effects {

using namespace engine;

namespace {

inline constexpr u32 kRespondText = 269;
inline constexpr int kSpeedOfResponses = 2;  // a hand card answers from this spell speed on
// trigger_text's answer when it wrote the prompt itself.
inline constexpr u32 kTextFormatted = 0xFFFFFFFF;
// The steps of the answer to the peer after the human's (0-2): the chosen
// card becomes the candidate link, then it is sent.
inline constexpr int kRemoteChosen = 3;
inline constexpr int kRemoteSend = 4;

// --- the response word ----------------------------------------------------------------

enum WindowStep : int {
  WINDOW_START = 0,
  WINDOW_ASK = 1,
  WINDOW_ANSWER = 2,   // the human answers the question
  WINDOW_POINT = 10,   // the human points at the card
  WINDOW_TAKE = 11,    // the chosen card answers
  WINDOW_REMOTE = 20,
  WINDOW_REMOTE_WAIT = 21,
  WINDOW_PASS = 50,
};

u16& response_word(Duel& duel) { return duel.rec.triggers.response_word; }
int window_step(const Duel& duel) {
  return (duel.rec.triggers.response_word & response_bits::kWindowStepMask) >> response_bits::kWindowStepShift;
}
void set_window_step(Duel& duel, int step) {
  u16& w = response_word(duel);
  w = static_cast<u16>((w & ~response_bits::kWindowStepMask) |
                       (step << response_bits::kWindowStepShift & response_bits::kWindowStepMask));
}
int asked_player(const Duel& duel) { return (duel.rec.triggers.response_word >> response_bits::kAskedShift) & 1; }
int first_player(const Duel& duel) { return (duel.rec.triggers.response_word >> response_bits::kFirstShift) & 1; }
void set_bit(Duel& duel, u16 bit, bool on) { link_set_bit(response_word(duel), bit, on); }

// The human's steps of the window (question, answer, pointer) as the steps
// of his answer.
int human_step_of(int window) { return window == WINDOW_ANSWER ? 1 : window == WINDOW_POINT ? 2 : 0; }
int window_step_of(int human) { return human == 1 ? WINDOW_ANSWER : human == 2 ? WINDOW_POINT : WINDOW_ASK; }

// The window ends: its step back to the start, the request done.
int window_over(Duel& duel, bool responded) {
  set_window_step(duel, WINDOW_START);
  set_bit(duel, response_bits::kResponseAdded, responded);
  set_bit(duel, response_bits::kWindowPending, false);
  return 1;
}

CardNumber number_of(const Duel& duel, u16 index) { return index == 0 ? kNoCard : card_number_of(duel, index); }

// A hand card answers the triggers by being played to its zone: only
// spells and traps are (a monster's hand effect has its own procedures).
bool played_from_hand(const Duel& duel, int player, int hand_index) {
  const u16 card = loc_get_card_index(duel, player, LOC_HAND, hand_index);
  return card != 0 && !duel.facts().is_monster(card);
}

// --- the prompt -------------------------------------------------------------------------

// Trigger codes the engine posts from their events without a step of its
// own, told by the prompt alone.
enum PromptOnlyTrigger : int {
  TRIG_POSITION_CHANGED_BY_EFFECT = 12,
  TRIG_EFFECT_ACTIVATED = 23,
  TRIG_EFFECT_RESOLVED = 24,
  TRIG_REMOVED_FROM_PLAY = 25,
};

// The text of the newest trigger, 0 for none.
u32 trigger_text(const Duel& duel, int code, u32 data, std::string& formatted) {
  const int local = duel.rec.local_player();
  const int opponent = opponent_of(local);
  const int b = (data >> 8) & 1;
  const BattleRecord& battle = duel.rec.battle;
  switch (code) {
    case TRIG_DRAW_PHASE: return 258;
    case TRIG_END_PHASE: return 251;
    case TRIG_NORMAL_SUMMONED: return 252 + (b ^ local);
    case TRIG_FLIP_SUMMONED: return 254 + (b ^ local);
    case TRIG_SPECIAL_SUMMONED: return 256 + (b ^ local);
    case TRIG_FACE_DOWN: return 175 + (b ^ local);
    case TRIG_POSITION_CHANGED: return 178;
    case TRIG_FLIPPED_UP: return 179;
    case TRIG_POSITION_CHANGED_BY_EFFECT: return 180;
    case TRIG_DAMAGE_CALC: {
      if (battle.defender_zone() >= kMonsterZoneCount) return 0;
      std::string first;
      duel_text_format_d(duel.cards(), first, TextId{266}, data & 0xFFFF);
      duel_text_format_d(duel.cards(), formatted, first, data >> 16);
      return kTextFormatted;
    }
    case TRIG_BATTLE_DAMAGE: return static_cast<int>((data >> 24) & 0xF) == opponent ? 186 : 185;
    case TRIG_EFFECT_DAMAGE: return static_cast<int>((data >> 16) & 0xFF) == opponent ? 190 : 189;
    case TRIG_ATTACK_DECLARED: return 182 + (local ^ battle.attacker_player());
    case TRIG_DAMAGE_STEP: {
      const int player = battle.defender_player();
      const int zone = battle.defender_zone();
      if (zone >= kMonsterZoneCount || !zone_face_up(duel, player, zone)) return 0;
      duel_text_format_s(duel.cards(), formatted, TextId{177}, duel.cards().card_name(zone_card_index(duel, player, zone)));
      return kTextFormatted;
    }
    case TRIG_BATTLE_DESTROYED: return 184;
    case TRIG_BATTLE_PHASE_END: return 272;
    case TRIG_EFFECT_ACTIVATED: return 193;
    case TRIG_EFFECT_RESOLVED: return 194;
    case TRIG_REMOVED_FROM_PLAY: return 195;
    case TRIG_EQUIPPED: return 196;
    case TRIG_DRAWN: return static_cast<int>(data & 0xFF) == opponent ? 198 : 197;
    case TRIG_LEFT_FIELD:
      if (data & leave_word::kDestroyed) return 267;
      switch (leave_word_destination(data)) {
        case LOC_HAND: return 199;
        case LOC_GRAVEYARD: return 268;
        default: return 0;
      }
    case TRIG_MILLED: return 200;
    case TRIG_DISCARDED: return static_cast<int>(data & 0xFF) == opponent ? 202 : 201;
    default: return 0;
  }
}

// --- taking the chosen card ----------------------------------------------------------------

// The chosen card answers the triggers; false while a hand card is still
// being played.
bool take_chosen(Duel& duel, int asked) {
  const ChosenAction chosen = chosen_action(duel);
  if (const auto word = chain_turn_up_chosen_response(duel, asked)) {
    chain_add_triggered_from_list(duel, *word, chosen.handle, 0);
  } else if (chosen.location == LOC_HAND) {
    act_play_spell_trap(duel, true, PlayedActivation::AnswersTriggers);
    if (action_step(duel) != 0) return false;
  } else if (chosen.location == LOC_DECK || chosen.location == LOC_GRAVEYARD) {
    act_activate_from_pile(duel, chosen.player, chosen.location);
  }
  return true;
}

// The human's answer, in the window or to the peer: the question, then the
// pointer over what `offer` allows.
HumanAnswer human_answer(Duel& duel, int& step, const std::function<void(Duel&)>& ask,
                         u16 (*offer)(Duel&, int player, int location, int index)) {
  return human_response_frame(duel, step, ask, offer);
}

void ask_about_triggers(Duel& duel) { duel_ask(duel, eff_response_prompt(duel), DLG_YES_NO); }

}  // namespace

// --- fitting --------------------------------------------------------------------------------

int eff_card_fits_trigger(const Duel& duel, int player, u16 card_index, int code) {
  const CardNumber number = number_of(duel, card_index);
  const bool turn_player = (player & 1) == duel.rec.turn_player();
  const bool monster = duel.facts().is_monster(card_index);
  switch (code) {
    case TRIG_DRAW_PHASE:
      return duel.rec.is_cpu(player) || (!turn_player && card_type(duel, card_index) == kTypeTrap);
    case TRIG_END_PHASE: return duel.rec.is_cpu(player) || !turn_player;
    case TRIG_NORMAL_SUMMONED:
    case TRIG_FLIP_SUMMONED: return monster || number_in(number, {card::kDestroySummonedDef500,
                                                                  card::kDestroySummonedAtk500,
                                                                  card::kSendAllCopiesToGrave,
                                                                  card::kDestroySummoned1000Atk,
                                                                  card::kSummonWipesMonsters});
    case TRIG_SPECIAL_SUMMONED: return monster || number_in(number, {card::kSendAllCopiesToGrave,
                                                                     card::kRevealsSetMonster,
                                                                     card::kSummonWipesMonsters});
    case TRIG_FACE_DOWN: return number == card::kRevealsSetMonster;
    case TRIG_EFFECT_DAMAGE: return number_in(number, {card::kGain1000OnDamage, card::kDamageReprisal700});
    case TRIG_ATTACK_DECLARED: return 1;
    case TRIG_BATTLE_PHASE_END: return !turn_player && number == card::kPaidExtraNormalSummon;
    case TRIG_EQUIPPED: return number == card::kNegateEquipsOnEquip;
    case TRIG_DRAWN: return number == card::kDrawTwoOnFoeExtraDraw;
    case TRIG_LEFT_FIELD: return number_in(number, {card::kSpellLossDestroysCard, card::kTrapLossDestroysCard,
                                                    card::kBounceAllResetFaceDown, card::kAvengeFallenMonster});
    case TRIG_DISCARDED: return number == card::kFoeMatchesDiscards;
    case TRIG_DAMAGE_CALC:
    case TRIG_BATTLE_DAMAGE:
    case TRIG_DAMAGE_STEP:
    case TRIG_AFTER_DAMAGE:
    case TRIG_BATTLE_DESTROYED: return card_allowed_in_restricted_step(duel, card_index, code);
    default: return 0;
  }
}

namespace {

// Whether the activation test of the card at the zone refuses it at once,
// whatever the board holds besides, after the one hint HINT_OWN_CARD to the
// player of its zone. Face up, only the cards with an activation on the
// field may answer; face down, only the asked player's own spell or trap in
// a spell zone, set ready.
bool refused_at_once(const Duel& duel, int player, int zone_player, int zone) {
  const ZoneRecord& z = zone_record(duel, zone_player, zone);
  const u16 index = card_word_index(z.card);
  return record_face_up(z) ? !card_in_list_b(duel, index)
                           : zone_player != player || zone < LOC_SPELL_ZONE || duel.facts().is_monster(index) ||
                                 !(z.state & zone_state::kReady);
}

// Whether the activation test refuses, its hints not shown (the debug
// build checks each test passed over).
[[maybe_unused]] bool refused_quietly(Duel& duel, int player, int zone_player, int zone) {
  HelpHintSink* const hints = std::exchange(duel.io.hints, nullptr);
  ChainLink link{};
  const bool refused = !eff_can_activate_zone_card(duel, link, player, zone_player, zone);
  duel.io.hints = hints;
  return refused;
}

// Whether the activation test of the card at the zone may be passed over:
// its answer is known to be no, and its hint is given here.
bool answer_known_no(Duel& duel, int player, int zone_player, int zone) {
  if (!refused_at_once(duel, player, zone_player, zone)) return false;
  if (duel.io.hints && zone_player == duel.rec.local_player()) duel_help_hint(duel, zone_player, HINT_OWN_CARD);
  assert(refused_quietly(duel, player, zone_player, zone));
  return true;
}

}  // namespace

void eff_for_each_trigger_answer(Duel& duel, int player, const std::function<bool(const ChosenAction&)>& visit) {
  player &= 1;
  const auto fits = [&](const ChainLink& link) {
    return eff_card_fits_trigger(duel, player, link.card & card_word_bits::kIndexMask, link_trigger_type(link));
  };
  for (int zone_player = 0; zone_player < 2; ++zone_player)
    for (int zone = 0; zone < kFieldZone; ++zone) {
      if (zone_is_empty(duel, zone_player, zone) || answer_known_no(duel, player, zone_player, zone)) continue;
      ChainLink link{};
      if (!eff_can_activate_zone_card(duel, link, player, zone_player, zone) || !fits(link)) continue;
      const int location = zone < LOC_SPELL_ZONE ? LOC_MONSTER_ZONE : LOC_SPELL_ZONE;
      if (visit({link.card, zone_player, location, zone - location, link_handle(link)})) return;
    }
  if (player != duel.rec.turn_player()) return;
  for (int i = 0; i < duel.rec.player(player).hand_count; ++i) {
    ChainLink link{};
    if (!played_from_hand(duel, player, i) || !eff_can_activate_hand_card(duel, link, player, i) || !fits(link))
      continue;
    if (visit({link.card, player, LOC_HAND, i, link_handle(link)})) return;
  }
}

int eff_player_can_answer_triggers(Duel& duel, int player) {
  bool found = false;
  eff_for_each_trigger_answer(duel, player, [&found](const ChosenAction&) { return found = true; });
  return found ? 1 : 0;
}

u16 eff_response_actions_at(Duel& duel, int pointer_player, int location, int index) {
  const int local = duel.rec.local_player();
  const bool own = (pointer_player & 1) == local;
  ChainLink link{};
  switch (location) {
    case LOC_MONSTER_ZONE:
    case LOC_SPELL_ZONE:
      return eff_can_activate_zone_card(duel, link, local, pointer_player, location + index) ? action_bit(ACT_ACTIVATE)
                                                                                            : 0;
    case LOC_HAND: {
      // Only the responder's own hand cards answer for him.
      if (!own) return 0;
      const u16 card = loc_get_card_index(duel, pointer_player, LOC_HAND, index);
      const int speed = card == 0 ? 0 : eff_spell_speed(duel, card);
      if (speed <= 0) return 0;
      duel_help_hint(duel, pointer_player, HINT_OWN_CARD);
      if (speed < kSpeedOfResponses || !played_from_hand(duel, pointer_player, index)) return 0;
      return eff_can_activate_hand_card(duel, link, pointer_player, index) ? action_bit(ACT_ACTIVATE) : 0;
    }
    case LOC_EXTRA_DECK:
    case LOC_DECK:
    case LOC_GRAVEYARD:
    case LOC_REMOVED:
      // Effects from a pile only for the responder's own piles.
      return static_cast<u16>(act_pile_view_bit(duel, pointer_player, location) |
                              (own ? act_pile_effect_bit(duel, pointer_player, location) : 0));
    default:
      return 0;
  }
}

std::string eff_response_prompt(const Duel& duel) {
  const TriggerList& list = duel.rec.triggers;
  const int count = std::min(trigger_list_count(list), kTriggerListCapacity);
  std::string prompt;
  if (count > 0) {
    std::string formatted;
    const u32 text = trigger_text(duel, list.types[count - 1], list.data[count - 1], formatted);
    if (text == kTextFormatted) {
      prompt = formatted;
    } else if (text != 0) {
      duel_text_copy(duel.cards(), prompt, TextId{text});
    }
    if (!prompt.empty()) prompt += "<BR>";
  }
  duel_text_append(duel.cards(), prompt, TextId{kRespondText});
  return prompt;
}

// --- the window -----------------------------------------------------------------------------

namespace {

// A step of the window; `quiet` is set when it changed nothing but the
// window's step: a player found without an answer, a first player's pass.
int window_step_run(Duel& duel, bool& quiet);

// Between two CPU sides a quiet step of the window is followed by the next
// in the same rule step: the rule step's earlier steps would find in the
// next rule step what they found in this one.
bool next_window_step_follows(const Duel& duel, bool quiet) {
  const DuelRecords& rec = duel.rec;
  return quiet && rec.is_cpu(0) && rec.is_cpu(1) && !rec.is_lan() && rec.fault.kind == EngineFault::None;
}

}  // namespace

int chain_response_window(Duel& duel) {
  for (;;) {
    bool quiet = false;
    if (window_step_run(duel, quiet)) return 1;
    if (!next_window_step_follows(duel, quiet)) return 0;
  }
}

namespace {

int window_step_run(Duel& duel, bool& quiet) {
  const int asked = asked_player(duel);
  switch (window_step(duel)) {
    case WINDOW_START:
      if (duel_check_win(duel)) return window_over(duel, false);
      set_bit(duel, response_bits::kResponseAdded, false);
      if (!eff_player_can_answer_triggers(duel, asked)) {
        set_window_step(duel, WINDOW_PASS);
        quiet = true;
        return 0;
      }
      [[fallthrough]];
    case WINDOW_ASK:
      if (duel.rec.is_cpu(asked)) {
        const bool chosen = duel.io.rules->cpu_respond_free(duel, asked);
        if (chosen) set_action_step(duel, 0);
        set_window_step(duel, chosen ? WINDOW_TAKE : WINDOW_PASS);
        return 0;
      }
      if (duel.rec.is_lan() && asked != duel.rec.local_player()) {
        set_window_step(duel, WINDOW_REMOTE);
        return 0;
      }
      [[fallthrough]];
    case WINDOW_ANSWER:
    case WINDOW_POINT: {
      int step = human_step_of(window_step(duel));
      const HumanAnswer answer = human_answer(duel, step, ask_about_triggers, eff_response_actions_at);
      set_window_step(duel, answer == HumanAnswer::Chosen     ? WINDOW_TAKE
                            : answer == HumanAnswer::Declined ? WINDOW_PASS
                                                              : window_step_of(step));
      return 0;
    }
    case WINDOW_TAKE:
      if (!take_chosen(duel, asked)) return 0;
      return window_over(duel, true);
    case WINDOW_REMOTE:
      chain_send_trigger_list(duel);
      net_send(duel, NET_RESPONSE_ASK, {});
      set_bit(duel, response_bits::kResponseAdded, false);
      duel.rec.net.flags &= ~net_flag::kResponseAnswered;
      set_window_step(duel, WINDOW_REMOTE_WAIT);
      return 0;
    case WINDOW_REMOTE_WAIT:
      if (!(duel.rec.net.flags & net_flag::kResponseAnswered)) return 0;
      if (response_word(duel) & response_bits::kResponseAdded) return window_over(duel, true);
      set_window_step(duel, WINDOW_PASS);
      return 0;
    default: {  // the asked player passes
      u16& w = response_word(duel);
      w ^= static_cast<u16>(1u << response_bits::kAskedShift);
      if (asked == first_player(duel)) {
        set_window_step(duel, WINDOW_START);
        quiet = true;
        return 0;
      }
      trigger_list_set_count(duel.rec.triggers, 0);
      return window_over(duel, false);
    }
  }
}

}  // namespace

// --- the answer to the peer ----------------------------------------------------------------------

int eff_remote_response_ask(Duel& duel) {
  ChainState& c = duel.rec.chain;
  const bool answers_link = c.remote_answer & remote_answer_bits::kAnswersLink;
  const auto set_step = [&c](int step) {
    c.remote_answer = static_cast<u16>((c.remote_answer & ~remote_answer_bits::kStepMask) | step);
  };
  const int local = duel.rec.local_player();
  ChainLink& candidate = duel.rec.net.remote_links[0];
  const int step = c.remote_answer & remote_answer_bits::kStepMask;
  if (step < kRemoteChosen) {
    int human = step;
    const HumanAnswer answer =
        answers_link ? human_answer(
                           duel, human, [&c](Duel& d) { chain_ask_about_link(d, c.spare); },
                           [](Duel& d, int player, int location, int index) {
                             return chain_response_candidate(d, d.rec.chain.spare, player, location, index);
                           })
                     : human_answer(duel, human, ask_about_triggers, eff_response_actions_at);
    if (answer == HumanAnswer::Declined) {
      set_step(0);
      net_send3(duel, NET_RESPONSE_PASS, 0, 0, 0);
      return 1;
    }
    set_step(answer == HumanAnswer::Chosen ? kRemoteChosen : human);
    return 0;
  }
  if (step == kRemoteChosen) {
    const ChosenAction chosen = chosen_action(duel);
    if (!answers_link) evt_post(duel, event_code_word(EVT_REACTION_02, chosen.player));
    PackedTriggerWord word = 0;
    if (const auto zone_word = chain_turn_up_chosen_response(duel, local)) {
      word = *zone_word;
    } else if (chosen.location == LOC_HAND) {
      word = make_trigger_word(chosen.card_index, LOC_HAND, SOURCE_CARD, 0, chosen.player);
    } else {
      word = act_find_pile_effect(duel, chosen.player, chosen.location);
    }
    candidate = answers_link ? chain_response_link(word, chosen.handle, c.spare)
                             : chain_link_from_word(word, chosen.handle, 0);
    set_step(kRemoteSend);
    return 0;
  }
  // A trigger-list answer takes the first trigger its condition accepts; an
  // answer the card's condition refuses is a pass, so the peer never waits
  // for nothing.
  set_step(0);
  const bool fits = candidate.card != 0 && (answers_link || chain_answer_first_trigger(duel, candidate, 0));
  if (!fits || !chain_send_response_link(duel, candidate, answers_link ? &c.spare : nullptr, 0))
    net_send3(duel, NET_RESPONSE_PASS, 0, 0, 0);
  return 1;
}

}  // namespace effects
