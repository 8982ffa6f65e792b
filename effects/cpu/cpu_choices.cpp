#include "effects/cpu/cpu_choices.h"

#include <algorithm>
#include <array>

#include "effects/candidates/candidates.h"
#include "effects/cpu/cpu_judge.h"
#include "effects/rules/activation.h"
#include "effects/rules/rule_slots.h"
#include "engine/actions/board_reads.h"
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

constexpr std::array<u16, 20> kRecoveryPreferences = {336,  335,  1027, 1010, 671,  1008, 1068, 968,  1056, 1029,
                                                      1030, 347,  1061, 1070, 1071, 1077, 1160, 1154, 939,  1033};
constexpr std::array<u16, 25> kHandPreferences = {1027, 1056, 336, 1008, 1068, 751, 335, 671,  1010, 601,  500,  427, 1049,
                                                  561,  540,  1033, 1154, 1029, 1030, 531, 837, 21,  798,  573,  47};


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
  // up: no card the opponent has been shown (card 762), no spell while card
  // 1180 is in force. When only shown cards or such spells are allowed they
  // go all the same: a request the CPU cannot answer (the hand limit) would
  // be asked again for ever.
  const bool no_spells_kept = duel_count_active_number(duel, 1180) > 0;
  const auto allowed = [&](int i) {
    const int type = card_type(duel, card_word_index(hand_card(duel, player, i)));
    if (monsters_only && !card_is_monster_type(type)) return false;
    if (spells_only && type != kTypeSpell) return false;
    return !(no_spells && type == kTypeSpell);
  };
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
  const bool any_preferred = count(fits_best) > 0;
  const auto fits = [&](int i) { return allowed(i) && (!any_preferred || preferred(i)); };
  const int fitting = count(fits);
  if (fitting == 0) return -1;
  const int discard = cpu_preferred_discard(duel, player);
  if (discard >= 0 && fits(discard)) return discard;
  int k = duel_rand_below(duel.rec, fitting);
  for (int i = 0; i < hand_size(duel, player); ++i)
    if (fits(i) && k-- == 0) return i;
  return -1;
}

int cpu_preferred_discard(Duel& duel, int player) {
  bool summons_from_grave = hand_count_number(duel, player, 1008) > 0 || hand_count_number(duel, player, 1160) > 0;
  for (int zone = LOC_SPELL_ZONE; zone < kFieldZone && !summons_from_grave; ++zone) {
    if (zone_card_number(duel, player, zone) == 1095 && zone_face_up(duel, player, zone))
      summons_from_grave = eff_can_activate_faceup_at(duel, player, zone, zone_card_index(duel, player, zone)) != 0;
  }
  if (summons_from_grave && zone_first_free_monster_zone(duel, player) >= 0) {
    const int best = cpu_pick_best_hand_monster(duel, player);
    if (best >= 0) return best;
  }
  const int kept = hand_find_number(duel, player, 474);
  if (kept >= 0) return kept;
  return cpu_pick_least_valuable_hand_card(duel, player);
}

