// A monster the damage calculation destroys waits in the battle's copy of its
// zone until the battle's destroy step sends it on. These boards end a
// battle in each way a player can while such a monster waits there: a trap
// on the chain makes another battle first (1529's monster attacks in the
// attacker's place, 990's taken monster is attacked, 1317 moves the attack
// onto another monster), and the chain's first link then stops the attack
// and the battle phase (960). Beside them, boards on which the battle reaches its
// destroy step by itself. The CPU attacks; the defender answers with the
// cards each board names, in order (the first is the chain's first link).
// Every card keeps one place after every event, and the destroyed monsters
// end in their owners' graveyards.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects/chain/response_window.h"
#include "effects/decide/sourced_rules.h"
#include "engine/actions/board_reads.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/headless.h"
#include "engine/flow/turn/phases.h"
#include "engine/state/board_fixture.h"
#include "sim/duel_sim.h"

namespace duel_sim {
namespace {

using namespace engine;
using engine::testing::BoardBuilder;
using engine::testing::Face;
using engine::testing::Pos;

constexpr int kDefender = 0;
constexpr int kAttacker = 1;

constexpr CardNumber kWeak = card::kNormalSorcerer650;  // vanilla, 650 / 700
constexpr CardNumber kMid = card::kNormalWyrm1350;  // vanilla, 1350 / 1300
constexpr CardNumber kStrong = card::kNormalPsion2500;  // vanilla, 2500 / 2300
constexpr CardNumber kStrongest = card::kNormalPsion3250;  // vanilla, 3250 / 2350
constexpr CardNumber kStopsAttack = card::kEndsAttackAndBattle;  // trap: the attack ends, and so does the battle phase
constexpr CardNumber kAttacksInstead = card::kForcesOtherAttacker;  // trap: another monster of the attacker makes the attack
// trap: another monster of the attacker is taken over, and attacked
constexpr CardNumber kTakesIntoAttack = card::kStealRedirectsAttack;
// trap: every attack-position monster of the attacker is destroyed
constexpr CardNumber kSweepsAttackers = card::kDestroyFoeAttackPosition;
constexpr CardNumber kMovesAttack = card::kShiftTargetOrAttack;  // trap: the attack turns on another monster of the player
// monster, 2500 / 1600: destroyed by battle, the battle phase ends
constexpr CardNumber kEndsBattlePhase = card::kDestroyedEndsBattlePhase;

// The defender's answers: the next card of its list whenever it may answer
// with it (to the attack or on top of the chain), nothing else.
class Answers final : public effects::DecisionSource {
 public:
  Answers(Duel& duel, std::vector<CardNumber> cards) : duel_(duel), cards_(std::move(cards)) {}
  int pick(effects::Question question, int player, int count) override {
    if (next_ >= cards_.size() || count < 2) return 0;
    std::vector<CardNumber> offered;
    if (question == effects::Question::TriggerResponse) {
      effects::eff_for_each_trigger_answer(duel_, player, [&](const ChosenAction& a) {
        offered.push_back(card_number_of(duel_, a.card_index));
        return false;
      });
    } else if (question == effects::Question::ChainResponse) {
      ChainState& chain = duel_.rec.chain;
      ChainLink& top = chain.links[static_cast<std::size_t>(chain.link_count - 1)];
      for (int zone : effects::response_zones(duel_, top, player)) offered.push_back(zone_card_number(duel_, player, zone));
    }
    const auto it = std::find(offered.begin(), offered.end(), cards_[next_]);
    if (it == offered.end()) return 0;
    ++next_;
    return static_cast<int>(it - offered.begin()) + 1;
  }
  bool all_given() const { return next_ == cards_.size(); }

 private:
  Duel& duel_;
  std::vector<CardNumber> cards_;
  std::size_t next_ = 0;
};

struct Placed {
  int zone;
  CardNumber number;
  Pos pos = Pos::Attack;
};

struct Case {
  const char* what;
  std::vector<Placed> attackers;  // the CPU's monsters (the defence-position ones cannot attack)
  std::vector<Placed> defenders;  // the defender's monsters
  std::vector<CardNumber> answers;  // the defender's set traps (zones 5 on) and monsters it answers with, in order
  std::vector<CardNumber> attackers_grave;
  std::vector<CardNumber> defenders_grave;
  bool stopped_with_a_monster_in_a_copy;
};

class BattleCopies : public ::testing::Test {
 protected:
  BattleCopies() { EXPECT_TRUE(load_cards()); }

