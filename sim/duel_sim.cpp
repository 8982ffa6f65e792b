/*
 * Plays whole duels without a display and checks them while they run. A SimDuel ties the engine's
 * records to a memory shell, a screen and SimRules, which pass calls on to the sourced rules while
 * counting and checking them. run_duel advances it frame by frame, checks the board whenever
 * events were played, and fills a DuelReport with the event log and board digests. check_replay
 * feeds that log to a second duel and compares the digests, while other entry points play a given
 * log or a list of LAN messages. The rest builds decks and turns reports and slot counts into
 * text.
 */
#include "sim/duel_sim.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <random>

#include "effects/decide/pointer_source.h"
#include "effects/decide/sourced_rules.h"
#include "effects/cards/card_rule_table.h"
#include "engine/cards/card_db.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/headless.h"
#include "engine/flow/player_requests.h"
#include "engine/flow/turn/phases.h"
#include "engine/state/card_db_lookup.h"
#include "engine/state/card_rules.h"
#include "engine/state/flags.h"
#include "shell/save/collection.h"
#include "sim/card_outcomes.h"
#include "sim/cpu_moves.h"

namespace duel_sim {

using namespace engine;

bool load_cards() { return card_db_load_language(1); }

// Built on the first call and shared from then on, so the pointer that each SimDuel hands to the
// engine stays valid for the whole run.
const CardLookup& cards() {
  static const DatabaseCardLookup lookup;
  return lookup;
}

// A listed card keeps a limit of at least 1: an entry with max_copies 0 still gives 1, so a random
// deck can hold it once. The first matching entry decides.
int copy_limit(CardNumber number) {
  for (const LimitListEntry& entry : g_LimitList)
    if (entry.card_number == number) return std::max<int>(entry.max_copies, 1);
  return kUnlistedCopyLimit;
}

// Cards of one shared group answer with the group's first number, so copies of different members
// add up under one key. In a group of A and B both give A; a card in no group is its own key.
CardNumber limit_key(CardNumber number) {
  for (const SharedLimitGroup& group : kSharedLimitGroups)
    for (int i = 0; i < group.count; ++i)
      if (group.numbers[static_cast<std::size_t>(i)] == number) return group.numbers[0];
  return number;
}

// Takes the lowest indexes that fit, with no random step, so the same card table gives the same
// deck. With enough cards the total is (6 + 1 + 1) * 3 + 4 * 2 + 4 * 2 = 40; a smaller table gives
// a shorter deck.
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
    const CardNumber number = lookup.index_to_number(index);
    // The first index without a number ends the table, long before the mask's range runs out if
    // the table is small.
    if (number == kNoCardNumber) break;
    const PrintedCard card = lookup.printed(index);
    const bool ruled = rules.find_number(number) >= 0;
    if (lookup.is_monster(index)) {
      const bool piece = std::ranges::find(kPieceCards, number) != kPieceCards.end();
      if (card.kind != 0 || piece) continue;
      // The level ranges do not overlap, so a monster enters at most one band, and a full band
      // lets later monsters pass by.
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

namespace {

// Whether the deck holds the five pieces of the special win.
bool holds_the_pieces(const CardLookup& lookup, const DeckSlot& deck) {
  return std::all_of(kPieceCards.begin(), kPieceCards.end(), [&](CardNumber number) {
    const u16 index = lookup.number_to_index(number);
    // The search stops at main_count, because entries past it are no part of the deck.
    return std::find(deck.main.begin(), deck.main.begin() + deck.main_count, index) != deck.main.begin() + deck.main_count;
  });
}

}  // namespace

// Works out the limit key and copy limit once for each card, so that drawing a deck needs no walk
// of the limit lists for each try. Fusion cards go to their own pool, since they are dealt to the
// extra deck.
DeckPools deck_pools(const CardLookup& lookup) {
  DeckPools pools;
  for (u16 index = 1; index < kDealtIndexesEnd; ++index) {
    const CardNumber number = lookup.index_to_number(index);
    // kNoCardNumber ends the walk, while kNoCard on the next line merely skips one entry.
    if (number == kNoCardNumber) break;
    if (number == kNoCard || card_get_pack_bits(index) == 0) continue;  // tokens belong to no edition
    (lookup.printed(index).kind == kKindFusion ? pools.fusion : pools.main)
        .push_back({index, limit_key(number), copy_limit(number)});
  }
  return pools;
}

// Builds the pools anew on each call; a caller that deals many decks does better to build them
// once and use the overload below.
DeckSlot random_deck(const CardLookup& lookup, std::uint32_t seed, int side) {
  return random_deck(lookup, deck_pools(lookup), seed, side);
}

// The deck follows from the seed, the side and the pools alone. The order of the random calls is
// part of that: one more call, or one moved, changes the decks of existing seeds. The
// distributions are the standard library's own, so another library may deal other decks from the
// same seed.
DeckSlot random_deck(const CardLookup& lookup, const DeckPools& pools, std::uint32_t seed, int side) {
  constexpr int kMainCards = 40;
  constexpr int kMostFusions = 6;
  // Gives the two sides neighbouring generator seeds: seed 5 becomes 10 for side 0 and 11 for side
  // 1. The product wraps at 32 bits, so seeds that differ by 2^31 deal the same decks.
  std::mt19937 random(seed * 2u + static_cast<std::uint32_t>(side & 1));
  // The copies taken of each limit key; a deck holds few enough names that a
  // walk of this list is the quickest look-up.
  std::vector<std::pair<CardNumber, int>> copies;
  copies.reserve(kMainCards + kMostFusions);
  // Returns a reference into the vector, adding the key with 0 copies when it is new. Use it
  // before the next look-up, which may add another entry.
  auto used_copies = [&copies](CardNumber key) -> int& {
    for (auto& [taken_key, used] : copies)
      if (taken_key == key) return used;
    return copies.emplace_back(key, 0).second;
  };
  DeckSlot deck;
  // Draws up to `wanted` cards into the list, never past its end.
  auto draw = [&](const std::vector<DeckPools::Card>& pool, auto& list, u16& count, int wanted) {
    // The cap on tries ends the loop when the limits leave too few cards to reach the wanted
    // number; for 40 cards it gives up after 4000 tries and the deck stays short. The test for an
    // empty pool also keeps pool.size() - 1 from wrapping.
    for (int tries = 0; count < wanted && count < list.size() && !pool.empty() && tries < 100 * wanted; ++tries) {
      const DeckPools::Card& card = pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
      int& used = used_copies(card.limit_key);
      // A card at its limit uses up a try and adds nothing, and the next pass draws again.
      if (used >= card.copy_limit) continue;
      ++used;
      list[count++] = card.index;
    }
  };
  // One deck in eight builds on the five pieces of the special win.
  if (std::uniform_int_distribution<int>(0, 7)(random) == 0) {
    for (CardNumber number : kPieceCards) {
      // Counting the pieces here makes the draw below respect their limits too.
      ++used_copies(limit_key(number));
      deck.main[deck.main_count++] = lookup.number_to_index(number);
    }
  }
  // The wanted number is a total for the list, so after five pieces this adds at most 35 cards.
  draw(pools.main, deck.main, deck.main_count, kMainCards);
  // The roll for the size, 0 to 6, comes after the main deck is drawn. The copy counts carry over
  // from the main deck.
  draw(pools.fusion, deck.extra, deck.extra_count, std::uniform_int_distribution<int>(0, kMostFusions)(random));
  return deck;
}

namespace {

// The seeded sources live before the rules that ask them.
struct SimSources {
  // The 64-bit product cannot wrap, so no two pairs of seed and side share a source seed: seed 5
  // gives 11 and 12, seed 6 gives 13 and 14.
  explicit SimSources(std::uint32_t seed) : source0(seed * 2ull + 1), source1(seed * 2ull + 2) {}
  effects::RandomLegalSource source0, source1;
};

// Overrides hand each call to SourcedRules and return its answer unchanged; the counting, outcome
// watching and move checks happen around that call. SimSources comes first in the base list
// because bases are built in that order, and SourcedRules receives the addresses of its members.
class SimRules final : private SimSources, public effects::SourcedRules {
 public:
  SimRules(const SimOptions& options, OutcomeWatch* outcomes)
      : SimSources(options.seed),
        SourcedRules(options.sides[0] == Side::Cpu ? nullptr : &source0,
                     options.sides[1] == Side::Cpu ? nullptr : &source1),
        checked_sides_{pointer_player(options) != 0, pointer_player(options) != 1},
        check_moves_(options.check_invariants),
        after_turn_step_(options.after_turn_step),
        coverage_(options.coverage),
        outcomes_(outcomes) {
    // A side whose deck builds on the five pieces holds them once drawn.
    for (int side = 0; side < 2; ++side)
      if (holds_the_pieces(cards(), options.decks[side])) keep_in_hand(side, {kPieceCards.begin(), kPieceCards.end()});
  }

  // The moves of the sides the rules play (the CPU and the random-legal
  // side), each checked against what the rules offer a player at that
  // moment (cpu_moves.h).
  int phase_run_cpu(Duel& duel) override {
    const int player = duel.rec.turn_player();
    if (!checks_moves_of(player)) return SourcedRules::phase_run_cpu(duel);
    // The snapshot has to come before the rules act, because the call below changes the duel that
    // the move is judged against.
    const MoveWatch before = watch_moves(duel);
    const int answer = SourcedRules::phase_run_cpu(duel);
    // The hook runs only when this side's moves are being checked, and before the check, so
    // whatever it changes in the duel is judged together with the move.
    if (after_turn_step_) after_turn_step_(duel, player);
    note([&] { return cpu_move_fault(duel, player, before); });
    return answer;
  }
  int cpu_respond_to_link(Duel& duel, int player, ChainLink& link) override {
    const int answer = SourcedRules::cpu_respond_to_link(duel, player, link);
    // An answer of 0 leaves no move to judge.
    if (answer && checks_moves_of(player)) note([&] { return cpu_response_fault(duel, player, &link); });
    return answer;
  }
  int cpu_respond_free(Duel& duel, int player) override {
    const int answer = SourcedRules::cpu_respond_free(duel, player);
    // A free response has no link to answer, which the null pointer tells the check.
    if (answer && checks_moves_of(player)) note([&] { return cpu_response_fault(duel, player, nullptr); });
    return answer;
  }
  // The first move of such a side the rules would not offer a player, empty for none.
  const std::string& move_fault() const { return move_fault_; }

  int check_activation_condition(Duel& duel, ChainLink& link, ChainLink* below, int mode) override {
    const int answer = SourcedRules::check_activation_condition(duel, link, below, mode);
    // Only a positive answer counts as a condition met. The engine may ask more than once about
    // one activation, so these are answers, not activations.
    if (answer > 0) count(duel, link, &SlotCounts::conditions);
    return answer;
  }
  // The battle asks the hand cards that stop its damage through this test.
  int check_cost_and_condition(Duel& duel, ChainLink& link, ChainLink* below) override {
    const int answer = SourcedRules::check_cost_and_condition(duel, link, below);
    // Goes to the conditions although the test covers the cost too; the costs counter grows only
    // when run_cost_step succeeds.
    if (answer > 0) count(duel, link, &SlotCounts::conditions);
    return answer;
  }
  int run_cost_step(Duel& duel, ChainLink& link, ChainLink* below) override {
    const int answer = SourcedRules::run_cost_step(duel, link, below);
    if (answer > 0) count(duel, link, &SlotCounts::costs);
    return answer;
  }
  int run_target_step(Duel& duel, ChainLink& link, ChainLink* below) override {
    const int answer = SourcedRules::run_target_step(duel, link, below);
    if (answer > 0) count(duel, link, &SlotCounts::targets);
    return answer;
  }
  void build_candidates(Duel& duel, int player, CardNumber card_number, int value) override {
    SourcedRules::build_candidates(duel, player, card_number, value);
    const ChoiceList& list = duel.rec.choice_list;
    // Read after the base call has built the list. The header's lowest bit is shifted away before
    // the kind is compared, and an empty list shows no cards. Lists built while a move is being
    // checked are not reported.
    if (outcomes_ && !checking_ && (list.header >> 1) == kChoiceViewOnly && list.count > 0) outcomes_->cards_shown();
  }
  int run_resolve_step(Duel& duel, ChainLink& link, ChainLink* below) override {
    constexpr int kResolveStart = 128;
    // The step is read before the base call, which may move it on. It tells the first call of a
    // resolution from later ones, so an effect resolved over several calls counts once.
    const bool starts = chain_effect_step(duel.rec.chain) == kResolveStart;
    if (starts) count(duel, link, &SlotCounts::resolutions);
    // The watch hears of the start before the effect has touched the board.
    if (starts && outcomes_) outcomes_->resolution_begins(duel, link, below);
    const int next = SourcedRules::run_resolve_step(duel, link, below);
    // A low byte of 0 marks the end of the resolution. This does not ask for starts, as the end
    // may come in a later call than the beginning.
    if ((next & 0xFF) == 0 && outcomes_) outcomes_->resolution_ends();
    return next;
  }

 private:
  // Checking stops at the first fault, which keeps move_fault_ from being overwritten by a later
  // one.
  bool checks_moves_of(int player) const { return check_moves_ && checked_sides_[player & 1] && move_fault_.empty(); }
  // Runs a check of a move: the rules it asks (on its copy of the duel)
  // count in no coverage.
  template <typename Check>
  void note(Check check) {
    checking_ = true;
    move_fault_ = check();
    checking_ = false;
  }

  // The member pointer names which of the four counters to raise, so one function serves all the
  // steps above.
  void count(const Duel& duel, const ChainLink& link, std::size_t SlotCounts::*slot) {
    if (!coverage_ || checking_) return;
    const CardNumber number = duel.facts().index_to_number(link.card & card_word_bits::kIndexMask);
    // Cards without a rule record are left out. The first count for a card creates its entry, with
    // the other counters at 0.
    if (effects::card_rule_table().find_number(number) >= 0) ++(coverage_->cards[number].*slot);
  }

  bool checked_sides_[2];  // the sides not played through the pointer
  bool check_moves_;
  std::function<void(Duel&, int)> after_turn_step_;
  bool checking_ = false;
  std::string move_fault_;
  SlotCoverage* coverage_;
  OutcomeWatch* outcomes_;
};

}  // namespace

// The rules keep the outcomes and coverage pointers, so both objects must outlive the returned
// rules.
std::unique_ptr<RulesPort> make_sim_rules(const SimOptions& options, OutcomeWatch* outcomes) {
  return std::make_unique<SimRules>(options, outcomes);
}

// At most one player sits at the pointer: when both sides ask for it, player 0 gets it. The result
// is -1 when neither does.
int pointer_player(const SimOptions& options) {
  if (options.pointer0 || options.sides[0] == Side::Pointer) return 0;
  return options.sides[1] == Side::Pointer ? 1 : -1;
}

namespace {

// A 64-bit hash over explicit fields, so that padding never counts, taken a
// word of eight bytes at a time (the replay check takes one at every
// settled point of both duels): each step is a bijection of the state.
struct Digest {
  std::uint64_t value = 0xCBF29CE484222325ull;
  // The multiplier is odd and so can be undone modulo 2^64, as can the rotation and the exclusive
  // or. Two states that differ therefore stay different as long as the same words follow.
  void word(std::uint64_t w) { value = (std::rotl(value, 5) ^ w) * 0x100000001B3ull; }
  void bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; size >= 8; p += 8, size -= 8) {
      std::uint64_t w;
      // The copy allows data at any alignment. The word takes the machine's byte order, so digests
      // compare only between machines of the same order.
      std::memcpy(&w, p, 8);
      word(w);
    }
    if (size == 0) return;
    // One to seven bytes are left here. The two bytes 0A 0B become 0x0B0A02, and the length keeps
    // a lone 0A (0x0A01) apart from 0A 00 (0x000A02).
    std::uint64_t tail = size;  // the length in the low byte, the bytes above it
    for (std::size_t i = 0; i < size; ++i) tail |= std::uint64_t{p[i]} << (8 * (i + 1));
    word(tail);
  }
  // Hashes the raw bytes of the value, so a type with padding must not be passed whole: equal
  // values could then give different digests.
  template <class T>
  void add(const T& v) {
    bytes(&v, sizeof v);
  }
  // The counted entries of a list.
  template <class T, std::size_t N>
  void list(const std::array<T, N>& entries, int count) {
    // The count is cut to the array's size, so a broken count cannot read past it. The count
    // itself is not hashed here; board_digest adds it separately.
    bytes(entries.data(), sizeof(T) * static_cast<std::size_t>(std::min<int>(count, N)));
  }
};

// The memory shell that also tells an outcome watch of each event posted.
class PostedShell final : public MemoryShell {
 public:
  void append_replay_record(const DuelEvent& event) override {
    MemoryShell::append_replay_record(event);
    // The base call has to come first: log.size() - 1 is then the place of this very event. Until
    // SimDuel sets both pointers, events are only logged.
    if (outcomes && duel) outcomes->posted(*duel, event, log.size() - 1);
  }
  OutcomeWatch* outcomes = nullptr;
  const Duel* duel = nullptr;
};

// A duel with each side answered by a seeded source or the CPU player, or
// player 0 played through the pointer by a seeded pointer source.
struct SimDuel {
  // The duel's services point at members of this object, so it must stay where it was built. The
  // duel is the last member and is destroyed first, while the shell, rules and screens it refers
  // to still exist.
  explicit SimDuel(const SimOptions& options, int setup_mode, OutcomeWatch* outcomes = nullptr)
      : rules(make_sim_rules(options, outcomes)),
        local(std::max(pointer_player(options), 0)),
        pointer(options.seed * 2ull + 1, local),
        pointer_screen(pointer),
        human(setup_mode == SETUP_SINGLE || setup_mode == SETUP_LAN),
        screen(human ? pointer_screen : headless) {
    duel.io = DuelServices{&cards(), &screen, &shell, rules.get(), nullptr, &screen, &duel_flow_steps()};
    screen.setup_mode = setup_mode;
    replay = setup_mode == SETUP_REPLAY_FILE;
    duel.rec.decks[0] = options.decks[0];
    duel.rec.decks[1] = options.decks[1];
    shell.outcomes = outcomes;
    shell.duel = &duel;
  }
  // The lowest bit of the seed chooses who goes first: player 0 for an even seed, player 1 for an
  // odd one. A replay started with the same options and seed begins the same way.
  void start(std::uint32_t seed) { duel_start(duel, local, static_cast<int>(seed & 1), seed); }
  // The result from player 0's side (the engine gives it from the local player's).
  int result() const {
    const int r = duel_get_result(duel);
    if (local == 0 || (r != DUEL_RESULT_WIN && r != DUEL_RESULT_LOSS)) return r;
    // Reached only when player 1 is local: a win for the engine's local player is then a loss for
    // player 0. Draws and undecided results have already been returned as they are.
    return r == DUEL_RESULT_WIN ? DUEL_RESULT_LOSS : DUEL_RESULT_WIN;
  }
  int frame() {
    // The pointer moves first, so the engine's frame of the same tick already finds its input.
    if (human) pointer_screen.frame(duel);
    return duel_frame(duel);
  }
  // The first move of a CPU side the rules would not offer a player.
  const std::string& move_fault() const { return static_cast<const SimRules&>(*rules).move_fault(); }

