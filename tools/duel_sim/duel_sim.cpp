/*
 * Plays whole duels from a seed and judges them while they run. run_duel sets up a SimDuel, notes
 * the dealt cards right after the start, then steps frame by frame, looking at the board when the
 * count of played events moves and keeping digests at moments when no event waits. check_replay
 * feeds the resulting log to a second SimDuel and compares its board at those same event counts
 * and at the end, so both need the same options. The card lookup and the step table are built once
 * and shared by pointer; load_cards comes before either deck building or a duel.
 */
#include "tools/duel_sim/duel_sim.h"

#include <algorithm>
#include <cstdio>

#include "effects/decide/pointer_source.h"
#include "effects/decide/sourced_rules.h"
#include "effects/cards/card_rule_table.h"
#include "engine/cards/card_db.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/headless.h"
#include "engine/flow/turn/phases.h"
#include "engine/state/card_db_lookup.h"

namespace duel_sim {

using namespace engine;

bool load_cards() { return card_db_load_language(1); }

const CardLookup& cards() {
  static const DatabaseCardLookup lookup;
  return lookup;
}

// Takes the first fitting cards in index order, so the same tables give the same deck. With enough
// kinds it holds 40 cards: 8 monster kinds times 3, plus 4 spells and 4 traps times 2.
DeckSlot test_deck(const CardLookup& lookup) {
  // 24 vanilla monsters (not the five pieces of the special win): six kinds
  // of level 4 or less, one of level 5 or 6 (one tribute) and one of level 7
  // or more (two tributes); 8 spells and 8 traps of the card rule table.
  struct MonsterBand {
    int lowest_level, highest_level;
    std::size_t kinds;
  };
  constexpr MonsterBand kBands[] = {{1, 4, 6}, {5, 6, 1}, {7, 12, 1}};
  constexpr std::size_t kRuledKinds = 4;
  std::vector<u16> bands[std::size(kBands)], spells, traps;
  const effects::RuleTable& rules = effects::card_rule_table();
  for (u16 index = 1; index <= card_word_bits::kIndexMask; ++index) {
    const u16 number = lookup.index_to_number(index);
    // The number 0xFFFF marks the end of the card list, so the scan stops there instead of running
    // through the whole index range.
    if (number == 0xFFFF) break;
    const PrintedCard card = lookup.printed(index);
    const bool ruled = rules.find_number(number) >= 0;
    if (lookup.is_monster(index)) {
      const bool piece = number >= 16 && number <= 20;
      if (card.kind != 0 || piece) continue;
      // The bands do not overlap, so a monster joins at most one; once a band has its kinds, later
      // monsters of those levels are passed over.
      for (std::size_t b = 0; b < std::size(kBands); ++b)
        if (card.level >= kBands[b].lowest_level && card.level <= kBands[b].highest_level &&
            bands[b].size() < kBands[b].kinds)
          bands[b].push_back(index);
    } else if (card.type == kTypeSpell && ruled && spells.size() < kRuledKinds) {
      spells.push_back(index);
    } else if (card.type == kTypeTrap && ruled && traps.size() < kRuledKinds) {
      traps.push_back(index);
    }
  }
  DeckSlot deck;
  auto add = [&deck](const std::vector<u16>& kinds, int copies) {
    for (u16 index : kinds)
      for (int i = 0; i < copies; ++i) deck.main[deck.main_count++] = index;
  };
  for (const std::vector<u16>& band : bands) add(band, 3);
  add(spells, 2);
  add(traps, 2);
  return deck;
}

const FlowSteps& sim_steps() {
  static const FlowSteps steps = [] {
    FlowSteps s;
    fill_duel_steps(s);
    return s;
  }();
  return steps;
}

namespace {

// FNV-1a over explicit fields, so that padding never counts.
struct Digest {
  std::uint64_t value = 0xCBF29CE484222325ull;
  void bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 0x100000001B3ull;
  }
  // Hashes the raw bytes of the value, so a type given here must have no padding, and the digest
  // depends on the machine's byte order.
  template <class T>
  void add(const T& v) {
    bytes(&v, sizeof v);
  }
  // The counted entries of a list.
  template <class T, std::size_t N>
  void list(const std::array<T, N>& entries, int count) {
    // A count past the array is cut to its size: run_duel takes a digest even after check_board
    // has reported such a count.
    bytes(entries.data(), sizeof(T) * static_cast<std::size_t>(std::min<int>(count, N)));
  }
};

// A duel with both sides answered by seeded sources, or player 0 played
// through the pointer by a seeded pointer source.
struct SimDuel {
  // Each duel seed gives two source seeds that no other duel seed shares: 3 gives 7 and 8, 4 gives
  // 9 and 10. The ull factor widens the product first, so large seeds do not wrap at 32 bits.
  explicit SimDuel(const SimOptions& options, int setup_mode)
      : source0(options.seed * 2ull + 1),
        source1(options.seed * 2ull + 2),
        rules(source0, source1),
        pointer(options.seed * 2ull + 1, 0),
        pointer_screen(pointer),
        human(setup_mode == SETUP_SINGLE),
        screen(human ? pointer_screen : headless) {
    // The services point at members of this very object, so a SimDuel must stay where it was built
    // and not be copied.
    duel.io = DuelServices{&cards(), &screen, &shell, &rules, nullptr, &screen, &sim_steps()};
    screen.setup_mode = setup_mode;
    replay = setup_mode == SETUP_REPLAY_FILE;
    duel.rec.decks[0] = options.decks[0];
    duel.rec.decks[1] = options.decks[1];
  }
  void start(std::uint32_t seed) { duel_start(duel, 0, static_cast<int>(seed & 1), seed); }
  int frame() {
    // The pointer acts before the engine's frame, so that frame already sees its input.
    if (human) pointer_screen.frame(duel);
    return duel_frame(duel);
  }

