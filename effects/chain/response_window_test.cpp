// The response window of the collected triggers: who is asked and in which
// order, the human's question and pointer, the CPU's answer, the chain that
// grows from the answers, and the hand-over to the LAN peer.
#include "effects/chain/response_window.h"

#include "effects/chain/chain_fixture.h"
#include "effects/rules/activation.h"
#include "engine/actions/battle.h"
#include "engine/actions/summon.h"
#include "engine/actions/triggers.h"
#include "engine/cards/card_names.h"
#include "engine/flow/duel_text.h"

namespace effects::testing {
namespace {

constexpr CardNumber kTrap = card::kPurgeFoeStrongMonsters;  // a normal trap
constexpr CardNumber kOtherTrap = card::kDestroySummonedDef500;  // another normal trap
constexpr CardNumber kQuickSpell = card::kQuickAtk500;
constexpr CardNumber kGolem = card::kNormalSorcerer650;

std::string text(const Duel& duel, u32 id) {
  std::string out;
  duel_text_copy(duel.cards(), out, TextId{id});
  return out;
}

// ---- who may answer -----------------------------------------------------------------------

struct FitCase {
  const char* name;
  int player;
  CardNumber card;
  int code;
  int fits;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitTest : public WindowTest, public ::testing::WithParamInterface<FitCase> {};

// Player 0's turn; player 1 is the CPU side.
TEST_P(FitTest, TheCardFitsTheTriggerAsTheTableSays) {
  const FitCase& c = GetParam();
  EXPECT_EQ(eff_card_fits_trigger(duel, c.player, index_of(c.card), c.code), c.fits);
}

const FitCase kFitCases[] = {
    {"DrawPhaseTheOpponentsTrap", 1, kTrap, TRIG_DRAW_PHASE, 1},
    {"DrawPhaseTheCpuSidesAnyCard", 1, kQuickSpell, TRIG_DRAW_PHASE, 1},
    {"DrawPhaseNotTheTurnPlayersTrap", 0, kTrap, TRIG_DRAW_PHASE, 0},
    {"EndPhaseNotTheHumanTurnPlayer", 0, kTrap, TRIG_END_PHASE, 0},
    {"EndPhaseTheOtherSide", 1, kQuickSpell, TRIG_END_PHASE, 1},
    {"NormalSummonAnyMonster", 0, kGolem, TRIG_NORMAL_SUMMONED, 1},
    {"NormalSummonItsTrap", 0, card::kDestroySummonedDef500, TRIG_NORMAL_SUMMONED, 1},
    {"NormalSummonAnotherTrap", 0, kTrap, TRIG_NORMAL_SUMMONED, 0},
    {"SpecialSummonNotTheFlipOnlyTrap", 0, card::kDestroySummonedDef500, TRIG_SPECIAL_SUMMONED, 0},
    {"FaceDownItsTrap", 0, card::kRevealsSetMonster, TRIG_FACE_DOWN, 1},
    {"EffectDamageItsTrap", 0, card::kDamageReprisal700, TRIG_EFFECT_DAMAGE, 1},
    {"AttackAnyCard", 0, kQuickSpell, TRIG_ATTACK_DECLARED, 1},
    {"BattlePhaseEndOnlyTheOtherSides1017", 1, card::kPaidExtraNormalSummon, TRIG_BATTLE_PHASE_END, 1},
    {"BattlePhaseEndNotTheTurnPlayers1017", 0, card::kPaidExtraNormalSummon, TRIG_BATTLE_PHASE_END, 0},
    {"EquippedItsTrap", 0, card::kNegateEquipsOnEquip, TRIG_EQUIPPED, 1},
    {"DrawnItsTrap", 0, card::kDrawTwoOnFoeExtraDraw, TRIG_DRAWN, 1},
    {"LeftFieldItsTrap", 0, card::kAvengeFallenMonster, TRIG_LEFT_FIELD, 1},
    {"DiscardedItsTrap", 0, card::kFoeMatchesDiscards, TRIG_DISCARDED, 1},
    {"MilledNobody", 0, kTrap, TRIG_MILLED, 0},
};
INSTANTIATE_TEST_SUITE_P(Cards, FitTest, ::testing::ValuesIn(kFitCases),
                         [](const ::testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST_F(WindowTest, OnlyTheTurnPlayersHandIsAskedAndOnlyItsSpellsAndTraps) {
  set_rules({kQuickSpell, kGolem});
  chain_post_trigger(duel, 0, TRIG_ATTACK_DECLARED, 0);
  board.hand(1, {kQuickSpell});
  EXPECT_EQ(eff_player_can_answer_triggers(duel, 1), 0);
  board.hand(0, {kGolem});  // a monster answers by its own procedures, not by being played
  EXPECT_EQ(eff_player_can_answer_triggers(duel, 0), 0);
  board.hand(0, {kQuickSpell});
  EXPECT_EQ(eff_player_can_answer_triggers(duel, 0), 1);
}

TEST_F(WindowTest, APlayerAnswersWithTheOtherSidesFaceUpCardsOnlyWhereTheirRulesAllow) {
  set_rules({kTrap});
  chain_post_trigger(duel, 0, TRIG_ATTACK_DECLARED, 0);
  set_trap(1, 5, kTrap);
  EXPECT_EQ(eff_player_can_answer_triggers(duel, 1), 1);
  EXPECT_EQ(eff_player_can_answer_triggers(duel, 0), 0);  // a set card is its owner's
}

// A card that the activation test refuses at once (a face-down monster, a
// set card not yet ready or of the other side, a face-up card without an
// activation on the field) is passed over without the test: the board as it
// stands at each ask decides, and the local player is shown the hints that
// the tests zone by zone show.
TEST_F(WindowTest, ACardPassedOverIsSeenAgainOnceItsPlaceChanges) {
  set_rules({kTrap, kGolem});
  chain_post_trigger(duel, 0, TRIG_ATTACK_DECLARED, 0);
  ZoneRecord& own = board.spell(0, 5, kTrap, Face::Down);  // set this turn: not ready
  board.monster(0, 0, kGolem, Pos::Defence, Face::Down);
  board.monster(1, 1, kGolem);
  set_trap(1, 6, kOtherTrap);  // without rules
  const auto hints_of = [&](const auto& ask) {
    seat.hints.hints.clear();
    ask();
    return seat.hints.hints;
  };
  const auto tested_zone_by_zone = [&](int player) {
    for (int p = 0; p < 2; ++p)
      for (int zone = 0; zone < kFieldZone; ++zone) {
        if (zone_is_empty(duel, p, zone)) continue;
        ChainLink link{};
        EXPECT_EQ(eff_can_activate_zone_card(duel, link, player, p, zone), 0) << p << " " << zone;
      }
  };
  for (const int player : {0, 1}) {
    SCOPED_TRACE(player);
    const std::vector<int> shown = hints_of([&] { EXPECT_EQ(eff_player_can_answer_triggers(duel, player), 0); });
    EXPECT_EQ(shown, hints_of([&] { tested_zone_by_zone(player); }));
    EXPECT_FALSE(shown.empty());  // the local player's own cards
  }
  own.state |= zone_state::kReady;
  EXPECT_EQ(eff_player_can_answer_triggers(duel, 0), 1);
  EXPECT_EQ(eff_player_can_answer_triggers(duel, 1), 0);
  own.state |= zone_state::kFaceUp;  // a face-up trap without an activation on the field
  EXPECT_EQ(eff_player_can_answer_triggers(duel, 0), 0);
}

// ---- the question -------------------------------------------------------------------------

TEST_F(WindowTest, TheQuestionNamesTheNewestTriggerFromTheLocalPlayersSide) {
  EXPECT_EQ(eff_response_prompt(duel), text(duel, 269));
  chain_begin_trigger_batch(duel);
  chain_post_trigger(duel, 0, TRIG_DRAW_PHASE, 0);
  EXPECT_EQ(eff_response_prompt(duel), text(duel, 258) + "<BR>" + text(duel, 269));
  chain_post_trigger(duel, 0, TRIG_DISCARDED, 1);  // the opponent of the local player 0
  EXPECT_EQ(eff_response_prompt(duel), text(duel, 202) + "<BR>" + text(duel, 269));
  chain_post_trigger(duel, 0, TRIG_NORMAL_SUMMONED, make_card_place_word(1, 0, 2, false, true));
  EXPECT_EQ(eff_response_prompt(duel), text(duel, 252) + "<BR>" + text(duel, 269));
  chain_post_trigger(duel, 0, TRIG_LEFT_FIELD, 11u << 18);  // back to the hand
  EXPECT_EQ(eff_response_prompt(duel), text(duel, 199) + "<BR>" + text(duel, 269));
  chain_post_trigger(duel, 0, TRIG_LEFT_FIELD, 3u << 18);  // to a place without a text
  EXPECT_EQ(eff_response_prompt(duel), text(duel, 269));
}

// ---- the window ---------------------------------------------------------------------------

TEST_F(WindowTest, NobodyWithAFittingCardIsAskedAndTheWindowEmptiesTheList) {
  set_rules({kTrap});
  board.hand(1, {kTrap});
  chain_post_trigger(duel, 0, TRIG_ATTACK_DECLARED, 0);
  ASSERT_TRUE(run_until([&] { return at_rest(); }));
  EXPECT_TRUE(dialogs().empty());
  EXPECT_TRUE(rules.windows_asked.empty());
  EXPECT_EQ(trigger_list_count(duel.rec.triggers), 0);
  EXPECT_EQ(duel.rec.triggers.response_word & response_bits::kResponseAdded, 0);
}

// Between two CPU sides a player found without an answer passes in the same
// rule step, and the next player is asked in it too: a window nobody can
// answer closes in the frame that opens it. With a human side each of its
// four steps keeps its frame.
TEST_F(WindowTest, AWindowNobodyCanAnswerTakesOneRuleStepOnlyBetweenTwoCpuSides) {
  set_rules({kTrap});
  board.hand(1, {kTrap});
  const auto frames_to_rest = [&] {
    chain_post_trigger(duel, 0, TRIG_ATTACK_DECLARED, 0);
    int frames = 0;
    EXPECT_TRUE(run_until([&] { return at_rest() || (++frames, false); }));
    EXPECT_EQ(trigger_list_count(duel.rec.triggers), 0);
    return frames;
  };
  const int human = frames_to_rest();
  duel.rec.duel_mode |= duel_mode::cpu_bit(0);
  EXPECT_EQ(human - frames_to_rest(), 3) << "human " << human;
  EXPECT_TRUE(dialogs().empty());
  EXPECT_TRUE(rules.windows_asked.empty());
}

// The poster is asked first; once both have passed, the window is over.
TEST_F(WindowTest, BothPassInTurnThePosterFirst) {
  set_rules({kTrap, kOtherTrap});
  set_trap(0, 6, kTrap);
  set_trap(1, 5, kOtherTrap);
  std::size_t dialogs_before_cpu = 99;
  rules.cpu_free = [&](Duel&, int) {
    dialogs_before_cpu = dialogs().size();
    return 0;
  };
  seat.screen.answers = {0};
  chain_post_trigger(duel, 1, TRIG_ATTACK_DECLARED, 0);
  ASSERT_TRUE(run_until([&] { return at_rest(); }));
  EXPECT_EQ(rules.windows_asked, std::vector<int>{1});
  EXPECT_EQ(dialogs_before_cpu, 0u);
  ASSERT_EQ(dialogs().size(), 1u);
  EXPECT_EQ(dialogs()[0].kind, DLG_YES_NO);
  EXPECT_TRUE(dialogs()[0].text.ends_with(text(duel, 269)));
  EXPECT_EQ(trigger_list_count(duel.rec.triggers), 0);
  EXPECT_TRUE(resolved().empty());
}

// The human answers the trigger with his set trap; the CPU answers that
// link with its own; the human does not answer again; the chain resolves
// from the top.
TEST_F(WindowTest, TheHumanAnswersTheTriggerTheCpuHisLinkAndTheChainResolvesFromTheTop) {
  set_rules({kTrap, kOtherTrap});
  set_trap(0, 6, kTrap);
  set_trap(0, 7, kTrap);  // one more to answer with: the human is asked again
  set_trap(1, 5, kOtherTrap);
  cpu_answers_with(5);
  cpu_responds_with(5);
  seat.screen.answers = {1, 0};
  chain_post_trigger(duel, 0, TRIG_ATTACK_DECLARED, 0x0102);
  choose(0, LOC_SPELL_ZONE, 1);
  ASSERT_TRUE(run_until([&] { return duel.rec.chain.link_count == 2; }));
  const ChainLink& answer = duel.rec.chain.links[0];
  EXPECT_EQ(answer.card, index_of(kTrap));
  EXPECT_EQ(link_trigger_type(answer), TRIG_ATTACK_DECLARED);
  EXPECT_EQ(answer.data, 0x0102u);
  EXPECT_EQ(duel.rec.chain.links[1].card, index_of(kOtherTrap));
  ASSERT_TRUE(run_until([&] { return at_rest(); }));
  EXPECT_TRUE(rules.windows_asked.empty());  // the window ended with the human's answer
  EXPECT_EQ(resolved(), (std::vector<std::string>{"resolve 680", "resolve 660"}));
  ASSERT_EQ(dialogs().size(), 2u);
  EXPECT_TRUE(dialogs()[1].text.starts_with(std::string(duel.cards().card_name(index_of(kOtherTrap)))));
}

// The human declines; the CPU answers the trigger; the human then answers
// the CPU's link with his own trap; the CPU, whose card is used, passes.
TEST_F(WindowTest, TheCpuAnswersTheTriggerAfterTheHumanDeclinedAndTheHumanRespondsToIt) {
  set_rules({kTrap, kOtherTrap});
  set_trap(0, 6, kTrap);
  set_trap(1, 5, kOtherTrap);
  cpu_answers_with(5);
  cpu_responds_with(5);
  seat.screen.answers = {0, 1, 0};
  chain_post_trigger(duel, 0, TRIG_ATTACK_DECLARED, 0);
  ASSERT_TRUE(run_until([&] { return duel.rec.chain.link_count == 1; }));
  EXPECT_EQ(rules.windows_asked, std::vector<int>{1});
  EXPECT_EQ(duel.rec.chain.links[0].card, index_of(kOtherTrap));
  choose(0, LOC_SPELL_ZONE, 1);
  ASSERT_TRUE(run_until([&] { return at_rest(); }));
  EXPECT_EQ(resolved(), (std::vector<std::string>{"resolve 660", "resolve 680"}));
  EXPECT_EQ(dialogs().size(), 2u);
}

// The human answers the CPU's link with a quick-play spell from his hand:
// the spell goes onto the chain above the link and resolves first.
TEST_F(WindowTest, AHandSpellAnswersTheCpusLinkOnTheChainAndResolvesFirst) {
  set_rules({kOtherTrap, kQuickSpell});
  board.hand(0, {kQuickSpell});
  set_trap(1, 5, kOtherTrap);
  cpu_answers_with(5);
  cpu_responds_with(5);
  seat.screen.answers = {0, 1, 0};
  chain_post_trigger(duel, 0, TRIG_ATTACK_DECLARED, 0x0102);
  ASSERT_TRUE(run_until([&] { return duel.rec.chain.link_count == 1; }));
  choose(0, LOC_HAND, 0);
  ASSERT_TRUE(run_until([&] { return duel.rec.chain.link_count == 2 || at_rest(); }));
  EXPECT_EQ(duel.rec.chain.links[1].card, index_of(kQuickSpell));
  EXPECT_EQ(link_trigger_type(duel.rec.chain.links[1]), TRIG_ATTACK_DECLARED);  // it answers the link
  ASSERT_TRUE(run_until([&] { return at_rest(); }));
  EXPECT_EQ(resolved(), (std::vector<std::string>{"resolve 1015", "resolve 680"}));
  EXPECT_EQ(duel.rec.player(0).hand_count, 0);
}

TEST_F(WindowTest, TheEndCommandWhilePointingAsksTheQuestionAgain) {
  set_rules({kTrap});
  set_trap(0, 6, kTrap);
  seat.screen.answers = {1, 0};
  chain_post_trigger(duel, 0, TRIG_ATTACK_DECLARED, 0);
  ASSERT_TRUE(run_until([&] { return pointing(); }));
  seat.screen.input.focused = -1;
  frame(screen_command::kCancel);
  ASSERT_TRUE(run_until([&] { return at_rest(); }));
  EXPECT_EQ(dialogs().size(), 2u);
  EXPECT_TRUE(resolved().empty());
  EXPECT_FALSE(zone_face_up(duel, 0, 6));
}

TEST_F(WindowTest, AHandSpellOfTheTurnPlayerAnswersByBeingPlayed) {
  set_rules({kQuickSpell});
  board.hand(0, {kQuickSpell});
  seat.screen.answers = {1, 0};
  chain_post_trigger(duel, 0, TRIG_ATTACK_DECLARED, 0);
  choose(0, LOC_HAND, 0);
  ASSERT_TRUE(run_until([&] { return at_rest(); }));
  EXPECT_EQ(resolved(), std::vector<std::string>{"resolve 1015"});
  EXPECT_EQ(duel.rec.player(0).hand_count, 0);
}

// ---- the LAN peer -----------------------------------------------------------------------

// Player 0's machine runs the window; player 1's human answers on his own.
class WindowLanTest : public WindowTest {
 protected:
  WindowLanTest() {
    auto [a, b] = LoopbackLan::make_pair();
    host_end = std::move(a);
    peer_end = std::move(b);
    for (PointerSeat* s : {&seat, &peer}) {
      s->duel.rec.state.turn_word |= turn_word::kLanDuel;
      s->duel.rec.duel_mode &= static_cast<u8>(~(duel_mode::cpu_bit(0) | duel_mode::cpu_bit(1)));
    }
    duel.io.lan = host_end.get();
    peer.duel.io.lan = peer_end.get();
  }
  // A frame of each machine.
  void both_frames(u32 peer_commands = 0) {
    frame();
    peer.answer_dialog();
    input_press_commands(peer.screen.input, peer_commands);
    duel_frame(peer.duel);
  }
  template <typename Done>
  bool run_both_until(Done done, int frames = 400) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      both_frames();
    }
    return done();
  }
  // Both machines hold the same board.
  void share_board() { peer.duel.rec.state.players = duel.rec.state.players; }
  bool peer_pointing() const { return (peer.duel.rec.chain.remote_answer & remote_answer_bits::kStepMask) == 2; }

  PointerSeat peer{rules, 1};
  std::unique_ptr<LoopbackLan> host_end, peer_end;
};

TEST_F(WindowLanTest, ThePeersHumanAnswersOnHisMachineAndTheLinkReachesTheTurnPlayersChain) {
  set_rules({kOtherTrap});
  set_trap(1, 5, kOtherTrap);
  share_board();
  peer.screen.answers = {1};
  chain_post_trigger(duel, 0, TRIG_ATTACK_DECLARED, 0);
  ASSERT_TRUE(run_both_until([&] { return peer_pointing(); }));
  EXPECT_TRUE(dialogs().empty());  // player 0 had nothing: passed without a question
  ASSERT_EQ(peer.screen.dialogs.size(), 1u);
  EXPECT_TRUE(peer.screen.dialogs[0].text.ends_with(text(duel, 269)));
  EXPECT_EQ(trigger_list_count(peer.duel.rec.triggers), 1);  // the list came along
  peer.point_at(1, LOC_SPELL_ZONE, 0);
  both_frames();
  ASSERT_EQ(peer.duel.rec.state.action_choice[0], action_bit(ACT_ACTIVATE));
  both_frames(screen_command::kClick);
  ASSERT_TRUE(run_both_until([&] { return !(duel.rec.triggers.response_word & response_bits::kWindowPending); }));
  // The received link waits in the pending list or has formed the chain.
  const ChainState& c = duel.rec.chain;
  ASSERT_EQ(c.pending_count + c.link_count, 1);
  const ChainLink& answer = c.pending_count ? c.pending[0] : c.links[0];
  EXPECT_EQ(answer.card, index_of(kOtherTrap));
  EXPECT_EQ(link_location_player(answer), 1);
  EXPECT_EQ(link_trigger_type(answer), TRIG_ATTACK_DECLARED);
  EXPECT_NE(duel.rec.triggers.response_word & response_bits::kResponseAdded, 0);
}

TEST_F(WindowLanTest, ThePeersPassEndsTheWindowOnTheTurnPlayersMachine) {
  set_rules({kOtherTrap});
  set_trap(1, 5, kOtherTrap);
  share_board();
  peer.screen.answers = {0};
  chain_post_trigger(duel, 0, TRIG_ATTACK_DECLARED, 0);
  ASSERT_TRUE(run_both_until([&] { return !(duel.rec.triggers.response_word & response_bits::kWindowPending); }));
  EXPECT_EQ(peer.screen.dialogs.size(), 1u);
  EXPECT_EQ(trigger_list_count(duel.rec.triggers), 0);
  EXPECT_EQ(duel.rec.chain.pending_count, 0);
}

}  // namespace
}  // namespace effects::testing
