// Every mutable record of one duel, in one object: resetting it resets the
// engine completely, and two duels never share anything.
#pragma once

#include <array>
#include <string>

#include "engine/state/battle_record.h"
#include "engine/state/chain_state.h"
#include "engine/state/cpu_work.h"
#include "engine/state/duel_event.h"
#include "engine/state/duel_generator.h"
#include "engine/state/duel_state.h"
#include "engine/state/flags.h"
#include "engine/state/net_state.h"
#include "engine/state/player_input.h"
#include "engine/state/summon_record.h"
#include "engine/state/trigger_list.h"

namespace engine {

// The duel message and the dialog requested with it. The message text is
// markup for the duel screen's text boxes.
struct DuelMessage {
  std::string text;
  bool dialog_pending = false;
  u32 dialog_kind = 0;
  u32 dialog_value = 0;
};

// The duel setup values the engine reads once at the start of a duel.
struct DuelSetup {
  int mode = 0;          // duel_setup_mode
  u16 version = 0;       // the duel version word
  u32 seed = 0;
};

enum DuelSetupMode : int {
  SETUP_SINGLE = 0,
  SETUP_MATCH = 1,
  SETUP_MATCH_NEXT_ROUND = 2,
  SETUP_LAN = 3,
  SETUP_REPLAY_FILE = 4,
  SETUP_REPLAY_5 = 5,
  SETUP_TUTORIAL = 6,
  SETUP_TWO_CPU = 7,
};

// Why the engine ended a duel on its own: the screen reports it to the user.
enum class EngineFault : u8 {
  None = 0,
  QueueFull,        // a rule posted more events than the queue holds
  InvalidEvent,     // an event from a replay log or a LAN peer failed validation
  PostedInvalidEvent,  // the rules posted an event outside its code's description
  Stalled,          // a turn went on posting events without the duel moving on
};

struct EngineFaultRecord {
  EngineFault kind = EngineFault::None;
  DuelEvent event{};  // the event that caused it
};

// The watch that ends a duel whose rules go round in a circle: the board's
// signature when the rules last posted, and how many posts in a row found
// it unchanged.
struct StallWatch {
  u64 signature = 0;
  u32 unchanged_posts = 0;
};
// Posts in a row that change nothing a player could see before the duel
// counts as stalled; a whole chain of sixteen links with its markers posts
// a few hundred.
inline constexpr u32 kMostPostsWithoutChange = 2000;

// The watch that ends a duel between two CPU sides that goes round in a
// circle the board never repeats exactly (cards that return to the deck,
// monsters that cannot attack through): the lowest life points and deck
// count each player has had (none yet: 0xFFFF), and the turn in which one
// of them last fell.
struct ProgressWatch {
  std::array<u16, 2> lowest_life{0xFFFF, 0xFFFF};
  std::array<u16, 2> lowest_deck{0xFFFF, 0xFFFF};
  u16 turn_of_progress = 0;
};
// Turns in which no player's life points or deck fall below their lowest
// before a duel between two CPU sides ends in a draw. Each draw thins a
// deck, but a deck shuffled back from the graveyard may take a while to
// fall below its lowest again: in 20,000 CPU duels on random decks and the
// 21,264 random-legal and CPU duels on decks built around each card that
// end by themselves, no more than 28 turns in a row passed so.
inline constexpr int kTurnsWithoutProgress = 40;

// A change of a player's life points that the life-point counter shows but
// has not applied yet: held until the life-point event releases it.
struct LifePointChange {
  int pending = 0;  // signed amount
  int zone = -1;    // the zone it pops up over, -1 none
  bool hold = false;
};

// Values the event handlers keep between the steps of one event.
struct EventScratch {
  int remembered_card = 0;  // a card index: the exploding card, the first fusion material
  int fusion_material_2 = 0;
  int fusion_material_3 = 0;
};

struct DuelRecords {
  // Zeroed by duel_init.
  DuelState state{};
  ScreenLink screen_link{};
  ChoiceList choice_list{};
  u16 ui_answer = 0;
  EventQueue events{};
  BattleRecord battle{};
  TriggerList triggers{};
  ChainState chain{};
  std::array<LifePointChange, 2> life_point_changes{};
  EventScratch scratch{};
  // The counter of the multi-step request handlers (the low byte is used).
  u16 request_counter = 0;
  SummonRecord summon{};
  StallWatch stall{};
  ProgressWatch progress{};
  CpuWork cpu{};

  // Zeroed by duel_init outside a LAN duel only.
  NetDuelState net{};

  // Kept by duel_init.
  u32 duel_mode = 0;
  u32 screen_commands = 0;
  // The human's input of this frame, as the input read took it.
  PlayerInput input{};
  std::array<DeckSlot, 2> decks{};
  DuelSetup setup{};
  DuelRandom random{};
  EngineFaultRecord fault{};
  DuelMessage message{};

  PlayerBlock& player(int p) { return state.players[p & 1]; }
  const PlayerBlock& player(int p) const { return state.players[p & 1]; }
  int local_player() const { return duel_mode & duel_mode::kLocalPlayer; }
  int turn_player() const { return state.turn_word & turn_word::kTurnPlayer; }
  bool is_replay() const { return duel_mode & duel_mode::kReplay; }
  bool is_lan() const { return state.turn_word & turn_word::kLanDuel; }
  bool is_cpu(int p) const { return duel_mode & duel_mode::cpu_bit(p); }
  bool both_sides_cpu() const { return (duel_mode & duel_mode::kCpuBits) == duel_mode::kCpuBits; }
};

}  // namespace engine
