// Whole duels headless: each side answered by a seeded random-legal source
// or played by the CPU player (or player 0 played through the pointer), the
// board checked after every event, and the replay of the event log
// checked against the board digest of the live duel after every event.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/flow/rules_port.h"
#include "engine/state/duel.h"

namespace duel_sim {

using engine::DeckSlot;
using engine::DuelEvent;

// What an effect did on the board, and the watch that sees it (card_outcomes.h).
struct CardOutcome;
class OutcomeWatch;

// Loads the card tables (ZANTRI_DATA_DIR or the data folder set before);
// false when they cannot be read.
bool load_cards();
// The card database as the engine sees it.
const engine::CardLookup& cards();

// The built-in test deck: vanilla monsters and the spells and traps of the
// card rule table, 40 cards, picked from the card database in index order.
DeckSlot test_deck(const engine::CardLookup& cards);

// The card indexes random decks are dealt from: the card set as it stood
// when the seeded duels of the tests and their pinned log hashes were drawn,
// indexes 1 to 1115. A card added since, at the end of the table, joins no
// random deck and so moves none of them; the decks built around it
// (deck_around) hold it.
inline constexpr engine::u16 kDealtIndexesEnd = 1116;

// A deck drawn at random from the dealt cards within the deck rules: 40
// main cards and up to 6 fusion monsters in the extra deck, every card of an
// edition (tokens never), no more copies of a name than its copy limit. The
// same seed and side give the same deck.
DeckSlot random_deck(const engine::CardLookup& cards, std::uint32_t seed, int side);

// The cards random decks are drawn from, each with its copy limit and the
// number its copies count with, worked out once for a run of many decks; the
// decks are the ones random_deck above deals.
struct DeckPools {
  struct Card {
    engine::u16 index;
    engine::CardNumber limit_key;
    int copy_limit;
  };
  std::vector<Card> main, fusion;
};
DeckPools deck_pools(const engine::CardLookup& cards);
DeckSlot random_deck(const engine::CardLookup& cards, const DeckPools& pools, std::uint32_t seed, int side);

// The copies of a card number a deck may hold, as the deck rules count them
// for a player without the strict limits (a forbidden card counts as one),
// and the number whose copies count with it (the first of its printings).
int copy_limit(engine::CardNumber number);
engine::CardNumber limit_key(engine::CardNumber number);

// Who plays a side: the seeded random-legal source, the CPU player, or a
// human played through the pointer (PointerSource; one side at most).
enum class Side : std::uint8_t { Random, Cpu, Pointer };

// How often the slots of each record of the card rule table ran over a run:
// conditions that allowed an activation, costs and target choices that
// finished, and resolutions begun.
struct SlotCounts {
  std::size_t conditions = 0;
  std::size_t costs = 0;
  std::size_t targets = 0;
  std::size_t resolutions = 0;
};
struct SlotCoverage {
  std::map<engine::CardNumber, SlotCounts> cards;  // by card number
};
// The report: a line per record with its slots' counts (a slot the record
// lacks shows "-"), then the records with a resolve slot that never resolved.
std::string coverage_report(const SlotCoverage& coverage);
// The card numbers of the records with a resolve slot that never resolved.
std::vector<engine::CardNumber> unresolved_records(const SlotCoverage& coverage);

struct SimOptions {
  std::uint32_t seed = 0;
  Side sides[2] = {Side::Random, Side::Random};
  DeckSlot decks[2];
  // Ticks a duel may take before it counts as not ending.
  int max_ticks = 200000;
  // Ticks a request may stay unanswered.
  int max_request_ticks = 2000;
  // Ticks a chain link may spend at its cost or target step before the duel
  // fails: a link must never wait for an answer that does not come.
  int max_link_step_ticks = 2000;
  // The board checked after every event, and every move of a side the rules
  // play (CPU or random-legal) checked against what the rules offer a player
  // then (cpu_moves.h).
  bool check_invariants = true;
  // Player 0 is a human played through the pointer (PointerSource), as a
  // side of Side::Pointer.
  bool pointer0 = false;
  // Counts the slots run by the live duel (not by its replay) when given.
  SlotCoverage* coverage = nullptr;
  // Keeps the board digests of the settled points (for the replay check).
  bool keep_digests = false;
  // Called in the live duel (not its replay) for each event once it has been
  // played, with the board as it stands then: for the rules that show on
  // the board rather than in an activation of their own.
  std::function<void(const engine::Duel&, const DuelEvent&)> on_event;
  // Called in the live duel with what each effect of a card of the card rule
  // table did on the board, once its events were played.
  std::function<void(const CardOutcome&)> on_outcome;
  // Called after each turn step of a side the rules play, before its move is
  // checked: for the tests that plant a move no player could make there,
  // which the check must catch.
  std::function<void(engine::Duel&, int player)> after_turn_step;
};

// The board after the first `events` events, at a point where every event
// posted had been played. The engine writes some records (flags) when it
// posts their event, so a board with events still waiting runs ahead of its
// log; once they are played the replay's board must be the same.
struct SettledBoard {
  std::size_t events = 0;
  std::uint64_t digest = 0;
  friend bool operator==(const SettledBoard&, const SettledBoard&) = default;
};

// What happened in a duel, counted for a run's summary.
struct DuelCounts {
  std::size_t activations = 0;      // activations shown (cards and effects)
  std::size_t chain_links = 0;      // links put on a chain
  std::size_t special_summons = 0;  // special summons of cards and of new cards
  std::size_t fusions = 0;          // fusion summons shown
  std::size_t rituals = 0;          // ritual monsters special summoned
  // The activations shown of each side's cards and effects.
  std::array<std::size_t, 2> side_activations{};
};

struct DuelReport {
  std::uint32_t seed = 0;
  int result = 0;  // DUEL_RESULT_* from player 0's side
  std::string reason;
  int turns = 0;
  std::size_t events = 0;  // events played
  std::uint64_t digest = 0;
  // Empty when the duel ended with every invariant kept.
  std::string failure;
  std::size_t failed_event = 0;  // the number of events played when it failed
  std::vector<DuelEvent> log;
  std::vector<SettledBoard> settled;  // in the order played
  DuelCounts counts;
};

// The player a human plays through the pointer, -1 for none.
int pointer_player(const SimOptions& options);

DuelReport run_duel(const SimOptions& options);
// The card rules of a duel of these options: each side's seeded source (or
// the CPU player), the five pieces kept in hand by a deck built on them. A
// duel hosted elsewhere (the duel screen) with these rules, decks and seed
// plays as run_duel's.
std::unique_ptr<engine::RulesPort> make_sim_rules(const SimOptions& options, OutcomeWatch* outcomes = nullptr);
// Plays the report's event log as a replay: the failure (empty when the
// board digest matched the live duel's at every settled point and at the
// end), with the event number in `at`.
std::string check_replay(const SimOptions& options, const DuelReport& live, std::size_t& at);

// The digest of both players' boards: life points, counts, zones, lists,
// loss flags, the battle's copies of destroyed monsters, the duel flags and
// the field code. The live win check writes the special wins' loss flags
// the moment it decides, in the frame of the last event played, and a
// replay writes them when it plays the end events: the digests taken
// between leave them out (Decision::Left), the final one has them.
enum class Decision { Included, Left };
std::uint64_t board_digest(const engine::DuelRecords& rec, Decision decision = Decision::Included);

// The cards of a duel as it starts (at the start of a whole duel, its decks;
// on a board set up for a test, every card in a place): the card index of
// each instance, by handle (0 for none).
struct DealtCards {
  std::uint16_t index[256] = {};
};
DealtCards dealt_cards(const engine::DuelRecords& rec);
// The board's invariants: every dealt card in exactly one place (a battle
// copy counts) and unchanged, counts within their lists, life points and zone records sound.
// Empty when they hold, else what broke.
std::string check_board(const engine::DuelRecords& rec, const DealtCards& dealt);
// The part of them that holds whatever the engine is fed: every count within
// its list, zone links within their capacity, the event queue within its own.
std::string check_board_bounds(const engine::DuelRecords& rec);

// Outside input played through the engine, for the fuzz targets: the
// board's bounds are checked after every event; the engine may refuse what it
// is given (a fault ends the duel) but never overruns a list. (A crafted log
// can still move cards where the rules would not.) Each answers the failure,
// empty when every bound held.
//
// A replay as a replay file gives it: both decks, the duel-start values and
// the event log, played for at most `max_ticks` ticks.
struct ReplayStart {
  DeckSlot decks[2];
  int local_player = 0;
  int first_player = 0;
  std::uint32_t seed = 0;
  std::uint16_t version = 1100;
};
// With `digest`, the board's digest at the end is stored there.
std::string play_replay_log(const ReplayStart& start, const std::vector<DuelEvent>& log, int max_ticks,
                            std::uint64_t* digest = nullptr);
// A LAN duel of the options' decks and seed whose peer sends `messages`
// (each a u16 code and its payload) in turn, one for each message the engine
// sends and one every few ticks while it sends nothing, played for at most
// `max_ticks` ticks; this machine hosts, and its player 0 is played through
// the pointer.
std::string play_lan_messages(const SimOptions& options, const std::vector<std::vector<std::uint8_t>>& messages,
                              int max_ticks);

// How the duel ended: "surrender", "five-pieces", "letters", "deck-out",
// "life-points", "no-progress" (a duel between two CPU sides that went round
// without progress, a draw) or "none".
std::string end_reason(const engine::DuelRecords& rec);
// The engine's fault in words, with the event that caused it.
std::string fault_text(const engine::Duel& duel);
// The end of a duel into its report: the reason, turns, the events played,
// the board digest, the log and the activations, special summons, fusions
// and ritual summons (of the dealt cards) in it.
void report_the_end(DuelReport& report, const engine::Duel& duel, std::size_t played,
                    const std::vector<DuelEvent>& log, const DealtCards& dealt);

// One line of the tool: seed, result, reason, turns, events, digest.
std::string report_line(const DuelReport& report);

// The summary of a run: duels, activations, chain links, special summons, the
// wins by reason and by player.
struct RunSummary {
  std::size_t duels = 0;
  DuelCounts counts;
  std::size_t by_reason[7] = {};  // life-points, deck-out, five-pieces, letters, no-progress, surrender, none
  std::size_t draws = 0;
  std::size_t wins[2] = {};  // by player
  void add(const DuelReport& report);
};
std::string summary_line(const RunSummary& summary);

}  // namespace duel_sim
