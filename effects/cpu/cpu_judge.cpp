/*
 * Judges the board for the CPU player: how strong each side looks, which position suits a monster,
 * which monster to tribute and which cards to keep in hand. It all rests on one reading of
 * strength, in which the viewer's own monsters count at their real stats even when face down and
 * the opponent's face-down ones by a guess. That reading feeds the maxima, sums and balance, and
 * these feed the choices of position, tribute and holding back. The tribute pickers return a zone
 * ref (side and zone together), while the strongest-monster picker returns a plain zone; -1 means
 * none in both. The one direct write to the board is a card turned face up for a moment and put
 * back before the return.
 */
#include "effects/cpu/cpu_judge.h"

#include <algorithm>
#include <climits>

#include "engine/actions/board_reads.h"
#include "engine/actions/summon.h"
#include "engine/cards/card_names.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_rules.h"
#include "engine/state/link_rules.h"
#include "engine/state/zone_links.h"
#include "engine/state/zone_memo.h"

namespace effects {

using namespace engine;

namespace {

bool occupied(const Duel& duel, int player, int zone) { return !zone_is_empty(duel, player, zone); }
bool in_force_on(const Duel& duel, int player, CardNumber number) {
  return zone_count_active_number(duel, player, number) > 0;
}
bool has_in_hand_or_grave(const Duel& duel, int player, CardNumber number) {
  return hand_count_number(duel, player, number) > 0 || grave_count_number(duel, player, number) > 0;
}

}  // namespace

bool cpu_may_normal_summon(const Duel& duel, int player) {
  return !player_status(duel, player, turn_status::kNormalSummonUsed) && duel_normal_summon_allowed(duel, player);
}

// ---- strength as seen ------------------------------------------------------

CardStats cpu_stats_as_owner(Duel& duel, int player, int zone) {
  // A reference to the live record, so the change of state further down is seen by the stats
  // calculation.
  ZoneRecord& z = zone_record(duel, player, zone);
  if (z.state & zone_state::kFaceUp) return zone_stats(duel, player, zone);
  // Worked out on the board with the card turned up for a moment: nothing
  // of it is kept.
  const ZoneMemoPause pause(duel);
  // The memo pause must begin before the flag is set and last until the state is back. As a scope
  // object it ends at the return, after the restore. Put no early return between the two writes to
  // z.state, or the card stays face up.
  const u16 state = z.state;
  z.state |= zone_state::kFaceUp;
  const CardStats stats = zone_stats(duel, player, zone);
  z.state = state;
  return stats;
}

CardStats cpu_stats_as_opponent(const Duel& duel, int player, int zone) {
  if (zone_face_up(duel, player, zone)) return zone_stats(duel, player, zone);
  // A face-down card is rated by its level alone: level 4 or lower counts as 1000/1000, anything
  // higher as 1900/1900. A level 4 monster with 1800 ATK is thus seen as 1000 until it is turned
  // up.
  const int guess = card_printed(duel, zone_card_index(duel, player, zone)).level <= 4 ? 1000 : 1900;
  return CardStats{0, 0, 0, guess, guess};
}

// Sides are compared by their low bit. The same zone can give two answers: its real stats to its
// owner, the level guess to the other side.
CardStats cpu_seen_stats(Duel& duel, int viewer, int owner, int zone) {
  return (viewer & 1) == (owner & 1) ? cpu_stats_as_owner(duel, owner, zone) : cpu_stats_as_opponent(duel, owner, zone);
}

// Returns -1 when no monster may attack, which is below any real ATK, so even a monster with 0 ATK
// passes a test of "at least as strong". Face-down monsters enter with the guessed value whichever
// side is asked about.
int cpu_max_attacker_atk(Duel& duel, int player, int excluded_zone) {
  const QuietHints quiet(duel);
  int best = -1;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (zone == excluded_zone || !occupied(duel, player, zone) || !zone_attack_allowed(duel, player, zone, true))
      continue;
    best = std::max(best, cpu_stats_as_opponent(duel, player, zone).atk);
  }
  return best;
}