  // Events played so far: fed into the queue minus those still waiting or playing.
  std::size_t played() const { return fed() - waiting(); }
  // In a live duel every logged event has been posted to the queue; in a replay the cursor tells
  // how many recorded events were taken.
  std::size_t fed() const { return replay ? shell.cursor : shell.log.size(); }
  // The high byte of event_pump is nonzero while an event is playing, and that event has already
  // left the queue. With 10 events fed, 3 queued and one playing, 4 are waiting and 6 played.
  std::size_t waiting() const {
    const std::size_t busy = (duel.rec.state.event_pump >> 8) != 0 ? 1 : 0;
    return duel.rec.events.count + busy;
  }

  bool replay = false;
  PostedShell shell;
  std::unique_ptr<RulesPort> rules;
  int local;  // the local player: the one at the pointer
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

// A negative index leaves the place out: "deck of player 0" against "hand of player 1 at 3".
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

std::string fault_text(const Duel& duel) {
  const EngineFaultRecord& f = duel_get_fault(duel);
  char text[160];
  std::snprintf(text, sizeof text, "the engine raised a fault: %s (event %u of player %d: %u %u %u)",
                engine_fault_name(f.kind), event_code(f.event), event_player(f.event), f.event.param1,
                f.event.param2, f.event.param3);
  return text;
}

void report_the_end(DuelReport& report, const Duel& duel, std::size_t played, const std::vector<DuelEvent>& log,
                    const DealtCards& dealt) {
  report.reason = end_reason(duel.rec);
  report.turns = duel.rec.state.turn_count;
  report.events = played;
  report.digest = board_digest(duel.rec);
  report.log = log;
  // Counts come from the whole log, so an event still waiting when the duel stopped is included,
  // unlike in report.events.
  for (const DuelEvent& e : report.log) {
    const u16 code = event_code(e);
    if (code == EVT_ACTIVATE) {
      ++report.counts.activations;
      ++report.counts.side_activations[event_player(e) & 1];
    }
    if (code == EVT_SPECIAL_SUMMON_BY_SERIAL || code == EVT_SPECIAL_SUMMON_NEW) ++report.counts.special_summons;
    if (code == EVT_FUSION) ++report.counts.fusions;
    // The low byte of param2 is the card's handle, which the table of dealt cards turns into a
    // card index. Such a summon has also been counted among the special summons.
    if (code == EVT_SPECIAL_SUMMON_BY_SERIAL && cards().printed(dealt.index[e.param2 & 0xFF]).kind == kKindRitual)
      ++report.counts.rituals;
  }
}

// Several endings can hold at once and the first match wins: a player with 0 life points and a
// deck-out flag on either side gives "deck-out". The texts must match kReasons, or RunSummary
// counts the ending nowhere.
std::string end_reason(const DuelRecords& rec) {
  // A surrender decides the duel before anything else on the board.
  if (rec.duel_mode & duel_mode::kSurrendered) return "surrender";
  const u8 flags = rec.player(0).loss_flags | rec.player(1).loss_flags;
  if (flags & loss_flag::kFivePieces) return "five-pieces";
  if (flags & loss_flag::kLetterWin) return "letters";
  if (flags & loss_flag::kDeckedOut) return "deck-out";
  if (rec.player(0).life_points == 0 || rec.player(1).life_points == 0) return "life-points";
  if (rec.state.field_state & field_state::kDecided) return "no-progress";
  return "none";
}

// The attack-ready mask (battle_word) is left out: the battle's queries
// rewrite it whenever they ask, and it is worked out again before each use.
std::uint64_t board_digest(const DuelRecords& rec, Decision decision) {
  const u8 special_wins = loss_flag::kFivePieces | loss_flag::kLetterWin;
  Digest d;
  for (int p = 0; p < 2; ++p) {
    const PlayerBlock& pb = rec.player(p);
    d.add(pb.life_points);
    // The counts go in before the lists, so the same cards split differently between two lists do
    // not read alike.
    d.add(pb.hand_count);
    d.add(pb.deck_count);
    d.add(pb.graveyard_count);
    d.add(pb.extra_deck_count);
    d.add(pb.removed_count);
    // With Decision::Left the two special-win bits are masked, so boards that differ only there
    // have equal digests; the other loss flags still count. Compare digests only when both were
    // taken with the same decision.
    d.add(static_cast<u8>(decision == Decision::Included ? pb.loss_flags : pb.loss_flags & ~special_wins));
    d.add(pb.attacked_mask);
    d.add(pb.zones);  // 144-byte records without padding
    d.list(pb.hand, pb.hand_count);
    d.list(pb.deck, pb.deck_count);
    d.list(pb.extra_deck, pb.extra_deck_count);
    d.list(pb.graveyard, pb.graveyard_count);
    d.list(pb.removed, pb.removed_count);
    // The marks have no count of their own and run alongside the removed cards.
    d.list(pb.removed_marks, pb.removed_count);
  }
  d.add(rec.battle.attacker_copy);
  d.add(rec.battle.defender_copy);
  d.add(rec.state.duel_flags);
  d.add(static_cast<u16>(rec.state.field_state & field_state::kFieldCodeMask));
  return d.value;
}

namespace {

// Each card where the board keeps cards: the counted entries of every list
// (an empty one too, as card 0), the zones, and the battle's copies, where a
// monster destroyed in battle waits between leaving its zone and reaching
// its pile; visit(card, where, player, index).
template <typename Visit>
void each_place(const DuelRecords& rec, Visit visit) {
  auto list = [&](const auto& entries, int count, const char* where, int player) {
    // Entries past the count are left as they were: only the counted ones are cards.
    for (int i = 0; i < count; ++i) visit(entries[static_cast<std::size_t>(i)], where, player, i);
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
      // Empty zones are passed over, unlike empty list entries, because a zone may rightly stand
      // empty.
      if (z.card != 0) visit(z.card, "zone", p, zone);
    }
  }
  const BattleRecord& battle = rec.battle;
  if (battle.attacker_copy.card != 0) visit(battle.attacker_copy.card, "battle copy", battle.attacker_player(), 0);
  if (battle.defender_copy.card != 0) visit(battle.defender_copy.card, "battle copy", battle.defender_player(), 1);
}

}  // namespace

// Has to be taken before any card moves, as run_duel does straight after the start. An index of 0
// then means that the handle was not dealt.
DealtCards dealt_cards(const DuelRecords& rec) {
  DealtCards dealt;
  each_place(rec, [&](CardWord card, const char*, int, int) {
    if (card != 0) dealt.index[card_word_handle(card)] = card_word_index(card);
  });
  return dealt;
}

// Looks only at counts, not at the cards, so it can run on a board whose lists cannot yet be
// walked. It returns the first breach, or an empty text when all counts fit.
std::string check_board_bounds(const DuelRecords& rec) {
  for (int p = 0; p < 2; ++p) {
    const PlayerBlock& pb = rec.player(p);
    const struct {
      const char* where;
      std::size_t count, capacity;
    } lists[] = {{"hand", pb.hand_count, pb.hand.size()},
                 {"deck", pb.deck_count, pb.deck.size()},
                 {"extra deck", pb.extra_deck_count, pb.extra_deck.size()},
                 {"graveyard", pb.graveyard_count, pb.graveyard.size()},
                 {"removed pile", pb.removed_count, pb.removed.size()}};
    for (const auto& list : lists)
      if (list.count > list.capacity) return "count past its list: " + describe(list.where, p);
    for (int zone = 0; zone <= kFieldZone; ++zone)
      if (pb.zones[static_cast<std::size_t>(zone)].link_count > kZoneLinkCapacity)
        return "zone links past 32: " + describe("zone", p, zone);
  }
  if (rec.events.count > rec.events.events.size()) return "events past the queue";
  return {};
}

// Holds the board to one rule: each dealt handle is in exactly one place and still names the same
// card.
std::string check_board(const DuelRecords& rec, const DealtCards& dealt) {
  if (std::string broken = check_board_bounds(rec); !broken.empty()) return broken;
  int seen[256] = {};
  std::string broken;
  each_place(rec, [&](CardWord card, const char* where, int player, int index) {
    // Keeps the first breach found, since the walk itself cannot be stopped early.
    if (!broken.empty()) return;
    if (card == 0) {
      broken = "an empty entry inside the count: " + describe(where, player, index);
      return;
    }
    const CardHandle handle = card_word_handle(card);
    // A handle that was not dealt may appear with any card, but still only once.
    if (++seen[handle] > 1) broken = "a card twice: " + describe(where, player, index);
    else if (dealt.index[handle] != 0 && dealt.index[handle] != card_word_index(card))
      broken = "a card changed: " + describe(where, player, index);
  });
  // Whatever was dealt and not met in the walk has been lost. The handle's lowest bit is the
  // player and the rest its number, so handle 7 reads "handle of player 1 at 3".
  for (int handle = 0; handle < 256 && broken.empty(); ++handle) {
    if (dealt.index[handle] != 0 && seen[handle] == 0)
      broken = "a card in no place: " + describe("handle", handle & 1, handle >> 1);
  }
  return broken;
}

namespace {

// Whether chain building runs a link's cost or target machine (the steps
// that wait for their answer).
bool link_at_cost_or_target_step(const ChainState& c) {
  constexpr int kCostRun = 3;
  constexpr int kTargetRun = 5;
  // The step number is looked at only while a chain is being built.
  if (!(c.build_step & chain_build::kBuilding)) return false;
  const int step = (c.build_step & chain_build::kStepMask) >> chain_build::kStepShift;
  return step == kCostRun || step == kTargetRun;
}

}  // namespace

// Any failure ends the loop, yet the report is still filled in from the state reached, so a failed
// duel keeps its log and digest for study.
DuelReport run_duel(const SimOptions& options) {
  // Declared before the duel because the duel's shell and rules keep a pointer to it; it is
  // therefore destroyed after them.
  std::optional<OutcomeWatch> outcomes;
  if (options.on_outcome)
    outcomes.emplace(options.on_outcome, [](const DuelRecords& rec) { return board_digest(rec, Decision::Left); });
  SimDuel sim(options, pointer_player(options) >= 0 ? SETUP_SINGLE : SETUP_TWO_CPU, outcomes ? &*outcomes : nullptr);
  sim.start(options.seed);
  DuelReport report;
  report.seed = options.seed;
  const DealtCards dealt = dealt_cards(sim.duel.rec);
  std::size_t checked = 0;
  int request_ticks = 0;
  int link_step_ticks = 0;
  bool over = false;
  int links_on_chain = 0;
  // Notes how many events had been played at that moment, which places the failure in the log.
  auto fail = [&](std::string what) {
    report.failure = std::move(what);
    report.failed_event = sim.played();
  };
  for (int tick = 0; tick < options.max_ticks && !over; ++tick) {
    over = sim.frame() != 0;
    // Tested before anything else in the tick, so the faulty move is reported rather than what
    // follows from it.
    if (!sim.move_fault().empty()) {
      fail(sim.move_fault());
      break;
    }
    const int links = sim.duel.rec.chain.link_count;
    // Only growth counts: a chain going 0, 2, 1, 3 adds 2 and then 2 again, 4 links in all.
    if (links > links_on_chain) report.counts.chain_links += static_cast<std::size_t>(links - links_on_chain);
    links_on_chain = links;
    const std::size_t played = sim.played();
    if (outcomes) outcomes->reached(sim.duel, played);
    if (outcomes && sim.waiting() == 0) outcomes->settled(sim.duel);
    // Counts ticks in a row with a request pending, and one tick without any starts it over. With
    // a limit of 5 the sixth such tick fails.
    request_ticks = (sim.duel.rec.state.request.state & request_state::kPending) ? request_ticks + 1 : 0;
    if (request_ticks > options.max_request_ticks) {
      fail("a request left without an answer");
      break;
    }
    // Works like the request counter: a link that stays at these steps for too many ticks in a row
    // is stuck, even if no request is pending.
    link_step_ticks = link_at_cost_or_target_step(sim.duel.rec.chain) ? link_step_ticks + 1 : 0;
    if (link_step_ticks > options.max_link_step_ticks) {
      fail("a chain link waited at its cost or target step");
      break;
    }
    // The board checks and digests below run only after a tick that played events; the waiting
    // limits above must come first, as a stuck duel plays none.
    if (played == checked) continue;
    // One tick may play several events. The hook then gets them in log order, but sees the duel as
    // it stands after all of them.
    if (options.on_event)
      for (std::size_t i = checked; i < played; ++i) options.on_event(sim.duel, sim.shell.log[i]);
    checked = played;
    if (options.check_invariants) {
      if (std::string broken = check_board(sim.duel.rec, dealt); !broken.empty()) {
        fail(std::move(broken));
        break;
      }
    }
    // A digest is kept only when nothing is queued or playing. It is stored with the number of
    // events played, by which check_replay finds the same point again.
    if (options.keep_digests && sim.waiting() == 0) report.settled.push_back({played, board_digest(sim.duel.rec, Decision::Left)});
  }
  const DuelRecords& rec = sim.duel.rec;
  // Each of these tests asks for an empty failure first, so the earliest cause is the one
  // reported.
  if (report.failure.empty() && !over) fail("no end within " + std::to_string(options.max_ticks) + " ticks");
  if (report.failure.empty() && duel_get_fault(sim.duel).kind != EngineFault::None) fail(fault_text(sim.duel));
  if (report.failure.empty() && (rec.state.request.state & request_state::kPending)) fail("a request left without an answer at the end");
  report.result = sim.result();
  report_the_end(report, sim.duel, sim.played(), sim.shell.log, dealt);
  return report;
}

// Returns an empty text when the replay matches. Otherwise the text names the difference, and at
// holds the number of events the replay had played.
std::string check_replay(const SimOptions& live_options, const DuelReport& live, std::size_t& at) {
  SimOptions options = live_options;
  // The replay would otherwise count the same effects a second time.
  options.coverage = nullptr;
  SimDuel sim(options, SETUP_REPLAY_FILE);
  // The log must be in the shell before the start, as the replay takes its events from there.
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
      // Digests compare only where both duels stood at the same event count. With points at 5 and
      // 8, a replay that jumps from 4 to 6 skips the first and compares nothing until 8.
      if (next != live.settled.end() && next->events == played &&
          board_digest(sim.duel.rec, Decision::Left) != next->digest)
        return "the replay's board differs";
    }
    if (over) break;
  }
  at = checked;
  // The fault is tested first, because a replay cut short by it would also fail the tests below
  // with a less telling text.
  if (duel_get_fault(sim.duel).kind != EngineFault::None) return "in the replay, " + fault_text(sim.duel);
  if (checked != live.log.size()) return "the replay played " + std::to_string(checked) + " of " +
                                         std::to_string(live.log.size()) + " events";
  // This digest includes the special-win flags that the settled points leave out.
  if (board_digest(sim.duel.rec) != live.digest) return "the replay's final board differs";
  if (sim.result() != live.result) return "the replay's result differs";
  return {};
}

