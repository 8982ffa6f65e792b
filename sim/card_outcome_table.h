// What the text of each card says its effect does on the board, checked
// against what its effects do in duels (CardOutcome): the life points it
// changes and the move its text names. The table holds every card of the
// card rule table whose text names a place, a side, an amount or a position
// and whose effect shows it on the board (a look, a stat change or a rule in
// force shows nothing there; their cards act through CardsAct alone).
#pragma once

#include <span>
#include <string>

#include "sim/card_outcomes.h"

namespace duel_sim {

// The life points the effect changes, for the player whose effect it is and
// for his opponent; both 0 when the text names no fixed amount. With
// `either_player` the change goes to one of the two, the other way round
// as well (a card that names the player).
struct LifeChange {
  int own = 0;
  int foe = 0;
  bool either_player = false;
  constexpr bool given() const { return own != 0 || foe != 0; }
};

// A card's text on the board. `move` is a move as move_name writes it, with
// "*" matching any letters ("own:deck*>monster-*-def": a card of the player
// from his deck to his monster zone, in defence position, face up or down).
struct OutcomeRule {
  engine::u16 number;
  LifeChange life;
  const char* move;
};
std::span<const OutcomeRule> outcome_rules();
const OutcomeRule* outcome_rule(engine::u16 number);

// What in the outcome says something else than the text, empty when
// nothing does: a life change of another amount or side (a loss cut short
// by life points at 0 excepted), or a card moved the way the rule names but
// to another variant of the same place (the top of the deck for its bottom,
// face up for face down, attack for defence).
std::string outcome_fault(const OutcomeRule& rule, const CardOutcome& outcome);
// Whether the outcome shows what the text names: its move, or its life change.
bool outcome_shows(const OutcomeRule& rule, const CardOutcome& outcome);

}  // namespace duel_sim