// The two maxima are taken separately and may come from different monsters: 2000/500 beside
// 800/1900 gives 2000 and 1900. With face_up_only off, face-down cards are read at their real
// stats, so a caller asking about the opponent has to pass true to leave hidden cards out.
SideMax cpu_side_max_stats(Duel& duel, int player, bool face_up_only) {
  SideMax max;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (!occupied(duel, player, zone)) continue;
    const bool up = zone_face_up(duel, player, zone);
    if (!up && face_up_only) continue;
    const CardStats stats = up ? zone_stats(duel, player, zone) : cpu_stats_as_owner(duel, player, zone);
    max.atk = std::max(max.atk, stats.atk);
    max.def = std::max(max.def, stats.def);
  }
  return max;
}

namespace {

// The larger of the values asked for, never below 0. A 1200/2000 monster is worth 1200 by ATK
// alone and 2000 by both.
int monster_value(const CardStats& stats, bool by_atk, bool by_def) {
  int value = by_atk ? std::max(stats.atk, 0) : 0;
  if (by_def && stats.def > value) value = stats.def;
  return value;
}

}  // namespace

int cpu_pick_strongest_monster(Duel& duel, int viewer, int owner, int excluded_zone, bool by_atk, bool by_def) {
  int best_zone = -1;
  // Starting below 0 lets a monster worth 0 still be picked. The strict comparison further down
  // leaves a tie with the lowest zone.
  int best = -1;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (zone == excluded_zone || !occupied(duel, owner, zone)) continue;
    const int value = monster_value(cpu_seen_stats(duel, viewer, owner, zone), by_atk, by_def);
    if (value > best) {
      best = value;
      best_zone = zone;
    }
  }
  return best_zone;
}

// Uses the same pick and the same reading as cpu_pick_strongest_monster, so both agree on the
// monster. -1 tells an empty side from one whose best monster is worth 0.
int cpu_max_monster_value(Duel& duel, int viewer, int owner, int excluded_zone, bool by_atk, bool by_def) {
  const int zone = cpu_pick_strongest_monster(duel, viewer, owner, excluded_zone, by_atk, by_def);
  return zone < 0 ? -1 : monster_value(cpu_seen_stats(duel, viewer, owner, zone), by_atk, by_def);
}

// Counts every monster on the side, whether or not it may attack; the opponent's face-down ones
// add 1000 or 1900 each.
int cpu_sum_atk(Duel& duel, int viewer, int owner) {
  int sum = 0;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (occupied(duel, owner, zone)) sum += cpu_seen_stats(duel, viewer, owner, zone).atk;
  return sum;
}

// A side is ahead when its best ATK beats both the best ATK and the best DEF across the table.
// With 1800/1000 against 1500/2000 neither side manages that, so the result is 0. The player's
// face-down monsters count, the opponent's do not. The callers below test only the sign.
int cpu_board_balance(Duel& duel, int player) {
  const SideMax own = cpu_side_max_stats(duel, player, false);
  const SideMax seen = cpu_side_max_stats(duel, opponent_of(player), true);
  if (own.atk > seen.atk && own.atk > seen.def) return 2;
  if (seen.atk > own.atk && seen.atk > own.def) return -2;
  return 0;
}

// True when the opponent's lead in summed ATK would use up the life points: 5000 against 2000 with
// 3000 left is already danger, since equality counts.
bool cpu_in_danger(Duel& duel, int player) {
  return cpu_sum_atk(duel, player, opponent_of(player)) - cpu_sum_atk(duel, player, player) >=
         duel.rec.player(player).life_points;
}

// ---- positions ---------------------------------------------------------------

