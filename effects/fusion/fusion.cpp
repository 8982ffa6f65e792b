/*
 * Matches a fusion card's recipe against the cards a player has on the field and in hand.
 * Materials are found one by one, each as a 16-bit position whose high byte names the place and
 * whose low byte the index. eff_fusion_possible takes them in recipe order and passes the
 * positions already used back as exclusions, so no card serves twice. The board is only read; the
 * chosen positions go to the caller's array.
 */
#include "effects/fusion/fusion.h"

#include "engine/actions/board_reads.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_rules.h"

namespace effects {

using namespace engine;

namespace {

FusionRecipe recipe_of(const Duel& duel, u16 card_index) {
  const CardNumber number = card_number_of(duel, card_index);
  return number == kNoCardNumber ? FusionRecipe{} : fusion_recipe(number);
}

// Zone 3 becomes 0x4003 and hand card 2 becomes 0x8002. Neither can equal kNoFusionPosition, so
// passing that value as an exclusion excludes nothing.
u16 zone_position(int zone) { return static_cast<u16>(kFusionZonePosition | zone); }
u16 hand_position(int index) { return static_cast<u16>(kFusionHandPosition | index); }

// Where the player's cards that `serves` accepts stand: monster zones whose
// monster may be used (not protected, name not sealed) first, then the hand.
template <class Serves>
u16 find_position(const Duel& duel, int player, u16 excluded1, u16 excluded2, Serves serves) {
  // Exclusion goes by position, not by card number, so a second copy of the same card can still be
  // found elsewhere.
  const auto open = [&](u16 position) { return position != excluded1 && position != excluded2; };
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    const u16 index = zone_card_index(duel, player, zone);
    if (index == 0 || !open(zone_position(zone)) || !serves(index)) continue;
    if (zone_monster_is_protected(duel, player, zone) || zone_card_is_sealed(duel, player, zone)) continue;
    return zone_position(zone);
  }
  const PlayerBlock& pb = duel.rec.player(player);
  for (int i = 0; i < pb.hand_count; ++i) {
    const CardWord card = pb.hand[static_cast<std::size_t>(i)];
    const u16 index = card_word_index(card);
    if (index == 0 || !open(hand_position(i)) || !serves(index)) continue;
    if (card_name_is_sealed(duel, index, card_word_handle(card))) continue;
    return hand_position(i);
  }
  return kNoFusionPosition;
}

bool is_substitute_at(const Duel& duel, int player, u16 position) {
  const u16 index = eff_fusion_card_at(duel, player, position);
  return index != 0 && card_is_substitute_material(duel, index);
}

}  // namespace

CardNumber eff_fusion_material(const Duel& duel, u16 card_index, int n) {
  const FusionRecipe recipe = recipe_of(duel, card_index);
  return n >= 0 && n < recipe.count ? recipe.materials[static_cast<std::size_t>(n)] : kNoCard;
}

int eff_fusion_material_count(const Duel& duel, u16 card_index) { return recipe_of(duel, card_index).count; }

u16 eff_fusion_find_material(const Duel& duel, int player, CardNumber material, u16 excluded1, u16 excluded2) {
  if (material == kNoCard) return kNoFusionPosition;
  player &= 1;
  // The exact search covers zones and hand before substitutes are tried at all: the real card at
  // 0x8002 wins over a substitute at 0x4001, which saves the one substitute a fusion may use.
  const u16 found = find_position(duel, player, excluded1, excluded2, [&](u16 index) {
    return fusion_material_matches(material, card_number_of(duel, index));
  });
  if (found != kNoFusionPosition) return found;
  return find_position(duel, player, excluded1, excluded2,
                       [&](u16 index) { return card_is_substitute_material(duel, index); });
}

u16 eff_fusion_card_at(const Duel& duel, int player, u16 position) {
  const int at = position & 0xFF;
  const PlayerBlock& pb = duel.rec.player(player);
  // The high byte picks the place, then the index is checked against its size. kNoFusionPosition
  // has 0xFF there, matches neither place and gives 0.
  if ((position & 0xFF00) == kFusionHandPosition) return at < pb.hand_count ? card_word_index(pb.hand[at]) : 0;
  if ((position & 0xFF00) == kFusionZonePosition) return at < kMonsterZoneCount ? zone_card_index(duel, player & 1, at) : 0;
  return 0;
}

int eff_fusion_possible(const Duel& duel, int player, u16 card_index, FusionPositions& positions) {
  player &= 1;
  // Filled before the first early return, so slots not reached keep kNoFusionPosition. After a 0
  // the array may still hold some found materials; the return value decides.
  positions.fill(kNoFusionPosition);
  const PrintedCard printed = card_printed(duel, card_index);
  if (!card_is_monster_type(printed.type) || printed.kind != kKindFusion) return 0;
  if (card_name_is_sealed(duel, card_index, -1)) return 0;
  const FusionRecipe recipe = recipe_of(duel, card_index);
  if (recipe.count == 0) return 0;
  int substitutes = 0;
  for (int n = 0; n < recipe.count; ++n) {
    const u16 found = eff_fusion_find_material(duel, player, recipe.materials[static_cast<std::size_t>(n)],
                                               n > 0 ? positions[0] : kNoFusionPosition,
                                               n > 1 ? positions[1] : kNoFusionPosition);
    if (found == kNoFusionPosition) return 0;
    positions[static_cast<std::size_t>(n)] = found;
    substitutes += is_substitute_at(duel, player, found) ? 1 : 0;
  }
  // The count looks at which card stands at each position, not at which search found it.
  if (substitutes >= 2) return 0;
  if (zone_first_free_monster_zone(duel, player) >= 0) return 1;
  // With a full field the fusion monster needs a zone given up by a material. One material in a
  // monster zone whose slot counts as open is enough; materials from the hand free nothing.
  for (int n = 0; n < recipe.count; ++n) {
    const u16 at = positions[static_cast<std::size_t>(n)];
    if ((at & 0xFF00) == kFusionZonePosition && zone_monster_slot_open(duel, player, at & 0xFF)) return 1;
  }
  return 0;
}

}  // namespace effects
