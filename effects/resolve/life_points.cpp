// The machines whose effect is a change of life points: effect damage, a
// shown loss without trigger and gains.
#include <array>
#include <utility>

#include "effects/resolve/resolve.h"
#include "effects/resolve/resolve_ops.h"
#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/positions.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_rules.h"
#include "engine/state/card_stats.h"
#include "engine/state/flags.h"

namespace effects {

using namespace engine;

namespace {

// Who a one-shot amount goes to.
enum class Who : u8 { Opponent, TargetPlayer, Self };
// How the amount is found: a fixed value, or the value times a count.
enum class Amount : u8 {
  Fixed,
  WorkWord,            // the whole of work word 3
  PerSpellTrapOfWho,   // occupied zones 5-10 of the player
  PerMonsterOfWho,     // occupied monster zones of the player
  PerHandCardOfWho,    // the player's hand count
};

// One row drives a whole resolution: who picks the player, amount and value give the size, and
// gain picks the direction. The player picked is also the one whose cards the Per... kinds count,
// so a row cannot count one side and pay the other.
struct OneShot {
  CardNumber card;
  // True ends in duel_gain_lp and false in duel_damage_lp. A shown loss has no row form, so such a
  // card needs a function of its own.
  bool gain;
  Who who;
  Amount amount;
  // The full amount for Fixed and the price of one counted card for the Per... kinds. WorkWord
  // rows never read it.
  u16 value;
};

// A row's position becomes the template argument of its one_shot instance, so adding a row here is
// enough to get a resolver for that card.
constexpr auto kOneShots = std::to_array<OneShot>({
    {card::kTributeBurnHalfAtk, false, Who::Opponent, Amount::WorkWord, 0},
    {card::kFlipBurnPerFoeSpellTrap, false, Who::Opponent, Amount::PerSpellTrapOfWho, 500},
    {card::kGiveLife200, true, Who::TargetPlayer, Amount::Fixed, 200},
    {card::kGainLife500, true, Who::TargetPlayer, Amount::Fixed, 500},
    {card::kGainLife600, true, Who::TargetPlayer, Amount::Fixed, 600},
    {card::kGainLife800, true, Who::TargetPlayer, Amount::Fixed, 800},
    {card::kGainLife1000, true, Who::TargetPlayer, Amount::Fixed, 1000},
    {card::kBurn200, false, Who::TargetPlayer, Amount::Fixed, 200},
    {card::kBurn500, false, Who::TargetPlayer, Amount::Fixed, 500},
    {card::kBurn600, false, Who::TargetPlayer, Amount::Fixed, 600},
    {card::kBurn800, false, Who::TargetPlayer, Amount::Fixed, 800},
    {card::kFlipPay2000Burn1000, false, Who::Opponent, Amount::Fixed, 1000},
    {card::kTributeBurn500, false, Who::Opponent, Amount::Fixed, 500},
    {card::kBurn1000, false, Who::Opponent, Amount::Fixed, 1000},
    {card::kGainLife400, true, Who::TargetPlayer, Amount::Fixed, 400},
    {card::kBurn300, false, Who::TargetPlayer, Amount::Fixed, 300},
    {card::kBurn500PerFoeMonster, false, Who::Opponent, Amount::PerMonsterOfWho, 500},
    {card::kBurn200PerFoeHandCard, false, Who::TargetPlayer, Amount::PerHandCardOfWho, 200},
    {card::kTwoTributeBurn1200, false, Who::Opponent, Amount::Fixed, 1200},
    {card::kFlipBanishDeckBurn, false, Who::Opponent, Amount::Fixed, 800},
    {card::kFlipBanishHandBurn, false, Who::Opponent, Amount::Fixed, 800},
    {card::kTwoTributeLife1000, true, Who::Self, Amount::Fixed, 1000},
});

// The player chosen by the card's target machine.
int target_player(const ChainLink& link) { return link_work(link, 1) & 1; }

// TargetPlayer reads the link's work word, so it is only meaningful for cards whose activation
// stored a player there. The other two follow from the link alone.
int who_is(const ChainLink& link, Who who) {
  switch (who) {
    case Who::Opponent: return link_opponent(link);
    case Who::TargetPlayer: return target_player(link);
    case Who::Self: return link_player(link);
  }
  // Each enumerator returns inside the switch, so only a value outside the enum gets here.
  return link_player(link);
}

// The count is taken at resolution, not at activation. With three monsters on the opponent's side,
// the kBurn500PerFoeMonster row gives 500 * 3 = 1500; with none it gives 0, and that zero is still
// handed on to change_lp.
int amount_of(const Duel& duel, const ChainLink& link, const OneShot& row, int player) {
  switch (row.amount) {
    case Amount::Fixed: return row.value;
    case Amount::WorkWord: return link_work(link, 1);
    case Amount::PerSpellTrapOfWho: return row.value * zone_count_spell_trap_cards(duel, player, 0, false, true);
    case Amount::PerMonsterOfWho: return row.value * zone_count_monsters(duel, player);
    case Amount::PerHandCardOfWho: return row.value * duel.rec.player(player).hand_count;
  }
  return 0;
}

void change_lp(Duel& duel, int player, int amount, bool gain) {
  if (gain) {
    duel_gain_lp(duel, player, amount);
  } else {
    duel_damage_lp(duel, player, amount);
  }
}

// The row index is a template argument because a slot holds a plain function pointer, which leaves
// no room for carrying a row along. Every instance finishes in a single call.
template <std::size_t I>
u16 one_shot(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const OneShot& row = kOneShots[I];
  const int player = who_is(link, row.who);
  change_lp(duel, player, amount_of(duel, link, row, player), row.gain);
  return kResolveDone;
}

u16 damage_both(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  // Two separate damage calls, the opponent's before the player's own.
  duel_damage_lp(duel, link_opponent(link), 1000);
  duel_damage_lp(duel, link_player(link), 500);
  return kResolveDone;
}

u16 both_gain(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  duel_gain_lp(duel, link_player(link), 1000);
  duel_gain_lp(duel, link_opponent(link), 1000);
  return kResolveDone;
}

// One card with two outcomes, chosen by where the link's source was: off the field its player
// loses 5000, otherwise he gains 3000.
u16 gain_or_loss_by_source(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  if (link_source_kind(link) == SOURCE_OFF_FIELD) {
    // This is deliberately a different call from duel_damage_lp, since the loss is not effect
    // damage.
    duel_lose_lp_shown(duel, link_player(link), 5000);
  } else {
    duel_gain_lp(duel, link_player(link), 3000);
  }
  return kResolveDone;
}

u16 gain_per_monster(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  // Both sides count, whoever activated the card: two monsters here and three there give 5 * 300 =
  // 1500.
  const int n = zone_count_monsters(duel, 1) + zone_count_monsters(duel, 0);
  if (n > 0) duel_gain_lp(duel, link_player(link), n * 300);
  return kResolveDone;
}

u16 gain_trigger_value(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  // Only the low 16 bits of the data carry the amount; whatever sits above is masked off. Data of
  // 0x00010320 gives 0x0320, a gain of 800.
  duel_gain_lp(duel, link_player(link), static_cast<int>(link.data & 0xFFFF));
  return kResolveDone;
}

u16 damage_in_place(Duel& duel, ChainLink& link, ChainLink*) {
  // Three conditions must hold at resolution: the link is not negated, link_in_place still accepts
  // it, and work word 1 is not zero. The word only switches the damage on; its size does not
  // change the 500.
  if (link_negated(link) || !link_in_place(duel, link) || link_work(link, 1) == 0) return kResolveDone;
  duel_damage_lp(duel, link_opponent(link), 500);
  return kResolveDone;
}

// A first amount, then a further separate one for every copy of the card in
// P's graveyard (counted again before each).
template <bool Gain, int First, int PerCopy>
u16 with_grave_copies(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  // Only the receiver depends on Gain. The graveyard searched below is the link player's in both
  // versions.
  const int player = Gain ? link_player(link) : link_opponent(link);
  change_lp(duel, player, First, Gain);
  const CardNumber number = eff_link_number(duel, link);
  // Each copy is its own life point change, not part of one sum. With two copies in the graveyard,
  // the 700/300 version deals 700, 300 and 300. As the count is read again on each pass, a copy
  // that leaves in between shortens the loop.
  for (int done = 0; done < grave_count_number(duel, link_player(link), number); ++done)
    change_lp(duel, player, PerCopy, Gain);
  return kResolveDone;
}

u16 standby_sacrifice(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  // The effect applies only in the standby phase of its own player's turn. At any other time the
  // use flag is cleared before leaving, and nothing is destroyed.
  if (duel.rec.turn_player() != p || turn_word_phase(duel.rec.state.turn_word) != PHASE_STANDBY) {
    resolve_clear_use_flag(duel, link);
    return kResolveDone;
  }
  // The ATK must be added up before the destruction below, because the zones can no longer be read
  // for it afterwards. Monsters of 1500 and 1200 put 2700 into duel_half_up.
  int sum = 0;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (zone_occupied(duel, p, zone)) sum += zone_get_atk(duel, p, zone);
  zone_destroy_mask(duel, link, monster_zones_mask(p));
  duel_damage_lp(duel, link_opponent(link), duel_half_up(sum));
  return kResolveDone;
}

// Works in two calls: the first flips the monsters and returns kResolveStep2, the second counts
// and deals the damage. Counting in the first call would mix both jobs before the flips have had
// their turn to play out.
u16 flip_all_then_damage(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  if (resolve_step(duel) == kResolveStart) {
    // The opponent's zones go first. Only occupied, face-down defence monsters are flipped; the
    // rest stay as they are.
    for (int player : {link_opponent(link), link_player(link)})
      for (int zone = 0; zone < kMonsterZoneCount; ++zone)
        if (zone_occupied(duel, player, zone) && !zone_face_up(duel, player, zone) &&
            zone_in_defence(duel, player, zone))
          zone_flip_by(duel, link, player, zone, false);
    return kResolveStep2;
  }
  // Counts afresh over both sides, so monsters that were face-up before the flips count too. Three
  // face-up effect monsters make 1500 damage, and with none no damage call is made.
  int n = 0;
  for (int player = 0; player < 2; ++player)
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (zone_is_face_up(duel, player, zone) && card_is_effect_monster(duel, zone_card_index(duel, player, zone)))
        ++n;
  if (n > 0) duel_damage_lp(duel, link_opponent(link), n * 500);
  return kResolveDone;
}

// The lambda reads the index from the type of i, not its value, since a template argument must be
// known at compile time.
constexpr auto kOneShotSlots = row_slots<kOneShots.size()>(kOneShots, [](auto i) { return &one_shot<decltype(i)::value>; });

// Cards whose effect does not fit a OneShot row: two amounts, a condition, several steps, or a
// value taken from the trigger.
constexpr auto kOtherSlots = std::to_array<ResolveSlot>({
    {card::kBurn1000SelfBurn500, &damage_both},
    {card::kFlipLife3000Debt5000, &gain_or_loss_by_source},
    {card::kSelfWipeBurnsHalfAtk, &standby_sacrifice},
    {card::kGain300PerMonster, &gain_per_monster},
    {card::kGain1000OnDamage, &with_grave_copies<true, 1000, 500>},
    {card::kFlipAllBurn500PerEffect, &flip_all_then_damage},
    {card::kGainDirectDamage, &gain_trigger_value},
    {card::kDamageReprisal700, &with_grave_copies<false, 700, 300>},
    {card::kBothGainLife1000, &both_gain},
    {card::kDiscardSpellBurn500, &damage_in_place},
});

constexpr auto kSlots = join_slots(kOneShotSlots, kOtherSlots);

}  // namespace

// The span points into kSlots, which has static storage, so it stays valid for callers after the
// return.
std::span<const SlotCallback<ResolveFn>> life_point_resolve_slots() { return kSlots; }

}  // namespace effects
