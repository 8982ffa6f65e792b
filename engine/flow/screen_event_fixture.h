// A board of real cards on which one event is played as the engine's tick
// would play it: one handler call per tick, and the ticks of a card-move
// request in between. The screen records what it is asked to present and
// can be made busy for a number of ticks.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/flow/card_requests.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/headless.h"
#include "engine/state/board_fixture.h"

namespace engine::testing {

class RecordingScreen : public HeadlessScreen {
 public:
  std::vector<Presentation> shown;  // texts are not kept
  std::vector<std::pair<int, int>> tributes;
  std::map<LocationWord, int> sprites;  // the card index each place's sprite shows
  int effect_ticks = 0;                 // ticks the running effects stay busy
  int sprite_ticks = 0;                 // ticks the card sprites stay busy
  int moves = 0, removed = 0, swaps = 0;
  bool chain_marker_accepts = true;

  void present(const Presentation& what) override {
    Presentation kept = what;
    kept.text = {};
    shown.push_back(kept);
  }
  int count(Show kind) const {
    int n = 0;
    for (const Presentation& p : shown) n += p.kind == kind;
    return n;
  }
  const Presentation* last(Show kind) const {
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
      if (it->kind == kind) return &*it;
    return nullptr;
  }

  bool any_duel_effect_alive() const override { return effect_ticks > 0; }
  bool sprites_busy() const override { return sprite_ticks > 0; }
  bool card_sprites_busy() const override { return sprite_ticks > 0; }
  int sprite_card(LocationWord at) const override {
    const auto it = sprites.find(static_cast<LocationWord>(at & 0x3FFF));
    return it == sprites.end() ? -1 : it->second;
  }
  void move_sprite(LocationWord, LocationWord, bool) override { ++moves; }
  void remove_sprite(LocationWord) override { ++removed; }
  void swap_sprites(LocationWord, LocationWord) override { ++swaps; }
  bool chain_marker_add(int, int, int) override { return chain_marker_accepts; }
  void start_tribute_effect(int player, int zone) override { tributes.emplace_back(player, zone); }

  // One engine tick passes for the presentations.
  void tick() {
    if (effect_ticks > 0) --effect_ticks;
    if (sprite_ticks > 0) --sprite_ticks;
  }
};

struct Played {
  int calls = 0;  // handler calls
  int ticks = 0;  // engine ticks, card-move requests included
};

class ScreenEventTest : public BoardTest {
 protected:
  ScreenEventTest() {
    duel.io = DuelServices{&real_cards(), &screen, &shell, &rules, nullptr, &screen, nullptr};
  }

  // The same with a card number in the first parameter.
  Played play(u16 code, int player, CardNumber p1, u16 p2 = 0, u16 p3 = 0) {
    return play(code, player, card_number_value(p1), p2, p3);
  }
  Played play(u16 code, int player, u16 p1 = 0, u16 p2 = 0, u16 p3 = 0) {
    duel.rec.events.current = DuelEvent{event_code_word(code, player), p1, p2, p3};
    duel.rec.events.play_step = play_step::kRunning;
    Played run;
    while (run.ticks < 2000) {
      ++run.ticks;
      screen.tick();
      if (duel_run_move_request(duel)) continue;
      ++run.calls;
      evt_dispatch(duel);
      if (card_request_pending(duel) && card_request_step(duel) == 0) requests.push_back(duel.rec.screen_link);
      if (!play_step_running(duel) && !card_request_pending(duel)) return run;
    }
    ADD_FAILURE() << "event " << code << " did not finish";
    return run;
  }

  const PlayerBlock& pb(int p) const { return duel.rec.player(p); }
  const ZoneRecord& zone(int p, int z) const { return zone_record(duel, p, z); }

  RecordingScreen screen;
  MemoryShell shell;
  NoRules rules;
  std::vector<ScreenLink> requests;  // every card-move request posted
};

}  // namespace engine::testing
