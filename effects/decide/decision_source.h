// Decision sources: who answers for a side that no CPU player drives. The
// engine asks a side's questions through the CPU hooks of RulesPort;
// SourcedRules (sourced_rules.h) lists the options the rules allow for each
// question and hands the list's size to the side's source, which answers
// with an index. A source never sees the board, so it cannot pick anything
// illegal.
#pragma once

#include "effects/decide/splitmix.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace effects {

enum class Question : std::uint8_t {
  MainAction,        // the turn player's next act in a main phase
  ChainResponse,     // option 0: no response
  TriggerResponse,   // an answer to the collected triggers; option 0: none
  HandCard,          // a card of the own hand (discards)
  Monster,           // a monster of the own field (tributes)
  OpponentHandCard,  // a card of the opponent's hand
  Candidate,         // an entry of the choice list
  SummonPosition,    // 0 face-up attack, 1 defence
  Attacker,          // option 0: end the battle
  AttackTarget,      // option 0: give up the attack
};

class DecisionSource {
 public:
  virtual ~DecisionSource() = default;
  // One of `count` options (count >= 1), 0 .. count - 1.
  virtual int pick(Question question, int player, int count) = 0;
};

// Picks uniformly from its own seeded generator: the same seed gives the
// same answers to the same questions on every machine.
class RandomLegalSource final : public DecisionSource {
 public:
  explicit RandomLegalSource(std::uint64_t seed) : random_{seed} {}
  int pick(Question question, int player, int count) override;

 private:
  SplitMix64 random_;
};

// Answers from a list the test gives; an answer past the options picks the
// last one, and with the list used up it picks option 0. Records every
// question asked.
class ScriptedSource final : public DecisionSource {
 public:
  struct Asked {
    Question question;
    int player;
    int count;
    friend bool operator==(const Asked&, const Asked&) = default;
  };

  ScriptedSource() = default;
  explicit ScriptedSource(std::deque<int> script) : answers(std::move(script)) {}
  int pick(Question question, int player, int count) override;

  std::deque<int> answers;
  std::vector<Asked> asked;
};

}  // namespace effects
