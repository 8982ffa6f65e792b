// A headless duel between two test decks, with a handler table that records
// every event as it is played.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/cards/card_names.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/headless.h"
#include "engine/state/card_rules.h"
#include "engine/state/fake_card_lookup.h"

namespace engine::testing {

// Card numbers of the test decks: 40 vanilla monsters of their own (the
// numbers from kFirstVanilla on) and the special-win cards.
inline constexpr int kFirstVanilla = 300;
inline CardNumber vanilla_card(int n) { return test_card_number(static_cast<u16>(kFirstVanilla + n)); }

inline FakeCardLookup make_test_cards() {
  FakeCardLookup cards;
  for (int n = 0; n < 40; ++n) cards.add_card(vanilla_card(n));
  for (const CardNumber n : kPieceCards) cards.add_card(n);
  for (const CardNumber n :
       {card::kFourLettersWin, card::kFirstLetter, card::kSecondLetter, card::kThirdLetter, card::kLastLetter})
    cards.add_card(n, false);
  return cards;
}

// Every event that reaches a handler, in playing order.
inline std::vector<DuelEvent>& played_events() {
  static std::vector<DuelEvent> events;
  return events;
}

inline void record_and_finish(Duel& duel) {
  played_events().push_back(duel.rec.events.current);
  play_step_finish(duel);
}

inline const EventHandlerTable& recording_handlers() {
  static const EventHandlerTable table = [] {
    EventHandlerTable t;
    t.handler.fill(record_and_finish);
    t.handler[0] = nullptr;
    return t;
  }();
  return table;
}

// Both deck slots hold the 40 vanilla monsters.
inline void fill_test_decks(Duel& duel) {
  for (DeckSlot& deck : duel.rec.decks) {
    for (u16 i = 0; i < 40; ++i) deck.main[i] = duel.cards().number_to_index(vanilla_card(i));
    deck.main_count = 40;
  }
}

class DuelFixture : public ::testing::Test {
 protected:
  DuelFixture() : cards(make_test_cards()), headless(cards) {
    played_events().clear();
    duel().io.handlers = &recording_handlers();
    fill_test_decks(duel());
  }

  Duel& duel() { return headless.duel; }
  u16 index_of(CardNumber number) const { return cards.number_to_index(number); }

  // Runs frames until the duel reports its end; returns the frames run.
  int run_to_end(int limit = 1000) {
    for (int frame = 1; frame <= limit; ++frame)
      if (duel_frame(duel())) return frame;
    ADD_FAILURE() << "the duel did not end within " << limit << " frames";
    return limit;
  }

  FakeCardLookup cards;
  HeadlessDuel headless;
};

}  // namespace engine::testing
