/*
 * Takes cards off the board and works out what else must leave with them. The public forms build a
 * zone mask and flags for zone_send_mask, which filters the zones, marks them, refreshes negations
 * and then sends each card through zone_send_card. That call posts the move event, queues leave
 * effects, posts the trigger and hands over to zone_send_dependents, which calls zone_send_card
 * again for linked cards. The shared destroy_mask records zones on their way out; it ends the
 * recursion and supplies the result. Battle copies take a parallel path that works from saved
 * records instead of live zones.
 */
#include "engine/actions/zone_send.h"

#include <array>

#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/triggers.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/rules_port.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_rules.h"
#include "engine/state/card_stats.h"
#include "engine/state/zone_links.h"

namespace engine {

namespace {

using namespace send_flag;

// Last zone of the spell row. The set group is looked for from LOC_SPELL_ZONE up to here, which
// leaves the field zone out.
constexpr int kSpellZoneLast = 9;
constexpr int kLastZone = kFieldZone;

// Cards that act when they leave the field (kActToGrave, kActToGraveUnlessUsed
// beside the board reads), and only when destroyed in battle:
constexpr std::array<CardNumber, 10> kActWhenBattleDestroyed = {
    card::kDestroyedEndsBattlePhase, card::kBattleDeathSummonsBlaze, card::kBattleDeathSummonsAqua,
    card::kBattleDeathBurnCopies,    card::kBattleDeathHealCopies,   card::kBattleDeathSummonsRadiant,
    card::kBattleDeathSummonsTerra,  card::kBattleDeathSummonsGale,  card::kBattleDeathSummonsUmbral,
    card::kPayToReviveNextTurn};

bool in_set_group(CardNumber number) { return number == card::kFourLettersWin || card_number_is_letter(number); }

bool live_at(const Duel& duel, int player, int zone) { return record_live(zone_record(duel, player, zone)); }

// Tells the off-board lists from board zones. It relies on the list locations being numbered
// without a gap from LOC_HAND to LOC_REMOVED.
bool is_list_destination(int destination) { return destination >= LOC_HAND && destination <= LOC_REMOVED; }

ZoneMask mask_bit(int player, int zone) { return zone_mask_bit(player, zone); }

// Visits zones first..last of the turn player and then of the other player.
template <typename Visit>
void for_sides(int first_player, int first, int last, Visit visit) {
  // With first_player 1 the visits go to player 1 and then player 0. The order matters to callers
  // that post events, because it becomes the order in the queue.
  for (int s = 0; s < 2; ++s) {
    const int q = (first_player ^ s) & 1;
    for (int zone = first; zone <= last; ++zone) visit(q, zone);
  }
}

bool face_up_guest(const Duel& duel, int player, int zone) {
  const ZoneRecord& z = zone_record(duel, player, zone);
  return zone_card_number(duel, player, zone) == card::kSanctumNoBattleDamage && record_face_up(z) &&
         !(z.zone_flags & zone_flag::kEffectsNegated);
}

bool face_up_set_member(const Duel& duel, int player, int zone) {
  return in_set_group(zone_card_number(duel, player, zone)) && zone_face_up(duel, player, zone);
}

// A kind-2, 6, 7 or 8 link keyed to a card that takes the holder along.
bool holds_follower(const Duel& duel, ZoneRef key, bool destroy) {
  const int kp = zone_ref_player(key) & 1, kz = zone_ref_zone(key);
  // A key can name something other than a board zone, so its range is tested before the zone
  // record is read.
  if (kz > kLastZone || !live_at(duel, kp, kz)) return false;
  const CardNumber number = zone_card_number(duel, kp, kz);
  // The first two cards follow only when the link's holder is destroyed. The last two follow
  // however the holder leaves.
  return (destroy && (number == card::kTargetShackle || number == card::kBoundRevivalTrap)) ||
         number == card::kLockAndWeaken700 || number == card::kSpellOwnerDrain500;
}


}  // namespace

void show_graveyard_avenger(Duel& duel, int player, CardWord card) {
  const u16 index = card_word_index(card);
  const CardHandle handle = card_word_handle(card);
  // A sealed name gives no activation and no lingering link, so both effects are skipped together.
  if (card_name_is_sealed(duel, index, handle)) return;
  evt_show_activation_at(duel, card_word_owner(card), LOC_GRAVEYARD, index, handle);
  zone_add_player_link(duel, player, index, make_link_info(LINK_LINGERING, handle));
}

// Predicts how long a list will be once the queued events have run, because cards still in the
// queue are not yet in the list. With 3 cards in hand, one queued move to that hand and a queued
// draw of 2, the result is 6.
int list_count_after_queue(const Duel& duel, int player, int location) {
  int count = loc_count(duel, player, location);
  const EventQueue& q = duel.rec.events;
  for (int i = 0; i < q.count; ++i) {
    const DuelEvent& e = q.events[i];
    const u16 code = event_code(e);
    // The receiver sits in bit 0 of param2 and the location in the five bits above it, the layout
    // zone_send_card packs for EVT_MOVE_FROM_SLOT. A change to one side needs the same change in
    // the other.
    if ((code == EVT_MOVE_BY_SERIAL || code == EVT_MOVE_FROM_SLOT) && (e.param2 & 1) == (player & 1) &&
        ((e.param2 >> 1) & 0x1F) == location) {
      ++count;
    } else if (code == EVT_DRAW && location == LOC_HAND && event_player(e) == (player & 1)) {
      // A draw event with param2 0 stands for one card.
      count += e.param2 == 0 ? 1 : e.param2;
    }
  }
  return count;
}

bool zone_send_allowed(const Duel& duel, const ChainLink& link, int player, int zone, bool destroy) {
  const ZoneRecord& z = zone_record(duel, player, zone);
  // A zone already marked as leaving is refused, so the same card cannot be sent twice.
  if (card_word_index(z.card) == 0 || zone_leaving(duel, player, zone)) return false;
  if (spell_against_protected(duel, link.card & card_word_bits::kIndexMask, player, zone)) return false;
  // With this link bit set, a destroy aimed at the other player's trap in the spell or field zones
  // is refused. The one exception is kTrapShield once it carries kResolvedToGrave.
  if ((link.info & 0x10) && destroy && zone >= LOC_SPELL_ZONE && player != chain_link_player(link) &&
      card_type(duel, card_word_index(z.card)) == kTypeTrap) {
    return zone_card_number(duel, player, zone) == card::kTrapShield && (z.zone_flags & zone_flag::kResolvedToGrave);
  }
  return true;
}

// Keeps the zones of the mask that may be sent. All are judged against the same state, since
// nothing is marked or moved here.
ZoneMask zone_send_filter(const Duel& duel, const ChainLink& link, ZoneMask mask, bool destroy) {
  ZoneMask kept = 0;
  for_sides(0, 0, kLastZone, [&](int q, int zone) {
    if (zone_mask_has(mask, q, zone) && zone_send_allowed(duel, link, q, zone, destroy)) kept |= mask_bit(q, zone);
  });
  return kept;
}

// Marks a zone and, recursively, the cards that would follow it, without posting an event or
// moving anything. zone_send_mask uses it so that the negation refresh runs with the whole group
// marked.
void zone_mark_leaving(Duel& duel, int player, int zone, bool destroy, u16 source_card) {
  player &= 1;
  if (zone > kLastZone || zone_is_empty(duel, player, zone) || zone_leaving(duel, player, zone)) return;
  // The mark is set before the links are followed. Two cards that point at each other therefore
  // stop at the second visit, where zone_leaving is already true.
  duel.rec.state.destroy_mask |= mask_bit(player, zone);
  const ZoneRecord& z = zone_record(duel, player, zone);
  const CardNumber number = zone_card_number(duel, player, zone);
  // Followers are marked as destroyed even when the first card merely leaves, so their own
  // destroy-only rules apply further down the cascade.
  const auto mark = [&](int q, int zz) { zone_mark_leaving(duel, q, zz, true, source_card); };
  const auto mark_holder = [&](bool face_up_only) {
    const int holder = zone_find_link_holder(duel, player, zone);
    // A negative result means that no zone holds a link to this card. It must be ruled out before
    // the value is cast to a ZoneRef.
    if (holder < 0) return;
    const int hp = zone_ref_player(static_cast<ZoneRef>(holder)) & 1, hz = zone_ref_zone(static_cast<ZoneRef>(holder));
    if (!face_up_only || zone_face_up(duel, hp, hz)) mark(hp, hz);
  };

  if (number == card::kWorldPermit && destroy) {
    for_sides(player, 0, kMonsterZoneCount - 1, [&](int q, int zz) {
      if (face_up_world_bound(duel, q, zz)) mark(q, zz);
    });
  }
  // The trap takes its holder along however it leaves. The spell does so only when destroyed, and
  // only if the holder is face up.
  if (number == card::kBoundRevivalTrap && record_live(z)) mark_holder(false);
  if (number == card::kBoundRevivalSpell && destroy && record_live(z)) mark_holder(true);
  // A face-up member of the group takes the other face-up members in its spell row along, provided
  // an active kFourLettersWin is there. Without that card the letters leave one at a time.
  if (in_set_group(number) && zone >= LOC_SPELL_ZONE && zone <= kSpellZoneLast && record_face_up(z) &&
      zone_count_active_number(duel, player, card::kFourLettersWin) > 0) {
    for (int zz = LOC_SPELL_ZONE; zz <= kSpellZoneLast; ++zz)
      if (zz != zone && face_up_set_member(duel, player, zz)) mark(player, zz);
  }
  if (zone == kFieldZone && record_face_up(z) && number == card::kFieldFiendUpWyrmDown) {
    const int opponent = opponent_of(player);
    const bool opponent_field_gone = zone_is_empty(duel, opponent, kFieldZone) ||
                                     !zone_face_up(duel, opponent, kFieldZone) ||
                                     zone_leaving(duel, opponent, kFieldZone);
    // The guests stay while the other player has a face-up field card that is not itself leaving.
    if (opponent_field_gone) {
      for_sides(player, LOC_SPELL_ZONE, kLastZone, [&](int q, int zz) {
        if (face_up_guest(duel, q, zz)) mark(q, zz);
      });
    }
  }
  for (int i = 0; i < z.link_count; ++i) {
    const int kind = link_kind(z.link_info[i]);
    const ZoneRef key = z.link_value[i];
    // Attachment links follow when zone_ref_holds_card accepts the key. The other listed kinds
    // depend on which card the key names, as holds_follower decides, and any remaining kind leaves
    // its card in place.
    const bool follows = is_attachment_link(kind)                             ? zone_ref_holds_card(duel, key)
                         : kind == LINK_HOLD || kind == 6 || kind == 7 ? holds_follower(duel, key, destroy)
                                                                              : false;
    if (follows) mark(zone_ref_player(key) & 1, zone_ref_zone(key));
  }
}

// Sends every allowed zone of the mask and returns the zones that left, dragged-along cards
// included. If A and B are asked for and A pulls C with it, the result has the bits of A, B and C;
// a zone that was refused has no bit unless a later cascade took it.
ZoneMask zone_send_mask(Duel& duel, const ChainLink& link, ZoneMask mask, int destination, SendFlags flags) {
  const bool destroy = flags & kDestroyed;
  const ZoneMask kept = zone_send_filter(duel, link, mask, destroy);
  if (kept == 0) return 0;
  const u16 source_card = link.card & card_word_bits::kIndexMask;
  const int first = duel.rec.turn_player();
  // This is a reference, so the marks that the nested calls set in destroy_mask show up here as
  // well.
  u32& leaving = duel.rec.state.destroy_mask;
  const u32 on_entry = leaving;

  for_sides(first, 0, kLastZone, [&](int q, int zone) {
    if (zone_mask_has(kept, q, zone)) zone_mark_leaving(duel, q, zone, destroy, source_card);
  });
  // The refresh must run while the marks are in place, and graveyard_banishes is read after it.
  // Every card of this send then uses the same answer, even if the card behind it is part of the
  // group.
  duel.io.rules->refresh_negations(duel);
  const bool banishing = graveyard_banishes(duel);
  // The batch stays open until the function returns, so the triggers of several cards are
  // appended. Outside a batch each post would replace the one before.
  TriggerBatch batch(duel);
  // zone_send_card refuses marked zones, so the cascade marks must go or zone_send_dependents
  // could not send those cards. The requested zones stay marked, which keeps a cascade from taking
  // one before its own turn.
  leaving = on_entry | kept;  // the cascade marks are dropped again

  const int link_player = chain_link_player(link);
  for_sides(first, 0, kLastZone, [&](int q, int zone) {
    if (!zone_mask_has(kept, q, zone)) return;
    int to = destination;
    // Fusion monsters bound for the hand or deck go to the extra deck instead. The choice is made
    // per card, so one mask can send cards to different lists.
    if ((to == LOC_HAND || to == LOC_DECK) && card_is_fusion_monster(duel, zone_card_index(duel, q, zone)))
      to = LOC_EXTRA_DECK;
    // Only this zone's mark is lifted, just before its send. zone_send_card sets it again if the
    // card goes.
    leaving &= ~mask_bit(q, zone);
    const SendFlags card_flags = flags | (q != link_player ? kOtherSide : 0) | (banishing ? kOutOfPlay : 0);
    zone_send_card(duel, q, zone, to, card_flags, source_card);
  });
  // The filter dropped zones marked on entry, so the difference holds just the marks added by this
  // call.
  return leaving ^ on_entry;
}

// Sends one card and then its dependents; 1 when it went, 0 when refused. The zone must not be
// marked as leaving on entry, and it is marked on success. Checks come before any change, so a
// refusal leaves the duel as it was.
int zone_send_card(Duel& duel, int player, int zone, int destination, SendFlags flags, u16 source_card) {
  player &= 1;
  if (zone > kLastZone) return 0;
  const ZoneRecord& z = zone_record(duel, player, zone);
  if (spell_against_protected(duel, source_card, player, zone)) return 0;
  // A card flagged kResolvedToGrave can go only to the graveyard or the removed list, so returning
  // it to hand or deck fails here.
  if (destination != LOC_GRAVEYARD && destination != LOC_REMOVED && (z.zone_flags & zone_flag::kResolvedToGrave)) return 0;
  if (card_word_index(z.card) == 0 || zone_leaving(duel, player, zone)) return 0;

  const CardNumber number = zone_card_number(duel, player, zone);
  const bool token = card_number_is_token(number);
  // Records whether this send adds to the graveyard count. Tokens do not, and neither does a card
  // redirected to the removed list below.
  bool counted = destination == LOC_GRAVEYARD && !token;
  // Marked before the dependents are sent, so a card linked back to this zone is refused instead
  // of recursing forever.
  duel.rec.state.destroy_mask |= mask_bit(player, zone);
  if (destination == LOC_GRAVEYARD && (flags & kOutOfPlay)) {
    destination = LOC_REMOVED;
    counted = false;
  }

  const u16 low_flags = static_cast<u16>(flags & 0xFFFF);
  // The first match decides the event: a tribute wins over destruction, and both win over a plain
  // move. The third argument tells the event whether the card really reached the graveyard, with
  // different values in the two cases.
  if (flags & kTribute) {
    evt_post(duel, event_code_word(EVT_TRIBUTE, player), static_cast<u16>(zone), counted ? 0 : 1, 0);
  } else if (flags & kDestroyed) {
    evt_post(duel, event_code_word(EVT_CARD_DESTROY, player), static_cast<u16>(zone), counted ? 1 : 16, low_flags);
  } else if (destination <= kLastZone) {
    // A board move starts from the side the card is on now, while a list move below starts from
    // the card's owner. kOtherPlayer flips either one.
    const int to_player = player ^ ((flags & kOtherPlayer) ? 1 : 0);
    evt_post(duel, event_code_word(EVT_LINK_CLEAR, player), static_cast<u16>(zone), 1, 0);
    evt_post(duel, event_code_word(EVT_ZONE_MOVE, player), make_zone_ref(player, zone),
             make_zone_ref(to_player, destination), 0);
  } else if (!token) {
    const int receiver = card_word_owner(z.card) ^ ((flags & kOtherPlayer) ? 1 : 0);
    // The hand position counts moves still in the queue, so two cards returned to one hand get
    // different places. The deck uses index 0 and the other lists use 1.
    const int index = destination == LOC_HAND ? list_count_after_queue(duel, receiver, LOC_HAND)
                      : destination == LOC_DECK ? 0
                                                : 1;
    // Index, destination and receiver share one word: index 4, a location value of 12 and receiver
    // 1 give 0x0419, and list_count_after_queue reads 12 and 1 back from it.
    evt_post(duel, EVT_MOVE_FROM_SLOT, static_cast<u16>(zone << 1 | player),
             static_cast<u16>((index & 0xFF) << 8 | destination << 1 | receiver), low_flags);
  } else {
    evt_post(duel, event_code_word(EVT_CARD_DESTROY, player), static_cast<u16>(zone), 1, 0);
  }

  // The flag bit itself is XORed into the player and leave_word_of keeps bit 0, so kOtherSide has
  // to remain bit 0 for the side to flip.
  const int cause_side = player ^ static_cast<int>(flags & kOtherSide);
  // The destination is read after the redirect above, so a card banished in place of going to the
  // graveyard reports LOC_REMOVED and misses the effects that need the graveyard.
  const LeaveWord leave = leave_word_of(z, player, zone,
                                        ((flags & kDestroyed) ? leave_word::kDestroyed : 0) |
                                            ((flags & kExtraCause) ? leave_word::kExtraCause : 0),
                                        cause_side, destination);
  if (counted) duel.io.rules->count_sent_to_grave(duel, card_word_owner(z.card), 1);
  // A move to another board zone has not left the field, so it queues no leave effect and posts no
  // trigger.
  if (is_list_destination(destination)) {
    zone_queue_leave_effects(duel, leave, z);
    if (!token) post_turn_trigger(duel, TRIG_LEFT_FIELD, leave);
  }
  // Dependents go last, so their events stand in the queue behind the event of the card that
  // caused them.
  zone_send_dependents(duel, z, player, zone, flags);
  return 1;
}

// Sends the cards that cannot stay once z has gone. z may be a live record or a battle copy, so
// card and links are read from z and only the neighbours from the board. Each follower goes
// through zone_send_card, which calls this again for its own followers.
void zone_send_dependents(Duel& duel, const ZoneRecord& z, int player, int zone, SendFlags flags) {
  player &= 1;
  const u16 index = card_word_index(z.card);
  if (index == 0) return;
  const CardNumber number = card_number_of(duel, index);
  const bool destroyed = flags & kDestroyed;
  // Followers count as destroyed whatever moved the first card. They inherit just kOutOfPlay from
  // it, so in a banishing send they are banished too.
  const SendFlags base = kDestroyed | (flags & kOutOfPlay);
  const auto side_bit = [&](int q) { return q != player ? kOtherSide : 0u; };
  const auto send = [&](int q, int zz, SendFlags f, u16 source) { zone_send_card(duel, q, zz, LOC_GRAVEYARD, f, source); };

  if (number == card::kWorldPermit && destroyed) {
    for_sides(player, 0, kMonsterZoneCount - 1, [&](int q, int zz) {
      if (face_up_world_bound(duel, q, zz)) send(q, zz, base | side_bit(q), index);
    });
  }
  // For a live record this compares the card with itself. For a battle copy it checks that the
  // zone still holds the same card, since the holder lookup goes by zone and could otherwise find
  // the link of a different card.
  const bool still_there = zone <= kLastZone && zone_record(duel, player, zone).card == z.card;
  if ((number == card::kBoundRevivalTrap || (number == card::kBoundRevivalSpell && destroyed)) && still_there &&
      record_live(z)) {
    const int holder = zone_find_link_holder(duel, player, zone);
    if (holder >= 0) {
      const int hp = zone_ref_player(static_cast<ZoneRef>(holder)) & 1, hz = zone_ref_zone(static_cast<ZoneRef>(holder));
      if (!zone_is_empty(duel, hp, hz) && zone_face_up(duel, hp, hz)) send(hp, hz, base | side_bit(hp), index);
    }
  }
  if (in_set_group(number) && zone >= LOC_SPELL_ZONE && zone <= kSpellZoneLast &&
      zone_count_active_number(duel, player, card::kFourLettersWin) > 0) {
    // The other letters are sent with kFourLettersWin as their source, not the card that left
    // first, so the protection check in zone_send_card is made against that card.
    const u16 leader = card_index_of(duel, card::kFourLettersWin);
    for (int zz = LOC_SPELL_ZONE; zz <= kSpellZoneLast; ++zz)
      if (zz != zone && face_up_set_member(duel, player, zz)) send(player, zz, base, leader);
  }
  if (zone == kFieldZone && record_face_up(z)) {
    const int opponent = opponent_of(player);
    const bool opponent_field_stays = !zone_is_empty(duel, opponent, kFieldZone) &&
                                      zone_face_up(duel, opponent, kFieldZone) &&
                                      !zone_leaving(duel, opponent, kFieldZone);
    // With no face-up field card remaining on the other side, the field itself changes and an
    // event says so. It is queued before the events of any guests sent below.
    if (!opponent_field_stays) evt_post(duel, EVT_FIELD_CHANGE, 0, 0, 0);
    if (number == card::kFieldFiendUpWyrmDown) {
      const u16 guest = card_index_of(duel, card::kSanctumNoBattleDamage);
      for_sides(player, LOC_SPELL_ZONE, kLastZone, [&](int q, int zz) {
        if (face_up_guest(duel, q, zz)) send(q, zz, base | side_bit(q), guest);
      });
    }
  }
  for (int i = 0; i < z.link_count; ++i) {
    const int kind = link_kind(z.link_info[i]);
    const ZoneRef key = z.link_value[i];
    const bool follows = is_attachment_link(kind) ? zone_ref_holds_card(duel, key)
                         : (kind == LINK_HOLD || (kind >= 6 && kind <= 8)) ? holds_follower(duel, key, destroyed)
                                                                             : false;
    if (follows) send(zone_ref_player(key) & 1, zone_ref_zone(key), base, index);
  }
}

// Queues the effect a card has on leaving the field, with the leave word as its data. The word
// describes how the card left, so these tests do not depend on what the zone holds now.
void zone_queue_leave_effects(Duel& duel, LeaveWord leave, const ZoneRecord& z) {
  const CardWord card = z.card;
  const u16 index = card_word_index(card);
  if (index == 0) return;
  const CardNumber number = card_number_of(duel, index);
  const int owner = card_word_owner(card);
  const int player = leave_word_player(leave);
  const bool to_grave = leave_word_destination(leave) == LOC_GRAVEYARD;
  const bool extra = leave & leave_word::kExtraCause;
  const bool destroyed = leave & leave_word::kDestroyed;

  if (number == card::kDestroyRevivesMaterial) {
    // This effect needs destruction but not the graveyard, so it also works when the card is
    // banished. It belongs to the player who had the card, while the list effects below go to the
    // owner.
    if (destroyed) queue_card_effect(duel, card, kTriggerNoPlace, TRIGGER_FROM_ELSEWHERE, TRIG_LEFT_FIELD, player, leave);
    return;
  }
  if (number == card::kBanishesBeasts) {
    // The activation needs the card destroyed by the other side, from a monster zone of its owner,
    // and truly in the graveyard. It is shown directly and not queued.
    if (owner == player && leave_word_zone(leave) < kMonsterZoneCount && destroyed && to_grave &&
        leave_word_cause_side(leave) != player)
      show_graveyard_avenger(duel, player, card);
    return;
  }
  bool queue = false;
  // The lists are tried in order and the first that has the card decides. An extra cause blocks
  // the first two, the second also needs the use flag clear, and the third asks only for the
  // graveyard.
  if (number_in(number, kActToGrave)) {
    queue = to_grave && !extra;
  } else if (number_in(number, kActToGraveUnlessUsed)) {
    queue = to_grave && !extra && !(z.state & zone_state::kUseFlag);
  } else if (number_in(number, kActOnAnyGraveSend)) {
    queue = to_grave;
  }
  if (queue) queue_card_effect(duel, card, kTriggerPlaceGrave, TRIGGER_FROM_ELSEWHERE, TRIG_LEFT_FIELD, owner, leave);
}

// ---- the forms ---------------------------------------------------------------

namespace {

int sent(ZoneMask result, int player, int zone) { return zone_mask_has(result, player, zone) ? 1 : 0; }

int send_one(Duel& duel, const ChainLink& link, int player, int zone, int destination, SendFlags flags) {
  // Cards dragged along may be in the mask as well, so only the bit of the requested zone decides
  // the result.
  return sent(zone_send_mask(duel, link, mask_bit(player, zone), destination, flags), player, zone);
}

}  // namespace

ZoneMask zone_destroy_mask(Duel& duel, const ChainLink& link, ZoneMask mask) {
  return zone_send_mask(duel, link, mask, LOC_GRAVEYARD, kDestroyed);
}
int zone_destroy_one(Duel& duel, const ChainLink& link, int player, int zone) {
  return send_one(duel, link, player, zone, LOC_GRAVEYARD, kDestroyed);
}
int zone_destroy_one_ex(Duel& duel, const ChainLink& link, int player, int zone) {
  // The extra cause goes into the leave word, where it holds back the effects of kActToGrave and
  // kActToGraveUnlessUsed.
  return send_one(duel, link, player, zone, LOC_GRAVEYARD, kDestroyed | kExtraCause);
}
ZoneMask zone_destroy_mask_as(Duel& duel, int side, u16 source_card, ZoneMask mask) {
  return zone_destroy_mask(duel, source_link(side, source_card), mask);
}
int zone_destroy_one_as(Duel& duel, int player, int zone, int side_flip, u16 source_card) {
  // A side_flip of 0 makes the zone's own player the cause, and 1 makes it the opponent, which
  // then sets kOtherSide in zone_send_mask.
  return zone_destroy_one(duel, source_link(player ^ side_flip, source_card), player, zone);
}
int zone_banish_one(Duel& duel, const ChainLink& link, int player, int zone, SendFlags flags) {
  return send_one(duel, link, player, zone, LOC_REMOVED, flags);
}
int zone_banish_one_as(Duel& duel, int player, int zone, SendFlags flags) {
  return zone_banish_one(duel, source_link(player, 0), player, zone, flags);
}
int zone_return_one_to_hand(Duel& duel, const ChainLink& link, int player, int zone) {
  return send_one(duel, link, player, zone, LOC_HAND, 0);
}
ZoneMask zone_return_mask_to_hand(Duel& duel, const ChainLink& link, ZoneMask mask) {
  return zone_send_mask(duel, link, mask, LOC_HAND, 0);
}
int zone_return_one_to_hand_as(Duel& duel, int player, int zone, int side_flip, u16 source_card) {
  return zone_return_one_to_hand(duel, source_link(player ^ side_flip, source_card), player, zone);
}
int zone_return_one_to_deck(Duel& duel, const ChainLink& link, int player, int zone) {
  return send_one(duel, link, player, zone, LOC_DECK, 0);
}
ZoneMask zone_return_mask_to_deck(Duel& duel, const ChainLink& link, ZoneMask mask) {
  return zone_send_mask(duel, link, mask, LOC_DECK, 0);
}
int zone_return_one_to_opponent_deck(Duel& duel, const ChainLink& link, int player, int zone) {
  // List moves go to the owner, so the flip is needed only when the player owns the card. For
  // player 0, an own card gives 0 ^ 1 = 1, and a card owned by player 1 stays at 1; both reach the
  // opponent.
  const bool owns = card_word_owner(zone_record(duel, player, zone).card) == (player & 1);
  return send_one(duel, link, player, zone, LOC_DECK, owns ? kOtherPlayer : 0);
}
int zone_tribute_one(Duel& duel, int player, int zone) {
  return send_one(duel, source_link(player, 0), player, zone, LOC_GRAVEYARD, kTribute);
}
int zone_send_one_to_grave(Duel& duel, const ChainLink& link, int player, int zone) {
  return send_one(duel, link, player, zone, LOC_GRAVEYARD, 0);
}
int zone_send_one_to_grave_marked(Duel& duel, int player, int zone) {
  return send_one(duel, source_link(player, 0), player, zone, LOC_GRAVEYARD, kMarked);
}
int zone_send_one_to_grave_as(Duel& duel, int player, int zone, int side_flip, u16 source_card) {
  return zone_send_one_to_grave(duel, source_link(player ^ side_flip, source_card), player, zone);
}
int zone_send_one_to_list(Duel& duel, const ChainLink& link, int player, int zone, int receiving_player,
                          int destination) {
  const SendFlags flags = (receiving_player & 1) != (player & 1) ? kOtherPlayer : 0;
  return send_one(duel, link, player, zone, destination, flags);
}

// ---- battle copies -------------------------------------------------------------

namespace {

// Where a battle participant stood, and its saved record. The pointer leads into the duel's battle
// record, so it must not outlive that record or be kept across a new battle.
struct CopyPlace {
  int player;
  int zone;
  const ZoneRecord* copy;
};

CopyPlace battle_copy(const Duel& duel, int which) {
  const BattleRecord& b = duel.rec.battle;
  // Zero picks the attacker and any other value the defender.
  return which == 0 ? CopyPlace{b.attacker_player(), b.attacker_zone(), &b.attacker_copy}
                    : CopyPlace{b.defender_player(), b.defender_zone(), &b.defender_copy};
}

constexpr int kBattleCopyIndex = 255;  // the index of a battle copy in a destroy event

}  // namespace

// Packs the facts of a departure into one word above the card handle. The marks must already be in
// their final bit positions, while side, zone and destination are masked and shifted here, so a
// zone or destination above 15 would lose its high bits.
LeaveWord leave_word_of(const ZoneRecord& z, int player, int zone, u32 marks, int cause_side, int destination) {
  return card_word_handle(z.card) | static_cast<u32>(player & 1) << leave_word::kPlayerShift |
         static_cast<u32>(zone & 0xF) << leave_word::kZoneShift | (record_defence(z) ? leave_word::kDefence : 0) |
         (record_face_up(z) ? leave_word::kFaceUp : 0) | marks |
         static_cast<u32>(cause_side & 1) << leave_word::kCauseSideShift |
         static_cast<u32>(destination & 0xF) << leave_word::kDestinationShift;
}

// Destroys a battle participant from its saved record. Unlike zone_send_card it neither tests nor
// sets the leaving mark, and it opens no batch, so a caller that wants to keep several triggers
// must open one.
int zone_destroy_battle_copy(Duel& duel, const ChainLink& link, int which) {
  const CopyPlace at = battle_copy(duel, which);
  const ZoneRecord& z = *at.copy;
  const u16 index = card_word_index(z.card);
  if (index == 0 || spell_against_protected(duel, link.card & card_word_bits::kIndexMask, at.player, at.zone))
    return 0;
  const bool token = card_number_is_token(card_number_of(duel, index));
  const bool banishing = graveyard_banishes(duel);
  const bool other_side = at.player != chain_link_player(link);
  // The low byte 255 marks a battle copy and the high byte carries the zone, so zone 2 becomes
  // 0x02FF.
  evt_post(duel, event_code_word(EVT_CARD_DESTROY, at.player), static_cast<u16>(at.zone << 8 | kBattleCopyIndex),
           banishing ? 16 : 1, other_side ? 3 : 2);
  if (!banishing && !token) duel.io.rules->count_sent_to_grave(duel, card_word_owner(z.card), 1);
  const int cause_side = at.player ^ (other_side ? 1 : 0);
  const LeaveWord leave =
      leave_word_of(z, at.player, at.zone, leave_word::kDestroyed, cause_side, banishing ? LOC_REMOVED : LOC_GRAVEYARD);
  zone_queue_leave_effects(duel, leave, z);
  if (!token) post_turn_trigger(duel, TRIG_LEFT_FIELD, leave);
  zone_send_dependents(duel, z, at.player, at.zone,
                       kDestroyed | (other_side ? kOtherSide : 0) | (banishing ? kOutOfPlay : 0));
  return 1;
}

// Removes a battle participant without queuing leave effects or posting a trigger; only the event
// and the dependents follow. A token cannot enter a list, so it gets a destroy event.
int zone_banish_battle_copy(Duel& duel, const ChainLink& link, int which, SendFlags flags) {
  const CopyPlace at = battle_copy(duel, which);
  const ZoneRecord& z = *at.copy;
  const u16 index = card_word_index(z.card);
  if (index == 0) return 0;
  const bool other_side = at.player != chain_link_player(link);
  if (card_number_is_token(card_number_of(duel, index))) {
    evt_post(duel, event_code_word(EVT_CARD_DESTROY, at.player), static_cast<u16>(at.zone << 8 | kBattleCopyIndex), 1,
             0);
  } else {
    // Here the copy marker is in the high byte, with zone and player below it as in a normal slot
    // move: zone 2 of player 1 gives 0xFF05.
    evt_post(duel, EVT_MOVE_FROM_SLOT, static_cast<u16>(0xFF00 | at.zone << 1 | at.player),
             static_cast<u16>(card_word_owner(z.card) | LOC_REMOVED << 1 | 1 << 8),
             static_cast<u16>((flags | (other_side ? kOtherSide : 0)) & 0xFFFF));
  }
  zone_send_dependents(duel, z, at.player, at.zone, flags);
  return 1;
}

// Finishes a battle destruction, with side telling the event which copy is meant and data passed
// on unchanged to effects and trigger. An empty copy, a zone outside the monster row or a side
// other than 0 or 1 does nothing.
void battle_destroy_copy(Duel& duel, int player, int zone, int side, const ZoneRecord& copy, int flag, u32 data) {
  player &= 1;
  const u16 index = card_word_index(copy.card);
  if (index == 0 || zone >= kMonsterZoneCount || side < 0 || side > 1) return;
  const CardNumber number = card_number_of(duel, index);
  const u16 flagged = flag != 0 ? 1 : 0;
  const u16 code = event_code_word(EVT_BATTLE_DESTROY, player);
  const int owner = card_word_owner(copy.card);
  if (card_number_is_token(number)) {
    evt_post(duel, code, static_cast<u16>(side), 0, flagged);
  } else if (graveyard_banishes(duel)) {
    evt_post(duel, code, static_cast<u16>(side), 1, flagged);
  } else {
    // Only this branch reaches the graveyard, so the count and the graveyard effects belong here;
    // tokens and banished cards skip them.
    evt_post(duel, code, static_cast<u16>(side), 0, flagged);
    duel.io.rules->count_sent_to_grave(duel, owner, 1);
    // Battle adds its own list to the three used for ordinary sends. The use flag is read from the
    // copy, so it reflects the state saved there.
    const bool queues = number_in(number, kActToGrave) || number_in(number, kActOnAnyGraveSend) ||
                        number_in(number, kActWhenBattleDestroyed) ||
                        (number_in(number, kActToGraveUnlessUsed) && !(copy.state & zone_state::kUseFlag));
    if (queues)
      queue_card_effect(duel, copy.card, kTriggerPlaceGrave, TRIGGER_FROM_ELSEWHERE, TRIG_BATTLE_DESTROYED, owner, data);
    // The same activation as in zone_queue_leave_effects, but here a nonzero flag stands where
    // that function compares the causing side.
    if (number == card::kBanishesBeasts && owner == player && flag != 0)
      show_graveyard_avenger(duel, player, copy.card);
  }
  if (number == card::kDestroyRevivesMaterial)
    queue_card_effect(duel, copy.card, kTriggerNoPlace, TRIGGER_FROM_ELSEWHERE, TRIG_BATTLE_DESTROYED, player, data);
  // Posted for tokens too, unlike TRIG_LEFT_FIELD in zone_send_card.
  post_turn_trigger(duel, TRIG_BATTLE_DESTROYED, data);
  zone_send_dependents(duel, copy, player, zone, flag != 0 ? 7 : 6);
}

}  // namespace engine
