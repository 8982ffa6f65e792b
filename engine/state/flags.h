// The named bits of the duel state's flag words. Bits that only the card
// rules use are theirs to name; the engine keeps them as plain bits.
#pragma once

#include "engine/state/card_word.h"

namespace engine {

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

// ZoneRecord.zone_flags (bits 16-31 are cleared at each turn end)
namespace zone_flag {
inline constexpr u32 kControlledByOpponentOfOwner = 1u << 0;
inline constexpr u32 kNegated = 1u << 1;
inline constexpr u32 kSummonedWithFlag = 1u << 3;
inline constexpr u32 kNegatedField = 1u << 5;
inline constexpr u32 kSummonedWithoutFlag = 1u << 16;
inline constexpr u32 kPlacedOrAttackedThisTurn = 1u << 17;
inline constexpr u32 kCannotAttack = 1u << 18;
// Played face up from the hand, not flipped from a set: an activation
// withdrawn from the chain sends such a card back to the hand.
inline constexpr u32 kPlayedFromHand = 1u << 19;
inline constexpr u32 kPerTurnMask = 0xFFFF0000u;
}  // namespace zone_flag

// PlayerBlock status flags (the zone_flags word of zone record 11)
namespace status_flag {
inline constexpr u32 kSkipNextDraw = 1u << 1;
inline constexpr u32 kHandShown = 1u << 3;
inline constexpr u32 kCannotAttack = 1u << 18;
inline constexpr u32 kCannotNormalSummon = 1u << 20;
inline constexpr u32 kCannotSpecialSummon = 1u << 21;
inline constexpr u32 kSkipDrawThisTurn = 1u << 23;
inline constexpr u32 kMonsterSentToGraveThisTurn = 1u << 24;
}  // namespace status_flag

// Player status bits of the turn, by number (for duel_set_player_flag).
namespace turn_status {
inline constexpr int kSkipNextDraw = 1;
inline constexpr int kSkipStandbyRules = 2;
inline constexpr int kNormalSummonUsed = 17;
inline constexpr int kActedInMainPhase1 = 19;  // an action other than a look at a pile
inline constexpr int kTurnSkipped = 23;
}  // namespace turn_status

// PlayerBlock.loss_flags
namespace loss_flag {
inline constexpr u8 kDeckedOut = 1u << 0;
inline constexpr u8 kFivePieces = 1u << 1;
inline constexpr u8 kLetterWin = 1u << 2;
}  // namespace loss_flag

// DuelState.duel_flags (bits 16-31 are cleared at each turn end)
namespace duel_flag {
inline constexpr u32 kDamageStep = 1u << 0;
inline constexpr u32 kAttackDeclared = 1u << 1;
inline constexpr u32 kEquipLinksFrozen = 1u << 4;
inline constexpr u32 kEquipLinksFrozenThisTurn = 1u << 16;
inline constexpr u32 kFieldBonusesOff = 1u << 17;
inline constexpr u32 kBonusesSubtracted = 1u << 20;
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
}  // namespace link_info

// PlayerBlock.removed_marks low bytes.
namespace removed_mark {
inline constexpr u16 kFaceDown = 0x80;
inline constexpr u16 kKeepsZone = 0x40;
}  // namespace removed_mark

}  // namespace engine
