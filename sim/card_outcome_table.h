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
#include <cstdint>
#include <span>
#include <string>

#include "sim/card_outcomes.h"

namespace duel_sim {

// What a text counts for an amount per card. "His" is the player whose life
// points change; the counts are taken as the effect began, but for
// kFieldFaceUpEffectMonsters, counted once it ended (the text turns monsters
// face up first). kUnseen: a count the board does not show (discards a card
// counted), so the amount is any whole number of cards.
enum class Counted : std::uint8_t {
  kNothing,
  kHisMonsters,
  kHisSpellZoneCards,  // his spell and trap zones and field zone
  kHisHand,
  kHisRemovedMonsters,
  kFieldMonsters,  // both players' monsters
  kFieldFaceUpEffectMonsters,
  kCopiesInForce,     // copies of the card in force on the field
  kOwnGraveCopies,    // copies of the card in the graveyard of the effect's player
  kUnseen,
};

// One player's life-point change as the text names it: none, a fixed
// amount (above 0 a gain), any gain, loss or change (an amount the board
// sets), or an amount for each card counted, after a fixed first amount.
struct LifePoints {
  int amount = 0;
  bool any = false;
  int per_card = 0;
  Counted counted = Counted::kNothing;
  constexpr bool named() const { return amount != 0 || any || per_card != 0; }
};
constexpr LifePoints gain(int amount) { return {amount}; }
constexpr LifePoints loss(int amount) { return {-amount}; }
constexpr LifePoints gain_per(int amount, Counted counted, int first = 0) { return {first, false, amount, counted}; }
constexpr LifePoints loss_per(int amount, Counted counted, int first = 0) { return {-first, false, -amount, counted}; }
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
// of the row's moves that names it. "own" and "foe" name the card's owner:
// where a text names a card in the player's hand or on his field, whoever
// owns it (a card taken from the opponent), its row says "*:hand" and lets
// it go to either player's pile ("*:hand>*grave").
inline constexpr std::size_t kMostMoves = 8;
struct OutcomeRule {
  engine::u16 number;
  LifeChange life;
  std::array<const char*, kMostMoves> moves{};
};
std::span<const OutcomeRule> outcome_rules();
const OutcomeRule* outcome_rule(engine::u16 number);

// What in the outcome says something else than the text, empty when nothing
// does: a life-point change of another amount or side (a loss cut short by
// life points at 0 excepted; an amount per card of another amount than the
// text's for the cards it counts), a card moved that the text does not name
// (another card's side, place or position), more cards moved than it names.
// An outcome a card that turns it turned (CardOutcome::turned) is read from
// the other player's side. `rule` is null for a card
// without a row: any change is then a fault. The changes no card names are
// not the card's: the card itself (by its handle, not another copy of it)
// leaving the field or the hand for the graveyard, the other cards of its
// chain leaving for it once the chain resolved, a card following to the
// graveyard a card it was linked with on the field (an equip card its
// monster, though the monster came back to the same zone; a monster the
// card that holds it; an equip card left without its monster), and the
// cards that fall with a field, permit or letter card that left, and the
// moves another card makes by its own rule in the effect's step. The life
// points of another card's effect shown inside a resolution (a toll) are
// that card's own outcome (OutcomeWatch).
std::string outcome_fault(const OutcomeRule* rule, const CardOutcome& outcome);
// Whether the outcome shows what the text names: one of its moves, or its
// life-point change.
bool outcome_shows(const OutcomeRule& rule, const CardOutcome& outcome);

}  // namespace duel_sim
