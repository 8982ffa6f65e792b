// The fusion recipes: which monsters a fusion monster is made of. Plain
// constant data, also read by the card table validator.
#pragma once

#include <array>

#include "engine/cards/card_names.h"

namespace effects {

using engine::CardNumber;
using engine::CardNumber;
using engine::kNoCard;
using engine::u16;
namespace card = engine::card;

// The order of the two materials is the order in which eff_fusion_possible searches for them. Both
// may be the same number, as for kFusionTerraPyre1800; its second search excludes the first
// position, so two separate copies are needed. A material may itself be a fusion monster:
// kFusionInsect1800 goes into kFusionReptile2550. The table states its size of 52, so a new row
// needs that number raised too, and a size larger than the rows would leave zero-filled records at
// the end.
struct FusionRecord2 {
  CardNumber fusion;
  CardNumber material1, material2;
};
// Belonging to this table means a count of 3 whatever the material fields hold. kFusionBeast3650
// therefore reports three materials that are all kNoCard; eff_fusion_find_material returns
// kNoFusionPosition for the first of them, and eff_fusion_possible stops there with 0.
struct FusionRecord3 {
  CardNumber fusion;
  CardNumber material1, material2, material3;
};

// Sorted by fusion number.
inline constexpr std::array<FusionRecord2, 52> g_FusionTable2{{
    {card::kFusionSylvan2950, card::kNormalReptile2350, card::kNormalBeast1200},
    {card::kFusionMachine2050, card::kNormalSeraph1700, card::kNormalSeraph700},
    {card::kFusionWyrm2900, card::kNormalBeast950, card::kNormalSylvan1050},
    {card::kFusionSeraph2650, card::kNormalAvian500, card::kNormalWyrm1400},
    {card::kFusionPsion2650, card::kNormalWyrm300, card::kCoinTossBoardWipe},
    {card::kFusionMachine1800, card::kNormalSorcerer1550, card::kNormalBeast1600},
    {card::kFusionMachine2700, card::kNormalPyre1950, card::kNormalSeraph1250},
    {card::kFusionUndead2950, card::kNormalSorcerer650, card::kNormalStone1550},
    {card::kFusionRadiantWyrm2900, card::kNormalSerpent800, card::kNormalAvian1700},
    {card::kFusionAvian1800, card::kNormalTidal350, card::kNormalBrute2850},
    {card::kFusionInsect1800, card::kNormalTidal2950, card::kNormalPhantom1100},
    {card::kFusionPyre1800, card::kNormalSeraph1700, card::kNormalInsect550},
    {card::kFusionPsion2250, card::kEffectlessTonicTarget, card::kAttachedTrapSummonSeraph},
    {card::kFusionAvian2050, card::kDirectAttackerAvian900, card::kNormalSerpent1600},
    {card::kFusionReptile2550, card::kFusionInsect1800, card::kNormalSeraph2000},
    {card::kFusionPhantom1800, card::kNormalPsion1550, card::kNormalSylvan1500},
    {card::kFusionStorm2750, card::kNormalSerpent1500, card::kNormalReptile550},
    {card::kFusionUndead2450, card::kNormalSylvan300, card::kTributeBurn500},
    {card::kFusionSeraph1800, card::kRiseBouncesFoeMonster, card::kLoweredDestroysFoe},
    {card::kFusionTidal2100, card::kNormalUndead750, card::kNormalPyre550},
    {card::kFusionReptile2800, card::kNormalReptile1150, card::kNormalWyrm1850},
    {card::kFusionKnight3450, card::kNormalBrute100, card::kNormalAvian400},
    {card::kFusionStorm2250, card::kNormalBeast1650, card::kNormalSylvan450},
    {card::kFusionPsion2600, card::kNormalWyrm750, card::kNormalSorcerer950},
    {card::kFusionMachine1850, card::kNormalReptile2900, card::kNormalPsion1950},
    {card::kFusionStone3000, card::kNormalTidal1450, card::kNormalPhantom850},
    {card::kFusionAvian2150, card::kNormalUndead250, card::kNormalSerpent3100},
    {card::kFusionAquaPsion2250, card::kNormalAvian1100, card::kNormalStorm1200},
    {card::kFusionSerpent2200, card::kNormalFiend300, card::kNormalReptile1500},
    {card::kFusionBrute3000, card::kNormalWyrm1250, card::kNormalFiend550},
    {card::kFusionBeast2250, card::kBattleLossSearchDef1500, card::kNormalStorm2800},
    {card::kFusionFiend1800, card::kNormalMachine2500, card::kStandbyTributeDestroyTwo},
    {card::kFusionPsion2900, card::kNormalMachine2500, card::kNormalSeraph1400},
    {card::kFusionPsion2550, card::kNormalReptile1450, card::kNormalPsion1100},
    {card::kFusionPsion2350, card::kNormalGaleKnight800, card::kNormalPhantom2250},
    {card::kFusionPsion2400, card::kNormalWyrm2200, card::kNormalTidal600},
    {card::kFusionPsion2700, card::kNormalPsion2500, card::kNormalPsion950},
    {card::kFusionFiend2850, card::kNormalPsion950, card::kNormalBrute1650},
    {card::kFusionStorm2350, card::kDirectAttackerInsect1250, card::kNormalReptile150},
    {card::kFusionStorm2450, card::kNormalWyrm1350, card::kNormalMachine2900},
    {card::kFusionTerraPyre1800, card::kDiscardFetchesCopies, card::kDiscardFetchesCopies},
    {card::kFusionMachine2300, card::kNormalBeast750, card::kNormalKnight900},
    {card::kFusionStorm1900, card::kNormalInsect1650, card::kNormalPyre1200},
    {card::kFusionPhantom1800Def1000, card::kNormalSeraph600, card::kNormalStorm1050},
    {card::kFusionAvian2250, card::kLoweredShufflesDeck, card::kNormalSylvan2350},
    {card::kFusionStorm1800, card::kAttachedTrapSummonSeraph, card::kNormalWyrm1450},
    {card::kAttributeDirectFusion, card::kNormalWyrm300, card::kEffectlessInsect650},
    {card::kDestroyRevivesMaterial, card::kNoEffectSearchTarget, card::kSummonFetchesRam},
    {card::kAbsorbsFoeMonster, card::kHoldsAttachedFoe, card::kNormalBrute1900},
    {card::kFusionTidal2850, card::kNormalMachine1200, card::kNormalSerpent2050},
    {card::kFusionPyre2300, card::kFallenToHand, card::kLifePerGraveCopy},
    {card::kSummonBanFusion, card::kWeakensPerKill, card::kTributeNegatesSpell},
}};

// kFusionBeast3650 has no materials: it can never be fusion summoned.
inline constexpr std::array<FusionRecord3, 3> g_FusionTable3{{
    {card::kFusionBeast3650, kNoCard, kNoCard, kNoCard},
    {card::kFusionReptile2650, card::kFifthTurnDoomInsect, card::kNormalAvian400, card::kNormalSerpent2000},
    {card::kFusionFiend1850, card::kNormalBrute1100, card::kNormalSerpent2000, card::kNormalMachine2000},
}};

// Second printings (n + 2000) fuse and serve as materials like n.
// A fusion monster's materials: count 2 or 3 (0 for a card of neither table),
// materials kNoCard where the recipe names none.
struct FusionRecipe {
  // Tells "no recipe" apart from "recipe without materials": 0 means that the card is in neither
  // table, while a listed card keeps 2 or 3 even if its materials are kNoCard. Only the first
  // `count` entries of the array belong to the recipe.
  int count = 0;
  std::array<CardNumber, 3> materials{};
};

// Brings the number back to the first printing, then scans both tables from the front. A second
// printing thus needs no row of its own: if n has a recipe, n + 2000 gets the same one. The scan
// does not depend on the sorting, and a number listed in both tables would get its two-material
// recipe, because that table is read first.
constexpr FusionRecipe fusion_recipe(CardNumber card_number) {
  const CardNumber fusion = engine::card_first_printing(card_number);
  for (const FusionRecord2& r : g_FusionTable2)
    if (r.fusion == fusion) return {2, {r.material1, r.material2, kNoCard}};
  for (const FusionRecord3& r : g_FusionTable3)
    if (r.fusion == fusion) return {3, {r.material1, r.material2, r.material3}};
  // The default recipe has count 0, which eff_fusion_possible and eff_fusion_material take as the
  // sign to give up.
  return {};
}

// Whether a card of this number serves as the material; no material
// (kNoCard) is never served.
constexpr bool fusion_material_matches(CardNumber material, CardNumber card_number) {
  // Works in one direction: the material has to be given as a first printing, as the tables do,
  // and the card may be either one. For a material numbered 40, cards 40 and 2040 match. The
  // kNoCard test comes first because an empty material would otherwise equal a card number of
  // kNoCard.
  return material != kNoCard && (card_number == material || card_number == engine::card_second_printing(material));
}

}  // namespace effects
