// The machines that remove cards from play: from the field (a target, the
// monsters of the battle, copies in the decks) and from the graveyards.
#include <array>
#include <optional>

#include "effects/resolve/resolve.h"
#include "effects/resolve/resolve_ops.h"
#include "engine/actions/battle.h"
#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/list_moves.h"
#include "engine/actions/positions.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/player_requests.h"
#include "engine/state/board_lists.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_rules.h"
#include "engine/state/zone_links.h"

namespace effects {

using namespace engine;

namespace {

// ---- a target -------------------------------------------------------------------------------

u16 banish_until_end_phase(Duel& duel, ChainLink& link, ChainLink*) {
  constexpr SendFlags kReturnsLater = 64;
  if (link_negated(link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  if (!t || !eff_guard_card_1201(duel, link, t->player, t->zone)) return kResolveDone;
  const CardWord card = zone_record(duel, t->player, t->zone).card;
  if (!zone_banish_one(duel, link, t->player, t->zone, kReturnsLater)) return kResolveDone;
  if (!card_number_is_token(card_number_of(duel, card_word_index(card))))
    zone_add_player_link(duel, link_player(link), card_word_index(card),
                         make_link_info(LINK_LINGERING, card_word_handle(card), 2));
  return kResolveDone;
}

// A set card is turned face up and removed from play; when it is of the kind
// the card names (card::kRemoveSetMonsterCopies: a monster with a flip effect, card::kRemoveSetSpellZoneCard: a trap),
// every copy in both decks follows, both players see the other's deck and both decks are shuffled, one step per call.
template <bool Trap>
u16 banish_set_card_and_copies(Duel& duel, ChainLink& link, ChainLink*) {
  enum : u16 {
    kOwnCopies = kResolveStep2,
    kOtherCopies = kResolveStep3,
    kOwnLook = kResolveStep4,
    kOtherLook = kResolveStep5,
    kOwnShuffle = kResolveStep6,
    kOtherShuffle = kResolveStep7,
  };
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const int o = link_opponent(link);
  // The banished card's index, kept in the second work word.
  const CardNumber number = card_number_of(duel, link_work(link, 2));
  switch (resolve_step(duel)) {
    case kResolveStart: {
      const auto t = valid_target(duel, link, 0);
      if (!t || zone_face_up(duel, t->player, t->zone) || !eff_guard_card_1201(duel, link, t->player, t->zone))
        return kResolveDone;
      const u16 index = zone_card_index(duel, t->player, t->zone);
      link_work(link, 2) = index;
      zone_flip_by(duel, link, t->player, t->zone, false);
      evt_show_card_info(duel, t->player, index);
      if (!zone_banish_one(duel, link, t->player, t->zone, 0)) return kResolveAfterEvents;
      const int type = card_type(duel, index);
      const bool copies_follow =
          Trap ? type == kTypeTrap : type < kTypeTrap && card_has_flip_effect(duel, index, -1);
      return copies_follow ? u16{kOwnCopies} : kResolveAfterEvents;
    }
    case kOwnCopies: loc_deck_copies_to_removed(duel, p, number, true, 0); return kOtherCopies;
    case kOtherCopies: loc_deck_copies_to_removed(duel, o, number, true, 1); return kOwnLook;
    case kOwnLook: req_view_opponent_deck(duel, p); return kOtherLook;
    case kOtherLook: req_view_opponent_deck(duel, o); return kOwnShuffle;
    case kOwnShuffle: resolve_post(duel, EVT_DECK_SHUFFLE, p, 1); return kOtherShuffle;
    case kOtherShuffle: resolve_post(duel, EVT_DECK_SHUFFLE, o, 1); return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

// ---- the monsters of the battle ------------------------------------------------------------

// The battling monster of a side entry while it still stands in its zone.
std::optional<ZoneAt> battler_in_place(const Duel& duel, const BattleSide& side) {
  const int player = battle_side_player(side);
  const int zone = battle_side_zone(side);
  if (zone >= kMonsterZoneCount || !zone_occupied(duel, player, zone) ||
      card_word_handle(zone_record(duel, player, zone).card) != battle_side_handle(side))
    return std::nullopt;
  return ZoneAt{player, zone};
}
const BattleSide& attacker_side(const Duel& duel) {
  return duel.rec.battle.sides[static_cast<std::size_t>(duel.rec.turn_player())];
}
const BattleSide& defender_side(const Duel& duel) {
  return duel.rec.battle.sides[static_cast<std::size_t>(opponent_of(duel.rec.turn_player()))];
}

// Runs when negated: the attacker, then the defender, is removed from play,
// from its zone or, when the battle destroyed it, from the battle's copy.
u16 banish_both_battlers(Duel& duel, ChainLink& link, ChainLink*) {
  constexpr int kAttackerCopy = 0;
  constexpr int kDefenderCopy = 1;
  for (int copy : {kAttackerCopy, kDefenderCopy}) {
    const BattleSide& side = copy == kAttackerCopy ? attacker_side(duel) : defender_side(duel);
    if (side.flags & battle_side::kDestroyed) {
      zone_banish_battle_copy(duel, link, copy, 0);
    } else if (const auto at = battler_in_place(duel, side)) {
      zone_banish_one(duel, link, at->player, at->zone, 0);
    }
  }
  return kResolveDone;
}

// Runs when negated: the attacker, still in its zone, returns to the hand.
u16 attacker_to_hand(Duel& duel, ChainLink& link, ChainLink*) {
  const BattleSide& side = attacker_side(duel);
  if (side.flags & battle_side::kDestroyed) return kResolveDone;
  if (const auto at = battler_in_place(duel, side)) zone_return_one_to_hand(duel, link, at->player, at->zone);
  return kResolveDone;
}

// ---- graveyard picks ---------------------------------------------------------------------------

// One pick per call. The picks are graveyard cards named by their handles,
// taken from the last down; with a card-1551 link on P's record they are
// P's own monsters on the field instead.
u16 banish_picks(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  if (!duel_opponent_allows_effect(duel, p)) return kResolveDone;
  if (resolve_step(duel) == kResolveStart) set_resolve_counter(duel, 0);
  const int e = resolve_counter(duel);
  const int count = link_target_count(link);
  if (e >= count) return kResolveDone;
  if (player_has_card_link(duel, p, kRedirectedLink)) {
    if (const auto t = valid_target(duel, link, e)) zone_banish_one(duel, link, t->player, t->zone, 0);
  } else if (const auto g = resolve_grave_card(duel, static_cast<CardHandle>(link_work(link, count - e) & 0xFF))) {
    loc_banish_grave_card(duel, g->holder, g->card, g->holder != p ? 1 : 0);
  }
  set_resolve_counter(duel, e + 1);
  return kResolveStep2;
}

constexpr auto kSlots = std::to_array<ResolveSlot>({
    {card::kBanishesBothBattlers, &banish_both_battlers},
    {card::kRemoveTwoFoeGraveMonsters, &banish_picks},
    {card::kRemoveFiveGraveCards, &banish_picks},
    {card::kBouncesAttacker, &attacker_to_hand},
    {card::kRemoveSetMonsterCopies, &banish_set_card_and_copies<false>},
    {card::kRemoveSetSpellZoneCard, &banish_set_card_and_copies<true>},
    {card::kRemoveUntilStandby, &banish_until_end_phase},
    {card::kGraveyardShield, &banish_picks},
});

}  // namespace

std::span<const SlotCallback<ResolveFn>> banish_resolve_slots() { return kSlots; }

}  // namespace effects
