// Board operations on a board of real cards: the operation is called, its
// posted events and queued effects are read, and the events are pumped to
// idle with headless neighbours (the screen's codes finish at once).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/board_words.h"
#include "engine/actions/triggers.h"
#include "engine/cards/card_names.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/headless.h"
#include "engine/state/board_fixture.h"

namespace engine::testing {

// Real cards the tests use.
namespace cards {
inline constexpr CardNumber kGolem = card::kNormalSorcerer650;     // vanilla monster, ATK 650
inline constexpr CardNumber kSentinel = card::kNormalPyre1350;     // vanilla monster, ATK 1350
inline constexpr CardNumber kEquip = card::kEquipUmbral400;        // equip spell whose target rule is asked again
inline constexpr CardNumber kField = card::kFieldFiendUpWyrmDown;  // field spell
inline constexpr CardNumber kFusion = card::kAbsorbsFoeMonster;
inline constexpr CardNumber kProtected = card::kSanctumUnattackable;  // protected from spells while the field card is 333
}  // namespace cards

struct QueuedEffect {
  PackedTriggerWord word;
  CardHandle handle;
  u32 data;
  friend bool operator==(const QueuedEffect&, const QueuedEffect&) = default;
};

struct WatcherCall {
  const char* name;
  int player;
  int count;
  friend bool operator==(const WatcherCall& a, const WatcherCall& b) {
    return std::string_view(a.name) == b.name && a.player == b.player && a.count == b.count;
  }
};

inline void PrintTo(const WatcherCall& c, std::ostream* os) { *os << c.name << "(" << c.player << ", " << c.count << ")"; }

// Rules that know no card but record what the operations tell them.
class RecordingRules : public NoRules {
 public:
  std::vector<WatcherCall> calls;
  int equip_ok = 1;
  int chain_trigger_ok = 1;

  int can_chain_trigger(Duel&, u32, int, int) override { return chain_trigger_ok; }
  int equip_target_ok(Duel&, const ChainLink&, ZoneRef) override { return equip_ok; }
  int refresh_negations(Duel&) override {
    calls.push_back({"refresh", 0, 0});
    return 0;
  }
  void count_sent_to_grave(Duel&, int owner, int count) override { calls.push_back({"sent", owner, count}); }
  void count_discards(Duel&, int player, int count) override { calls.push_back({"discards", player, count}); }
  void on_discard(Duel&, int player) override { calls.push_back({"on_discard", player, 0}); }
  void count_draws(Duel&, int player) override { calls.push_back({"draws", player, 0}); }
  void count_lp_gains(Duel&, int player) override { calls.push_back({"lp_gains", player, 0}); }
  void hand_activation_toll(Duel&, int player) override { calls.push_back({"toll", player, 0}); }
};

inline std::vector<QueuedEffect>& queued_effects() {
  static std::vector<QueuedEffect> effects;
  return effects;
}
inline int record_queued(Duel&, u32 word, CardHandle handle, u32 data) {
  queued_effects().push_back({word, handle, data});
  return 1;
}
inline const FlowSteps& recording_steps() {
  static const FlowSteps steps = [] {
    FlowSteps s;
    s.chain_add_triggered = record_queued;
    return s;
  }();
  return steps;
}

struct Trigger {
  int code;
  u32 data;
  friend bool operator==(const Trigger&, const Trigger&) = default;
};

// The triggers of the chain's list: the last posted, or all of an open batch.
inline std::vector<Trigger> listed_triggers(const Duel& duel) {
  std::vector<Trigger> out;
  const TriggerList& list = duel.rec.triggers;
  for (int i = 0; i < trigger_list_count(list); ++i) out.push_back({list.types[i], list.data[i]});
  return out;
}
// The events of one code in a log.
inline std::vector<DuelEvent> events_of(const std::vector<DuelEvent>& log, u16 code) {
  std::vector<DuelEvent> out;
  for (const DuelEvent& e : log)
    if (event_code(e) == code) out.push_back(e);
  return out;
}
// Plays every posted event.
inline void pump_events(Duel& duel) {
  for (int tick = 0; tick < 5000; ++tick) {
    const int busy = evt_pump(duel);
    duel_run_move_request(duel);
    if (!busy && duel.rec.events.count == 0) return;
  }
  ADD_FAILURE() << "the events did not run out";
}

class ActionsTest : public BoardTest {
 protected:
  ActionsTest() {
    queued_effects().clear();
    duel.io = DuelServices{&real_cards(), &screen, &shell, &rules, nullptr, &hints, &recording_steps()};
  }

  // Opens a trigger batch so that every trigger the operation posts is kept.
  void collect_triggers() { chain_begin_trigger_batch(duel); }
  std::vector<Trigger> triggers() const { return listed_triggers(duel); }

  const std::vector<DuelEvent>& posted() const { return shell.log; }
  // The posted events of one code.
  std::vector<DuelEvent> posted(u16 code) const { return events_of(shell.log, code); }
  std::vector<u16> posted_codes() const {
    std::vector<u16> out;
    for (const DuelEvent& e : shell.log) out.push_back(event_code(e));
    return out;
  }
  static DuelEvent ev(u16 code, int player, u16 p1, u16 p2 = 0, u16 p3 = 0) {
    return DuelEvent{event_code_word(code, player), p1, p2, p3};
  }
  // The same with a card number in the first parameter.
  static DuelEvent ev(u16 code, int player, CardNumber p1, u16 p2 = 0, u16 p3 = 0) {
    return ev(code, player, card_number_value(p1), p2, p3);
  }

  void pump() { pump_events(duel); }

  // The card numbers of a list (hand, deck, extra deck, graveyard, removed
  // pile) in list order.
  std::vector<CardNumber> pile(int player, int location) const {
    std::vector<CardNumber> out;
    for (int i = 0; i < loc_count(duel, player, location); ++i) out.push_back(number_at(player, location, i));
    return out;
  }
  // The card number in a zone; 0 when empty.
  CardNumber zone_number(int player, int zone) const { return number_at(player, zone, 0); }

  CardHandle handle_at(int player, int zone) const { return card_word_handle(zone_record(duel, player, zone).card); }
  u16 index_at(int player, int zone) const { return card_word_index(zone_record(duel, player, zone).card); }

  HeadlessScreen screen;
  MemoryShell shell;
  RecordingRules rules;
};

}  // namespace engine::testing
