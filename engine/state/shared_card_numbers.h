// The cards whose rules reach into more than one place of the engine and the
// effects: each named once here, for what the card does. A card that one rule
// alone tests is named beside that rule instead.
#pragma once

#include "engine/state/duel.h"

namespace engine::shared_card {

inline constexpr u16 kStandbyCounter = 82;      // a counter each standby phase; the type-2 monsters it holds grow with it
inline constexpr u16 kTurnCounter = 98;         // a counter each turn (up to 4) while card 82 is face up, +100 ATK each
inline constexpr u16 kPositionLock = 328;       // while in force, type-1 monsters stay in defence position
inline constexpr u16 kSanctumField = 333;       // the field under which cards 1326 and 1329 are warded
inline constexpr u16 kCostlyAttacker = 550;     // each of its attacks costs its controller life points
inline constexpr u16 kSecondBattlePhase = 582;  // flip: its controller may fight a second battle phase (a player link)
inline constexpr u16 kHalfThenDouble = 615;     // half its printed values until its controller's next turn, then double
inline constexpr u16 kHoldsAttachedFoe = 730;   // with a monster attached it survives, and its battle damage hits both players
inline constexpr u16 kTrapNegator = 751;        // in force: traps are negated, and nothing else
inline constexpr u16 kShownInDeck = 762;        // shuffled into the opponent's deck, where it stays shown; drawn, it acts
inline constexpr u16 kRevivalLock = 1026;       // monsters revived by card 1008 go back to the graveyard
inline constexpr u16 kAttackMagnet = 1058;      // equipped: the opponent's monsters must attack the monster it equips
inline constexpr u16 kAttackToll = 1066;        // each attack costs its controller life points, per copy in force
inline constexpr u16 kHandToll = 1078;          // a card played from the hand costs life points, per copy in force
inline constexpr u16 kHalvingAmbush = 1099;     // a link on each attacker of the opponent's halves its ATK while the trap stays
inline constexpr u16 kFaceUpSets = 1151;        // monsters are set face up, so a ban on summons bans sets too
inline constexpr u16 kNameSealer = 1162;        // bans a declared card name, except the copies already on the field
// Set spells cannot be activated in the turn they are set (the set spells of
// the player whose turn it is not stay unready), and spells cannot be discarded.
inline constexpr u16 kSpellLock = 1180;
inline constexpr u16 kDoomsBattledKnight = 1182;  // equip: the knight its bearer battled is destroyed when the battle ends
inline constexpr u16 kGildedShackle = 1244;     // its target loses 700 ATK and cannot attack or change position
inline constexpr u16 kStrongFoeSurvivor = 1251;  // not destroyed in battle with a monster of 1900 ATK or more
inline constexpr u16 kSerpentBane = 1253;       // in battle with a serpent, it gains ATK and DEF
inline constexpr u16 kSpellTrapLock = 1312;     // its link on a player: no spell or trap of his is played
inline constexpr u16 kUnattackable = 1326;      // under card 333: unaffected by spells, cannot be attacked, stops no direct attack
inline constexpr u16 kSpellProof = 1329;        // under card 333: unaffected by spells
inline constexpr u16 kPiercer = 1341;           // attacking a weaker defence, the difference is battle damage
inline constexpr u16 kNoTributes = 1418;        // while in force, no monster can be tributed
inline constexpr u16 kFlipNegator = 1530;       // while in force, flip effects are negated and cannot be activated
inline constexpr u16 kOneAttackerEach = 1538;   // each player attacks with one monster per battle phase (a player link)
inline constexpr u16 kNeverNegated = 1539;      // its effect is never negated
// The letter win: card 1528 face up with the four letters 1541-1544, which
// leave the field together.
inline constexpr u16 kLetterSatchel = 1528;
inline constexpr u16 kFirstLetter = 1541;
inline constexpr u16 kLastLetter = 1544;

}  // namespace engine::shared_card