int cpu_judge_position(Duel& duel, int player, int atk, int def) {
  // The judgement only looks: each monster's stats and attack are worked out once.
  const ZoneMemoScope memo(duel);
  // The answer is 0 for attack, 1 for defence and -1 when the numbers do not settle it. The tests
  // run from the most pressing to the weakest, so their order is part of the judgement.
  const int opponent = opponent_of(player);
  // d is the strongest attack the opponent can make, or -1 for none; e and f are the best ATK and
  // DEF already on the player's side. When a monster on the board is judged, it is itself included
  // in e and f.
  const int d = cpu_max_attacker_atk(duel, opponent, kNoZone);
  const int e = cpu_max_monster_value(duel, player, player, kNoZone, true, false);
  const int f = cpu_max_monster_value(duel, player, player, kNoZone, false, true);
  // The opponent has no monsters and the ATK already on the board covers their life points: attack
  // with anything that has ATK.
  if (zone_count_monsters(duel, opponent) == 0 &&
      cpu_sum_atk(duel, player, player) >= duel.rec.player(opponent).life_points)
    return atk > 0 ? 0 : 1;
  if (atk == 0) return 1;
  // Comes after the test for 0 ATK, so such a monster still defends while this card is in force.
  if (in_force_on(duel, player, card::kCoinZeroesAttacker)) return 0;
  // Too far behind to stand in attack whatever the DEF: 1500 against 2500 defends.
  if (d - atk >= 1000) return 1;
  // For a monster better in defence, attacking needs at least 1700 ATK that matches d. Failing
  // that, it defends if its DEF is above 1500 and no lower than anything on its side. A 1600/2000
  // monster facing 1500, beside an 1800/1200 one, misses the first test and defends by the second.
  if (atk < def) {
    if (atk >= d && atk >= 1700) return 0;
    if (def >= std::max(e, f) && def > 1500) return 1;
    if (zone_count_monsters_filtered(duel, opponent, true, false) > 0 && atk >= d) return 0;
  } else {
    if (atk >= d) return 0;
    // A gap of up to 300 is accepted only with more than 300 life points, so the gap is always
    // smaller than what is left.
    if (d - atk <= 300 && duel.rec.player(player).life_points > 300) return 0;
  }
  // What remains defends when more than 300 short: 1500 against 1900 gives 1. With 1500 against
  // 1700 and 200 life points, the test above fails and so does this one, which leaves -1.
  return atk + 300 < d ? 1 : -1;
}

namespace {

// The monsters that turn an attack on them while face down.
constexpr std::array<CardNumber, 3> kTurnsAttackFaceDown = {card::kEquipsAttackerThenDestroys,
                                                     card::kEquipsAttackerGainsHalfAtk, card::kFlipTurnsAttackOnAlly};
// Monsters summoned face up in attack position whatever the board: their
// effects act on their summon or while they stand face up.
constexpr CardNumber kSummonedFaceUp[] = {
    card::kCoinTossBoardWipe,       card::kLoweredDestroysFoe,  card::kSummonDestroysKnight,
    card::kTributeBurn500,          card::kHoldsAttachedFoe,    card::kSummonSearchRitualMonster,
    card::kSummonSearchRitualSpell, card::kSummonFetchesRam,    card::kCopiesFoePrintedStats,
    card::kWeakensItsDestroyer,     card::kSummonShackle,       card::kAbsorbsFoeMonster,
    card::kLifeGainBurn500,         card::kTributeNegatesSpell,
};

// Both position and hold-back rules tie these two monsters to the field card
// kFieldFiendUpWyrmDown.
bool sanctum_ward(CardNumber number) { return number == card::kSanctumUnattackable || number == card::kSanctumSpellProof; }

}  // namespace

bool cpu_prefers_face_down(const Duel& duel, u16 card_index) {
  // Beside the flip effects: the monsters that turn an attack while face
  // down, and those a normal summon face up destroys.
  const CardNumber number = card_number_of(duel, card_index);
  return card_has_flip_effect(duel, card_index, 0) || number_in(number, kTurnsAttackFaceDown) ||
         engine::summon_card::destroyed_when_normal_summoned(number);
}

