// duel_sim: runs whole duels headless, each side random-legal from a seed or
// played by the CPU player, or with --pointer0 player 0 played as a human
// through the pointer.
//
//   duel_sim [--seed S] [--count N] [--replay] [--sides A,B] [--pointer0 | --lan] [--deck0 FILE.vdc]
//            [--deck1 FILE.vdc] [--test-decks | --card-decks | --around N] [--max-ticks T] [--data FOLDER]
//            [--write-replay FILE.vdr] [--coverage] [--log-digest] [--outcomes]
//
// A side is "random" (the default: random-legal from the seed), "cpu"
// (the CPU player) or "pointer" (a human played through the pointer alone;
// one side at most, --pointer0 is "pointer" for player 0). Each side plays a deck drawn at random from the whole
// card set for each seed, unless a deck file is given for it or
// --test-decks asks for the built-in test deck. With --card-decks the n-th
// duel of the run deals player 0 a deck built around the n-th record of the
// card rule table (counting round), its copies and the partners its rules
// name, and player 1 the same deck in the first round and every other one
// after it, the rounds taking the pairs of sides of kCardDeckSides in turn
// unless --sides names one; each line names that card and whether it acted (an effect of it,
// not negated, changed the board, or a rule of it was seen on the board: RuleWatch); --around N deals the deck built
// around card number N to both players. The card tables are read
// from --data, else $ZANTRI_DATA_DIR, else the data tree beside the program.
//
// With --lan each duel is a LAN duel between two engines joined by an
// in-memory session: the host plays player 1, the joiner player 0, each its
// side; both machines print their line (with the digest of the event log) and
// must have played the same events to the same boards and results.
// (duel_lan plays one machine of a LAN duel as its own process.)
//
// One line per duel: seed, result, reason, turns, events, board digest and
// the activations of each side (p0/p1); a last line sums up the run:
// activations, chain links, special summons, the ends by reason, the wins
// and the activations of each side, and after more than one duel a
// line with each side's share of the wins. Exits 1 naming the seed and the
// event when an invariant breaks, a duel does not end within the tick bound
// or (with --replay) the replay of its event log leaves another board after
// some event; 2 for bad arguments. --coverage adds, before the summary, a
// line per record of the card rule table with how often its slots ran over
// the run, and the records whose resolution never ran. --write-replay saves the first duel as a
// replay file the game plays back (zantri -replay FILE.vdr). --log-digest ends each duel's line with
// the digest of its event log (log=...), so that two builds of the engine can be compared duel by duel.
// --outcomes prints, before each duel's line, what each effect of a card of the card rule table (of
// the card of --around or --card-decks alone) did on the board: a line per effect with the card,
// whose effect it was, the change of that player's and his opponent's life points and every card moved
// (own or foe card, from > to: "own:hand>deck-bottom"), and, after "FAULT:", what in it the card's
// row of the outcome table does not name (sim/card_outcome_table.h); a run with such a fault exits 1
// once its duels are played, naming how many and the seed of the first.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "effects/cards/card_rule_table.h"
#include "engine/cards/card_files.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/headless.h"
#include "shell/save/save_archive.h"
#include "sim/card_decks.h"
#include "sim/card_outcome_table.h"
#include "sim/card_outcomes.h"
#include "sim/duel_sim.h"
#include "sim/lan_duel.h"
#include "tools/open_deck_rules.h"
#include "tools/tool_paths.h"

namespace {

bool read_deck(const char* path, engine::DeckSlot& deck) {
  const auto program_path = ProgramPathOfArgument(path);
  if (!program_path) return false;
  OpenDeckRules rules;
  DeckSlots slots{};
  SaveArchive archive(duel_sim::cards(), rules, slots);
  if (archive.ReadDeckFile(SaveArchive::kOpponentDeck, *program_path, true, InstallStamp{}) != 0) return false;
  deck = slots[SaveArchive::kOpponentDeck];
  return deck.main_count > 0;
}

// The duel as a replay file: duel_sim's start values (local side 0, the
// first player by the seed), both decks and the event log.
bool write_replay(const char* path, const duel_sim::SimOptions& options, const duel_sim::DuelReport& report) {
  const auto program_path = ProgramPathOfArgument(path);
  if (!program_path) return false;
  OpenDeckRules rules;
  DeckSlots slots{options.decks[0], options.decks[1]};
  SaveArchive archive(duel_sim::cards(), rules, slots);
  for (const engine::DuelEvent& event : report.log) archive.AppendReplayRecord(event);
  ReplayHeader header;
  header.local_side = 0;
  header.first_player = options.seed & 1;
  header.random_seed = options.seed;
  return archive.WriteReplayFile(*program_path, InstallStamp{}, header) == 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: duel_sim [--seed S] [--count N] [--replay] [--sides A,B] [--pointer0 | --lan] [--deck0 FILE.vdc]\n"
               "                [--deck1 FILE.vdc] [--test-decks | --card-decks | --around N] [--max-ticks T]\n"
               "                [--data FOLDER]\n"
               "                [--write-replay FILE.vdr] [--coverage] [--log-digest] [--outcomes]\n"
               "       a side is random, cpu or pointer (one side at most)\n");
  return 2;
}

