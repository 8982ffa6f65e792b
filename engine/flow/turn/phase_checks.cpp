// The per-card rules of the standby and end phases, one check per rule, in
// table order. Each check walks the places it watches with the check counter
// and acts once per matching card.
#include <array>
#include <string>

#include "engine/actions/list_moves.h"
#include "engine/actions/positions.h"
#include "engine/cards/card_names.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/rules_port.h"
#include "engine/flow/turn/phase_helpers.h"
#include "engine/flow/turn/phase_watches.h"
#include "engine/flow/turn/phases.h"
#include "engine/flow/turn/requests.h"
#include "engine/state/card_rules.h"
#include "engine/state/card_stats.h"
#include "engine/state/duel_random.h"
#include "engine/state/zone_links.h"

namespace engine {

using namespace turn;

namespace {

// Zone numbers run on from monster to spell zones, 0 to 4 and then 5 to 9, and the walks below
// take the last one as inclusive. One zone number is therefore enough to tell the two rows apart.
constexpr int kFirstSpellZone = 5;
constexpr int kLastSpellZone = 9;
constexpr int kLastMonsterZone = 4;

using CheckProc = int (*)(Duel&, int player, CardNumber card_number);

bool is_cpu(const Duel& duel, int player) { return duel.rec.is_cpu(player); }

// For cards with no zone of their own to light up, such as the source of a lingering link. Cards
// on the field go through show_zone instead.
void show_picture(Duel& duel, int player, CardNumber card_number) {
  evt_show_card_effect(duel, player, card_index_of(duel, card_number));
}

// Asks the human a yes/no question with a card's name in the text.
void ask_named(Duel& duel, u32 text_id, u16 card_index) {
  // This only puts the question. The answer is read from ui_answer on a later call, so a caller
  // has to store in the check counter that it is waiting and return 0 straight after.
  std::string text;
  duel_text_format_s(duel.cards(), text, TextId{text_id}, duel.cards().card_name(card_index));
  duel_ask(duel, text, DLG_YES_NO);
}

// The card of the player's zone may be activated by him: the effect of a
// face-up card, or a set card itself.
bool can_activate_at(Duel& duel, int player, int zone) {
  // The rules port is asked about a temporary chain link that is not queued anywhere. A face-down
  // card is tested as a card being activated and leaves before the source kind is set; a face-up
  // one is tested as an effect with its source on the field.
  ChainLink link{};
  link.card = zone_card_index(duel, player, zone);
  link_set_location(link, player, zone);
  link_set_handle(link, card_word_handle(zone_record(duel, player, zone).card));
  if (!zone_face_up(duel, player, zone)) return duel.io.rules->can_activate_card(duel, link, nullptr) != 0;
  link_set_source_kind(link, SOURCE_ON_FIELD);
  return duel.io.rules->can_activate_faceup(duel, link, nullptr) != 0;
}

// The holder test comes first because a negative holder means the card is attached to nothing.
// Once this returns true, callers may cast the holder to a ZoneRef.
bool attached_by_equip(const Duel& duel, int player, int zone) {
  return zone_find_link_holder(duel, player, zone) >= 0 && zone_holder_link_kind(duel, player, zone) == LINK_EQUIP;
}

// A walk whose act may first ask: the counter holds the zone offset << 1 and
// bit 0 while the question at that zone waits for its answer. `ask` puts the
// question (false: no question, act at once); `answered` reads the answer.
template <typename Match, typename Ask, typename Answered, typename Act>
int walk_asking(Duel& duel, int first, int last, Match match, Ask ask, Answered answered, Act act) {
  // Example with first = 5: a question at zone 7 stores offset 2 as (2 << 1) | 1 = 5. The next
  // call sees bit 0 set, takes 5 + 2 = 7 as the zone again and stores 6, so the call after that
  // resumes at zone 8.
  const int c = check_counter(duel);
  if (c & 1) {
    const int zone = first + (c >> 1);
    // `match` is not run again here, so the act relies on the zone being as it was when the
    // question was put. The counter moves on after a no as well, or the same card would be asked
    // about forever.
    if (answered()) act(zone);
    set_check_counter(duel, ((c >> 1) + 1) << 1);
    return 0;
  }
  // A counter of 0 starts the walk at `first`. Zones that do not match are passed without touching
  // the counter, as they are cheap to test again.
  for (int zone = first + (c >> 1); zone <= last; ++zone) {
    if (!match(zone)) continue;
    if (ask(zone)) {
      set_check_counter(duel, ((zone - first) << 1) | 1);
    } else {
      // Without a question the act happens in this same call, and the stored offset is already the
      // next zone with bit 0 clear.
      act(zone);
      set_check_counter(duel, (zone - first + 1) << 1);
    }
    return 0;
  }
  // The walk has passed its last zone, so 1 reports the check as finished. The 0 returned above
  // means a step was taken and the walk has to be called again.
  return 1;
}

// A walk of the monster or spell zones that shows the card and acts.
template <typename Act>
int show_and(Duel& duel, int player, int first, int last, CardNumber number, Act act) {
  // The callback always reports the match as handled, so `act` cannot decline a card. A check with
  // a further condition uses walk_zones itself and returns false before showing anything.
  return walk_zones(duel, player, first, last, number, [&](int zone) {
    show_zone(duel, player, zone);
    act(zone);
    return true;
  });
}

// ---- standby checks ---------------------------------------------------------------

// Calls `each` (link index, CardHandle in the link's parameter, turns left)
// for the links of a kind that the card of the number made on the player's
// record; stops when it answers true.
template <typename Each>
bool for_player_links(const Duel& duel, int player, int kind, CardNumber card_number, Each each) {
  // The loop indexes the live record, so `each` should not remove links from it. The checks that
  // drop links do so after this walk has ended.
  const ZoneRecord& rec = zone_record(duel, player, kPlayerRecordZone);
  const u16 index = card_index_of(duel, card_number);
  for (int i = 0; i < rec.link_count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const u16 info = rec.link_info[at];
    // An index of 0 stands for no card and matches nothing, whatever value a link holds.
    if (link_kind(info) != kind || rec.link_value[at] != index || index == 0) continue;
    // The turns left are cut out of the same info word that holds the link kind. An `each` that
    // wants to visit all the links returns false throughout.
    if (each(i, static_cast<CardHandle>(link_param(info)), (info & link_info::kTurnsMask) >> link_info::kTurnsShift))
      return true;
  }
  return false;
}

// The -1 defaults mean the card was not found. Test `location` before using `player` or `index`,
// because both serve as subscripts.
struct FoundCard {
  int player = -1;
  int location = -1;
  int index = -1;
};
FoundCard find_by_handle(const Duel& duel, CardHandle handle) {
  // The result packs the player in the low byte, the location in the next and the index in the
  // upper half: 0x00030D01 is player 1, location 13, index 3. The not-found value has to be caught
  // before unpacking.
  const u32 found = duel_find_card_by_handle(duel, handle);
  if (found == kCardNotFound) return {};
  return FoundCard{static_cast<int>(found & 0xFF), static_cast<int>((found >> 8) & 0xFF), static_cast<int>(found >> 16)};
}

// One card is returned per call and the check counter is not used. The next call starts again from
// the first link, so progress depends on the returned card no longer lying in the removed pile
// with its mark.
int removed_back_to_field(Duel& duel, int player, CardNumber number) {
  const bool acted = for_player_links(duel, player, LINK_LINGERING, number, [&](int, CardHandle handle, int) {
    const FoundCard f = find_by_handle(duel, handle);
    if (f.location != LOC_REMOVED) return false;
    const u16 mark = duel.rec.player(f.player).removed_marks[static_cast<std::size_t>(f.index)];
    if (!(mark & removed_mark::kKeepsZone)) return false;
    // The upper byte of the mark remembers the old place: bit 0 is the side, bits 4 to 7 the zone,
    // and bits 1 and 2 are handed on to the placing call. A byte of 0x31 gives side 1, zone 3,
    // with both of those bits clear.
    const int place = mark >> 8;
    const int to_player = place & 1;
    const int zone = (place >> 4) & 0xF;
    show_picture(duel, player, number);
    zone_place_from_loc(duel, f.player, LOC_REMOVED, handle, to_player, zone, place & 2, place & 4);
    // f.player is the side whose removed pile held the card. When it goes to the other side, an
    // extra event with value 0 is posted ahead of the one with 17, which is posted in both cases.
    if (to_player != f.player) evt_post(duel, event_code_word(EVT_ZONE_FLAG, to_player), static_cast<u16>(zone), 0, 0);
    evt_post(duel, event_code_word(EVT_ZONE_FLAG, to_player), static_cast<u16>(zone), 17, 0);
    return true;
  });
  return acted ? 0 : 1;
}

// All due cards are handled in one call. The hand count taken here includes moves still in the
// queue, and hand_slot then counts up by itself: from 3, two returning cards get slots 3 and 4
// rather than the same one.
int removed_to_hand(Duel& duel, int player, CardNumber number) {
  int hand_slot = list_count_after_queue(duel, player, LOC_HAND);
  for_player_links(duel, player, LINK_LINGERING, number, [&](int, CardHandle handle, int turns_left) {
    const FoundCard f = find_by_handle(duel, handle);
    if (turns_left != 0 || f.location != LOC_REMOVED) return false;
    show_picture(duel, player, number);
    // Both words have the player in bit 0, the location from bit 1 and the handle or hand slot
    // from bit 8. The shifts bind tighter than the ors, so slot 3 adds 0x300.
    evt_post(duel, event_code_word(EVT_MOVE_BY_SERIAL, player), static_cast<u16>(f.player | LOC_REMOVED << 1 | handle << 8),
             static_cast<u16>(player | LOC_HAND << 1 | hand_slot++ << 8), 0);
    // False keeps the walk going to the next link, although this card was moved.
    return false;
  });
  return 1;
}

// Only while it is its player's one monster: with company it does nothing
// and is not shown.
int lone_monster_defends(Duel& duel, int player, CardNumber number) {
  return walk_zones(duel, player, 0, kLastMonsterZone, number, [&](int zone) {
    // The count includes the card itself, so exactly 1 means it stands alone.
    if (zone_count_monsters(duel, player) != 1) return false;
    show_zone(duel, player, zone);
    // A monster already in defence is not turned, but the lock below applies either way, so it
    // cannot change position afterwards this turn.
    if (!(zone_record(duel, player, zone).state & zone_state::kDefence))
      zone_change_position_checked(duel, player, zone, false, true, card_index_of(duel, number));
    zone_set_flag(duel, player, zone, zone_bit::kPositionLockedThisTurn, true);
    return true;
  });
}

// `position` selects when the gain is due: 0 in attack, 1 in defence, negative in either. With 0
// and a defending monster the test compares true with false and skips the zone before it is shown.
int gain_check(Duel& duel, int player, CardNumber number, int amount, int position) {
  return walk_zones(duel, player, 0, kLastMonsterZone, number, [&](int zone) {
    const bool defence = zone_record(duel, player, zone).state & zone_state::kDefence;
    if (position >= 0 && defence != (position == 1)) return false;
    show_zone(duel, player, zone);
    duel_gain_lp(duel, player, amount);
    return true;
  });
}
int gains_1000_in_attack(Duel& duel, int player, CardNumber number) { return gain_check(duel, player, number, 1000, 0); }
int gains_1000_in_defence(Duel& duel, int player, CardNumber number) { return gain_check(duel, player, number, 1000, 1); }
int gains_800(Duel& duel, int player, CardNumber number) { return gain_check(duel, player, number, 800, -1); }

int graveyard_gains_200(Duel& duel, int player, CardNumber number) {
  // All copies pay out in this one call, which returns 1 at once. It keeps no counter, so asking
  // for another call would pay the same copies again.
  const PlayerBlock& pb = duel.rec.player(player);
  const u16 index = card_index_of(duel, number);
  for (int i = 0; i < pb.graveyard_count; ++i) {
    const CardWord card = pb.graveyard[static_cast<std::size_t>(i)];
    // A copy whose name is sealed counts as absent and gives nothing.
    if (card_word_index(card) != index || card_name_is_sealed(duel, index, card_word_handle(card))) continue;
    evt_show_activation_at(duel, player, LOC_GRAVEYARD, index, i);
    duel_gain_lp(duel, player, 200);
  }
  return 1;
}

int opponent_loses_per_removed_monster(Duel& duel, int player, CardNumber number) {
  // Counted afresh on each call and applied per copy: with 4 removed monsters each copy deals 400.
  // At zero the card is not shown at all.
  const int n = removed_count_monsters(duel, opponent_of(player), true);
  return walk_zones(duel, player, kFirstSpellZone, kLastSpellZone, number, [&](int zone) {
    if (n <= 0) return false;
    show_zone(duel, player, zone);
    duel_damage_lp(duel, opponent_of(player), 100 * n);
    return true;
  });
}

int holder_loses(Duel& duel, int player, CardNumber number) {
  return walk_zones(duel, player, kFirstSpellZone, kLastSpellZone, number, [&](int zone) {
    // The loss falls on the side where the linked holder stands, which need not be the side that
    // controls this card. An unattached card is skipped.
    const int holder = zone_find_link_holder(duel, player, zone);
    if (holder < 0) return false;
    show_zone(duel, player, zone);
    duel_damage_lp(duel, zone_ref_player(static_cast<ZoneRef>(holder)), 500);
    return true;
  });
}

// A face-up monster effect a human may activate: asked, then queued.
int ask_monster_effect(Duel& duel, int player, CardNumber number) {
  // For a CPU player the check ends here and queues nothing.
  if (is_cpu(duel, player)) return 1;
  return walk_asking(
      duel, 0, kLastMonsterZone,
      [&](int zone) { return zone_is_active_number(duel, player, zone, number) && can_activate_at(duel, player, zone); },
      [&](int zone) {
        ask_named(duel, 250, zone_card_index(duel, player, zone));
        return true;
      },
      [&] { return duel.rec.ui_answer != 0; }, [&](int zone) { queue_zone_effect(duel, player, zone); });
}

int die_level(const Duel& duel, int player, int zone) {
  // Levels above 6 count as 6, so a level 8 monster falls to a roll of 6. It is the printed level
  // that counts, not one changed during the duel.
  const int level = card_printed(duel, zone_card_index(duel, player, zone)).level;
  return level > 6 ? 6 : level;
}

int die_destroys_its_level(Duel& duel, int player, CardNumber number) {
  // A lambda rather than a stored number, because an earlier copy's roll may have changed the
  // board before the next copy is looked at.
  const auto face_up_monsters = [&] {
    return zone_count_monsters_filtered(duel, 0, true, false) + zone_count_monsters_filtered(duel, 1, true, false);
  };
  for (int zone = kFirstSpellZone; zone <= kLastSpellZone; ++zone) {
    // With no face-up monster on either side no die is rolled, so the duel's random sequence is
    // not advanced either.
    if (!zone_is_active_number(duel, player, zone, number) || face_up_monsters() == 0) continue;
    // The 1 added turns a draw below 6 into a face from 1 to 6. The roll is posted before the
    // destructions so that they follow it in the queue.
    const int d = duel_rand_below(duel.rec, 6) + 1;
    show_zone(duel, player, zone);
    evt_post(duel, event_code_word(EVT_DICE_ROLL, player), static_cast<u16>(d), static_cast<u16>(zone));
    // Both sides are hit, the player's own monsters included. Zones already being left are passed
    // over, which keeps a second copy's die from destroying a monster twice.
    for (int side : {0, 1})
      for (int m = 0; m <= kLastMonsterZone; ++m)
        if (!zone_is_empty(duel, side, m) && zone_face_up(duel, side, m) && !zone_leaving(duel, side, m) &&
            die_level(duel, side, m) == d)
          destroy_zone(duel, side, m, number);
  }
  return 1;
}

// Every copy in the player's monster zones queues its effect for him.
int queue_monster_effects(Duel& duel, int player, CardNumber number) {
  // Nothing is asked and the activation rules are not consulted here, unlike in
  // ask_monster_effect.
  return walk_zones(duel, player, 0, kLastMonsterZone, number, [&](int zone) {
    queue_zone_effect(duel, player, zone);
    return true;
  });
}
int queue_opponent_monster_effects(Duel& duel, int player, CardNumber number) {
  // Swapping the player walks the opponent's monster zones and queues the effects for the
  // opponent, not for the player handed to the check.
  return queue_monster_effects(duel, opponent_of(player), number);
}

int graveyard_back_to_hand(Duel& duel, int player, CardNumber number) {
  const PlayerBlock& pb = duel.rec.player(player);
  const u16 index = card_index_of(duel, number);
  int top = -1;
  // Searches from the highest index down and stops at the first copy that is not sealed. The
  // search is repeated on the call that reads the answer, so no position has to be kept between
  // calls.
  for (int i = pb.graveyard_count - 1; i >= 0 && top < 0; --i) {
    const CardWord card = pb.graveyard[static_cast<std::size_t>(i)];
    if (card_word_index(card) == index && !card_name_is_sealed(duel, index, card_word_handle(card))) top = i;
  }
  // The counter is a plain flag here: 1 while the question waits, 0 otherwise.
  const bool asked = check_counter(duel) & 1;
  if (top < 0) return 1;
  // A CPU player is not asked and goes straight on to taking the card back.
  if (!asked && !is_cpu(duel, player)) {
    ask_named(duel, 208, index);
    set_check_counter(duel, 1);
    return 0;
  }
  // A no ends the check for all copies, not just for this one.
  if (asked && duel.rec.ui_answer == 0) return 1;
  const CardWord card = pb.graveyard[static_cast<std::size_t>(top)];
  evt_show_activation_at(duel, player, LOC_GRAVEYARD, index, top);
  loc_grave_to_hand_shown(duel, player, card);
  // Clearing the flag gives a further copy its own question on the next call. Left at 1, the old
  // yes would be taken as the answer for it.
  set_check_counter(duel, 0);
  return 0;
}

int loses_300(Duel& duel, int player, CardNumber number) {
  return show_and(duel, player, 0, kLastMonsterZone, number, [&](int) { duel_damage_lp(duel, player, 300); });
}

int loses_500_for_either_side(Duel& duel, int player, CardNumber number) {
  // Copies on both sides are walked, but the loss goes to `player` whichever side the card is on.
  return walk_both_sides(duel, player, kFirstSpellZone, kLastSpellZone, number, [&](int side, int zone) {
    show_zone(duel, side, zone);
    duel_damage_lp(duel, player, 500);
    return true;
  });
}

int opponent_equip_gains_half_atk(Duel& duel, int player, CardNumber number) {
  const int opponent = opponent_of(player);
  return walk_zones(duel, opponent, kFirstSpellZone, kLastSpellZone, number, [&](int zone) {
    if (!attached_by_equip(duel, opponent, zone)) return false;
    const ZoneRef holder = static_cast<ZoneRef>(zone_find_link_holder(duel, opponent, zone));
    show_zone(duel, opponent, zone);
    // The gain is taken from the ATK of the monster the card is attached to and goes to the card's
    // controller, the opponent of the player being checked.
    duel_gain_lp(duel, opponent, duel_half_up(zone_get_atk(duel, zone_ref_player(holder) & 1, zone_ref_zone(holder))));
    return true;
  });
}

int opponent_equip_destroys(Duel& duel, int player, CardNumber number) {
  const int opponent = opponent_of(player);
  return walk_zones(duel, opponent, kFirstSpellZone, kLastSpellZone, number, [&](int zone) {
    const ZoneRecord& z = zone_record(duel, opponent, zone);
    // A card carrying any counter does not act, nor does one attached by another kind of link or
    // by none.
    if (!attached_by_equip(duel, opponent, zone) || (z.state & zone_state::kCounterMask)) return false;
    const ZoneRef holder = static_cast<ZoneRef>(zone_find_link_holder(duel, opponent, zone));
    const int hp = zone_ref_player(holder) & 1;
    const int hz = zone_ref_zone(holder);
    show_zone(duel, opponent, zone);
    // If the monster cannot be destroyed, the equip card is destroyed in its place and nobody
    // takes damage.
    if (zone_monster_is_protected(duel, hp, hz)) {
      destroy_zone(duel, opponent, zone, number);
    } else {
      // ATK is read before the destruction, since the zone can no longer be relied on for it
      // afterwards. The damage goes to `player`, even if the monster stands on the other side.
      const int atk = zone_get_atk(duel, hp, hz);
      destroy_zone(duel, hp, hz, number);
      duel_damage_lp(duel, player, atk);
    }
    return true;
  });
}

template <typename Act>
int opponent_spell(Duel& duel, int player, CardNumber number, Act act) {
  const int opponent = opponent_of(player);
  return walk_zones(duel, opponent, kFirstSpellZone, kLastSpellZone, number, [&](int zone) {
    // `act` is called twice: with true it only says whether the effect applies, with false it
    // carries it out after the card was shown. An `act` must therefore change nothing when it is
    // testing.
    if (!act(true)) return false;
    show_zone(duel, opponent, zone);
    act(false);
    return true;
  });
}
int opponents_card_costs_500(Duel& duel, int player, CardNumber number) {
  // On a test the || stops at once and no points are lost. Otherwise the comma expression deals
  // the damage and yields true.
  return opponent_spell(duel, player, number, [&](bool test) { return test || (duel_damage_lp(duel, player, 500), true); });
}
int opponents_card_gives_1000(Duel& duel, int player, CardNumber number) {
  return opponent_spell(duel, player, number, [&](bool test) { return test || (duel_gain_lp(duel, player, 1000), true); });
}
int opponents_card_gives_1000_for_a_spell(Duel& duel, int player, CardNumber number) {
  return opponent_spell(duel, player, number, [&](bool test) {
    // The hand is searched again for each copy; -1 means it holds no spell, and then the card is
    // neither shown nor paid for.
    if (test) return hand_find_spell(duel, player) != -1;
    duel_gain_lp(duel, player, 1000);
    return true;
  });
}

int revives_the_linked_card(Duel& duel, int player, CardNumber number) {
  CardHandle linked = 0;
  // `linked` is overwritten for each link visited, so it holds the right card only when the walk
  // stopped on a link with no turns left. That is why `due` is tested before it is used.
  const bool due = for_player_links(duel, player, LINK_LINGERING, number, [&](int, CardHandle handle, int turns_left) {
    linked = handle;
    return turns_left == 0;
  });
  if (!due) return 1;
  // The links go before the conditions are tested. If the summon turns out to be impossible, the
  // effect is spent and not tried again later.
  zone_remove_player_links(duel, player, number, true);
  const FoundCard f = find_by_handle(duel, linked);
  const auto summon = flow_steps(duel).summon_start_special;
  // The card must still lie in this player's own graveyard; if it was moved elsewhere or to the
  // other side, nothing is shown and nothing is summoned.
  if (!summon || !duel_special_summon_allowed(duel, player) || zone_count_free_monster_zones(duel, player) == 0 ||
      f.location != LOC_GRAVEYARD || f.player != player)
    return 1;
  evt_show_activation_at(duel, player, LOC_GRAVEYARD, card_index_of(duel, number), f.index);
  CardWord card = duel.rec.player(player).graveyard[static_cast<std::size_t>(f.index)];
  summon(duel, player, &card, true, 0, LOC_GRAVEYARD, f.index);
  return 1;
}

// A token card for the player.
CardWord new_token(const Duel& duel, int player, CardNumber number) { return make_card_word(card_index_of(duel, number), player); }

int summons_a_token(Duel& duel, int player, CardNumber number) {
  const auto summon = flow_steps(duel).summon_start_special;
  return walk_zones(duel, player, kFirstSpellZone, kLastSpellZone, number, [&](int zone) {
    // Tested again for each copy, because the token of an earlier one may have taken the last free
    // monster zone.
    if (!summon || !duel_token_of_summon_ban_allowed(duel, player) || zone_count_free_monster_zones(duel, player) == 0)
      return false;
    show_zone(duel, player, zone);
    CardWord token = new_token(duel, player, card::kSerpentToken);
    // A token comes from no pile, so the location is -1 and the last argument is the free zone to
    // fill. In the graveyard revival above that argument is the card's index in the pile.
    summon(duel, player, &token, true, 0, -1, zone_first_free_monster_zone(duel, player));
    return true;
  });
}

int opponent_is_asked_for_set_card(Duel& duel, int player, CardNumber number) {
  // The opponent is asked through a request, so the answer comes from the request's result and not
  // from ui_answer. There is no CPU test here: the request is made for either kind of player.
  const int opponent = opponent_of(player);
  return walk_asking(
      duel, kFirstSpellZone, kLastSpellZone,
      [&](int zone) { return zone_card_number(duel, opponent, zone) == number && can_activate_at(duel, opponent, zone); },
      [&](int) {
        req_yes_no(duel, opponent, number);
        return true;
      },
      [&] { return duel.rec.state.request.result[0] != 0; },
      [&](int zone) {
        // The position event is posted ahead of the effect, so the set card's change comes before
        // its effect is queued.
        evt_post(duel, event_code_word(EVT_POSITION_SET, opponent), static_cast<u16>(zone));
        queue_zone_effect(duel, opponent, zone);
      });
}

int asked_for_set_card(Duel& duel, int player, CardNumber number) {
  return walk_asking(
      duel, kFirstSpellZone, kLastSpellZone,
      [&](int zone) { return zone_card_number(duel, player, zone) == number && can_activate_at(duel, player, zone); },
      [&](int zone) {
        // False means no question: for a CPU player walk_asking then acts in the same call, so a
        // set card that may be activated always is.
        if (is_cpu(duel, player)) return false;
        ask_named(duel, 250, zone_card_index(duel, player, zone));
        return true;
      },
      [&] { return duel.rec.ui_answer != 0; },
      [&](int zone) {
        evt_post(duel, event_code_word(EVT_POSITION_SET, player), static_cast<u16>(zone));
        queue_zone_effect(duel, player, zone);
      });
}

// ---- end checks ---------------------------------------------------------------------

int sends_itself_to_grave(Duel& duel, int player, CardNumber number) {
  return show_and(duel, player, 0, kLastMonsterZone, number,
                  [&](int zone) { zone_send_one_to_grave_as(duel, player, zone, 0, card_index_of(duel, number)); });
}

int queues_the_linked_effect(Duel& duel, int player, CardNumber number) {
  if (!player_has_card_link(duel, player, number)) return 1;
  // The effect has no copy in a pile or zone to start from, so a card word is made for it and it
  // is queued without a place. Removing the link afterwards keeps it from being queued twice.
  queue_card_effect_at(duel, player, new_token(duel, player, number), kTriggerNoPlace);
  zone_remove_player_links(duel, player, number, true);
  return 1;
}

int pile_triggers(Duel& duel, int player, CardNumber) {
  // The cards come from the pile trigger table, which is why the check's own card number goes
  // unused. The counter holds the table entry << 1 with bit 0 for a waiting question: entry 2
  // waits at 5 and moves on to 6.
  const auto cards = end_phase_trigger_cards();
  const int c = check_counter(duel);
  const int entry = c >> 1;
  if (entry >= static_cast<int>(cards.size())) return 1;
  const EndPhaseTriggerCard& t = cards[static_cast<std::size_t>(entry)];
  const u16 index = card_index_of(duel, t.card_number);
  // The copy in the pile the effect is offered from, when there is one.
  CardWord card = new_token(duel, player, t.card_number);
  CardWord found = 0;
  // The conditional picks a single search, the deck for LOC_DECK and the graveyard for any other
  // location. If no copy is found, the card word made above stands in for it.
  if (t.location == LOC_DECK ? deck_find_card(duel, player, index, found) : grave_find_card(duel, player, index, found))
    card = found;
  // Shared by the answered and the unasked path. A no drops the player's links for this card, a
  // yes leaves them alone, and both move on to the next entry.
  const auto agree = [&](bool yes) {
    if (yes) {
      queue_card_effect_at(duel, player, card, t.location);
    } else {
      zone_remove_player_links(duel, player, t.card_number, true);
    }
    set_check_counter(duel, (entry + 1) << 1);
  };
  if (c & 1) {
    agree(duel.rec.ui_answer != 0);
    return 0;
  }
  const u32 word = make_trigger_word(index, t.location, TRIGGER_FROM_ELSEWHERE, 0, player);
  // An entry the rules refuse is passed over with its links kept, unlike one the player declines.
  // The test is made before the question and not repeated once the answer is in.
  if (!duel.io.rules->can_chain_trigger(duel, word, card_word_handle(card), 0)) {
    set_check_counter(duel, (entry + 1) << 1);
    return 0;
  }
  // Entries that need no question, and all entries of a CPU player, fall through to agree(true).
  if (t.ask && !is_cpu(duel, player)) {
    ask_named(duel, 250, index);
    set_check_counter(duel, c | 1);
    return 0;
  }
  agree(true);
  return 0;
}

int linked_monster_leaves_a_token(Duel& duel, int player, CardNumber number) {
  const auto summon = flow_steps(duel).summon_start_special;
  // The counter covers both monster rows: 0 to 4 are the player's, 5 to 9 the opponent's, so 7 is
  // the opponent's zone 2. The token appears on the side of the linked monster.
  for (int c = check_counter(duel); c < 10; ++c) {
    const int side = c < 5 ? player : opponent_of(player);
    const int zone = c % 5;
    if (zone_is_empty(duel, side, zone) || !zone_has_card_link(duel, side, zone, number)) continue;
    // Without room or permission the walk goes on to the next zone and the link stays.
    if (!summon || zone_count_free_monster_zones(duel, side) == 0 || !duel_special_summon_allowed(duel, side)) continue;
    show_zone(duel, side, zone);
    CardWord token = new_token(duel, side, card::kInsectToken);
    summon(duel, side, &token, true, 0, -1, zone_first_free_monster_zone(duel, side));
    // The link is removed once the token is on its way, so one link leaves one token. The stored c
    // + 1 resumes behind this zone.
    zone_remove_card_links(duel, side, zone, number, true);
    set_check_counter(duel, c + 1);
    return 0;
  }
  return 1;
}

int destroys_low_levels_summoned_without(Duel& duel, int player, CardNumber number) {
  // The counter serves as a done flag, since one call deals with all the targets. The flag is set
  // before they are gathered, so the call after the destruction ends here.
  if (check_counter(duel) != 0 || duel_count_active_number(duel, number) == 0) return 1;
  set_check_counter(duel, 1);
  // Targets are collected into a mask first and destroyed together, so the choice does not depend
  // on what an earlier destruction changed.
  ZoneMask targets = 0;
  for (int side : {0, 1})
    for (int zone = 0; zone <= kLastMonsterZone; ++zone) {
      const ZoneRecord& z = zone_record(duel, side, zone);
      if (card_word_index(z.card) != 0 && record_face_up(z) && (z.zone_flags & zone_flag::kSummonedWithoutFlag) &&
          card_printed(duel, card_word_index(z.card)).level <= 3)
        targets |= zone_mask_bit(side, zone);
    }
  if (targets == 0) return 1;
  // If the opponent has an active copy, the destruction is done in the opponent's name, even when
  // the player has one too.
  const int controller = zone_count_active_number(duel, opponent_of(player), number) > 0 ? opponent_of(player) : player;
  evt_post(duel, event_code_word(EVT_EFFECT_SHOW, controller), number, 1);
  zone_destroy_mask_as(duel, controller, card_index_of(duel, number), targets);
  return 0;
}

int opponent_queues_with_a_free_zone(Duel& duel, int player, CardNumber number) {
  const int opponent = opponent_of(player);
  return walk_zones(duel, opponent, kFirstSpellZone, kLastSpellZone, number, [&](int zone) {
    // The copy's own zone is already taken, so this asks for one more free spell zone, tested anew
    // for each copy.
    if (zone_first_free_spell_zone(duel, opponent) < 0) return false;
    queue_zone_effect(duel, opponent, zone);
    return true;
  });
}

int linked_graveyard_cards_queue(Duel& duel, int player, CardNumber number) {
  // The player's links come before the opponent's, which sets the order in the queue. The effect
  // belongs to the side holding the link, while the card may lie in either graveyard.
  for (int side : {player, opponent_of(player)}) {
    for_player_links(duel, side, LINK_LINGERING, number, [&](int, CardHandle handle, int) {
      const FoundCard f = find_by_handle(duel, handle);
      if (f.location == LOC_GRAVEYARD)
        queue_card_effect_at(duel, side, duel.rec.player(f.player).graveyard[static_cast<std::size_t>(f.index)],
                             LOC_GRAVEYARD);
      return false;
    });
    // Removed after the walk, and also when a linked card has left the graveyard, so old links do
    // not queue anything later.
    zone_remove_player_links(duel, side, number, true);
  }
  return 1;
}

int linked_cards_are_discarded(Duel& duel, int player, CardNumber number) {
  for (int side : {player, opponent_of(player)}) {
    for_player_links(duel, side, LINK_LINGERING, number, [&](int, CardHandle handle, int) {
      // Each link looks its card up by handle at its own turn, so no index found for an earlier
      // card is reused.
      const FoundCard f = find_by_handle(duel, handle);
      if (f.location == LOC_HAND) {
        show_picture(duel, f.player, number);
        loc_discard_hand_card(duel, f.player, f.index);
      } else if (f.location >= LOC_SPELL_ZONE && f.location <= kFieldZone && !zone_face_up(duel, f.player, f.location)) {
        show_zone(duel, f.player, f.location);
        zone_send_one_to_grave_as(duel, f.player, f.location, 0, card_index_of(duel, number));
      }
      return false;
    });
  }
  return 1;
}

// The procedure of each check.
constexpr CheckProc procedure(phase_watch::Check check) {
  using enum phase_watch::Check;
  // There is no default, so a new Check value needs a case here. Without one, its row in the table
  // would get a null procedure.
  switch (check) {
    case RemovedBackToField: return removed_back_to_field;
    case RemovedToHand: return removed_to_hand;
    case LoneMonsterDefends: return lone_monster_defends;
    case Gains1000InAttack: return gains_1000_in_attack;
    case Gains1000InDefence: return gains_1000_in_defence;
    case Gains800: return gains_800;
    case GraveyardGains200: return graveyard_gains_200;
    case OpponentLosesPerRemovedMonster: return opponent_loses_per_removed_monster;
    case HolderLoses: return holder_loses;
    case AskMonsterEffect: return ask_monster_effect;
    case DieDestroysItsLevel: return die_destroys_its_level;
    case QueueMonsterEffects: return queue_monster_effects;
    case GraveyardBackToHand: return graveyard_back_to_hand;
    case Loses300: return loses_300;
    case Loses500ForEitherSide: return loses_500_for_either_side;
    case OpponentEquipGainsHalfAtk: return opponent_equip_gains_half_atk;
    case OpponentEquipDestroys: return opponent_equip_destroys;
    case OpponentsCardCosts500: return opponents_card_costs_500;
    case OpponentsCardGives1000: return opponents_card_gives_1000;
    case OpponentsCardGives1000ForASpell: return opponents_card_gives_1000_for_a_spell;
    case RevivesTheLinkedCard: return revives_the_linked_card;
    case SummonsAToken: return summons_a_token;
    case OpponentIsAskedForSetCard: return opponent_is_asked_for_set_card;
    case AskedForSetCard: return asked_for_set_card;
    case QueueOpponentMonsterEffects: return queue_opponent_monster_effects;
    case SendsItselfToGrave: return sends_itself_to_grave;
    case QueuesTheLinkedEffect: return queues_the_linked_effect;
    case PileTriggers: return pile_triggers;
    case LinkedMonsterLeavesAToken: return linked_monster_leaves_a_token;
    case DestroysLowLevelsSummonedWithout: return destroys_low_levels_summoned_without;
    case OpponentQueuesWithAFreeZone: return opponent_queues_with_a_free_zone;
    case LinkedGraveyardCardsQueue: return linked_graveyard_cards_queue;
    case LinkedCardsAreDiscarded: return linked_cards_are_discarded;
  }
  return nullptr;
}

// The checks of the watch rows, in their order.
template <std::size_t N>
constexpr std::array<PhaseCheck, N> checks_of(const phase_watch::Watch (&watches)[N]) {
  // The size follows the watch array, and row i becomes check i, so the order of the checks is
  // changed in the watch list and not here.
  std::array<PhaseCheck, N> table{};
  for (std::size_t i = 0; i < N; ++i) table[i] = PhaseCheck{watches[i].number, procedure(watches[i].check), watches[i].place};
  return table;
}
constexpr auto kStandbyChecks = checks_of(phase_watch::kStandby);
constexpr auto kEndChecks = checks_of(phase_watch::kEnd);

// Built by a lambda that runs at compile time. An entry's position in this array is what
// pile_triggers keeps in the check counter between calls.
constexpr auto kEndPhaseTriggerCards = [] {
  std::array<EndPhaseTriggerCard, std::size(phase_watch::kEndPileTriggers)> cards{};
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const phase_watch::PileTrigger& t = phase_watch::kEndPileTriggers[i];
    cards[i] = EndPhaseTriggerCard{t.card_number, t.location, t.ask};
  }
  return cards;
}();

}  // namespace

// The spans point at constants that live as long as the program, so callers may keep them.
std::span<const PhaseCheck> standby_check_table() { return kStandbyChecks; }
std::span<const PhaseCheck> end_check_table() { return kEndChecks; }
std::span<const EndPhaseTriggerCard> end_phase_trigger_cards() { return kEndPhaseTriggerCards; }

}  // namespace engine