// Returns 0 to summon in attack or 1 to set. The rules for single cards come first, then the
// stats; the caller's fallback is used only when cpu_judge_position has no opinion.
int cpu_choose_summon_position(Duel& duel, int player, u16 card_index, bool forced, int fallback) {
  // When the position is forced, or sets come face up anyway, the wish to lie face down has no
  // point, so only the stats decide.
  const bool locked = forced || number_in_force(duel, card::kFaceUpSets);
  const CardNumber number = card_number_of(duel, card_index);
  if (!locked) {
    // Tested before the face-down preference, so a card that fits both is summoned face up.
    if (number_in(number, kSummonedFaceUp)) return 0;
    if (sanctum_ward(number)) {
      if (duel_field_card_is(duel, card::kFieldFiendUpWyrmDown)) return 0;
      if (cpu_prefers_face_down(duel, card_index)) return 1;
    } else if (cpu_prefers_face_down(duel, card_index)) {
      return 1;
    }
  }
  // The card is not in a zone yet, so its printed values stand in for zone stats and nothing on
  // the board raises or lowers them here.
  const PrintedCard printed = card_printed(duel, card_index);
  const int judged = cpu_judge_position(duel, player, printed.atk, printed.def);
  return judged < 0 ? fallback : judged;
}

// Answers like cpu_judge_position, including -1 for no opinion. There is no fallback here, so the
// caller has to handle that value.
int cpu_choose_position_change(Duel& duel, int player, int zone) {
  // cpu_judge_position reaches cpu_max_attacker_atk, which opens a QuietHints of its own, so these
  // guards nest.
  const QuietHints quiet(duel);
  const CardNumber number = zone_card_number(duel, player, zone);
  const bool up = zone_face_up(duel, player, zone);
  const int opponent = opponent_of(player);
  if (!up && number_in(number, kTurnsAttackFaceDown)) return 1;
  if (up && number == card::kDefencePosLife1000 && zone_count_monsters(duel, opponent) == 0 &&
      zone_count_monsters(duel, player) > 1)
    return 1;
  if (!up && number == card::kNoSpecialSummons) {
    const auto flagged = [&](int side) {
      for (int z = 0; z < kMonsterZoneCount; ++z)
        if (occupied(duel, side, z) && (zone_record(duel, side, z).zone_flags & zone_flag::kSummonedWithFlag))
          return true;
      return false;
    };
    // Turned up only when the opponent has monsters carrying the flag and the player has none. It
    // stands before the flip-effect test, which would answer 1.
    if (flagged(opponent) && !flagged(player)) return 0;
  }
  if (!up && card_has_flip_effect(duel, zone_card_index(duel, player, zone), 0)) return 1;
  // The player knows its own face-down card, so its real stats are judged rather than the level
  // guess.
  const CardStats stats = cpu_stats_as_owner(duel, player, zone);
  return cpu_judge_position(duel, player, stats.atk, stats.def);
}

// ---- tributes ------------------------------------------------------------------

bool cpu_can_tribute(const Duel& duel, int player, int owner, int zone, bool for_summon) {
  // The strict argument of the pickers below arrives here as for_summon, so strict picks obey the
  // rules for summon tributes and loose ones the general rules.
  return for_summon ? zone_can_tribute_for_summon(duel, player, owner, zone)
                    : zone_can_tribute(duel, player, owner, zone);
}

namespace {

// The cards whose link dooms or binds the monster they hang on: it is
// tributed before the others.
constexpr std::array<CardNumber, 5> kDoomsOrBindsItsMonster = {card::kEquipDoomsMonster, card::kEquipsAttackerThenDestroys,
                                                        card::kEquipLockDrain500, card::kLockAndWeaken700,
                                                        card::kTargetShackle};
// The two monsters that hold the monster attached to them.
constexpr std::array<CardNumber, 2> kHoldsAttached = {card::kHoldsAttachedFoe, card::kAbsorbsFoeMonster};

}  // namespace

