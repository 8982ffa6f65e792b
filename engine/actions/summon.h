// Summons: which summons a hand card allows now, the summon action that
// takes the tributes or other materials of a summon chosen from the hand, and
// the pending summon (DuelRecords.summon) that places the monster one step
// per tick, opens the response window and posts the summon trigger.
#pragma once

#include <array>

#include "engine/actions/board_words.h"
#include "engine/cards/card_names.h"
#include "engine/state/duel.h"

namespace engine {

inline constexpr ZoneRef kNoZoneRef = 0xFFFF;

// Summon trigger codes.
enum SummonTriggerCode : int {
  TRIG_NORMAL_SUMMONED = 5,
  TRIG_FLIP_SUMMONED = 6,
  TRIG_SPECIAL_SUMMONED = 7,
  TRIG_SUMMON_RESPONSE = 32,       // after a normal summon
  TRIG_FLIP_SUMMON_RESPONSE = 33,  // after a flip summon
  TRIG_OWN_SUMMON_RESPONSE = 34,   // after a summon by the monster's own condition
};

// The cards summoned by their own procedure, which the checks and the summon
// action share, and the cards their procedures take.
namespace summon_card {
inline constexpr std::array<CardNumber, 3> kKnightTributeSummons = {
    card::kHostTribute2Counters, card::kHostTribute4Counters,
    card::kHostTribute6Counters};  // tribute the knight whose equip has counters
inline constexpr std::array<CardNumber, 3> kTrioCards = {card::kZeroAttackerAtkSerpentBlaze, card::kZeroAttackerAtkTidal,
                                                  card::kZeroAttackerAtkSerpentGale};
inline constexpr std::array<CardNumber, 3> kStageCards = {card::kNormalStone2150, card::kNormalSorcerer900,
                                                   card::kNormalPyre1400};
// Summoned by removing graveyard monsters of their attribute from play
inline constexpr std::array<CardNumber, 2> kTributeKeys = {card::kNormalFiend2750, card::kNormalKnight1250};
// (beasts for card::kBanishesBeasts), and how many each.
struct BanishingSummon {
  CardNumber card_number;
  int monsters;
};
inline constexpr BanishingSummon kBanishingSummons[] = {
    {card::kBanishesBeasts, 3}, {card::kBanishesRadiant, 2}, {card::kBanishesAqua, 1},
    {card::kBanishesTerra, 1},  {card::kBanishesBlaze, 1},   {card::kBanishesGale, 1},
};
// Monsters whose normal summon or set takes a number of tributes their own
// text names rather than their level: two, unless the card's rule lets it
// come without a tribute (card::kLoneHandNoTribute, alone in the hand).
struct TributesOfTheirOwn {
  CardNumber card_number;
  int tributes;
};
inline constexpr TributesOfTheirOwn kTributesOfTheirOwn[] = {{card::kLoneHandNoTribute, 2}};
// The set counter traps that negate a summon, asked about in the summon's
// response window in this order.
inline constexpr std::array<CardNumber, 2> kResponseSetCards = {card::kTributeNegateSummon, card::kHalfLifeNegateAny};

// What a monster's own rule does once it is normal or flip summoned, and
// which of those summons wake it. A normal summon wakes only a monster that
// came face up and whose name is not sealed.
enum class Wakes : u8 {
  NormalOrFlip,     // a normal or a flip summon
  Normal,           // a normal summon alone
  FlipFromDefence,  // a flip summon of the monster in defence position
};
enum class Does : u8 {
  QueueEffect,    // its effect is queued from its zone
  DestroyItself,  // its activation is shown and it destroys itself
};
struct AfterSummon {
  CardNumber card;
  Wakes wakes;
  Does does;
};
inline constexpr AfterSummon kAfterSummon[] = {
    {card::kSummonDestroysKnight, Wakes::NormalOrFlip, Does::QueueEffect},
    {card::kHalfThenDouble, Wakes::NormalOrFlip, Does::QueueEffect},
    {card::kSummonSearchRitualMonster, Wakes::NormalOrFlip, Does::QueueEffect},
    {card::kSummonSearchRitualSpell, Wakes::NormalOrFlip, Does::QueueEffect},
    {card::kSummonFetchesRam, Wakes::NormalOrFlip, Does::QueueEffect},
    {card::kCopiesFoePrintedStats, Wakes::NormalOrFlip, Does::QueueEffect},
    {card::kSummonShackle, Wakes::NormalOrFlip, Does::QueueEffect},
    {card::kRiseBouncesFoeMonster, Wakes::FlipFromDefence, Does::QueueEffect},
    {card::kDiesWhenNormalSummoned, Wakes::Normal, Does::DestroyItself},
    {card::kSelfDestroysOnSummon, Wakes::Normal, Does::DestroyItself},
};
// Whether a normal summon that brings the monster face up destroys it.
constexpr bool destroyed_when_normal_summoned(CardNumber number) {
  for (const AfterSummon& row : kAfterSummon)
    if (row.card == number && row.wakes == Wakes::Normal && row.does == Does::DestroyItself) return true;
  return false;
}
}  // namespace summon_card

// The results of the checks.
namespace summon_check {
inline constexpr int kSummon = 1 << 0;
inline constexpr int kSet = 1 << 4;
inline constexpr int kOwnCondition = 0xC00;  // face up (action kind 10) and set (11)
}  // namespace summon_check

// Hints shown to the local player when a summon is refused.
enum SummonHint : int {
  HINT_NO_TRIBUTE = 0,
  HINT_NO_ZONE = 11,
  HINT_SUMMONS_FORBIDDEN = 17,
  HINT_COST_UNPAID = 23,
};

// Checks.
// The tributes a normal summon or set of the card takes by its rules (its
// level, or the number its text names), leaving aside the summon without a
// tribute of a lone card::kLoneHandNoTribute.
int summon_tributes_by_rule(const Duel& duel, u16 card_index);
// The fewest tributes the player's summon (face up) or set of the hand card
// takes now: none for card::kLoneHandNoTribute summoned as the only card in
// the hand with a zone free, else summon_tributes_by_rule.
int summon_fewest_tributes(const Duel& duel, int player, u16 card_index, bool face_up);
int summon_check_normal(Duel& duel, int player, u16 card_index);
int summon_check_special(Duel& duel, int player, u16 card_index);
// 1 when the player has a free monster zone or a monster of his own that he
// may tribute standing in an open slot.
int summon_zone_available(const Duel& duel, int player, bool any_tribute);
// Whether the player may take the monster at (side, zone) as a tribute for
// his summon from the hand (`own_condition`: a summon by the monster's own
// condition): one a summon may take, and, while no zone of his is free, his
// own monster in an open slot.
bool summon_tribute_allowed(const Duel& duel, int player, int side, int zone, bool own_condition);
// The monsters a graveyard summon removes from play, by card number.
int summon_banish_count(CardNumber card_number);
// Whether a summon by the monster's own condition opens the response window.
bool card_summon_opens_window(const Duel& duel, u16 card_index);

// The summon action. The acting player, the card, its hand index and the
// action kind are read from the action words of DuelState; 1 when the action
// is over with a summon started (or given up for want of a zone), 0 while it
// runs or when it was cancelled (action_mask bit 1 cleared).
int summon_action(Duel& duel, bool face_up, bool own_condition, bool uses_summon_right);

// Starting a pending summon. The tribute word holds one byte per tribute:
// bits 0-2 zone, bit 4 player, bit 7 chosen.
void summon_start_normal(Duel& duel, int player, int hand_index, int zone, u32 tribute_word, bool face_up);
// Returns the zone.
int summon_start_own(Duel& duel, int player, int hand_index, int zone, u32 tribute_word, bool attack);
void summon_start_flip(Duel& duel, int player, int zone);
// The first free monster zone, or a negative value when none is free. With
// source location -1 the source index is the destination zone.
int summon_start_special(Duel& duel, int player, const CardWord& card, bool face_up, u16 position_bits,
                         int source_location, int source_index);
int summon_start_special_pos(Duel& duel, int player, const CardWord& card, bool face_up, bool defence,
                             u16 position_bits, int source_location, int source_index);
void summon_begin(Duel& duel);

// The pending summon's step of the running state: 1 while it runs.
int summon_run(Duel& duel);
// The LAN peer handed its summon over: the record has been copied in.
void summon_receive(Duel& duel);
// The LAN messages of the summon (NET_SUMMON, NET_SUMMON_DONE): 1 when the
// message in the receive buffer was one of them; 0 for another code and for
// a summon record that does not fit this board (the flow drops the link).
int summon_net_message(Duel& duel);

}  // namespace engine
