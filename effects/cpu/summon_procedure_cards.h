// For the tests: the monsters a player summons from the hand by a procedure
// of their own rather than by their level (the summon action's own steps,
// the conditions of summon_check_special, and card::kLoneHandNoTribute's
// count of tributes). Each is a row of the one table of both sides'
// summons (summon_procedures_test.cpp), and the CPU soak plays the decks
// built around each.
#pragma once

#include <array>

#include "engine/cards/card_names.h"

namespace effects::testing {

inline constexpr std::array<engine::CardNumber, 20> kCardsWithOwnSummonProcedure = {
    engine::card::kHostTribute2Counters,
    engine::card::kHostTribute4Counters,
    engine::card::kHostTribute6Counters,
    engine::card::kTrioSummon,
    engine::card::kHandSummonWithPartner,
    engine::card::kWorldBound,
    engine::card::kWorldBoundSorcerer,
    engine::card::kWorldBoundReptile,
    engine::card::kWorldBoundAvian,
    engine::card::kTrioTributeAndReturn,
    engine::card::kLoneHandNoTribute,
    engine::card::kDeathStealsViaTether,
    engine::card::kCrowdedSummon,
    engine::card::kBanishesBeasts,
    engine::card::kBanishesRadiant,
    engine::card::kBanishesAqua,
    engine::card::kBanishesTerra,
    engine::card::kBanishesBlaze,
    engine::card::kBanishesGale,
    engine::card::kGraveSummonOffer,
};

}  // namespace effects::testing