// Looks for a monster the player loses little by giving up, group by group, and returns the zone
// ref of the first hit. A strict search ends after the linked monsters; a loose one goes on to
// weak monsters. -1 means that the caller should weigh the rest by value.
int cpu_pick_special_tribute(Duel& duel, int player, int excluded, bool strict) {
  const int opponent = opponent_of(player);
  const auto open = [&](int side, int zone) {
    // The excluded value is compared with a full zone ref, not a zone. Callers pass kNoZone to
    // exclude nothing, so it must never equal a real ref.
    return occupied(duel, side, zone) && make_zone_ref(side, zone) != excluded &&
           cpu_can_tribute(duel, player, side, zone, strict);
  };
  const auto first_own = [&](auto&& test) {
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (open(player, zone) && test(zone)) return static_cast<int>(make_zone_ref(player, zone));
    return -1;
  };
  // A monster on the opponent's side goes first, as giving it up takes nothing from the player's
  // own board.
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (open(opponent, zone)) return make_zone_ref(opponent, zone);
  int ref = first_own([&](int zone) { return zone_has_card_link(duel, player, zone, card::kControlFoeUntilTurnEnd); });
  if (ref < 0) {
    ref = first_own([&](int zone) {
      const CardWord card = zone_record(duel, player, zone).card;
      // The player must also own the card; a monster taken from the opponent does not count in
      // this group.
      return card_word_owner(card) == (player & 1) && searches_deck_when_slain(card_word_number(duel, card));
    });
  }
  if (ref < 0) {
    ref = first_own([&](int zone) {
      for (CardNumber source : kDoomsOrBindsItsMonster)
        if (zone_count_active_links_from_number(duel, player, zone, source) > 0) return true;
      return false;
    });
  }
  if (ref >= 0 || strict) return ref;
  // Both the limit and the running minimum: a larger stat of exactly 1300 still qualifies. Because
  // the test is "at most", the later zone wins a tie, so 1200, 1300, 1200 picks the third.
  int lowest = 1300;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (!open(player, zone) || card_printed(duel, zone_card_index(duel, player, zone)).kind != 0) continue;
    const CardStats stats = cpu_stats_as_owner(duel, player, zone);
    const int value = std::max(stats.atk, stats.def);
    if (value <= lowest) {
      lowest = value;
      ref = make_zone_ref(player, zone);
    }
  }
  return ref;
}

// Falls back from the special groups to the player's cheapest monster, and returns a zone ref or
// -1.
int cpu_pick_monster(Duel& duel, int player, int excluded, bool strict) {
  const int special = cpu_pick_special_tribute(duel, player, excluded, strict);
  if (special >= 0) return special;
  int ref = -1;
  long lowest = LONG_MAX;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (!occupied(duel, player, zone) || make_zone_ref(player, zone) == excluded ||
        !cpu_can_tribute(duel, player, player, zone, strict))
      continue;
    // The two monsters that hold the others taken only as the last choice.
    long value = INT_MAX;
    if (!number_in(zone_card_number(duel, player, zone), kHoldsAttached)) {
      const CardStats stats = cpu_stats_as_owner(duel, player, zone);
      // ATK weighs twice as much as DEF: 1400/1200 comes to 4000 and 1000/2100 to 4100, so the
      // first is given up despite its higher ATK.
      value = 2L * stats.atk + stats.def;
    }
    if (value < lowest) {
      lowest = value;
      ref = make_zone_ref(player, zone);
    }
  }
  return ref;
}

// A special tribute is accepted without comparing strength. Any other must have less ATK now than
// the printed ATK of the card it pays for.
int cpu_pick_tribute_for(Duel& duel, int player, int excluded, u16 card_index, bool loose) {
  const bool strict = !loose;
  const int special = cpu_pick_special_tribute(duel, player, excluded, strict);
  if (special >= 0) return special;
  // Repeats the special search with the same arguments, which has just found nothing, so this call
  // comes down to the pick by value.
  const int ref = cpu_pick_monster(duel, player, excluded, strict);
  if (ref < 0) return -1;
  const ZoneRef picked = static_cast<ZoneRef>(ref);
  const int atk = zone_get_atk(duel, zone_ref_player(picked) & 1, zone_ref_zone(picked));
  // Only the one cheapest monster is tested. Equal ATK is refused: 1500 is not given up for a card
  // of 1500.
  return atk < card_printed(duel, card_index).atk ? ref : -1;
}

// Fills the picks in order and stops at the first failure, when the first slot may already hold a
// valid ref, so only the return value tells whether the set is complete. With nothing needed it
// succeeds and leaves both slots at kNoZone.
bool cpu_pick_tributes_for(Duel& duel, int player, u16 card_index, int needed, bool loose, int (&tributes)[2]) {
  tributes[0] = tributes[1] = kNoZone;
  for (int k = 0; k < needed && k < 2; ++k) {
    // The first pick is excluded from the second search, so one monster cannot pay twice. Each
    // pick is compared with the card on its own, not as a sum.
    tributes[k] = cpu_pick_tribute_for(duel, player, k == 0 ? kNoZone : tributes[0], card_index, loose);
    if (tributes[k] < 0) return false;
  }
  return true;
}