  // Events played so far: fed into the queue minus those still waiting or playing.
  std::size_t played() const { return fed() - waiting(); }
  std::size_t fed() const { return replay ? shell.cursor : shell.log.size(); }
  std::size_t waiting() const {
    // An event being played has left the queue's count but is not finished, so it is added here.
    // With 10 events fed, 2 queued and 1 playing, played() is 7.
    const std::size_t busy = (duel.rec.state.event_pump >> 8) != 0 ? 1 : 0;
    return duel.rec.events.count + busy;
  }

  bool replay = false;
  MemoryShell shell;
  // Members are initialised in this order, which the constructor relies on: the sources before the
  // rules, the pointer before its screen, and both screens and `human` before the reference that
  // chooses between them.
  effects::RandomLegalSource source0, source1;
  effects::SourcedRules rules;
  effects::PointerSource pointer;
  effects::PointerScreen pointer_screen;
  HeadlessScreen headless;
  bool human;
  HeadlessScreen& screen;
  Duel duel;
};

const char* result_name(int result) {
  switch (result) {
    case DUEL_RESULT_WIN: return "p0-wins";
    case DUEL_RESULT_LOSS: return "p1-wins";
    case DUEL_RESULT_DRAW: return "draw";
    default: return "undecided";
  }
}

std::string describe(const char* what, int player, int index = -1) {
  char text[96];
  if (index < 0) {
    std::snprintf(text, sizeof text, "%s of player %d", what, player);
  } else {
    std::snprintf(text, sizeof text, "%s of player %d at %d", what, player, index);
  }
  return text;
}

}  // namespace

// The flags of both players are merged, so this tells how the duel ended but not who lost. The
// special endings are tested first and win over life points at zero.
std::string end_reason(const DuelRecords& rec) {
  const u8 flags = rec.player(0).loss_flags | rec.player(1).loss_flags;
  if (flags & loss_flag::kFivePieces) return "five-pieces";
  if (flags & loss_flag::kLetterWin) return "letters";
  if (flags & loss_flag::kDeckedOut) return "deck-out";
  if (rec.player(0).life_points == 0 || rec.player(1).life_points == 0) return "life-points";
  return "none";
}

// The attack-ready mask (battle_word) is left out: the battle's queries
// rewrite it whenever they ask, and it is worked out again before each use.
std::uint64_t board_digest(const DuelRecords& rec) {
  Digest d;
  for (int p = 0; p < 2; ++p) {
    const PlayerBlock& pb = rec.player(p);
    d.add(pb.life_points);
    // The counts are hashed along with the lists, so the same cards divided differently between
    // the piles still change the digest.
    d.add(pb.hand_count);
    d.add(pb.deck_count);
    d.add(pb.graveyard_count);
    d.add(pb.extra_deck_count);
    d.add(pb.removed_count);
    d.add(pb.loss_flags);
    d.add(pb.attacked_mask);
    d.add(pb.zones);  // 144-byte records without padding
    d.list(pb.hand, pb.hand_count);
    d.list(pb.deck, pb.deck_count);
    d.list(pb.extra_deck, pb.extra_deck_count);
    d.list(pb.graveyard, pb.graveyard_count);
    d.list(pb.removed, pb.removed_count);
    d.list(pb.removed_marks, pb.removed_count);
  }
  d.add(rec.battle.attacker_copy);
  d.add(rec.battle.defender_copy);
  return d.value;
}