// The last events of a failed duel's log, to show where it went wrong.
void print_log_tail(const std::vector<engine::DuelEvent>& log, std::size_t upto) {
  constexpr std::size_t kShown = 24;
  upto = std::min(upto, log.size());
  for (std::size_t i = upto > kShown ? upto - kShown : 0; i < upto; ++i) {
    const engine::DuelEvent& e = log[i];
    std::fprintf(stderr, "  event %zu: code %u player %u params %u %u %u\n", i + 1, e.code & 0x0FFFu, e.code >> 15,
                 e.param1, e.param2, e.param3);
  }
}

bool parse_number(const char* text, unsigned long long& out) {
  char* end = nullptr;
  out = std::strtoull(text, &end, 10);
  return end != text && *end == '\0';
}

constexpr const char* kSideNames[] = {"random", "cpu", "pointer"};

bool parse_side(std::string_view text, duel_sim::Side& side) {
  for (std::size_t i = 0; i < std::size(kSideNames); ++i)
    if (text == kSideNames[i]) {
      side = static_cast<duel_sim::Side>(i);
      return true;
    }
  return false;
}

// "A,B": the sides of players 0 and 1; one of them at most at the pointer.
bool parse_sides(std::string_view text, duel_sim::Side (&sides)[2]) {
  const std::size_t comma = text.find(',');
  return comma != std::string_view::npos && parse_side(text.substr(0, comma), sides[0]) &&
         parse_side(text.substr(comma + 1), sides[1]) &&
         !(sides[0] == duel_sim::Side::Pointer && sides[1] == duel_sim::Side::Pointer);
}

const char* side_name(duel_sim::Side side) { return kSideNames[static_cast<std::size_t>(side)]; }

