/*
 * Decides which card the CPU takes when a rule asks it to pick from a hand, from the duel's choice
 * list, or among monster zones for an equip. Hand picks return an index into the hand and equip
 * picks a zone, with -1 for no pick. For choice lists, the two choosing functions first have the
 * candidates built into the shared list, then let one evaluator rank the untaken entries. They
 * leave the result in the list's cursor and tags, and for several cards also in the interface
 * answer. The evaluator tries rules tied to the asking card first, then strength against the
 * opponent's side, then chance.
 */
#include "effects/cpu/cpu_choices.h"

#include <algorithm>
#include <array>
#include <span>

#include "effects/candidates/candidates.h"
#include "effects/cpu/cpu_judge.h"
#include "effects/rules/activation.h"
#include "effects/rules/rule_slots.h"
#include "engine/actions/board_reads.h"
#include "engine/cards/card_names.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/shell_port.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_rules.h"
#include "engine/state/duel_random.h"
#include "engine/state/zone_links.h"

namespace effects {

using namespace engine;

namespace {

// The cards the CPU takes back to its hand (or from the opponent's
// graveyard) first, best first.
constexpr std::array<CardNumber, 20> kRecoveryPreferences = {
    card::kDestroyAllFoeMonsters, card::kDestroyAllMonsters, card::kControlFoeUntilTurnEnd, card::kDrawTwo,
    card::kDestroyFoeSpellTraps, card::kReviveFromEitherGrave, card::kEquipTakesFoeControl, card::kDrawThreeDiscardTwo,
    card::kDestroyFoeAttackPosition, card::kDiscardNegateSpell, card::kPay1000NegateTrap,
    card::kFlipFoeAndBanAttacks, card::kDestroySpellTrapAndField, card::kPay1000DiscardFoeChoice,
    card::kPay1000FoeDiscardsTwo, card::kShuffleFoeHandCard, card::kBoundRevivalSpell, card::kSpellNegator,
    card::kDestroyBothLoseAtk, card::kTrapNegator,
};
// The cards of the opponent's hand the CPU picks first, best first, after
// those whose copies are limited.
constexpr std::array<CardNumber, 25> kHandPreferences = {
    card::kControlFoeUntilTurnEnd, card::kDestroyFoeAttackPosition, card::kDestroyAllFoeMonsters,
    card::kReviveFromEitherGrave, card::kEquipTakesFoeControl, card::kMonsterSealsTraps, card::kDestroyAllMonsters,
    card::kDestroyFoeSpellTraps, card::kDrawTwo, card::kFlipBouncesUpToTwo, card::kFlipDestroysMonster,
    card::kFlipSpellFromGrave, card::kBouncesAttacker, card::kFlipMillsFoeFive, card::kFlipBouncesMonster,
    card::kTrapNegator, card::kSpellNegator, card::kDiscardNegateSpell, card::kPay1000NegateTrap,
    card::kEffectlessTidal1550, card::kEffectlessUndead1250, card::kEffectlessTonicTarget, card::kEffectlessPhantom900,
    card::kBattleLossSearchDef1500, card::kBattleLossSearchAtk1500,
};

CardWord hand_card(const Duel& duel, int player, int index) {
  return duel.rec.player(player).hand[static_cast<std::size_t>(index)];
}
u16 hand_index_at(const Duel& duel, int player, int index) { return card_word_index(hand_card(duel, player, index)); }
int hand_size(const Duel& duel, int player) { return duel.rec.player(player).hand_count; }

bool is_monster(const Duel& duel, u16 index) { return card_is_monster_type(card_type(duel, index)); }

}  // namespace

// ---- the hand --------------------------------------------------------------------

int cpu_pick_hand_card(Duel& duel, int player, bool monsters_only, bool no_spells, bool spells_only) {
  // What the request allows, and within it what the CPU would rather give
  // up: no card the opponent has been shown (the flip shuffled shown into his
  // deck), no spell while the spell lock is in force. When only shown cards or such spells are allowed they
  // go all the same: a request the CPU cannot answer (the hand limit) would
  // be asked again for ever.
  const bool no_spells_kept = duel_count_active_number(duel, card::kSpellSetDelayNoDiscard) > 0;
  // The hard limits of the request. They are never relaxed, so asking for monsters only and spells
  // only together fits no card and the pick ends in -1.
  const auto allowed = [&](int i) {
    const int type = card_type(duel, card_word_index(hand_card(duel, player, i)));
    if (monsters_only && !card_is_monster_type(type)) return false;
    if (spells_only && type != kTypeSpell) return false;
    return !(no_spells && type == kTypeSpell);
  };
  // The soft limits, dropped when no allowed card meets them. The reveal search gives 0 for a card
  // without a reveal link, so only a result of 0 passes.
  const auto preferred = [&](int i) {
    const CardWord card = hand_card(duel, player, i);
    if (no_spells_kept && card_type(duel, card_word_index(card)) == kTypeSpell) return false;
    return player_find_reveal_link(duel, player, card) == 0;  // 1 + the link found, 0 none
  };
  const auto count = [&](auto&& fits) {
    int n = 0;
    for (int i = 0; i < hand_size(duel, player); ++i) n += fits(i) ? 1 : 0;
    return n;
  };
  const auto fits_best = [&](int i) { return allowed(i) && preferred(i); };
  // Decided once for the whole hand before anything is picked. With three allowed cards of which
  // one has been shown, only the other two fit; with all three shown, all three fit.
  const bool any_preferred = count(fits_best) > 0;
  const auto fits = [&](int i) { return allowed(i) && (!any_preferred || preferred(i)); };
  const int fitting = count(fits);
  if (fitting == 0) return -1;
  // The preferred discard is worked out without knowing the request, so it may name a card that is
  // not allowed. It must pass the same test as the others, or the random pick below takes over.
  const int discard = cpu_preferred_discard(duel, player);
  if (discard >= 0 && fits(discard)) return discard;
  // The number drawn counts fitting cards, not hand positions. The test stands before the
  // decrement below, so cards that do not fit use up no count: with cards 1 and 3 fitting, a draw
  // of 1 returns index 3.
  int k = duel_rand_below(duel.rec, fitting);
  for (int i = 0; i < hand_size(duel, player); ++i)
    if (fits(i) && k-- == 0) return i;
  return -1;
}

// Tries three ideas in turn: put a strong monster into the graveyard when the CPU has a card to
// revive it, give up the card that comes back by itself, or lose the least valuable card. The
// result can still be -1 when each card is held back.
int cpu_preferred_discard(Duel& duel, int player) {
  bool summons_from_grave = hand_count_number(duel, player, card::kReviveFromEitherGrave) > 0 ||
                            hand_count_number(duel, player, card::kBoundRevivalSpell) > 0;
  // The set of revival sources is widened by a face-up trap only if it can be activated now. The
  // loop condition stops the scan at the first source found.
  for (int zone = LOC_SPELL_ZONE; zone < kFieldZone && !summons_from_grave; ++zone) {
    if (zone_card_number(duel, player, zone) == card::kBoundRevivalTrap && zone_face_up(duel, player, zone))
      summons_from_grave = eff_can_activate_faceup_at(duel, player, zone, zone_card_index(duel, player, zone)) != 0;
  }
  // Without a free monster zone the revived monster would have no place, so the strong monster is
  // then not thrown away.
  if (summons_from_grave && zone_first_free_monster_zone(duel, player) >= 0) {
    const int best = cpu_pick_best_hand_monster(duel, player);
    if (best >= 0) return best;
  }
  const int kept = hand_find_number(duel, player, card::kReturnsFromGraveEachStandby);
  if (kept >= 0) return kept;
  return cpu_pick_least_valuable_hand_card(duel, player);
}

// Value is printed attack plus defence, and the lowest sum goes first. Cards the CPU holds back
// from discarding are skipped in all three passes, so a hand of nothing else gives -1.
int cpu_pick_least_valuable_hand_card(Duel& duel, int player) {
  // Normal monsters first, then any monster, then any card.
  const auto pick = [&](auto&& allowed) {
    int best = -1;
    int lowest = 9999;
    for (int i = 0; i < hand_size(duel, player); ++i) {
      const u16 index = hand_index_at(duel, player, i);
      if (!allowed(index) || cpu_hold_back_card(duel, player, kHoldFromDiscard, card_number_of(duel, index))) continue;
      const PrintedCard printed = card_printed(duel, index);
      // A strict comparison keeps the first of equal cards. For example, 1200/800 and 1000/1000
      // both sum to 2000, and the one nearer the front of the hand is returned.
      if (printed.atk + printed.def < lowest) {
        lowest = printed.atk + printed.def;
        best = i;
      }
    }
    return best;
  };
  int i = pick([&](u16 index) { return is_monster(duel, index) && card_printed(duel, index).kind == 0; });
  if (i < 0) i = pick([&](u16 index) { return is_monster(duel, index); });
  if (i < 0) i = pick([](u16) { return true; });
  return i;
}

// Level comes before attack: a level 5 monster with 1500 attack is chosen over a level 4 one with
// 1800. Only when no monster of level 5 or more qualifies does the second pass admit all levels.
int cpu_pick_best_hand_monster(Duel& duel, int player) {
  const auto pick = [&](int lowest_level) {
    int best = -1;
    int highest = -1;
    for (int i = 0; i < hand_size(duel, player); ++i) {
      const u16 index = hand_index_at(duel, player, i);
      // Monsters that can only be special summoned are left out, as are cards held back from
      // discarding.
      if (!is_monster(duel, index) || card_is_special_summon_only(duel, index) ||
          cpu_hold_back_card(duel, player, kHoldFromDiscard, card_number_of(duel, index)))
        continue;
      const PrintedCard printed = card_printed(duel, index);
      // The highest attack starts at -1, so a monster with 0 attack can still be chosen.
      if (printed.level >= lowest_level && printed.atk > highest) {
        highest = printed.atk;
        best = i;
      }
    }
    return best;
  };
  const int high = pick(5);
  return high >= 0 ? high : pick(0);
}

// Cards of which at most two copies are permitted come first, then cards named in the preference
// list. Both passes walk the hand from the front and return the first match; -1 means neither kind
// is there.
int cpu_pick_limited_hand_card(const Duel& duel, int player) {
  for (int i = 0; i < hand_size(duel, player); ++i)
    if (duel.io.shell->card_copy_limit(hand_index_at(duel, player, i)) <= 2) return i;
  for (int i = 0; i < hand_size(duel, player); ++i) {
    const CardNumber number = card_number_of(duel, hand_index_at(duel, player, i));
    if (std::ranges::find(kHandPreferences, number) != kHandPreferences.end()) return i;
  }
  return -1;
}

// The result is -1 only for an empty hand. That case returns before the draw, which needs at least
// one card to choose from.
int cpu_pick_opponent_hand_card(Duel& duel, int player) {
  const int opponent = opponent_of(player);
  const int picked = cpu_pick_limited_hand_card(duel, opponent);
  if (picked >= 0 || hand_size(duel, opponent) == 0) return picked;
  return duel_rand_below(duel.rec, hand_size(duel, opponent));
}

// ---- choice lists --------------------------------------------------------------

namespace {

// The untaken entries of the duel's choice list from `first` up to `end`.
struct Entries {
  Duel& duel;
  int player;
  // May be lowered by a caller to hide the tail of the list; the searches below all stop here.
  int end;

