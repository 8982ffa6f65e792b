// The plainest card-number classes, which ask nothing of the board: cards of
// one name, flip effects, fusion monsters and the monsters of a kind, with
// the bit set of card numbers the rules' lists are kept in.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>

#include "engine/cards/card_names.h"
#include "engine/state/duel.h"

namespace engine {

// A fixed list of card numbers as one bit per number, for the lists the
// rules ask on every step.
class NumberSet {
 public:
  constexpr NumberSet(std::initializer_list<CardNumber> numbers) : NumberSet(std::span<const CardNumber>(numbers)) {}
  constexpr explicit NumberSet(std::span<const CardNumber> numbers) {
    for (const CardNumber card : numbers) {
      const u16 n = card_number_value(card);
      bits_[n / 64] |= std::uint64_t{1} << (n % 64);
    }
  }
  constexpr bool contains(CardNumber card) const {
    const u16 n = card_number_value(card);
    return n < kNumbers && ((bits_[n / 64] >> (n % 64)) & 1) != 0;
  }

 private:
  static constexpr unsigned kNumbers = 4000;
  std::array<std::uint64_t, (kNumbers + 63) / 64> bits_{};
};

// The monsters whose effect is a flip effect (their texts begin "Flip:").
inline constexpr auto kFlipEffectCards = std::to_array<CardNumber>({
    card::kFlipBreaksKnightOath,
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
    card::kFlipReclaimsTwo});
// The flip-effect monster whose effect does not come when an attack turns it
// face up.
inline constexpr CardNumber kFlipNotInBattle = card::kFlipSwapsControl;

// Two card numbers that print the same name (the first printing of each).
inline constexpr std::pair<CardNumber, CardNumber> kSameNamePairs[] = {
    {card::kEffectlessComboBrute, card::kEffectlessComboBruteTwin},
    {card::kHandDamageStopper, card::kHandDamageStopperReprint},
    {card::kNormalWyrm800, card::kNormalWyrm800Reprint},
    {card::kFusionSummonSpell, card::kFusionSummonSpellAlt},
    {card::kFourTokenWall, card::kFourTokenWallReprint},
};

bool card_number_same_name(CardNumber number_a, CardNumber number_b);
bool card_same_name(const Duel& duel, u16 index_a, u16 index_b);
bool card_has_flip_effect(const Duel& duel, u16 index, int mode);
bool card_is_fusion_monster(const Duel& duel, u16 index);
// A monster whose printed kind is `kind`.
bool card_is_monster_of_kind(const Duel& duel, u16 index, int kind);

}  // namespace engine
