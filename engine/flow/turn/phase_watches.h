// The cards the turn's standby and end checks watch: each row names its card,
// the place the check looks for it and the check, in the order the checks
// run. The turn builds its check tables from these rows, and the card tables
// are checked against them when they are built: a card watched in the
// monster zones must be a monster, one watched in the spell and trap zones a
// spell or a trap, and every card must exist.
#pragma once

#include <array>
#include <cstdint>

#include "engine/cards/card_names.h"
#include "engine/state/card_word.h"

namespace phase_watch {

namespace card = engine::card;

enum class Place : std::uint8_t {
  MonsterZones,  // the card stands in a monster zone
  SpellZones,    // the card stands in a spell or trap zone
  Equips,        // the card stands in a spell or trap zone attached to a monster:
                 // an equip card, or a monster that joined another as its equip
  Graveyard,     // the card lies in a graveyard
  PlayerLinks,   // a link the card left on a player's record
  MonsterLinks,  // a link the card left on a monster
  Field,         // the card is in force anywhere on the field
  Piles,         // the end-phase trigger cards, offered from their piles
};

// What a check does with the watched card where it finds it (the procedure
// of each stands in phase_checks.cpp).
enum class Check : std::uint8_t {
  // standby
  RemovedBackToField,      // a card its link removed comes back to the zone it left
  RemovedToHand,           // a card its link removed comes back to the hand when its turns are up
  LoneMonsterDefends,      // the controller's only monster turns to defence and stays so this turn
  Gains1000InAttack,       // its controller gains 1000 while it is in attack position
  Gains1000InDefence,      // its controller gains 1000 while it is in defence position
  Gains800,                // its controller gains 800
  GraveyardGains200,       // each copy in its owner's graveyard gives him 200
  OpponentLosesPerRemovedMonster,  // the opponent loses 100 for each of his removed monsters
  HolderLoses,             // the controller of the card it is attached to loses 500
  AskMonsterEffect,        // a human is asked whether he uses its effect
  DieDestroysItsLevel,     // a die roll destroys the face-up monsters of the rolled level
  QueueMonsterEffects,     // its effect is queued for its controller
  GraveyardBackToHand,     // it comes back from its owner's graveyard to his hand
  Loses300,                // its controller loses 300
  Loses500ForEitherSide,   // the turn player loses 500 for each copy on either side
  OpponentEquipGainsHalfAtk,   // the opponent's equip gives him half the equipped monster's ATK
  OpponentEquipDestroys,       // the opponent's equip destroys the equipped monster, its ATK as damage
  OpponentsCardCosts500,       // the opponent's card costs the turn player 500
  OpponentsCardGives1000,      // the opponent's card gives the turn player 1000
  OpponentsCardGives1000ForASpell,  // the same while the turn player holds a spell
  RevivesTheLinkedCard,    // the card its link names comes back from the graveyard when due
  SummonsAToken,           // a serpent token is summoned for its controller
  OpponentIsAskedForSetCard,   // the opponent is asked whether he activates his set copy
  AskedForSetCard,         // the turn player is asked whether he activates his set copy
  QueueOpponentMonsterEffects,  // the opponent's copies queue their effects
  // end
  SendsItselfToGrave,      // it leaves the field for the graveyard
  QueuesTheLinkedEffect,   // the effect its link waits for is queued
  PileTriggers,            // the end-phase trigger cards are offered from their piles
  LinkedMonsterLeavesAToken,   // a monster its link names leaves an insect token
  DestroysLowLevelsSummonedWithout,  // destroys the face-up monsters of level 3 or less not special summoned
  OpponentQueuesWithAFreeZone,   // the opponent's copy queues its effect while a spell zone is free
  LinkedGraveyardCardsQueue,     // the graveyard cards its links name queue their effects
  LinkedCardsAreDiscarded,       // the hand and set cards its links name are discarded
};

struct Watch {
  engine::CardNumber number;  // the card number; kNoCard for the end-phase trigger cards
  Place place;
  Check check;
};

// Whether a card of the kind may stand where the check looks for it.
constexpr bool place_takes(Place place, bool monster, bool spell_or_trap) {
  switch (place) {
    case Place::MonsterZones: return monster;
    case Place::SpellZones: return spell_or_trap;
    case Place::Equips: return spell_or_trap || monster;
    default: return true;
  }
}

// Where the check looks and what that asks of the card, in words.
constexpr const char* place_requirement(Place place) {
  switch (place) {
    case Place::MonsterZones: return "in the monster zones: must be a monster";
    case Place::SpellZones: return "in the spell zones: must be a spell or trap";
    case Place::Equips: return "as an equip: must be a monster, spell or trap";
    default: return "";
  }
}

inline constexpr Watch kStandby[] = {
    {card::kRemoveUntilStandby, Place::PlayerLinks, Check::RemovedBackToField},
    {card::kRemoveHandCardThreeTurns, Place::PlayerLinks, Check::RemovedToHand},
    {card::kLoneMonsterDefends, Place::MonsterZones, Check::LoneMonsterDefends},
    {card::kAttackPosLife1000, Place::MonsterZones, Check::Gains1000InAttack},
    {card::kDefencePosLife1000, Place::MonsterZones, Check::Gains1000InDefence},
    {card::kStandbyLife800, Place::MonsterZones, Check::Gains800},
    {card::kLifePerGraveCopy, Place::Graveyard, Check::GraveyardGains200},
    {card::kBanishedFoeDrain100, Place::SpellZones, Check::OpponentLosesPerRemovedMonster},
    {card::kSpellOwnerDrain500, Place::SpellZones, Check::HolderLoses},
    {card::kEquipLockDrain500, Place::SpellZones, Check::HolderLoses},
    {card::kStandbyPeekFaceDown, Place::MonsterZones, Check::AskMonsterEffect},
    {card::kStandbyTributeDestroyTwo, Place::MonsterZones, Check::AskMonsterEffect},
    {card::kDieLevelPurge, Place::SpellZones, Check::DieDestroysItsLevel},
    {card::kSelfWipeBurnsHalfAtk, Place::MonsterZones, Check::QueueMonsterEffects},
    {card::kReturnsFromGraveEachStandby, Place::Graveyard, Check::GraveyardBackToHand},
    {card::kPassedControlDrains300, Place::MonsterZones, Check::Loses300},
    {card::kClearFieldsDrain500, Place::SpellZones, Check::Loses500ForEitherSide},
    {card::kEquipsAttackerGainsHalfAtk, Place::Equips, Check::OpponentEquipGainsHalfAtk},
    {card::kEquipsAttackerThenDestroys, Place::Equips, Check::OpponentEquipDestroys},
    {card::kLowLifeDrain500, Place::SpellZones, Check::OpponentsCardCosts500},
    {card::kEquipTakesFoeControl, Place::SpellZones, Check::OpponentsCardGives1000},
    {card::kBlocksOpponent, Place::SpellZones, Check::OpponentsCardGives1000ForASpell},
    {card::kPayToReviveNextTurn, Place::PlayerLinks, Check::RevivesTheLinkedCard},
    {card::kOwnSummonBan, Place::SpellZones, Check::SummonsAToken},
    {card::kLookRandomFoeHandCard, Place::SpellZones, Check::OpponentIsAskedForSetCard},
    {card::kStandbyFlipAllPositions, Place::SpellZones, Check::AskedForSetCard},
    {card::kBanishesTerra, Place::MonsterZones, Check::QueueOpponentMonsterEffects},
};

inline constexpr Watch kEnd[] = {
    {card::kPassedControlDrains300, Place::MonsterZones, Check::QueueMonsterEffects},
    {card::kLeavesAtTurnEnd, Place::MonsterZones, Check::SendsItselfToGrave},
    {card::kDiscardReclaimsFallen, Place::PlayerLinks, Check::QueuesTheLinkedEffect},
    {engine::kNoCard, Place::Piles, Check::PileTriggers},
    {card::kTributeAttackerPyreBoost, Place::MonsterLinks, Check::LinkedMonsterLeavesAToken},
    {card::kEndPurgeLowLevel, Place::Field, Check::DestroysLowLevelsSummonedWithout},
    {card::kFourLettersWin, Place::SpellZones, Check::OpponentQueuesWithAFreeZone},
    {card::kBanishesGale, Place::MonsterZones, Check::QueueOpponentMonsterEffects},
    {card::kBanishesBeasts, Place::PlayerLinks, Check::LinkedGraveyardCardsQueue},
    {card::kSpellFromFoeGrave, Place::PlayerLinks, Check::LinkedCardsAreDiscarded},
};

// The end-phase cards whose effect is offered from a pile: the pile and
// whether a human is asked first.
struct PileTrigger {
  engine::CardNumber card_number;
  std::uint16_t location;
  bool ask;
};
inline constexpr PileTrigger kEndPileTriggers[] = {
    {card::kRecurringDeckSummon1500, engine::LOC_DECK, true},
    {card::kFallenToDeckTop, engine::LOC_GRAVEYARD, false},
    {card::kFallenToDeckBottom, engine::LOC_GRAVEYARD, false},
    {card::kDiscardedSpellToDeck, engine::LOC_GRAVEYARD, false},
    {card::kFallenToHand, engine::LOC_GRAVEYARD, false},
};

}  // namespace phase_watch
