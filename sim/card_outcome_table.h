// What the text of each card says its effect does on the board, checked
// against what its effects do in duels (CardOutcome): the life points it
// changes and the moves of cards it names. Every card whose rule moves a card
// or changes life points has a row, the rules the duel applies outside the
// chain included (a standby phase's gain, an upkeep's payment). A change no
// row names is a fault: a card moved by a card without a row, a move its row
// does not name (another side, another place), a life-point change of
// another amount or side. A look, a stat change or a rule in force shows
// nothing on the board; their cards act through CardsAct alone.
#pragma once

#include <array>
#include <span>
#include <string>

#include "sim/card_outcomes.h"

namespace duel_sim {

// One player's life-point change as the text names it: none, a fixed
// amount (above 0 a gain), or any gain, loss or change (an amount the board
// sets).
struct LifePoints {
  int amount = 0;
  bool any = false;
  constexpr bool named() const { return amount != 0 || any; }
};
constexpr LifePoints gain(int amount) { return {amount}; }
constexpr LifePoints loss(int amount) { return {-amount}; }
inline constexpr LifePoints kAnyGain{1, true};
inline constexpr LifePoints kAnyLoss{-1, true};
inline constexpr LifePoints kAnyChange{0, true};

// The life points the effect changes, for the player whose effect it is and
// for his opponent. With `either_player` the change goes to one of the two,
// the other way round as well (a card that names the player).
struct LifeChange {
  LifePoints own, foe;
  bool either_player = false;
  constexpr bool given() const { return own.named() || foe.named(); }
};

// A card's text on the board. Each move is a move as move_name writes it,
// with "*" matching any letters ("own:deck*>monster-*-def": a card of the
// player from his deck to his monster zone, in defence position, face up or
// down), led by the number of cards the text moves so where it names one
// ("2 own:deck*>hand": two cards at most). A move is counted for the first
// of the row's moves that names it.
inline constexpr std::size_t kMostMoves = 8;
struct OutcomeRule {
  engine::CardNumber number;
  LifeChange life;
  std::array<const char*, kMostMoves> moves{};
};
std::span<const OutcomeRule> outcome_rules();
const OutcomeRule* outcome_rule(engine::CardNumber number);

// What in the outcome says something else than the text, empty when nothing
// does: a life-point change of another amount or side (a loss cut short by
// life points at 0 excepted), a card moved that the text does not name
// (another card's side, place or position), more cards moved than it names.
// An outcome a card that turns it turned (CardOutcome::turned) is read from
// the other player's side. `rule` is null for a card
// without a row: any change is then a fault. The changes no card names are
// not the card's: the card itself leaving the field or the hand for the
// graveyard, the other cards of its chain leaving for it once the chain
// resolved, a card following to the graveyard a card it was linked with
// on the field (an equip card its monster, a monster the card that holds
// it, an equip card left without its monster), and the cards that fall with
// a field or permit card that left.
std::string outcome_fault(const OutcomeRule* rule, const CardOutcome& outcome);
// Whether the outcome shows what the text names: one of its moves, or its
// life-point change.
bool outcome_shows(const OutcomeRule& rule, const CardOutcome& outcome);

}  // namespace duel_sim