namespace {

// The peer of a LAN duel as a list of messages: one answers each message
// the engine sent, and while the engine sends nothing (it waits for the
// peer's turn) one arrives every few receives.
class ScriptedLan final : public LanPort {
 public:
  explicit ScriptedLan(const std::vector<std::vector<std::uint8_t>>& messages) : messages_(messages) {}
  bool send(std::span<const u8>) override {
    // What the engine sends is not looked at; only the number of messages matters for the timing
    // in receive.
    ++sent_;
    return true;
  }
  std::size_t receive(std::span<u8> destination) override {
    constexpr int kQuietReceives = 8;
    // Message n is due at once when more than n were sent. Otherwise seven receives come back
    // empty and the eighth delivers it. The quiet count rises only while no answer is owed,
    // because the && stops early.
    if (next_ >= messages_.size() || (sent_ <= next_ && ++quiet_ < kQuietReceives)) return 0;
    quiet_ = 0;
    const std::vector<std::uint8_t>& message = messages_[next_++];
    std::copy_n(message.begin(), std::min(message.size(), destination.size()), destination.begin());
    return message.size();
  }
  bool is_host() const override { return true; }
  bool both_players_present() const override { return true; }
  void close() override {}

 private:
  // A reference, so the caller's list must outlive the port.
  const std::vector<std::vector<std::uint8_t>>& messages_;
  std::size_t next_ = 0;
  std::size_t sent_ = 0;
  int quiet_ = 0;
};

// Plays ticks until the duel ends, faults or runs out of ticks, checking the
// board's bounds whenever an event was played.
std::string play_checked(SimDuel& sim, int max_ticks) {
  std::size_t checked = 0;
  for (int tick = 0; tick < max_ticks; ++tick) {
    const bool over = sim.frame() != 0;
    if (const std::size_t played = sim.played(); played != checked) {
      checked = played;
      if (std::string broken = check_board_bounds(sim.duel.rec); !broken.empty()) return broken;
    }
    // A fault or the tick limit also ends the run with an empty text, so a caller who cares must
    // ask the duel for its fault.
    if (over || duel_get_fault(sim.duel).kind != EngineFault::None) break;
  }
  return {};
}

}  // namespace