int cpu_pick_least_valuable_hand_card(Duel& duel, int player) {
  // Normal monsters first, then any monster, then any card.
  const auto pick = [&](auto&& allowed) {
    int best = -1;
    int lowest = 9999;
    for (int i = 0; i < hand_size(duel, player); ++i) {
      const u16 index = hand_index_at(duel, player, i);
      if (!allowed(index) || cpu_hold_back_card(duel, player, kHoldFromDiscard, card_number_of(duel, index))) continue;
      const PrintedCard printed = card_printed(duel, index);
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

int cpu_pick_best_hand_monster(Duel& duel, int player) {
  const auto pick = [&](int lowest_level) {
    int best = -1;
    int highest = -1;
    for (int i = 0; i < hand_size(duel, player); ++i) {
      const u16 index = hand_index_at(duel, player, i);
      if (!is_monster(duel, index) || card_is_special_summon_only(duel, index) ||
          cpu_hold_back_card(duel, player, kHoldFromDiscard, card_number_of(duel, index)))
        continue;
      const PrintedCard printed = card_printed(duel, index);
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

int cpu_pick_limited_hand_card(const Duel& duel, int player) {
  for (int i = 0; i < hand_size(duel, player); ++i)
    if (duel.io.shell->card_copy_limit(hand_index_at(duel, player, i)) <= 2) return i;
  for (int i = 0; i < hand_size(duel, player); ++i) {
    const u16 number = card_number_of(duel, hand_index_at(duel, player, i));
    if (std::ranges::find(kHandPreferences, number) != kHandPreferences.end()) return i;
  }
  return -1;
}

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
  int end;

  bool open(int i) const { return choice_tag(duel, i) == 0; }
  CardWord card(int i) const { return duel.rec.choice_list.entries[static_cast<std::size_t>(i)]; }
  u16 index(int i) const { return card_word_index(card(i)); }
  u16 number(int i) const { return card_number_of(duel, index(i)); }
  PrintedCard printed(int i) const { return card_printed(duel, index(i)); }
  bool owned(int i) const { return card_word_owner(card(i)) == (player & 1); }

  template <typename Test>
  int first(Test test) const {
    for (int i = 0; i < end; ++i)
      if (open(i) && test(i)) return i;
    return -1;
  }
  int first_number(u16 number) const {
    return first([&](int i) { return this->number(i) == number; });
  }
  int first_owned_number(u16 number) const {
    return first([&](int i) { return this->number(i) == number && owned(i); });
  }
  // The first entry of the numbers in their order.
  int first_of(std::initializer_list<u16> numbers) const {
    for (u16 n : numbers)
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

// The pieces of the five-piece win, while the player owns the last one.
int five_piece_pick(const Entries& e, u16 asking) {
  const auto owned_47_or_573 = [&] {
    const int i = e.first_owned_number(47);
    return i >= 0 ? i : e.first_owned_number(573);
  };
  const auto random_but_20 = [&] {
    const int i = e.random([&](int k) { return e.number(k) != 20; });
    return i >= 0 ? i : e.first([](int) { return true; });
  };
  switch (asking) {
    case 47: case 573: case 1147: return e.first_of({16, 17, 18, 19, 20});
    case 1008: case 1095: case 1116: case 1159: case 1160: return owned_47_or_573();
    case 1054: case 1123: {
      const int i = owned_47_or_573();
      return i >= 0 ? i : random_but_20();
    }
    case 1081: {
      const int i = e.first_of({17, 18, 19});
      return i >= 0 ? i : random_but_20();
    }
    default: return -1;
  }
}

}  // namespace

int cpu_evaluate_candidates(Duel& duel, int player, u16 card_index, int) {
  Entries e{duel, player, choice_count(duel)};
  if (e.first([](int) { return true; }) < 0) return -1;
  const u16 asking = card_number_of(duel, card_index);
  if (cpu_owns_card(duel, player, 20)) {
    if (const int i = five_piece_pick(e, asking); i >= 0) return i;
  }
  switch (asking) {
    case 1024: {
      // Only what lies before the first card of the player's own.
      const int own = e.first([&](int i) { return e.owned(i); });
      if (own >= 0) e.end = own;
      if (e.first([](int) { return true; }) < 0) return -1;
      break;
    }
    case 1091:
    case 101:
    case 427: {
      if (asking == 1091) {
        for (int i = e.end - 1; i >= 0; --i)
          if (e.open(i) && e.index(i) == duel.rec.cpu.remembered_card) return i;
      }
      for (u16 n : kRecoveryPreferences)
        if (const int i = e.first_number(n); i >= 0) return i;
      break;
    }
    case 1116:
      if (duel_count_active_number(duel, 1151) == 0) {
        if (const int i = e.first([&](int k) { return e.index(k) == card_index; }); i >= 0) return i;
      }
      break;
    case 1514: case 1515: case 1516: case 1517: case 1518: case 1519: case 1532: {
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
  if (asking != 1095 && asking != 1160) {
    const SideMax seen = cpu_side_max_stats(duel, opponent_of(player), false);
    const int i = e.highest(
        [&](int k) {
          const PrintedCard p = e.printed(k);
          const bool beats = p.atk >= seen.atk || p.atk > seen.def || p.def >= seen.atk;
          return beats ? std::max(p.atk, p.def) : -1;
        },
        0);
    if (i >= 0) return i;
  }
  if (const int i = e.highest([&](int k) { return e.printed(k).atk; }, 0); i >= 0) return i;
  return e.random([](int) { return true; });
}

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
  const QuietHints quiet(duel);
  const u16 equip = card_number_of(duel, link.card);
  const auto accepts = [&](int zone) {
    return zone != excluded_zone && !zone_is_empty(duel, player, zone) && zone_face_up(duel, player, zone) &&
           eff_target_ok(duel, &link, player, zone) != 0;
  };
  int best = -1;
  int highest = -1;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (!accepts(zone) || zone_has_card_link(duel, player, zone, 1027) || !zone_attack_allowed(duel, player, zone, true))
      continue;
    const u16 number = zone_card_number(duel, player, zone);
    if (equip == 657 && (number == 81 || number == 390)) return zone;
    int value = zone_get_atk(duel, player, zone);
    if (number == 492) value += 500;
    if (number == 1351) value = -1;
    if (value > highest) {
      highest = value;
      best = zone;
    }
  }
  if (best >= 0 || !fallback) return best;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (accepts(zone)) return zone;
  return -1;
}

}  // namespace effects