// Records which card each handle stands for. It reads only the decks and extra decks, so it has to
// run before any card leaves them; a handle it does not meet keeps no entry to check against.
DealtCards dealt_cards(const DuelRecords& rec) {
  DealtCards dealt;
  for (int p = 0; p < 2; ++p) {
    const PlayerBlock& pb = rec.player(p);
    for (int i = 0; i < pb.deck_count; ++i) dealt.index[card_word_handle(pb.deck[i])] = card_word_index(pb.deck[i]);
    for (int i = 0; i < pb.extra_deck_count; ++i)
      dealt.index[card_word_handle(pb.extra_deck[i])] = card_word_index(pb.extra_deck[i]);
  }
  return dealt;
}

// Returns the first broken rule, or an empty string. Each card found in a pile, zone or battle
// copy is counted by handle, which shows both duplicates and lost cards.
std::string check_board(const DuelRecords& rec, const DealtCards& dealt) {
  int seen[256] = {};
  std::string broken;
  auto place = [&](CardWord card, const char* where, int player, int index) {
    const CardHandle handle = card_word_handle(card);
    if (++seen[handle] > 1 && broken.empty()) broken = "a card twice: " + describe(where, player, index);
    // Index 0 means the handle was not dealt at the start; such a card is only checked for
    // appearing twice.
    if (dealt.index[handle] != 0 && dealt.index[handle] != card_word_index(card) && broken.empty())
      broken = "a card changed: " + describe(where, player, index);
  };
  auto list = [&](const auto& entries, int count, const char* where, int player) {
    // Leaving here keeps the loop from reading past the array. The cards not counted raise no
    // second report, since the search for lost cards runs only while nothing is broken.
    if (count > static_cast<int>(entries.size())) {
      if (broken.empty()) broken = "count past its list: " + describe(where, player);
      return;
    }
    // Entries past the count are left as they were: only the counted ones are cards.
    for (int i = 0; i < count; ++i) {
      const CardWord card = entries[static_cast<std::size_t>(i)];
      if (card == 0 && broken.empty()) broken = "an empty entry inside the count: " + describe(where, player, i);
      if (card != 0) place(card, where, player, i);
    }
  };
  for (int p = 0; p < 2; ++p) {
    const PlayerBlock& pb = rec.player(p);
    list(pb.hand, pb.hand_count, "hand", p);
    list(pb.deck, pb.deck_count, "deck", p);
    list(pb.extra_deck, pb.extra_deck_count, "extra deck", p);
    list(pb.graveyard, pb.graveyard_count, "graveyard", p);
    list(pb.removed, pb.removed_count, "removed pile", p);
    for (int zone = 0; zone <= kFieldZone; ++zone) {
      const ZoneRecord& z = pb.zones[static_cast<std::size_t>(zone)];
      if (z.link_count > kZoneLinkCapacity && broken.empty()) broken = "zone links past 32: " + describe("zone", p, zone);
      if (z.card != 0) place(z.card, "zone", p, zone);
    }
    // Seen as a signed 16-bit number, 0x8000 and above is negative: -200 is stored as 0xFF38.
    if (pb.life_points >= 0x8000 && broken.empty()) broken = describe("life points below zero", p);
  }
  // A monster destroyed in battle waits in its side's copy between leaving
  // its zone and reaching its pile.
  const BattleRecord& battle = rec.battle;
  if (battle.attacker_copy.card != 0) place(battle.attacker_copy.card, "battle copy", battle.attacker_player(), 0);
  if (battle.defender_copy.card != 0) place(battle.defender_copy.card, "battle copy", battle.defender_player(), 1);
  for (int handle = 0; handle < 256 && broken.empty(); ++handle) {
    // The low bit of a handle is its side and the rest its position: handle 7 is reported as
    // player 1 at 3.
    if (dealt.index[handle] != 0 && seen[handle] == 0)
      broken = "a card in no place: " + describe("handle", handle & 1, handle >> 1);
  }
  return broken;
}

