/*
 * Merges the ten family lists into one card-ordered table on the first call and hands out a view
 * of it.
 */
#include "effects/resolve/resolve.h"

#include <algorithm>
#include <vector>

namespace effects {

std::span<const SlotCallback<ResolveFn>> resolve_slots() {
  // Static storage keeps the returned span valid after the call; the table isn't rebuilt.
  static const std::vector<SlotCallback<ResolveFn>> all = [] {
    std::vector<SlotCallback<ResolveFn>> out;
    for (auto family : {destruction_resolve_slots(), banish_resolve_slots(), life_point_resolve_slots(), position_resolve_slots(),
                        hand_and_deck_resolve_slots(), special_summon_resolve_slots(), fusion_resolve_slots(),
                        ritual_resolve_slots(), chain_battle_resolve_slots(), lasting_resolve_slots()})
      out.insert(out.end(), family.begin(), family.end());
    std::ranges::sort(out, {}, &SlotCallback<ResolveFn>::card);
    return out;
  }();
  return all;
}

}  // namespace effects