// Tries out the fewest tributes the card needs and drops the picks. The flag has the opposite
// sense of loose: true asks for the strict search.
bool cpu_has_tributes_for(Duel& duel, int player, u16 card_index, bool flag) {
  int tributes[2];
  return cpu_pick_tributes_for(duel, player, card_index, summon_fewest_tributes(duel, player, card_index, true), !flag,
                               tributes);
}

// ---- cards -----------------------------------------------------------------------

namespace {

// The cards kept in hand, neither played nor given up, while the board
// does not call for them.
constexpr std::array<CardNumber, 14> kKeptForTheirMoment = {
    card::kDestroyAllMonsters,       card::kDestroyAllFoeMonsters, card::kFlipFoeAndBanAttacks,
    card::kDestroyFoeSpellTraps,     card::kHoldsAttachedFoe,      card::kWorldPermit,
    card::kReviveFromEitherGrave,    card::kDrawTwo,               card::kControlFoeUntilTurnEnd,
    card::kDiscardNegateSpell,       card::kPay1000NegateTrap,     card::kDestroyFoeAttackPosition,
    card::kDestroySpellTrapAndField, card::kEquipTakesFoeControl,
};
// The cards whose worth lies in what they do for their owner when they fall
// or leave: not worth taking from the opponent's graveyard.
constexpr std::array<CardNumber, 23> kWorthOnlyToTheirOwner = {
    card::kBattleLossSearchAtk1500,   card::kEquipAtk1000Recurs,       card::kEquipAtk500Burn,
    card::kEquipDef800PayReturn,      card::kEquipBoth700Returns,      card::kEquipAtk700PayReturn,
    card::kFlipLife3000Debt5000,      card::kGraveReturnsToDeckTop,    card::kBattleLossSearchDef1500,
    card::kEquip500ReturnsToDeckTop,  card::kDestroyedEndsBattlePhase, card::kBattleDeathSummonsBlaze,
    card::kBattleDeathSummonsAqua,    card::kBattleDeathBurnCopies,    card::kBattleDeathHealCopies,
    card::kGraveSummonFlip,           card::kBattleDeathSummonsRadiant, card::kBattleDeathSummonsTerra,
    card::kBattleDeathSummonsGale,    card::kBattleDeathSummonsUmbral, card::kBecomesWeakeningEquip,
    card::kDeathStealsViaTether,      card::kPayToReviveNextTurn,
};

}  // namespace

