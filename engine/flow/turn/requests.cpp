/*
 * Carries out the single player request that can be pending: a discard, a tribute, a pick from a
 * hand, a declaration or a yes/no question. req_process hands it to the handler of its kind, which
 * does one small step per call and keeps its place in the request's state word and in the low byte
 * of request_counter. A handler takes its orders from args and leaves its answer in result; the
 * CPU decides through the rules port, the human through messages, dialogs and the pointer. The
 * human's counted discards are made by req_dialog_discard_step, while the handler only opens the
 * dialog and ends the request afterwards. In a LAN duel req_net_message takes in the peer's
 * request, or the peer's answer to ours, once it fits the request and the board, and req_process
 * sends the local answer back.
 */
#include "engine/flow/turn/requests.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "engine/actions/board_posts.h"
#include "engine/actions/list_moves.h"
#include "engine/actions/summon.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/field_cursor.h"
#include "engine/flow/flow_steps.h"
#include "engine/flow/net.h"
#include "engine/flow/rules_port.h"
#include "engine/flow/screen_commands.h"
#include "engine/flow/screen_port.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_rules.h"
#include "engine/state/card_stats.h"
#include "engine/state/duel_random.h"
#include "engine/state/flags.h"
#include "engine/state/record_numbers.h"

namespace engine {

namespace {

PlayerRequest& request(Duel& duel) { return duel.rec.state.request; }
int step(const Duel& duel) {
  return (duel.rec.state.request.state & request_state::kStepMask) >> request_state::kStepShift;
}
// Replaces the step bits alone; the other bits of the state word, the pending and remote marks
// among them, stay as they are.
void set_step(Duel& duel, int s) {
  u16& w = request(duel).state;
  w = static_cast<u16>((w & ~request_state::kStepMask) | ((s << request_state::kStepShift) & request_state::kStepMask));
}
int counter(const Duel& duel) { return duel.rec.request_counter & 0xFF; }
// The count is one byte: 256 would be stored as 0 and -1 as 255, so a count that has reached 0
// must not be lowered again. The high byte of the word is kept.
void set_counter(Duel& duel, int n) {
  u16& w = duel.rec.request_counter;
  w = static_cast<u16>((w & 0xFF00) | (n & 0xFF));
}
// Writes the first result word and leaves the other seven as they were; a chosen candidate needs
// two words and goes through answer_cursor_entry instead.
void answer(Duel& duel, u16 value) { request(duel).result[0] = value; }

bool is_cpu(const Duel& duel, int player) { return duel.rec.is_cpu(player); }
// Lets steps() return a table even when the duel has none wired, so its callers test only the
// entry they want to call.
const FlowSteps kNoSteps{};
const FlowSteps& steps(const Duel& duel) { return duel.io.steps ? *duel.io.steps : kNoSteps; }
RulesPort& rules(Duel& duel) { return *duel.io.rules; }

CardNumber number_of(const Duel& duel, u16 card_index) { return card_number_of(duel, card_index); }
std::string_view name_of(const Duel& duel, u16 card_index) { return duel.cards().card_name(card_index); }

// A game text with a card's name for "%s".
void set_message_named(Duel& duel, u32 text_id, u16 card_index) {
  std::string text;
  duel_text_format_s(duel.cards(), text, TextId{text_id}, name_of(duel, card_index));
  duel_set_message(duel, text);
}

bool hand_empty(const Duel& duel, int player) { return duel.rec.player(player).hand_count == 0; }

// Whether a hand card passes the discard filters of args[1].
bool passes_discard_filter(const Duel& duel, u16 card_index, u16 filter) {
  // The filter bits add up. With none of these three set every card passes; kNoSpells together
  // with kSpellsOnly would refuse every card.
  const int type = card_type(duel, card_index);
  if ((filter & discard_filter::kMonstersOnly) && !card_is_monster_type(type)) return false;
  if ((filter & discard_filter::kNoSpells) && type == kTypeSpell) return false;
  if ((filter & discard_filter::kSpellsOnly) && type != kTypeSpell) return false;
  return true;
}

// kWithoutCause wins over kByCause: the second bit is looked at only when the first is clear.
void discard(Duel& duel, int player, int hand_index, u16 filter) {
  if (filter & discard_filter::kWithoutCause) {
    loc_discard_hand_card(duel, player, hand_index);
  } else {
    loc_discard_hand_card_cause(duel, player, hand_index, (filter & discard_filter::kByCause) ? 1 : 0);
  }
}

// The hand index under the pointer when it rests on a hand card of the mask
// and the confirm is taken; -1 otherwise.
int pointed_hand_index(Duel& duel, u32 mask) {
  // The confirm is tested only when the pointer rests on the mask, so a click elsewhere never
  // reaches req_take_confirm from here.
  if (!req_pointer_on_target(duel, mask) || !req_take_confirm(duel)) return -1;
  return static_cast<int>(duel.rec.screen_link.pointer_index);
}

// The last argument packs the place into one word, the index in the high byte and the location in
// the low one: index 3 gives 0x0300 | LOC_HAND.
void highlight_hand_card(Duel& duel, int player, int index) {
  evt_post(duel, event_code_word(EVT_CARD_HIGHLIGHT, player), static_cast<u16>(player & 1),
           static_cast<u16>(index << 8 | LOC_HAND));
}

// The cards whose requests the answers below depend on.
constexpr int kLowLevel = 4;
// The answer of a type declaration that names no type.
constexpr u16 kNoTypeDeclared = 0xFFFF;
// How many listed words the CPU draws from in handle_choose_card_id: args[1] to args[5] for the
// deck card, args[1] to args[3] for the hand card.
constexpr int kDeckPicks = 5;
constexpr int kHandPicks = 3;
constexpr u32 kDiscardText = 235;
// The discard prompt of the hand limit says why.
constexpr u32 kHandLimitText = 295;

// The turn player's discard in the end phase down to the hand limit.
bool hand_limit_discard(const Duel& duel, int player) {
  // The hand limit is recognized by its numbers, not by a mark in the request: eight cards with 2
  // to discard leave six, the limit. The counter must already be loaded, which step 0 of
  // handle_discard does one call earlier.
  return turn_word_phase(duel.rec.state.turn_word) == PHASE_END && player == duel.rec.turn_player() &&
         duel.rec.player(player).hand_count - counter(duel) == kHandLimit;
}

// ---- handlers: each returns 1 when the request is done ----------------------

int handle_discard(Duel& duel, int player, bool filtered) {
  // args[0] is the number of cards and args[1] the filter. The human's cards are discarded by
  // req_dialog_discard_step after step 1 has opened the dialog; the CPU's are discarded here, one
  // per call.
  PlayerRequest& r = request(duel);
  // Only the plain discard ends here on an empty hand. A filtered one goes on and ends when the
  // CPU is given no card or the dialog step sees the empty hand.
  if (!filtered && hand_empty(duel, player)) return 1;
  switch (step(duel)) {
    case 0:
      set_counter(duel, r.args[0]);
      set_step(duel, 1);
      return 0;
    case 1: {
      if (!is_cpu(duel, player)) {
        duel_set_pointer_location(duel, player, LOC_HAND, 0);
        duel_ask(duel, TextId{hand_limit_discard(duel, player) ? kHandLimitText : kDiscardText}, DLG_CARD_LIST);
        set_step(duel, 2);
        return 0;
      }
      const u16 filter = r.args[1];
      // The monsters-only bit counts for both kinds of discard, the two spell bits only for the
      // filtered kind.
      const int index = rules(duel).cpu_pick_hand_card(duel, player, filter & discard_filter::kMonstersOnly,
                                                       filtered && (filter & discard_filter::kNoSpells),
                                                       filtered && (filter & discard_filter::kSpellsOnly));
      if (index < 0 || counter(duel) == 0) return 1;  // nothing the CPU may discard
      if (filtered) {
        loc_discard_hand_card(duel, player, index);
      } else {
        loc_discard_hand_card_cause(duel, player, index, (filter & discard_filter::kByCause) ? 1 : 0);
      }
      set_counter(duel, counter(duel) - 1);
      // The last discard does not end the request yet. With a count of 2 and cards left over, the
      // first call loads the counter, the next two discard, and the fourth returns 1.
      if (counter(duel) == 0) set_step(duel, 2);
      return 0;
    }
    default:
      return 1;
  }
}

// The random picks test the hand on every tick: the request ends as soon as
// the hand is empty.
int handle_discard_random(Duel& duel, int player) {
  // Besides ending the request, this test keeps the range given to duel_rand_below at 1 or more.
  // args[1] is the number of cards, args[0] the cause passed on with each discard.
  if (hand_empty(duel, player)) return 1;
  // No return after the setup: the first card goes in the same call, so a count of 2 takes two
  // calls. A count of 0 is caught just below, before any card is drawn.
  if (step(duel) == 0) {
    set_counter(duel, request(duel).args[1]);
    set_step(duel, 1);
  }
  if (counter(duel) == 0) return 1;
  const int f = duel_rand_below(duel.rec, duel.rec.player(player).hand_count);
  evt_post(duel, event_code_word(EVT_HAND_ROULETTE, player));
  highlight_hand_card(duel, player, f);
  loc_discard_hand_card_cause(duel, player, f, request(duel).args[0]);
  set_counter(duel, counter(duel) - 1);
  return counter(duel) == 0 ? 1 : 0;
}

// args[1] chooses between two uses. 0 answers the position of one random card and leaves it in the
// hand; any other value banishes that many random cards, one per call, and answers nothing.
int handle_random_hand_card(Duel& duel, int player) {
  PlayerRequest& r = request(duel);
  if (hand_empty(duel, player)) return 1;
  if (step(duel) == 0) {
    set_counter(duel, std::max<int>(r.args[1], 1));
    set_step(duel, 1);
  }
  const PlayerBlock& pb = duel.rec.player(player);
  const int e = duel_rand_below(duel.rec, pb.hand_count);
  evt_post(duel, event_code_word(EVT_HAND_ROULETTE, player));
  highlight_hand_card(duel, player, e);
  if (r.args[1] == 0) {
    answer(duel, static_cast<u16>(e));
    return 1;
  }
  loc_banish_hand_card(duel, player, pb.hand[static_cast<std::size_t>(e)], r.args[0]);
  set_counter(duel, counter(duel) - 1);
  return counter(duel) == 0 ? 1 : 0;
}

int handle_pick_opponent_hand(Duel& duel, int player) {
  const int opponent = opponent_of(player);
  switch (step(duel)) {
    case 0:
      if (!is_cpu(duel, player)) duel_set_message(duel, TextId{244});
      set_step(duel, 1);
      return 0;
    case 1: {
      // Both flags are raised for the CPU and the human alike, again on each call while the human
      // is choosing. Step 3 sets kHandShown to what duel_activation_blocked then says; kHandSeen
      // is not lowered here.
      duel_set_player_flag(duel, opponent, turn_status::kHandShown, true);
      duel_set_player_flag(duel, opponent, turn_status::kHandSeen, true);
      int picked = -1;
      if (is_cpu(duel, player)) {
        picked = rules(duel).cpu_pick_opponent_hand_card(duel, player);
        // When the rules port names no card, a random one is taken instead, so the CPU goes
        // without a pick only if the hand is empty.
        if (picked < 0 && !hand_empty(duel, opponent))
          picked = duel_rand_below(duel.rec, duel.rec.player(opponent).hand_count);
        if (picked < 0) return 1;  // the opponent's hand is empty
      } else {
        // The end key does not cancel the request: it goes back to step 0, which shows the prompt
        // again.
        if (duel_end_pressed(duel)) {
          set_step(duel, 0);
          return 0;
        }
        picked = pointed_hand_index(duel, target_mask::kOpponentHand);
        if (picked < 0) return 0;
        duel.io.screen->play_sound_cue(1);
      }
      // Must be stored before step 2, which reads the position back from result[0] for the
      // highlight.
      answer(duel, static_cast<u16>(picked));
      set_step(duel, 2);
      return 0;
    }
    case 2:
      highlight_hand_card(duel, opponent, request(duel).result[0]);
      set_step(duel, 3);
      return 0;
    default:
      duel_set_player_flag(duel, opponent, turn_status::kHandShown, duel_activation_blocked(duel, player));
      return 1;
  }
}

// Whether the asking card takes the picked hand card.
bool pick_accepted(const Duel& duel, CardNumber asking_number, u16 picked_index) {
  // One test serves the CPU's draw, the human's click and answer_fits, so both machines agree on
  // which cards may be picked. An asking card not listed here accepts nothing, which ends the
  // CPU's request without a pick.
  switch (asking_number) {
    case card::kShuffleFoeHandCard:
      return true;
    case card::kDestroyThenSetFromHand:
      return !duel.facts().is_monster(picked_index) && !card_play_blocked(duel, picked_index);
    case card::kBounceAllResetFaceDown:
      // A level 4 monster passes and a level 5 one does not. The level is the printed one, so
      // changes to the card's level do not count.
      return duel.facts().is_monster(picked_index) && card_printed(duel, picked_index).level <= kLowLevel &&
             !card_is_special_summon_only(duel, picked_index);
    default: return false;
  }
}

int handle_pick_hand_card(Duel& duel, int player) {
  const CardNumber asking = number_of(duel, request(duel).args[0]);
  const PlayerBlock& pb = duel.rec.player(player);
  if (step(duel) == 0) {
    if (!is_cpu(duel, player)) duel_set_message(duel, TextId{asking == card::kDestroyThenSetFromHand ? 46u : 31u});
    // 0 stands until a card is picked, so a request that ends with no fitting card answers 0, the
    // same value as the first hand position. answer_fits has to let 0 through because of this.
    answer(duel, 0);
    set_step(duel, 1);
    return 0;
  }
  int picked = -1;
  if (is_cpu(duel, player)) {
    if (pb.hand_count == 0) return 1;
    // Drawn before the test whether any card fits, so each call moves the duel's random sequence
    // on by one draw, even the call that then gives up.
    picked = duel_rand_below(duel.rec, pb.hand_count);
    // A pick the card refuses is drawn again next tick, unless no card fits.
    const bool any = std::any_of(pb.hand.begin(), pb.hand.begin() + pb.hand_count, [&](CardWord c) {
      return pick_accepted(duel, asking, card_word_index(c));
    });
    if (!any) return 1;
  } else {
    if (duel_end_pressed(duel)) {
      set_step(duel, 0);
      return 0;
    }
    if (!req_pointer_on_target(duel, target_mask::kHand)) return 0;
    picked = static_cast<int>(duel.rec.screen_link.pointer_index);
  }
  // The range test comes first because the pointer's index may lie past the hand. For the CPU the
  // 0 returned here means a new draw on the next call, for the human that the request goes on
  // waiting.
  if (picked >= pb.hand_count || !pick_accepted(duel, asking, card_word_index(pb.hand[static_cast<std::size_t>(picked)])))
    return 0;
  // The confirm is looked at only once the card fits, so a click on a refused card picks nothing.
  if (!is_cpu(duel, player) && !req_take_confirm(duel)) return 0;
  answer(duel, static_cast<u16>(picked));
  highlight_hand_card(duel, player, picked);
  return 1;
}

// This request only shows cards and writes no answer. With a CPU asking or an empty deck there is
// nothing to show, and it ends before any message.
int handle_view_opponent_deck(Duel& duel, int player) {
  const int opponent = opponent_of(player);
  if (is_cpu(duel, player) || duel.rec.player(opponent).deck_count == 0) return 1;
  switch (step(duel)) {
    case 0:
      duel_set_message(duel, TextId{249});
      set_step(duel, 1);
      return 0;
    case 1:
      open_card_choice(duel, opponent, 2, kNoCardNumber, LOC_DECK);
      set_step(duel, 2);
      return 0;
    default:
      return 1;
  }
}

// args[0] is a zone that may not be picked, args[1] the number of monsters to tribute. With 0 the
// picked zone is only answered and the monster stays on the field; with 2, steps 2 and 3 run twice
// and result[0] ends as the second pick.
int handle_tribute(Duel& duel, int player) {
  PlayerRequest& r = request(duel);
  const ZoneRef excluded = r.args[0];
  switch (step(duel)) {
    case 0:
      answer(duel, kNoZoneRef);  // until a monster is picked
      if (zone_count_tributes(duel, player, excluded) == 0) return 1;
      set_counter(duel, r.args[1]);
      set_step(duel, 1);
      return 0;
    case 1:
      if (!is_cpu(duel, player)) duel_set_message(duel, TextId{236});
      set_step(duel, 2);
      return 0;
    case 2: {
      if (is_cpu(duel, player)) {
        const int picked = rules(duel).cpu_pick_monster(duel, player, excluded, false);
        // In a second round result[0] still holds the zone tributed in the first; only a first
        // round without a pick answers kNoZoneRef.
        if (picked < 0) return 1;  // the CPU finds nothing to tribute
        answer(duel, static_cast<u16>(picked));
        set_step(duel, 3);
        return 0;
      }
      if (duel_end_pressed(duel)) {
        set_step(duel, 1);
        return 0;
      }
      if (!req_pointer_on_target(duel, target_mask::kAllMonsters)) return 0;
      const ScreenLink& link = duel.rec.screen_link;
      const int owner = static_cast<int>(link.pointer_player & 1);
      const int zone = static_cast<int>(link.pointer_index);
      // The pointer may rest on either player's monsters, so zone_can_tribute gets both the
      // tributing player and the owner. A zone that does not qualify is ignored and the request
      // keeps waiting.
      if (make_zone_ref(owner, zone) == excluded || !zone_can_tribute(duel, player, owner, zone)) return 0;
      if (!req_take_confirm(duel)) return 0;
      answer(duel, make_zone_ref(owner, zone));
      set_step(duel, 3);
      return 0;
    }
    default: {
      if (r.args[1] == 0) return 1;
      const ZoneRef picked = r.result[0];
      zone_tribute_one(duel, zone_ref_player(picked) & 1, zone_ref_zone(picked));
      if (counter(duel) <= 1) return 1;
      set_counter(duel, counter(duel) - 1);
      set_step(duel, 2);
      return 0;
    }
  }
}

// The second call takes ui_answer as the declared type, so the handler must not be called again
// until the dialog has been answered. The attribute and yes/no handlers rely on the same order.
int handle_declare_type(Duel& duel, int player) {
  if (step(duel) == 0) {
    if (is_cpu(duel, player)) {
      const int type = rules(duel).cpu_declare_type(duel, player, request(duel).args[0]);
      answer(duel, type < 0 ? kNoTypeDeclared : static_cast<u16>(type));
      return 1;
    }
    duel_ask(duel, TextId{241}, DLG_ICON_CHOICE_20);
    set_step(duel, 1);
    return 0;
  }
  answer(duel, duel.rec.ui_answer);
  return 1;
}

// The CPU's attributes: those of the opponent's two strongest monsters, then
// random ones, each allowed by the mask and taken once.
u16 cpu_declare_attributes(Duel& duel, int player, int count, u8 allowed) {
  const int opponent = opponent_of(player);
  u16 set = 0;
  auto take = [&](int attribute) {
    // Attributes run from 1 to 6 and become bits 0 to 5: attribute 3 is 1 << 2, or 0x04. Any other
    // value is refused, and so is everything once count has reached 0.
    if (attribute < 1 || attribute > 6 || count == 0) return false;
    const u16 bit = static_cast<u16>(1u << (attribute - 1));
    if (!(allowed & bit) || (set & bit)) return false;
    set |= bit;
    // count is captured by reference, so each attribute taken here also shortens the random loop
    // below.
    --count;
    return true;
  };
  const int first = rules(duel).cpu_pick_strongest_monster(duel, player, opponent, -1, true, false);
  if (first >= 0) {
    take(zone_get_attribute(duel, opponent, first));
    const int second = rules(duel).cpu_pick_strongest_monster(duel, player, opponent, first, true, false);
    // If both monsters share an attribute, the second take is refused as a duplicate and the
    // random loop fills the open place.
    if (second >= 0) take(zone_get_attribute(duel, opponent, second));
  }
  while (count > 0) {
    const int d = duel_rand_below(duel.rec, 6);
    bool taken = false;
    // Tries all six attributes in a circle from a random start: d = 4 tries 5, 6, 1, 2, 3, 4 and
    // stops at the first one that is allowed and not yet in the set.
    for (int i = 0; i < 6 && !taken; ++i) taken = take((d + i) % 6 + 1);
    if (!taken) break;  // every allowed attribute is taken
  }
  return set;
}

int handle_declare_attributes(Duel& duel, int player) {
  // The low byte is how many attributes to declare, the high byte the mask of allowed ones: 0x3F02
  // asks for two out of all six. The dialog gets the whole word.
  const u16 arg = request(duel).args[0];
  if (is_cpu(duel, player)) {
    answer(duel, cpu_declare_attributes(duel, player, arg & 0xFF, static_cast<u8>(arg >> 8)));
    return 1;
  }
  if (step(duel) == 0) {
    duel_ask(duel, TextId{242}, DLG_ICON_CHOICE_6, arg);
    set_step(duel, 1);
    return 0;
  }
  answer(duel, duel.rec.ui_answer);
  return 1;
}

// The choice-list entry under the cursor; null when the cursor is on none.
const CardWord* cursor_entry(const Duel& duel) {
  const CardWord* entry = choice_cursor_entry(duel);
  return card_word_index(*entry) != 0 ? entry : nullptr;
}

int handle_choose_card_id(Duel& duel, int player) {
  const PlayerRequest& r = request(duel);
  const CardNumber asking = number_of(duel, r.args[0]);
  if (is_cpu(duel, player)) {
    const int choices = asking == card::kOneOfFiveFromDeck    ? kDeckPicks
                        : asking == card::kOneOfThreeFromHand ? kHandPicks
                                                              : 0;
    // args[0] is the asking card, so the list starts at args[1]. The CPU answers with the listed
    // word itself; for any other asking card the result stays as it was.
    if (choices > 0) answer(duel, r.args[1 + duel_rand_below(duel.rec, choices)]);
    return 1;
  }
  switch (step(duel)) {
    case 0:
      duel_set_message(duel, TextId{246});
      set_step(duel, 1);
      return 0;
    case 1:
      open_card_choice(duel, player, asking == card::kOneOfFiveFromDeck ? 6 : 41, asking,
                       asking == card::kOneOfFiveFromDeck ? 1 : 0);
      set_step(duel, 2);
      return 0;
    default: {
      const CardWord* entry = cursor_entry(duel);
      // The human's answer is the chosen card's index, cut out of the card word, or 0 for none.
      // That can differ from the listed word the CPU answers with, and answer_fits accepts both
      // forms.
      answer(duel, entry ? static_cast<u16>(*entry & card_word_bits::kIndexMask) : 0);
      return 1;
    }
  }
}

// The entry under the cursor as two words; none, 0 and 0.
void answer_cursor_entry(Duel& duel) {
  const CardWord* entry = cursor_entry(duel);
  const CardWord word = entry ? *entry : 0;
  // The card word is split low half first: 0x00051234 becomes 0x1234 and 0x0005. answer_fits joins
  // the halves again in the same order.
  request(duel).result[0] = static_cast<u16>(word & 0xFFFF);
  request(duel).result[1] = static_cast<u16>(word >> 16);
}

int handle_choose_candidate(Duel& duel, int player) {
  const PlayerRequest& r = request(duel);
  if (is_cpu(duel, player)) {
    // The port's choice is not taken from a return value: it is read from the choice list's cursor
    // right after the call, the way the human's is.
    rules(duel).cpu_choose_candidate(duel, player, r.args[0], r.args[1]);
    answer_cursor_entry(duel);
    return 1;
  }
  // For the human only these three asking cards open a choice; a request from another card ends at
  // once with the result untouched.
  const CardNumber asking = number_of(duel, r.args[0]);
  if (asking != card::kGraveSummonFlip && asking != card::kGraveSummonOffer && asking != card::kGraveSummonSpell)
    return 1;
  switch (step(duel)) {
    case 0:
      duel_set_message(duel, TextId{asking == card::kGraveSummonSpell ? 239u : 240u});
      set_step(duel, 1);
      return 0;
    case 1:
      open_card_choice(duel, player, 6, asking, r.args[1]);
      set_step(duel, 2);
      return 0;
    default:
      answer_cursor_entry(duel);
      return 1;
  }
}

int handle_yes_no(Duel& duel, int player) {
  const PlayerRequest& r = request(duel);
  const CardNumber number = request_number(r.args, 0);
  if (is_cpu(duel, player)) {
    answer(duel, rules(duel).cpu_answer_yes_no(duel, player, number) ? 1 : 0);
    return 1;
  }
  if (step(duel) == 0) {
    // The request carries the card's number, but the texts are filled in by card index, hence the
    // conversion.
    const u16 index = card_index_of(duel, number);
    switch (number) {
      case card::kHandDamageStopper:
        set_message_named(duel, 227, index);
        break;
      case card::kBounceAllResetFaceDown:
        duel_set_message(duel, TextId{237});
        break;
      case card::kNameSealer:
        // This text names the card given in args[1], not the asking card as the other named texts
        // do.
        set_message_named(duel, 262, r.args[1]);
        break;
      case card::kSpellNegateUnlessDiscard:
        duel_set_message(duel, TextId{11});
        break;
      case card::kGraveSummonOffer:
        set_message_named(duel, 14, index);
        break;
      default: set_message_named(duel, 250, index); break;
    }
    if (number != card::kBounceAllResetFaceDown && number != card::kNameSealer) duel_set_dialog(duel, DLG_YES_NO, 0);
    set_step(duel, 1);
    return 0;
  }
  answer(duel, duel.rec.ui_answer);
  return 1;
}

int run_handler(Duel& duel) {
  const int player = req_player(duel);
  switch (req_kind(duel)) {
    case REQ_DISCARD: return handle_discard(duel, player, false);
    case REQ_DISCARD_FILTERED: return handle_discard(duel, player, true);
    case REQ_DISCARD_RANDOM: return handle_discard_random(duel, player);
    case REQ_RANDOM_HAND_CARD: return handle_random_hand_card(duel, player);
    case REQ_PICK_OPPONENT_HAND: return handle_pick_opponent_hand(duel, player);
    case REQ_PICK_HAND_CARD: return handle_pick_hand_card(duel, player);
    case REQ_VIEW_OPPONENT_DECK: return handle_view_opponent_deck(duel, player);
    case REQ_TRIBUTE: return handle_tribute(duel, player);
    case REQ_DECLARE_TYPE: return handle_declare_type(duel, player);
    case REQ_DECLARE_ATTRIBUTES: return handle_declare_attributes(duel, player);
    case REQ_CHOOSE_CARD_ID: return handle_choose_card_id(duel, player);
    case REQ_CHOOSE_CANDIDATE: return handle_choose_candidate(duel, player);
    case REQ_YES_NO: return handle_yes_no(duel, player);
    // The battle's handler comes from the flow table and may be absent; the request then ends at
    // once instead of staying pending.
    case REQ_BATTLE: return steps(duel).request_battle ? steps(duel).request_battle(duel) : 1;
    default: return 1;  // an unknown kind ends at once
  }
}

}  // namespace

// Returns 0 only when no request is pending. The call that finishes a request still returns 1, so
// the caller sees 0 one call later.
int req_process(Duel& duel) {
  PlayerRequest& r = request(duel);
  if (!(r.state & request_state::kPending)) return 0;
  const bool remote = r.state & request_state::kRemote;
  const bool local = req_player(duel) == duel.rec.local_player();
  // A remote request for the other player is being answered on the peer's machine: no handler runs
  // here, and the request waits until req_net_message has stored the answer and raised the flag.
  if (remote && !local) {
    if (!(duel.rec.net.flags & net_flag::kRequestAnswer)) return 1;
  } else if (!run_handler(duel)) {
    return 1;
  }
  // Remote and local together mean that the peer asked and this side has just answered. All eight
  // result words go out, little-endian at offsets 0 to 14, where req_net_message reads them.
  if (remote && local) {
    std::array<u8, 16> payload{};
    for (std::size_t i = 0; i < 8; ++i) StoreLe16(payload, 2 * i, r.result[i]);
    net_send(duel, NET_REQUEST_ANSWER, payload);
  }
  r.state &= ~request_state::kPending;
  return 1;
}

// The discards still to be made: the byte that handle_discard loads and req_dialog_discard_step
// counts down.
int req_dialog_count(const Duel& duel) { return duel.rec.request_counter & 0xFF; }

// The human half of handle_discard: each call discards at most one card, and 1 means the dialog is
// finished. It waits while events are queued or a play step runs, so a card is picked only after
// the previous discard has played out.
int req_dialog_discard_step(Duel& duel) {
  if (duel.rec.events.count > 0 || play_step_running(duel)) return 0;
  const int local = duel.rec.local_player();
  if (hand_empty(duel, local) || counter(duel) == 0) return 1;
  const u16 filter = request(duel).args[1];
  // A hand without a card that fits counts as one discard: the prompt
  // cannot wait for a click that can never come.
  const PlayerBlock& pb = duel.rec.player(local);
  bool fits = false;
  for (int i = 0; i < std::min<int>(pb.hand_count, kHandCapacity) && !fits; ++i)
    fits = passes_discard_filter(duel, card_word_index(pb.hand[static_cast<std::size_t>(i)]), filter);
  // With a count of 3 and no fitting card, three calls lower the counter to 0 and the fourth
  // returns 1.
  if (!fits) {
    set_counter(duel, counter(duel) - 1);
    return 0;
  }
  if (!req_pointer_on_target(duel, target_mask::kHand)) return 0;
  const int index = static_cast<int>(duel.rec.screen_link.pointer_index);
  const u16 card = card_word_index(duel.rec.player(local).hand[static_cast<std::size_t>(index)]);
  // The filter is tested before the confirm, so clicking a card that does not fit leaves the count
  // alone. It applies to the plain discard too, not only to the filtered one.
  if (!passes_discard_filter(duel, card, filter) || !req_take_confirm(duel)) return 0;
  discard(duel, local, index, filter);
  set_counter(duel, counter(duel) - 1);
  return 0;
}

namespace {

// A request the peer hands over: a kind the engine hands over, for a player
// it may be posted for, with argument words of the shape the posting gives
// them (the unused words are left as they were on the peer's machine).
bool arg_fits(const Duel& duel, RequestArg kind, const std::array<u16, 8>& args, int arg) {
  const u16 value = args[static_cast<std::size_t>(arg)];
  switch (kind) {
    case RequestArg::Free: return true;
    case RequestArg::CardIndex: return names_card_index(duel.cards(), value);
    case RequestArg::Number: return names_card_number(duel.cards(), request_number(args, arg));
    case RequestArg::CardIndexOrNone: return value == 0 || names_card_index(duel.cards(), value);
    case RequestArg::Listed:
      // Unused entries are 0. The answering side only hands one of them
      // back: card::kOneOfFiveFromDeck lists deck cards by index,
      // card::kOneOfThreeFromHand hand cards by position.
      return value < kHandCapacity || names_card_index(duel.cards(), value) ||
             names_card_number(duel.cards(), request_number(args, arg));
    case RequestArg::MarkAttacked: return value <= 1;
  }
  // Reached only by a value outside the listed kinds, which is refused.
  return false;
}

bool request_fits(const Duel& duel, int kind, const std::array<u16, 8>& args) {
  const RequestShape* shape = request_shape(kind);
  // A kind without a shape is unknown, and one not marked as handed over may not come from the
  // peer.
  if (!shape || !shape->handed_over) return false;
  // req_net_message posts the request for the local player, so that is the player who has to be
  // the turn player here.
  if (shape->turn_player_only && duel.rec.local_player() != duel.rec.turn_player()) return false;
  for (std::size_t i = 0; i < args.size(); ++i)
    if (!arg_fits(duel, shape->args[i], args, static_cast<int>(i))) return false;
  return true;
}

// The answer to a request this machine handed over: each value one the
// answering side could have given for the request and the board as they
// stand. A side that finds nothing to pick in a hand leaves the value as it
// was on its machine, unknown here: an empty hand takes any value (the
// rules that read it test it against the hand).
constexpr int kDeclarableTypes = 20;  // the monster types, 1 to 20, answered less 1

bool answer_fits(const Duel& duel, const std::array<u16, 8>& result) {
  const PlayerRequest& r = duel.rec.state.request;
  const int player = req_player(duel);  // the answering side
  const u16 value = result[0];
  const auto hand_index_fits = [&](int owner) {
    const int count = duel.rec.player(owner).hand_count;
    return count == 0 || value < count;
  };
  switch (req_kind(duel)) {
    case REQ_RANDOM_HAND_CARD:
      return r.args[1] != 0 || hand_index_fits(player);  // a count banishes and answers nothing
    case REQ_PICK_OPPONENT_HAND:
      return hand_index_fits(opponent_of(player));
    case REQ_PICK_HAND_CARD: {
      const PlayerBlock& pb = duel.rec.player(player);
      // 0 is accepted without a look at the hand, since it is also what handle_pick_hand_card
      // answers when it picked nothing. Any other position must hold a card that the asking card
      // takes.
      return value == 0 || (value < pb.hand_count &&
                            pick_accepted(duel, number_of(duel, r.args[0]), card_word_index(pb.hand[value])));
    }
    case REQ_TRIBUTE: {
      if (value == kNoZoneRef) return true;
      const int owner = zone_ref_player(value);
      const int zone = zone_ref_zone(value);
      // Besides a player or zone out of range, this refuses the zone the request excluded.
      if (owner > 1 || zone >= kMonsterZoneCount || value == r.args[0]) return false;
      // With a count the picks are tributed, and gone by now; without one the
      // pick stays on the field for the asking card.
      return r.args[1] != 0 || zone_can_tribute(duel, player, owner, zone);
    }
    case REQ_DECLARE_TYPE:
      return value < kDeclarableTypes || value == 0xFFFF;  // a monster type less 1, or none
    case REQ_DECLARE_ATTRIBUTES: {
      const unsigned allowed = r.args[0] >> 8;
      // For args[0] = 0x3F02 the answer 0x05 passes with two allowed bits, 0x07 fails with three,
      // and 0x40 fails as a bit outside the mask. Fewer attributes than asked for are accepted.
      return (value & ~allowed) == 0 && std::popcount(value) <= (r.args[0] & 0xFF);
    }
    case REQ_CHOOSE_CARD_ID: {
      // One of the listed values, or the card at a listed position of this
      // machine's hand (the choice window answers with the card).
      if (value == 0) return true;
      // player is the answering side, so its opponent is the asker, whose hand the listed
      // positions refer to.
      const PlayerBlock& own = duel.rec.player(opponent_of(player));
      return std::any_of(r.args.begin() + 1, r.args.end(), [&](u16 listed) {
        return value == listed || (listed < own.hand_count && value == card_word_index(own.hand[listed]));
      });
    }
    case REQ_CHOOSE_CANDIDATE: {
      // Joins the two halves written by answer_cursor_entry; 0 means that no entry was chosen.
      const CardWord word = result[0] | static_cast<CardWord>(result[1]) << 16;
      return word == 0 || names_card_index(duel.cards(), card_word_index(word));
    }
    case REQ_YES_NO:
      return value <= 1;
    default:
      return true;  // the discards and the deck view answer nothing
  }
}

}  // namespace

// Returns 1 when the message was taken and 0 when it was refused or is of another kind; a refused
// message changes nothing in the request.
int req_net_message(Duel& duel) {
  const auto payload = net_received_payload(duel);
  PlayerRequest& r = request(duel);
  switch (net_received_code(duel)) {
    case NET_REQUEST: {
      std::array<u16, 8> args{};
      // The kind is the first word, so the eight arguments follow at byte offsets 2 to 16. An
      // answer has no leading word and starts at offset 0.
      for (std::size_t i = 0; i < 8; ++i) args[i] = LoadLe16(payload, 2 + 2 * i);
      const int kind = LoadLe16(payload, 0);
      // One request at a time: a second one would overwrite the first.
      if (req_pending(duel) || !request_fits(duel, kind, args)) return 0;
      req_post_values(duel, duel.rec.local_player(), kind, args);
      // With this mark and the local player as its subject, the request runs through the normal
      // handlers here, and req_process sends the result back at the end.
      r.state |= request_state::kRemote;
      return 1;
    }
    // The flag test also turns away a second answer while the first has yet to be used, so a
    // stored result is not replaced.
    case NET_REQUEST_ANSWER: {
      // Only the answer to the request this machine handed over.
      if (!req_pending(duel) || !(r.state & request_state::kRemote) || req_player(duel) == duel.rec.local_player() ||
          (duel.rec.net.flags & net_flag::kRequestAnswer))
        return 0;
      std::array<u16, 8> result{};
      for (std::size_t i = 0; i < 8; ++i) result[i] = LoadLe16(payload, 2 * i);
      // The last check on the answer: once the flag is up, req_process ends the request without
      // looking at the values again.
      if (!answer_fits(duel, result)) return 0;
      r.result = result;
      duel.rec.net.flags |= net_flag::kRequestAnswer;
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace engine