std::string play_replay_log(const ReplayStart& start, const std::vector<DuelEvent>& log, int max_ticks,
                            std::uint64_t* digest) {
  SimOptions options;
  options.seed = start.seed;
  options.decks[0] = start.decks[0];
  options.decks[1] = start.decks[1];
  SimDuel sim(options, SETUP_REPLAY_FILE);
  // A replay uses the headless screen, so the version is set there, before the start.
  sim.headless.version = start.version;
  sim.shell.replay = log;
  // Calls duel_start directly, because the log brings its own local and first player, which
  // SimDuel::start would derive from the options and the seed.
  duel_start(sim.duel, start.local_player, start.first_player, start.seed);
  std::string broken = play_checked(sim, max_ticks);
  // Written even when the bounds were broken, and then describes the board at that point.
  if (digest != nullptr) *digest = board_digest(sim.duel.rec);
  return broken;
}

std::string play_lan_messages(const SimOptions& options, const std::vector<std::vector<std::uint8_t>>& messages,
                              int max_ticks) {
  SimDuel sim(options, SETUP_LAN);
  ScriptedLan lan(messages);
  // Attached before the start, so the peer is there from the first frame.
  sim.duel.io.lan = &lan;
  duel_start(sim.duel, 0, 0, options.seed);
  return play_checked(sim, max_ticks);
}

