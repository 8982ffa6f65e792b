/*
 * Judges what a card's effect did to life points and to the places of cards against a constant
 * table with a row for each card it covers. outcome_fault gives the first disagreement in words,
 * or an empty string when all fits, while outcome_shows asks whether something the row names
 * happened at all. Both first pass the outcome through as_the_text_reads, so that a row is written
 * once, from the side of the card's player. Each move is then put into words by move_name, cut
 * into whose, from and to, and matched against the row's patterns; life points go through
 * life_agrees and fits. The checks keep no state between calls and work from the constant tables
 * and their arguments.
 */
#include "sim/card_outcome_table.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cards/card_names.h"
#include "engine/state/board_lists.h"

namespace duel_sim {

namespace {

namespace card = engine::card;

// Stands for a player whose life points the row leaves alone: fits then accepts a change of 0 and
// nothing else.
inline constexpr LifePoints kNone{};

// A row holds the card, the change of life points as own and foe, with an optional third flag that
// lets it fall on either player, and the moves. An empty {} for the life points names no change,
// so any change is a fault. Patterns must cover the whole word: "monster*" takes zones of the own
// side, "foe-monster*" the other side's, "*monster*" both. A move counts for the first pattern
// that names it and a leading number limits that pattern alone, so "1 *:foe-field*>*grave" stands
// ahead of "1 *:*field*>*grave" in kDestroyThenSetFromHand.
constexpr OutcomeRule kOutcomeRules[] = {
    {card::kCoinTossBoardWipe, {kAnyLoss, kNone}, {"*:foe-monster*>*grave", "*:monster*>*grave",
                                                   "own:deck*>monster*", "*:hand>monster*", "own:deck*>hand"}},
    {card::kFlipBreaksKnightOath, {}, {"*:*spell-up>*grave", "*:*monster-up-def>*monster-up-atk"}},
    {card::kBattleLossSearchAtk1500, {}, {"1 own:deck*>hand"}},
    {card::kHandDamageStopper, {}, {"*:hand>*grave"}},
    {card::kAttachedTrapSummonSeraph, {}, {"1 own:deck*>monster*"}},
    {card::kFlipTrapHunterReptile, {}, {"1 *:*spell*>*grave"}},
    {card::kTributeBurnHalfAtk, {kNone, kAnyLoss}, {}},
    {card::kRiseBouncesFoeMonster, {}, {"1 *:foe-monster*>*hand"}},
    {card::kFlipTrapFromGrave, {}, {"1 own:grave>hand"}},
    {card::kHitMakesFoeDiscard, {}, {"1 *:foe-hand>*grave"}},
    {card::kLoweredDestroysFoe, {}, {"1 *:foe-monster*>*grave"}},
    {card::kSummonsGiveLife500, {gain(500), kNone}, {}},
    {card::kMilledReturnsToDeck, {}, {"own:grave>deck*"}},
    {card::kHitDrawsCard, {}, {"1 own:deck*>hand"}},
    {card::kFlipTrapHunterBrute, {}, {"1 *:*spell*>*grave"}},
    {card::kBanishesBothBattlers, {}, {"*:*monster*>*removed", "*:battle>*removed"}},
    {card::kFlipBurnPerFoeSpellTrap, {kNone, loss_per(500, Counted::kHisSpellZoneCards)}, {}},
    {card::kEquipAtk1000Recurs, {}, {"1 own:grave>deck-top"}},
    {card::kEquipAtk500Burn, {kNone, loss(500)}, {}},
    {card::kEquipDef800PayReturn, {}, {"1 own:grave>deck-top"}},
    {card::kEquipBoth700Returns, {}, {"1 own:grave>deck-top"}},
    {card::kSummonNamedPairFromDeck, {}, {"1 *:hand>monster*", "1 own:deck*>monster*"}},
    {card::kForceFoeToAttackPos, {}, {"1 *:foe-monster*>foe-monster-up-atk"}},
    {card::kEquipAtk700PayReturn, {}, {"1 own:grave>deck-top"}},
    {card::kKnightsToDefence, {}, {"*:*monster-up-atk>*monster-up-def"}},
    {card::kFieldPyreStoneSylvanAvian, {}, {"*:foe-field-up>*grave"}},
    {card::kFieldSorcererSeraphTidal, {}, {"*:foe-field-up>*grave"}},
    {card::kFieldKnightPhantomReptile, {}, {"*:foe-field-up>*grave"}},
    {card::kFieldSylvanSerpent, {}, {"*:foe-field-up>*grave"}},
    {card::kFieldFiendUpWyrmDown, {}, {"*:foe-field-up>*grave"}},
    {card::kFieldBeastStormBruteDown, {}, {"*:foe-field-up>*grave"}},
    {card::kDestroyAllMonsters, {}, {"*:*monster*>*grave"}},
    {card::kDestroyAllFoeMonsters, {}, {"*:foe-monster*>*grave"}},
    {card::kGiveLife200, {gain(200), kNone, true}, {}},
    {card::kGainLife500, {gain(500), kNone}, {}},
    {card::kGainLife600, {gain(600), kNone}, {}},
    {card::kGainLife800, {gain(800), kNone}, {}},
    {card::kGainLife1000, {gain(1000), kNone}, {}},
    {card::kBurn200, {kNone, loss(200)}, {}},
    {card::kBurn500, {kNone, loss(500)}, {}},
    {card::kBurn600, {kNone, loss(600)}, {}},
    {card::kBurn800, {kNone, loss(800)}, {}},
    {card::kBurn1000SelfBurn500, {loss(500), loss(1000)}, {}},
    {card::kFlipFoeAndBanAttacks, {}, {"*:foe-monster-down-*>foe-monster-up-*"}},
    {card::kFlipAllFoeFaceDown, {}, {"*:foe-monster-down-*>foe-monster-up-*"}},
    {card::kAttachedTrapSummonWyrm, {}, {"1 own:deck*>monster*"}},
    {card::kPay1000RecoverFusionSpell, {}, {"1 own:grave>hand"}},
    {card::kDestroysUmbralAfterCalc, {}, {"*:foe-monster*>*grave"}},
    {card::kStandbyTributeDestroyTwo, {}, {"2 *:*monster*>*grave"}},
    {card::kPay5000ExtraSummon, {}, {"1 own:extra>monster-up-atk"}},
    {card::kDiscardFetchesCopies, {}, {"2 own:deck*>hand"}},
    {card::kFlipSpellFromGrave, {}, {"1 own:grave>hand"}},
    // its flip gains 3000; leaving the field later it loses 5000
    {card::kFlipLife3000Debt5000, {kAnyChange, kNone}, {}},
    {card::kOwnDiscardDraws2, {}, {"2 own:deck*>hand"}},
    {card::kFlipDestroysNonTrap, {}, {"1 *:*spell*>*grave", "1 *:*field*>*grave"}},
    {card::kReturnsFromGraveEachStandby, {}, {"own:grave>hand"}},
    {card::kGraveReturnsToDeckTop, {}, {"1 own:grave>deck-top"}},
    // as control of it first passes over, shown for its new controller
    {card::kControlPaysDamage, {loss(2000), kNone}, {}},
    {card::kFlipPay2000Burn1000, {kNone, loss(1000)}, {}},
    // one at a time: the first ones end above the bottom
    {card::kLoweredReturnsHand, {}, {"*:hand>*deck-bottom", "*:hand>*deck"}},
    {card::kSummonDestroysKnight, {}, {"1 *:*monster-up-*>*grave"}},
    {card::kFlipDestroysMonster, {}, {"1 *:*monster*>*grave"}},
    {card::kPay3000MillExtraDeck, {}, {"1 own:extra>grave"}},
    {card::kTributeBurn500, {kNone, loss(500)}, {}},
    {card::kHitMakesFoeDraw2, {}, {"2 foe:foe-deck*>foe-hand"}},
    {card::kBurn1000, {kNone, loss(1000)}, {}},
    {card::kFlipDrawOne, {}, {"1 own:deck*>hand"}},
    {card::kFlipBouncesMonster, {}, {"1 *:*monster*>*hand"}},
    // as control of it first passes over, shown for its new controller
    {card::kControlLossGivesLife, {kNone, gain(3000)}, {}},
    // in each standby phase of its controller; handing it over is a cost
    {card::kPassedControlDrains300, {loss(300), kNone}, {}},
    {card::kFlipMillsFoeFive, {}, {"5 *:foe-deck*>*grave"}},
    {card::kBattleLossSearchDef1500, {}, {"1 own:deck*>hand"}},
    {card::kSecondBattlePhase, {}, {"*:foe-spell-up>*grave"}},
    {card::kFlipDestroysTwoSet, {}, {"2 *:*spell-down>*grave", "2 *:*field-down>*grave"}},
    {card::kFlipHandResetFive, {}, {"*:hand>*grave", "*:foe-hand>*grave", "5 own:deck*>hand",
                                    "5 foe:foe-deck*>foe-hand"}},
    {card::kFlipBouncesUpToTwo, {}, {"2 *:*monster*>*hand"}},
    {card::kFlipFoeDrawsThree, {}, {"3 foe:foe-deck*>foe-hand", "3 foe:foe-deck*>foe-grave"}},
    {card::kFlipSwapsControl, {}, {"1 *:monster*>foe-monster*", "1 *:foe-monster*>monster*"}},
    {card::kAttachTrapStopOrBoost, {}, {"*:foe-monster-up-atk>foe-monster-up-def"}},
    {card::kEquipTributeSummon, {}, {"1 own:deck*>monster*"}},
    {card::kDestroyAllSerpents, {}, {"*:*monster-up-*>*grave"}},
    {card::kDestroyEquippedMonsters, {}, {"*:*monster-up-*>*grave"}},
    {card::kDestroyAllUndead, {}, {"*:*monster-up-*>*grave"}},
    {card::kPurgeFoeStrongMonsters, {}, {"*:foe-monster*>*grave", "*:foe-hand>*grave"}},
    {card::kDestroyAllPyres, {}, {"*:*monster-up-*>*grave"}},
    {card::kDestroyAllSeraphs, {}, {"*:*monster-up-*>*grave"}},
    {card::kDestroyAllMachines, {}, {"*:*monster-up-*>*grave"}},
    {card::kRitualPsion8, {}, {"*:hand>*grave", "*:monster*>*grave", "*:hand>monster-up-*"}},
    {card::kRitualStone8, {}, {"*:hand>*grave", "*:monster*>*grave", "*:hand>monster-up-*"}},
    {card::kDestroyFoeSpellTraps, {}, {"*:foe-spell*>*grave", "*:foe-field*>*grave"}},
    {card::kRitualStorm7, {}, {"*:hand>*grave", "*:monster*>*grave", "*:hand>monster-up-*"}},
    {card::kRitualRadiantInsect6, {}, {"*:hand>*grave", "*:monster*>*grave", "*:hand>monster-up-*"}},
    {card::kRitualUndead6, {}, {"*:hand>*grave", "*:monster*>*grave", "*:hand>monster-up-*"}},
    {card::kRitualBlazeInsect6, {}, {"*:hand>*grave", "*:monster*>*grave", "*:hand>monster-up-*"}},
    {card::kRitualUmbralPyre7, {}, {"*:hand>*grave", "*:monster*>*grave", "*:hand>monster-up-*"}},
    {card::kDestroySummonedDef500, {}, {"1 *:foe-monster*>*grave"}},
    {card::kDestroySummonedAtk500, {}, {"1 *:foe-monster*>*grave"}},
    {card::kFlipUpDestroyDef2000, {}, {"1 *:*monster-down-def>*grave"}},
    {card::kDestroyFoeStrongestAtk, {}, {"*:foe-monster-up-atk>*grave"}},
    {card::kLowFlipBane, {}, {"*:*monster*>*grave"}},
    {card::kRitualSorcerer8, {}, {"*:hand>*grave", "*:monster*>*grave", "*:hand>monster-up-*"}},
    {card::kRitualBeast7, {}, {"*:hand>*grave", "*:monster*>*grave", "*:hand>monster-up-*"}},
    {card::kRitualSerpent8, {}, {"*:hand>*grave", "*:monster*>*grave", "*:hand>monster-up-*"}},
    {card::kRitualAvian7, {}, {"*:hand>*grave", "*:monster*>*grave", "*:hand>monster-up-*"}},
    {card::kRitualPsion6, {}, {"*:hand>*grave", "*:monster*>*grave", "*:hand>monster-up-*"}},
    {card::kRitualBlazePyre7, {}, {"*:hand>*grave", "*:monster*>*grave", "*:hand>monster-up-*"}},
    {card::kRitualSerpent8Twin, {}, {"*:hand>*grave", "*:monster*>*grave", "*:hand>monster-up-*"}},
    // its battles' damage goes to the opponent too
    {card::kHoldsAttachedFoe, {kNone, kAnyLoss}, {"*:foe-monster*>spell*", "*:foe-monster*>*grave"}},
    {card::kSelfWipeBurnsHalfAtk, {kNone, kAnyLoss}, {"*:monster*>*grave"}},
    {card::kEquipsAttackerThenDestroys, {kNone, kAnyLoss}, {"*:monster*>spell-up", "*:foe-monster*>*grave"}},
    {card::kThreeCoinsDestroy, {}, {"1 *:foe-monster*>*grave"}},
    {card::kTributeAttackerPyreBoost, {}, {"own:nowhere>monster*"}},
    // drawn, it costs the drawer
    {card::kFlipShuffleIntoFoeDeck, {loss(1000), kNone}, {"*:monster*>foe-deck*", "own:hand>monster-up-def"}},
    {card::kTrioTributeAndReturn, {}, {"own:grave>monster*"}},
    {card::kDestroyBothLoseAtk, {kAnyLoss, kAnyLoss}, {"1 *:*monster-up-*>*grave"}},
    {card::kBattleDecoys, {}, {"own:deck*>monster-down-def", "*:monster*>monster-down-def"}},
    {card::kReviveBattleDestroyed, {}, {"1 *:*grave>*monster*"}},
    {card::kRitualSummonsFoeHolder, {}, {"*:hand>*grave", "*:monster*>*grave", "*:hand>monster-up-*"}},
    {card::kRemoveHandCardThreeTurns, {}, {"1 *:foe-hand>*removed"}},
    {card::kSummonTwoKnightsFromHand, {}, {"2 *:hand>monster*"}},
    // a card drawn and discarded at once
    {card::kDrawThreeDiscardTwo, {}, {"3 own:deck*>hand", "2 *:hand>*grave", "2 own:deck*>grave"}},
    {card::kSendAllCopiesToGrave, {}, {"*:*deck*>*grave", "*:*hand>*grave", "*:*extra>*grave"}},
    {card::kStealRedirectsAttack, {kAnyLoss, kAnyLoss}, {"*:foe-monster*>monster*", "*:*monster*>battle",
                                                         "*:battle>*grave", "*:*monster-down-*>*monster-up-*"}},
    {card::kDestroyLowestAtkFoe, {}, {"1 *:foe-monster-up-*>*grave"}},
    {card::kDestroySummoned1000Atk, {}, {"1 *:foe-monster*>*grave"}},
    {card::kFusionSummonSpell, {}, {"*:hand>*grave", "*:monster*>*grave", "*:extra>monster-up-*"}},
    {card::kDestroyFaceUpTrap, {}, {"1 *:*spell-up>*grave"}},
    {card::kDestroyTwoOwnOneFoe, {}, {"3 *:*monster*>*grave"}},
    {card::kGainLife400, {gain(400), kNone}, {}},
    {card::kBurn300, {kNone, loss(300)}, {}},
    {card::kReviveFromEitherGrave, {}, {"1 *:*grave>monster*"}},
    {card::kDestroySpellZoneNonTrap, {}, {"1 *:*spell*>*grave", "1 *:*field*>*grave"}},
    {card::kDrawTwo, {}, {"2 own:deck*>hand"}},
    {card::kRemoveTwoFoeGraveMonsters, {}, {"2 foe:foe-grave>foe-removed"}},
    // paid as it resolves where its player is asked then; the summon's
    // tributes (an opponent's monster lent by 1220 among them) and what the
    // summon wakes: a monster that destroys itself
    {card::kPaidExtraNormalSummon, {loss(500), kNone}, {"*:hand>monster*", "*:*monster*>*grave"}},
    {card::kCounterAllMonsterWipe, {}, {"*:foe-monster*>*grave"}},
    {card::kCounterFoeMonsterWipe, {}, {"*:foe-monster*>*grave"}},
    {card::kDiscardDestroyMonster, {}, {"1 *:*monster*>*grave"}},
    {card::kRemoveFiveGraveCards, {}, {"5 *:*grave>*removed"}},
    {card::kDiscardUpToThreeMonsters, {}, {"3 *:hand>*grave"}},
    {card::kRevivalLock, {}, {"*:*monster*>*grave"}},
    {card::kHalfLifeNegateAny, {}, {"*:*monster*>*grave", "*:*spell*>*grave", "*:*field*>*grave"}},
    {card::kDiscardNegateSpell, {}, {"*:foe-spell*>*grave", "*:foe-field*>*grave"}},
    {card::kPay1000NegateTrap, {}, {"*:foe-spell*>*grave"}},
    {card::kTributeNegateSummon, {}, {"*:*monster*>*grave"}},
    {card::kBurn500PerFoeMonster, {kNone, loss_per(500, Counted::kHisMonsters)}, {}},
    {card::kFusionSummonSpellAlt, {}, {"*:hand>*grave", "*:monster*>*grave", "*:extra>monster-up-*"}},
    {card::kDestroyAllFaceUpStorm, {}, {"*:*monster-up-*>*grave"}},
    {card::kDestroyAllFaceUpBeast, {}, {"*:*monster-up-*>*grave"}},
    {card::kDiscardCounter, {kNone, loss_per(500, Counted::kUnseen)}, {}},
    {card::kBurn200PerFoeHandCard, {kNone, loss_per(200, Counted::kHisHand)}, {}},
    {card::kSearchFusionSummonSpell, {}, {"1 own:deck*>hand"}},
    {card::kEquip500ReturnsToDeckTop, {}, {"own:grave>deck-top"}},
    {card::kFoeAttackerToDefence, {}, {"1 *:foe-monster-up-atk>foe-monster-up-def"}},
    {card::kDiscardOnDamage, {}, {"1 *:foe-hand>*grave"}},
    {card::kBouncesAttacker, {}, {"*:foe-monster*>*hand"}},
    {card::kRecurringDeckSummon1500, {}, {"1 own:deck*>monster*"}},
    {card::kDestroyFoeAttackPosition, {}, {"*:foe-monster*-atk>*grave"}},
    {card::kEachPlayerTributes, {}, {"*:foe-monster*>*grave"}},
    {card::kDestroySpellTrapAndField, {}, {"*:*spell*>*grave", "*:*field*>*grave"}},
    {card::kCounterSpellZoneWipe, {}, {"*:foe-spell*>*grave", "*:foe-field*>*grave"}},
    // a card for each copy in force, under one show
    {card::kMillOnAttack, {}, {"*:foe-deck*>*grave"}},
    {card::kStandbyFlipAllPositions, {}, {"*:*monster*>*monster-up-*", "*:*monster-down-atk>*monster-down-def"}},
    {card::kDrawOneFoeGains1000, {kNone, gain(1000)}, {"1 own:deck*>hand"}},
    {card::kAttackToll, {loss_per(500, Counted::kCopiesInForce), kNone}, {}},
    {card::kDiscardFiveWipeField, {}, {"*:*monster*>*grave", "*:*spell*>*grave", "*:*field*>*grave"}},
    // in each of the opponent's standby phases
    {card::kEquipTakesFoeControl, {kNone, gain(1000)}, {}},
    {card::kDefenceField, {}, {"*:foe-field-up>*grave"}},
    {card::kPay1000DiscardFoeChoice, {}, {"1 *:foe-hand>*grave"}},
    {card::kPay1000FoeDiscardsTwo, {}, {"2 *:foe-hand>*grave"}},
    {card::kDiscardTwoTurnFaceDown, {}, {"1 *:*monster-up-*>*monster-down-*"}},
    {card::kShuffleFoeHandCard, {}, {"1 *:foe-hand>*deck*"}},
    // the card played from the hand, and the tributes of a summon from it (an
    // opponent's monster lent by 1220 among them)
    {card::kHandToll, {loss_per(500, Counted::kCopiesInForce), kNone}, {"*:hand>*", "*:*monster*>*grave"}},
    {card::kDestroyAnySpellZoneCard, {}, {"1 *:*spell*>*grave", "1 *:*field*>*grave"}},
    {card::kReturnSpellZonesToHand, {}, {"*:*spell*>*hand", "*:*field*>*hand"}},
    {card::kOneOfFiveFromDeck, {}, {"1 own:deck*>hand", "4 own:deck*>grave"}},
    {card::kSpellFromFoeGrave, {}, {"1 foe:foe-grave>hand"}},
    {card::kGain300PerMonster, {gain_per(300, Counted::kFieldMonsters), kNone}, {}},
    {card::kBlocksOpponent, {kNone, gain(1000)}, {}},
    {card::kDestroyThenSetFromHand, {}, {"1 *:foe-spell*>*grave", "1 *:foe-field*>*grave", "1 *:hand>spell-down",
                                          "1 *:hand>field-down", "1 *:field*>*grave"}},
    {card::kBoundRevivalTrap, {}, {"1 own:grave>monster-up-atk"}},
    {card::kDestroyChosenAttribute, {}, {"*:*monster-up-*>*grave"}},
    {card::kGainAttackerAtk, {kAnyGain, kNone}, {}},
    // its upkeep
    {card::kHalvesAttackerAtk, {loss(2000), kNone}, {}},
    {card::kFlipWipeSummonTopFive, {}, {"*:*monster*>*grave", "*:battle>*grave", "own:deck*>hand",
                                        "foe:foe-deck*>foe-hand", "own:deck*>monster*",
                                        "foe:foe-deck*>foe-monster*", "own:deck*>grave", "foe:foe-deck*>foe-grave"}},
    {card::kBattleDeathSummonsBlaze, {}, {"1 own:deck*>monster-up-atk"}},
    {card::kSummonSearchRitualMonster, {}, {"1 own:deck*>hand"}},
    {card::kBattleDeathSummonsAqua, {}, {"1 own:deck*>monster-up-atk"}},
    {card::kLoneMonsterDefends, {}, {"*:monster-up-atk>monster-up-def"}},
    {card::kBattleDeathBurnCopies, {kNone, loss(500)}, {"own:deck*>monster-up-atk"}},
    {card::kBattleDeathHealCopies, {gain(1000), kNone}, {"own:deck*>monster-down-def"}},
    {card::kGraveSummonFlip, {}, {"own:grave>monster*", "foe:foe-grave>foe-monster*"}},
    {card::kBattleDeathSummonsRadiant, {}, {"1 own:deck*>monster-up-atk"}},
    {card::kBattleDeathSummonsTerra, {}, {"1 own:deck*>monster-up-atk"}},
    {card::kBattleDeathSummonsGale, {}, {"1 own:deck*>monster-up-atk"}},
    {card::kSummonSearchRitualSpell, {}, {"1 own:deck*>hand"}},
    {card::kBattleDeathSummonsUmbral, {}, {"1 own:deck*>monster-up-atk"}},
    {card::kDestroysSameNameMonster, {}, {"*:*monster*>*grave"}},
    {card::kBlazeFieldAtk500, {}, {"*:foe-field-up>*grave"}},
    {card::kTerraFieldAtk500, {}, {"*:foe-field-up>*grave"}},
    {card::kAquaFieldAtk500, {}, {"*:foe-field-up>*grave"}},
    {card::kGaleFieldAtk500, {}, {"*:foe-field-up>*grave"}},
    {card::kRadiantFieldAtk500, {}, {"*:foe-field-up>*grave"}},
    {card::kUmbralFieldAtk500, {}, {"*:foe-field-up>*grave"}},
    // its upkeep
    {card::kStrongAttackBan, {loss(100), kNone}, {}},
    {card::kSpellLossDestroysCard, {}, {"1 *:*spell*>*grave", "1 *:*field*>*grave"}},
    {card::kTrapLossDestroysCard, {}, {"1 *:*spell*>*grave", "1 *:*field*>*grave"}},
    {card::kGain1000OnDamage, {gain_per(500, Counted::kOwnGraveCopies, 1000), kNone}, {}},
    {card::kDrawTwoOnFoeExtraDraw, {}, {"2 own:deck*>hand"}},
    {card::kFoeMatchesDiscards, {}, {"*:foe-hand>*grave"}},
    // its upkeep: a monster tributed
    {card::kTypeCannotAttack, {}, {"*:*monster*>*grave"}},
    {card::kAddThreeNormalsFromGrave, {}, {"3 own:grave>hand"}},
    // a monster back in its hand and set again shows as one move between monster zones
    {card::kBounceAllResetFaceDown, {}, {"*:*monster*>*hand", "*:*monster*>*extra", "*:hand>monster-down-def",
                                         "*:foe-hand>foe-monster-down-def", "*:*monster*>*monster-down-def"}},
    {card::kFlipAllBurn500PerEffect, {kNone, loss_per(500, Counted::kFieldFaceUpEffectMonsters)},
     {"*:*monster-down-def>*monster-up-def"}},
    // its upkeep
    {card::kSpellNegator, {loss(700), kNone}, {}},
    {card::kRemoveSetMonsterCopies, {}, {"1 *:*monster-down-*>*removed", "*:*deck*>*removed"}},
    {card::kRemoveSetSpellZoneCard, {}, {"1 *:*spell-down>*removed", "1 *:*field-down>*removed", "*:*deck*>*removed"}},
    {card::kGraveSummonSpell, {}, {"own:grave>monster-down-def", "foe:foe-grave>foe-monster-down-def"}},
    {card::kBoundRevivalSpell, {}, {"1 own:grave>monster-up-atk"}},
    {card::kFlipShuffleAllResummon, {}, {"*:*monster*>*deck*", "*:*monster*>*extra",
                                         "*:*monster*>*monster-down-def", "*:*monster*>*grave",
                                         "own:deck*>monster-down-def", "foe:foe-deck*>foe-monster-down-def",
                                         "own:deck*>grave", "foe:foe-deck*>foe-grave"}},
    {card::kEquipsAttackerGainsHalfAtk, {kAnyGain, kNone}, {"*:monster*>spell-up"}},
    {card::kChangeFoePositions, {}, {"*:foe-monster-up-*>foe-monster-up-*"}},
    {card::kGainDirectDamage, {kAnyGain, kNone}, {}},
    {card::kSerpentEquipAtk700, {}, {"*:*monster*>*grave"}},
    {card::kFaceDownRepelsEffects, {}, {"*:monster-up-def>monster-up-atk", "*:monster-down-def>monster-up-def",
                                        "*:*monster*>*grave", "*:*spell*>*grave", "*:*field*>*grave"}},
    {card::kHandCardSwap, {}, {"1 *:hand>foe-hand", "1 *:foe-hand>hand"}},
    {card::kDestroyWhileViperUp, {}, {"1 *:foe-monster*>*grave"}},
    {card::kHalfLifeForViper, {}, {"1 own:deck*>monster*"}},
    {card::kDestroyAndGiveMonster, {}, {"1 *:foe-monster*>*grave", "1 *:monster*>foe-monster*"}},
    {card::kAttackBackfireDamage, {kNone, kAnyLoss}, {}},
    {card::kDiscardAndRedrawHands, {}, {"*:hand>*grave", "*:foe-hand>*grave", "*:deck*>hand",
                                        "*:foe-deck*>foe-hand"}},
    {card::kTokenPerFreeZone, {}, {"own:nowhere>monster-up-def"}},
    {card::kSummonFetchesRam, {}, {"1 own:deck*>hand"}},
    {card::kDestroyRevivesMaterial, {}, {"own:grave>monster*"}},
    {card::kBecomesWeakeningEquip, {}, {"own:grave>spell-up"}},
    {card::kFlipTurnsAttackOnAlly, {kAnyLoss, kAnyLoss}, {"*:monster-down-def>monster-up-def", "*:*monster*>battle",
                                                          "*:battle>*grave", "*:*monster-down-*>*monster-up-*"}},
    {card::kFourTokenWall, {}, {"4 own:nowhere>monster-up-def"}},
    {card::kSweepLowerDefFoes, {}, {"*:foe-monster*>*grave"}},
    {card::kFlipStealsUndead, {}, {"*:foe-monster*>monster*"}},
    {card::kFlipBothDiscard, {}, {"1 *:hand>*grave", "1 *:foe-hand>*grave"}},
    {card::kDeathStealsViaTether, {}, {"own:deck*>spell-up", "own:deck*>grave", "*:foe-monster*>monster*"}},
    {card::kControlTether, {}, {"*:spell*>*deck*"}},
    {card::kAvengeFallenMonster, {}, {"1 *:*monster*>*grave"}},
    {card::kLowLifeDrain500, {kNone, loss(500)}, {}},
    {card::kCoinTossRefillHand, {}, {"own:deck*>hand"}},
    {card::kDamageReprisal700, {kNone, loss_per(300, Counted::kOwnGraveCopies, 700)}, {}},
    {card::kGainLifeAfterDraws, {gain(500), kNone}, {}},
    {card::kGraveSendBurn300, {loss_per(300, Counted::kUnseen), loss_per(300, Counted::kUnseen)}, {}},
    {card::kFlipSummonsCopy, {}, {"1 own:deck*>monster-down-def"}},
    // the standby loss goes to the turn player
    {card::kClearFieldsDrain500, {loss(500), kNone, true}, {"*:*field*>*grave"}},
    {card::kBothGainLife1000, {gain(1000), gain(1000)}, {}},
    {card::kRecycleHandRedraw, {}, {"own:monster*>deck*", "own:hand>deck*", "own:deck*>hand", "own:monster*>hand"}},
    {card::kShiftTargetOrAttack, {kAnyLoss, kAnyLoss}, {"*:monster-down-def>monster-up-def", "*:*monster*>battle",
                                                        "*:battle>*grave", "*:*monster-down-*>*monster-up-*"}},
    {card::kTributeLevelUpPyre, {}, {"1 own:deck*>monster*"}},
    {card::kRemoveUntilStandby, {}, {"1 *:monster*>*removed"}},
    {card::kSpellNegateUnlessDiscard, {}, {"*:foe-spell*>*grave", "*:foe-field*>*grave", "*:foe-hand>*grave"}},
    {card::kEndPurgeLowLevel, {}, {"*:*monster-up-*>*grave"}},
    {card::kDiscardSpellBurn500, {kNone, loss(500)}, {}},
    {card::kRevealsSetMonster, {}, {"*:foe-monster-down-def>foe-monster-up-atk"}},
    {card::kHoldsFallenAttacker, {}, {"1 *:*grave>spell-up"}},
    {card::kFlipChangesPosition, {}, {"1 *:*monster-up-*>*monster-up-*"}},
    {card::kAbsorbsFoeMonster, {}, {"*:foe-monster*>spell*", "*:foe-monster*>*grave"}},
    {card::kFlipDestroysSetEffect, {}, {"1 *:foe-monster-down-def>*grave"}},
    {card::kFlipDestroysLevelFour, {}, {"*:foe-monster-up-*>*grave"}},
    {card::kRevivesItsKill, {}, {"1 *:*grave>monster*"}},
    {card::kDefendsAfterAttack, {}, {"*:monster-up-atk>monster-up-def"}},
    {card::kPayToReviveNextTurn, {}, {"1 own:grave>monster*"}},
    {card::kOneOfThreeFromHand, {}, {"*:hand>*grave", "*:hand>monster*"}},
    {card::kRitualEightLevels, {}, {"*:hand>*grave", "*:monster*>*grave", "*:hand>monster-up-*"}},
    {card::kSpellOwnerDrain500, {kNone, loss(500), true}, {}},
    {card::kEquipLockDrain500, {kNone, loss(500), true}, {}},
    // its upkeep
    {card::kAtkUpDefDown1000, {loss(1000), kNone}, {}},
    {card::kDiscardReclaimsFallen, {}, {"1 own:grave>hand"}},
    // its upkeep
    {card::kCoinZeroesAttacker, {loss(500), kNone}, {}},
    {card::kSummonWipesMonsters, {}, {"*:*monster*>*grave"}},
    {card::kOwnSummonBan, {}, {"own:nowhere>monster*"}},
    {card::kRedirectsToWeaver, {kAnyLoss, kAnyLoss}, {"*:*monster*>battle", "*:battle>*grave",
                                                      "*:*monster-down-*>*monster-up-*"}},
    {card::kGraveSummonDraw, {}, {"1 own:deck*>hand"}},
    {card::kFallenToDeckTop, {}, {"1 own:grave>deck-top"}},
    // its upkeep: a monster tributed
    {card::kTributeUpkeepSpell, {}, {"*:*monster*>*grave"}},
    {card::kTwoTributeBurn1200, {kNone, loss(1200)}, {}},
    {card::kFallenToDeckBottom, {}, {"1 own:grave>deck-bottom"}},
    {card::kLifeGainBurn500, {kNone, kAnyLoss}, {}},
    {card::kFlipBanishDeckBurn, {kNone, loss(800)}, {}},
    {card::kFlipBanishHandBurn, {kNone, loss(800)}, {}},
    {card::kAttackPosLife1000, {gain(1000), kNone}, {}},
    {card::kDefencePosLife1000, {gain(1000), kNone}, {}},
    {card::kDiscardedSpellToDeck, {}, {"1 own:grave>deck-bottom"}},
    {card::kStandbyLife800, {gain(800), kNone}, {}},
    {card::kTwoTributeLife1000, {gain(1000), kNone}, {}},
    {card::kFallenToHand, {}, {"1 own:grave>hand"}},
    {card::kLifePerGraveCopy, {gain(200), kNone}, {}},
    {card::kTrapDrawsOne, {}, {"1 own:deck*>hand"}},
    {card::kDestroySkipDraw, {}, {"1 *:*monster-up-*>*grave"}},
    {card::kNoSpecialSummons, {}, {"*:*monster*>*grave"}},
    {card::kGraveyardShield, {}, {"2 foe:foe-grave>foe-removed"}},
    {card::kFlipExtraDeckSummon, {}, {"1 own:extra>monster*"}},
    {card::kBanishesBeasts, {}, {"own:grave>spell-up", "*:foe-monster*>monster*"}},
    {card::kBanishesTerra, {}, {"*:foe-monster-up-*>foe-monster-up-*"}},
    {card::kBanishesGale, {}, {"*:foe-monster-up-*>foe-monster-up-*"}},
    {card::kGraveSummonOffer, {}, {"1 foe:foe-grave>foe-monster*"}},
    {card::kFlipBouncesTwo, {}, {"2 *:*spell*>*hand", "2 *:*field*>*hand"}},
    {card::kAttackDeflector, {kAnyLoss, kAnyLoss}, {"*:monster-down-def>monster-up-def", "*:*monster*>battle",
                                                    "*:battle>*grave", "*:*monster-down-*>*monster-up-*"}},
    {card::kFlipReclaimsTwo, {}, {"2 own:grave>hand"}},
    {card::kTributeNegatesSpell, {}, {"*:foe-spell*>*grave", "*:foe-field*>*grave"}},
    {card::kSummonBanFusion, {}, {"*:monster*>*grave"}},
    {card::kGathersAllEquips, {}, {"*:*spell*>*grave"}},
    // a letter taken by the tripwire costs 2000
    {card::kFourLettersWin, {loss(2000), kNone}, {"own:deck*>spell-up", "*:hand>spell-up"}},
    {card::kForcesOtherAttacker, {kAnyLoss, kAnyLoss}, {"*:foe-monster*>foe-monster-up-atk", "*:*monster*>battle",
                                                        "*:battle>*grave", "*:*monster-down-*>*monster-up-*"}},
    {card::kTargetSpellCounter, {}, {"*:foe-spell*>*grave", "*:foe-field*>*grave"}},
    {card::kBanishCountDestroys, {}, {"1 *:*monster-up-*>*grave"}},
    {card::kBanishedFoeDrain100, {kNone, loss_per(100, Counted::kHisRemovedMonsters)}, {}},
    {card::kDieLevelPurge, {}, {"*:*monster-up-*>*grave"}},
    {card::kUnstoppableBounce, {}, {"1 *:foe-spell*>*hand", "1 *:foe-field*>*hand"}},
    {card::kProbesSetCard, {}, {"*:spell*>*deck*", "*:*spell-down>*grave", "*:*spell-down>*spell-up"}},
    {card::kDefuseMonster, {}, {"*:*monster*>*extra", "own:grave>monster*"}},
    {card::kBanishingFusion, {}, {"*:foe-field-up>*grave", "*:hand>*removed", "*:monster*>*removed",
                                  "own:extra>monster-up-*"}},
    {card::kEquipDoomsMonster, {}, {"*:*monster*>*grave"}},
    {card::kBanishedToGrave, {}, {"3 own:removed>grave"}},
    {card::kHandDamageStopperReprint, {}, {"*:hand>*grave"}},
    {card::kFourTokenWallReprint, {}, {"4 own:nowhere>monster-up-def"}},
};

// Whether the text matches the pattern, "*" standing for any letters.
bool matches(std::string_view pattern, std::string_view text) {
  // The pattern has to use up the whole text, so "hand" does not match a longer word that merely
  // begins with it.
  if (pattern.empty()) return text.empty();
  if (pattern.front() == '*') {
    // The star is tried over every length, from no letters up to the whole rest of the text, hence
    // the <= in the bound. That is how "*grave" takes both "grave" and "foe-grave", and "monster*"
    // takes "monster-up-atk". The tries multiply with each further star, which stays cheap for the
    // few stars a pattern has.
    for (std::size_t skip = 0; skip <= text.size(); ++skip)
      if (matches(pattern.substr(1), text.substr(skip))) return true;
    return false;
  }
  // The test for an empty text has to come first, since front() on an empty view is undefined.
  return !text.empty() && pattern.front() == text.front() && matches(pattern.substr(1), text.substr(1));
}

// "own:hand>deck-bottom" into whose, from and to.
struct MoveWords {
  // These are views into the text that was cut, so that text must outlive them.
  std::string_view whose, from, to;
};
// Expects one colon and an arrow after it and does not check for them; a row written without
// either would be cut in the wrong places.
MoveWords words_of(std::string_view move) {
  const std::size_t colon = move.find(':');
  const std::size_t arrow = move.find('>');
  // For "own:hand>deck-bottom" the colon is at 3 and the arrow at 8: whose is the first 3 letters,
  // from is the 8 - 3 - 1 = 4 letters starting at 4, "hand", and to is everything from 9 on.
  return {move.substr(0, colon), move.substr(colon + 1, arrow - colon - 1), move.substr(arrow + 1)};
}

// The names a place may be given by a text: the place itself; a graveyard
// for the removed pile (a card bound for the graveyard while the ranger
// removes such cards from play); the hand or the deck for the extra deck of
// a fusion monster (which returns there); the top and the bottom for a deck
// of one card; any place for a deck that held no card before.
std::vector<std::string> names_of_place(std::string_view to, bool extra_deck_card, bool face_up_sets) {
  // The exact place comes first and the looser names are added to it, so a row that names the
  // exact place keeps matching.
  std::vector<std::string> names{std::string(to)};
  // The side is split off here and put back by the lambda below, so that the looser names stay on
  // the same side of the field: "foe-removed" gains "foe-grave" but not "grave".
  const std::string_view side = to.starts_with("foe-") ? "foe-" : "";
  const std::string_view place = to.substr(side.size());
  const auto also = [&](std::string_view other) { names.push_back(std::string(side) + std::string(other)); };
  // This goes one way. A row that says graveyard accepts the removed pile, but a row that says
  // removed does not accept a card that went to the graveyard.
  if (place == "removed") also("grave");
  // With this a row such as "1 *:*monster*>*hand" holds for a fusion monster too, whose move ends
  // in "extra". The flag comes from the move, so another card that ends there gets no looser name.
  if (place == "extra" && extra_deck_card) {
    also("hand");
    also("deck");
  }
  // In such a deck the top and the bottom are one place, so a row that asks for either end has to
  // be satisfied.
  if (place == "deck-alone" || place == "deck-new") {
    also("deck-top");
    also("deck-bottom");
  }
  // A pattern that ends in "deck" without a star, such as "*:hand>*deck", would not match
  // "deck-new" by itself.
  if (place == "deck-new") also("deck");
  // While sets are made face up, a monster put face down comes face up.
  if (place == "monster-up-def" && face_up_sets) also("monster-down-def");
  return names;
}

bool is_token(engine::CardNumber number) { return engine::card_number_is_token(number); }

// A move the text names: its pattern, and how many cards at most move so
// (0: any number). "2 own:deck*>hand": two cards at most.
struct NamedMove {
  // A view into the row's own text, which is a string literal in the table and so stays valid.
  std::string_view pattern;
  int most = 0;
};
// Splits the optional limit off the front of a row's text. The first space marks it, so a pattern
// itself must hold no space, and what stands before the space must be digits, as nothing checks
// them.
NamedMove named_move(std::string_view text) {
  // Without a number the whole text is the pattern and most stays 0, which fault_of reads as no
  // limit.
  NamedMove named{text};
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return named;
  // Builds the number digit by digit: "2 own:deck*>hand" gives 0 * 10 + 2 = 2 and leaves
  // "own:deck*>hand" as the pattern; a prefix of "12" would go from 1 to 12.
  for (const char digit : text.substr(0, space)) named.most = named.most * 10 + (digit - '0');
  named.pattern = text.substr(space + 1);
  return named;
}

// The first of the row's moves that names the move, or -1. A token leaves
// the field for nowhere where the text names a pile.
int named_by(const OutcomeRule& rule, const CardMove& m, int player, bool face_up_sets) {
  // Kept in a local string because the words below are views into it; calling words_of on the
  // temporary directly would leave them dangling.
  const std::string seen = move_name(m, player);
  const MoveWords words = words_of(seen);
  // The order of the row's patterns decides which of them a move is counted for, as the search
  // stops at the first fit. For a monster's move ending in "removed" and the pattern "1
  // *:*monster*>*grave", whose and from fit at once, "removed" does not fit "*grave", and the
  // second name of the place, "grave", does.
  for (std::size_t i = 0; i < rule.moves.size(); ++i) {
    // Unused places of the row hold null. They are passed over rather than taken as the end of the
    // list.
    if (rule.moves[i] == nullptr) continue;
    const MoveWords named = words_of(named_move(rule.moves[i]).pattern);
    // Whose card it is and where it came from must match as they are; the looser names are tried
    // for the destination alone.
    if (!matches(named.whose, words.whose) || !matches(named.from, words.from)) continue;
    // This stands before the destination is compared: once whose and from fit, a token that went
    // to nowhere counts for the pattern whatever place the pattern ends in. A destroyed token thus
    // satisfies "*:*monster*>*grave" just as a returned one satisfies "*:*monster*>*hand".
    if (is_token(m.number) && words.to == "nowhere") return static_cast<int>(i);
    for (const std::string& to : names_of_place(words.to, m.extra_deck_card, face_up_sets))
      if (matches(named.to, to)) return static_cast<int>(i);
  }
  return -1;
}
// For callers that need to know whether the row names the move but not which pattern does, and so
// apply no limit.
bool names_move(const OutcomeRule& rule, const CardMove& m, int player, bool face_up_sets) {
  return named_by(rule, m, player, face_up_sets) >= 0;
}

// The cards that leave with another card that left the field: the guards of
// the field that shields them, the world-bound monsters of the permit, the
// letters and the card that places them (each takes the others along).
struct Dependents {
  // Lists shorter than five leave places unfilled; the search in follows passes over entries equal
  // to engine::kNoCard.
  std::array<engine::CardNumber, 5> leavers;
  std::array<engine::CardNumber, 5> followers;
};
// Serves as leavers and followers at once, since any of the five leaving can take the others
// along. The check on handles in follows keeps a card from being its own reason.
constexpr std::array<engine::CardNumber, 5> kLettersAndTheirCard = {card::kFourLettersWin, card::kFirstLetter, card::kSecondLetter,
                                                             card::kThirdLetter, card::kLastLetter};
// The relation runs from leavers to followers. When kWorldPermit leaves the field, a world-bound
// monster going to the graveyard in the same outcome is excused; a world-bound monster leaving
// does not excuse the permit.
constexpr Dependents kDependents[] = {
    {{card::kFieldFiendUpWyrmDown}, {card::kSanctumNoBattleDamage}},
    {{card::kWorldPermit}, {card::kWorldBound, card::kWorldBoundSorcerer, card::kWorldBoundReptile, card::kWorldBoundAvian}},
    {kLettersAndTheirCard, kLettersAndTheirCard},
};

// The moves a card makes by its own rule in the step of another card's
// effect: a monster summoned in attack position that goes to defence, a set
// monster that turns itself face up to stop an effect, a monster destroyed
// as it is normal summoned (from the hand to the graveyard in one effect).
struct OwnMove {
  engine::CardNumber card;
  // Matched against the whole move in one piece, unlike the rows: it takes no leading number, and
  // the looser names of names_of_place are not tried, so it must be written for the exact words
  // move_name gives.
  const char* move;
};
// The card here is the one that moves, whichever card's effect is being judged.
constexpr OwnMove kOwnMoves[] = {{card::kDefenceAttacker, "*:*monster-up-atk>*monster-up-def"},
                                 {card::kFaceDownRepelsEffects, "*:*monster-down-*>*monster-up-*"},
                                 {card::kSelfDestroysOnSummon, "*:hand>*grave"}};

// The moves another card's rule makes inside an effect, as its show there
// tells: the monsters drawn under the purge's lasting rule, sent to the
// graveyard.
constexpr OwnMove kMovesOfShownRules[] = {{card::kPurgeFoeStrongMonsters, "*:*deck*>*grave"}};

// Takes locations 0 to 10, both included, as the field, so the range has to follow the engine's
// numbering of zones. A negative location is not on the field.
bool in_field_zone(const CardSpot& spot) { return spot.location >= 0 && spot.location <= 10; }
bool in_graveyard_or_removed(const CardSpot& spot) {
  return spot.location == engine::LOC_GRAVEYARD || spot.location == engine::LOC_REMOVED;
}
// Numbers with the same first printing count as one card, so the small tables above need not list
// reprints. outcome_rule compares the number itself instead, which is why a reprint has a row of
// its own there.
bool same_card(engine::CardNumber a, engine::CardNumber b) {
  return engine::card_first_printing(a) == engine::card_first_printing(b);
}

// The moves that are not the card's own doing: the card itself leaving the
// field or the hand for the graveyard (a spell once it resolved, a monster
// that pays with itself), a card attached to a monster that left the field
// following it, and a move another card makes by its own rule (the card
// itself moving, or a card shown inside the effect moving others).
bool follows(const CardOutcome& o, const CardMove& m) {
  // Asked before the tests on zones below, because moves such as a change from attack to defence
  // position stay on the field and would fail those tests.
  if (std::ranges::any_of(kOwnMoves, [&](const OwnMove& own) {
        return same_card(m.number, own.card) && matches(own.move, move_name(m, o.player));
      }))
    return true;
  // Here the card named by the table need not be the one that moves. It is enough that it is among
  // the cards shown inside this effect and that the move has the listed form.
  if (std::ranges::any_of(kMovesOfShownRules, [&](const OwnMove& rule) {
        return std::ranges::any_of(o.shown_inside, [&](engine::CardNumber shown) { return same_card(shown, rule.card); }) &&
               matches(rule.move, move_name(m, o.player));
      }))
    return true;
  // The card is recognised by its handle rather than its number, so a second copy that is
  // destroyed by the effect is not excused as the acting card. Hand to graveyard is included for
  // cards that pay with themselves from the hand.
  if (o.acted_by(m.handle) && (in_field_zone(m.from) || m.from.location == engine::LOC_HAND) &&
      in_graveyard_or_removed(m.to))
    return true;
  // From here on a move is excused only when a card went from the field to the graveyard or the
  // removed pile. An attached card that goes to the hand or the deck instead has to be named by
  // the row.
  if (!in_field_zone(m.from) || !in_graveyard_or_removed(m.to)) return false;
  // Any one of these marks on the move is enough, without looking at the other moves of the
  // outcome.
  if (m.link_left || m.orphaned || m.chain_card) return true;
  const auto among = [](const std::array<engine::CardNumber, 5>& cards, engine::CardNumber number) {
    return std::ranges::any_of(cards, [&](engine::CardNumber c) { return c != engine::kNoCard && same_card(c, number); });
  };
  // A follower is excused when another card of the same group left the field in this outcome,
  // wherever off the field it went. Two letters that go to the graveyard together excuse each
  // other, so neither is counted against a row's limit.
  return std::ranges::any_of(kDependents, [&](const Dependents& d) {
    return among(d.followers, m.number) && std::ranges::any_of(o.moves, [&](const CardMove& other) {
             return other.handle != m.handle && among(d.leavers, other.number) && in_field_zone(other.from) &&
                    !in_field_zone(other.to);
           });
  });
}

// The cards a text counts for an amount per card, `side` the player whose
// life points change; -1 for a count the board does not show.
int counted_cards(const CardOutcome& o, Counted counted, std::size_t side) {
  // The counts of the player whose life points change, who need not be the player of the effect:
  // for damage to the opponent these are the opponent's cards.
  const SideCounts& his = o.counts_before[side];
  const auto both = [](const std::array<SideCounts, 2>& counts, int SideCounts::*count) {
    return counts[0].*count + counts[1].*count;
  };
  // The counts are taken before the effect wherever it may move the very cards it counts: a spell
  // played from the hand or a monster destroyed would be missing afterwards.
  switch (counted) {
    case Counted::kNothing: return 0;
    case Counted::kHisMonsters: return his.monsters;
    case Counted::kHisSpellZoneCards: return his.spell_zone_cards;
    case Counted::kHisHand: return his.hand;
    case Counted::kHisRemovedMonsters: return his.removed_monsters;
    case Counted::kFieldMonsters: return both(o.counts_before, &SideCounts::monsters);
    // The one count taken after the effect. The row that uses it also turns monsters face up, and
    // those turned by the effect itself are visible only in the later counts.
    case Counted::kFieldFaceUpEffectMonsters: return both(o.counts_after, &SideCounts::face_up_effect_monsters);
    case Counted::kCopiesInForce: return both(o.counts_before, &SideCounts::copies_in_force);
    // Goes by the effect's player and not by side, so that damage to the opponent can depend on
    // copies in the graveyard of the player who deals it.
    case Counted::kOwnGraveCopies: return o.counts_before[static_cast<std::size_t>(o.player & 1)].grave_copies;
    case Counted::kUnseen: break;
  }
  // Differs from 0 on purpose: 0 is a known count of no cards and fixes the amount, while -1 makes
  // fits accept any whole number of cards.
  return -1;
}

// Whether the change of a player's life points fits what the text names:
// no change where it names none, its amount (or one cut short by life points
// at 0, or by a gain that stops at the most), its amount for the cards it
// counts, or a change of its sign.
bool fits(LifePoints named, const CardOutcome& o, std::size_t side) {
  constexpr int kMostLifePoints = 65535;  // a gain stops there
  // The change is signed, a loss being negative, and is set against amounts of the same sign;
  // after is what the player has left.
  const int change = o.life[side], after = o.life_after[side];
  if (!named.named()) return change == 0;
  // A change of 0 passes here too, since the amount is open and may come out as nothing. An amount
  // of 0 leaves the direction open; otherwise its sign alone is compared.
  if (named.any) return change == 0 || named.amount == 0 || (change > 0) == (named.amount > 0);
  // Takes a smaller change when the limit explains it. A loss of 500 against a player with 300
  // left shows as -300 with 0 after it and fits; -300 with 200 left does not. A gain of 1000 from
  // 65000 stops at 65535 and shows as 535.
  const auto cut_short = [&](int amount) {
    return amount < 0 ? after == 0 && change <= 0 && change >= amount
                      : after == kMostLifePoints && change >= 0 && change <= amount;
  };
  // Returning here for fixed amounts also guarantees that per_card is not 0 in the division
  // further down.
  if (named.per_card == 0) return change == named.amount || cut_short(named.amount);
  const int cards = counted_cards(o, named.counted, side);
  if (cards >= 0) {
    // Three monsters at 500 each with no first amount make 0 - 500 * 3 = -1500, which must be met
    // exactly unless the player dropped to 0 on the way. With no cards counted what remains is the
    // first amount.
    const int amount = named.amount + named.per_card * cards;
    return change == amount || cut_short(amount);
  }
  // Unseen: the first amount and a whole number of cards (none: no change);
  // or a change cut short, of any number of them.
  const int rest = change - named.amount;
  // The remainder finds amounts that are no multiple, the quotient those of the wrong sign. At
  // -500 a card, a rest of -1500 gives 3 and fits, while a rest of 500 gives -1 and does not,
  // though its remainder is 0 as well.
  const bool whole = rest % named.per_card == 0 && rest / named.per_card >= 0;
  // With the count unknown there is no amount to be cut short, so the largest possible one stands
  // in for it: any loss that ends at 0 fits, and any gain that ends at the most.
  return whole || cut_short(named.per_card > 0 ? kMostLifePoints : -kMostLifePoints);
}

// Guards both uses of life_agrees. In fault_of it lets an effect that changed nothing pass even
// where the row names an amount; in shows it keeps such an effect from counting as seen.
bool changes_life(const CardOutcome& o) { return o.life[0] != 0 || o.life[1] != 0; }

// Whether the life points changed as the rule names, for the effect's player and his opponent.
bool life_agrees(const LifeChange& life, const CardOutcome& o) {
  // The life points and counts lie by player number, not by own and foe, so the lowest bit of the
  // player picks the place and flipping it gives the opponent.
  const auto own = static_cast<std::size_t>(o.player & 1);
  const std::size_t foe = own ^ 1;
  // Both sides have to fit at once. A burn of {kNone, loss(500)} that also costs its own player
  // something is refused, though the opponent's loss is right.
  const auto agree = [&](std::size_t a, std::size_t b) { return fits(life.own, o, a) && fits(life.foe, o, b); };
  // The second try swaps the players as a pair. For {loss(500), kNone, true} a loss of 500 by
  // either player fits, but not by both, as the other one must show 0.
  return agree(own, foe) || (life.either_player && agree(foe, own));
}

// Words for the message of fault_of. The amounts keep their sign, so a loss of 500 reads "-500".
std::string amount_words(LifePoints p) {
  if (!p.named()) return "0";
  if (p.any) return p.amount > 0 ? "a gain" : p.amount < 0 ? "a loss" : "any";
  if (p.per_card != 0)
    return (p.amount != 0 ? std::to_string(p.amount) + " and " : "") + std::to_string(p.per_card) + " a card counted";
  return std::to_string(p.amount);
}

// The outcome of a card that acts on one player, seen from the other.
CardOutcome turned(const CardOutcome& o) {
  // Only the player changes in the copy. Life points and counts are stored by player number and
  // moves are worded for the player handed to move_name, so everything read through the new player
  // comes out from the other side. The turned mark stays set, so a copy sent through
  // as_the_text_reads again would be turned back.
  CardOutcome other = o;
  other.player ^= 1;
  return other;
}

// Gives the patterns as they stand in the row, limits included, for the message about a move that
// none of them names.
std::string named_moves(const OutcomeRule& rule) {
  std::string words;
  for (const char* pattern : rule.moves)
    if (pattern != nullptr) words += std::string(words.empty() ? "" : ", ") + pattern;
  return words.empty() ? "no move" : words;
}

}  // namespace

std::span<const OutcomeRule> outcome_rules() { return kOutcomeRules; }

// Searches from the top for the exact number, so if a card had two rows the second would not be
// reached. Null means that the card has no row, which outcome_fault accepts.
const OutcomeRule* outcome_rule(engine::CardNumber number) {
  const auto it = std::ranges::find(kOutcomeRules, number, &OutcomeRule::number);
  return it == std::end(kOutcomeRules) ? nullptr : &*it;
}

namespace {

// Checks life points first, then each move, then the limits, and returns at the first fault, so
// one message can hide further ones. An empty string means that no fault was found.
std::string fault_of(const OutcomeRule* rule, const CardOutcome& o) {
  // A card without a row is held to an empty one: any change of life points and any move that
  // follows does not excuse is a fault.
  const OutcomeRule none{o.number, {}, {}};
  // Refers to the row or to the local above without copying, so the empty row must stay declared
  // in this scope.
  const OutcomeRule& named = rule ? *rule : none;
  const std::string whose_text = rule ? "the text" : "no row of the outcome table";
  const auto own = static_cast<std::size_t>(o.player & 1);
  // Asked only when some life points changed, so an effect that came to nothing is no fault; the
  // row says what may happen, not what must.
  if (changes_life(o) && !life_agrees(named.life, o))
    return "life points " + std::to_string(o.life[own]) + "/" + std::to_string(o.life[own ^ 1]) + " where " + whose_text +
           " says " + amount_words(named.life.own) + "/" + amount_words(named.life.foe);
  // One counter for each pattern of the row, at the index named_by returns.
  std::array<int, kMostMoves> counted{};
  for (const CardMove& m : o.moves) {
    // Excused moves are left out before counting. Otherwise the spell of a row such as "1
    // *:*spell*>*grave" would use up the limit itself when it goes to the graveyard after
    // resolving.
    if (follows(o, m)) continue;
    const int by = named_by(named, m, o.player, o.face_up_sets);
    if (by < 0) return "a card moved " + move_name(m, o.player) + " where " + whose_text + " says " + named_moves(named);
    ++counted[static_cast<std::size_t>(by)];
  }
  // The limits can be judged only once all moves are counted. With "2 own:deck*>hand" and three
  // cards drawn, the counter is 3 and the message reads "3 cards moved own:deck*>hand where the
  // text says 2 at most". Fewer cards than the limit are no fault.
  for (std::size_t i = 0; i < named.moves.size(); ++i) {
    if (named.moves[i] == nullptr) continue;
    const NamedMove move = named_move(named.moves[i]);
    if (move.most > 0 && counted[i] > move.most)
      return std::to_string(counted[i]) + " cards moved " + std::string(move.pattern) + " where the text says " +
             std::to_string(move.most) + " at most";
  }
  return {};
}

}  // namespace

// Turned on the other player, a card does to him what it does to its player.
const CardOutcome& as_the_text_reads(const CardOutcome& o, CardOutcome& turned_back) {
  // The result refers either to o or to the caller's turned_back, so both have to outlive its use.
  // The copy is made only for a turned outcome.
  if (!o.turned) return o;
  turned_back = turned(o);
  return turned_back;
}

std::string outcome_fault(const OutcomeRule* rule, const CardOutcome& o) {
  // Declared here so that it lives until fault_of has returned, as the outcome passed on may refer
  // to it.
  CardOutcome turned_back;
  return fault_of(rule, as_the_text_reads(o, turned_back));
}

namespace {

bool shows(const OutcomeRule& rule, const CardOutcome& o) {
  // The test for a change is needed because fits takes a change of 0 for an open amount such as
  // kAnyLoss, and life_agrees alone would then report a rule that did nothing.
  if (rule.life.given() && changes_life(o) && life_agrees(rule.life, o)) return true;
  // One named move is enough, and limits play no part. Moves are not sifted through follows as in
  // fault_of: the row of kFaceDownRepelsEffects names its own turning face up, which follows
  // excuses, and sifting would lose it.
  return std::ranges::any_of(o.moves, [&](const CardMove& m) { return names_move(rule, m, o.player, o.face_up_sets); });
}

}  // namespace

// Takes the row by reference, so a caller has to deal with a card without a row before asking,
// unlike with outcome_fault.
bool outcome_shows(const OutcomeRule& rule, const CardOutcome& o) {
  CardOutcome turned_back;
  return shows(rule, as_the_text_reads(o, turned_back));
}

}  // namespace duel_sim