// The modes build on each other: the five pieces are held in every mode, modes above 0 add the
// general lists, and those above kHoldFromDiscard add the rules for single cards.
bool cpu_hold_back_card(Duel& duel, int player, int mode, CardNumber number) {
  const int opponent = opponent_of(player);
  if (is_five_piece(number)) return true;
  if (mode > 0) {
    // Leaves the function either way: such a monster is held from a discard but is free in the
    // other modes above 0, where being slain is useful.
    if (searches_deck_when_slain(number)) return mode == kHoldFromDiscard;
    if (number_in(number, kKeptForTheirMoment)) return true;
    if (number == card::kFlipWipeSummonTopFive && cpu_board_balance(duel, player) > 0) return true;
  }
  if (mode <= kHoldFromDiscard) return false;
  // A monster a normal summon face up destroys, while sets come face up.
  if (engine::summon_card::destroyed_when_normal_summoned(number)) return number_in_force(duel, card::kFaceUpSets);
  // The monsters that attack directly past the opponent's monsters: kept
  // while the trap that stops high levels from attacking is not in force.
  if (number_in(number, engine::kDirectAttackers)) return !number_in_force(duel, card::kHighLevelAttackBan);
  // Waits for the field card only while the player has it in hand or graveyard; if it is in
  // neither place, or already out, the monster is released.
  if (sanctum_ward(number))
    return !duel_field_card_is(duel, card::kFieldFiendUpWyrmDown) &&
           has_in_hand_or_grave(duel, player, card::kFieldFiendUpWyrmDown);
  switch (number) {
    case card::kCoinTossBoardWipe: return cpu_board_balance(duel, player) > 0;
    case card::kHandDamageStopper: case card::kHandDamageStopperReprint: return true;
    // The two cards here that fetch from the graveyard are held while the player's own has no card
    // of the type they take.
    case card::kFlipTrapFromGrave: return grave_count_type(duel, player, kTypeTrap) == 0;
    case card::kFlipSpellFromGrave: return grave_count_type(duel, player, kTypeSpell) == 0;
    case card::kFlipTrapHunterBrute: case card::kFlipBurnPerFoeSpellTrap: case card::kFlipDestroysTwoSet:
      return zone_count_ready_set_cards(duel, opponent, kNoCard) == 0;
    case card::kCopiesFoePrintedStats: return zone_count_monsters_filtered(duel, opponent, true, false) == 0;
    case card::kFlipBreaksKnightOath: case card::kSecondBattlePhase: {
      // Kept while the opponent may still bring out the spell its flip destroys.
      const CardNumber watched =
          number == card::kFlipBreaksKnightOath ? card::kKnightsToDefence : card::kFlipFoeAndBanAttacks;
      // Once the watched card is in force there is something to act on, so the card is released.
      // Otherwise it is held only if the watched card is in the opponent's hand or graveyard.
      if (in_force_on(duel, opponent, watched)) return false;
      return has_in_hand_or_grave(duel, opponent, watched);
    }
    default: return false;
  }
}

bool cpu_ignore_list_card(const Duel& duel, u16 card_index) {
  return number_in(card_number_of(duel, card_index), kWorthOnlyToTheirOwner);
}

// The comparison is strict, so paying leaves at least 1 life point; a toll equal to the life
// points is refused.
bool cpu_can_afford_toll(const Duel& duel, int player) {
  return duel_hand_toll(duel) < duel.rec.player(player).life_points;
}

bool cpu_pays_upkeep(Duel& duel, int player, int zone) {
  // The ambush is kept only while far ahead in life points, the snare that
  // negates spells while the board is not in the player's favour.
  constexpr int kAmbushKeptAboveLp = 6000;
  switch (zone_card_number(duel, player, zone)) {
    // At exactly 6000 the upkeep is no longer paid.
    case card::kHalvesAttackerAtk: return duel.rec.player(player).life_points > kAmbushKeptAboveLp;
    // An even board, balance 0, still pays.
    case card::kSpellNegator: return cpu_board_balance(duel, player) <= 0;
    default: return true;
  }
}

// Gives 2 when the card is in force, 0 when it waits in hand or graveyard, and 1 when it is in
// none of these places. The values are labels, not a scale.
int cpu_lp_gain_state(const Duel& duel, int player) {
  if (in_force_on(duel, player, card::kLifeGainBurn500)) return 2;
  return has_in_hand_or_grave(duel, player, card::kLifeGainBurn500) ? 0 : 1;
}

// Covers deck, hand and graveyard; a copy on the board is not counted.
bool cpu_owns_card(const Duel& duel, int player, CardNumber number) {
  return deck_count_number(duel, player, number) > 0 || has_in_hand_or_grave(duel, player, number);
}

bool cpu_spell_zone_ok(const Duel& duel, int player, u16 card_index) {
  const PrintedCard printed = card_printed(duel, card_index);
  // A field spell may replace another one, so it needs no empty zone; it is refused only if this
  // very card already lies there.
  if (printed.type == kTypeSpell && printed.subtype == kSubtypeField)
    return zone_card_index(duel, player, kFieldZone) != card_index;
  int empty = 0;
  for (int zone = LOC_SPELL_ZONE; zone < kFieldZone; ++zone) {
    // Compares the card itself, not its number, so a second copy of a card already on the board is
    // still allowed.
    if (zone_card_index(duel, player, zone) == card_index) return false;
    empty += zone_is_empty(duel, player, zone) ? 1 : 0;
  }
  // Two empty zones are needed so that one stays free after the card is placed.
  return empty >= 2;
}

}  // namespace effects