// The digest is padded to 16 hex digits, so that lines of two runs can be compared as text.
std::string report_line(const DuelReport& report) {
  char line[200];
  std::snprintf(line, sizeof line, "seed=%u result=%s reason=%s turns=%d events=%zu digest=%016llx activations=%zu/%zu",
                report.seed, result_name(report.result), report.reason.c_str(), report.turns, report.events,
                static_cast<unsigned long long>(report.digest), report.counts.side_activations[0],
                report.counts.side_activations[1]);
  return line;
}

namespace {
// Holds each text that end_reason can return, and the place here is the slot in by_reason. A new
// reason has to be added to both.
constexpr const char* kReasons[] = {"life-points", "deck-out", "five-pieces", "letters", "no-progress", "surrender", "none"};
}

void RunSummary::add(const DuelReport& report) {
  ++duels;
  counts.activations += report.counts.activations;
  counts.chain_links += report.counts.chain_links;
  counts.special_summons += report.counts.special_summons;
  counts.fusions += report.counts.fusions;
  counts.rituals += report.counts.rituals;
  for (std::size_t side = 0; side < 2; ++side) counts.side_activations[side] += report.counts.side_activations[side];
  // An undecided duel raises none of these three, so draws and wins may add up to less than duels.
  if (report.result == DUEL_RESULT_DRAW) ++draws;
  if (report.result == DUEL_RESULT_WIN) ++wins[0];
  if (report.result == DUEL_RESULT_LOSS) ++wins[1];
  for (std::size_t i = 0; i < std::size(kReasons); ++i)
    if (report.reason == kReasons[i]) ++by_reason[i];
}

