// One duel: all of its mutable records and the neighbours it talks to. Every
// engine function takes the duel it works on; nothing lives in globals.
#pragma once

#include "engine/state/battle_memo.h"
#include "engine/state/board_census.h"
#include "engine/state/card_lookup.h"
#include "engine/state/duel_records.h"
#include "engine/state/help_hint.h"
#include "engine/state/step_inputs.h"

namespace engine {

class ScreenPort;
class ShellPort;
class RulesPort;
class LanPort;
struct FlowSteps;
struct EventHandlerTable;
struct ZoneMemo;

// The neighbours of a duel, owned elsewhere. All must be set before the duel
// starts, except `lan`, which only a LAN duel uses.
struct DuelServices {
  const CardLookup* cards = nullptr;
  ScreenPort* screen = nullptr;
  ShellPort* shell = nullptr;
  RulesPort* rules = nullptr;
  LanPort* lan = nullptr;
  // The help overlay of the duel screen; null: hints are not shown.
  HelpHintSink* hints = nullptr;
  const FlowSteps* steps = nullptr;
  // The playback handler of each event code; null: the engine's own table.
  const EventHandlerTable* handlers = nullptr;
};

struct Duel {
  DuelRecords rec;
  DuelServices io;

  const CardLookup& cards() const { return *io.cards; }
  // The card lookup's tables, resolved once for the lookup the duel is wired
  // to: the rules read card numbers and properties through these.
  const CardFacts& facts() const {
    if (facts_of_ != io.cards) {
      facts_ = &io.cards->facts();
      facts_of_ = io.cards;
    }
    return *facts_;
  }
  // Back to the state of a fresh process; the neighbours stay wired.
  void reset() {
    rec = DuelRecords{};
    board_edited();
  }
  // The board changed outside the events (a set-up): what is kept on the
  // serials is looked at afresh.
  void board_edited() {
    ++board_serial;
    ++figures_serial;
  }
  // A player's life points or deck count was written.
  void figures_edited() { ++figures_serial; }

  // Set only while a BoardCensusScope lasts (board_queries.h): the card
  // numbers the zones held when it began. Not part of the duel's state.
  const BoardCensus* census = nullptr;
  // What a scope brings up to date and points `census` at: kept between
  // scopes so that each counts only the zones that changed.
  BoardCensus board_census;
  // The inputs of the negation marks after the last refresh that changed
  // nothing: a refresh on equal inputs is passed over. Not part of the
  // duel's state either.
  ZoneMarks negations_settled{};
  // Counts the events posted, the ticks that play an event and the set-ups
  // of the records: the board changes in these only. Not part of the duel's
  // state.
  u64 board_serial = 1;
  // Counts the writes of the players' life points and deck counts, and the
  // set-ups of the records: the figures the progress watch follows change
  // in these only. Not part of the duel's state.
  u64 figures_serial = 1;
  // The turn and the figures' serial at the progress watch's last look.
  // Not part of the duel's state.
  struct ProgressLook {
    u64 figures_serial = 0;
    u16 turn = 0;
  } progress_looked;
  // The inputs of the trigger collection after its last run that found
  // nothing to do and changed nothing (no facts: none yet). Not part of the
  // duel's state.
  StepInputs triggers_settled{};
  // The inputs of the win check after its last run that left the duel going
  // on. Not part of the duel's state.
  WinInputs win_settled{};
  // Set only while a ZoneMemoScope lasts (zone_memo.h): the monsters' stats
  // and attack answers worked out in it. Not part of the duel's state.
  ZoneMemo* zone_memo = nullptr;
  // The CPU's last simulated battle phase and the board it was played on
  // (battle_memo.h). Not part of the duel's state.
  SimulatedBattleMemo simulated_battle;
  // Counts the times a step looked at the pointer for a card (or zone) the
  // human picks (pick_wait.h): the duel screen learns from it that the duel
  // waits for a pick. Not part of the duel's state.
  mutable u32 pick_polls = 0;
  // Counts the times a step of the human's turn looked at the click of the
  // tick (to choose an action, a pick, a phase button, or found nothing
  // under the pointer to do): the duel screen keeps a click that came while
  // the duel read none, and gives it again until one does. Not part of the
  // duel's state.
  mutable u32 click_reads = 0;

 private:
  mutable const CardLookup* facts_of_ = nullptr;
  mutable const CardFacts* facts_ = nullptr;
};

}  // namespace engine
