#include "sim/card_outcome_table.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cards/card_names.h"
#include "engine/cards/card_prop.h"
#include "engine/state/board_lists.h"

namespace duel_sim {

namespace {

namespace card = engine::card;

inline constexpr LifePoints kNone{};

constexpr OutcomeRule kOutcomeRules[] = {
    {card::kCoinTossBoardWipe, {kAnyLoss, kNone}, {"*:foe-monster*>*grave", "*:monster*>*grave",
                                                   "own:deck*>monster*", "own:hand>monster*", "own:deck*>hand"}},
    {card::kFlipBreaksKnightOath, {}, {"*:*spell-up>*grave", "*:*monster-up-def>*monster-up-atk"}},
    {card::kBattleLossSearchAtk1500, {}, {"own:deck*>hand"}},
    {card::kHandDamageStopper, {}, {"own:hand>grave"}},
    {card::kAttachedTrapSummonSeraph, {}, {"own:deck*>monster*"}},
    {card::kFlipTrapHunterReptile, {}, {"*:*spell*>*grave"}},
    {card::kTributeBurnHalfAtk, {kNone, kAnyLoss}, {}},
    {card::kRiseBouncesFoeMonster, {}, {"*:foe-monster*>*hand"}},
    {card::kFlipTrapFromGrave, {}, {"own:grave>hand"}},
    {card::kHitMakesFoeDiscard, {}, {"*:foe-hand>*grave"}},
    {card::kLoweredDestroysFoe, {}, {"*:foe-monster*>*grave"}},
    {card::kSummonsGiveLife500, {gain(500), kNone}, {}},
    {card::kMilledReturnsToDeck, {}, {"own:grave>deck*"}},
    {card::kHitDrawsCard, {}, {"own:deck*>hand"}},
    {card::kFlipTrapHunterBrute, {}, {"*:*spell*>*grave"}},
    {card::kBanishesBothBattlers, {}, {"*:*monster*>*removed", "*:battle>*removed"}},
    {card::kFlipBurnPerFoeSpellTrap, {kNone, kAnyLoss}, {}},
    {card::kEquipAtk1000Recurs, {}, {"own:grave>deck-top"}},
    {card::kEquipAtk500Burn, {kNone, loss(500)}, {}},
    {card::kEquipDef800PayReturn, {}, {"own:grave>deck-top"}},
    {card::kEquipBoth700Returns, {}, {"own:grave>deck-top"}},
    {card::kSummonNamedPairFromDeck, {}, {"own:hand>monster*", "own:deck*>monster*"}},
    {card::kForceFoeToAttackPos, {}, {"*:foe-monster*>foe-monster-up-atk"}},
    {card::kEquipAtk700PayReturn, {}, {"own:grave>deck-top"}},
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
    {card::kAttachedTrapSummonWyrm, {}, {"own:deck*>monster*"}},
    {card::kPay1000RecoverFusionSpell, {}, {"own:grave>hand"}},
    {card::kDestroysUmbralAfterCalc, {}, {"*:foe-monster*>*grave"}},
    {card::kStandbyTributeDestroyTwo, {}, {"*:*monster*>*grave"}},
    {card::kPay5000ExtraSummon, {}, {"own:extra>monster-up-atk"}},
    {card::kDiscardFetchesCopies, {}, {"own:deck*>hand"}},
    {card::kFlipSpellFromGrave, {}, {"own:grave>hand"}},
    // its flip gains 3000; leaving the field later it loses 5000
    {card::kFlipLife3000Debt5000, {kAnyChange, kNone}, {}},
    {card::kOwnDiscardDraws2, {}, {"own:deck*>hand"}},
    {card::kFlipDestroysNonTrap, {}, {"*:*spell*>*grave", "*:*field*>*grave"}},
    {card::kReturnsFromGraveEachStandby, {}, {"own:grave>hand"}},
    {card::kGraveReturnsToDeckTop, {}, {"own:grave>deck-top"}},
    {card::kFlipPay2000Burn1000, {kNone, loss(1000)}, {}},
    // one at a time: the first ones end above the bottom
    {card::kLoweredReturnsHand, {}, {"own:hand>deck-bottom", "own:hand>deck"}},
    {card::kSummonDestroysKnight, {}, {"*:*monster-up-*>*grave"}},
    {card::kFlipDestroysMonster, {}, {"*:*monster*>*grave"}},
    {card::kPay3000MillExtraDeck, {}, {"own:extra>grave"}},
    {card::kTributeBurn500, {kNone, loss(500)}, {}},
    {card::kHitMakesFoeDraw2, {}, {"foe:foe-deck*>foe-hand"}},
    {card::kBurn1000, {kNone, loss(1000)}, {}},
    {card::kFlipDrawOne, {}, {"own:deck*>hand"}},
    {card::kFlipBouncesMonster, {}, {"*:*monster*>*hand"}},
    // in each standby phase of its controller; handing it over is a cost
    {card::kPassedControlDrains300, {loss(300), kNone}, {}},
    {card::kFlipMillsFoeFive, {}, {"foe:foe-deck*>foe-grave"}},
    {card::kBattleLossSearchDef1500, {}, {"own:deck*>hand"}},
    {card::kSecondBattlePhase, {}, {"*:foe-spell-up>*grave"}},
    {card::kFlipDestroysTwoSet, {}, {"*:*spell-down>*grave", "*:*field-down>*grave"}},
    {card::kFlipHandResetFive, {}, {"*:hand>*grave", "*:foe-hand>*grave", "own:deck*>hand",
                                    "foe:foe-deck*>foe-hand"}},
    {card::kFlipBouncesUpToTwo, {}, {"*:*monster*>*hand"}},
    {card::kFlipFoeDrawsThree, {}, {"foe:foe-deck*>foe-hand", "foe:foe-deck*>foe-grave"}},
    {card::kFlipSwapsControl, {}, {"*:monster*>foe-monster*", "*:foe-monster*>monster*"}},
    {card::kAttachTrapStopOrBoost, {}, {"*:foe-monster-up-atk>foe-monster-up-def"}},
    {card::kEquipTributeSummon, {}, {"own:deck*>monster*"}},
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
    {card::kDestroySummonedDef500, {}, {"*:foe-monster*>*grave"}},
    {card::kDestroySummonedAtk500, {}, {"*:foe-monster*>*grave"}},
    {card::kFlipUpDestroyDef2000, {}, {"*:*monster-down-def>*grave"}},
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
    {card::kEquipsAttackerThenDestroys, {kNone, kAnyLoss}, {"own:monster*>spell-up", "*:foe-monster*>*grave"}},
    {card::kThreeCoinsDestroy, {}, {"*:foe-monster*>*grave"}},
    {card::kTributeAttackerPyreBoost, {}, {"own:nowhere>monster*"}},
    // drawn, it costs the drawer
    {card::kFlipShuffleIntoFoeDeck, {loss(1000), kNone}, {"own:monster*>foe-deck*", "foe:hand>monster-up-def"}},
    {card::kTrioTributeAndReturn, {}, {"own:grave>monster*"}},
    {card::kDestroyBothLoseAtk, {kAnyLoss, kAnyLoss}, {"*:*monster-up-*>*grave"}},
    {card::kBattleDecoys, {}, {"own:deck*>monster-down-def", "own:monster*>monster-down-def"}},
    {card::kReviveBattleDestroyed, {}, {"*:*grave>*monster*"}},
    {card::kRitualSummonsFoeHolder, {}, {"*:hand>*grave", "*:monster*>*grave", "*:hand>monster-up-*"}},
    {card::kRemoveHandCardThreeTurns, {}, {"foe:foe-hand>foe-removed"}},
    {card::kSummonTwoKnightsFromHand, {}, {"own:hand>monster*"}},
    // a card drawn and discarded at once
    {card::kDrawThreeDiscardTwo, {}, {"own:deck*>hand", "own:hand>grave", "own:deck*>grave"}},
    {card::kSendAllCopiesToGrave, {}, {"*:*deck*>*grave", "*:*hand>*grave", "*:*extra>*grave"}},
    {card::kStealRedirectsAttack, {kAnyLoss, kAnyLoss}, {"*:foe-monster*>monster*", "*:*monster*>battle",
                                                         "*:battle>*grave", "*:*monster-down-def>*monster-up-def"}},
    {card::kDestroyLowestAtkFoe, {}, {"*:foe-monster-up-*>*grave"}},
    {card::kDestroySummoned1000Atk, {}, {"*:foe-monster*>*grave"}},
    {card::kFusionSummonSpell, {}, {"*:hand>*grave", "*:monster*>*grave", "*:extra>monster-up-*"}},
    {card::kDestroyFaceUpTrap, {}, {"*:*spell-up>*grave"}},
    {card::kDestroyTwoOwnOneFoe, {}, {"*:*monster*>*grave"}},
    {card::kGainLife400, {gain(400), kNone}, {}},
    {card::kBurn300, {kNone, loss(300)}, {}},
    {card::kReviveFromEitherGrave, {}, {"*:*grave>monster*"}},
    {card::kDestroySpellZoneNonTrap, {}, {"*:*spell*>*grave", "*:*field*>*grave"}},
    {card::kDrawTwo, {}, {"own:deck*>hand"}},
    {card::kRemoveTwoFoeGraveMonsters, {}, {"foe:foe-grave>foe-removed"}},
    // and what the summon wakes: a gain of 165, a monster that destroys itself
    {card::kPaidExtraNormalSummon, {kAnyGain, kAnyGain}, {"own:hand>monster*", "*:monster*>*grave"}},
    {card::kCounterAllMonsterWipe, {}, {"*:foe-monster*>*grave"}},
    {card::kCounterFoeMonsterWipe, {}, {"*:foe-monster*>*grave"}},
    {card::kDiscardDestroyMonster, {}, {"*:*monster*>*grave"}},
    {card::kRemoveFiveGraveCards, {}, {"*:*grave>*removed"}},
    {card::kDiscardUpToThreeMonsters, {}, {"own:hand>grave"}},
    {card::kRevivalLock, {}, {"*:*monster*>*grave"}},
    {card::kHalfLifeNegateAny, {}, {"*:*monster*>*grave", "*:*spell*>*grave", "*:*field*>*grave"}},
    {card::kDiscardNegateSpell, {}, {"*:foe-spell*>*grave", "*:foe-field*>*grave"}},
    {card::kPay1000NegateTrap, {}, {"*:foe-spell*>*grave"}},
    {card::kTributeNegateSummon, {}, {"*:*monster*>*grave"}},
    {card::kBurn500PerFoeMonster, {kNone, kAnyLoss}, {}},
    {card::kFusionSummonSpellAlt, {}, {"*:hand>*grave", "*:monster*>*grave", "*:extra>monster-up-*"}},
    {card::kDestroyAllFaceUpStorm, {}, {"*:*monster-up-*>*grave"}},
    {card::kDestroyAllFaceUpBeast, {}, {"*:*monster-up-*>*grave"}},
    {card::kDiscardCounter, {kNone, kAnyLoss}, {}},
    {card::kBurn200PerFoeHandCard, {kNone, kAnyLoss}, {}},
    {card::kSearchFusionSummonSpell, {}, {"own:deck*>hand"}},
    {card::kEquip500ReturnsToDeckTop, {}, {"own:grave>deck-top"}},
    {card::kFoeAttackerToDefence, {}, {"*:foe-monster-up-atk>foe-monster-up-def"}},
    {card::kDiscardOnDamage, {}, {"*:foe-hand>*grave"}},
    {card::kBouncesAttacker, {}, {"*:foe-monster*>*hand"}},
    {card::kRecurringDeckSummon1500, {}, {"own:deck*>monster*"}},
    {card::kDestroyFoeAttackPosition, {}, {"*:foe-monster*-atk>*grave"}},
    {card::kEachPlayerTributes, {}, {"*:foe-monster*>*grave"}},
    {card::kDestroySpellTrapAndField, {}, {"*:*spell*>*grave", "*:*field*>*grave"}},
    {card::kCounterSpellZoneWipe, {}, {"*:foe-spell*>*grave", "*:foe-field*>*grave"}},
    {card::kMillOnAttack, {}, {"foe:foe-deck*>foe-grave"}},
    {card::kStandbyFlipAllPositions, {}, {"*:*monster*>*monster-up-*", "*:*monster-down-atk>*monster-down-def"}},
    {card::kDrawOneFoeGains1000, {kNone, gain(1000)}, {"own:deck*>hand"}},
    {card::kAttackToll, {kAnyLoss, kNone}, {}},
    {card::kDiscardFiveWipeField, {}, {"*:*monster*>*grave", "*:*spell*>*grave", "*:*field*>*grave"}},
    // in each of the opponent's standby phases
    {card::kEquipTakesFoeControl, {kNone, gain(1000)}, {}},
    {card::kDefenceField, {}, {"*:foe-field-up>*grave"}},
    {card::kPay1000DiscardFoeChoice, {}, {"*:foe-hand>*grave"}},
    {card::kPay1000FoeDiscardsTwo, {}, {"*:foe-hand>*grave"}},
    {card::kDiscardTwoTurnFaceDown, {}, {"*:*monster-up-*>*monster-down-*"}},
    {card::kShuffleFoeHandCard, {}, {"foe:foe-hand>foe-deck*"}},
    {card::kHandToll, {kAnyLoss, kNone}, {"own:hand>*", "*:monster*>*grave"}},
    {card::kDestroyAnySpellZoneCard, {}, {"*:*spell*>*grave", "*:*field*>*grave"}},
    {card::kReturnSpellZonesToHand, {}, {"*:*spell*>*hand", "*:*field*>*hand"}},
    {card::kOneOfFiveFromDeck, {}, {"own:deck*>hand", "own:deck*>grave"}},
    {card::kSpellFromFoeGrave, {}, {"foe:foe-grave>hand"}},
    {card::kGain300PerMonster, {kAnyGain, kNone}, {}},
    {card::kBlocksOpponent, {kNone, gain(1000)}, {}},
    {card::kDestroyThenSetFromHand, {}, {"*:foe-spell*>*grave", "*:foe-field*>*grave", "own:hand>spell-down"}},
    {card::kBoundRevivalTrap, {}, {"own:grave>monster-up-atk"}},
    {card::kDestroyChosenAttribute, {}, {"*:*monster-up-*>*grave"}},
    {card::kGainAttackerAtk, {kAnyGain, kNone}, {}},
    // its upkeep
    {card::kHalvesAttackerAtk, {loss(2000), kNone}, {}},
    {card::kFlipWipeSummonTopFive, {}, {"*:*monster*>*grave", "*:battle>*grave", "own:deck*>hand",
                                        "foe:foe-deck*>foe-hand", "own:deck*>monster*",
                                        "foe:foe-deck*>foe-monster*", "own:deck*>grave", "foe:foe-deck*>foe-grave"}},
    {card::kBattleDeathSummonsBlaze, {}, {"own:deck*>monster-up-atk"}},
    {card::kSummonSearchRitualMonster, {}, {"own:deck*>hand"}},
    {card::kBattleDeathSummonsAqua, {}, {"own:deck*>monster-up-atk"}},
    {card::kLoneMonsterDefends, {}, {"*:monster-up-atk>monster-up-def"}},
    {card::kBattleDeathBurnCopies, {kNone, loss(500)}, {"own:deck*>monster-up-atk"}},
    {card::kBattleDeathHealCopies, {gain(1000), kNone}, {"own:deck*>monster-down-def"}},
    {card::kGraveSummonFlip, {}, {"own:grave>monster*", "foe:foe-grave>foe-monster*"}},
    {card::kBattleDeathSummonsRadiant, {}, {"own:deck*>monster-up-atk"}},
    {card::kBattleDeathSummonsTerra, {}, {"own:deck*>monster-up-atk"}},
    {card::kBattleDeathSummonsGale, {}, {"own:deck*>monster-up-atk"}},
    {card::kSummonSearchRitualSpell, {}, {"own:deck*>hand"}},
    {card::kBattleDeathSummonsUmbral, {}, {"own:deck*>monster-up-atk"}},
    {card::kDestroysSameNameMonster, {}, {"*:*monster*>*grave"}},
    {card::kBlazeFieldAtk500, {}, {"*:foe-field-up>*grave"}},
    {card::kTerraFieldAtk500, {}, {"*:foe-field-up>*grave"}},
    {card::kAquaFieldAtk500, {}, {"*:foe-field-up>*grave"}},
    {card::kGaleFieldAtk500, {}, {"*:foe-field-up>*grave"}},
    {card::kRadiantFieldAtk500, {}, {"*:foe-field-up>*grave"}},
    {card::kUmbralFieldAtk500, {}, {"*:foe-field-up>*grave"}},
    // its upkeep
    {card::kStrongAttackBan, {loss(100), kNone}, {}},
    {card::kSpellLossDestroysCard, {}, {"*:*spell*>*grave", "*:*field*>*grave"}},
    {card::kTrapLossDestroysCard, {}, {"*:*spell*>*grave", "*:*field*>*grave"}},
    {card::kGain1000OnDamage, {kAnyGain, kNone}, {}},
    {card::kDrawTwoOnFoeExtraDraw, {}, {"own:deck*>hand"}},
    {card::kFoeMatchesDiscards, {}, {"*:foe-hand>*grave"}},
    // its upkeep: a monster tributed
    {card::kTypeCannotAttack, {}, {"*:*monster*>*grave"}},
    {card::kAddThreeNormalsFromGrave, {}, {"own:grave>hand"}},
    // a monster back in its hand and set again shows as one move between monster zones
    {card::kBounceAllResetFaceDown, {}, {"*:*monster*>*hand", "*:*monster*>*extra", "own:hand>monster-down-def",
                                         "foe:foe-hand>foe-monster-down-def", "*:*monster*>*monster-down-def"}},
    {card::kFlipAllBurn500PerEffect, {kNone, kAnyLoss}, {"*:*monster-down-def>*monster-up-def"}},
    // its upkeep
    {card::kSpellNegator, {loss(700), kNone}, {}},
    {card::kRemoveSetMonsterCopies, {}, {"*:*monster-down-*>*removed", "*:*deck*>*removed"}},
    {card::kRemoveSetSpellZoneCard, {}, {"*:*spell-down>*removed", "*:*field-down>*removed", "*:*deck*>*removed"}},
    {card::kGraveSummonSpell, {}, {"own:grave>monster-down-def", "foe:foe-grave>foe-monster-down-def"}},
    {card::kBoundRevivalSpell, {}, {"own:grave>monster-up-atk"}},
    {card::kFlipShuffleAllResummon, {}, {"*:*monster*>*deck*", "*:*monster*>*extra",
                                         "*:*monster*>*monster-down-def", "*:*monster*>*grave",
                                         "own:deck*>monster-down-def", "foe:foe-deck*>foe-monster-down-def",
                                         "own:deck*>grave", "foe:foe-deck*>foe-grave"}},
    {card::kEquipsAttackerGainsHalfAtk, {kAnyGain, kNone}, {"own:monster*>spell-up"}},
    {card::kChangeFoePositions, {}, {"*:foe-monster-up-*>foe-monster-up-*"}},
    {card::kGainDirectDamage, {kAnyGain, kNone}, {}},
    {card::kSerpentEquipAtk700, {}, {"*:*monster*>*grave"}},
    {card::kFaceDownRepelsEffects, {}, {"*:monster-up-def>monster-up-atk", "*:monster-down-def>monster-up-def",
                                        "*:*monster*>*grave", "*:*spell*>*grave", "*:*field*>*grave"}},
    {card::kHandCardSwap, {}, {"*:hand>foe-hand", "*:foe-hand>hand"}},
    {card::kDestroyWhileViperUp, {}, {"*:foe-monster*>*grave"}},
    {card::kHalfLifeForViper, {}, {"own:deck*>monster*"}},
    {card::kDestroyAndGiveMonster, {}, {"*:foe-monster*>*grave", "*:monster*>foe-monster*"}},
    {card::kAttackBackfireDamage, {kNone, kAnyLoss}, {}},
    {card::kDiscardAndRedrawHands, {}, {"*:hand>*grave", "*:foe-hand>*grave", "own:deck*>hand",
                                        "foe:foe-deck*>foe-hand"}},
    {card::kTokenPerFreeZone, {}, {"own:nowhere>monster-up-def"}},
    {card::kSummonFetchesRam, {}, {"own:deck*>hand"}},
    {card::kDestroyRevivesMaterial, {}, {"own:grave>monster*"}},
    {card::kBecomesWeakeningEquip, {}, {"own:grave>spell-up"}},
    {card::kFlipTurnsAttackOnAlly, {kAnyLoss, kAnyLoss}, {"*:monster-down-def>monster-up-def", "*:*monster*>battle",
                                                          "*:battle>*grave", "*:*monster-down-def>*monster-up-def"}},
    {card::kFourTokenWall, {}, {"own:nowhere>monster-up-def"}},
    {card::kSweepLowerDefFoes, {}, {"*:foe-monster*>*grave"}},
    {card::kFlipStealsUndead, {}, {"*:foe-monster*>monster*"}},
    {card::kFlipBothDiscard, {}, {"*:hand>*grave", "*:foe-hand>*grave"}},
    {card::kDeathStealsViaTether, {}, {"own:deck*>spell-up", "own:deck*>grave", "*:foe-monster*>monster*"}},
    {card::kControlTether, {}, {"own:spell*>deck*"}},
    {card::kAvengeFallenMonster, {}, {"*:*monster*>*grave"}},
    {card::kLowLifeDrain500, {kNone, loss(500)}, {}},
    {card::kCoinTossRefillHand, {}, {"own:deck*>hand"}},
    {card::kDamageReprisal700, {kNone, kAnyLoss}, {}},
    {card::kGainLifeAfterDraws, {gain(500), kNone}, {}},
    {card::kGraveSendBurn300, {kAnyLoss, kAnyLoss}, {}},
    {card::kFlipSummonsCopy, {}, {"own:deck*>monster-down-def"}},
    // the standby loss goes to the turn player
    {card::kClearFieldsDrain500, {loss(500), kNone, true}, {"*:*field*>*grave"}},
    {card::kBothGainLife1000, {gain(1000), gain(1000)}, {}},
    {card::kRecycleHandRedraw, {}, {"own:monster*>deck*", "own:hand>deck*", "own:deck*>hand", "own:monster*>hand"}},
    {card::kShiftTargetOrAttack, {kAnyLoss, kAnyLoss}, {"*:monster-down-def>monster-up-def", "*:*monster*>battle",
                                                        "*:battle>*grave", "*:*monster-down-def>*monster-up-def"}},
    {card::kTributeLevelUpPyre, {}, {"own:deck*>monster*"}},
    {card::kRemoveUntilStandby, {}, {"*:monster*>*removed"}},
    {card::kSpellNegateUnlessDiscard, {}, {"*:foe-spell*>*grave", "*:foe-field*>*grave", "*:foe-hand>*grave"}},
    {card::kEndPurgeLowLevel, {}, {"*:*monster-up-*>*grave"}},
    {card::kDiscardSpellBurn500, {kNone, loss(500)}, {}},
    {card::kRevealsSetMonster, {}, {"*:foe-monster-down-def>foe-monster-up-atk"}},
    {card::kHoldsFallenAttacker, {}, {"foe:foe-grave>spell-up"}},
    {card::kFlipChangesPosition, {}, {"*:*monster-up-*>*monster-up-*"}},
    {card::kAbsorbsFoeMonster, {}, {"*:foe-monster*>spell*", "*:foe-monster*>*grave"}},
    {card::kFlipDestroysSetEffect, {}, {"*:foe-monster-down-def>*grave"}},
    {card::kFlipDestroysLevelFour, {}, {"*:foe-monster-up-*>*grave"}},
    {card::kRevivesItsKill, {}, {"*:*grave>monster*"}},
    {card::kDefendsAfterAttack, {}, {"*:monster-up-atk>monster-up-def"}},
    {card::kPayToReviveNextTurn, {}, {"own:grave>monster*"}},
    {card::kOneOfThreeFromHand, {}, {"own:hand>grave", "own:hand>monster*"}},
    {card::kRitualEightLevels, {}, {"*:hand>*grave", "*:monster*>*grave", "*:hand>monster-up-*"}},
    {card::kSpellOwnerDrain500, {kNone, loss(500), true}, {}},
    {card::kEquipLockDrain500, {kNone, loss(500), true}, {}},
    // its upkeep
    {card::kAtkUpDefDown1000, {loss(1000), kNone}, {}},
    {card::kDiscardReclaimsFallen, {}, {"own:grave>hand"}},
    // its upkeep
    {card::kCoinZeroesAttacker, {loss(500), kNone}, {}},
    {card::kSummonWipesMonsters, {}, {"*:*monster*>*grave"}},
    {card::kOwnSummonBan, {}, {"own:nowhere>monster*"}},
    {card::kRedirectsToWeaver, {kAnyLoss, kAnyLoss}, {"*:*monster*>battle", "*:battle>*grave",
                                                      "*:*monster-down-def>*monster-up-def"}},
    {card::kGraveSummonDraw, {}, {"own:deck*>hand"}},
    {card::kFallenToDeckTop, {}, {"own:grave>deck-top"}},
    // its upkeep: a monster tributed
    {card::kTributeUpkeepSpell, {}, {"*:*monster*>*grave"}},
    {card::kTwoTributeBurn1200, {kNone, loss(1200)}, {}},
    {card::kFallenToDeckBottom, {}, {"own:grave>deck-bottom"}},
    {card::kLifeGainBurn500, {kNone, kAnyLoss}, {}},
    {card::kFlipBanishDeckBurn, {kNone, loss(800)}, {}},
    {card::kFlipBanishHandBurn, {kNone, loss(800)}, {}},
    {card::kAttackPosLife1000, {gain(1000), kNone}, {}},
    {card::kDefencePosLife1000, {gain(1000), kNone}, {}},
    {card::kDiscardedSpellToDeck, {}, {"own:grave>deck-bottom"}},
    {card::kStandbyLife800, {gain(800), kNone}, {}},
    {card::kTwoTributeLife1000, {gain(1000), kNone}, {}},
    {card::kFallenToHand, {}, {"own:grave>hand"}},
    {card::kLifePerGraveCopy, {gain(200), kNone}, {}},
    {card::kTrapDrawsOne, {}, {"own:deck*>hand"}},
    {card::kDestroySkipDraw, {}, {"*:*monster-up-*>*grave"}},
    {card::kNoSpecialSummons, {}, {"*:*monster*>*grave"}},
    {card::kGraveyardShield, {}, {"foe:foe-grave>foe-removed"}},
    {card::kFlipExtraDeckSummon, {}, {"own:extra>monster*"}},
    {card::kBanishesBeasts, {}, {"own:grave>spell-up", "*:foe-monster*>monster*"}},
    {card::kBanishesTerra, {}, {"*:foe-monster-up-*>foe-monster-up-*"}},
    {card::kBanishesGale, {}, {"*:foe-monster-up-*>foe-monster-up-*"}},
    {card::kGraveSummonOffer, {}, {"foe:foe-grave>foe-monster*"}},
    {card::kFlipBouncesTwo, {}, {"*:*spell*>*hand", "*:*field*>*hand"}},
    {card::kAttackDeflector, {kAnyLoss, kAnyLoss}, {"*:monster-down-def>monster-up-def", "*:*monster*>battle",
                                                    "*:battle>*grave", "*:*monster-down-def>*monster-up-def"}},
    {card::kFlipReclaimsTwo, {}, {"own:grave>hand"}},
    {card::kTributeNegatesSpell, {}, {"*:foe-spell*>*grave", "*:foe-field*>*grave"}},
    {card::kSummonBanFusion, {}, {"*:monster*>*grave"}},
    {card::kGathersAllEquips, {}, {"*:*spell*>*grave"}},
    // a letter taken by the tripwire costs 2000
    {card::kFourLettersWin, {loss(2000), kNone}, {"own:deck*>spell-up", "own:hand>spell-up"}},
    {card::kForcesOtherAttacker, {kAnyLoss, kAnyLoss}, {"*:foe-monster*>foe-monster-up-atk", "*:*monster*>battle",
                                                        "*:battle>*grave", "*:*monster-down-def>*monster-up-def"}},
    {card::kTargetSpellCounter, {}, {"*:foe-spell*>*grave", "*:foe-field*>*grave"}},
    {card::kBanishCountDestroys, {}, {"*:*monster-up-*>*grave"}},
    {card::kBanishedFoeDrain100, {kNone, kAnyLoss}, {}},
    {card::kDieLevelPurge, {}, {"*:*monster-up-*>*grave"}},
    {card::kUnstoppableBounce, {}, {"*:foe-spell*>*hand", "*:foe-field*>*hand"}},
    {card::kProbesSetCard, {}, {"own:spell*>deck*", "*:*spell-down>*grave", "*:*spell-down>*spell-up"}},
    {card::kDefuseMonster, {}, {"*:*monster*>*extra", "own:grave>monster*"}},
    {card::kBanishingFusion, {}, {"*:foe-field-up>*grave", "own:hand>removed", "own:monster*>removed",
                                  "own:extra>monster-up-*"}},
    {card::kEquipDoomsMonster, {}, {"*:*monster*>*grave"}},
    {card::kBanishedToGrave, {}, {"own:removed>grave"}},
    {card::kHandDamageStopperReprint, {}, {"own:hand>grave"}},
    {card::kFourTokenWallReprint, {}, {"own:nowhere>monster-up-def"}},
};

// Whether the text matches the pattern, "*" standing for any letters.
bool matches(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  if (pattern.front() == '*') {
    for (std::size_t skip = 0; skip <= text.size(); ++skip)
      if (matches(pattern.substr(1), text.substr(skip))) return true;
    return false;
  }
  return !text.empty() && pattern.front() == text.front() && matches(pattern.substr(1), text.substr(1));
}

// "own:hand>deck-bottom" into whose, from and to.
struct MoveWords {
  std::string_view whose, from, to;
};
MoveWords words_of(std::string_view move) {
  const std::size_t colon = move.find(':');
  const std::size_t arrow = move.find('>');
  return {move.substr(0, colon), move.substr(colon + 1, arrow - colon - 1), move.substr(arrow + 1)};
}

// The names a place may be given by a text: the place itself; a graveyard
// for the removed pile (a card bound for the graveyard while the ranger
// removes such cards from play); the hand or the deck for the extra deck of
// a fusion monster (which returns there); the top and the bottom for a deck
// of one card.
std::vector<std::string> names_of_place(std::string_view to, bool extra_deck_card, bool face_up_sets) {
  std::vector<std::string> names{std::string(to)};
  const std::string_view side = to.starts_with("foe-") ? "foe-" : "";
  const std::string_view place = to.substr(side.size());
  const auto also = [&](std::string_view other) { names.push_back(std::string(side) + std::string(other)); };
  if (place == "removed") also("grave");
  if (place == "extra" && extra_deck_card) {
    also("hand");
    also("deck");
  }
  if (place == "deck-alone") {
    also("deck-top");
    also("deck-bottom");
  }
  // While sets are made face up, a monster put face down comes face up.
  if (place == "monster-up-def" && face_up_sets) also("monster-down-def");
  return names;
}

bool is_token(engine::u16 number) { return engine::card_number_is_token(number); }

// Whether the row names the move. A token leaves the field for nowhere
// where the text names a pile.
bool names_move(const OutcomeRule& rule, const CardMove& m, int player, bool face_up_sets) {
  const std::string seen = move_name(m, player);
  const MoveWords words = words_of(seen);
  for (const char* pattern : rule.moves) {
    if (pattern == nullptr) continue;
    const MoveWords named = words_of(pattern);
    if (!matches(named.whose, words.whose) || !matches(named.from, words.from)) continue;
    if (is_token(m.number) && words.to == "nowhere") return true;
    for (const std::string& to : names_of_place(words.to, m.extra_deck_card, face_up_sets))
      if (matches(named.to, to)) return true;
  }
  return false;
}

// The cards that leave with a card that left the field: the guards of the
// field that shields them, the world-bound monsters of the permit.
struct Dependents {
  engine::u16 leaver;
  std::array<engine::u16, 4> followers;
};
constexpr Dependents kDependents[] = {
    {card::kFieldFiendUpWyrmDown, {card::kSanctumNoBattleDamage}},
    {card::kWorldPermit, {card::kWorldBound, card::kWorldBoundSorcerer, card::kWorldBoundReptile, card::kWorldBoundAvian}},
};

bool in_field_zone(const CardSpot& spot) { return spot.location >= 0 && spot.location <= 10; }
bool in_graveyard_or_removed(const CardSpot& spot) {
  return spot.location == engine::LOC_GRAVEYARD || spot.location == engine::LOC_REMOVED;
}
bool same_card(engine::u16 a, engine::u16 b) { return a % CARD_SECOND_PRINTING == b % CARD_SECOND_PRINTING; }

// The moves that are not the card's own doing: the card itself leaving the
// field or the hand for the graveyard (a spell once it resolved, a monster
// that pays with itself), and a card attached to a monster that left the
// field following it.
bool follows(const CardOutcome& o, const CardMove& m) {
  if (same_card(m.number, o.number) && (in_field_zone(m.from) || m.from.location == engine::LOC_HAND) &&
      in_graveyard_or_removed(m.to))
    return true;
  if (!in_field_zone(m.from) || !in_graveyard_or_removed(m.to)) return false;
  if (m.link_left || m.orphaned || m.chain_card) return true;
  return std::ranges::any_of(kDependents, [&](const Dependents& d) {
    return std::ranges::find(d.followers, m.number) != d.followers.end() &&
           std::ranges::any_of(o.moves, [&](const CardMove& other) {
             return same_card(other.number, d.leaver) && in_field_zone(other.from) && !in_field_zone(other.to);
           });
  });
}

// Whether a player's change fits what the text names: no change where it
// names none, its amount (or a loss cut short by life points at 0), or a
// change of its sign.
bool fits(LifePoints named, int change, int after) {
  constexpr int kMostLifePoints = 65535;  // a gain stops there
  if (!named.named()) return change == 0;
  if (named.any) return change == 0 || named.amount == 0 || (change > 0) == (named.amount > 0);
  const bool cut_short = named.amount < 0 ? after == 0 && change <= 0 && change >= named.amount
                                          : after == kMostLifePoints && change >= 0 && change <= named.amount;
  return change == named.amount || cut_short;
}

bool changes_life(const CardOutcome& o) { return o.life[0] != 0 || o.life[1] != 0; }

// Whether the life points changed as the rule names, for the effect's player and his opponent.
bool life_agrees(const LifeChange& life, const CardOutcome& o) {
  const auto own = static_cast<std::size_t>(o.player & 1);
  const std::size_t foe = own ^ 1;
  const auto agree = [&](std::size_t a, std::size_t b) {
    return fits(life.own, o.life[a], o.life_after[a]) && fits(life.foe, o.life[b], o.life_after[b]);
  };
  return agree(own, foe) || (life.either_player && agree(foe, own));
}

std::string amount_words(LifePoints p) {
  if (!p.named()) return "0";
  if (p.any) return p.amount > 0 ? "a gain" : p.amount < 0 ? "a loss" : "any";
  return std::to_string(p.amount);
}

// The outcome of a card that acts on one player, seen from the other.
CardOutcome turned(const CardOutcome& o) {
  CardOutcome other = o;
  other.player ^= 1;
  return other;
}

std::string named_moves(const OutcomeRule& rule) {
  std::string words;
  for (const char* pattern : rule.moves)
    if (pattern != nullptr) words += std::string(words.empty() ? "" : ", ") + pattern;
  return words.empty() ? "no move" : words;
}

}  // namespace

std::span<const OutcomeRule> outcome_rules() { return kOutcomeRules; }

const OutcomeRule* outcome_rule(engine::u16 number) {
  const auto it = std::ranges::find(kOutcomeRules, number, &OutcomeRule::number);
  return it == std::end(kOutcomeRules) ? nullptr : &*it;
}

namespace {

std::string fault_of(const OutcomeRule* rule, const CardOutcome& o) {
  const OutcomeRule none{o.number, {}, {}};
  const OutcomeRule& named = rule ? *rule : none;
  const std::string whose_text = rule ? "the text" : "no row of the outcome table";
  const auto own = static_cast<std::size_t>(o.player & 1);
  if (changes_life(o) && !life_agrees(named.life, o))
    return "life points " + std::to_string(o.life[own]) + "/" + std::to_string(o.life[own ^ 1]) + " where " + whose_text +
           " says " + amount_words(named.life.own) + "/" + amount_words(named.life.foe);
  for (const CardMove& m : o.moves)
    if (!follows(o, m) && !names_move(named, m, o.player, o.face_up_sets))
      return "a card moved " + move_name(m, o.player) + " where " + whose_text + " says " + named_moves(named);
  return {};
}

}  // namespace

std::string outcome_fault(const OutcomeRule* rule, const CardOutcome& o) {
  std::string fault = fault_of(rule, o);
  if (fault.empty() || !o.one_player_card) return fault;
  // Turned on the other player, it does to him what it does to its player.
  return fault_of(rule, turned(o)).empty() ? std::string{} : fault;
}

namespace {

bool shows(const OutcomeRule& rule, const CardOutcome& o) {
  if (rule.life.given() && changes_life(o) && life_agrees(rule.life, o)) return true;
  return std::ranges::any_of(o.moves, [&](const CardMove& m) { return names_move(rule, m, o.player, o.face_up_sets); });
}

}  // namespace

bool outcome_shows(const OutcomeRule& rule, const CardOutcome& o) {
  return shows(rule, o) || (o.one_player_card && shows(rule, turned(o)));
}

}  // namespace duel_sim
