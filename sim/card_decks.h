// Decks built around one card of the card rule table, for the runs that ask
// whether each card ever acts: the card's copies, the partners its rules
// name, and vanilla monsters a CPU can summon and tribute.
#pragma once

#include <cstdint>
#include <span>

#include "engine/state/card_lookup.h"
#include "engine/state/duel_records.h"
#include "sim/duel_sim.h"

namespace duel_sim {

// The partners of a card: the fusion materials of a fusion monster and a
// fusion spell to make it, the recipes a fusion spell needs, a ritual's
// monster or spell, the monsters an equip card asks for, and the cards a
// card's own rule names (the monster a summon-only monster tributes, the
// card an effect brings out of the deck, ...). Numbers, the card itself
// left out.
std::vector<engine::CardNumber> card_partners(const engine::CardLookup& cards, engine::CardNumber number);

// 40 main cards and the extra deck: the card's copies, its partners' copies,
// then vanilla monsters of levels 1-6 up to 40. Within the deck rules.
engine::DeckSlot deck_around(const engine::CardLookup& cards, engine::CardNumber number);

// The rules of a card that show on the board rather than in an activation, an
// effect or a resolution of its own, watched over the events of a duel as they
// are played (SimOptions::on_event): its summon by its own rule (a summon-only
// monster, card::kGraveSummonOffer), the rules that work inside the battle
// (card::kAttacksTwice attacks twice in a turn, card::kPiercer's attack
// pierces a defence, card::kStrongFoeSurvivor survives a battle it would lose
// against 1900 ATK or more, card::kSanctumUnattackable lets a direct attack
// past it under the field card card::kFieldFiendUpWyrmDown),
// card::kSanctumSpellProof stands through a spell that destroys other monsters
// under that field card, card::kTributeUpkeepSpell kept by a tribute or
// destroyed in its controller's standby phase, and the letters
// card::kFourLettersWin places face up.
class RuleWatch {
 public:
  explicit RuleWatch(engine::CardNumber number) : number_(number) {}
  void operator()(const engine::Duel& duel, const engine::DuelEvent& event);
  bool shown() const { return sides_ != 0; }
  // Whether a rule of the player's own copy showed.
  bool shown_by(int player) const { return (sides_ >> (player & 1)) & 1; }

 private:
  void show(int player) { sides_ |= static_cast<unsigned>(1u << (player & 1)); }
  void watch_battle(const engine::Duel& duel);
  void watch_upkeep(const engine::Duel& duel, engine::u16 code, int player, engine::u16 zone);
  void watch_spell_resolution(const engine::Duel& duel);

  engine::CardNumber number_;
  unsigned sides_ = 0;  // bit p: player p's copy showed
  // The attacks of a turn by the watched card: the turn and the card's handle.
  int attack_turn_ = -1;
  int attack_handle_ = -1;
  // A spell link resolving while the watched card stood protected: the chain
  // length then, the card's side and handle, and the other monsters on the
  // field.
  int spell_links_ = 0;
  int spell_watch_side_ = 0;
  int spell_watch_handle_ = -1;
  int others_before_ = 0;
  // The spell zones of the turn player holding the watched card face up, in
  // his standby phase (the upkeep of card::kTributeUpkeepSpell).
  unsigned upkeep_zones_ = 0;
};

// The duels on a deck built around a card take these pairs of sides in turn
// (player 0 holds the deck); in the even ones player 1 holds the same deck,
// so that the card meets its own kind (attacks into it, its spells and traps
// to answer), in the odd ones a deck drawn at random.
inline constexpr Side kCardDeckSides[][2] = {
    {Side::Random, Side::Random}, {Side::Pointer, Side::Random}, {Side::Cpu, Side::Cpu},
    {Side::Random, Side::Cpu},    {Side::Pointer, Side::Cpu},    {Side::Cpu, Side::Random},
};
constexpr bool card_deck_mirrored(int duel) { return duel % 2 == 0; }

}  // namespace duel_sim
