#include "engine/state/card_kinds.h"

#include <algorithm>
#include <utility>

#include "engine/cards/card_prop.h"
#include "engine/state/board_basics.h"
#include "engine/state/card_names.h"

namespace engine {

namespace {

// The monsters whose effect is a flip effect (their texts begin "Flip:").
constexpr NumberSet kFlipEffectCards = {card::kFlipBreaksKnightOath,
                                        card::kFlipSorcererGrowth,
                                        card::kFlipTrapHunterReptile,
                                        card::kFlipTrapFromGrave,
                                        card::kFlipReorderTopFive,
                                        card::kFlipTrapHunterBrute,
                                        card::kFlipBurnPerFoeSpellTrap,
                                        card::kFlipSpellFromGrave,
                                        card::kFlipLife3000Debt5000,
                                        card::kFlipDestroysNonTrap,
                                        card::kFlipPay2000Burn1000,
                                        card::kFlipDestroysMonster,
                                        card::kFlipDrawOne,
                                        card::kFlipBouncesMonster,
                                        card::kFlipMillsFoeFive,
                                        card::kSecondBattlePhase,
                                        card::kFlipDestroysTwoSet,
                                        card::kFlipHandResetFive,
                                        card::kFlipBouncesUpToTwo,
                                        card::kFlipFoeDrawsThree,
                                        card::kFlipLocksFoeMonster,
                                        card::kSelfWipeBurnsHalfAtk,
                                        card::kFlipShuffleIntoFoeDeck,
                                        card::kFlipLookFaceDownCards,
                                        card::kFlipWipeSummonTopFive,
                                        card::kGraveSummonFlip,
                                        card::kFlipShuffleAllResummon,
                                        card::kWeakensItsDestroyer,
                                        card::kFlipStealsUndead,
                                        card::kFlipBothDiscard,
                                        card::kFlipSummonsCopy,
                                        card::kFlipChangesPosition,
                                        card::kFlipDestroysSetEffect,
                                        card::kFlipDestroysLevelFour,
                                        card::kFlipBanishDeckBurn,
                                        card::kFlipBanishHandBurn,
                                        card::kFlipExtraDeckSummon,
                                        card::kFlipBouncesTwo,
                                        card::kFlipReclaimsTwo};

u16 lowered(u16 number) {
  return number >= CARD_SECOND_PRINTING ? static_cast<u16>(number - CARD_SECOND_PRINTING) : number;
}

// Two card numbers that print the same name (the first printing of each).
constexpr std::pair<u16, u16> kSameNamePairs[] = {
    {card::kEffectlessComboBrute, card::kEffectlessComboBruteTwin},
    {card::kHandDamageStopper, card::kHandDamageStopperReprint},
    {card::kNormalWyrm800, card::kNormalWyrm800Reprint},
    {card::kFusionSummonSpell, card::kFusionSummonSpellAlt},
    {card::kFourTokenWall, card::kFourTokenWallReprint},
};

}  // namespace

bool card_is_monster_of_kind(const Duel& duel, u16 index, int kind) {
  const PrintedCard printed = card_printed(duel, index);
  return card_is_monster_type(printed.type) && printed.kind == kind;
}

bool card_number_same_name(u16 number_a, u16 number_b) {
  const u16 a = lowered(number_a);
  const u16 b = lowered(number_b);
  if (a == b) return true;
  return std::ranges::any_of(kSameNamePairs, [&](const auto& pair) {
    return (a == pair.first && b == pair.second) || (a == pair.second && b == pair.first);
  });
}

bool card_same_name(const Duel& duel, u16 index_a, u16 index_b) {
  const u16 a = card_number_of(duel, index_a);
  const u16 b = card_number_of(duel, index_b);
  if (index_a == 0 || index_b == 0 || a == kNoCardNumber || b == kNoCardNumber) return false;
  return card_number_same_name(a, b);
}

bool card_has_flip_effect(const Duel& duel, u16 index, int mode) {
  const u16 n = card_number_of(duel, index);
  if (n == card::kFlipSwapsControl) return mode != 1;
  return kFlipEffectCards.contains(n);
}

bool card_is_fusion_monster(const Duel& duel, u16 index) { return card_is_monster_of_kind(duel, index, kKindFusion); }

}  // namespace engine