std::string summary_line(const RunSummary& summary) {
  std::string line = "duels=" + std::to_string(summary.duels) +
                     " activations=" + std::to_string(summary.counts.activations) +
                     " chain-links=" + std::to_string(summary.counts.chain_links) +
                     " special-summons=" + std::to_string(summary.counts.special_summons) +
                     " fusions=" + std::to_string(summary.counts.fusions) +
                     " rituals=" + std::to_string(summary.counts.rituals) + " ends:";
  for (std::size_t i = 0; i < std::size(kReasons); ++i)
    line += std::string(" ") + kReasons[i] + "=" + std::to_string(summary.by_reason[i]);
  line += " draws=" + std::to_string(summary.draws);
  line += " wins: p0=" + std::to_string(summary.wins[0]) + " p1=" + std::to_string(summary.wins[1]);
  line += " activations: p0=" + std::to_string(summary.counts.side_activations[0]) +
          " p1=" + std::to_string(summary.counts.side_activations[1]);
  return line;
}

}  // namespace duel_sim

namespace duel_sim {

namespace {

// A dash means the record has no such slot, while 0 means the slot exists but was not counted.
std::string slot_count(bool has_slot, std::size_t count) { return has_slot ? std::to_string(count) : "-"; }

}  // namespace

std::vector<CardNumber> unresolved_records(const SlotCoverage& coverage) {
  std::vector<CardNumber> never;
  for (const effects::CardRuleRecord& record : effects::card_rule_table().records()) {
    const CardNumber number = record.card_id;
    const auto it = coverage.cards.find(number);
    // An entry may exist with no resolutions, made by a condition, cost or target alone, so
    // finding the card is not enough.
    if (record.resolve && (it == coverage.cards.end() || it->second.resolutions == 0)) never.push_back(number);
  }
  return never;
}

std::string coverage_report(const SlotCoverage& coverage) {
  std::string text;
  std::size_t with_resolve = 0;
  for (const effects::CardRuleRecord& record : effects::card_rule_table().records()) {
    const CardNumber number = record.card_id;
    const auto it = coverage.cards.find(number);
    const SlotCounts counts = it == coverage.cards.end() ? SlotCounts{} : it->second;
    // Adds 1 for a record with a resolve slot and 0 otherwise.
    with_resolve += record.resolve != nullptr;
    text += "card=" + std::to_string(card_number_value(number)) + " condition=" + slot_count(record.condition, counts.conditions) +
            " cost=" + slot_count(record.cost, counts.costs) +
            " target=" + slot_count(record.select_target, counts.targets) +
            " resolve=" + slot_count(record.resolve, counts.resolutions) + "\n";
  }
  const std::vector<CardNumber> never = unresolved_records(coverage);
  // The difference cannot fall below zero, since unresolved_records lists only records with a
  // resolve slot from the same table.
  text += "resolved: " + std::to_string(with_resolve - never.size()) + " of " + std::to_string(with_resolve) +
          " records with a resolve slot; never:";
  for (CardNumber number : never) text += " " + std::to_string(card_number_value(number));
  text += "\n";
  return text;
}

}  // namespace duel_sim