  // Tag 0 marks an entry as untaken. Choosing several cards tags each pick with its ordinal, which
  // removes it from later searches.
  bool open(int i) const { return choice_tag(duel, i) == 0; }
  CardWord card(int i) const { return duel.rec.choice_list.entries[static_cast<std::size_t>(i)]; }
  u16 index(int i) const { return card_word_index(card(i)); }
  CardNumber number(int i) const { return card_number_of(duel, index(i)); }
  PrintedCard printed(int i) const { return card_printed(duel, index(i)); }
  bool owned(int i) const { return card_word_owner(card(i)) == (player & 1); }

  template <typename Test>
  int first(Test test) const {
    for (int i = 0; i < end; ++i)
      if (open(i) && test(i)) return i;
    return -1;
  }
  int first_number(CardNumber number) const {
    return first([&](int i) { return this->number(i) == number; });
  }
  int first_owned_number(CardNumber number) const {
    return first([&](int i) { return this->number(i) == number && owned(i); });
  }
  // The first entry of the numbers in their order.
  int first_of(std::span<const CardNumber> numbers) const {
    // The numbers form the outer loop, so an earlier number wins even when a later one stands
    // nearer the front of the list.
    for (CardNumber n : numbers)
      if (const int i = first_number(n); i >= 0) return i;
    return -1;
  }
  // The k-th untaken entry that passes the test, k drawn at random; -1 when
  // none passes.
  template <typename Test>
  int random(Test test) const {
    int count = 0;
    for (int i = 0; i < end; ++i) count += open(i) && test(i) ? 1 : 0;
    if (count == 0) return -1;
    int k = duel_rand_below(duel.rec, count);
    // The search checks that an entry is untaken before calling this test, and the decrement comes
    // last, so the countdown runs over the same entries that were counted above.
    return first([&](int i) { return test(i) && k-- == 0; });
  }
  // The entry with the highest value strictly above `floor` (the first of equals).
  template <typename Value>
  int highest(Value value, int floor) const {
    int best = -1;
    for (int i = 0; i < end; ++i) {
      if (!open(i)) continue;
      const int v = value(i);
      if (v > floor) {
        floor = v;
        best = i;
      }
    }
    return best;
  }
};

// The pieces of the five-piece win, while the player owns the last one:
// the pieces, and the two monsters that search for them when slain.
int five_piece_pick(const Entries& e, CardNumber asking) {
  // Only copies the player owns count, and the first searcher named wins whenever both are
  // present.
  const auto owned_searcher = [&] {
    const int i = e.first_owned_number(card::kBattleLossSearchAtk1500);
    return i >= 0 ? i : e.first_owned_number(card::kBattleLossSearchDef1500);
  };
  // Avoids the last piece while anything else is untaken; if only copies of it remain, the first
  // of them is taken after all.
  const auto random_but_the_last_piece = [&] {
    const int i = e.random([&](int k) { return e.number(k) != kPieceCards.back(); });
    return i >= 0 ? i : e.first([](int) { return true; });
  };
  switch (asking) {
    case card::kBattleLossSearchAtk1500: case card::kBattleLossSearchDef1500: case card::kAddThreeNormalsFromGrave:
      return e.first_of(kPieceCards);
    case card::kReviveFromEitherGrave: case card::kBoundRevivalTrap: case card::kGraveSummonFlip:
    case card::kGraveSummonSpell: case card::kBoundRevivalSpell:
      return owned_searcher();
    case card::kRecurringDeckSummon1500: case card::kBattleDeathSummonsUmbral: {
      const int i = owned_searcher();
      return i >= 0 ? i : random_but_the_last_piece();
    }
    case card::kOneOfFiveFromDeck: {
      // The three pieces between the first and the last.
      const int i = e.first_of(std::span(kPieceCards).subspan(1, 3));
      return i >= 0 ? i : random_but_the_last_piece();
    }
    default: return -1;
  }
}

}  // namespace

// Returns the position of one untaken entry, or -1 when none can be taken, and changes neither
// tags nor cursor. Rules for the asking card either return at once or fall through to the general
// ranking below.
int cpu_evaluate_candidates(Duel& duel, int player, u16 card_index, int) {
  Entries e{duel, player, choice_count(duel)};
  if (e.first([](int) { return true; }) < 0) return -1;
  const CardNumber asking = card_number_of(duel, card_index);
  if (cpu_owns_card(duel, player, kPieceCards.back())) {
    if (const int i = five_piece_pick(e, asking); i >= 0) return i;
  }
  switch (asking) {
    case card::kRemoveFiveGraveCards: {
      // Only what lies before the first card of the player's own.
      const int own = e.first([&](int i) { return e.owned(i); });
      // Entries behind the player's own first card are cut off too, even if they are the
      // opponent's. With the owners foe, foe, own, foe only the first two remain, and an own card
      // at the front leaves nothing.
      if (own >= 0) e.end = own;
      if (e.first([](int) { return true; }) < 0) return -1;
      break;
    }
    case card::kSpellFromFoeGrave:
    case card::kFlipTrapFromGrave:
    case card::kFlipSpellFromGrave: {
      // The judgement to use this card may have remembered the card that made it worthwhile, so
      // that one is taken if it is still listed, scanning from the back. Otherwise the preference
      // list decides.
      if (asking == card::kSpellFromFoeGrave) {
        for (int i = e.end - 1; i >= 0; --i)
          if (e.open(i) && e.index(i) == duel.rec.cpu.remembered_card) return i;
      }
      for (CardNumber n : kRecoveryPreferences)
        if (const int i = e.first_number(n); i >= 0) return i;
      break;
    }
    case card::kGraveSummonFlip:
      // While no such card is in force, an entry with the asking card's own index is taken first;
      // without one the general ranking applies.
      if (duel_count_active_number(duel, card::kFaceUpSets) == 0) {
        if (const int i = e.first([&](int k) { return e.index(k) == card_index; }); i >= 0) return i;
      }
      break;
    case card::kBanishesBeasts: case card::kBanishesRadiant: case card::kBanishesAqua: case card::kBanishesTerra:
    case card::kBanishesBlaze: case card::kBanishesGale: case card::kBanishCountDestroys: {
      // Here the weakest entry is given up, measured by the larger of its two printed values:
      // 1200/800 counts as 1200 and 1000/1100 as 1100, so the second goes. The test for no best
      // yet lets the first entry set the mark, since the lowest starts at 0.
      int best = -1;
      int lowest = 0;
      for (int i = 0; i < e.end; ++i) {
        if (!e.open(i)) continue;
        const int v = std::max(e.printed(i).atk, e.printed(i).def);
        if (best < 0 || v < lowest) {
          lowest = v;
          best = i;
        }
      }
      return best;
    }
    default:
      break;
  }
  if (asking != card::kBoundRevivalTrap && asking != card::kBoundRevivalSpell) {
    const SideMax seen = cpu_side_max_stats(duel, opponent_of(player), false);
    const int i = e.highest(
        [&](int k) {
          const PrintedCard p = e.printed(k);
          // An entry counts if its attack or defence holds up against the opponent's top values.
          // Against 1800 attack and 2000 defence, 1900/400 scores 1900, 1000/2000 scores 2000 and
          // wins, and 1700/1200 fails all three tests.
          const bool beats = p.atk >= seen.atk || p.atk > seen.def || p.def >= seen.atk;
          return beats ? std::max(p.atk, p.def) : -1;
        },
        0);
    if (i >= 0) return i;
  }
  // Reached when nothing measures up to the opponent, or directly for the two bound revival cards.
  // The floor of 0 shuts out entries without attack, which are left to the random pick.
  if (const int i = e.highest([&](int k) { return e.printed(k).atk; }, 0); i >= 0) return i;
  return e.random([](int) { return true; });
}

// Rebuilds the choice list, so earlier picks in it are lost. The choice is left in the cursor as
// well as returned, and a failed choice sets the cursor to no choice rather than leaving an old
// one.
int cpu_choose_candidate(Duel& duel, int player, u16 card_index, int kind) {
  eff_build_candidates(duel, player, card_number_of(duel, card_index), kind);
  const int j = choice_count(duel) > 0 ? cpu_evaluate_candidates(duel, player, card_index, kind) : -1;
  set_choice_cursor(duel, j < 0 ? kNoChoice : j);
  return j;
}

int cpu_choose_candidates(Duel& duel, int player, u16 card_index, int kind, int count) {
  const int size = eff_build_candidates(duel, player, card_number_of(duel, card_index), kind);
  int picked = 0;
  set_choice_cursor(duel, kNoChoice);
  // The list is built once and each pick is tagged before the next evaluation, which therefore
  // skips it. Asking for two out of three entries leaves tags 1 and 2, the cursor on the second
  // pick and an answer of 2; running out early leaves the smaller number.
  for (; picked < count && picked < size; ++picked) {
    const int j = cpu_evaluate_candidates(duel, player, card_index, kind);
    if (j < 0) break;
    set_choice_cursor(duel, j);
    set_choice_tag(duel, j, picked + 1);
  }
  duel.rec.ui_answer = static_cast<u16>(picked);
  return picked;
}

// ---- equips ------------------------------------------------------------------------

int cpu_pick_equip_target(Duel& duel, const ChainLink& link, int player, int excluded_zone, bool fallback) {
  // Works in two passes: the strongest suitable monster first, then, if the caller allows a
  // fallback, any legal target. This local object lives until the function returns, so it spans
  // the target tests of both passes.
  const QuietHints quiet(duel);
  const CardNumber equip = card_number_of(duel, link.card);
  // The conditions that hold in both passes. The excluded zone and empty zones are ruled out
  // before the target test is asked.
  const auto accepts = [&](int zone) {
    return zone != excluded_zone && !zone_is_empty(duel, player, zone) && zone_face_up(duel, player, zone) &&
           eff_target_ok(duel, &link, player, zone) != 0;
  };
  int best = -1;
  int highest = -1;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    // Monsters held through the temporary control card, or not allowed to attack, are passed over
    // here but stay open to the fallback.
    if (!accepts(zone) || zone_has_card_link(duel, player, zone, card::kControlFoeUntilTurnEnd) ||
        !zone_attack_allowed(duel, player, zone, true))
      continue;
    const CardNumber number = zone_card_number(duel, player, zone);
    // The two monsters that call for the rig attached to them.
    if (equip == card::kHalfFoeAtkEquip &&
        (number == card::kAttachedTrapSummonSeraph || number == card::kAttachedTrapSummonWyrm))
      return zone;
    // Ranks by the attack on the field, not the printed value. The bonus lets a 1600 monster of
    // the first kind count as 2100 and beat one of 2000, while -1 can never exceed the starting
    // mark and so bars the second kind from this pass.
    int value = zone_get_atk(duel, player, zone);
    if (number == card::kEquipFed) value += 500;
    if (number == card::kShedsEquipCards) value = -1;
    if (value > highest) {
      highest = value;
      best = zone;
    }
  }
  if (best >= 0 || !fallback) return best;
  // The first legal zone is taken without comparing strength, including monsters the first pass
  // left out.
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (accepts(zone)) return zone;
  return -1;
}

}  // namespace effects