  // Player 1's turn from its main phase to its end phase, frame by frame,
  // with every card in one place after each frame.
  void play(const Case& c) {
    HeadlessDuel headless(cards());
    Duel& duel = headless.duel;
    Answers answers(duel, c.answers);
    effects::SourcedRules rules(&answers, nullptr);
    FlowSteps steps;
    fill_duel_steps(steps);
    duel.io.rules = &rules;
    duel.io.steps = &steps;
    headless.screen.setup_mode = SETUP_TWO_CPU;
    duel.rec.duel_mode |= duel_mode::cpu_bit(0) | duel_mode::cpu_bit(1);
    BoardBuilder board(duel);
    for (int p = 0; p < 2; ++p) board.deck(p, {kWeak, kWeak, kWeak});
    for (const Placed& m : c.attackers) board.monster(kAttacker, m.zone, m.number, m.pos);
    for (const Placed& m : c.defenders) board.monster(kDefender, m.zone, m.number, m.pos);
    int trap_zone = LOC_SPELL_ZONE;
    for (CardNumber number : c.answers)
      if (!cards().is_monster(cards().number_to_index(number)))
        board.spell(kDefender, trap_zone++, number, Face::Down).state |= zone_state::kReady;
    DuelState& s = duel.rec.state;
    s.turn_word = static_cast<u16>((s.turn_word & ~turn_word::kTurnPlayer) | kAttacker);
    s.phase_word = TURN_STEP_MAIN;
    s.turn_count = 3;
    s.flow_word = DUEL_STATE_RUNNING << 8;

    const DealtCards dealt = dealt_cards(duel.rec);
    bool left_behind = false;
    int frame = 0;
    for (; frame < 20000 && (s.phase_word & 0xFF) < TURN_STEP_END; ++frame) {
      if (duel_frame(duel)) break;
      const std::string broken = check_board(duel.rec, dealt);
      ASSERT_EQ(broken, "") << c.what << ", event " << headless.shell.log.size();
      const BattleRecord& b = duel.rec.battle;
      const int step = s.turn_word >> 8;
      const bool settled = duel.rec.events.count == 0 && (s.event_pump >> 8) == 0;
      if (settled && (card_word_index(b.attacker_copy.card) || card_word_index(b.defender_copy.card)) &&
          (step < 8 || step > 10))
        left_behind = true;
    }
    ASSERT_LT(frame, 20000) << c.what << ": the turn did not reach its end phase";
    EXPECT_TRUE(answers.all_given()) << c.what << ": the defender could not answer as the board meant";
    EXPECT_EQ(left_behind, c.stopped_with_a_monster_in_a_copy) << c.what;
    EXPECT_EQ(duel.rec.battle.attacker_copy.card, 0u) << c.what;
    EXPECT_EQ(duel.rec.battle.defender_copy.card, 0u) << c.what;
    EXPECT_EQ(grave(duel, kAttacker), sorted(c.attackers_grave)) << c.what;
    EXPECT_EQ(grave(duel, kDefender), sorted(c.defenders_grave)) << c.what;
  }

  static std::vector<CardNumber> sorted(std::vector<CardNumber> numbers) {
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  }
  static std::vector<CardNumber> grave(const Duel& duel, int player) {
    std::vector<CardNumber> numbers;
    const PlayerBlock& pb = duel.rec.player(player);
    for (int i = 0; i < pb.graveyard_count; ++i) numbers.push_back(card_word_number(duel, pb.graveyard[static_cast<std::size_t>(i)]));
    return sorted(numbers);
  }
};

TEST_F(BattleCopies, EveryBattleEndsWithItsDestroyedMonstersInTheirGraveyards) {
  const Case cases[] = {
      {"960 stops the attack after 1529's monster destroyed the defender",
       {{0, kStrong}, {1, kStrong, Pos::Defence}}, {{0, kMid}}, {kStopsAttack, kAttacksInstead},
       {}, {kMid, kStopsAttack, kAttacksInstead}, true},
      {"960 stops the attack after 1529's monster fell against the defender",
       {{0, kStrongest}, {1, kWeak, Pos::Defence}}, {{0, kStrong}}, {kStopsAttack, kAttacksInstead},
       {kWeak}, {kStopsAttack, kAttacksInstead}, true},
      {"960 stops the attack after 1529's monster and the defender destroyed each other",
       {{0, kStrong}, {1, kMid, Pos::Defence}}, {{0, kMid}}, {kStopsAttack, kAttacksInstead},
       {kMid}, {kMid, kStopsAttack, kAttacksInstead}, true},
      {"960 stops the attack after the attacker destroyed the monster 990 took over",
       {{0, kStrong}, {1, kWeak, Pos::Defence}}, {{0, kMid}}, {kStopsAttack, kTakesIntoAttack},
       {kWeak}, {kStopsAttack, kTakesIntoAttack}, true},
      {"960 stops the attack after 1317 moved it onto another monster, which fell",
       {{0, kStrong}}, {{0, kMid}, {1, kMid}},
       {kStopsAttack, kMovesAttack}, {}, {kMid, kStopsAttack, kMovesAttack}, true},
      {"960 stops the attack after 1529's monster destroyed 1044, which ends the battle phase again",
       {{0, kStrongest}, {1, kStrongest, Pos::Defence}}, {{0, kEndsBattlePhase}}, {kStopsAttack, kAttacksInstead},
       {}, {kEndsBattlePhase, kStopsAttack, kAttacksInstead}, true},
      // The battle reaches its destroy step by itself.
      {"1529's battle alone", {{0, kStrong}, {1, kStrong, Pos::Defence}}, {{0, kMid}}, {kAttacksInstead},
       {}, {kMid, kAttacksInstead}, false},
      {"1056 destroys both attackers after 1529's battle destroyed the defender",
       {{0, kStrong}, {1, kStrong, Pos::Defence}}, {{0, kMid}}, {kSweepsAttackers, kAttacksInstead},
       {kStrong, kStrong}, {kMid, kSweepsAttackers, kAttacksInstead}, false},
  };
  for (const Case& c : cases) play(c);
}

}  // namespace
}  // namespace duel_sim
