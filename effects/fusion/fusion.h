// The fusion helpers: a fusion monster's material numbers, where a player's
// materials for it stand, and whether the player can fusion summon it now
// with a default set of materials. Shared by the fusion summon, the
// candidate builder and the revival of a fusion's materials.
#pragma once

#include <array>

#include "effects/fusion/fusion_tables.h"
#include "engine/state/duel.h"

namespace effects {

using engine::Duel;

// A material position: a monster in one of the player's monster zones
// (0x4000 | zone) or a hand card (0x8000 | hand index).
inline constexpr u16 kFusionZonePosition = 0x4000;
inline constexpr u16 kFusionHandPosition = 0x8000;
inline constexpr u16 kNoFusionPosition = 0xFFFF;
using FusionPositions = std::array<u16, 3>;

// The number of material n (0-2) of the fusion card; 0 when the card has no
// recipe or n is out of its range.
CardNumber eff_fusion_material(const Duel& duel, u16 card_index, int n);
// 2 or 3 for a card of the fusion tables, else 0.
int eff_fusion_material_count(const Duel& duel, u16 card_index);
// The first place of the player holding the material, skipping the two
// excluded positions: a monster zone (not protected, name not sealed), a
// hand card (name not sealed), then a substitute in a monster zone, then a
// substitute in the hand; kNoFusionPosition when none.
u16 eff_fusion_find_material(const Duel& duel, int player, CardNumber material, u16 excluded1, u16 excluded2);
// The card index at a material position; 0 when it names no card.
u16 eff_fusion_card_at(const Duel& duel, int player, u16 position);
// 1 when the player can fusion summon the card now: its materials are at
// hand (at most one substitute) and the fusion monster finds a zone. The
// default materials go into `positions` (kNoFusionPosition past the count).
int eff_fusion_possible(const Duel& duel, int player, u16 card_index, FusionPositions& positions);

}  // namespace effects
