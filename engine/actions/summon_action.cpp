// The summon action: the turn player chose to summon or set a hand card; the
// tributes or other materials are asked for and taken, then the pending
// summon is started.
#include <array>

#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/chain.h"
#include "engine/actions/list_moves.h"
#include "engine/actions/player_input.h"
#include "engine/actions/summon.h"
#include "engine/actions/triggers.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/rules_port.h"
#include "engine/flow/screen_port.h"
#include "engine/state/card_stats.h"
#include "engine/state/duel_random.h"
#include "engine/state/zone_links.h"

namespace engine {

namespace {

using namespace summon_target;

using namespace summon_card;

// The tribute questions, and the prompts that follow a yes: the board then
// waits for the player to point at the monsters.
constexpr u32 kTributeOneText = 1;
constexpr u32 kTributeTwoText = 2;
constexpr u32 kChooseTwoTributesText = 3;
constexpr u32 kChooseTributeText = 4;


// The action words of DuelState.
struct Action {
  // Action holds only this reference and the three call arguments. Everything that must last from
  // one tick to the next lives in DuelState, SummonRecord or the choice list.
  Duel& duel;
  bool face_up;
  // Selects the start function in start() and is passed on to the tribute check, so it must stay
  // the same for the whole action.
  bool own;
  // Read once a normal summon has been started; start() ignores it for a summon by the monster's
  // own condition.
  bool uses_right;

  DuelState& st() const { return duel.rec.state; }
  SummonRecord& s() const { return duel.rec.summon; }
  // Bit 8 of the word whose low byte is the counter, which is why set_counter must keep the high
  // byte.
  int player() const { return (st().action_choice[2] >> 8) & 1; }
  u16 card() const { return static_cast<u16>((st().phase_work >> 16) & card_word_bits::kIndexMask); }
  CardNumber number() const { return card_number_of(duel, card()); }
  int hand_index() const { return st().action_choice[3] & 0xFF; }
  // Needed when a material leaves the hand from below the summoned card; the high byte of the word
  // is kept.
  void set_hand_index(int index) const {
    st().action_choice[3] = static_cast<u16>((st().action_choice[3] & 0xFF00) | (index & 0xFF));
  }
  // Bits 3-6 of the mask: a mask of 0x50 gives kind 10.
  int kind() const { return (st().action_mask >> 3) & 0xF; }
  bool own_kind() const { return kind() == 10 || kind() == 11; }
  int step() const { return st().action_choice[1] >> 8; }
  // Only records the step; it runs on the next call. go(15) turns a word of 0x0A07 into 0x0F07,
  // leaving the low byte alone.
  void go(int step) const {
    st().action_choice[1] = static_cast<u16>((st().action_choice[1] & 0x00FF) | (step & 0xFF) << 8);
  }
  // Its meaning depends on the procedure: materials taken so far in steps 30-41, graveyard passes
  // made in step 52, monsters still to remove in step 55.
  int counter() const { return st().action_choice[2] & 0xFF; }
  void set_counter(int value) const {
    st().action_choice[2] = static_cast<u16>((st().action_choice[2] & 0xFF00) | (value & 0xFF));
  }
  bool cpu() const { return duel.rec.is_cpu(player()); }
  int free_zone() const { return zone_first_free_monster_zone(duel, player()); }

  // Returns 0 like a running step, so the cleared kChosen bit is what tells the caller that the
  // action was cancelled.
  int cancel() const {
    st().action_mask &= static_cast<u16>(~action_bits::kChosen);
    return 0;
  }
  // Clears the same bit as cancel(); the return value of 1 is what marks the action as over.
  int done() const {
    st().action_mask &= static_cast<u16>(~action_bits::kChosen);
    return 1;
  }

  // k is the tribute slot, 0 to 2. Slots are kept in the summon record because picks are made on
  // different ticks, and the monsters stay on the field until the summon starts.
  void add_tribute(int k, int side, int zone) const { summon_set_tribute(s(), k, side, zone); }
  bool chosen(int k) const { return summon_tribute_chosen(s(), k); }
  int tribute_zone(int k) const { return summon_tribute_zone(s(), k); }
  int tribute_side(int k) const { return summon_tribute_player(s(), k); }
  // One byte per slot: a chosen tribute in zone 3 of player 1 is 0x80 + 0x10 + 0x03 = 0x93.
  u32 tribute_word() const { return summon_tribute_word(s()); }

