// The machines that take cards off the field: destroy, banish, return them to
// the hand or the deck, or send them to the graveyard.
#include <array>

#include "effects/resolve/resolve.h"
#include "effects/resolve/resolve_ops.h"
#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/positions.h"
#include "engine/actions/triggers.h"
#include "engine/actions/zone_send.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/player_requests.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_rules.h"
#include "engine/state/card_stats.h"
#include "engine/state/duel_random.h"
#include "engine/state/zone_links.h"

namespace effects {

using namespace engine;

namespace {

inline constexpr int kTypeLocked = 1;
inline constexpr u16 kTypeLockCard = 328;

enum class Op : u8 { Destroy, ReturnToHand, SendToGrave };

void apply(Duel& duel, const ChainLink& link, Op op, int player, int zone) {
  switch (op) {
    case Op::Destroy: zone_destroy_one(duel, link, player, zone); break;
    case Op::ReturnToHand: zone_return_one_to_hand(duel, link, player, zone); break;
    case Op::SendToGrave: zone_send_one_to_grave(duel, link, player, zone); break;
  }
}
void apply_mask(Duel& duel, const ChainLink& link, Op op, ZoneMask mask) {
  if (op == Op::ReturnToHand) {
    zone_return_mask_to_hand(duel, link, mask);
  } else {
    zone_destroy_mask(duel, link, mask);
  }
}

// ---- pattern 1: one target --------------------------------------------------------------

enum class Need : u8 { Occupied, OccupiedGuarded, FaceUpOfType1, FaceUpTrap };

struct OneTarget {
  u16 card;
  bool runs_when_negated;
  Need need;
  Op op;
};

constexpr auto kOneTargets = std::to_array<OneTarget>({
    {94, false, Need::Occupied, Op::ReturnToHand},
    {119, false, Need::Occupied, Op::Destroy},
    {499, false, Need::FaceUpOfType1, Op::Destroy},
    {500, false, Need::Occupied, Op::Destroy},
    {540, false, Need::Occupied, Op::ReturnToHand},
    {1004, false, Need::FaceUpTrap, Op::Destroy},
    {1023, false, Need::OccupiedGuarded, Op::Destroy},
    {1079, false, Need::Occupied, Op::Destroy},
    {1134, false, Need::Occupied, Op::Destroy},
    {1135, false, Need::Occupied, Op::Destroy},
    {1211, false, Need::OccupiedGuarded, Op::Destroy},
    {1301, false, Need::Occupied, Op::Destroy},
    {1539, true, Need::Occupied, Op::ReturnToHand},
});

bool meets(Duel& duel, ChainLink& link, int player, int zone, Need need) {
  switch (need) {
    case Need::Occupied: return true;  // a valid target is occupied
    case Need::OccupiedGuarded: return eff_guard_card_1201(duel, link, player, zone) != 0;
    case Need::FaceUpOfType1: return zone_face_up(duel, player, zone) && zone_get_type(duel, player, zone) == kTypeLocked;
    case Need::FaceUpTrap: return zone_face_up(duel, player, zone) && zone_holds_trap(duel, player, zone);
  }
  return false;
}

template <std::size_t I>
u16 one_target(Duel& duel, ChainLink& link, ChainLink*) {
  const OneTarget& row = kOneTargets[I];
  if (link_negated(link) && !row.runs_when_negated) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  if (t && meets(duel, link, t->player, t->zone, row.need)) apply(duel, link, row.op, t->player, t->zone);
  return kResolveDone;
}

// ---- pattern 2: a fixed set of zones -----------------------------------------------------

struct ZoneSet {
  u16 card;
  u16 own;       // zones of P, bit per zone
  u16 opponent;  // zones of the opponent
  Op op;
};

constexpr auto kZoneSets = std::to_array<ZoneSet>({
    {335, 0x1F, 0x1F, Op::Destroy},
    {336, 0, 0x1F, Op::Destroy},
    {671, 0, 0x7E0, Op::Destroy},
    {1061, 0x7E0, 0x7E0, Op::Destroy},
    {1067, 0x7FF, 0x7FF, Op::Destroy},
    {1080, 0x7E0, 0x7E0, Op::ReturnToHand},  // its own zone is left out
    {1425, 0x1F, 0x1F, Op::Destroy},
});

ZoneMask relative_mask(const ChainLink& link, u16 own, u16 opponent) {
  return static_cast<ZoneMask>(own) << (16 * link_player(link)) |
         static_cast<ZoneMask>(opponent) << (16 * link_opponent(link));
}
ZoneMask without_own_zone(const ChainLink& link, ZoneMask mask) {
  return link_from_zone(link) ? mask & ~zone_mask_bit(link_player(link), link_zone(link)) : mask;
}

template <std::size_t I>
u16 zone_set(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || resolve_step(duel) != kResolveStart) return kResolveDone;
  const ZoneSet& row = kZoneSets[I];
  apply_mask(duel, link, row.op, without_own_zone(link, relative_mask(link, row.own, row.opponent)));
  return kResolveStart - 1;
}

u16 both_field_zones(Duel& duel, ChainLink& link, ChainLink*) {  // 1311
  if (link_negated(link) || !link_in_place(duel, link)) return kResolveDone;
  zone_destroy_mask(duel, link, zone_mask_bit(0, kFieldZone) | zone_mask_bit(1, kFieldZone));
  return kResolveDone;
}

u16 own_other_monsters(Duel& duel, ChainLink& link, ChainLink*) {  // 1526, runs when negated
  zone_destroy_mask(duel, link, without_own_zone(link, monster_zones_mask(link_player(link))));
  return kResolveDone;
}

u16 self_to_deck(Duel& duel, ChainLink& link, ChainLink*) {  // 1258
  if (link_negated(link)) return kResolveDone;
  zone_return_one_to_deck(duel, link, link_player(link), link_zone(link));
  evt_post(duel, event_code_word(EVT_DECK_SHUFFLE, link_player(link)), 1);
  return kResolveDone;
}

// ---- pattern 3: a scan ----------------------------------------------------------------------

template <class Test>
ZoneMask scan_monsters(std::initializer_list<int> players, Test test) {
  ZoneMask mask = 0;
  for (int player : players)
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (test(player, zone)) mask |= zone_mask_bit(player, zone);
  return mask;
}

// Every monster the card's own filter accepts; `turn_player_first` orders
// the scan from the turn player.
template <bool TurnPlayerFirst>
u16 destroy_filtered(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int first = TurnPlayerFirst ? duel.rec.turn_player() : 0;
  zone_destroy_mask(duel, link, scan_monsters({first, 1 - first}, [&](int player, int zone) {
                      return eff_target_ok(duel, &link, player, zone) != 0;
                    }));
  return kResolveDone;
}

u16 destroy_level_four(Duel& duel, ChainLink& link, ChainLink*) {  // 1338
  if (link_negated(link)) return kResolveDone;
  zone_destroy_mask(duel, link, scan_monsters({link_opponent(link)}, [&](int player, int zone) {
                      return zone_is_face_up(duel, player, zone) &&
                             card_printed(duel, zone_card_index(duel, player, zone)).level == 4;
                    }));
  return kResolveDone;
}

u16 send_linked_monsters(Duel& duel, ChainLink& link, ChainLink*) {  // 1026
  constexpr u16 kLinkingCard = 1008;
  if (link_negated(link) || !link_in_place(duel, link)) return kResolveDone;
  const int first = duel.rec.turn_player();
  for (int player : {first, 1 - first})
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (zone_occupied(duel, player, zone) && zone_has_card_link(duel, player, zone, kLinkingCard))
        zone_send_one_to_grave(duel, link, player, zone);
  return kResolveDone;
}

u16 destroy_type_lock(Duel& duel, ChainLink& link, ChainLink*) {  // 39
  if (link_negated(link)) return kResolveDone;
  switch (resolve_step(duel)) {
    case kResolveStart: {
      ZoneMask mask = 0;
      for (int player = 0; player < 2; ++player)
        for (int zone = kMonsterZoneCount; zone < kFieldZone; ++zone)
          if (zone_is_face_up(duel, player, zone) && zone_card_number(duel, player, zone) == kTypeLockCard)
            mask |= zone_mask_bit(player, zone);
      zone_destroy_mask(duel, link, mask);
      return mask != 0 ? kResolveStart - 1 : kResolveAfterEvents;
    }
    case kResolveStart - 1:
      for (int player = 0; player < 2; ++player)
        for (int zone = 0; zone < kMonsterZoneCount; ++zone)
          if (zone_is_face_up(duel, player, zone) && zone_in_defence(duel, player, zone) &&
              zone_get_type(duel, player, zone) == kTypeLocked)
            zone_change_position_by(duel, link, player, zone, false, false);
      return kResolveAfterEvents;
    default:
      return kResolveDone;
  }
}

// ---- pattern 4: several targets ----------------------------------------------------------

struct SeveralTargets {
  u16 card;
  u8 most;         // entries looked at
  u8 needs;        // the target count must be at least this (exactly, when `exact`)
  bool exact;
  bool all_valid;  // one lost target spoils the effect
  bool filtered;   // each must still pass the card's own filter
  Op op;
};

constexpr auto kSeveralTargets = std::to_array<SeveralTargets>({
    {416, 2, 0, false, false, true, Op::Destroy},
    {585, kChainTargetCapacity, 0, false, false, true, Op::Destroy},
    {601, 2, 0, false, false, false, Op::ReturnToHand},
    {1005, kChainTargetCapacity, 3, false, true, false, Op::Destroy},
    {1521, 2, 2, true, false, false, Op::ReturnToHand},
});

template <std::size_t I>
u16 several_targets(Duel& duel, ChainLink& link, ChainLink*) {
  const SeveralTargets& row = kSeveralTargets[I];
  if (link_negated(link)) return kResolveDone;
  const int count = link_target_count(link);
  if (row.exact ? count != row.needs : count < row.needs) return kResolveDone;
  ZoneMask mask = 0;
  for (int i = 0; i < std::min<int>(count, row.most); ++i) {
    const auto t = valid_target(duel, link, i);
    if (!t) {
      if (row.all_valid) return kResolveDone;
      continue;
    }
    if (row.filtered && !eff_target_ok(duel, &link, t->player, t->zone)) continue;
    mask |= zone_mask_bit(t->player, t->zone);
  }
  if (mask != 0) apply_mask(duel, link, row.op, mask);
  return kResolveDone;
}

// ---- pattern 5: look, then decide ----------------------------------------------------------

// Looks at a set target (a face-up one is judged as it is) and destroys it
// unless `spare` (player, zone) says otherwise; a spared set card is turned
// back.
template <class Spare>
void peek_and_destroy(Duel& duel, ChainLink& link, int player, int zone, Spare spare) {
  const bool face_down = !zone_face_up(duel, player, zone);
  if (face_down) resolve_peek(duel, player, zone, player);
  if (spare(player, zone, face_down)) {
    if (face_down) resolve_unpeek(duel, player, zone);
    return;
  }
  zone_destroy_one(duel, link, player, zone);
}

u16 destroy_traps(Duel& duel, ChainLink& link, ChainLink*) {  // 83, 223
  if (link_negated(link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  if (!t) return kResolveDone;
  peek_and_destroy(duel, link, t->player, t->zone, [&](int player, int zone, bool face_down) {
    return !zone_holds_trap(duel, player, zone) || (face_down && (link.info & kSetTrapsSpared));
  });
  return kResolveDone;
}

u16 destroy_all_but_traps(Duel& duel, ChainLink& link, ChainLink*) {  // 468, 1009
  if (link_negated(link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  if (!t) return kResolveDone;
  peek_and_destroy(duel, link, t->player, t->zone,
                   [&](int player, int zone, bool) { return zone_holds_trap(duel, player, zone); });
  return kResolveDone;
}

// Runs when negated: a look over three steps, then an effect monster is
// destroyed and anything else turned back.
u16 look_then_destroy_effect_monster(Duel& duel, ChainLink& link, ChainLink*) {  // 1337
  const auto t = valid_target(duel, link, 0);
  if (!t) return kResolveDone;
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (zone_face_up(duel, t->player, t->zone) || !zone_in_defence(duel, t->player, t->zone)) return kResolveDone;
      zone_show_flip(duel, t->player, t->zone, 1);
      return kResolveStart - 1;
    case kResolveStart - 1:
      evt_show_card_info(duel, t->player, zone_card_index(duel, t->player, t->zone));
      resolve_wait(duel, link_player(link), 15);
      return kResolveStart - 2;
    default:
      if (card_is_effect_monster(duel, zone_card_index(duel, t->player, t->zone))) {
        zone_destroy_one(duel, link, t->player, t->zone);
      } else {
        resolve_unpeek(duel, t->player, t->zone);
      }
      return kResolveDone;
  }
}

// ---- choices, counts and the trigger's monster ---------------------------------------

// The monster named by the trigger data: a CardPlaceWord (handle bits 0-7,
// player bit 8, zone bits 9-12), still there face-up with the same handle.
std::optional<ZoneAt> trigger_monster(const Duel& duel, const ChainLink& link) {
  const int handle = static_cast<int>(link.data & 0xFF);
  const int player = static_cast<int>((link.data >> 8) & 1);
  const int zone = static_cast<int>((link.data >> 9) & 0xF);
  if (zone >= kMonsterZoneCount || !zone_is_face_up(duel, player, zone) ||
      card_word_handle(zone_record(duel, player, zone).card) != handle)
    return std::nullopt;
  return ZoneAt{player, zone};
}

enum class Stat : u8 { AtkAtMost, DefAtMost, AtkAtLeast };
struct TriggerMonsterRow {
  u16 card;
  Stat stat;
  int value;
};
constexpr auto kTriggerMonsterRows = std::to_array<TriggerMonsterRow>({
    {680, Stat::DefAtMost, 500},
    {681, Stat::AtkAtMost, 500},
    {1002, Stat::AtkAtLeast, 1000},
});

template <std::size_t I>
u16 destroy_trigger_monster(Duel& duel, ChainLink& link, ChainLink*) {
  const TriggerMonsterRow& row = kTriggerMonsterRows[I];
  if (link_negated(link)) return kResolveDone;
  const auto m = trigger_monster(duel, link);
  if (!m) return kResolveDone;
  const bool hit = row.stat == Stat::DefAtMost   ? zone_get_def(duel, m->player, m->zone) <= row.value
                   : row.stat == Stat::AtkAtMost ? zone_get_atk(duel, m->player, m->zone) <= row.value
                                                 : zone_get_atk(duel, m->player, m->zone) >= row.value;
  if (hit) zone_destroy_one(duel, link, m->player, m->zone);
  return kResolveDone;
}

u16 destroy_by_target_atk(Duel& duel, ChainLink& link, ChainLink*) {  // 1248
  constexpr int kUsedFlag = 18;
  duel_set_player_flag(duel, link_player(link), kUsedFlag, true);
  if (link_negated(link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  if (!t || !eff_target_ok(duel, &link, t->player, t->zone)) return kResolveDone;
  const int atk = zone_get_atk(duel, t->player, t->zone);
  zone_destroy_mask(duel, link, scan_monsters({1 - t->player}, [&](int player, int zone) {
                      return zone_is_face_up(duel, player, zone) && zone_get_def(duel, player, zone) <= atk;
                    }));
  return kResolveDone;
}

u16 opponent_tributes_one(Duel& duel, ChainLink& link, ChainLink*) {  // 1059
  constexpr ZoneRef kNone = 0xFFFF;
  if (link_negated(link)) return kResolveDone;
  if (zone_count_tributes(duel, link_opponent(link), kNone) > 0) req_tribute(duel, link_opponent(link), kNone, 1);
  return kResolveDone;
}

// ---- coins, and damage beside the destruction ------------------------------------------

u16 three_coins(Duel& duel, ChainLink& link, ChainLink*) {  // 742
  if (link_negated(link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  if (!t) return kResolveDone;
  int heads = 0;
  int tails = 0;
  for (int coin = 0; coin < 3; ++coin) {
    if (duel_rand_below(duel.rec, 2) == 1) {
      heads |= 1 << coin;
    } else {
      ++tails;
    }
  }
  evt_post(duel, event_code_word(EVT_COIN_TOSS_3, link_player(link)), 0, static_cast<u16>(heads),
           static_cast<u16>(link_zone(link)));
  if (tails >= 2) zone_destroy_one(duel, link, t->player, t->zone);
  if (link_from_zone(link) && zone_occupied(duel, link_player(link), link_zone(link))) resolve_clear_use_flag(duel, link);
  return kResolveDone;
}

// Target 0 still there and face up.
std::optional<ZoneAt> face_up_target(const Duel& duel, const ChainLink& link) {
  const auto t = valid_target(duel, link, 0);
  return t && zone_face_up(duel, t->player, t->zone) ? t : std::nullopt;
}

// Both players lose the destroyed monster's ATK: the opponent as effect
// damage, P as a plain loss; the damage trigger names the target's player.
u16 destroy_and_burn(Duel& duel, ChainLink& link, ChainLink*) {  // 939
  if (link_negated(link)) return kResolveDone;
  const auto t = face_up_target(duel, link);
  if (!t) return kResolveDone;
  const int atk = zone_get_atk(duel, t->player, t->zone);
  TriggerBatch batch(duel);
  zone_destroy_one(duel, link, t->player, t->zone);
  duel_damage_lp(duel, link_opponent(link), atk);
  if (atk > 0) {
    evt_post(duel, event_code_word(EVT_LP_LOSS, link_player(link)), static_cast<u16>(atk), 1, 0);
    chain_post_trigger(duel, duel.rec.turn_player(), TRIG_EFFECT_DAMAGE,
                       static_cast<u32>(t->player) << 16 | static_cast<u32>(atk));
  }
  return kResolveDone;
}

u16 destroy_and_mark(Duel& duel, ChainLink& link, ChainLink*) {  // 1451
  constexpr int kMarkFlag = 1;
  if (link_negated(link)) return kResolveDone;
  const auto t = face_up_target(duel, link);
  if (!t) return kResolveDone;
  zone_destroy_one(duel, link, t->player, t->zone);
  duel_set_player_flag(duel, link_player(link), kMarkFlag, true);
  return kResolveDone;
}

// ---- banishing ------------------------------------------------------------------------------

u16 banish_until_end_phase(Duel& duel, ChainLink& link, ChainLink*) {  // 1319
  constexpr SendFlags kReturnsLater = 64;
  constexpr u16 kReturnLink = 35;  // kind 3, two turns
  if (link_negated(link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  if (!t || !eff_guard_card_1201(duel, link, t->player, t->zone)) return kResolveDone;
  const CardWord card = zone_record(duel, t->player, t->zone).card;
  if (!zone_banish_one(duel, link, t->player, t->zone, kReturnsLater)) return kResolveDone;
  if (!card_number_is_token(card_number_of(duel, card_word_index(card))))
    zone_add_player_link(duel, link_player(link), card_word_index(card),
                         static_cast<u16>(card_word_handle(card) << 8 | kReturnLink));
  return kResolveDone;
}

constexpr auto kOneTargetSlots =
    row_slots<kOneTargets.size()>(kOneTargets, [](auto i) { return &one_target<decltype(i)::value>; });
constexpr auto kZoneSetSlots = row_slots<kZoneSets.size()>(kZoneSets, [](auto i) { return &zone_set<decltype(i)::value>; });
constexpr auto kSeveralSlots =
    row_slots<kSeveralTargets.size()>(kSeveralTargets, [](auto i) { return &several_targets<decltype(i)::value>; });
constexpr auto kTriggerMonsterSlots = row_slots<kTriggerMonsterRows.size()>(
    kTriggerMonsterRows, [](auto i) { return &destroy_trigger_monster<decltype(i)::value>; });

constexpr auto kOtherSlots = std::to_array<ResolveSlot>({
    {39, &destroy_type_lock},
    {83, &destroy_traps},
    {223, &destroy_traps},
    {468, &destroy_all_but_traps},
    {652, &destroy_filtered<false>},
    {655, &destroy_filtered<false>},
    {659, &destroy_filtered<false>},
    {661, &destroy_filtered<false>},
    {662, &destroy_filtered<false>},
    {663, &destroy_filtered<false>},
    {742, &three_coins},
    {939, &destroy_and_burn},
    {1009, &destroy_all_but_traps},
    {1026, &send_linked_monsters},
    {1036, &destroy_filtered<false>},
    {1037, &destroy_filtered<false>},
    {1059, &opponent_tributes_one},
    {1248, &destroy_by_target_atk},
    {1258, &self_to_deck},
    {1311, &both_field_zones},
    {1319, &banish_until_end_phase},
    {1337, &look_then_destroy_effect_monster},
    {1338, &destroy_level_four},
    {1451, &destroy_and_mark},
    {1510, &destroy_filtered<true>},
    {1526, &own_other_monsters},
});

constexpr auto kSlots = join_slots(kOneTargetSlots, kZoneSetSlots, kSeveralSlots, kTriggerMonsterSlots, kOtherSlots);

}  // namespace

std::span<const SlotCallback<ResolveFn>> destruction_resolve_slots() { return kSlots; }

}  // namespace effects
