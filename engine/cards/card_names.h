// Every card the code names, once, by what its text does: the one name of a
// card number in the engine, the effects, the save data (the starter deck and
// the copy limits), the simulator, the screens and the tools. Code names a
// card as card::kName, so that one search finds every place its rule lives. A
// rule that needs a role name defines it from the card's name here, never
// from the number. The names are facts of the card database and stand with
// it, below the board and the rules that use them.
// The number is the card's number (data/cards/cards.tsv, column "number");
// each name is a CardNumber (card_number.h), the type no integer converts to.
#pragma once

#include "engine/cards/card_number.h"

namespace engine::card {
inline constexpr CardNumber kNormalSorcerer650{1};  // normal monster: sorcerer, level 2, ATK 650 DEF 700; no effect
inline constexpr CardNumber kNormalPyre1350{2};  // normal monster: pyre, level 3, ATK 1350 DEF 800; no effect
inline constexpr CardNumber kNormalWyrm300{3};  // normal monster: wyrm, level 1, ATK 300 DEF 250; no effect
inline constexpr CardNumber kNormalSorcerer1550{4};  // normal monster: sorcerer, level 6, ATK 1550 DEF 1350; no effect
inline constexpr CardNumber kNormalWyrm1350{5};  // normal monster: wyrm, level 4, ATK 1350 DEF 1300; no effect
inline constexpr CardNumber kNormalBrute100{6};  // normal monster: brute, level 1, ATK 100 DEF 0; no effect
inline constexpr CardNumber kNormalUndead350{8};  // normal monster: undead, level 1, ATK 350 DEF 0; no effect
inline constexpr CardNumber kNormalPsion2500{9};  // normal monster: psion, level 7, ATK 2500 DEF 2300; no effect
// effect monster: +500 ATK for each face-up "Crooked Golem" (its psion partner) you control
inline constexpr CardNumber kPairBoostPyre{11};
inline constexpr CardNumber kNormalPsion1550{12};  // normal monster: psion, level 4, ATK 1550 DEF 1100; no effect
inline constexpr CardNumber kNormalBrute2050{13};  // normal monster: brute, level 6, ATK 2050 DEF 2000; no effect
// fusion monster: sylvan, level 9, ATK 2950; fused from "Moss Viper" + "Hollowwyn Tinker"
inline constexpr CardNumber kFusionSylvan2950{14};
// effect monster: per turn coin toss; right wipes foe's monsters, wrong wipes yours + damage
inline constexpr CardNumber kCoinTossBoardWipe{15};
inline constexpr CardNumber kNormalKnight800{16};  // normal monster: knight, level 3, ATK 800 DEF 600; no effect
inline constexpr CardNumber kNormalTidal300{17};  // normal monster: tidal, level 3, ATK 300 DEF 400; no effect
inline constexpr CardNumber kNormalMachine300{18};  // normal monster: machine, level 1, ATK 300 DEF 900; no effect
inline constexpr CardNumber kNormalPsion1200{19};  // normal monster: psion, level 2, ATK 1200 DEF 400; no effect
inline constexpr CardNumber kNormalPsion300{20};  // normal monster: psion, level 3, ATK 300 DEF 1100; no effect
inline constexpr CardNumber kEffectlessTonicTarget{21};  // effect monster without effect of its own; a tonic can target it
// effect monster: sent to the graveyard at the end of each of its controller's turns
inline constexpr CardNumber kLeavesAtTurnEnd{22};
inline constexpr CardNumber kNormalSeraph1700{23};  // normal monster: seraph, level 4, ATK 1700 DEF 950; no effect
inline constexpr CardNumber kNormalPyre1950{25};  // normal monster: pyre, level 6, ATK 1950 DEF 2200; no effect
inline constexpr CardNumber kNormalWyrm1100{27};  // normal monster: wyrm, level 4, ATK 1100 DEF 1000; no effect
inline constexpr CardNumber kFusionMachine2050{29};  // fusion monster: machine, level 7, ATK 2050 DEF 2250
inline constexpr CardNumber kNormalMachine2250{30};  // normal monster: machine, level 8, ATK 2250 DEF 2300; no effect
inline constexpr CardNumber kNormalMachine2500{31};  // normal monster: machine, level 8, ATK 2500 DEF 2350; no effect
// effect monster without effect of its own; coin-wipe monster and two spells make use of it
inline constexpr CardNumber kEffectlessComboBrute{34};
inline constexpr CardNumber kNormalPsion950{35};  // normal monster: psion, level 3, ATK 950 DEF 900; no effect
inline constexpr CardNumber kFusionWyrm2900{36};  // fusion monster: wyrm, level 8, ATK 2900 DEF 2650
inline constexpr CardNumber kNormalBeast950{37};  // normal monster: beast, level 4, ATK 950 DEF 1050; no effect
inline constexpr CardNumber kNormalSylvan1050{38};  // normal monster: sylvan, level 4, ATK 1050 DEF 850; no effect
// flip: destroys face-up knight-lowering oaths; if any, defence knights turn to attack
inline constexpr CardNumber kFlipBreaksKnightOath{39};
inline constexpr CardNumber kNormalAvian1200{40};  // normal monster: avian, level 4, ATK 1200 DEF 1600; no effect
inline constexpr CardNumber kFusionSeraph2650{42};  // fusion monster: seraph, level 9, ATK 2650 DEF 2850
inline constexpr CardNumber kNormalSylvan650{45};  // normal monster: sylvan, level 2, ATK 650 DEF 200; no effect
// effect monster: destroyed in battle -> add a monster with 1500 or less ATK from deck
inline constexpr CardNumber kBattleLossSearchAtk1500{47};
inline constexpr CardNumber kNormalSorcerer950Def1200{49};  // normal monster: sorcerer, level 3, ATK 950 DEF 1200; no effect
inline constexpr CardNumber kNormalWyrm2200{51};  // normal monster: wyrm, level 7, ATK 2200 DEF 2150; no effect
inline constexpr CardNumber kNormalStone1150{52};  // normal monster: stone, level 4, ATK 1150 DEF 1450; no effect
// effect monster: special summon only, by tributing the equipped host with 2+ counters
inline constexpr CardNumber kHostTribute2Counters{55};
// effect monster: special summon only, by tributing the equipped host with 4+ counters
inline constexpr CardNumber kHostTribute4Counters{56};
// effect monster: discard from hand in foe's damage calculation to take no battle damage
inline constexpr CardNumber kHandDamageStopper{57};
inline constexpr CardNumber kNormalStone2000{59};  // normal monster: stone, level 6, ATK 2000 DEF 1950; no effect
// normal monster: wyrm, level 2, ATK 800 DEF 500; no effect (named by other cards)
inline constexpr CardNumber kNormalWyrm800{61};
// effect monster: special summon only, from hand or deck by the named-pair summon spell
inline constexpr CardNumber kDeckCalledPsion1650{62};
inline constexpr CardNumber kNormalSylvan2100{63};  // normal monster: sylvan, level 7, ATK 2100 DEF 2150; no effect
inline constexpr CardNumber kNormalWyrm1250{64};  // normal monster: wyrm, level 4, ATK 1250 DEF 1400; no effect
inline constexpr CardNumber kNormalStorm950{65};  // normal monster: storm, level 4, ATK 950 DEF 700; no effect
// effect monster: special summon only, by tributing the equipped host with 6+ counters
inline constexpr CardNumber kHostTribute6Counters{66};
inline constexpr CardNumber kFusionPsion2650{68};  // fusion monster: psion, level 8, ATK 2650 DEF 2400
inline constexpr CardNumber kNormalKnight1450{69};  // normal monster: knight, level 3, ATK 1450 DEF 1100; no effect
// effect monster: played as equip on the host (ATK 0, DEF 2000); gains a counter per standby
inline constexpr CardNumber kCountingEquipMonster{71};
inline constexpr CardNumber kNormalPyre200{72};  // normal monster: pyre, level 1, ATK 200 DEF 850; no effect
inline constexpr CardNumber kNormalGaleKnight800{73};  // normal monster: knight, level 3, ATK 800 DEF 1200; no effect
inline constexpr CardNumber kNormalAvian900{77};  // normal monster: avian, level 2, ATK 900 DEF 850; no effect
inline constexpr CardNumber kNormalSeraph1400{80};  // normal monster: seraph, level 4, ATK 1400 DEF 1400; no effect
// effect monster: with "Clockwork Rig" attached, tribute it to summon "Glass Crusher"
inline constexpr CardNumber kAttachedTrapSummonSeraph{81};
// flip: sorcerers gain 200 ATK/DEF; +1 counter per standby (max 4), each adds 200 more
inline constexpr CardNumber kFlipSorcererGrowth{82};
// flip: target a spell/trap zone card; destroy it if it is a trap (set ones looked at)
inline constexpr CardNumber kFlipTrapHunterReptile{83};
inline constexpr CardNumber kFusionMachine1800{85};  // fusion monster: machine, level 5, ATK 1800 DEF 1350
// effect monster: tribute a monster; opponent takes damage equal to half its ATK
inline constexpr CardNumber kTributeBurnHalfAtk{88};
inline constexpr CardNumber kNormalBeast1200Def850{89};  // normal monster: beast, level 3, ATK 1200 DEF 850; no effect
inline constexpr CardNumber kNormalSeraph1250{90};  // normal monster: seraph, level 4, ATK 1250 DEF 1500; no effect
inline constexpr CardNumber kFusionMachine2700{91};  // fusion monster: machine, level 8, ATK 2700 DEF 2900
inline constexpr CardNumber kNormalUndead1050{93};  // normal monster: undead, level 3, ATK 1050 DEF 850; no effect
// effect monster: flip summoned or turned to attack -> return a foe's monster to hand
inline constexpr CardNumber kRiseBouncesFoeMonster{94};
inline constexpr CardNumber kNormalBrute1650{96};  // normal monster: brute, level 6, ATK 1650 DEF 1950; no effect
// effect monster: while "Velvet Crab" is face up, +1 counter per standby (max 4), +100 each
inline constexpr CardNumber kPartnerCounterGrowth{98};
inline constexpr CardNumber kNormalSeraph700{99};  // normal monster: seraph, level 3, ATK 700 DEF 1300; no effect
inline constexpr CardNumber kNormalSylvan1500{100};  // normal monster: sylvan, level 4, ATK 1500 DEF 1200; no effect
inline constexpr CardNumber kFlipTrapFromGrave{101};  // flip: add a trap from your graveyard to your hand
inline constexpr CardNumber kNormalStone1550{103};  // normal monster: stone, level 4, ATK 1550 DEF 1450; no effect
inline constexpr CardNumber kSubstituteSerpent{108};  // effect monster: stands in for any one fusion material (serpent)
// effect monster: when it deals battle damage, opponent discards 1 card at random
inline constexpr CardNumber kHitMakesFoeDiscard{113};
inline constexpr CardNumber kFusionUndead2950{114};  // fusion monster: undead, level 8, ATK 2950 DEF 2550
// effect monster: changed from attack to defence -> destroy a monster the opponent controls
inline constexpr CardNumber kLoweredDestroysFoe{119};
inline constexpr CardNumber kNormalUndead1750{121};  // normal monster: undead, level 4, ATK 1750 DEF 1000; no effect
inline constexpr CardNumber kNormalUndead1550{123};  // normal monster: undead, level 4, ATK 1550 DEF 1150; no effect
inline constexpr CardNumber kNormalTidal1450{124};  // normal monster: tidal, level 4, ATK 1450 DEF 1250; no effect
inline constexpr CardNumber kFusionRadiantWyrm2900{132};  // fusion monster: wyrm, level 9, ATK 2900 DEF 2900
inline constexpr CardNumber kNormalStorm1450{135};  // normal monster: storm, level 4, ATK 1450 DEF 1550; no effect
inline constexpr CardNumber kNormalReptile2350{141};  // normal monster: reptile, level 8, ATK 2350 DEF 2850; no effect
inline constexpr CardNumber kNormalBeast2800{143};  // normal monster: beast, level 7, ATK 2800 DEF 2050; no effect
inline constexpr CardNumber kNormalReptile1450{145};  // normal monster: reptile, level 4, ATK 1450 DEF 1500; no effect
inline constexpr CardNumber kNormalSerpent800{146};  // normal monster: serpent, level 2, ATK 800 DEF 1450; no effect
inline constexpr CardNumber kNormalUndead250{148};  // normal monster: undead, level 2, ATK 250 DEF 350; no effect
inline constexpr CardNumber kNormalAvian1100{150};  // normal monster: avian, level 3, ATK 1100 DEF 1100; no effect
inline constexpr CardNumber kNormalBeast1200Def750{151};  // normal monster: beast, level 4, ATK 1200 DEF 750; no effect
inline constexpr CardNumber kNormalTidal350{156};  // normal monster: tidal, level 1, ATK 350 DEF 150; no effect
inline constexpr CardNumber kNormalAvian500{159};  // normal monster: avian, level 2, ATK 500 DEF 600; no effect
inline constexpr CardNumber kNormalWyrm1400{160};  // normal monster: wyrm, level 4, ATK 1400 DEF 1100; no effect
// effect monster: changed from attack to defence while face up -> shuffle your deck
inline constexpr CardNumber kLoweredShufflesDeck{161};
// effect monster: while face up, you gain 500 LP each time another monster is summoned
inline constexpr CardNumber kSummonsGiveLife500{165};
inline constexpr CardNumber kFusionAvian1800{167};  // fusion monster: avian, level 5, ATK 1800 DEF 1550
inline constexpr CardNumber kFlipReorderTopFive{170};  // flip: look at your top five cards and put them back in any order
inline constexpr CardNumber kNormalSerpent1500{171};  // normal monster: serpent, level 4, ATK 1500 DEF 1200; no effect
inline constexpr CardNumber kNormalSylvan2350{174};  // normal monster: sylvan, level 8, ATK 2350 DEF 2300; no effect
inline constexpr CardNumber kNormalPyre1300{175};  // normal monster: pyre, level 4, ATK 1300 DEF 850; no effect
inline constexpr CardNumber kFusionInsect1800{188};  // fusion monster: insect, level 5, ATK 1800 DEF 1900
// spell: sent from your deck to graveyard by a foe's card -> shuffled back into your deck
inline constexpr CardNumber kMilledReturnsToDeck{198};
inline constexpr CardNumber kNormalBrute2850{199};  // normal monster: brute, level 8, ATK 2850 DEF 1950; no effect
inline constexpr CardNumber kNormalBeast1600{200};  // normal monster: beast, level 4, ATK 1600 DEF 950; no effect
inline constexpr CardNumber kNormalBeast1250{202};  // normal monster: beast, level 4, ATK 1250 DEF 1100; no effect
inline constexpr CardNumber kNormalPhantom1650{206};  // normal monster: phantom, level 5, ATK 1650 DEF 1850; no effect
inline constexpr CardNumber kNormalTidal2950{207};  // normal monster: tidal, level 8, ATK 2950 DEF 2250; no effect
inline constexpr CardNumber kNormalAvian1700{209};  // normal monster: avian, level 4, ATK 1700 DEF 1500; no effect
inline constexpr CardNumber kFusionPyre1800{214};  // fusion monster: pyre, level 5, ATK 1800 DEF 1250
inline constexpr CardNumber kFusionPsion2250{216};  // fusion monster: psion, level 6, ATK 2250 DEF 1650
inline constexpr CardNumber kHitDrawsCard{219};  // effect monster: when it deals battle damage to the opponent, draw 1 card
inline constexpr CardNumber kFusionAvian2050{222};  // fusion monster: avian, level 7, ATK 2050 DEF 2450
// flip: target a spell/trap zone card; destroy it if it is a trap (set ones looked at)
inline constexpr CardNumber kFlipTrapHunterBrute{223};
inline constexpr CardNumber kFusionReptile2550{229};  // fusion monster: reptile, level 9, ATK 2550 DEF 2500
inline constexpr CardNumber kNormalInsect1650{233};  // normal monster: insect, level 4, ATK 1650 DEF 950; no effect
inline constexpr CardNumber kAtkPerAvian{234};  // effect monster: +100 ATK for each face-up avian monster on the field
inline constexpr CardNumber kNormalUndead750{235};  // normal monster: undead, level 2, ATK 750 DEF 650; no effect
inline constexpr CardNumber kNormalInsect550{243};  // normal monster: insect, level 2, ATK 550 DEF 100; no effect
inline constexpr CardNumber kNormalSerpent1300{246};  // normal monster: serpent, level 4, ATK 1300 DEF 1050; no effect
inline constexpr CardNumber kNormalSeraph2000{250};  // normal monster: seraph, level 7, ATK 2000 DEF 1850; no effect
// effect monster: after it battles, both monsters of the battle are removed from play
inline constexpr CardNumber kBanishesBothBattlers{255};
inline constexpr CardNumber kNormalUndead1400{256};  // normal monster: undead, level 4, ATK 1400 DEF 1200; no effect
// effect monster: stands in for any one fusion material (terra seraph)
inline constexpr CardNumber kSubstituteSeraphTerra{257};
// effect monster: tribute another monster; it gains 700 ATK until end of turn
inline constexpr CardNumber kTributeForAtk700{261};
inline constexpr CardNumber kNormalKnight1000{263};  // normal monster: knight, level 4, ATK 1000 DEF 450; no effect
// flip: opponent takes 500 per card in his spell/trap zones and field zone
inline constexpr CardNumber kFlipBurnPerFoeSpellTrap{265};
// effect monster: stands in for any one fusion material (aqua seraph)
inline constexpr CardNumber kSubstituteSeraphAqua{268};
inline constexpr CardNumber kFusionPhantom1800{271};  // fusion monster: phantom, level 5, ATK 1800 DEF 1650
inline constexpr CardNumber kNormalSeraph600{274};  // normal monster: seraph, level 2, ATK 600 DEF 950; no effect
// effect monster without effect of its own; "Lantern Viper" can be played as equip on it
inline constexpr CardNumber kMonsterEquipHost{277};
inline constexpr CardNumber kNormalPyre550{279};  // normal monster: pyre, level 2, ATK 550 DEF 650; no effect
inline constexpr CardNumber kNormalPhantom1100{281};  // normal monster: phantom, level 4, ATK 1100 DEF 1450; no effect
inline constexpr CardNumber kNormalPyre1200Def850{282};  // normal monster: pyre, level 3, ATK 1200 DEF 850; no effect
// effect monster: its DEF is halved in damage calculation when a radiant monster attacks it
inline constexpr CardNumber kHalvedDefVsRadiant{287};
inline constexpr CardNumber kNormalStorm1200{290};  // normal monster: storm, level 3, ATK 1200 DEF 600; no effect
inline constexpr CardNumber kNormalBeast1200{292};  // normal monster: beast, level 4, ATK 1200 DEF 900; no effect
inline constexpr CardNumber kFusionStorm2750{293};  // fusion monster: storm, level 8, ATK 2750 DEF 1950
inline constexpr CardNumber kNormalReptile550{295};  // normal monster: reptile, level 1, ATK 550 DEF 500; no effect
inline constexpr CardNumber kNormalPyre1200{298};  // normal monster: pyre, level 4, ATK 1200 DEF 1400; no effect
inline constexpr CardNumber kEquipSerpent300{300};  // equip spell: serpent only; +300 ATK and +300 DEF
inline constexpr CardNumber kEquipUmbral400{301};  // equip spell: umbral only; +400 ATK and -200 DEF
inline constexpr CardNumber kEquipBeast300{302};  // equip spell: beast only; +300 ATK and +300 DEF
// equip spell: +1000 ATK; when it goes to graveyard, tribute a monster to put it on deck top
inline constexpr CardNumber kEquipAtk1000Recurs{303};
inline constexpr CardNumber kEquipPyre300{304};  // equip spell: pyre only; +300 ATK and +300 DEF
inline constexpr CardNumber kEquipPyre700{305};  // equip spell: pyre only; +700 ATK
inline constexpr CardNumber kEquipRadiant400{306};  // equip spell: radiant only; +400 ATK and -200 DEF
inline constexpr CardNumber kEquipStone300{307};  // equip spell: stone only; +300 ATK and +300 DEF
inline constexpr CardNumber kEquipTerra400{308};  // equip spell: terra only; +400 ATK and -200 DEF
inline constexpr CardNumber kEquipAvian300{309};  // equip spell: avian only; +300 ATK and +300 DEF
// equip spell: +500 ATK; when it goes from field to graveyard, opponent takes 500 damage
inline constexpr CardNumber kEquipAtk500Burn{310};
inline constexpr CardNumber kEquipBrute300{311};  // equip spell: brute only; +300 ATK and +300 DEF
// equip spell: +800 DEF; when it goes to graveyard, pay 500 LP to put it on deck top
inline constexpr CardNumber kEquipDef800PayReturn{312};
// equip spell: +700 ATK/DEF; when it goes from field to graveyard, it returns to deck top
inline constexpr CardNumber kEquipBoth700Returns{313};
inline constexpr CardNumber kEquipKnight300{314};  // equip spell: knight only; +300 ATK and +300 DEF
inline constexpr CardNumber kEquipReptile300{315};  // equip spell: reptile only; +300 ATK and +300 DEF
// equip spell: only "Moss Wyrmling" or "Quillfall Scavenger"; +500 ATK
inline constexpr CardNumber kEquipNamedPairAtk500{316};
// spell: with "Moss Wyrmling" face up, special summon one of the named pair from hand/deck
inline constexpr CardNumber kSummonNamedPairFromDeck{317};
inline constexpr CardNumber kEquipSylvan300{318};  // equip spell: sylvan only; +300 ATK and +300 DEF
// spell: a foe's defence-position monster goes to face-up attack (flip effect applies)
inline constexpr CardNumber kForceFoeToAttackPos{319};
// equip spell: +700 ATK; when it goes to graveyard, pay 500 LP to put it on deck top
inline constexpr CardNumber kEquipAtk700PayReturn{320};
inline constexpr CardNumber kEquipSorcerer300{321};  // equip spell: sorcerer only; +300 ATK and +300 DEF
inline constexpr CardNumber kEquipStorm300{322};  // equip spell: storm only; +300 ATK and +300 DEF
inline constexpr CardNumber kEquipBlaze400{323};  // equip spell: blaze only; +400 ATK and -200 DEF
inline constexpr CardNumber kEquipUndead300{324};  // equip spell: undead only; +300 ATK and +300 DEF
inline constexpr CardNumber kEquipTidal300{325};  // equip spell: tidal only; +300 ATK and +300 DEF
inline constexpr CardNumber kEquipPhantom300{326};  // equip spell: phantom only; +300 ATK and +300 DEF
inline constexpr CardNumber kEquipInsect300{327};  // equip spell: insect only; +300 ATK and +300 DEF
// continuous spell: while face up, face-up attack-position knights change to defence
inline constexpr CardNumber kKnightsToDefence{328};
// field spell: pyre, stone, sylvan and avian monsters +200 ATK/DEF
inline constexpr CardNumber kFieldPyreStoneSylvanAvian{329};
inline constexpr CardNumber kFieldSorcererSeraphTidal{330};  // field spell: sorcerer, seraph and tidal monsters +200 ATK/DEF
inline constexpr CardNumber kFieldKnightPhantomReptile{331};  // field spell: knight, phantom and reptile monsters +200 ATK/DEF
inline constexpr CardNumber kFieldSylvanSerpent{332};  // field spell: sylvan and serpent monsters +200 ATK/DEF
// field spell: fiend, machine, insect, reptile +200 ATK/DEF; wyrm and undead -200
inline constexpr CardNumber kFieldFiendUpWyrmDown{333};
// field spell: beast and storm monsters +200 ATK/DEF; brute monsters -200
inline constexpr CardNumber kFieldBeastStormBruteDown{334};
inline constexpr CardNumber kDestroyAllMonsters{335};  // spell: destroy all monsters on the field
inline constexpr CardNumber kDestroyAllFoeMonsters{336};  // spell: destroy all monsters your opponent controls
inline constexpr CardNumber kGiveLife200{337};  // spell: a chosen player gains 200 life points
inline constexpr CardNumber kGainLife500{338};  // spell: you gain 500 life points
inline constexpr CardNumber kGainLife600{339};  // spell: you gain 600 life points
inline constexpr CardNumber kGainLife800{340};  // spell: you gain 800 life points
inline constexpr CardNumber kGainLife1000{341};  // spell: you gain 1000 life points
inline constexpr CardNumber kBurn200{342};  // spell: your opponent takes 200 damage
inline constexpr CardNumber kBurn500{343};  // spell: your opponent takes 500 damage
inline constexpr CardNumber kBurn600{344};  // spell: your opponent takes 600 damage
inline constexpr CardNumber kBurn800{345};  // spell: your opponent takes 800 damage
inline constexpr CardNumber kBurn1000SelfBurn500{346};  // spell: your opponent takes 1000 damage, then you take 500
// continuous spell: flips foe's monsters up; foe cannot attack; gone after his third turn
inline constexpr CardNumber kFlipFoeAndBanAttacks{347};
// continuous trap: target foe monster cannot attack or change position; dies with it
inline constexpr CardNumber kTargetShackle{348};
// spell: turn every face-down monster of the opponent face up; flip effects apply
inline constexpr CardNumber kFlipAllFoeFaceDown{349};
inline constexpr CardNumber kRitualStorm2500{355};  // ritual monster: storm, level 7, ATK 2500 DEF 1950
inline constexpr CardNumber kRitualStone2850{359};  // ritual monster: stone, level 8, ATK 2850 DEF 2250
inline constexpr CardNumber kRitualPsion2850{363};  // ritual monster: psion, level 8, ATK 2850 DEF 2250
inline constexpr CardNumber kRitualRadiantInsect2200{364};  // ritual monster: insect, level 6, ATK 2200 DEF 1700
inline constexpr CardNumber kNormalStone850{365};  // normal monster: stone, level 3, ATK 850 DEF 800; no effect
// effect monster: on attack declaration, coin toss; wrong: you lose half your life points
inline constexpr CardNumber kCoinTossAttacker{366};
inline constexpr CardNumber kGraveFed{367};  // effect monster: +100 ATK for each monster in your graveyard
// effect monster: special summon only, from deck when the holder equip is tributed
inline constexpr CardNumber kDeckCalledUndead1600{368};
inline constexpr CardNumber kFusionUndead2450{369};  // fusion monster: undead, level 7, ATK 2450 DEF 2450
// effect monster (serpent, blaze): once per turn an attacker's ATK counts as 0 vs it
inline constexpr CardNumber kZeroAttackerAtkSerpentBlaze{370};
// effect monster (tidal): once per turn an attacker's ATK counts as 0 vs it
inline constexpr CardNumber kZeroAttackerAtkTidal{371};
// effect monster (serpent, gale): once per turn an attacker's ATK counts as 0 vs it
inline constexpr CardNumber kZeroAttackerAtkSerpentGale{372};
// effect monster: special summon only, by tributing the three attack-zeroing monsters
inline constexpr CardNumber kTrioSummon{373};
// effect monster: while "Feral Wasp" is face up, special summon it from your hand
inline constexpr CardNumber kHandSummonWithPartner{378};
inline constexpr CardNumber kFusionBeast3650{379};  // fusion monster: beast, level 9, ATK 3650 DEF 2250
inline constexpr CardNumber kFusionSeraph1800{384};  // fusion monster: seraph, level 7, ATK 1800 DEF 2250
// effect monster: +300 ATK/DEF for each face-up "Moss Wyrmling" on the field
inline constexpr CardNumber kAtkDefPerNamedWyrm{385};
// effect monster: may attack directly while the foe controls monsters; avian, ATK 900
inline constexpr CardNumber kDirectAttackerAvian900{386};
inline constexpr CardNumber kNormalBeast500{387};  // normal monster: beast, level 3, ATK 500 DEF 850; no effect
inline constexpr CardNumber kFusionTidal2100{388};  // fusion monster: tidal, level 7, ATK 2100 DEF 2550
inline constexpr CardNumber kNormalBeast1950{389};  // normal monster: beast, level 6, ATK 1950 DEF 1500; no effect
// effect monster: with "Clockwork Rig" attached, tribute it to summon "Squire of Quillrook"
inline constexpr CardNumber kAttachedTrapSummonWyrm{390};
// effect monster: special summon only, from deck by the rig-bound wyrm's tribute
inline constexpr CardNumber kDeckCalledPhantom2400{391};
// effect monster: the monster it attacks is destroyed at its controller's fifth turn (insect)
inline constexpr CardNumber kFifthTurnDoomInsect{392};
// effect monster: a non-undead attacker of it dies at end of its controller's third turn
inline constexpr CardNumber kThirdTurnDoom{393};
inline constexpr CardNumber kNormalWyrm750{395};  // normal monster: wyrm, level 1, ATK 750 DEF 0; no effect
// effect monster: may attack directly while the foe controls monsters; stone, ATK 2250
inline constexpr CardNumber kDirectAttackerStone2250{396};
// effect monster: may attack directly while the foe controls monsters; machine, ATK 2150
inline constexpr CardNumber kDirectAttackerMachine2150{397};
// effect monster: the monster it attacks is destroyed at its controller's fifth turn (brute)
inline constexpr CardNumber kFifthTurnDoomBrute{398};
// effect monster: pay 1000 LP to add "Chime of Jornveil" from graveyard to hand
inline constexpr CardNumber kPay1000RecoverFusionSpell{401};
inline constexpr CardNumber kAtkPerUndead{406};  // effect monster: +100 ATK for each face-up undead monster on the field
inline constexpr CardNumber kFusionReptile2800{408};  // fusion monster: reptile, level 9, ATK 2800 DEF 2300
// effect monster: an umbral monster it attacks is destroyed after damage calculation
inline constexpr CardNumber kDestroysUmbralAfterCalc{409};
inline constexpr CardNumber kNormalSylvan300{411};  // normal monster: sylvan, level 1, ATK 300 DEF 350; no effect
// effect monster: standby, tribute it to destroy two face-up monsters with 1000- ATK
inline constexpr CardNumber kStandbyTributeDestroyTwo{416};
// effect monster: pay 5000 LP to special summon a monster from your extra deck
inline constexpr CardNumber kPay5000ExtraSummon{419};
// effect monster: may attack directly while the foe controls monsters; reptile, ATK 850
inline constexpr CardNumber kDirectAttackerReptile850{421};
// effect monster: discard it from hand to add up to two copies of it from your deck
inline constexpr CardNumber kDiscardFetchesCopies{424};
inline constexpr CardNumber kFusionKnight3450{426};  // fusion monster: knight, level 9, ATK 3450 DEF 2900
inline constexpr CardNumber kFlipSpellFromGrave{427};  // flip: add a spell from your graveyard to your hand
// effect monster: once per turn coin toss; right doubles its ATK, wrong halves it (turn)
inline constexpr CardNumber kCoinDoubleOrHalveAtk{428};
inline constexpr CardNumber kNormalBeast750{429};  // normal monster: beast, level 3, ATK 750 DEF 900; no effect
inline constexpr CardNumber kNormalPhantom2250{432};  // normal monster: phantom, level 7, ATK 2250 DEF 2250; no effect
inline constexpr CardNumber kFusionStorm2250{436};  // fusion monster: storm, level 7, ATK 2250 DEF 2250
inline constexpr CardNumber kNormalBeast1650{438};  // normal monster: beast, level 5, ATK 1650 DEF 900; no effect
inline constexpr CardNumber kFusionReptile2650{441};  // fusion monster: reptile, level 8, ATK 2650 DEF 2100
inline constexpr CardNumber kNormalStorm1050{444};  // normal monster: storm, level 4, ATK 1050 DEF 1050; no effect
inline constexpr CardNumber kNormalReptile2000{447};  // normal monster: reptile, level 6, ATK 2000 DEF 1850; no effect
inline constexpr CardNumber kNormalKnight1300{455};  // normal monster: knight, level 3, ATK 1300 DEF 700; no effect
inline constexpr CardNumber kFusionPsion2600{457};  // fusion monster: psion, level 8, ATK 2600 DEF 2500
// flip: you gain 3000 LP; afterwards you lose 5000 LP when it leaves the field
inline constexpr CardNumber kFlipLife3000Debt5000{461};
inline constexpr CardNumber kOwnDiscardDraws2{462};  // spell: when your own effect discards it from your hand, draw 2 cards
inline constexpr CardNumber kFusionMachine1850{464};  // fusion monster: machine, level 6, ATK 1850 DEF 2150
inline constexpr CardNumber kNormalPhantom850{465};  // normal monster: phantom, level 3, ATK 850 DEF 950; no effect
inline constexpr CardNumber kFusionStone3000{466};  // fusion monster: stone, level 8, ATK 3000 DEF 2350
// flip: destroy a spell/trap/field card that is not a trap (set cards looked at first)
inline constexpr CardNumber kFlipDestroysNonTrap{468};
inline constexpr CardNumber kFusionAvian2150{470};  // fusion monster: avian, level 6, ATK 2150 DEF 1750
inline constexpr CardNumber kFusionAquaPsion2250{472};  // fusion monster: psion, level 7, ATK 2250 DEF 1950
inline constexpr CardNumber kNormalBrute1100{473};  // normal monster: brute, level 3, ATK 1100 DEF 1250; no effect
// effect monster: in each of your standby phases it may return from graveyard to hand
inline constexpr CardNumber kReturnsFromGraveEachStandby{474};
// effect monster: +1000 ATK in damage calculation when it attacks a gale monster
inline constexpr CardNumber kGaleHunter{477};
// effect monster: when sent to the graveyard, it returns to the top of your deck
inline constexpr CardNumber kGraveReturnsToDeckTop{478};
inline constexpr CardNumber kNormalTidal600{479};  // normal monster: tidal, level 3, ATK 600 DEF 1000; no effect
inline constexpr CardNumber kFusionSerpent2200{481};  // fusion monster: serpent, level 6, ATK 2200 DEF 1950
inline constexpr CardNumber kControlPaysDamage{483};  // normal monster: when control of it first passes to the other player, he takes 2000 damage
inline constexpr CardNumber kFusionBrute3000{486};  // fusion monster: brute, level 9, ATK 3000 DEF 2700
// effect monster: may attack directly while the foe controls monsters; machine, ATK 400
inline constexpr CardNumber kDirectAttackerMachine400{487};
// flip: with more than 2000 LP you may pay 2000; your opponent takes 1000 damage
inline constexpr CardNumber kFlipPay2000Burn1000{489};
// effect monster: while face up, radiant monsters +500 ATK, umbral monsters -400 ATK
inline constexpr CardNumber kRadiantUpUmbralDown{491};
inline constexpr CardNumber kEquipFed{492};  // effect monster: +500 ATK for each card equipped or attached to it
inline constexpr CardNumber kFusionBeast2250{494};  // fusion monster: beast, level 8, ATK 2250 DEF 2500
// effect monster: changed from attack to defence -> put hand cards under your deck
inline constexpr CardNumber kLoweredReturnsHand{496};
// effect monster: when normal or flip summoned, destroy a face-up knight monster
inline constexpr CardNumber kSummonDestroysKnight{499};
inline constexpr CardNumber kFlipDestroysMonster{500};  // flip: destroy a monster on the field
// effect monster: pay 3000 LP to send a card from your extra deck to the graveyard
inline constexpr CardNumber kPay3000MillExtraDeck{505};
inline constexpr CardNumber kFusionFiend1800{507};  // fusion monster: fiend, level 5, ATK 1800 DEF 600
inline constexpr CardNumber kFusionPsion2900{508};  // fusion monster: psion, level 9, ATK 2900 DEF 2350
inline constexpr CardNumber kTributeBurn500{511};  // effect monster: tribute a monster; your opponent takes 500 damage
inline constexpr CardNumber kHandFed{515};  // effect monster: +300 ATK and DEF for each card in your hand
inline constexpr CardNumber kFusionPsion2550{520};  // fusion monster: psion, level 8, ATK 2550 DEF 3000
// effect monster: when it deals battle damage to the opponent, he draws 2 cards
inline constexpr CardNumber kHitMakesFoeDraw2{522};
// effect monster: while face up, terra monsters +500 ATK, aqua monsters -400 ATK
inline constexpr CardNumber kTerraUpAquaDown{523};
// effect monster: while face up, blaze monsters +500 ATK, gale monsters -400 ATK
inline constexpr CardNumber kBlazeUpGaleDown{526};
inline constexpr CardNumber kNormalPsion3250{528};  // normal monster: psion, level 8, ATK 3250 DEF 2350; no effect
inline constexpr CardNumber kFusionPsion2350{530};  // fusion monster: psion, level 8, ATK 2350 DEF 2450
inline constexpr CardNumber kEffectlessTidal1550{531};  // effect monster without effect of its own; tidal, level 4, ATK 1550
inline constexpr CardNumber kFusionPsion2400{532};  // fusion monster: psion, level 7, ATK 2400 DEF 1750
inline constexpr CardNumber kBurn1000{533};  // spell: your opponent takes 1000 damage
inline constexpr CardNumber kNormalSorcerer950{536};  // normal monster: sorcerer, level 3, ATK 950 DEF 800; no effect
inline constexpr CardNumber kNormalReptile2900{537};  // normal monster: reptile, level 8, ATK 2900 DEF 2200; no effect
inline constexpr CardNumber kFlipDrawOne{539};  // flip: draw one card
inline constexpr CardNumber kFlipBouncesMonster{540};  // flip: return a monster on the field to its owner's hand
inline constexpr CardNumber kNormalSylvan450{542};  // normal monster: sylvan, level 1, ATK 450 DEF 550; no effect
inline constexpr CardNumber kFusionPsion2700{544};  // fusion monster: psion, level 9, ATK 2700 DEF 2700
inline constexpr CardNumber kControlLossGivesLife{546};  // normal monster: when control of it first passes over, the player who lost it gains 3000 LP
inline constexpr CardNumber kNormalKnight900{549};  // normal monster: knight, level 3, ATK 900 DEF 1600; no effect
// effect monster: each attack costs 1000 LP; cannot attack with 1000 LP or fewer
inline constexpr CardNumber kCostlyAttacker{550};
// effect monster: may pass control to the foe at turn end; controller loses 300 each standby
inline constexpr CardNumber kPassedControlDrains300{552};
// effect monster: +500 ATK per face-up "Cindgard Gnasher" (its pyre partner) you control
inline constexpr CardNumber kPairBoostPsion{553};
inline constexpr CardNumber kNormalTidal0{554};  // normal monster: tidal, level 1, ATK 0 DEF 50; no effect
inline constexpr CardNumber kNormalReptile1150{556};  // normal monster: reptile, level 3, ATK 1150 DEF 1250; no effect
inline constexpr CardNumber kNormalSerpent3100{559};  // normal monster: serpent, level 8, ATK 3100 DEF 2400; no effect
inline constexpr CardNumber kNormalWyrm1850{560};  // normal monster: wyrm, level 4, ATK 1850 DEF 1250; no effect
inline constexpr CardNumber kFlipMillsFoeFive{561};  // flip: the top 5 cards of your opponent's deck go to the graveyard
inline constexpr CardNumber kFusionFiend2850{563};  // fusion monster: fiend, level 8, ATK 2850 DEF 2200
inline constexpr CardNumber kFusionFiend1850{564};  // fusion monster: fiend, level 6, ATK 1850 DEF 1400
inline constexpr CardNumber kNormalFiend550{566};  // normal monster: fiend, level 2, ATK 550 DEF 1350; no effect
inline constexpr CardNumber kNormalFiend300{569};  // normal monster: fiend, level 2, ATK 300 DEF 500; no effect
inline constexpr CardNumber kFusionStorm2350{571};  // fusion monster: storm, level 7, ATK 2350 DEF 1800
// effect monster: destroyed in battle -> add a monster with 1500 or less DEF from deck
inline constexpr CardNumber kBattleLossSearchDef1500{573};
// effect monster: once per turn in your standby, look at one of the foe's face-down cards
inline constexpr CardNumber kStandbyPeekFaceDown{579};
inline constexpr CardNumber kNormalPsion1100{580};  // normal monster: psion, level 4, ATK 1100 DEF 1050; no effect
// flip: destroy foe's face-up "Copper Ledger"; if so, you may fight a second battle phase
inline constexpr CardNumber kSecondBattlePhase{582};
// flip: destroy two face-down cards in the spell/trap zones and field zones
inline constexpr CardNumber kFlipDestroysTwoSet{585};
inline constexpr CardNumber kFlipHandResetFive{590};  // flip: both players discard their hands, then each draws 5 cards
inline constexpr CardNumber kNormalTidal1800{592};  // normal monster: tidal, level 5, ATK 1800 DEF 1400; no effect
inline constexpr CardNumber kFusionStorm2450{593};  // fusion monster: storm, level 8, ATK 2450 DEF 2550
// effect monster: while face up, aqua monsters +500 ATK, terra monsters -400 ATK
inline constexpr CardNumber kAquaUpTerraDown{597};
inline constexpr CardNumber kNormalKnight1400{600};  // normal monster: knight, level 4, ATK 1400 DEF 1100; no effect
// flip: may return up to two monsters on the field to their owners' hands
inline constexpr CardNumber kFlipBouncesUpToTwo{601};
inline constexpr CardNumber kNormalAvian400{602};  // normal monster: avian, level 1, ATK 400 DEF 350; no effect
// effect monster: while face up, gale monsters +500 ATK, blaze monsters -400 ATK
inline constexpr CardNumber kGaleUpBlazeDown{608};
// effect monster: a non-sorcerer attacker of it cannot attack in its controller's next turn
inline constexpr CardNumber kGroundsAttacker{609};
// flip: opponent draws 3 and shows them; the spells among them go to the graveyard
inline constexpr CardNumber kFlipFoeDrawsThree{610};
inline constexpr CardNumber kNormalStorm2800{611};  // normal monster: storm, level 8, ATK 2800 DEF 2250; no effect
inline constexpr CardNumber kFusionTerraPyre1800{612};  // fusion monster: pyre, level 6, ATK 1800 DEF 1850
// effect monster: half ATK/DEF until your next turn after its summon, then double
inline constexpr CardNumber kHalfThenDouble{615};
inline constexpr CardNumber kFusionMachine2300{616};  // fusion monster: machine, level 7, ATK 2300 DEF 1850
inline constexpr CardNumber kFusionStorm1900{617};  // fusion monster: storm, level 6, ATK 1900 DEF 1550
inline constexpr CardNumber kNormalMachine2900{619};  // normal monster: machine, level 8, ATK 2900 DEF 2950; no effect
inline constexpr CardNumber kNormalSerpent2000{625};  // normal monster: serpent, level 7, ATK 2000 DEF 2350; no effect
// effect monster: while face up, umbral monsters +500 ATK, radiant monsters -400 ATK
inline constexpr CardNumber kUmbralUpRadiantDown{627};
// effect monster: may attack directly while the foe controls monsters; insect, ATK 1250
inline constexpr CardNumber kDirectAttackerInsect1250{634};
inline constexpr CardNumber kNormalPsion1950{635};  // normal monster: psion, level 4, ATK 1950 DEF 600; no effect
inline constexpr CardNumber kFusionPhantom1800Def1000{638};  // fusion monster: phantom, level 6, ATK 1800 DEF 1000
// flip: swap control of this card and a foe's monster; not in the battle phase
inline constexpr CardNumber kFlipSwapsControl{640};
inline constexpr CardNumber kSubstituteKnight{641};  // effect monster: stands in for any one fusion material (knight)
inline constexpr CardNumber kNormalReptile1500{643};  // normal monster: reptile, level 4, ATK 1500 DEF 550; no effect
inline constexpr CardNumber kNormalMachine2000{645};  // normal monster: machine, level 7, ATK 2000 DEF 1900; no effect
inline constexpr CardNumber kNormalSerpent1600{646};  // normal monster: serpent, level 4, ATK 1600 DEF 1450; no effect
inline constexpr CardNumber kNormalReptile150{648};  // normal monster: reptile, level 1, ATK 150 DEF 650; no effect
// continuous trap, attached: turn an attacker to defence, or attach to yours for +500 ATK
inline constexpr CardNumber kAttachTrapStopOrBoost{650};
// equip spell: only "Grimfall Moth"; tribute both to summon "Grimveil Beetle" from deck
inline constexpr CardNumber kEquipTributeSummon{651};
inline constexpr CardNumber kDestroyAllSerpents{652};  // spell: destroy all face-up serpent monsters on the field
inline constexpr CardNumber kEquipAqua700{653};  // equip spell: aqua only; +700 ATK
// spell: destroy all face-up monsters that have a card attached to them
inline constexpr CardNumber kDestroyEquippedMonsters{655};
// equip spell: ATK doubles while your LP is lower than the foe's, halves while higher
inline constexpr CardNumber kEquipAtkByLifeGap{656};
// continuous trap, attached: +300 ATK/DEF; when it attacks, + half the defender's ATK
inline constexpr CardNumber kHalfFoeAtkEquip{657};
inline constexpr CardNumber kDestroyAllUndead{659};  // spell: destroy all face-up undead monsters on the field
// trap: tribute weak umbral; destroy foe's 1500+ ATK monsters, in hand and draws for 3 turns
inline constexpr CardNumber kPurgeFoeStrongMonsters{660};
inline constexpr CardNumber kDestroyAllPyres{661};  // spell: destroy all face-up pyre monsters on the field
inline constexpr CardNumber kDestroyAllSeraphs{662};  // spell: destroy all face-up seraph monsters on the field
inline constexpr CardNumber kDestroyAllMachines{663};  // spell: destroy all face-up machine monsters on the field
inline constexpr CardNumber kEquipRadiant700{667};  // equip spell: radiant only; +700 ATK
// ritual spell: brings out a psion ritual monster by tributing levels totalling 8
inline constexpr CardNumber kRitualPsion8{669};
// ritual spell: brings out a stone ritual monster by tributing levels totalling 8
inline constexpr CardNumber kRitualStone8{670};
// spell: destroy every card in the opponent's spell/trap zones and field zone
inline constexpr CardNumber kDestroyFoeSpellTraps{671};
// ritual spell: brings out a storm ritual monster by tributing levels totalling 7
inline constexpr CardNumber kRitualStorm7{672};
// ritual spell: brings out a radiant insect ritual monster by tributing levels totalling 6
inline constexpr CardNumber kRitualRadiantInsect6{673};
// ritual spell: brings out an undead ritual monster by tributing levels totalling 6
inline constexpr CardNumber kRitualUndead6{675};
// ritual spell: brings out a blaze insect ritual monster by tributing levels totalling 6
inline constexpr CardNumber kRitualBlazeInsect6{676};
// ritual spell: brings out an umbral pyre ritual monster by tributing levels totalling 7
inline constexpr CardNumber kRitualUmbralPyre7{678};
// trap: when the foe normal or flip summons a monster with 500 or less DEF, destroy it
inline constexpr CardNumber kDestroySummonedDef500{680};
// trap: when the foe normal or flip summons a monster with 500 or less ATK, destroy it
inline constexpr CardNumber kDestroySummonedAtk500{681};
// spell: flip a face-down defence monster up; destroy it if DEF 2000 or less, else re-set
inline constexpr CardNumber kFlipUpDestroyDef2000{684};
// trap: on foe's attack, destroy his face-up attack-position monster with highest ATK
inline constexpr CardNumber kDestroyFoeStrongestAtk{685};
// continuous spell: a level 2 or lower monster that is flip summoned is destroyed
inline constexpr CardNumber kLowFlipBane{686};
// spell: until end of turn every ATK or DEF gain becomes a loss of the same amount
inline constexpr CardNumber kInvertGainsThisTurn{688};
// trap: vs a card hunting your set traps: only shown, none destroyed; this card instead
inline constexpr CardNumber kTrapShield{689};
// ritual spell: brings out a sorcerer ritual monster by tributing levels totalling 8
inline constexpr CardNumber kRitualSorcerer8{691};
// ritual spell: brings out a beast ritual monster by tributing levels totalling 7
inline constexpr CardNumber kRitualBeast7{693};
// ritual spell: brings out "Salt Eel" (serpent) by tributing levels totalling 8
inline constexpr CardNumber kRitualSerpent8{695};
// ritual spell: brings out an avian ritual monster by tributing levels totalling 7
inline constexpr CardNumber kRitualAvian7{696};
// ritual spell: brings out a psion ritual monster by tributing levels totalling 6
inline constexpr CardNumber kRitualPsion6{698};
// ritual spell: brings out a blaze pyre ritual monster by tributing levels totalling 7
inline constexpr CardNumber kRitualBlazePyre7{699};
inline constexpr CardNumber kRitualUndead2200{700};  // ritual monster: undead, level 6, ATK 2200 DEF 1700
inline constexpr CardNumber kRitualBlazeInsect2200{701};  // ritual monster: insect, level 6, ATK 2200 DEF 1700
inline constexpr CardNumber kRitualUmbralPyre2500{703};  // ritual monster: pyre, level 7, ATK 2500 DEF 1950
inline constexpr CardNumber kFusionAvian2250{706};  // fusion monster: avian, level 7, ATK 2250 DEF 1700
inline constexpr CardNumber kRitualBeast2500{708};  // ritual monster: beast, level 7, ATK 2500 DEF 1950
inline constexpr CardNumber kRitualSorcerer2850{709};  // ritual monster: sorcerer, level 8, ATK 2850 DEF 2250
inline constexpr CardNumber kNormalWyrm1450{711};  // normal monster: wyrm, level 3, ATK 1450 DEF 1450; no effect
inline constexpr CardNumber kFusionStorm1800{712};  // fusion monster: storm, level 6, ATK 1800 DEF 1850
inline constexpr CardNumber kRitualAvian2500{715};  // ritual monster: avian, level 7, ATK 2500 DEF 1950
inline constexpr CardNumber kRitualSerpent2850{716};  // ritual monster: serpent, level 8, ATK 2850 DEF 2250
inline constexpr CardNumber kRitualBlazePyre2500{717};  // ritual monster: pyre, level 7, ATK 2500 DEF 1950
inline constexpr CardNumber kRitualPsion2200{718};  // ritual monster: psion, level 6, ATK 2200 DEF 1700
// ritual spell: brings out "Brynlisk Eel" (serpent, same stats) tributing levels totalling 8
inline constexpr CardNumber kRitualSerpent8Twin{720};
// ritual monster: serpent, level 8, ATK 2850 DEF 2250; counted in graves by card 759
inline constexpr CardNumber kRitualSerpent2850Twin{721};
inline constexpr CardNumber kNormalSeraph2250{722};  // normal monster: seraph, level 8, ATK 2250 DEF 2350; no effect
// effect monster, world-bound: needs "Cinder Whisper" + two tributes; attacks cost 500
inline constexpr CardNumber kWorldBound{726};
// effect monster, world-bound like card 726 (a sorcerer): attacks cost 500
inline constexpr CardNumber kWorldBoundSorcerer{727};
// effect monster, world-bound like card 726 (a reptile): attacks cost 500
inline constexpr CardNumber kWorldBoundReptile{728};
// flip monster: a foe monster cannot attack or change position while this stays
inline constexpr CardNumber kFlipLocksFoeMonster{729};
// ritual monster: attaches a foe monster, takes its ATK/DEF; your battle damage hits foe too
inline constexpr CardNumber kHoldsAttachedFoe{730};
// flip monster: tribute in standby, destroy your monsters; foe takes half their total ATK
inline constexpr CardNumber kSelfWipeBurnsHalfAtk{731};
// monster: flipped by attack, equips to attacker; dies next foe standby, burns its ATK
inline constexpr CardNumber kEquipsAttackerThenDestroys{735};
inline constexpr CardNumber kNormalStone2150{737};  // normal monster: stone, level 7, ATK 2150 DEF 2100; no effect
// monster: while face up, face-up knight monsters cannot be targeted by card effects
inline constexpr CardNumber kKnightWard{740};
// effect monster: special summon only, from deck by the rig-bound seraph's tribute
inline constexpr CardNumber kDeckCalledStorm800{741};
// monster: once per turn toss three coins at a foe monster; two heads destroy it
inline constexpr CardNumber kThreeCoinsDestroy{742};
// effect monster: tidal, ATK 2650; to attack it must tribute another monster
inline constexpr CardNumber kTributeToAttack{744};
// monster: no effect of its own; another monster can add it from deck to hand
inline constexpr CardNumber kNoEffectSearchTarget{746};
// monster: while face up, traps cannot be activated and face-up trap effects are negated
inline constexpr CardNumber kMonsterSealsTraps{751};
inline constexpr CardNumber kNormalSorcerer900{756};  // normal monster: sorcerer, level 3, ATK 900 DEF 1150; no effect
// monster: gains 300 ATK for each of two named monsters in both graveyards
inline constexpr CardNumber kAtkPerNamedGraveCard{759};
// effect monster: insect, level 4, ATK 650 DEF 900; no effect of its own
inline constexpr CardNumber kEffectlessInsect650{760};
// monster: +200 ATK per face-up pyre; tribute to attack; battle kill leaves a Husk Token
inline constexpr CardNumber kTributeAttackerPyreBoost{761};
// flip monster: shuffled shown into foe deck; when drawn joins his field, 1000 damage
inline constexpr CardNumber kFlipShuffleIntoFoeDeck{762};
// effect monster, world-bound like card 726 (an avian): attacks cost 500
inline constexpr CardNumber kWorldBoundAvian{766};
inline constexpr CardNumber kNormalWyrm2150{793};  // normal monster: wyrm, level 5, ATK 2150 DEF 1300; no effect
// monster: turns to defence when normal or flip summoned; can attack in defence position
inline constexpr CardNumber kDefenceAttacker{796};
// effect monster without effect of its own; phantom, level 3, ATK 900
inline constexpr CardNumber kEffectlessPhantom900{798};
inline constexpr CardNumber kNormalPyre1400{800};  // normal monster: pyre, level 5, ATK 1400 DEF 1800; no effect
// monster: gains 500 ATK per knight in foe graveyard and face-up knight he controls
inline constexpr CardNumber kAtkPerFoeKnight{808};
// fusion monster: attacks directly while every face-up foe monster is terra, aqua or blaze
inline constexpr CardNumber kAttributeDirectFusion{812};
// effect monster without effect of its own; undead, level 4, ATK 1250
inline constexpr CardNumber kEffectlessUndead1250{837};
// monster: summoned by tributing three named monsters; tribute it to summon them back
inline constexpr CardNumber kTrioTributeAndReturn{845};
// trap: destroy a face-up monster; both players lose life points equal to its ATK
inline constexpr CardNumber kDestroyBothLoseAtk{939};
// trap: in foe battle phase set a monster and two deck spells/traps as decoys, shuffled
inline constexpr CardNumber kBattleDecoys{945};
// trap: the single monster destroyed in battle returns to its player's field, same position
inline constexpr CardNumber kReviveBattleDestroyed{950};
// continuous spell: pay 1000; world-bound monsters may be summoned; all die when it goes
inline constexpr CardNumber kWorldPermit{954};
// ritual spell: brings out the foe-attaching ritual monster; tribute levels totalling 1
inline constexpr CardNumber kRitualSummonsFoeHolder{958};
// trap: when a foe monster attacks, that attack and the battle phase end
inline constexpr CardNumber kEndsAttackAndBattle{960};
// equip spell: undead only; choose on activation +700 ATK or +700 DEF
inline constexpr CardNumber kUndeadEquipAtkOrDef700{962};
// trap: remove a random foe hand card from play; it returns in his third standby phase
inline constexpr CardNumber kRemoveHandCardThreeTurns{964};
// spell: with the knight ward monster in force, special summon up to two knights from hand
inline constexpr CardNumber kSummonTwoKnightsFromHand{966};
inline constexpr CardNumber kAtkDefSwap{967};  // spell: every face-up monster swaps ATK and DEF until end of turn
inline constexpr CardNumber kDrawThreeDiscardTwo{968};  // spell: with three or more cards in deck, draw three then discard two
// trap: when a monster with 2000 or less ATK is summoned, all its copies go to graveyard
inline constexpr CardNumber kSendAllCopiesToGrave{969};
// spell: until end of foe's next turn he cannot change his monsters' positions
inline constexpr CardNumber kPositionFreeze{970};
// trap: on foe attack take another face-up foe monster; the attack goes to it if it can
inline constexpr CardNumber kStealRedirectsAttack{990};
inline constexpr CardNumber kDestroyLowestAtkFoe{1001};  // spell: destroy the face-up foe monster with the lowest ATK
// trap: when foe normal/flip summons a monster with 1000 or more ATK, destroy it
inline constexpr CardNumber kDestroySummoned1000Atk{1002};
// spell: fusion summon from extra deck, sending the named materials from hand/field
inline constexpr CardNumber kFusionSummonSpell{1003};
inline constexpr CardNumber kDestroyFaceUpTrap{1004};  // spell: destroy a face-up trap on the field
// trap: target two monsters you control and one foe monster; destroy all three
inline constexpr CardNumber kDestroyTwoOwnOneFoe{1005};
inline constexpr CardNumber kGainLife400{1006};  // spell: you gain 400 life points
inline constexpr CardNumber kBurn300{1007};  // spell: your opponent takes 300 damage
// spell: summon a monster from either graveyard to your field; revival lock stops it
inline constexpr CardNumber kReviveFromEitherGrave{1008};
// spell: destroy another spell/field zone non-trap; a set trap is shown, stays
inline constexpr CardNumber kDestroySpellZoneNonTrap{1009};
inline constexpr CardNumber kDrawTwo{1010};  // spell: with two or more cards in deck, draw two cards
// spell: remove up to two monsters in the foe's graveyard from play
inline constexpr CardNumber kRemoveTwoFoeGraveMonsters{1011};
inline constexpr CardNumber kAquaEquipAtk400{1012};  // equip spell: aqua only; gains 400 ATK, loses 200 DEF
inline constexpr CardNumber kGaleEquipAtk400{1013};  // equip spell: gale only; gains 400 ATK, loses 200 DEF
inline constexpr CardNumber kLookOneFoeHandCard{1014};  // spell: look at a card of your choice in the opponent's hand
inline constexpr CardNumber kQuickAtk500{1015};  // quick spell: a face-up monster gains 500 ATK until end of turn
inline constexpr CardNumber kQuickDef500{1016};  // quick spell: a face-up monster gains 500 DEF until end of turn
// monster: in main phase or after foe battle phase pay 500 to normal summon from hand
inline constexpr CardNumber kPaidExtraNormalSummon{1017};
inline constexpr CardNumber kLookFoeTopFive{1018};  // spell: look at the top five cards of the opponent's deck
// counter trap: negates the destroy-all-monsters spell; destroys every foe monster
inline constexpr CardNumber kCounterAllMonsterWipe{1019};
inline constexpr CardNumber kCounterEitherGraveRevive{1021};  // counter trap: negates the either-graveyard revival spell
// counter trap: negates the destroy-foe-monsters spell; destroys itself and foe monsters
inline constexpr CardNumber kCounterFoeMonsterWipe{1022};
inline constexpr CardNumber kDiscardDestroyMonster{1023};  // spell: discard a card to destroy a monster on the field
inline constexpr CardNumber kRemoveFiveGraveCards{1024};  // spell: remove up to five cards in the graveyards from play
// spell: discard a monster from your hand and up to two more, one at a time
inline constexpr CardNumber kDiscardUpToThreeMonsters{1025};
// spell: blocks the either-graveyard revival spell; monsters it summoned go to graveyard
inline constexpr CardNumber kRevivalLock{1026};
// spell: take control of a foe monster until end of turn; needs a free monster zone
inline constexpr CardNumber kControlFoeUntilTurnEnd{1027};
// counter trap: pay half LP; negate and destroy a summon, spell or trap; damage step too
inline constexpr CardNumber kHalfLifeNegateAny{1028};
// counter trap: discard a card; negate and destroy a foe spell; damage step too
inline constexpr CardNumber kDiscardNegateSpell{1029};
// counter trap: pay 1000; negate and destroy a foe trap; damage step too
inline constexpr CardNumber kPay1000NegateTrap{1030};
// counter trap: tribute another monster; negate a foe summon and destroy that monster
inline constexpr CardNumber kTributeNegateSummon{1031};
inline constexpr CardNumber kBurn500PerFoeMonster{1032};  // trap: opponent takes 500 damage for each monster he controls
inline constexpr CardNumber kTrapNegator{1033};  // continuous trap: while face up, the effects of traps are negated
// spell: second card with same text: fusion summon, sending named materials to graveyard
inline constexpr CardNumber kFusionSummonSpellAlt{1034};
inline constexpr CardNumber kDestroyAllFaceUpStorm{1036};  // spell: destroy all face-up storm monsters on the field
inline constexpr CardNumber kDestroyAllFaceUpBeast{1037};  // spell: destroy all face-up beast monsters on the field
// continuous trap: counts foe discards; at next pause he takes 500 per discard counted
inline constexpr CardNumber kDiscardCounter{1038};
inline constexpr CardNumber kBurn200PerFoeHandCard{1039};  // spell: opponent takes 200 damage for each card in his hand
inline constexpr CardNumber kSearchFusionSummonSpell{1040};  // spell: add the fusion summon spell from your deck to your hand
// equip spell: +500 ATK/DEF; sent from field to graveyard it returns to deck top
inline constexpr CardNumber kEquip500ReturnsToDeckTop{1042};
// spell: change a face-up attack-position foe monster to defence position
inline constexpr CardNumber kFoeAttackerToDefence{1043};
inline constexpr CardNumber kDestroyedEndsBattlePhase{1044};  // monster: when destroyed by battle, the battle phase ends
// continuous trap: each time your monster deals battle damage, foe discards one at random
inline constexpr CardNumber kDiscardOnDamage{1045};
// equip spell: non-undead only; gains a counter each standby, -300 ATK per counter
inline constexpr CardNumber kNonUndeadLoses300PerTurn{1046};
inline constexpr CardNumber kNonUndeadCannotAttack{1047};  // equip spell: non-undead only; the equipped monster cannot attack
inline constexpr CardNumber kFlipLookFaceDownCards{1048};  // flip monster: look at every face-down card on the field
inline constexpr CardNumber kBouncesAttacker{1049};  // monster: after it is attacked, the attacker returns to its owner's hand
// spell: later recast from deck when your monster died; summon 1500-or-less ATK from deck
inline constexpr CardNumber kRecurringDeckSummon1500{1054};
// trap: this turn your monsters survive battle and you take no battle damage
inline constexpr CardNumber kNoBattleLossThisTurn{1055};
// trap: on foe attack, with your attack-position monster, destroy his attack-position ones
inline constexpr CardNumber kDestroyFoeAttackPosition{1056};
inline constexpr CardNumber kAttackMagnet{1058};  // equip spell: own monster only; -500 ATK/DEF; foe monsters must attack it
inline constexpr CardNumber kEachPlayerTributes{1059};  // spell: you tribute a monster, then your opponent tributes one of his
// equip spell: +700 ATK, 200 less per counter; gains a counter each of your standbys
inline constexpr CardNumber kEquip700LosesPerTurn{1060};
// spell: destroy all cards in spell and trap zones and field zones
inline constexpr CardNumber kDestroySpellTrapAndField{1061};
// counter trap: negates the foe spell-zone wipe spell; destroys his spell/trap/field cards
inline constexpr CardNumber kCounterSpellZoneWipe{1062};
// continuous spell: each foe attack declaration sends his top deck card to graveyard
inline constexpr CardNumber kMillOnAttack{1063};
// spell: in a standby phase change every monster's position; face-down turn face up
inline constexpr CardNumber kStandbyFlipAllPositions{1064};
inline constexpr CardNumber kDrawOneFoeGains1000{1065};  // spell: draw one card; your opponent gains 1000 life points
// continuous spell: each attack declaration costs its controller 500 life points
inline constexpr CardNumber kAttackToll{1066};
inline constexpr CardNumber kDiscardFiveWipeField{1067};  // spell: discard five cards; destroy every card on the field
// equip spell: equip to a face-up foe monster to take control of it; needs a free zone
inline constexpr CardNumber kEquipTakesFoeControl{1068};
inline constexpr CardNumber kDefenceField{1069};  // field spell: monsters in defence position gain 500 DEF
// spell: pay 1000; look at foe hand and discard a card of your choice from it
inline constexpr CardNumber kPay1000DiscardFoeChoice{1070};
// spell: pay 1000; foe discards a random card, then one of his choice
inline constexpr CardNumber kPay1000FoeDiscardsTwo{1071};
// spell: discard two; turn a face-up monster face down; blocked by face-up set ward
inline constexpr CardNumber kDiscardTwoTurnFaceDown{1072};
// trap: a foe spell that targets a card targets a monster of your choice instead
inline constexpr CardNumber kRedirectFoeSpellTarget{1073};
inline constexpr CardNumber kMoveEquipCard{1074};  // spell: move an equip card on the field to another monster it can equip
inline constexpr CardNumber kQuickAtk700{1075};  // quick spell: a face-up monster gains 700 ATK until end of turn
inline constexpr CardNumber kQuickDef700{1076};  // quick spell: a face-up monster gains 700 DEF until end of turn
inline constexpr CardNumber kShuffleFoeHandCard{1077};  // spell: choose a card from foe's hand; he shuffles it into his deck
// continuous spell: activating, playing or summoning a card from hand costs 500 LP
inline constexpr CardNumber kHandToll{1078};
// trap: destroy another card in a spell and trap zone or field zone
inline constexpr CardNumber kDestroyAnySpellZoneCard{1079};
// spell: return all other spell/trap zone and field zone cards to owners' hands
inline constexpr CardNumber kReturnSpellZonesToHand{1080};
// spell: stack five deck cards; foe picks one for your hand, other four to graveyard
inline constexpr CardNumber kOneOfFiveFromDeck{1081};
inline constexpr CardNumber kLose500DefThisTurn{1082};  // trap: a face-up monster loses 500 DEF until end of turn
inline constexpr CardNumber kFoeSkipsDraw{1090};  // trap: your opponent skips his next draw
// trap: takes a spell from the opponent's graveyard; casting it costs 2000 LP
inline constexpr CardNumber kSpellFromFoeGrave{1091};
inline constexpr CardNumber kGain300PerMonster{1092};  // trap: you gain 300 life points for each monster on the field
// continuous spell: foe cannot activate cards; gains 1000 LP in standby if holding a spell
inline constexpr CardNumber kBlocksOpponent{1093};
// trap: destroy a foe spell/trap/field card, then you may set a spell or trap from hand
inline constexpr CardNumber kDestroyThenSetFromHand{1094};
// continuous trap: revive a graveyard monster in attack; each dies when the other goes
inline constexpr CardNumber kBoundRevivalTrap{1095};
// spell: in your next standby phase no standby effect or upkeep applies to you
inline constexpr CardNumber kSkipStandbyUpkeep{1096};
// trap: declare two attributes, foe picks one; destroy face-up monsters of it
inline constexpr CardNumber kDestroyChosenAttribute{1097};
inline constexpr CardNumber kGainAttackerAtk{1098};  // trap: when a foe monster attacks, you gain life points equal to its ATK
// continuous trap: pay 2000 each standby; a foe attacker's ATK is halved while it stays
inline constexpr CardNumber kHalvesAttackerAtk{1099};
inline constexpr CardNumber kNormalTidal2050{1101};  // normal monster: tidal, level 5, ATK 2050 DEF 1450; no effect
// flip monster: destroy all monsters; each turns over top five, level 4 or less summoned
inline constexpr CardNumber kFlipWipeSummonTopFive{1106};
// monster: while face up, cards that would go to a graveyard are removed from play
inline constexpr CardNumber kGraveBanisher{1107};
// monster: destroyed in battle, may summon a blaze with 1500 or less ATK from deck
inline constexpr CardNumber kBattleDeathSummonsBlaze{1108};
// monster: on normal or flip summon, may add a ritual monster from deck to hand
inline constexpr CardNumber kSummonSearchRitualMonster{1109};
// monster: destroyed in battle, may summon an aqua with 1500 or less ATK from deck
inline constexpr CardNumber kBattleDeathSummonsAqua{1110};
inline constexpr CardNumber kLoses400PerHandCard{1111};  // monster: loses 400 ATK and DEF for each card in your hand
// monster: once per turn ATK becomes twice printed ATK; destroyed in the end phase
inline constexpr CardNumber kSelfDoubler{1112};
// effect monster: each standby, while its controller's only monster, turns to defence and stays
inline constexpr CardNumber kLoneMonsterDefends{1113};
// monster: destroyed in battle, foe takes 500; may summon its copies from deck
inline constexpr CardNumber kBattleDeathBurnCopies{1114};
// monster: destroyed in battle, gain 1000 LP; may summon its copies from deck in defence
inline constexpr CardNumber kBattleDeathHealCopies{1115};
// flip monster: leaving field after flip, each player may revive a monster from own grave
inline constexpr CardNumber kGraveSummonFlip{1116};
// monster: destroyed in battle, may summon a radiant with 1500 or less ATK from deck
inline constexpr CardNumber kBattleDeathSummonsRadiant{1117};
// monster: -1000 ATK while foe has a monster; destroyed when normal summoned
inline constexpr CardNumber kDiesWhenNormalSummoned{1118};
// monster: destroyed in battle, may summon a terra with 1500 or less ATK from deck
inline constexpr CardNumber kBattleDeathSummonsTerra{1119};
// monster: destroyed in battle, may summon a gale with 1500 or less ATK from deck
inline constexpr CardNumber kBattleDeathSummonsGale{1120};
inline constexpr CardNumber kBlocksBoth{1121};  // normal monster: while face up, neither player can activate cards
// monster: on normal or flip summon, may add a ritual spell from deck to hand
inline constexpr CardNumber kSummonSearchRitualSpell{1122};
// monster: destroyed in battle, may summon an umbral with 1500 or less ATK from deck
inline constexpr CardNumber kBattleDeathSummonsUmbral{1123};
// monster: while face up, destroys a monster sharing its name with another on the field
inline constexpr CardNumber kDestroysSameNameMonster{1124};
inline constexpr CardNumber kBlazeFieldAtk500{1125};  // field spell: blaze monsters gain 500 ATK and lose 400 DEF
inline constexpr CardNumber kTerraFieldAtk500{1126};  // field spell: terra monsters gain 500 ATK and lose 400 DEF
inline constexpr CardNumber kAquaFieldAtk500{1127};  // field spell: aqua monsters gain 500 ATK and lose 400 DEF
inline constexpr CardNumber kGaleFieldAtk500{1128};  // field spell: gale monsters gain 500 ATK and lose 400 DEF
inline constexpr CardNumber kRadiantFieldAtk500{1129};  // field spell: radiant monsters gain 500 ATK and lose 400 DEF
inline constexpr CardNumber kUmbralFieldAtk500{1130};  // field spell: umbral monsters gain 500 ATK and lose 400 DEF
// continuous spell: pay 100 each standby; monsters with 1500 or more ATK cannot attack
inline constexpr CardNumber kStrongAttackBan{1131};
// trap: when foe sends your spell from field to grave, destroy a spell/field zone card
inline constexpr CardNumber kSpellLossDestroysCard{1134};
// trap: when foe sends your trap from field to grave, destroy a spell/field zone card
inline constexpr CardNumber kTrapLossDestroysCard{1135};
// trap: when a card is equipped, negate every equip card until end of turn
inline constexpr CardNumber kNegateEquipsOnEquip{1136};
// trap: when a field spell is activated, negate every field spell until end of turn
inline constexpr CardNumber kNegateFieldSpells{1137};
// trap: when a continuous spell activates, negate all continuous spells this turn
inline constexpr CardNumber kNegateContinuousSpells{1138};
// trap: when a continuous trap activates, negate all continuous traps this turn
inline constexpr CardNumber kNegateContinuousTraps{1139};
// trap: when you take damage gain 1000 LP, plus 500 per copy in your graveyard
inline constexpr CardNumber kGain1000OnDamage{1140};
// continuous trap: each time foe draws outside his draw phase, you draw two cards
inline constexpr CardNumber kDrawTwoOnFoeExtraDraw{1141};
// continuous trap: when you discard, foe discards as many as you discarded this turn
inline constexpr CardNumber kFoeMatchesDiscards{1142};
// continuous trap: declare a monster type; all face-up monsters on the field are of it
inline constexpr CardNumber kTypeForAll{1145};
// continuous trap: declared type cannot attack; tribute a monster each standby to keep
inline constexpr CardNumber kTypeCannotAttack{1146};
// trap: with five grave monsters, add up to three 1500-or-less ATK normals to hand
inline constexpr CardNumber kAddThreeNormalsFromGrave{1147};
// trap: on bounce, all monsters to hand; each sets as many level 4 or less, shuffled
inline constexpr CardNumber kBounceAllResetFaceDown{1149};
// trap: turn face-down defenders face up; foe takes 500 per face-up effect monster
inline constexpr CardNumber kFlipAllBurn500PerEffect{1150};
// continuous trap: monsters are set face up; face-up monsters cannot be turned face down
inline constexpr CardNumber kFaceUpSets{1151};
inline constexpr CardNumber kBlocksTurnPlayer{1152};  // continuous trap: the player whose turn it is cannot activate cards
// continuous trap: pay 700 each standby or destroy it; effects of spells are negated
inline constexpr CardNumber kSpellNegator{1154};
// spell: flip and remove a face-down monster; a flip monster's deck copies go too
inline constexpr CardNumber kRemoveSetMonsterCopies{1157};
// spell: flip and remove a set spell/field card; a trap's deck copies go too
inline constexpr CardNumber kRemoveSetSpellZoneCard{1158};
// spell: each player, turn player first, revives a monster from own grave in defence
inline constexpr CardNumber kGraveSummonSpell{1159};
// continuous spell: pay 800; revive in attack, attached; it dies when this is destroyed
inline constexpr CardNumber kBoundRevivalSpell{1160};
inline constexpr CardNumber kLookRandomFoeHandCard{1161};  // trap: pay 500; in foe standby look at a random card of his hand
// continuous spell: declared card name cannot be activated or summoned (field copies exempt)
inline constexpr CardNumber kNameSealer{1162};
// flip monster: all monsters to decks; each reveals as many, sets level 4 or less
inline constexpr CardNumber kFlipShuffleAllResummon{1163};
inline constexpr CardNumber kSpellWithoutEffect{1168};  // spell: it has no effect
// monster: flipped by attack, equips to attacker; gain half its ATK each foe standby
inline constexpr CardNumber kEquipsAttackerGainsHalfAtk{1170};
inline constexpr CardNumber kChangeFoePositions{1177};  // spell: change the battle positions of all face-up foe monsters
// continuous trap: a face-up monster sharing a name with another gains 500 ATK and DEF
inline constexpr CardNumber kSameNameBoost500{1178};
// trap: when your monster deals direct battle damage, gain life points equal to it
inline constexpr CardNumber kGainDirectDamage{1179};
// continuous spell: set spells wait a turn to activate; spells cannot be discarded
inline constexpr CardNumber kSpellSetDelayNoDiscard{1180};
// spell: first monster's ATK halves until end of turn; second gains that half
inline constexpr CardNumber kHalveAndShareAtk{1181};
inline constexpr CardNumber kSerpentEquipAtk700{1182};  // equip spell: serpent only; the monster gains 700 ATK
// spell: pay 1000; look at every face-down card the opponent controls
inline constexpr CardNumber kPay1000LookFoeSetCards{1183};
// monster: face down, effects on it are negated, their card destroyed; attacked: to attack
inline constexpr CardNumber kFaceDownRepelsEffects{1201};
// undead monster: no effect; only special summoned by another card's effect (Mauler's)
inline constexpr CardNumber kEffectOnlySummon{1202};
// trap: roll a die; your face-up monsters gain 100 ATK/DEF per point this turn
inline constexpr CardNumber kDieBoostsOwnMonsters{1203};
// trap: roll a die; foe's face-up monsters lose 100 ATK/DEF per point this turn
inline constexpr CardNumber kDieWeakensFoeMonsters{1204};
inline constexpr CardNumber kHandCardSwap{1205};  // spell: you take a card from the foe's hand, he takes one from yours
// effect monster without effect of its own; the same use as the combo brute
inline constexpr CardNumber kEffectlessComboBruteTwin{1210};
// spell: while "Hushed Viper" is face up on your field, destroy a foe monster
inline constexpr CardNumber kDestroyWhileViperUp{1211};
// spell: pay half LP, special summon "Hushed Viper" from deck; no other summons
inline constexpr CardNumber kHalfLifeForViper{1212};
// spell: destroy a foe monster; your targeted monster takes its place under his control
inline constexpr CardNumber kDestroyAndGiveMonster{1213};
// trap: ends a foe attack; the attacker's controller takes damage equal to its ATK
inline constexpr CardNumber kAttackBackfireDamage{1214};
// spell: main phase 1; you may tribute a foe monster as if yours this turn; no attacks
inline constexpr CardNumber kTributeLoan{1220};
inline constexpr CardNumber kDiscardAndRedrawHands{1221};  // spell: each player discards his hand, then draws as many cards
// continuous spell: no monster can attack; a counter as each foe turn ends, destroyed at his second
inline constexpr CardNumber kTimedAttackBan{1230};
// monster: in your battle phase not destroyed, no damage to you; its target loses 500 ATK
inline constexpr CardNumber kOwnPhaseSurvivor{1231};
// spell: tribute face-up "Grimdane Herald"; defence token to each free monster zone
inline constexpr CardNumber kTokenPerFreeZone{1232};
// monster: on normal or flip summon may add "Ember Ram" from deck to hand
inline constexpr CardNumber kSummonFetchesRam{1240};
// fusion: when destroyed, may special summon one of its materials from your graveyard
inline constexpr CardNumber kDestroyRevivesMaterial{1241};
// monster: when sent to graveyard may become an equip card; equipped monster -500 ATK
inline constexpr CardNumber kBecomesWeakeningEquip{1242};
// monster: flipped by an attack, the attack hits another monster of the attacker's side
inline constexpr CardNumber kFlipTurnsAttackOnAlly{1243};
// continuous trap: foe monster loses 700 ATK, cannot attack or change position
inline constexpr CardNumber kLockAndWeaken700{1244};
// trap: with four free zones, summon four defence tokens; no other summons this turn
inline constexpr CardNumber kFourTokenWall{1245};
// monster: on summon its ATK/DEF become a face-up foe monster's printed ATK/DEF
inline constexpr CardNumber kCopiesFoePrintedStats{1246};
// trap: a foe card acting on one player's hand, deck or LP acts on the other instead
inline constexpr CardNumber kReflectsPlayerEffect{1247};
// spell: main phase 1; destroy foe face-up monsters with DEF <= your target's ATK; no attack
inline constexpr CardNumber kSweepLowerDefFoes{1248};
inline constexpr CardNumber kNormalWyrm800Reprint{1249};  // wyrm normal monster: no effect (same text as card 61)
// monster: normal summon without tribute if it is your only hand card, else two tributes
inline constexpr CardNumber kLoneHandNoTribute{1250};
inline constexpr CardNumber kStrongFoeSurvivor{1251};  // monster: not destroyed in battle with a monster of 1900 or more ATK
// monster: your avians gain 500 ATK/DEF per face-up defence-position copy of it you control
inline constexpr CardNumber kAvianRally{1252};
inline constexpr CardNumber kSerpentBane{1253};  // monster: gains 2000 ATK and DEF in battle with a serpent monster
// flip monster: has 500 more ATK/DEF; its battle destroyer loses 500 ATK and DEF
inline constexpr CardNumber kWeakensItsDestroyer{1254};
// flip monster: take a face-up foe undead monster until the end of your next turn
inline constexpr CardNumber kFlipStealsUndead{1255};
inline constexpr CardNumber kFlipBothDiscard{1256};  // flip monster: each player discards one card of his choice
// monster: summoned by 2 tributes (one named); destroyed in battle: tether equip steals
inline constexpr CardNumber kDeathStealsViaTether{1257};
// continuous trap: equip-like; from "Crab of Tarnfall" it gives control; alone back to deck
inline constexpr CardNumber kControlTether{1258};
// trap: when your monster goes from the monster zone to the graveyard, destroy a monster
inline constexpr CardNumber kAvengeFallenMonster{1301};
// continuous trap: while foe has 3000 LP or less he loses 500 LP each of his standby phases
inline constexpr CardNumber kLowLifeDrain500{1302};
// trap: coin toss; right: draw up to five cards; wrong: your next turn has no draw or main
inline constexpr CardNumber kCoinTossRefillHand{1303};
// trap: when you take damage, foe takes 700 plus 300 per copy in your graveyard
inline constexpr CardNumber kDamageReprisal700{1304};
// continuous trap: after you draw, gain 500 LP at the next pause however many draws
inline constexpr CardNumber kGainLifeAfterDraws{1305};
// continuous trap: each player takes 300 damage per own card sent to the graveyard
inline constexpr CardNumber kGraveSendBurn300{1306};
// flip monster: may special summon another copy of itself from deck in defence position
inline constexpr CardNumber kFlipSummonsCopy{1307};
// continuous spell: destroys both field cards; turn player loses 500 LP each standby
inline constexpr CardNumber kClearFieldsDrain500{1311};
// spell: main phase 1; until your next turn no one can activate or set spells or traps
inline constexpr CardNumber kSpellTrapLock{1312};
// equip spell: piercing damage vs defence; on a foe's card the damage hits its own side
inline constexpr CardNumber kEquipGrantsPiercing{1313};
inline constexpr CardNumber kDoubleUndeadAtk{1314};  // spell: your face-up undead monsters have their ATK doubled this turn
inline constexpr CardNumber kBothGainLife1000{1315};  // spell: each player gains 1000 LP
// spell: return a monster and your hand to deck, shuffle, draw as many as the hand had
inline constexpr CardNumber kRecycleHandRedraw{1316};
// trap: moves a foe's targeting effect or attack to another of your monsters
inline constexpr CardNumber kShiftTargetOrAttack{1317};
inline constexpr CardNumber kTributeLevelUpPyre{1318};  // spell: tribute a monster, summon a pyre one level higher from deck
// spell: remove your monster from play; it returns in your next standby phase
inline constexpr CardNumber kRemoveUntilStandby{1319};
// continuous spell: two chosen empty monster zones cannot be used while it stays
inline constexpr CardNumber kZoneShutter{1320};
// counter trap: negate and destroy a foe spell unless he discards a card
inline constexpr CardNumber kSpellNegateUnlessDiscard{1321};
// continuous spell: each end of turn destroy face-up level 3 or less not special summoned
inline constexpr CardNumber kEndPurgeLowLevel{1322};
inline constexpr CardNumber kHighLevelAttackBan{1323};  // continuous trap: monsters of level 4 or more cannot attack
inline constexpr CardNumber kDiscardSpellBurn500{1324};  // monster: discard a spell from hand; foe takes 500 damage
inline constexpr CardNumber kRevealsSetMonster{1325};  // trap: when foe sets a monster, flip it face up in attack position
// monster: with "Sanctum of Mireholt" spell-proof, unattackable, direct attacks pass
inline constexpr CardNumber kSanctumUnattackable{1326};
// monster: an attacker it destroys is held face up in a spell and trap zone
inline constexpr CardNumber kHoldsFallenAttacker{1327};
inline constexpr CardNumber kStacksHowlerOnTop{1328};  // monster: shuffle deck and put a "Quartz Howler" from it on top, shown
// monster: unaffected by spells while the field is "Sanctum of Mireholt"
inline constexpr CardNumber kSanctumSpellProof{1329};
inline constexpr CardNumber kFlipChangesPosition{1330};  // flip monster: change the battle position of a face-up monster
// monster: on normal/flip summon a foe monster cannot attack or change position
inline constexpr CardNumber kSummonShackle{1332};
inline constexpr CardNumber kNormalBrute1900{1333};  // normal monster: brute, level 5, ATK 1900 DEF 1050; no effect
// fusion: attaches a foe monster, copies its ATK/DEF; others cannot attack or shift
inline constexpr CardNumber kAbsorbsFoeMonster{1334};
inline constexpr CardNumber kAttacksTwice{1336};  // monster: can attack twice in each battle phase
// flip monster: look at a set foe monster; destroy it if it is an effect monster
inline constexpr CardNumber kFlipDestroysSetEffect{1337};
inline constexpr CardNumber kFlipDestroysLevelFour{1338};  // flip monster: destroy every face-up level 4 foe monster
inline constexpr CardNumber kNormalInsect2250{1339};  // normal monster: insect, level 7, ATK 2250 DEF 2350; no effect
// monster: may special summon a monster it destroys in battle to your field
inline constexpr CardNumber kRevivesItsKill{1340};
// monster: attacking a weaker-DEF defence monster, foe takes the difference as damage
inline constexpr CardNumber kPiercer{1341};
inline constexpr CardNumber kDefendsAfterAttack{1344};  // monster: changes to defence position after it attacks
inline constexpr CardNumber kNormalSorcerer1150{1345};  // normal monster: sorcerer, level 4, ATK 1150 DEF 1200; no effect
// monster: special summon from hand while foe has two or more monsters more than you
inline constexpr CardNumber kCrowdedSummon{1350};
// monster: every card equipped or attached to it while face up is destroyed
inline constexpr CardNumber kShedsEquipCards{1351};
inline constexpr CardNumber kPyreAttackBan{1352};  // continuous spell: the foe's pyre monsters cannot attack
inline constexpr CardNumber kNormalSerpent2050{1402};  // normal monster: serpent, level 6, ATK 2050 DEF 1250; no effect
inline constexpr CardNumber kNormalMachine1200{1403};  // normal monster: machine, level 4, ATK 1200 DEF 1350; no effect
inline constexpr CardNumber kFusionTidal2850{1404};  // fusion monster: tidal, level 8, ATK 2850 DEF 2300
// monster: destroyed in battle, pay 1000 LP; it returns in your next standby
inline constexpr CardNumber kPayToReviveNextTurn{1405};
inline constexpr CardNumber kNormalInsect1500{1409};  // normal monster: insect, level 6, ATK 1500 DEF 2050; no effect
// normal monster: fiend, level 8, ATK 2750 DEF 2600; a tribute key of card 1257
inline constexpr CardNumber kNormalFiend2750{1410};
inline constexpr CardNumber kRitualUndead2850{1411};  // ritual monster: undead, level 8, ATK 2850 DEF 2250
// normal monster: knight, level 4, ATK 1250 DEF 1400; a tribute key of card 1257
inline constexpr CardNumber kNormalKnight1250{1412};
inline constexpr CardNumber kSelfDestroysOnSummon{1413};  // monster: -200 ATK per foe monster; destroyed when normal summoned
// spell: foe picks one of your monster and two spells/traps; only the monster is summoned
inline constexpr CardNumber kOneOfThreeFromHand{1414};
inline constexpr CardNumber kAttackerLoses700{1415};  // trap: an attacking face-up monster loses 700 ATK this turn
// ritual spell: summons "Bromspire Toad" by tributing levels totalling 8
inline constexpr CardNumber kRitualEightLevels{1416};
// continuous spell: a face-up spell's controller loses 500 LP each of your standbys
inline constexpr CardNumber kSpellOwnerDrain500{1417};
inline constexpr CardNumber kTributeLock{1418};  // continuous trap: no monster can be tributed
// equip spell: monster cannot attack; its controller loses 500 LP each of your standbys
inline constexpr CardNumber kEquipLockDrain500{1419};
inline constexpr CardNumber kAtkUpDefDown1000{1420};  // equip spell: monster gains 1000 ATK and loses 1000 DEF
// spell: discard a monster; end phase add a battle-destroyed monster to your hand
inline constexpr CardNumber kDiscardReclaimsFallen{1421};
inline constexpr CardNumber kTerraBane{1422};  // equip spell: serpent only, +800 ATK; every terra monster loses 500 ATK
// continuous trap: with "Sanctum of Mireholt" you take no battle damage
inline constexpr CardNumber kSanctumNoBattleDamage{1423};
// continuous trap: 500 LP upkeep; coin toss on foe attack, right: attacker ATK 0
inline constexpr CardNumber kCoinZeroesAttacker{1424};
inline constexpr CardNumber kSummonWipesMonsters{1425};  // trap: when a monster is summoned, destroy all monsters on the field
// continuous spell: you cannot summon; a token is summoned for you each of your standbys
inline constexpr CardNumber kOwnSummonBan{1426};
inline constexpr CardNumber kNoHandLimit{1427};  // continuous spell: no hand size limit
// monster: foe attacks on your monsters go to your other "Weaver of Iskspire"
inline constexpr CardNumber kRedirectsToWeaver{1428};
// continuous spell: draw a card each time a monster is special summoned from your grave
inline constexpr CardNumber kGraveSummonDraw{1429};
// monster: tribute; later from grave put a battle-destroyed monster on top of deck
inline constexpr CardNumber kFallenToDeckTop{1430};
// continuous spell: tribute a monster each of your standbys or it is destroyed
inline constexpr CardNumber kTributeUpkeepSpell{1431};
inline constexpr CardNumber kTwoTributeBurn1200{1432};  // monster: tribute two monsters; foe takes 1200 damage
// monster: tribute; later from grave put a battle-destroyed monster under the deck
inline constexpr CardNumber kFallenToDeckBottom{1433};
inline constexpr CardNumber kLifeGainBurn500{1434};  // monster: each time you gain LP, foe takes 500 damage
// flip monster: remove top three deck cards from play; foe takes 800 damage
inline constexpr CardNumber kFlipBanishDeckBurn{1435};
// flip monster: remove two random hand cards from play; foe takes 800 damage
inline constexpr CardNumber kFlipBanishHandBurn{1436};
// monster: gain 1000 LP each of your standbys while it is in attack position
inline constexpr CardNumber kAttackPosLife1000{1437};
// monster: gain 1000 LP each of your standbys while it is in defence position
inline constexpr CardNumber kDefencePosLife1000{1438};
// monster: tribute; later from grave put a discarded/milled spell under the deck
inline constexpr CardNumber kDiscardedSpellToDeck{1439};
inline constexpr CardNumber kStandbyLife800{1441};  // monster: gain 800 LP in each of your standby phases
inline constexpr CardNumber kTwoTributeLife1000{1442};  // monster: tribute two monsters; you gain 1000 LP
inline constexpr CardNumber kFallenToHand{1444};  // monster: tribute; later from grave add a battle-destroyed monster to hand
inline constexpr CardNumber kFusionPyre2300{1445};  // fusion monster: pyre, level 7, ATK 2300 DEF 2050
// monster: gain 200 LP each of your standbys per copy of it in your graveyard
inline constexpr CardNumber kLifePerGraveCopy{1446};
inline constexpr CardNumber kTrapDrawsOne{1447};  // trap: draw one card
inline constexpr CardNumber kAttributeChanger{1448};  // equip trap: the monster takes a declared attribute
inline constexpr CardNumber kEquipPerMonster800{1449};  // equip trap: +800 ATK and DEF per face-up monster on your field
// equip trap: +500 ATK and DEF per card in your spell/trap and field zones
inline constexpr CardNumber kEquipPerZoneCard500{1450};
inline constexpr CardNumber kDestroySkipDraw{1451};  // spell: destroy a face-up monster; you skip your next draw
inline constexpr CardNumber kNormalSylvan1500Def900{1502};  // normal monster: sylvan, level 4, ATK 1500 DEF 900; no effect
inline constexpr CardNumber kNormalSylvan1550{1503};  // normal monster: sylvan, level 4, ATK 1550 DEF 950; no effect
// monster: discard random card to destroy effect-summoned monsters; bans special summons
inline constexpr CardNumber kNoSpecialSummons{1510};
// monster: remove up to two foe grave monsters; foe cannot remove grave cards
inline constexpr CardNumber kGraveyardShield{1511};
// flip monster: tribute one to summon from extra deck; destroyed at end of turn
inline constexpr CardNumber kFlipExtraDeckSummon{1512};
// monster: once per turn remove up to 3 grave monsters; +300 ATK each till next turn
inline constexpr CardNumber kBanishForAtk300{1513};
// monster: summoned by removing three grave beasts; destroyed by foe it steals a monster
inline constexpr CardNumber kBanishesBeasts{1514};
// monster: summoned by removing two grave radiants; foe monsters -300 ATK in his battle
inline constexpr CardNumber kBanishesRadiant{1515};
inline constexpr CardNumber kBanishesAqua{1516};  // monster: summoned by removing a grave aqua; +300 ATK in your battle phase
// monster: summoned by removing a grave terra; may change a foe monster's position
inline constexpr CardNumber kBanishesTerra{1517};
// monster: summoned by removing a grave blaze; +300 ATK in the foe's battle phase
inline constexpr CardNumber kBanishesBlaze{1518};
// monster: summoned by removing a grave gale; may change a foe monster's position
inline constexpr CardNumber kBanishesGale{1519};
// monster: free special summon from hand; then foe may special summon from his grave
inline constexpr CardNumber kGraveSummonOffer{1520};
// flip monster: return two spell/trap or field zone cards to their owners' hands
inline constexpr CardNumber kFlipBouncesTwo{1521};
inline constexpr CardNumber kAttackDeflector{1522};  // monster: an attack on it is turned against another monster you control
inline constexpr CardNumber kWeakensPerKill{1523};  // monster: cannot attack an empty foe field; loses 200 ATK per battle kill
// flip monster: add two sent-not-destroyed cards from your graveyard to hand
inline constexpr CardNumber kFlipReclaimsTwo{1524};
inline constexpr CardNumber kTributeNegatesSpell{1525};  // monster: in foe's turn tribute it to negate and destroy his spell
// fusion monster: summoned, destroys its owner's other monsters; in force, bans summons
inline constexpr CardNumber kSummonBanFusion{1526};
// trap: every equip card moves to a face-up monster; those that cannot are destroyed
inline constexpr CardNumber kGathersAllEquips{1527};
// continuous trap: places a sealed letter each foe end of turn; all four win the duel
inline constexpr CardNumber kFourLettersWin{1528};
inline constexpr CardNumber kForcesOtherAttacker{1529};  // trap: another face-up foe monster makes the declared attack instead
inline constexpr CardNumber kFlipNegator{1530};  // continuous spell: flip effects cannot be activated and are negated
inline constexpr CardNumber kTargetSpellCounter{1531};  // counter trap: negate and destroy a foe spell that targets
// monster: remove N grave monsters; destroy a face-up monster of level N
inline constexpr CardNumber kBanishCountDestroys{1532};
// continuous trap: foe loses 100 LP per removed monster of his each of your standbys
inline constexpr CardNumber kBanishedFoeDrain100{1533};
// trap: a face-up monster gains 100 ATK per monster in your graveyard this turn
inline constexpr CardNumber kGraveCountBoost100{1534};
// trap: foe attacker hitting a higher-DEF defender is destroyed after battle
inline constexpr CardNumber kSnaresAttacker{1535};
// continuous trap: each standby roll a die; face-up monsters of that level are destroyed
inline constexpr CardNumber kDieLevelPurge{1536};
inline constexpr CardNumber kEquipNegator{1537};  // continuous spell: the effects of equip cards are negated
// continuous spell: each player attacks with only one monster per battle phase
inline constexpr CardNumber kOneAttackerEach{1538};
inline constexpr CardNumber kUnstoppableBounce{1539};  // spell: return a foe spell/trap or field card to hand; never negated
inline constexpr CardNumber kSpriteOnlyEquip300{1540};  // equip spell: only on "Orrfall Sprite"; it gains 300 ATK
// letter card: cannot be played; first sealed letter placed by "Courier's Satchel"
inline constexpr CardNumber kFirstLetter{1541};
// letter card: cannot be played; second sealed letter placed by "Courier's Satchel"
inline constexpr CardNumber kSecondLetter{1542};
// letter card: cannot be played; third sealed letter placed by "Courier's Satchel"
inline constexpr CardNumber kThirdLetter{1543};
// letter card: cannot be played; last sealed letter placed by "Courier's Satchel"
inline constexpr CardNumber kLastLetter{1544};
// spell: look at a set card; usable trap activates, other trap destroyed; back to deck
inline constexpr CardNumber kProbesSetCard{1545};
// spell: return a fusion to extra deck; yours may bring its materials back from grave
inline constexpr CardNumber kDefuseMonster{1546};
// field spell: fusion summon by removing the named materials from hand or field
inline constexpr CardNumber kBanishingFusion{1547};
// equip spell: monster cannot attack; destroyed in its controller's next standby
inline constexpr CardNumber kEquipDoomsMonster{1548};
// spell: with five or more of yours removed face up, return three to the graveyard
inline constexpr CardNumber kBanishedToGrave{1549};
inline constexpr CardNumber kMakesSerpentKnight{1550};  // equip spell: serpent only, +500 ATK/DEF and it becomes a knight
// spell: this turn grave-removal summon costs may remove your field monsters instead
inline constexpr CardNumber kBanishFromField{1551};
// continuous spell: monsters summoned face up cannot attack that turn
inline constexpr CardNumber kNoAttackOnSummonTurn{1552};
// monster: discard from hand to take no battle damage in foe's turn (same text as 57)
inline constexpr CardNumber kHandDamageStopperReprint{1901};
// trap: same text as 1245; four defence tokens, no other summons this turn
inline constexpr CardNumber kFourTokenWallReprint{1902};
// ritual monster in a normal frame: no ritual spell brings it out; cannot be normal summoned
inline constexpr CardNumber kRitualWithoutRite{1910};
// effect monster in a normal frame: avian, level 3, ATK 1050 DEF 600; no effect of its own
inline constexpr CardNumber kEffectlessAvian1050{1911};
// effect monster in a normal frame: pyre, level 2, ATK 550 DEF 500; no effect of its own
inline constexpr CardNumber kEffectlessPyre550{1912};
inline constexpr CardNumber kInsectToken{1920};  // token: insect normal monster made by card effects, never in a deck
inline constexpr CardNumber kTidalToken{1921};  // token: tidal normal monster made by card effects, never in a deck
inline constexpr CardNumber kWallToken{1922};  // token: insect normal monster the four-token wall makes, never in a deck
inline constexpr CardNumber kSerpentToken{1923};  // token: serpent normal monster made by card effects, never in a deck
inline constexpr CardNumber kFusionSylvan2950Reprint{2014};  // fusion monster: sylvan, level 9, ATK 2950 DEF 2850
inline constexpr CardNumber kEffectlessComboBruteReprint{2034};  // second printing of the effectless combo brute

inline constexpr CardNumber kNormalBeast950Reprint{2037};  // normal monster: beast, level 4, ATK 950 DEF 1050; no effect
inline constexpr CardNumber kNormalAvian1200Reprint{2040};  // normal monster: avian, level 4, ATK 1200 DEF 1600; no effect
inline constexpr CardNumber kNormalSylvan2100Reprint{2063};  // normal monster: sylvan, level 7, ATK 2100 DEF 2150; no effect
inline constexpr CardNumber kFusionPsion2650Reprint{2068};  // fusion monster: psion, level 8, ATK 2650 DEF 2400
inline constexpr CardNumber kNormalBeast500Reprint{2387};  // normal monster: beast, level 3, ATK 500 DEF 850; no effect
inline constexpr CardNumber kNormalBeast1950Reprint{2389};  // normal monster: beast, level 6, ATK 1950 DEF 1500; no effect
}  // namespace engine::card
