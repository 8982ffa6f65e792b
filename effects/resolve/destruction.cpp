// The machines that take cards off the field: destroy, banish, return them to
// the hand or the deck, or send them to the graveyard.
#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "effects/chain/watchers.h"
#include "effects/rules/activation.h"
#include "effects/resolve/resolve.h"
#include "effects/resolve/resolve_ops.h"
#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/chain.h"
#include "engine/actions/list_moves.h"
#include "engine/actions/player_input.h"
#include "engine/actions/positions.h"
#include "engine/actions/summon.h"
#include "engine/actions/triggers.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/cards/card_prop.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/player_requests.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_rules.h"
#include "engine/state/card_stats.h"
#include "engine/state/duel_random.h"
#include "engine/state/zone_links.h"

namespace effects {

using namespace engine;

namespace {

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

enum class Need : u8 { Occupied, OccupiedGuarded, FaceUpKnight, FaceUpTrap };

struct OneTarget {
  CardNumber card;
  bool runs_when_negated;
  Need need;
  Op op;
};

constexpr auto kOneTargets = std::to_array<OneTarget>({
    {card::kRiseBouncesFoeMonster, false, Need::Occupied, Op::ReturnToHand},
    {card::kLoweredDestroysFoe, false, Need::Occupied, Op::Destroy},
    {card::kSummonDestroysKnight, false, Need::FaceUpKnight, Op::Destroy},
    {card::kFlipDestroysMonster, false, Need::Occupied, Op::Destroy},
    {card::kFlipBouncesMonster, false, Need::Occupied, Op::ReturnToHand},
    {card::kDestroyFaceUpTrap, false, Need::FaceUpTrap, Op::Destroy},
    {card::kDiscardDestroyMonster, false, Need::OccupiedGuarded, Op::Destroy},
    {card::kDestroyAnySpellZoneCard, false, Need::Occupied, Op::Destroy},
    {card::kSpellLossDestroysCard, false, Need::Occupied, Op::Destroy},
    {card::kTrapLossDestroysCard, false, Need::Occupied, Op::Destroy},
    {card::kDestroyWhileViperUp, false, Need::OccupiedGuarded, Op::Destroy},
    {card::kAvengeFallenMonster, false, Need::Occupied, Op::Destroy},
    {card::kUnstoppableBounce, true, Need::Occupied, Op::ReturnToHand},
});

bool meets(Duel& duel, ChainLink& link, int player, int zone, Need need) {
  switch (need) {
    case Need::Occupied: return true;  // a valid target is occupied
    case Need::OccupiedGuarded: return eff_guard_card_1201(duel, link, player, zone) != 0;
    case Need::FaceUpKnight:
      return zone_face_up(duel, player, zone) && zone_get_type(duel, player, zone) == monster_type::kKnight;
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
  CardNumber card;
  u16 own;       // zones of P, bit per zone
  u16 opponent;  // zones of the opponent
  Op op;
};

constexpr auto kZoneSets = std::to_array<ZoneSet>({
    {card::kDestroyAllMonsters, 0x1F, 0x1F, Op::Destroy},
    {card::kDestroyAllFoeMonsters, 0, 0x1F, Op::Destroy},
    {card::kDestroyFoeSpellTraps, 0, 0x7E0, Op::Destroy},
    {card::kDestroySpellTrapAndField, 0x7E0, 0x7E0, Op::Destroy},
    {card::kDiscardFiveWipeField, 0x7FF, 0x7FF, Op::Destroy},
    {card::kReturnSpellZonesToHand, 0x7E0, 0x7E0, Op::ReturnToHand},  // its own zone is left out
    {card::kSummonWipesMonsters, 0x1F, 0x1F, Op::Destroy},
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
  return kResolveStep2;
}

u16 both_field_zones(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || !link_in_place(duel, link)) return kResolveDone;
  zone_destroy_mask(duel, link, zone_mask_bit(0, kFieldZone) | zone_mask_bit(1, kFieldZone));
  return kResolveDone;
}

u16 own_other_monsters(Duel& duel, ChainLink& link, ChainLink*) {  // runs when negated
  zone_destroy_mask(duel, link, without_own_zone(link, monster_zones_mask(link_player(link))));
  return kResolveDone;
}

// The link's card, still in its zone, goes back into its owner's deck, which
// is shuffled.
void send_self_to_deck(Duel& duel, const ChainLink& link) {
  if (!link_in_place(duel, link)) return;
  const int owner = card_word_owner(zone_record(duel, link_player(link), link_zone(link)).card);
  zone_return_one_to_deck(duel, link, link_player(link), link_zone(link));
  resolve_post(duel, EVT_DECK_SHUFFLE, owner, 1);
}

u16 self_to_deck(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  send_self_to_deck(duel, link);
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
  zone_destroy_mask(duel, link, scan_monsters({first, opponent_of(first)}, [&](int player, int zone) {
                      return eff_target_ok(duel, &link, player, zone) != 0;
                    }));
  return kResolveDone;
}

u16 destroy_level_four(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  zone_destroy_mask(duel, link, scan_monsters({link_opponent(link)}, [&](int player, int zone) {
                      return zone_is_face_up(duel, player, zone) &&
                             card_printed(duel, zone_card_index(duel, player, zone)).level == 4;
                    }));
  return kResolveDone;
}

u16 send_linked_monsters(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || !link_in_place(duel, link)) return kResolveDone;
  const int first = duel.rec.turn_player();
  for (int player : {first, opponent_of(first)})
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (zone_occupied(duel, player, zone) && zone_has_card_link(duel, player, zone, card::kReviveFromEitherGrave))
        zone_send_one_to_grave(duel, link, player, zone);
  return kResolveDone;
}

u16 destroy_type_lock(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  switch (resolve_step(duel)) {
    case kResolveStart: {
      ZoneMask mask = 0;
      for (int player = 0; player < 2; ++player)
        for (int zone = kMonsterZoneCount; zone < kFieldZone; ++zone)
          if (zone_is_face_up(duel, player, zone) && zone_card_number(duel, player, zone) == card::kKnightsToDefence)
            mask |= zone_mask_bit(player, zone);
      zone_destroy_mask(duel, link, mask);
      return mask != 0 ? kResolveStep2 : kResolveAfterEvents;
    }
    case kResolveStep2:
      for (int player = 0; player < 2; ++player)
        for (int zone = 0; zone < kMonsterZoneCount; ++zone)
          if (zone_is_face_up(duel, player, zone) && zone_in_defence(duel, player, zone) &&
              zone_get_type(duel, player, zone) == monster_type::kKnight)
            zone_change_position_by(duel, link, player, zone, false, false);
      return kResolveAfterEvents;
    default:
      return kResolveDone;
  }
}

// ---- pattern 4: several targets ----------------------------------------------------------

struct SeveralTargets {
  CardNumber card;
  u8 most;         // entries looked at
  u8 needs;        // the target count must be at least this (exactly, when `exact`)
  bool exact;
  bool all_valid;  // one lost target spoils the effect
  bool filtered;   // each must still pass the card's own filter
  Op op;
};

constexpr auto kSeveralTargets = std::to_array<SeveralTargets>({
    {card::kStandbyTributeDestroyTwo, 2, 0, false, false, true, Op::Destroy},
    {card::kFlipDestroysTwoSet, kChainTargetCapacity, 0, false, false, true, Op::Destroy},
    {card::kFlipBouncesUpToTwo, 2, 0, false, false, false, Op::ReturnToHand},
    {card::kDestroyTwoOwnOneFoe, kChainTargetCapacity, 3, false, true, false, Op::Destroy},
    {card::kFlipBouncesTwo, 2, 2, true, false, false, Op::ReturnToHand},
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

u16 destroy_traps(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  if (!t) return kResolveDone;
  peek_and_destroy(duel, link, t->player, t->zone, [&](int player, int zone, bool face_down) {
    return !zone_holds_trap(duel, player, zone) || (face_down && (link.info & kSetTrapsSpared));
  });
  return kResolveDone;
}

u16 destroy_all_but_traps(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  if (!t) return kResolveDone;
  peek_and_destroy(duel, link, t->player, t->zone,
                   [&](int player, int zone, bool) { return zone_holds_trap(duel, player, zone); });
  return kResolveDone;
}

// Runs when negated: a look over three steps, then an effect monster is
// destroyed and anything else turned back.
u16 look_then_destroy_effect_monster(Duel& duel, ChainLink& link, ChainLink*) {
  const auto t = valid_target(duel, link, 0);
  if (!t) return kResolveDone;
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (zone_face_up(duel, t->player, t->zone) || !zone_in_defence(duel, t->player, t->zone)) return kResolveDone;
      zone_show_flip(duel, t->player, t->zone, 1);
      return kResolveStep2;
    case kResolveStep2:
      evt_show_card_info(duel, t->player, zone_card_index(duel, t->player, t->zone));
      resolve_wait(duel, link_player(link), 15);
      return kResolveStep3;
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
  CardNumber card;
  Stat stat;
  int value;
};
constexpr auto kTriggerMonsterRows = std::to_array<TriggerMonsterRow>({
    {card::kDestroySummonedDef500, Stat::DefAtMost, 500},
    {card::kDestroySummonedAtk500, Stat::AtkAtMost, 500},
    {card::kDestroySummoned1000Atk, Stat::AtkAtLeast, 1000},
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

u16 destroy_by_target_atk(Duel& duel, ChainLink& link, ChainLink*) {
  duel_set_player_flag(duel, link_player(link), turn_status::kCannotAttack, true);
  if (link_negated(link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  if (!t || !eff_target_ok(duel, &link, t->player, t->zone)) return kResolveDone;
  const int atk = zone_get_atk(duel, t->player, t->zone);
  zone_destroy_mask(duel, link, scan_monsters({opponent_of(t->player)}, [&](int player, int zone) {
                      return zone_is_face_up(duel, player, zone) && zone_get_def(duel, player, zone) <= atk;
                    }));
  return kResolveDone;
}

u16 opponent_tributes_one(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  if (zone_count_tributes(duel, link_opponent(link), kNoZoneRef) > 0)
    req_tribute(duel, link_opponent(link), kNoZoneRef, 1);
  return kResolveDone;
}

// ---- coins, and damage beside the destruction ------------------------------------------

u16 three_coins(Duel& duel, ChainLink& link, ChainLink*) {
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
u16 destroy_and_burn(Duel& duel, ChainLink& link, ChainLink*) {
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

u16 destroy_and_mark(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const auto t = face_up_target(duel, link);
  if (!t) return kResolveDone;
  zone_destroy_one(duel, link, t->player, t->zone);
  duel_set_player_flag(duel, link_player(link), turn_status::kSkipNextDraw, true);
  return kResolveDone;
}

// ---- the strongest or the weakest, and a human's pick --------------------------------------

enum Text : u32 {
  kPickTributeFor = 19,  // "Select the %s to tribute."
  kSetFromHand = 45,
  kTributeToSummon = 57,  // two names: the tribute and the summoned monster
  kPickSpellFromDeck = 60,
  kPickToDestroy = 98,
  kPickFaceUp = 109,
  kWasChosen = 264,
};

constexpr u32 kOtherFaceUpMonster = pointer_mask(0, 0xE0);

// One tick of a human's pick of the monster to destroy among those `accept`
// takes: the confirmed one is highlighted and destroyed and the machine ends;
// a cancel goes back to the prompt step; otherwise the pick step waits.
template <class Accept>
u16 pick_and_destroy(Duel& duel, ChainLink& link, u32 pointer, Accept accept, u16 prompt_step, u16 pick_step) {
  int player = 0;
  int zone = 0;
  const int r = eff_pointer_step(duel, link, pointer, accept, &player, &zone, false);
  if (r < 0) return prompt_step;
  if (r == 0) return pick_step;
  resolve_highlight(duel, link_player(link), player, zone);
  zone_destroy_one(duel, link, player, zone);
  return kResolveDone;
}

// The opponent's monsters the card's own filter accepts, at their highest
// (or lowest) current ATK: that ATK, the first zone holding it and how many
// monsters share it.
struct Extreme {
  int atk = 0;
  int zone = -1;
  int count = 0;
};
Extreme extreme_atk(Duel& duel, ChainLink& link, bool highest) {
  Extreme e;
  const int o = link_opponent(link);
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (!zone_occupied(duel, o, zone) || !eff_target_ok(duel, &link, o, zone)) continue;
    const int atk = zone_get_atk(duel, o, zone);
    if (e.count == 0 || (highest ? atk > e.atk : atk < e.atk)) {
      e = {atk, zone, 1};
    } else if (atk == e.atk) {
      ++e.count;
    }
  }
  return e;
}

// card::kDestroyFoeStrongestAtk the highest ATK, card::kDestroyLowestAtkFoe
// the lowest: that monster is destroyed. On a tie the CPU destroys the first;
// a human picks one of the tied monsters.
template <bool Highest>
u16 destroy_extreme_atk(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const int o = link_opponent(link);
  const Extreme e = extreme_atk(duel, link, Highest);
  if (e.count == 0) return kResolveDone;
  if (e.count == 1 || resolve_cpu(duel, p)) {
    zone_destroy_one(duel, link, o, e.zone);
    return kResolveDone;
  }
  if (resolve_step(duel) == kResolveStart) {
    resolve_tell(duel, p, kPickToDestroy);
    return kResolveStep2;
  }
  return pick_and_destroy(
      duel, link, kOtherFaceUpMonster,
      [&](int player, int zone) {
        return player == o && eff_target_ok(duel, &link, player, zone) && zone_get_atk(duel, player, zone) == e.atk;
      },
      kResolveStart, kResolveStep2);
}

// A face-up monster whose level is the count of the cost: the CPU takes the
// first (the opponent's before its own), a human points at one.
u16 destroy_monster_of_cost_level(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || !link_in_place(duel, link) || link_work(link, 1) == 0) return kResolveDone;
  const int p = link_player(link);
  const auto passes = [&](int player, int zone) {
    return zone_occupied(duel, player, zone) && eff_target_ok(duel, &link, player, zone) != 0;
  };
  if (resolve_step(duel) != kResolveStart)
    return pick_and_destroy(duel, link, mask::kFaceUpMonster, passes, kResolveStart, kResolveStep2);
  if (eff_count_targets(duel, link) == 0) return kResolveDone;
  if (!resolve_cpu(duel, p)) {
    resolve_tell(duel, p, kPickFaceUp);
    return kResolveStep2;
  }
  for (int player : {link_opponent(link), p})
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (passes(player, zone)) {
        resolve_highlight(duel, p, player, zone);
        zone_destroy_one(duel, link, player, zone);
        return kResolveDone;
      }
  return kResolveDone;
}

// ---- scans of the field and the hand ----------------------------------------------------

// The opponent's monsters of 1500 ATK or more are destroyed (set ones are
// looked at and judged by their printed ATK), then his hand is shown one
// card per call and such monsters in it go to the graveyard; last, a lasting
// link on his record shows what he draws.
u16 strip_strong_monsters(Duel& duel, ChainLink& link, ChainLink*) {
  constexpr u16 kDrawWatchOnOwnTurn = make_link_info(LINK_LINGERING, 0, 5);
  constexpr u16 kDrawWatchOnOtherTurn = make_link_info(LINK_LINGERING, 0, 4);
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const int o = link_opponent(link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
        if (!zone_occupied(duel, o, zone)) continue;
        resolve_highlight(duel, p, o, zone);
        if (zone_face_up(duel, o, zone)) {
          if (zone_get_atk(duel, o, zone) >= kForcedRevealAtk) zone_destroy_one(duel, link, o, zone);
          continue;
        }
        const u16 index = zone_card_index(duel, o, zone);
        zone_show_flip(duel, o, zone, 1);
        evt_show_card_info(duel, o, index);
        resolve_wait(duel, p, 30);
        if (card_printed(duel, index).atk >= kForcedRevealAtk) {
          zone_destroy_one(duel, link, o, zone);
        } else {
          resolve_unpeek(duel, o, zone);
        }
      }
      set_resolve_counter(duel, 0);
      return kResolveStep2;
    case kResolveStep2: {
      // A card sent from the hand leaves the index where it is: the next
      // card has taken its place.
      const int at = resolve_counter(duel);
      if (at >= duel.rec.player(o).hand_count) return kResolveStep3;
      const CardWord card = duel.rec.player(o).hand[static_cast<std::size_t>(at)];
      const u16 index = card_word_index(card);
      evt_show_card_info(duel, o, index);
      resolve_post(duel, EVT_HAND_REVEAL, o, card_number_of(duel, index), static_cast<u16>(at));
      if (duel.facts().is_monster(index) && card_printed(duel, index).atk >= kForcedRevealAtk) {
        loc_hand_card_to_grave(duel, o, at, card, 1);
      } else {
        set_resolve_counter(duel, at + 1);
      }
      return kResolveStep2;
    }
    case kResolveStep3:
      zone_add_player_link(duel, o, link_card_index(link),
                           duel.rec.turn_player() == p ? kDrawWatchOnOwnTurn : kDrawWatchOnOtherTurn);
      return kResolveDone;
    default: return kResolveDone;
  }
}

// ---- flips, then judged -----------------------------------------------------------------

// The monster's own effect runs at once on a link made for it where it stands
// (card::kFlipLife3000Debt5000 and card::kGraveSummonFlip flipped by card::kFlipUpDestroyDef2000).
void run_own_effect_now(Duel& duel, int player, int zone) {
  const CardWord card = zone_record(duel, player, zone).card;
  ChainLink own{};
  own.card = card_word_index(card);
  link_set_location(own, player, zone);
  link_set_source_kind(own, SOURCE_ON_FIELD);
  link_set_handle(own, card_word_handle(card));
  own.data = card_word_handle(card);
  eff_run_cost_step(duel, own, nullptr);
  eff_run_target_step(duel, own, nullptr);
  eff_run_resolve_step(duel, own, nullptr);
}

// A set defence-position monster is flipped face up (its flip effect
// applies), then destroyed when its DEF is 2000 or less, else set again.
u16 flip_then_destroy_weak(Duel& duel, ChainLink& link, ChainLink*) {
  constexpr int kMostDef = 2000;
  if (link_negated(link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  if (!t) return kResolveDone;
  switch (resolve_step(duel)) {
    case kResolveStart: {
      if (zone_face_up(duel, t->player, t->zone) || !zone_in_defence(duel, t->player, t->zone)) return kResolveDone;
      const CardNumber number = zone_card_number(duel, t->player, t->zone);
      const bool runs_own_effect = number == card::kFlipLife3000Debt5000 || number == card::kGraveSummonFlip;
      if (!zone_flip_by(duel, link, t->player, t->zone, !runs_own_effect)) return kResolveDone;
      if (runs_own_effect) run_own_effect_now(duel, t->player, t->zone);
      return kResolveStep2;
    }
    case kResolveStep2:
      evt_show_card_info(duel, t->player, zone_card_index(duel, t->player, t->zone));
      resolve_wait(duel, link_player(link), 15);
      eff_step_turn_counters(duel, -1);
      return kResolveStep3;
    case kResolveStep3:
      if (zone_get_def(duel, t->player, t->zone) <= kMostDef) {
        zone_destroy_one(duel, link, t->player, t->zone);
      } else if (zone_face_up(duel, t->player, t->zone)) {
        zone_flip_by(duel, link, t->player, t->zone, false);
      }
      return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

// A set spell or trap is turned face up and looked at: a trap that could be
// activated now is activated, any other trap destroyed, anything else (or a
// trap spared by card::kTrapShield) set again. Then the card itself goes back into
// the deck. The look and the decision take a call each, so that the card is
// face up when it is judged.
u16 look_at_set_card_then_return(Duel& duel, ChainLink& link, ChainLink*) {
  constexpr int kJudge = kResolveStep2;
  constexpr int kBackToDeck = kResolveStep3;
  constexpr int kActivatable = 1;
  if (link_negated(link)) return kResolveDone;
  const auto t = valid_target(duel, link, 0);
  switch (resolve_step(duel)) {
    case kResolveStart: {
      if (!t || zone_face_up(duel, t->player, t->zone)) return kBackToDeck;
      const u16 index = zone_card_index(duel, t->player, t->zone);
      // Asked while it is still set: whether it could be activated now.
      set_resolve_flags(duel, eff_can_activate_at(duel, t->player, t->zone, index) ? kActivatable : 0);
      if (!zone_flip_by(duel, link, t->player, t->zone, false)) return kBackToDeck;
      evt_show_card_info(duel, t->player, index);
      resolve_wait(duel, link_player(link), 15);
      return kJudge;
    }
    case kJudge:
      if (t && zone_face_up(duel, t->player, t->zone)) {
        const CardWord card = zone_record(duel, t->player, t->zone).card;
        if (!zone_holds_trap(duel, t->player, t->zone) || (link.info & kSetTrapsSpared)) {
          zone_flip_by(duel, link, t->player, t->zone, false);
        } else if (resolve_flags(duel) == kActivatable) {
          evt_show_activation(duel, t->player, card_word_index(card), t->zone);
          chain_queue_effect(duel, make_trigger_word(card_word_index(card), t->zone, SOURCE_CARD, 0, t->player),
                             card_word_handle(card));
        } else {
          zone_destroy_one(duel, link, t->player, t->zone);
        }
      }
      return kBackToDeck;
    case kBackToDeck:
      send_self_to_deck(duel, link);
      return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

// ---- destroy, then something more -----------------------------------------------------------

// The player may set a spell or trap from the hand: a zone is free and the
// hand holds one that may be played.
bool may_set_from_hand(const Duel& duel, int player) {
  if (zone_first_free_spell_zone(duel, player) < 0) return false;
  const PlayerBlock& pb = duel.rec.player(player);
  for (int i = 0; i < pb.hand_count; ++i) {
    const u16 index = card_word_index(pb.hand[static_cast<std::size_t>(i)]);
    if (!duel.facts().is_monster(index) && !card_play_blocked(duel, index)) return true;
  }
  return false;
}

// Destroys its target, then the player may set a spell or trap from the
// hand (the CPU declines).
u16 destroy_then_set_from_hand(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (const auto t = valid_target(duel, link, 0)) zone_destroy_one(duel, link, t->player, t->zone);
      return kResolveStep2;
    case kResolveStep2:
      if (!may_set_from_hand(duel, p)) return kResolveDone;
      resolve_ask_yes_no(duel, link, kSetFromHand, false);
      return kResolveStep3;
    case kResolveStep3:
      if (!resolve_answered_yes(duel)) return kResolveDone;
      req_pick_hand_card(duel, p, link_card_index(link));
      return kResolveStep4;
    case kResolveStep4: {
      const int at = request_answer(duel);
      const u16 index = resolve_hand_card(duel, p, at);
      if (index != 0 && !duel.facts().is_monster(index) && !card_play_blocked(duel, index) && may_set_from_hand(duel, p))
        loc_play_spell_from_hand(duel, p, at, 0);
      return kResolveAfterEvents;
    }
    default: return kResolveDone;
  }
}

// P declares two attributes, the opponent chooses one of them, and every
// face-up monster of that attribute is destroyed.
u16 destroy_declared_attribute(Duel& duel, ChainLink& link, ChainLink*) {
  constexpr u8 kEveryAttribute = 0xFF;
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const int o = link_opponent(link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      req_declare_attributes(duel, p, 2, kEveryAttribute);
      return kResolveStep2;
    case kResolveStep2: {
      const u16 declared = request_answer(duel);
      if (declared == 0) return kResolveDone;
      req_declare_attributes(duel, o, 1, static_cast<u8>(declared));
      return kResolveStep3;
    }
    case kResolveStep3: {
      const u16 chosen = request_answer(duel) & 0x3F;
      if (chosen == 0) return kResolveDone;
      const int attribute = std::countr_zero(chosen) + 1;
      set_resolve_flags(duel, attribute);
      if (!resolve_cpu(duel, p)) {
        std::string text;
        duel_text_format_s(duel.cards(), text, TextId{kWasChosen},
                           duel.cards().dlg_text(static_cast<u32>(TEXT_ATTRIBUTE_NAME_BASE + attribute)));
        duel_ask(duel, text, DLG_OK);
      }
      return kResolveStep4;
    }
    case kResolveStep4: {
      const int attribute = resolve_flags(duel);
      zone_destroy_mask(duel, link, scan_monsters({o, p}, [&](int player, int zone) {
                          return zone_is_face_up(duel, player, zone) && zone_get_attribute(duel, player, zone) == attribute;
                        }));
      return kResolveDone;
    }
    default: return kResolveDone;
  }
}

// ---- a coin, and a summon that may follow ----------------------------------------------------

// A text with two card names for its two "%s".
std::string text_with_two_names(const Duel& duel, u32 text_id, CardNumber first_number, CardNumber second_number) {
  std::string once;
  std::string twice;
  duel_text_format_s(duel.cards(), once, TextId{text_id}, duel.cards().card_name(duel.facts().number_to_index(first_number)));
  duel_text_format_s(duel.cards(), twice, once, duel.cards().card_name(duel.facts().number_to_index(second_number)));
  return twice;
}

// A coin call. Right: the opponent's monsters are destroyed, and with a
// face-up card::kEffectlessComboBrute on P's field a human may tribute it to
// special summon card::kEffectOnlySummon from the hand or the deck and then
// take a spell from the deck. Wrong: P's monsters are destroyed and P takes
// half their ATK as damage.
u16 coin_destroy_then_summon(Duel& duel, ChainLink& link, ChainLink*) {
  constexpr std::array<CardNumber, 3> kComboBrutePrintings{card::kEffectlessComboBrute, card::kEffectlessComboBruteTwin,
                                               card::kEffectlessComboBruteReprint};
  enum : u16 {
    kToss = kResolveStep2,
    kAsk = kResolveStep3,
    kAnswered = kResolveStep4,
    kPickTribute = kResolveStep5,
    kPickSummoned = kResolveStep6,
    kSummonPicked = kResolveStep7,
    kSpells = kResolveStep8,
    kPickSpell = kResolveStep9,
    kTakeSpell = kResolveStep10,
    kEnd = kResolveAfterEvents,
  };
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const int o = link_opponent(link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (link_from_zone(link)) resolve_clear_use_flag(duel, link);
      resolve_coin_call(duel, link);
      return kToss;
    case kToss: {
      if (!resolve_coin_toss(duel, link)) {
        int total = 0;
        for (int zone = 0; zone < kMonsterZoneCount; ++zone)
          if (zone_occupied(duel, p, zone)) total += zone_get_atk(duel, p, zone);
        zone_destroy_mask(duel, link, monster_zones_mask(p));
        duel_damage_lp(duel, p, duel_half_down(total));
        return kEnd;
      }
      zone_destroy_mask(duel, link, monster_zones_mask(o));
      const bool brute_up = std::ranges::any_of(kComboBrutePrintings, [&](CardNumber n) { return zone_count_active_number(duel, p, n) > 0; });
      const bool may_summon = resolve_may_special_summon(duel, p) &&
                              resolve_candidates(duel, p, card::kCoinTossBoardWipe) > 0 &&
                              duel_count_active_number(duel, card::kTributeLock) == 0 && brute_up;
      return may_summon ? kAsk : kEnd;
    }
    case kAsk:
      if (resolve_cpu(duel, p)) {
        duel.rec.ui_answer = 0;
      } else {
        duel_ask(duel,
                 text_with_two_names(duel, kTributeToSummon, card::kEffectlessComboBrute, card::kEffectOnlySummon),
                 DLG_YES_NO);
      }
      return kAnswered;
    case kAnswered:
      if (!resolve_answered_yes(duel)) return kEnd;
      eff_ask_named(duel, kPickTributeFor, card::kEffectlessComboBrute, DLG_OK);
      return kPickTribute;
    case kPickTribute: {
      const u16 brute_index = duel.facts().number_to_index(card::kEffectlessComboBrute);
      int player = 0;
      int zone = 0;
      const int r = eff_pointer_step(
          duel, link, mask::kAnyMonster,
          [&](int pl, int z) {
            return zone_can_tribute(duel, p, pl, z) && (pl == p || zone_face_up(duel, pl, z)) &&
                   card_same_name(duel, zone_card_index(duel, pl, z), brute_index);
          },
          &player, &zone, false);
      if (r < 0) return kAnswered;
      if (r == 0) return kPickTribute;
      zone_tribute_one(duel, player, zone);
      return kPickSummoned;
    }
    case kPickSummoned: open_card_choice(duel, p, kChoiceOnePick, card::kCoinTossBoardWipe, 0); return kSummonPicked;
    case kSummonPicked: {
      const CardWord card = resolve_picked(duel);
      if (card_word_index(card) == 0) return kSpells;
      if (resolve_picked_from_deck(duel)) {
        summon_start_special(duel, p, card, true, 1, LOC_DECK, p);
      } else if (const int at = hand_find_card(duel, p, card); at >= 0) {
        summon_start_special(duel, p, card, true, 1, LOC_HAND, at);
      }
      return kSpells;
    }
    case kSpells:
      if (resolve_candidates(duel, p, card::kEffectOnlySummon) == 0) return kEnd;
      resolve_tell(duel, p, kPickSpellFromDeck);
      return kPickSpell;
    case kPickSpell: open_card_choice(duel, p, kChoiceOnePick, card::kEffectOnlySummon, 0); return kTakeSpell;
    case kTakeSpell: {
      const CardWord card = resolve_picked(duel);
      if (card_word_index(card) != 0) resolve_search_to_hand(duel, p, card_word_number(duel, card));
      resolve_shuffle_deck(duel, p);
      return kEnd;
    }
    default: return kResolveDone;
  }
}

constexpr auto kOneTargetSlots =
    row_slots<kOneTargets.size()>(kOneTargets, [](auto i) { return &one_target<decltype(i)::value>; });
constexpr auto kZoneSetSlots = row_slots<kZoneSets.size()>(kZoneSets, [](auto i) { return &zone_set<decltype(i)::value>; });
constexpr auto kSeveralSlots =
    row_slots<kSeveralTargets.size()>(kSeveralTargets, [](auto i) { return &several_targets<decltype(i)::value>; });
constexpr auto kTriggerMonsterSlots = row_slots<kTriggerMonsterRows.size()>(
    kTriggerMonsterRows, [](auto i) { return &destroy_trigger_monster<decltype(i)::value>; });

constexpr auto kOtherSlots = std::to_array<ResolveSlot>({
    {card::kCoinTossBoardWipe, &coin_destroy_then_summon},
    {card::kFlipBreaksKnightOath, &destroy_type_lock},
    {card::kFlipTrapHunterReptile, &destroy_traps},
    {card::kFlipTrapHunterBrute, &destroy_traps},
    {card::kFlipDestroysNonTrap, &destroy_all_but_traps},
    {card::kDestroyAllSerpents, &destroy_filtered<false>},
    {card::kDestroyEquippedMonsters, &destroy_filtered<false>},
    {card::kDestroyAllUndead, &destroy_filtered<false>},
    {card::kPurgeFoeStrongMonsters, &strip_strong_monsters},
    {card::kDestroyAllPyres, &destroy_filtered<false>},
    {card::kDestroyAllSeraphs, &destroy_filtered<false>},
    {card::kDestroyAllMachines, &destroy_filtered<false>},
    {card::kFlipUpDestroyDef2000, &flip_then_destroy_weak},
    {card::kDestroyFoeStrongestAtk, &destroy_extreme_atk<true>},
    {card::kThreeCoinsDestroy, &three_coins},
    {card::kDestroyBothLoseAtk, &destroy_and_burn},
    {card::kDestroyLowestAtkFoe, &destroy_extreme_atk<false>},
    {card::kDestroySpellZoneNonTrap, &destroy_all_but_traps},
    {card::kRevivalLock, &send_linked_monsters},
    {card::kDestroyAllFaceUpStorm, &destroy_filtered<false>},
    {card::kDestroyAllFaceUpBeast, &destroy_filtered<false>},
    {card::kEachPlayerTributes, &opponent_tributes_one},
    {card::kDestroyThenSetFromHand, &destroy_then_set_from_hand},
    {card::kDestroyChosenAttribute, &destroy_declared_attribute},
    {card::kSweepLowerDefFoes, &destroy_by_target_atk},
    {card::kControlTether, &self_to_deck},
    {card::kClearFieldsDrain500, &both_field_zones},
    {card::kFlipDestroysSetEffect, &look_then_destroy_effect_monster},
    {card::kFlipDestroysLevelFour, &destroy_level_four},
    {card::kDestroySkipDraw, &destroy_and_mark},
    {card::kNoSpecialSummons, &destroy_filtered<true>},
    {card::kSummonBanFusion, &own_other_monsters},
    {card::kBanishCountDestroys, &destroy_monster_of_cost_level},
    {card::kProbesSetCard, &look_at_set_card_then_return},
});

constexpr auto kSlots = join_slots(kOneTargetSlots, kZoneSetSlots, kSeveralSlots, kTriggerMonsterSlots, kOtherSlots);

}  // namespace

std::span<const SlotCallback<ResolveFn>> destruction_resolve_slots() { return kSlots; }

}  // namespace effects
