// The named bits of the duel state's flag words, each bit named once. The
// engine gives no meaning to the bits marked "card rules"; they are named
// here so that the rules that share them share one name.
#pragma once

#include "engine/state/card_word.h"

namespace engine {

// Bit `bit` of a flag word, 0 or 1: the one way the flag words are read by
// bit number.
constexpr int flag_bit(u32 word, int bit) { return static_cast<int>((word >> (bit & 31)) & 1); }

// ZoneRecord.state
namespace zone_state {
inline constexpr u16 kDefence = 1u << 0;
inline constexpr u16 kFaceUp = 1u << 1;
inline constexpr int kCounterShift = 2;  // 4-bit counter, bits 2-5
inline constexpr u16 kCounterMask = 0xFu << kCounterShift;
inline constexpr int kCountdownShift = 6;  // 3-bit countdown, bits 6-8
inline constexpr u16 kCountdownMask = 0x7u << kCountdownShift;
inline constexpr u16 kUseFlag = 1u << 9;
inline constexpr u16 kReady = 1u << 10;
inline constexpr u16 kClearedByPositionChange = kCounterMask | kCountdownMask;
}  // namespace zone_state

// ZoneRecord.zone_flags, by bit number: the flag writers, their events and
// zone_set_flag take the number, zone_flag below the same bits as masks.
// Bits 16-31 are cleared at each turn end.
namespace zone_bit {
// The card stands on the side of the player who is not its owner.
inline constexpr int kControlledByOpponentOfOwner = 0;
// The card's effects do not count yet: set when it is put face up or its
// activation goes on the chain, cleared when the activation resolves or the
// monster is marked as summoned.
inline constexpr int kEffectsPending = 1;
// Its activation resolved and it goes to the graveyard when the chain ends;
// until then nothing but the graveyard or the removed pile takes it.
inline constexpr int kResolvedToGrave = 2;
inline constexpr int kSummonedWithFlag = 3;  // marked as summoned with flag bit 2 of its summon position
inline constexpr int kDiscardAnswered = 4;   // card rules: card 1142 answered a discard this turn
// The card's effects are negated; on the field zone the field bonuses do not
// apply either.
inline constexpr int kEffectsNegated = 5;
inline constexpr int kSummonedWithoutFlag = 16;  // marked as summoned without that flag bit
// The monster may not change its position again this turn: it was placed,
// has attacked, or its position was changed (by its player or an effect).
// Moving or swapping it to another zone clears the bit.
inline constexpr int kPositionLockedThisTurn = 17;
inline constexpr int kCannotAttack = 18;
// Played face up from the hand, not flipped from a set: an activation
// withdrawn from the chain sends such a card back to the hand.
inline constexpr int kPlayedFromHand = 19;
}  // namespace zone_bit

// The zone_bit bits as masks of ZoneRecord.zone_flags.
namespace zone_flag {
inline constexpr u32 kControlledByOpponentOfOwner = 1u << zone_bit::kControlledByOpponentOfOwner;
inline constexpr u32 kEffectsPending = 1u << zone_bit::kEffectsPending;
inline constexpr u32 kResolvedToGrave = 1u << zone_bit::kResolvedToGrave;
inline constexpr u32 kSummonedWithFlag = 1u << zone_bit::kSummonedWithFlag;
inline constexpr u32 kDiscardAnswered = 1u << zone_bit::kDiscardAnswered;
inline constexpr u32 kEffectsNegated = 1u << zone_bit::kEffectsNegated;
inline constexpr u32 kSummonedWithoutFlag = 1u << zone_bit::kSummonedWithoutFlag;
inline constexpr u32 kPositionLockedThisTurn = 1u << zone_bit::kPositionLockedThisTurn;
inline constexpr u32 kCannotAttack = 1u << zone_bit::kCannotAttack;
inline constexpr u32 kPlayedFromHand = 1u << zone_bit::kPlayedFromHand;
inline constexpr u32 kPerTurnMask = 0xFFFF0000u;
}  // namespace zone_flag

// The player's status flags (PlayerBlock.status_flags, the zone_flags word
// of zone record 11), by bit number: duel_set_player_flag and its event
// take the number, status_flag below the same bits as masks. Bits 16-31 are
// cleared at each turn end.
namespace turn_status {
inline constexpr int kSkipNextDraw = 1;      // the draw phase clears it when it skips
inline constexpr int kSkipStandbyRules = 2;  // no standby effect or upkeep applies in the next standby phase
inline constexpr int kHandShown = 3;         // the hand is shown to the opponent: no hand shuffle
// The opponent has seen cards of the hand: once it is hidden again its
// order is drawn anew.
inline constexpr int kHandSeen = 4;
inline constexpr int kSummonedThisTurn = 16;  // a summon of the player ended face up (or with position flag 4)
inline constexpr int kNormalSummonUsed = 17;
inline constexpr int kCannotAttack = 18;
inline constexpr int kActedInMainPhase1 = 19;  // an action other than a look at a pile
inline constexpr int kCannotNormalSummon = 20;  // nor set a monster
inline constexpr int kCannotSpecialSummon = 21;
// This turn the player's monsters are not destroyed by battle and the
// player takes no battle damage.
inline constexpr int kSafeFromBattle = 22;
inline constexpr int kTurnSkipped = 23;  // the player skips the draw (and the standby phase) this turn
inline constexpr int kMonsterSentToGraveThisTurn = 24;
}  // namespace turn_status

// The turn_status bits as masks of PlayerBlock.status_flags.
namespace status_flag {
inline constexpr u32 kHandShown = 1u << turn_status::kHandShown;
inline constexpr u32 kNormalSummonUsed = 1u << turn_status::kNormalSummonUsed;
inline constexpr u32 kCannotAttack = 1u << turn_status::kCannotAttack;
inline constexpr u32 kCannotNormalSummon = 1u << turn_status::kCannotNormalSummon;
inline constexpr u32 kCannotSpecialSummon = 1u << turn_status::kCannotSpecialSummon;
inline constexpr u32 kSafeFromBattle = 1u << turn_status::kSafeFromBattle;
inline constexpr u32 kMonsterSentToGraveThisTurn = 1u << turn_status::kMonsterSentToGraveThisTurn;
}  // namespace status_flag

// PlayerBlock.loss_flags
namespace loss_flag {
inline constexpr u8 kDeckedOut = 1u << 0;
inline constexpr u8 kFivePieces = 1u << 1;
inline constexpr u8 kLetterWin = 1u << 2;
// The player gave the duel up: he loses with his life points as they stood.
inline constexpr u8 kSurrendered = 1u << 3;
}  // namespace loss_flag

// DuelState.duel_flags, by bit number: duel_set_flag and its events take
// the number, duel_flag below the same bits as masks. Bits 16-31 are cleared
// at each turn end. The card rules' negation state writes bits 2-5 and 16-19.
namespace duel_bit {
inline constexpr int kDamageStep = 0;
inline constexpr int kAttackDeclared = 1;  // an attack was declared and its responses run
inline constexpr int kSpellsNegated = 2;   // card rules
inline constexpr int kTrapsNegated = 3;    // card rules
// Equip cards are negated: equip links change no monster's type,
// attribute, stats or controller.
inline constexpr int kEquipLinksFrozen = 4;
inline constexpr int kFlipEffectsNegated = 5;         // card rules
inline constexpr int kEquipLinksFrozenThisTurn = 16;  // the same as bit 4, for the rest of the turn
inline constexpr int kFieldBonusesOff = 17;           // field spells are negated for the turn
inline constexpr int kContinuousSpellsNegatedThisTurn = 18;  // card rules
inline constexpr int kContinuousTrapsNegatedThisTurn = 19;   // card rules
inline constexpr int kBonusesSubtracted = 20;  // a monster's stat bonuses are subtracted, not added
}  // namespace duel_bit

// The duel_bit bits as masks of DuelState.duel_flags.
namespace duel_flag {
inline constexpr u32 kDamageStep = 1u << duel_bit::kDamageStep;
inline constexpr u32 kAttackDeclared = 1u << duel_bit::kAttackDeclared;
inline constexpr u32 kEquipLinksFrozen = 1u << duel_bit::kEquipLinksFrozen;
inline constexpr u32 kEquipLinksFrozenThisTurn = 1u << duel_bit::kEquipLinksFrozenThisTurn;
inline constexpr u32 kFieldBonusesOff = 1u << duel_bit::kFieldBonusesOff;
inline constexpr u32 kBonusesSubtracted = 1u << duel_bit::kBonusesSubtracted;
inline constexpr u32 kPerTurnMask = 0xFFFF0000u;
}  // namespace duel_flag

// DuelState.field_state
namespace field_state {
inline constexpr u16 kFieldCodeMask = 0x000F;
inline constexpr u16 kDecided = 1u << 4;
}  // namespace field_state

// DuelState.turn_word
namespace turn_word {
inline constexpr u16 kTurnPlayer = 1u << 0;
inline constexpr int kPhaseShift = 1;  // bits 1-3 the displayed phase
inline constexpr u16 kPhaseMask = 0x7u << kPhaseShift;
inline constexpr u16 kLanDuel = 1u << 4;
inline constexpr u16 kLanBroken = 1u << 5;
inline constexpr int kResultShift = 6;  // bits 6-7 the duel result
inline constexpr u16 kResultMask = 0x3u << kResultShift;
inline constexpr u16 kLocalWins = 1u << 6;
inline constexpr u16 kOpponentWins = 1u << 7;
inline constexpr int kBattleStepShift = 8;
}  // namespace turn_word

// Displayed phases (turn word bits 1-3).
enum DisplayedPhase : int {
  PHASE_DRAW = 0,
  PHASE_STANDBY = 1,
  PHASE_MAIN1 = 2,
  PHASE_BATTLE = 3,
  PHASE_MAIN2 = 4,
  PHASE_END = 5,
  PHASE_BETWEEN_TURNS = 7,
};
constexpr int turn_word_phase(u16 word) { return (word & turn_word::kPhaseMask) >> turn_word::kPhaseShift; }

// Duel results (turn_word bits 6-7), from the local player's side.
enum : int { DUEL_RESULT_NONE = 0, DUEL_RESULT_WIN = 1, DUEL_RESULT_LOSS = 2, DUEL_RESULT_DRAW = 3 };

// The duel mode word.
namespace duel_mode {
inline constexpr u32 kLocalPlayer = 1u << 0;
constexpr u32 cpu_bit(int player) { return 1u << (1 + (player & 1)); }
inline constexpr u32 kCpuBits = cpu_bit(0) | cpu_bit(1);
inline constexpr u32 kFirstPlayer = 1u << 3;
inline constexpr u32 kSurrendered = 1u << 6;
inline constexpr u32 kReplay = 1u << 7;
inline constexpr u32 kReplayExhausted = 1u << 9;
}  // namespace duel_mode

// DuelState.action_mask: the action menu and the action chosen in it.
namespace action_bits {
inline constexpr u16 kMenuShown = 1u << 0;
inline constexpr u16 kChosen = 1u << 1;   // chosen, and running until it ends
inline constexpr u16 kExecute = 1u << 2;  // the action step is to run it
inline constexpr int kCodeShift = 3;      // bits 3-6 the action code
inline constexpr u16 kCodeMask = 0xFu << kCodeShift;
}  // namespace action_bits

// ScreenLink.flags
namespace screen_link_flag {
inline constexpr u16 kCommandsRead = 1u << 0;     // the screen-command step ran since the last event
inline constexpr u16 kPointerOnSprite = 1u << 1;  // the pointer rests on a card sprite
}  // namespace screen_link_flag

// ZoneRecord link kinds (link_info bits 0-3).
enum : u16 {
  LINK_EMPTY = 0,
  LINK_EQUIP = 1,
  LINK_HOLD = 2,
  LINK_LINGERING = 3,
  LINK_ATTACHMENT = 4,
  LINK_PARTNER = 5,
  LINK_CARD_HOLD_6 = 6,
  LINK_CARD_HOLD_7 = 7,
  LINK_MONSTER_HOLD = 8,
  LINK_DECLARED_NAME = 9,
  LINK_EXEMPTION = 11,
  LINK_LINGERING_COUNTDOWN = 12,
  LINK_CARD_PARAM = 13,
};

namespace link_info {
inline constexpr u16 kKindMask = 0x000F;
inline constexpr int kTurnsShift = 4;
inline constexpr u16 kTurnsMask = 0x00F0;
inline constexpr int kParamShift = 8;
// A card-link value at or above this carries a marker in bits 13-15.
inline constexpr u16 kMarkerThreshold = 0x2000;
inline constexpr u16 kMarkerMask = 0xE000;
// The markers: the monster takes the printed ATK and DEF of the card index
// in bits 0-12; its ATK is set to (parameter 0) or raised by five times bits
// 0-12; its ATK is ten times bits 0-12.
inline constexpr u16 kMarkerPrintedStats = 0x6000;
inline constexpr u16 kMarkerAtkFifths = 0x4000;
inline constexpr u16 kMarkerAtkTenfold = 0x8000;
}  // namespace link_info

// PlayerBlock.removed_marks low bytes.
namespace removed_mark {
inline constexpr u16 kFaceDown = 0x80;
inline constexpr u16 kKeepsZone = 0x40;
}  // namespace removed_mark

}  // namespace engine