  // Starts the summon of the action's card.
  void start(int zone, u32 word) const {
    if (own) {
      summon_start_own(duel, player(), hand_index(), zone, word, face_up);
    } else {
      summon_start_normal(duel, player(), hand_index(), zone, word, face_up);
      // Set only on the normal path, and only when the summon really starts, so a cancelled action
      // does not cost the player his normal summon.
      if (uses_right) duel_set_player_flag(duel, player(), turn_status::kNormalSummonUsed, true);
    }
  }
};

// A monster the acting player may take as a tribute for this summon.
bool tribute_allowed(const Action& a, int side, int zone) {
  return summon_tribute_allowed(a.duel, a.player(), side, zone, a.own);
}

// A tribute taken with the pointer: true once confirmed.
template <typename Allowed>
bool pick_with_pointer(const Action& a, int k, Allowed allowed) {
  int side = 0;
  int zone = 0;
  // The confirm is asked for last, so it is taken only while the pointer is on a monster that
  // passes the check.
  if (!pointed_monster(a.duel, side, zone) || !allowed(side, zone) || !take_confirm(a.duel)) return false;
  a.add_tribute(k, side, zone);
  a.duel.io.screen->play_sound_cue(1);
  a.duel.io.screen->start_tribute_effect(side, zone);
  return true;
}

// Only clears the effects on screen; the caller picks the step to return to. Slots already filled
// stay in the record and are overwritten when the picking starts again.
bool cancel_command(const Action& a) {
  if (!duel_end_pressed(a.duel)) return false;
  a.duel.io.screen->clear_tribute_fusion_effects();
  return true;
}

// The CPU's tribute: false when it has none that a player at the pointer
// could take.
bool cpu_tribute(const Action& a, int k, ZoneRef excluded) {
  const int ref = a.duel.io.rules->cpu_pick_monster(a.duel, a.player(), excluded, !a.own);
  // A repeat of the excluded monster counts as no pick, so one monster cannot fill both slots.
  // With kNoZoneRef nothing on the board is excluded.
  if (ref < 0 || ref == excluded) return false;
  const int side = zone_ref_player(static_cast<ZoneRef>(ref)) & 1;
  const int zone = zone_ref_zone(static_cast<ZoneRef>(ref));
  // The choice made by the rules port is checked again here, so the CPU is held to the same
  // tribute rule as the pointer.
  if (zone >= kMonsterZoneCount || zone_is_empty(a.duel, side, zone) || !tribute_allowed(a, side, zone)) return false;
  a.add_tribute(k, side, zone);
  return true;
}

// Gives a filled slot in the form cpu_tribute and the pointer checks compare with, side and zone
// together; zone 2 of one player must not match zone 2 of the other.
ZoneRef tribute_ref(const Action& a, int k) { return make_zone_ref(a.tribute_side(k), a.tribute_zone(k)); }

// Step 15: the summon with the chosen tributes, into a tribute's own open
// slot or the first free zone.
int summon_with_tributes(const Action& a) {
  const int p = a.player();
  // The first own tribute in an open slot gives the zone. With tributes in the opponent's zone 2
  // and then the player's own open zone 4, slot 0 is passed over and the monster goes to zone 4.
  int zone = -1;
  for (int k = 0; k < 3 && zone < 0; ++k)
    if (a.chosen(k) && a.tribute_side(k) == p && zone_monster_slot_open(a.duel, p, a.tribute_zone(k)))
      zone = a.tribute_zone(k);
  // Reached when no tribute frees a usable slot, for example when all of them are the opponent's.
  if (zone < 0) zone = a.free_zone();
  // Without a zone the summon is given up but the action still ends with 1. The tribute effects
  // are cleared here because no summon follows.
  if (zone < 0) {
    a.duel.io.screen->clear_tribute_fusion_effects();
    return a.done();
  }
  a.start(zone, a.tribute_word());
  return a.done();
}

// card::kGraveSummonOffer summoned by its own condition lets the opponent summon too.
void queue_lone_card_offer(const Action& a, int zone) {
  Duel& duel = a.duel;
  const int opponent = opponent_of(a.player());
  // The candidates are built for the opponent, since he is the one offered a summon; the count
  // tested next is his. Without a candidate, a free zone or permission to special summon, nothing
  // is queued.
  duel.io.rules->build_candidates(duel, opponent, card::kGraveSummonOffer, 0);
  if (duel.rec.choice_list.count == 0 || zone_first_free_monster_zone(duel, opponent) < 0 ||
      !duel_special_summon_allowed(duel, opponent))
    return;
  const CardWord card = duel.rec.player(a.player()).hand[a.hand_index() & 0x7F];
  // The trigger names the zone the monster was summoned to, which is why the caller passes the
  // zone it read before starting the summon.
  chain_queue_effect(duel, make_trigger_word(a.card(), zone, TRIGGER_FROM_ZONE, 0, a.player()), card_word_handle(card));
}

int start_by_level(const Action& a) {
  // Summoned by their own condition without a tribute, whatever their level;
  // card::kGraveSummonOffer then lets the opponent summon too.
  if ((a.number() == card::kCrowdedSummon || a.number() == card::kGraveSummonOffer) && a.own_kind()) {
    // Read before the start, while the zone still counts as free, and then used for both the
    // summon and the offer.
    const int zone = a.free_zone();
    summon_start_own(a.duel, a.player(), a.hand_index(), zone, 0, a.face_up);
    if (a.number() == card::kGraveSummonOffer && zone >= 0) queue_lone_card_offer(a, zone);
    return a.done();
  }
  // Zero tributes starts the summon in this same call, one leads to the question at step 10, and
  // any other number leads to the two-tribute procedure at step 1.
  switch (summon_tributes_by_rule(a.duel, a.card())) {
    case 0:
      a.start(a.free_zone(), 0);
      return a.done();
    case 1:
      a.go(10);
      return 0;
    default:
      a.go(1);
      return 0;
  }
}

int first_step(const Action& a) {
  // Counter and chosen bits may remain from an earlier action. A stale chosen bit would make step
  // 15 treat an old slot as a tribute of this summon.
  a.set_counter(0);
  a.s().target &= ~kTributeChosenBits;
  const CardNumber number = a.number();
  int procedure_step = 0;
  // Cards with their own procedure are sorted out before the level is looked at, so start_by_level
  // sees only the rest.
  if (number_in(number, kKnightTributeSummons)) procedure_step = 20;
  else if (number == card::kTrioSummon)
    procedure_step = 30;
  else if (number == card::kTrioTributeAndReturn)
    procedure_step = 40;
  else if (number == card::kLoneHandNoTribute)
    procedure_step = 90;
  else if (number == card::kDeathStealsViaTether)
    procedure_step = 80;
  else if (summon_banish_count(number) > 0)
    procedure_step = 50;
  else return start_by_level(a);
  // The procedure's first step runs on the next call.
  a.go(procedure_step);
  return 0;
}

// Steps 30-31 and 40-41: the materials named by card number, one per pass.
bool material_allowed(const Action& a, int side, int zone, CardNumber wanted, const std::array<CardNumber, 3>& cards) {
  Duel& duel = a.duel;
  const int p = a.player();
  if (zone_is_empty(duel, side, zone) || zone_card_number(duel, side, zone) != wanted) return false;
  if (!zone_can_tribute(duel, p, side, zone)) return false;
  // An opponent's monster must be face up to be taken by name; the player's own may be face down.
  if (side != p && !zone_face_up(duel, side, zone)) return false;
  // With a zone already free, the material does not have to make room.
  if (zone_first_free_monster_zone(duel, p) >= 0) return true;
  // No zone is free: unless a card still needed stands in an own open slot,
  // this one must free its slot.
  for (int i = a.counter() + 1; i < static_cast<int>(cards.size()); ++i)
    for (int z = 0; z < kMonsterZoneCount; ++z)
      if (!zone_is_empty(duel, p, z) && zone_card_number(duel, p, z) == cards[i] && zone_monster_slot_open(duel, p, z))
        return true;
  // For the last material the loop above has nothing to search, so with a full field it must be
  // the player's own monster in an open slot.
  return side == p && zone_monster_slot_open(duel, p, zone);
}

// The CPU's stage card: a hand copy when no zone has to be freed, else an
// opponent's face-up tributable copy, else its own.
bool cpu_take_stage_card(const Action& a, CardNumber wanted) {
  Duel& duel = a.duel;
  const int p = a.player();
  // Discarding from the hand frees no monster zone, so with a full field the CPU goes straight to
  // the field.
  if (zone_first_free_monster_zone(duel, p) >= 0) {
    const int index = hand_find_number(duel, p, wanted);
    if (index >= 0) {
      // The cards behind the discarded one move down. With the summoned card at index 4 and the
      // material at 1, the action must continue with index 3 or it would summon another card.
      if (index < a.hand_index()) a.set_hand_index(a.hand_index() - 1);
      loc_discard_to_grave(duel, p, duel.rec.player(p).hand[index], 0);
      return true;
    }
  }
  for (int side : {opponent_of(p), p})
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (material_allowed(a, side, zone, wanted, kStageCards)) {
        // Tributed at once, whereas the trio's monsters are only recorded in slots until step 15.
        // A later cancel does not bring it back.
        zone_tribute_one(duel, side, zone);
        return true;
      }
  return false;
}

bool human_take_stage_card(const Action& a, CardNumber wanted) {
  Duel& duel = a.duel;
  const int p = a.player();
  const int index = pointed_hand_card(duel, p);
  // The summoned card itself is ruled out as a material, even if the pointer is on it.
  if (index >= 0 && index != a.hand_index() && card_word_number(duel, duel.rec.player(p).hand[index]) == wanted) {
    if (!take_confirm(duel)) return false;
    if (index < a.hand_index()) a.set_hand_index(a.hand_index() - 1);
    loc_discard_to_grave(duel, p, duel.rec.player(p).hand[index], 0);
    return true;
  }
  int side = 0;
  int zone = 0;
  // Reached when the pointer is not on a matching hand card; the field is then tried under the
  // same rule as for the CPU.
  if (!pointed_monster(duel, side, zone) || !material_allowed(a, side, zone, wanted, kStageCards) ||
      !take_confirm(duel))
    return false;
  zone_tribute_one(duel, side, zone);
  return true;
}

// Step 52: one graveyard card removed from play per tick.
int banish_from_graveyard(const Action& a) {
  Duel& duel = a.duel;
  const int n = summon_banish_count(a.number());
  // Passes are numbered from 1. With two cards to remove, passes 1 and 2 each remove one, and the
  // third finds 3 > 2 and moves on to the summon.
  const int count = a.counter() + 1;
  if (count > n) {
    a.go(53);
    return 0;
  }
  a.set_counter(count);
  CardWord card = 0;
  if (a.cpu()) {
    // The CPU chooses anew on each pass, and its card is the list entry under the cursor. A
    // negative result cancels the action.
    if (duel.io.rules->cpu_choose_candidate(duel, a.player(), a.card(), 0) < 0) return a.cancel();
    const ChoiceList& list = duel.rec.choice_list;
    if (list.cursor < list.count) card = list.entries[list.cursor];
  } else {
    // The player's picks were all made in step 51. The high byte of an entry's tag is matched with
    // the pass number, so each pass finds its own card.
    const ChoiceList& list = duel.rec.choice_list;
    for (u32 i = 0; i < list.count; ++i)
      if ((list.entry_tags[i] >> 8) == count) card = list.entries[i];
  }
  // A zero word means no entry matched this pass, and nothing is removed.
  if (card != 0) loc_banish_grave_card(duel, a.player(), card, 0);
  return 0;
}

bool banish_monster_allowed(const Action& a, int zone) {
  Duel& duel = a.duel;
  const int p = a.player();
  if (zone_is_empty(duel, p, zone)) return false;
  if (a.number() == card::kBanishesBeasts) return zone_get_type(duel, p, zone) == monster_type::kBeast;
  // Compares the monster's attribute on the field, as zone_get_attribute reports it, with the
  // attribute printed on the hand card.
  return zone_get_attribute(duel, p, zone) == card_printed(duel, a.card()).attribute;
}

// Steps 1-5: two tributes.
int two_tributes(const Action& a) {
  Duel& duel = a.duel;
  const auto any_tribute = [&](int side, int zone) { return tribute_allowed(a, side, zone); };
  switch (a.step()) {
    case 1:
      if (a.cpu()) {
        // Both picks are made in one call. The second depends on the first being stored already,
        // because slot 0 is what it excludes.
        if (!cpu_tribute(a, 0, kNoZoneRef) || !cpu_tribute(a, 1, tribute_ref(a, 0))) return a.cancel();
        a.go(15);
        return 0;
      }
      ask_player(duel, kTributeTwoText, DLG_YES_NO);
      a.go(2);
      return 0;
    case 2:
      if (duel.rec.ui_answer != 1) return a.cancel();
      ask_player(duel, kChooseTwoTributesText, DLG_OK);
      a.go(3);
      return 0;
    case 3:
      if (pick_with_pointer(a, 0, any_tribute)) a.go(5);
      else if (cancel_command(a)) a.go(1);
      return 0;
    case 5:
      // The first tribute is still on the field, so it has to be refused by its zone reference.
      if (pick_with_pointer(a, 1, [&](int side, int zone) {
            return make_zone_ref(side, zone) != tribute_ref(a, 0) && tribute_allowed(a, side, zone);
          }))
        a.go(15);
      else if (cancel_command(a)) a.go(1);
      return 0;
    default:
      return a.cancel();
  }
}

// Steps 10-12: one tribute.
int one_tribute(const Action& a) {
  Duel& duel = a.duel;
  switch (a.step()) {
    case 10:
      // The CPU is asked nothing and goes straight from its pick to step 15.
      if (a.cpu()) {
        if (!cpu_tribute(a, 0, kNoZoneRef)) return a.cancel();
        a.go(15);
        return 0;
      }
      ask_player(duel, kTributeOneText, DLG_YES_NO);
      a.go(11);
      return 0;
    case 11:
      if (duel.rec.ui_answer != 1) return a.cancel();
      ask_player(duel, kChooseTributeText, DLG_OK);
      a.go(12);
      return 0;
    case 12:
      // The end command returns to the question at step 10, where any answer but yes cancels the
      // action.
      if (pick_with_pointer(a, 0, [&](int side, int zone) { return tribute_allowed(a, side, zone); })) a.go(15);
      else if (cancel_command(a)) a.go(10);
      return 0;
    default:
      return a.cancel();
  }
}

// Steps 20-21: a tribute that passes the card's linked-tribute filter.
int linked_tribute(const Action& a) {
  Duel& duel = a.duel;
  const int p = a.player();
  if (a.step() == 20) {
    ask_player(duel, 209, DLG_OK);
    a.go(21);
    return 0;
  }
  if (a.step() != 21) return a.cancel();
  // The filter expects a chain link, so one is made up for the hand card: the player in bit 0 of
  // the source and the hand location above it.
  const auto linked = [&](int side, int zone) {
    ChainLink link{};
    link.card = a.card();
    link.source = static_cast<u16>(p | LOC_HAND << 1);
    // An opponent's monster frees no slot for the player, so a zone must be free already; his own
    // may instead stand in an open slot that the summon can take over.
    return (side != p ? zone_first_free_monster_zone(duel, p) >= 0
                      : zone_first_free_monster_zone(duel, p) >= 0 || zone_monster_slot_open(duel, p, zone)) &&
           duel.io.rules->filter_linked_tribute(duel, link, make_zone_ref(side, zone)) != 0;
  };
  if (a.cpu()) {
    // The player's own monsters are tried first here, the reverse of the order used for the trio
    // and stage cards.
    for (int side : {p, opponent_of(p)})
      for (int zone = 0; zone < kMonsterZoneCount; ++zone)
        if (!zone_is_empty(duel, side, zone) && linked(side, zone)) {
          a.add_tribute(0, side, zone);
          a.go(15);
          return 0;
        }
    return a.cancel();
  }
  if (pick_with_pointer(a, 0, linked)) {
    a.go(15);
  } else if (cancel_command(a)) {
    // The prompt of step 20 can only be acknowledged, not declined, so the end command cancels the
    // whole action.
    duel.io.screen->play_sound_cue(2);
    return a.cancel();
  }
  return 0;
}

// Steps 30-31: the three named monsters, one tribute each.
int trio_tributes(const Action& a) {
  Duel& duel = a.duel;
  const int p = a.player();
  if (a.step() == 30) {
    ask_player(duel, 210, DLG_OK);
    a.go(31);
    return 0;
  }
  if (a.step() != 31) return a.cancel();
  // The counter selects the wanted card, so the three are asked for in the order of kTrioCards;
  // the remainder keeps the index inside the array.
  const CardNumber wanted = kTrioCards[a.counter() % 3];
  const auto allowed = [&](int side, int zone) { return material_allowed(a, side, zone, wanted, kTrioCards); };
  bool taken = false;
  if (a.cpu()) {
    for (int side : {opponent_of(p), p})
      for (int zone = 0; zone < kMonsterZoneCount && !taken; ++zone)
        if (allowed(side, zone)) {
          // The counter is also the tribute slot, so the three picks fill slots 0, 1 and 2.
          a.add_tribute(a.counter(), side, zone);
          taken = true;
        }
    if (!taken) return a.cancel();
  } else {
    taken = pick_with_pointer(a, a.counter(), allowed);
    if (!taken && cancel_command(a)) return a.cancel();
  }
  if (taken) {
    a.set_counter(a.counter() + 1);
    // Until the third monster is taken, step 30 runs again and prompts for the next one.
    a.go(a.counter() >= 3 ? 15 : 30);
  }
  return 0;
}

// Steps 40-42: the three stage cards, from the hand or the field.
int stage_cards(const Action& a) {
  Duel& duel = a.duel;
  switch (a.step()) {
    case 40:
      if (!a.cpu()) ask_player(duel, 211, DLG_OK);
      a.go(41);
      return 0;
    case 41: {
      const CardNumber wanted = kStageCards[a.counter() % 3];
      const bool taken = a.cpu() ? cpu_take_stage_card(a, wanted) : human_take_stage_card(a, wanted);
      if (!taken) {
        if (a.cpu()) return a.cancel();
        // Cards already sent away are not returned. The prompt is shown again with the counter
        // unchanged, so the same card is still wanted.
        if (cancel_command(a)) a.go(40);
        return 0;
      }
      a.set_counter(a.counter() + 1);
      a.go(a.counter() >= 3 ? 42 : 40);
      return 0;
    }
    case 42:
      // The materials have already been spent, so a missing zone ends the action here without a
      // summon.
      if (a.free_zone() < 0) return a.done();
      // Step 53 belongs to banished_materials, whose start with an empty tribute word also fits
      // this case, since no tributes are left to take.
      a.go(53);
      return 0;
    default:
      return a.cancel();
  }
}

// Step 55: one own monster removed from play per confirmed pick.
int banish_monster(const Action& a) {
  Duel& duel = a.duel;
  const int p = a.player();
  int zone = -1;
  if (a.cpu()) {
    // One random zone is tried per call. On a miss the step stays at 55 and the next call draws
    // again.
    zone = duel_rand_below(duel.rec, 5);
    if (!banish_monster_allowed(a, zone)) return 0;
  } else {
    int side = 0;
    if (!pointed_monster(duel, side, zone) || side != p || !banish_monster_allowed(a, zone) || !take_confirm(duel))
      return 0;
  }
  zone_banish_one_as(duel, p, zone, 0);
  // Counts down, unlike step 52: for card::kBanishesBeasts it goes from 3 to 0, one monster per
  // pick, and then the summon starts.
  a.set_counter(a.counter() - 1);
  if (a.counter() <= 0) a.go(53);
  return 0;
}

// Steps 50-55: graveyard cards or own monsters removed from play.
int banished_materials(const Action& a) {
  Duel& duel = a.duel;
  const int p = a.player();
  switch (a.step()) {
    case 50: {
      const int n = summon_banish_count(a.number());
      // This value serves step 55; the graveyard path sets the counter back to 0 in step 51
      // because step 52 counts up.
      a.set_counter(n);
      // While this link is present the materials come from the player's field instead of his
      // graveyard. It also decides which prompt is shown, together with whether one or more cards
      // are needed.
      const bool from_field = player_has_card_link(duel, p, card::kBanishFromField);
      if (!a.cpu()) ask_player(duel, from_field ? (n >= 2 ? 214 : 216) : (n >= 2 ? 215 : 217), DLG_OK);
      a.go(from_field ? 55 : 51);
      return 0;
    }
    case 51:
      if (!a.cpu()) open_card_choice(duel, p, summon_banish_count(a.number()) + 6, a.number(), 0);
      a.set_counter(0);
      a.go(52);
      return 0;
    case 52:
      return banish_from_graveyard(a);
    case 53:
      // The tribute word is 0 because the materials have already left their places.
      summon_start_own(duel, p, a.hand_index(), a.free_zone(), 0, a.face_up);
      return a.done();
    case 55:
      return banish_monster(a);
    default:
      return a.cancel();
  }
}

// Steps 80-83: a tribute of one of kTributeKeys and one more.
int key_tributes(const Action& a) {
  Duel& duel = a.duel;
  const int p = a.player();
  switch (a.step()) {
    case 80:
      if (a.cpu()) return a.cancel();  // the CPU summons this card by its own choice of tributes
      ask_player(duel, 218, DLG_OK);
      a.go(81);
      return 0;
    case 81: {
      // Either key card will do, on either side, as long as this player may tribute it.
      const auto named = [&](int side, int zone) {
        const CardNumber n = zone_card_number(duel, side, zone);
        return (n == kTributeKeys[0] || n == kTributeKeys[1]) && zone_can_tribute(duel, p, side, zone);
      };
      if (pick_with_pointer(a, 0, named)) a.go(82);
      else if (cancel_command(a)) a.go(80);
      return 0;
    }
    case 82:
      ask_player(duel, kChooseTributeText, DLG_OK);
      a.go(83);
      return 0;
    case 83:
      // The second tribute need not be a key card; it only has to be another monster the player
      // may tribute.
      if (pick_with_pointer(a, 1, [&](int side, int zone) {
            return make_zone_ref(side, zone) != tribute_ref(a, 0) && zone_can_tribute(duel, p, side, zone);
          }))
        a.go(15);
      else if (cancel_command(a)) a.go(80);
      return 0;
    default:
      return a.cancel();
  }
}

// Steps 90-91: card::kLoneHandNoTribute alone in the hand needs no tribute.
int lone_hand_card(const Action& a) {
  Duel& duel = a.duel;
  const int p = a.player();
  switch (a.step()) {
    case 90: {
      // 0 means summon with two tributes, 1 means without any. It stays 0 whenever the free summon
      // is not open to the card.
      u16 answer = 0;
      if (summon_fewest_tributes(duel, p, a.card(), a.face_up) == 0) {
        // With fewer than two possible tributes there is no choice to make, so the question is
        // skipped.
        if (zone_count_summon_tributes(duel, p, kNoZoneRef) < 2) {
          answer = 1;
        } else if (a.cpu()) {
          answer = static_cast<u16>(duel.io.rules->cpu_answer_yes_no(duel, p, a.number()));
        } else {
          ask_player(duel, 114, DLG_YES_NO);
          a.go(91);
          return 0;
        }
      }
      // Stored where the dialog would leave its answer, so step 91 need not know who decided.
      duel.rec.ui_answer = answer;
      a.go(91);
      return 0;
    }
    case 91:
      // From here the card follows the ordinary two-tribute procedure.
      if (duel.rec.ui_answer == 0) {
        a.go(1);
        return 0;
      }
      // Face up is fixed: the summon without a tribute is not open to a set, so a set has already
      // gone to step 1.
      summon_start_normal(duel, p, a.hand_index(), a.free_zone(), 0, true);
      // This path does not go through start(), so it has to mark the normal summon as used itself.
      if (a.uses_right) duel_set_player_flag(duel, p, turn_status::kNormalSummonUsed, true);
      return a.done();
    default:
      return a.cancel();
  }
}

// The summon procedures by their range of steps; a step no procedure owns
// cancels the action.
struct Procedure {
  // Both ends of the range are included.
  int first_step;
  int last_step;
  int (*run)(const Action&);
};
// The first matching row wins, so the ranges must not overlap. A new step has to fall inside its
// procedure's range, or run_step will cancel the action on reaching it.
constexpr Procedure kProcedures[] = {
    {0, 0, first_step},          {1, 5, two_tributes},          {10, 12, one_tribute},
    {15, 15, summon_with_tributes}, {20, 21, linked_tribute},   {30, 31, trio_tributes},
    {40, 42, stage_cards},       {50, 55, banished_materials},  {80, 83, key_tributes},
    {90, 91, lone_hand_card},
};

int run_step(const Action& a) {
  const int step = a.step();
  for (const Procedure& procedure : kProcedures)
    if (step >= procedure.first_step && step <= procedure.last_step) return procedure.run(a);
  // Reached for steps in the gaps, such as 6 or 60. An unused number inside a range, such as 4 or
  // 54, is cancelled by the procedure's own default case.
  return a.cancel();
}

}  // namespace

// Runs exactly one step per call. The flags are not stored between calls, so the caller must pass
// the same ones on every tick of an action.
int summon_action(Duel& duel, bool face_up, bool own_condition, bool uses_summon_right) {
  return run_step(Action{duel, face_up, own_condition, uses_summon_right});
}

}  // namespace engine
