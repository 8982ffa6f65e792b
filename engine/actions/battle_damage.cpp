// The damage calculation of a battle: the values both monsters fight with,
// who is destroyed, who takes how much, and the dealing of that damage.
#include <algorithm>
#include <array>

#include "engine/actions/battle.h"
#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/triggers.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/state/card_stats.h"
#include "engine/state/link_rules.h"
#include "engine/state/zone_links.h"

namespace engine {

namespace {

using namespace battle_side;

// The cards the damage calculation tests.
// The values of the battle:
// Who is destroyed and who takes the damage:
// the same for their bearer; from the opponent, reflected
constexpr std::array<CardNumber, 2> kPiercingEquips = {card::kEquipGrantsPiercing, card::kSpriteOnlyEquip300};
// with a monster attached it survives, like card::kHoldsAttachedFoe
constexpr CardNumber kFusedFoeHolder = card::kAbsorbsFoeMonster;
// The dealing of battle damage:
// act when they deal battle damage
constexpr std::array<CardNumber, 5> kActOnBattleDamage = {card::kHitMakesFoeDiscard, card::kHitDrawsCard,
                                                   card::kHitMakesFoeDraw2, card::kStacksHowlerOnTop,
                                                   card::kGraveyardShield};

using namespace battle_rule;


// The signed working copy of one monster's values. The rules change stats, which may fall below
// zero, while side refers straight into the battle record and gets the clamped result at the end
// of battle_calc_stats.
struct Battler {
  int player;
  int zone;
  BattleSide& side;
  CardStats stats;
};

// The monster of the battle on the player's side: the attacker's or the
// defender's.
int battler_zone(const BattleRecord& b, int player) {
  return player == b.attacker_player() ? b.attacker_zone() : b.defender_zone();
}

bool sealed(const Duel& duel, const BattleSide& s) {
  return card_name_is_sealed(duel, s.card, battle_side_handle(s));
}
CardNumber number_of(const Duel& duel, const BattleSide& s) { return s.card == 0 ? kNoCard : card_number_of(duel, s.card); }
// A side without a card, as the defender of a direct attack has, matches no number; a sealed
// monster keeps its number but loses its rule here.
bool unsealed_is(const Duel& duel, const BattleSide& s, CardNumber number) {
  return s.card != 0 && number_of(duel, s) == number && !sealed(duel, s);
}

// The active links of card::kHalvesAttackerAtk on the monster, none on a protected one.
int halvings(const Duel& duel, const Battler& m) {
  if (zone_monster_is_protected(duel, m.player, m.zone)) return 0;
  return zone_count_active_links_from_number(duel, m.player, m.zone, card::kHalvesAttackerAtk);
}
// Halves one step per link, so a bonus of 1000 under two links goes to 500 and then 250; with no
// link it comes back whole.
int halved(int bonus, int times) {
  for (int i = 0; i < times; ++i) bonus = duel_half_up(bonus);
  return bonus;
}

// Shows each active equip card of this number attached to the monster.
void show_equips(Duel& duel, const Battler& m, CardNumber number) {
  const ZoneRecord& z = zone_record(duel, m.player, m.zone);
  for (int i = 0; i < z.link_count; ++i) {
    const u16 value = z.link_value[i];
    if (link_kind(z.link_info[i]) != LINK_EQUIP || zone_ref_zone(value) > kFieldZone) continue;
    const int p = zone_ref_player(value);
    const int zone = zone_ref_zone(value);
    if (zone_card_number(duel, p, zone) != number || !equip_link_applies(duel, m.player, m.zone, value, true)) continue;
    evt_show_activation(duel, p, zone_card_index(duel, p, zone), zone);
  }
}

void show_battler(Duel& duel, const Battler& m) { evt_show_activation(duel, m.player, m.side.card, m.zone); }

// The card rules that change the values of a battle.
void apply_stat_rules(Duel& duel, Battler& a, Battler& d, bool show) {
  // The sign goes on after the halving, so with the flag set a bonus of 1000 halved once lowers
  // the value by 500.
  const int sign = (duel.rec.state.duel_flags & duel_flag::kBonusesSubtracted) ? -1 : 1;
  const int ka = halvings(duel, a);
  const int kd = halvings(duel, d);
  if (unsealed_is(duel, a.side, card::kGaleHunter) && d.stats.attribute == monster_attribute::kGale) {
    a.stats.atk += sign * halved(kGaleHunterAtk, ka);
    if (show) show_battler(duel, a);
  }
  if (unsealed_is(duel, a.side, card::kSerpentBane) && d.stats.type == monster_type::kSerpent) {
    a.stats.atk += sign * halved(kSerpentBaneBonus, ka);
    a.stats.def += sign * halved(kSerpentBaneBonus, ka);
    if (show) show_battler(duel, a);
  }
  // This halving cuts the stat itself and is no bonus: neither the sign nor the halving links of
  // the monster change it.
  if (unsealed_is(duel, d.side, card::kHalvedDefVsRadiant) && a.stats.attribute == monster_attribute::kRadiant) {
    d.stats.def = duel_half_up(d.stats.def);
    if (show) show_battler(duel, d);
  }
  if (unsealed_is(duel, d.side, card::kSerpentBane) && a.stats.type == monster_type::kSerpent) {
    d.stats.atk += sign * halved(kSerpentBaneBonus, kd);
    d.stats.def += sign * halved(kSerpentBaneBonus, kd);
    if (show) show_battler(duel, d);
  }
  // Runs after the defender's own bonuses, because it reads his ATK as it stands by then: 1500
  // raised by 2000 to 3500 gives 1750 per equip, and two equips add 3500 before the attacker's
  // halvings.
  const int equips = zone_count_active_links_from_number(duel, a.player, a.zone, card::kHalfFoeAtkEquip);
  if (equips > 0) {
    a.stats.atk += sign * halved(equips * duel_half_up(d.stats.atk), ka);
    if (show) show_equips(duel, a, card::kHalfFoeAtkEquip);
  }
}

bool carries_kind5(const Duel& duel, const BattleSide& s) {
  return zone_find_link_kind5(duel, battle_side_player(s), battle_side_zone(s)) != 0;
}

// card::kHoldsAttachedFoe and kFusedFoeHolder carrying a partner survive and keep a
// mark of it.
void partnered_survival(Duel& duel, BattleSide& s, bool show) {
  if (!(s.flags & kDestroyed) || !carries_kind5(duel, s)) return;
  if (!unsealed_is(duel, s, card::kHoldsAttachedFoe) && !unsealed_is(duel, s, kFusedFoeHolder)) return;
  s.flags &= ~kDestroyed;
  if (show) {
    zone_add_link(duel, battle_side_player(s), card_index_of(duel, card::kHoldsAttachedFoe),
                  make_zone_ref(battle_side_player(s), battle_side_zone(s)), make_link_info(LINK_LINGERING));
  }
}

bool battle_phase_of(const Duel& duel, int player) {
  const int phase = (duel.rec.state.turn_word & turn_word::kPhaseMask) >> turn_word::kPhaseShift;
  return duel.rec.turn_player() == (player & 1) && phase == 3;
}

// card::kOwnPhaseSurvivor survives in its own turn's battle phase and takes no damage
// unless it is taken across or reflected.
void own_turn_survival(Duel& duel, BattleSide& s, const BattleSide& opposing, bool attacker, bool show) {
  if (!unsealed_is(duel, s, card::kOwnPhaseSurvivor) || !battle_phase_of(duel, battle_side_player(s))) return;
  s.flags &= ~kDestroyed;
  // Clearing the damage has to come after battle_resolve_damage has set these two flags, as they
  // decide whether the amount stays.
  if (!(s.flags & (kTakenAcross | kReflected))) s.damage = 0;
  if (show && attacker) {
    evt_show_activation(duel, battle_side_player(s), s.card, battle_side_zone(s));
    zone_add_link(duel, battle_side_player(s), s.card, make_zone_ref(battle_side_player(opposing), battle_side_zone(opposing)),
                  make_link_info(LINK_LINGERING_COUNTDOWN));
  }
}

void strong_foe_survival(Duel& duel, BattleSide& s, const BattleSide& opposing) {
  // The test reads the foe's calculated ATK, also when he fights with his DEF, and 1900 exactly is
  // enough. Just the destruction is lifted; the damage stands.
  if (unsealed_is(duel, s, card::kStrongFoeSurvivor) && opposing.atk >= kStrongFoeAtk) s.flags &= ~kDestroyed;
}

// With show: a knight facing one equipped with card::kSerpentEquipAtk700 takes a
// lingering link of that equip.
void mark_facing_doom_equip(Duel& duel, const BattleSide& s, const BattleSide& opposing) {
  if (s.card == 0 || opposing.card == 0) return;
  const int p = battle_side_player(s);
  const int zone = battle_side_zone(s);
  if (zone_is_empty(duel, p, zone) || zone_get_type(duel, p, zone) != monster_type::kKnight) return;
  if (zone_count_active_links_from_number(duel, battle_side_player(opposing), battle_side_zone(opposing),
                                          card::kSerpentEquipAtk700) == 0)
    return;
  zone_add_link(duel, p, card_index_of(duel, card::kSerpentEquipAtk700), make_zone_ref(p, zone),
                make_link_info(LINK_LINGERING));
}

// An active piercing equip on the attacker, from the given side.
bool equip_from_side(const Duel& duel, const BattleSide& a, int side) {
  const int p = battle_side_player(a);
  const int zone = battle_side_zone(a);
  // The side decides the outcome in battle_resolve_damage: an equip from the attacker's own side
  // pierces, one from the opponent's turns the same excess back on the attacker.
  return zone_count_side_links_from_number(duel, p, zone, kPiercingEquips[0], side) > 0 ||
         zone_count_side_links_from_number(duel, p, zone, kPiercingEquips[1], side) > 0;
}

}  // namespace

// Fills both sides in two passes: first who fights where, read from the board, then ATK and DEF.
// The identity has to come first, since the card rules look the monsters up through the side's
// card, handle and zone.
void battle_calc_stats(Duel& duel, bool show) {
  BattleRecord& b = duel.rec.battle;
  const bool direct = b.flags & battle_flag::kDirectAttack;
  for (int p = 0; p < 2; ++p) {
    BattleSide& s = b.sides[p];
    const int zone = battler_zone(b, p);
    const bool is_defender = p != b.attacker_player();
    s = BattleSide{};
    // Bit 0 holds the player and bits 1-3 the zone, so player 1 in zone 2 gives 1 | 4 = 5. It is
    // written before the direct attack is sorted out, so that a player attacked directly has a
    // side with a zone but no card.
    s.flags = static_cast<u16>(p | (zone & 7) << kZoneShift);
    if (direct && is_defender) continue;
    const ZoneRecord& z = zone_record(duel, p, zone);
    s.flags |= static_cast<u16>((record_defence(z) ? kDefence : 0) | card_word_handle(z.card) << kHandleShift);
    s.card = card_word_index(z.card);
  }
  const int ap = b.attacker_player();
  const int dp = opponent_of(ap);
  Battler a{ap, b.attacker_zone(), b.sides[ap], zone_stats(duel, ap, b.attacker_zone())};
  Battler d{dp, b.defender_zone(), b.sides[dp], CardStats{}};
  if (!direct) {
    d.stats = zone_stats(duel, dp, b.defender_zone());
    apply_stat_rules(duel, a, d, show);
  }
  // The stats are signed and the record is not: a value of -250 cast as it is would turn into more
  // than four billion, so it is raised to 0 first.
  for (Battler* m : {&a, &d}) {
    m->side.atk = static_cast<u32>(std::max(m->stats.atk, 0));
    m->side.def = static_cast<u32>(std::max(m->stats.def, 0));
  }
}

// Compares the values battle_calc_stats left in the record, so that must have run. It clears its
// own marks and amounts first and leaves ATK and DEF alone, and can therefore be repeated on the
// same values.
void battle_resolve_damage(Duel& duel, bool show) {
  BattleRecord& b = duel.rec.battle;
  const int ap = b.attacker_player();
  const int dp = opponent_of(ap);
  BattleSide& A = b.sides[ap];
  BattleSide& D = b.sides[dp];
  const bool direct = b.flags & battle_flag::kDirectAttack;
  const u32 f = (b.flags & battle_flag::kAttackerAtkZero) ? 0 : A.atk;
  for (BattleSide* s : {&A, &D}) {
    s->flags &= ~(kDestroyed | kTakenAcross | kReflected);
    s->damage = 0;
  }
  const bool same_player = battle_side_player(A) == battle_side_player(D);
  if (direct) {
    D.damage = f;
  } else {
    const bool defence = D.flags & kDefence;
    const u32 o = defence ? D.def : D.atk;
    // An ATK of 1500 against a DEF of 2000 costs the attacker's side 500 and he stays; against an
    // ATK of 2000 he falls as well.
    if (o > f) {
      A.damage = o - f;
      if (!defence) A.flags |= kDestroyed;
    } else if (f > o && defence) {
      D.flags |= kDestroyed;
      if (unsealed_is(duel, A, card::kPiercer) || equip_from_side(duel, A, ap)) {
        D.damage = f - o;
        if (same_player) D.flags |= kTakenAcross;
      }
      // Not an alternative to the branch above: with such equips from both players the excess hits
      // the defender's side and the attacker's alike.
      if (equip_from_side(duel, A, dp)) {
        A.flags |= kReflected;
        A.damage = f - o;
      }
    } else if (f > o) {
      D.flags |= kDestroyed;
      D.damage = f - o;
    } else if (!defence && f > 0) {
      // Reached with equal values above 0 in attack position. Two monsters of 0 ATK, or an ATK
      // equal to the DEF, leave both standing and deal nothing.
      A.flags |= kDestroyed;
      D.flags |= kDestroyed;
    }
  }
  // The trigger word and the event of duel_battle_damage_lp have 16 bits for the amount.
  for (BattleSide* s : {&A, &D}) s->damage = std::min(s->damage, kMaxBattleDamage);
  if (!same_player) {
    for (BattleSide* s : {&A, &D}) {
      if (player_status(duel, battle_side_player(*s), turn_status::kSafeFromBattle)) {
        s->flags &= ~kDestroyed;
        s->damage = 0;
      }
    }
  }
  if (duel_field_card_is(duel, card::kFieldFiendUpWyrmDown)) {
    for (BattleSide* s : {&A, &D}) {
      const int taker = (s->flags & kTakenAcross) ? opponent_of(battle_side_player(*s)) : battle_side_player(*s);
      if (zone_count_active_number(duel, taker, card::kSanctumNoBattleDamage) > 0) s->damage = 0;
    }
  }
  // From here on the rules look at two monsters, and the defender's side of a direct attack has no
  // card. The rules above cover direct attacks as well.
  if (direct) return;
  if (unsealed_is(duel, A, card::kDestroysUmbralAfterCalc) &&
      zone_get_attribute(duel, dp, battle_side_zone(D)) == monster_attribute::kUmbral && show)
    zone_add_link(duel, dp, A.card, make_zone_ref(dp, battle_side_zone(D)), make_link_info(LINK_LINGERING));
  partnered_survival(duel, A, show);
  own_turn_survival(duel, A, D, true, show);
  strong_foe_survival(duel, A, D);
  partnered_survival(duel, D, show);
  own_turn_survival(duel, D, A, false, show);
  strong_foe_survival(duel, D, A);
  if (show) {
    mark_facing_doom_equip(duel, A, D);
    mark_facing_doom_equip(duel, D, A);
  }
}

// Posts the life point loss first, then queues the cards that act on the hit, and posts the
// general trigger last. An amount of 0 goes the same way, as nothing returns early.
void duel_battle_damage_lp(Duel& duel, int taker, int amount, const BattleSide& opposing, const BattleSide& damaged) {
  amount = std::clamp(amount, 0, static_cast<int>(kMaxBattleDamage));
  taker &= 1;
  int opposing_player = battle_side_player(opposing);
  int opposing_zone = battle_side_zone(opposing);
  int taker_zone = battle_side_zone(damaged);
  if (damaged.flags & kTakenAcross) {
    taker_zone = 5;
  } else if (damaged.flags & kReflected) {
    // Reflected damage counts as dealt by the taker's own monster, so the word names that monster
    // as the source and place 5, as for a direct hit, as the place struck.
    taker_zone = 5;
    opposing_player = battle_side_player(damaged);
    opposing_zone = battle_side_zone(damaged);
  }
  // The word packs amount, dealer, his zone, taker and struck zone from bits 0, 16, 20, 24 and 28.
  // A hit of 1500 by player 0's zone 4 straight on player 1 is 1500 | 4 << 20 | 1 << 24 | 5 << 28.
  const u32 word = static_cast<u32>(amount) | static_cast<u32>(opposing_player & 1) << 16 |
                   static_cast<u32>(opposing_zone & 7) << 20 | static_cast<u32>(taker) << 24 |
                   static_cast<u32>(taker_zone & 7) << 28;
  evt_post(duel, event_code_word(EVT_LP_LOSS, taker), static_cast<u16>(amount), 0, 1);
  // Compares with the opposing monster's own player, not with the source changed above for
  // reflected damage, so reflected damage still lets the opposing cards act.
  if (taker != battle_side_player(opposing)) {
    const int op = battle_side_player(opposing);
    if (opposing.card != 0 && number_in(number_of(duel, opposing), kActOnBattleDamage)) {
      chain_add_triggered(duel, make_trigger_word(opposing.card, battle_side_zone(opposing), TRIGGER_FROM_ZONE,
                                                  TRIG_BATTLE_DAMAGE, op),
                          battle_side_handle(opposing), word);
    }
    const int opponent = opponent_of(taker);
    for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone)
      if (zone_is_active_number(duel, opponent, zone, card::kDiscardOnDamage))
        queue_card_effect(duel, zone_record(duel, opponent, zone).card, zone, TRIGGER_FROM_ZONE, TRIG_BATTLE_DAMAGE,
                          opponent, 0);
  }
  if (number_of(duel, damaged) == card::kHoldsAttachedFoe && !(damaged.flags & (kTakenAcross | kReflected)) &&
      zone_find_link_kind5(duel, taker, battle_side_zone(damaged)) != 0) {
    evt_show_activation(duel, taker, damaged.card, battle_side_zone(damaged));
    duel_damage_lp(duel, opponent_of(taker), amount);
  }
  post_turn_trigger(duel, TRIG_BATTLE_DAMAGE, word);
}

}  // namespace engine
