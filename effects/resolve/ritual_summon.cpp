// The resolution of the sixteen ritual spells: tributes whose levels reach
// the ritual's level, none superfluous, then the ritual monster from the
// hand. The CPU tributes one card per tick; a human picks with the pointer,
// through the duel screen's ritual dialog or, while no dialog stands open,
// through the machine's own waiting step.
#include "effects/resolve/ritual_summon.h"

#include <algorithm>
#include <array>
#include <optional>

#include "effects/resolve/resolve.h"
#include "effects/resolve/resolve_ops.h"
#include "effects/ritual/ritual.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/list_moves.h"
#include "engine/actions/summon.h"
#include "engine/actions/zone_send.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/player_requests.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"

namespace effects {

using namespace engine;

namespace {

constexpr u32 kRitualPrompt = 207;
// The remaining level lives in the high byte of the step word, the smallest
// level tributed so far in the low byte of the flags word.
RitualProgress progress(const Duel& duel) { return {resolve_counter(duel), resolve_flags(duel)}; }
void set_progress(Duel& duel, RitualProgress p) {
  set_resolve_counter(duel, p.remaining);
  set_resolve_flags(duel, p.smallest);
}
void count_tribute(Duel& duel, u16 card) {
  const int level = card_printed(duel, card).level;
  const RitualProgress now = progress(duel);
  set_progress(duel, {std::max(now.remaining - level, 0), std::min(now.smallest, level)});
}

const RitualEntry* entry_of(const Duel& duel, const ChainLink& link) {
  const int i = eff_ritual_index(duel, link_card_index(link));
  return i < 0 ? nullptr : &g_RitualTable[static_cast<std::size_t>(i)];
}

// Tributes the card at (side, location, index) for the ritual.
void tribute(Duel& duel, int player, int side, int location, int index) {
  if (location == LOC_HAND) {
    const CardWord card = duel.rec.player(player).hand[static_cast<std::size_t>(index)];
    count_tribute(duel, card_word_index(card));
    loc_discard_to_grave(duel, player, card, 0);
  } else {
    count_tribute(duel, zone_card_index(duel, side, index));
    zone_tribute_one(duel, side, index);
  }
}

// The first place that may give the next tribute: the player's hand, his
// monsters, then the opponent's face-up monsters.
struct TributePlace {
  int side;
  int location;
  int index;
};
std::optional<TributePlace> next_tribute(const Duel& duel, const ChainLink& link, int p) {
  const RitualProgress now = progress(duel);
  for (int i = 0; i < std::min<int>(duel.rec.player(p).hand_count, kHandCapacity); ++i)
    if (eff_ritual_tribute_fits(duel, link, p, LOC_HAND, i, now)) return TributePlace{p, LOC_HAND, i};
  for (int side : {p, opponent_of(p)})
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (eff_ritual_tribute_fits(duel, link, side, LOC_MONSTER_ZONE, zone, now))
        return TributePlace{side, LOC_MONSTER_ZONE, zone};
  return std::nullopt;
}

// One tick of the human's pick for the link; true when the level is reached.
bool pick_tribute(Duel& duel, const ChainLink& link) {
  if (duel.rec.events.count != 0) return false;
  const int p = link_player(link);
  const bool free_zone = zone_count_free_monster_zones(duel, p) > 0;
  const u32 mask = target_mask::kAllMonsters | (free_zone ? target_mask::kHand | target_mask::kOpponentHand : 0);
  if (!req_pointer_on_target(duel, mask)) return progress(duel).remaining == 0;
  const ScreenLink& s = duel.rec.screen_link;
  const int side = static_cast<int>(s.pointer_player & 1);
  const int location = s.pointer_location == LOC_HAND ? LOC_HAND : LOC_MONSTER_ZONE;
  const int index = static_cast<int>(location == LOC_HAND ? s.pointer_index : s.pointer_location + s.pointer_index);
  if (location == LOC_HAND && side != p) return false;
  if (eff_ritual_tribute_fits(duel, link, side, location, index, progress(duel)) && eff_take_confirm(duel))
    tribute(duel, p, side, location, index);
  return progress(duel).remaining == 0;
}

// The chain link being resolved.
const ChainLink* resolving_link(const Duel& duel) {
  const int n = duel.rec.chain.link_count;
  return n > 0 && n <= kChainCapacity ? &duel.rec.chain.links[static_cast<std::size_t>(n - 1)] : nullptr;
}

}  // namespace

int eff_ritual_pick_tribute(Duel& duel) {
  const ChainLink* link = resolving_link(duel);
  if (!link || pick_tribute(duel, *link)) return 1;
  // Nothing left can pay the rest: the prompt closes and the machine ends
  // the ritual (a prompt that waited would hold the duel).
  return duel.rec.events.count == 0 && !next_tribute(duel, *link, link_player(*link)) ? 1 : 0;
}

int eff_ritual_remaining_level(const Duel& duel) { return progress(duel).remaining; }

u16 eff_ritual_resolve(Duel& duel, ChainLink& link, ChainLink* below) {
  if (link_negated(link)) return kResolveDone;
  const RitualEntry* entry = entry_of(duel, link);
  if (!entry) return kResolveDone;
  const int p = link_player(link);
  using namespace ritual_step;
  switch (resolve_step(duel)) {
    case kResolveStart: {
      set_resolve_counter(duel, 0);
      const int table_index = eff_ritual_index(duel, link_card_index(link));
      if (!eff_ritual_condition(duel, link, below, 0) || !eff_ritual_monster_in_hand(duel, p, table_index))
        return kResolveDone;
      set_progress(duel, {ritual_level(*entry), kNoTributeYet});
      if (resolve_cpu(duel, p)) return kCpuTributes;
      eff_ask(duel, kRitualPrompt, DLG_RITUAL);
      duel_set_dialog(duel, DLG_RITUAL, static_cast<u32>(ritual_level(*entry)));
      return kHumanTributes;
    }
    case kCpuTributes:
      if (progress(duel).remaining == 0) return kFindMonster;
      // Nothing that fits while levels remain: the ritual fails, the chain goes on.
      if (const auto next = next_tribute(duel, link, p)) {
        tribute(duel, p, next->side, next->location, next->index);
        return kCpuTributes;
      }
      return kResolveDone;
    case kHumanTributes:
      // The human's picks while no dialog takes them.
      if (progress(duel).remaining == 0) return kFindMonster;
      if (!next_tribute(duel, link, p)) return kResolveDone;
      pick_tribute(duel, link);
      return kHumanTributes;
    case kFindMonster: {
      if (progress(duel).remaining != 0) return kResolveDone;
      const int at = hand_find_number(duel, p, ritual_monster(*entry));
      if (at < 0) return kResolveDone;
      duel.rec.chain.effect_card = duel.rec.player(p).hand[static_cast<std::size_t>(at)];
      set_resolve_flags(duel, at);
      return kSummon;
    }
    case kSummon:
      summon_start_special(duel, p, duel.rec.chain.effect_card, true, 1, LOC_HAND, resolve_flags(duel));
      return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

std::span<const SlotCallback<ResolveFn>> ritual_resolve_slots() {
  static const auto slots = [] {
    std::array<ResolveSlot, kRitualCount> out{};
    for (std::size_t i = 0; i < kRitualCount; ++i) out[i] = {ritual_spell(g_RitualTable[i]), &eff_ritual_resolve};
    return out;
  }();
  return slots;
}

}  // namespace effects