DuelReport run_duel(const SimOptions& options) {
  SimDuel sim(options, options.pointer0 ? SETUP_SINGLE : SETUP_TWO_CPU);
  sim.start(options.seed);
  DuelReport report;
  report.seed = options.seed;
  const DealtCards dealt = dealt_cards(sim.duel.rec);
  std::size_t checked = 0;
  int request_ticks = 0;
  bool over = false;
  // Notes the event count at the moment of failure. The later tests run only while `failure` is
  // empty, so the first cause is the one kept.
  auto fail = [&](std::string what) {
    report.failure = std::move(what);
    report.failed_event = sim.played();
  };
  for (int tick = 0; tick < options.max_ticks && !over; ++tick) {
    over = sim.frame() != 0;
    const std::size_t played = sim.played();
    // Counts ticks in a row with a request open; one tick without it starts the count again, so a
    // long duel with many answered requests does not trip the limit.
    request_ticks = (sim.duel.rec.state.request.state & 2) ? request_ticks + 1 : 0;
    if (request_ticks > options.max_request_ticks) {
      fail("a request left without an answer");
      break;
    }
    // Several ticks can pass within one event; the board is looked at only when the count of
    // finished events has moved.
    if (played == checked) continue;
    checked = played;
    if (options.check_invariants) {
      if (std::string broken = check_board(sim.duel.rec, dealt); !broken.empty()) {
        fail(std::move(broken));
        break;
      }
    }
    // With nothing queued or playing, the board belongs to exactly `played` events, which lets
    // check_replay compare it by that number.
    if (options.keep_digests && sim.waiting() == 0) report.settled.push_back({played, board_digest(sim.duel.rec)});
  }
  const DuelRecords& rec = sim.duel.rec;
  if (report.failure.empty() && !over) fail("no end within " + std::to_string(options.max_ticks) + " ticks");
  if (report.failure.empty() && duel_get_fault(sim.duel).kind != EngineFault::None) fail("the engine raised a fault");
  if (report.failure.empty() && (rec.state.request.state & 2)) fail("a request left without an answer at the end");
  // The rest is filled in for failed duels too, so their log and final digest stay available.
  report.result = duel_get_result(sim.duel);
  report.reason = end_reason(rec);
  report.turns = rec.state.turn_count;
  report.events = sim.played();
  report.digest = board_digest(rec);
  report.log = sim.shell.log;
  return report;
}

// `live` must come from run_duel with the same options. Without kept digests only the event count
// and the final board are compared. `at` follows the last event count reached, which places a
// mismatch.
std::string check_replay(const SimOptions& options, const DuelReport& live, std::size_t& at) {
  SimDuel sim(options, SETUP_REPLAY_FILE);
  sim.shell.replay = live.log;
  sim.start(options.seed);
  std::size_t checked = 0;
  auto next = live.settled.begin();
  at = 0;
  for (int tick = 0; tick < options.max_ticks; ++tick) {
    const bool over = sim.frame() != 0;
    const std::size_t played = sim.played();
    if (played != checked) {
      checked = played;
      at = played;
      while (next != live.settled.end() && next->events < played) ++next;
      // Points the replay did not stop at are skipped: with live points 4, 6 and 9, a step from 4
      // to 7 passes over 6 and leaves 9 for later.
      if (next != live.settled.end() && next->events == played && board_digest(sim.duel.rec) != next->digest)
        return "the replay's board differs";
    }
    if (over) break;
  }
  at = checked;
  if (duel_get_fault(sim.duel).kind != EngineFault::None) return "the replay raised a fault";
  // This also catches a replay that ran out of ticks before the log was used up.
  if (checked != live.log.size()) return "the replay played " + std::to_string(checked) + " of " +
                                         std::to_string(live.log.size()) + " events";
  if (board_digest(sim.duel.rec) != live.digest) return "the replay's final board differs";
  return {};
}

std::string report_line(const DuelReport& report) {
  char line[200];
  // The digest is padded to 16 hex digits, so lines compare as text; the cast matches %llx where
  // the 64-bit type is a plain long.
  std::snprintf(line, sizeof line, "seed=%u result=%s reason=%s turns=%d events=%zu digest=%016llx", report.seed,
                result_name(report.result), report.reason.c_str(), report.turns, report.events,
                static_cast<unsigned long long>(report.digest));
  return line;
}

}  // namespace duel_sim