// Both machines of a LAN duel over an in-memory session; false (after
// saying why) when they part or fail.
bool play_lan_duel(const duel_sim::SimOptions& options, bool replay, duel_sim::RunSummary& summary) {
  auto [host_port, joiner_port] = engine::LoopbackLan::make_pair();
  const duel_sim::LanPairReport pair = duel_sim::run_lan_pair(options, *host_port, *joiner_port);
  duel_sim::DuelReport both = pair.host;
  both.counts.chain_links += pair.joiner.counts.chain_links;
  summary.add(both);
  for (const auto& [name, report] : {std::pair{"host", &pair.host}, std::pair{"joiner", &pair.joiner}})
    std::printf("%s %s log=%016llx\n", name, duel_sim::report_line(*report).c_str(),
                static_cast<unsigned long long>(duel_sim::log_digest(*report)));
  std::fflush(stdout);
  if (!pair.failure.empty()) {
    std::fprintf(stderr, "duel_sim: seed %u, LAN duel: %s\n", options.seed, pair.failure.c_str());
    const duel_sim::DuelReport& failed = pair.joiner.failure.empty() ? pair.host : pair.joiner;
    print_log_tail(failed.log, failed.failure.empty() ? failed.log.size() : failed.failed_event);
    return false;
  }
  if (!replay) return true;
  for (const duel_sim::DuelReport* report : {&pair.host, &pair.joiner}) {
    std::size_t at = 0;
    const std::string failure = duel_sim::check_replay(options, *report, at);
    if (failure.empty()) continue;
    std::fprintf(stderr, "duel_sim: seed %u, event %zu of the %s's log: %s\n", options.seed, at,
                 report == &pair.host ? "host" : "joiner", failure.c_str());
    print_log_tail(report->log, at);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long long seed = 1, count = 1, max_ticks = 200000, around_card = 0;
  bool replay = false, test_decks = false, data_given = std::getenv("ZANTRI_DATA_DIR") != nullptr;
  bool pointer0 = false, lan = false, coverage = false, card_decks = false, sides_given = false, outcomes = false;
  bool log_digest = false;
  const char* deck_paths[2] = {nullptr, nullptr};
  const char* replay_path = nullptr;
  duel_sim::Side sides[2] = {duel_sim::Side::Random, duel_sim::Side::Random};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--replay") {
      replay = true;
    } else if (arg == "--sides" && has_value) {
      if (!parse_sides(argv[++i], sides)) return usage();
      sides_given = true;
    } else if (arg == "--coverage") {
      coverage = true;
    } else if (arg == "--outcomes") {
      outcomes = true;
    } else if (arg == "--log-digest") {
      log_digest = true;
    } else if (arg == "--test-decks") {
      test_decks = true;
    } else if (arg == "--card-decks") {
      card_decks = true;
    } else if (arg == "--around" && has_value) {
      if (!parse_number(argv[++i], around_card) || around_card == 0 || around_card > 0xFFFF) return usage();
    } else if (arg == "--pointer0") {
      pointer0 = true;
    } else if (arg == "--lan") {
      lan = true;
    } else if (arg == "--seed" && has_value) {
      if (!parse_number(argv[++i], seed) || seed > 0xFFFFFFFFull) return usage();
    } else if (arg == "--count" && has_value) {
      if (!parse_number(argv[++i], count)) return usage();
    } else if (arg == "--max-ticks" && has_value) {
      if (!parse_number(argv[++i], max_ticks) || max_ticks == 0 || max_ticks > 100000000ull) return usage();
    } else if ((arg == "--deck0" || arg == "--deck1") && has_value) {
      deck_paths[arg == "--deck1"] = argv[++i];
    } else if (arg == "--write-replay" && has_value) {
      replay_path = argv[++i];
    } else if (arg == "--data" && has_value) {
      card_set_data_folder(argv[++i]);
      data_given = true;
    } else {
      return usage();
    }
  }
  const bool pointer_side = sides[0] == duel_sim::Side::Pointer || sides[1] == duel_sim::Side::Pointer;
  if ((pointer0 || pointer_side) && lan) return usage();
  if (pointer0 && sides[1] == duel_sim::Side::Pointer) return usage();
  if ((card_decks || around_card) && (test_decks || deck_paths[0] || deck_paths[1])) return usage();
  if (card_decks && around_card) return usage();
  if (card_decks && lan && !sides_given) return usage();  // the rounds' sides include the pointer
  if (!data_given) {
    if (const auto beside = DataFolderBesideTool()) card_set_data_folder(*beside);
  }
  if (!duel_sim::load_cards()) {
    std::fprintf(stderr, "duel_sim: the card tables cannot be read (set --data or ZANTRI_DATA_DIR)\n");
    return 2;
  }

  duel_sim::SimOptions options;
  options.max_ticks = static_cast<int>(max_ticks);
  options.keep_digests = replay || lan;
  options.sides[0] = sides[0];
  options.sides[1] = sides[1];
  options.pointer0 = pointer0;
  duel_sim::SlotCoverage slot_coverage;
  if (coverage) options.coverage = &slot_coverage;
  for (int side = 0; side < 2; ++side) {
    if (deck_paths[side] && !read_deck(deck_paths[side], options.decks[side])) {
      std::fprintf(stderr, "duel_sim: cannot read the deck file %s\n", deck_paths[side]);
      return 2;
    }
    if (!deck_paths[side] && test_decks) options.decks[side] = duel_sim::test_deck(duel_sim::cards());
  }

  duel_sim::RunSummary summary;
  std::size_t outcome_faults = 0;  // effects that did what their row of the outcome table does not name
  std::uint32_t first_fault_seed = 0;
  const duel_sim::DeckPools pools = duel_sim::deck_pools(duel_sim::cards());
  const auto records = effects::card_rule_table().records();
  for (unsigned long long n = 0; n < count; ++n) {
    options.seed = static_cast<std::uint32_t>(seed + n);
    for (int side = 0; side < 2; ++side)
      if (!deck_paths[side] && !test_decks) options.decks[side] = duel_sim::random_deck(duel_sim::cards(), pools, options.seed, side);
    engine::CardNumber around = engine::card_number_from(static_cast<engine::u16>(around_card));
    if (card_decks) {
      around = records[n % records.size()].card_id;
      options.decks[0] = duel_sim::deck_around(duel_sim::cards(), around);
      const auto round = static_cast<int>(n / records.size());
      if (duel_sim::card_deck_mirrored(round)) options.decks[1] = options.decks[0];
      if (!sides_given) {
        const auto& pair = duel_sim::kCardDeckSides[static_cast<std::size_t>(round) % std::size(duel_sim::kCardDeckSides)];
        options.sides[0] = pair[0];
        options.sides[1] = pair[1];
      }
    } else if (around != engine::kNoCard) {
      options.decks[0] = options.decks[1] = duel_sim::deck_around(duel_sim::cards(), around);
    }
    if (lan) {
      if (!play_lan_duel(options, replay, summary)) return 1;
      continue;
    }
    duel_sim::RuleWatch watch(around);
    options.on_event = nullptr;
    if (around != engine::kNoCard) options.on_event = [&watch](const engine::Duel& duel, const engine::DuelEvent& e) { watch(duel, e); };
    bool acted = false;
    options.on_outcome = nullptr;
    if (around != engine::kNoCard || outcomes)
      options.on_outcome = [&](const duel_sim::CardOutcome& o) {
        if (around != engine::kNoCard && o.number != around) return;
        acted = acted || duel_sim::outcome_acts(o);
        if (!outcomes) return;
        const std::string fault = duel_sim::outcome_fault(duel_sim::outcome_rule(o.number), o);
        std::printf("  %s%s%s\n", duel_sim::describe_outcome(o).c_str(), fault.empty() ? "" : " FAULT: ", fault.c_str());
        if (!fault.empty()) {
          ++outcome_faults;
          if (first_fault_seed == 0) first_fault_seed = options.seed;
        }
      };
    const duel_sim::DuelReport report = duel_sim::run_duel(options);
    summary.add(report);
    std::printf("%s", duel_sim::report_line(report).c_str());
    if (around != engine::kNoCard) std::printf(" card=%u acted=%s", static_cast<unsigned>(engine::card_number_value(around)), acted || watch.shown() ? "yes" : "no");
    if (log_digest) std::printf(" log=%016llx", static_cast<unsigned long long>(duel_sim::log_digest(report)));
    std::printf("\n");
    std::fflush(stdout);
    if (!report.failure.empty()) {
      std::fprintf(stderr, "duel_sim: seed %u, event %zu: %s\n", options.seed, report.failed_event,
                   report.failure.c_str());
      print_log_tail(report.log, report.failed_event);
      return 1;
    }
    if (replay_path != nullptr && n == 0 && !write_replay(replay_path, options, report)) {
      std::fprintf(stderr, "duel_sim: cannot write the replay file %s\n", replay_path);
      return 2;
    }
    if (replay) {
      std::size_t at = 0;
      const std::string failure = duel_sim::check_replay(options, report, at);
      if (!failure.empty()) {
        std::fprintf(stderr, "duel_sim: seed %u, event %zu: %s\n", options.seed, at, failure.c_str());
        print_log_tail(report.log, at);
        return 1;
      }
    }
  }
  if (coverage) std::printf("%s", duel_sim::coverage_report(slot_coverage).c_str());
  std::printf("%s\n", duel_sim::summary_line(summary).c_str());
  if (count > 1) {
    const double total = static_cast<double>(count);
    // The rounds of --card-decks without --sides take each pair of sides in turn.
    const bool rounds_sides = card_decks && !sides_given;
    const char* name0 = rounds_sides ? "by round" : pointer0 ? "pointer" : side_name(sides[0]);
    const char* name1 = rounds_sides ? "by round" : side_name(sides[1]);
    std::printf("wins: p0 (%s) %zu = %.1f%%, p1 (%s) %zu = %.1f%%, of %llu duels\n", name0, summary.wins[0],
                100.0 * static_cast<double>(summary.wins[0]) / total, name1, summary.wins[1],
                100.0 * static_cast<double>(summary.wins[1]) / total, count);
  }
  if (outcome_faults > 0) {
    std::fprintf(stderr, "duel_sim: %zu effect(s) did what the outcome table does not name, the first in seed %u\n",
                 outcome_faults, first_fault_seed);
    return 1;
  }
  return 0;
}
