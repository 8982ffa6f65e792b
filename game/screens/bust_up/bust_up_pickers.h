// The opponent's reactions to a CPU duel: for each kind of board event a
// picker decides whether the computer's character answers, with which
// reaction portrait and which voice lines. The pickers only choose; the
// hooks of the duel screen show what they chose (bust_up_hooks.h).
//
// Reaction numbers name the layouts "bust_up/reactionNN.txt" (0 is a voice
// without a portrait); voices are sound requests of the character's voice
// bank (0x1xxxxxxx effects, 0x2xxxxxxx streams).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/cards/card_number.h"

class Mt19937;

namespace bust_up {

enum class Act : int {
  kNothing = 0,
  kShowReaction,    // ShowReaction(reaction, voice): reaction 0 speaks only
  kPlayEffect,      // the voice is played directly, without a task
  kSummonPortrait,  // the summon portrait of `variant` (0 or 1)
  kBigReaction,     // stream 0x2000000c, then a modal portrait with two voices
};

struct Choice {
  Act act = Act::kNothing;
  int reaction = 0;
  std::uint32_t voice = 0;
  std::uint32_t secondVoice = 0;
  int variant = 0;
  friend bool operator==(const Choice&, const Choice&) = default;
};

constexpr Choice Nothing() { return {}; }
constexpr Choice Reaction(int reaction, std::uint32_t voice) { return {Act::kShowReaction, reaction, voice, 0, 0}; }
constexpr Choice Effect(std::uint32_t voice) { return {Act::kPlayEffect, 0, voice, 0, 0}; }

// What the pickers read of the duel.
struct DuelFacts {
  int setupMode = 0;        // the duel setup's mode (tutorial and LAN duels show nothing)
  int localSide = 0;        // the local player's side; the other side speaks
  std::uint16_t turnWord = 0;
  std::uint16_t turnCount = 0;
  std::int32_t lifePoints[2] = {0, 0};
};

// What the pickers read of a card (by its number).
struct CardFacts {
  int type = 0;
  int subtype = 0;
  int atk = 0;
  int level = 0;
};
using CardFactsOf = std::function<CardFacts(engine::CardNumber cardNumber)>;
// The card database's printed facts.
CardFacts PrintedCardFacts(engine::CardNumber cardNumber);

inline constexpr std::uint32_t kVoice = 0x10000000;
inline constexpr std::uint32_t kBigReactionStream = 0x2000000c;
inline constexpr std::uint32_t kSummonStream = 0x2000000b;

// Every picker: `player` is the side the event belongs to.
struct Pickers {
  DuelFacts duel;
  CardFactsOf card = PrintedCardFacts;
  Mt19937* random = nullptr;  // null: the screens' g_Random

  Choice OnSpellTrapPlayed(int player, engine::CardNumber cardNumber) const;
  Choice OnCardRevealed(int player, engine::CardNumber cardNumber) const;
  Choice CardReaction(int player, engine::CardNumber cardNumber, int reactionType) const;
  Choice OnSpellSet(int player) const;
  Choice Reaction04(int player, engine::CardNumber cardNumber, bool flag) const;
  Choice OnCardDestroyed(int player, engine::CardNumber cardNumber) const;
  Choice OnLifePointChange(int player, int change) const;
  Choice Reaction02(int player) const;
  Choice OnFusion(int player) const;
  Choice FusionVoice(int player, int value) const;
  Choice OnPositionChange(int player) const;
  Choice OnCardFlip(int player, bool faceUp) const;
  Choice OnTurnCleanup(int player) const;
  Choice OnOrmathWin(int player) const;

 private:
  bool Silent() const;
  bool IsOpponent(int player) const { return (player & 1) != (duel.localSide & 1); }
  std::uint32_t Draw() const;
};

// The turn the opponent's set spell was last remarked on: -8 at start-up,
// kept from one duel to the next.
std::int32_t& LastSpellSetTurn();

}  // namespace bust_up
