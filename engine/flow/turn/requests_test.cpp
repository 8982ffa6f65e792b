/*
 * Posts requests to a player and checks the answer each leaves, the cards it moves and the dialogs
 * it opens. A test lays out cards with board, scripts the human through screen or the CPU through
 * candidate_rules, posts with a req_ function, lets run_request carry it through its frames and
 * then reads the result, which stays readable after the request has ended. Player 0 is the human
 * and player 1 the CPU, except in the LAN tests, where player 1 belongs to a second Duel at the
 * other end of a loopback link. The last test completes no pick: it tries the pointer on every
 * place and compares those the waiting step would take.
 */
#include "engine/flow/turn/requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/actions/board_posts.h"
#include "engine/cards/card_names.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/net.h"
#include "engine/flow/pick_wait.h"
#include "engine/flow/turn/turn_test_fixture.h"

namespace engine::testing {
namespace {

constexpr CardNumber kGolem = card::kNormalSorcerer650;    // vanilla monster, level 2
// The attribute test counts on this monster having a higher ATK than kGolem when both lie on the
// field.
constexpr CardNumber kSentinel = card::kNormalPyre1350;    // vanilla monster, level 3
constexpr CardNumber kSpell = card::kMilledReturnsToDeck;  // a normal spell
// Used only as a hand card that a discard of monsters must refuse.
constexpr CardNumber kTrap = card::kTargetShackle;

// Rules whose candidate builder offers the cards of `candidates`, and whose
// CPU answers a question and declares a type as set.
class CandidateRules : public SimpleCpuRules {
 public:
  // Offered for whatever card asks; while it is empty, a request that chooses from built
  // candidates gets none from here.
  std::vector<CardWord> candidates;
  int yes_no = 0;
  // Keeps the number of the last question, so that a test can see both that the rules were asked
  // and for which card.
  CardNumber asked_yes_no{};
  // -1 names no type, since 0 is a type the CPU can declare; the request turns it into the answer
  // 0xFFFF.
  int declared_type = -1;
  int cpu_answer_yes_no(Duel&, int, CardNumber card_number) override {
    asked_yes_no = card_number;
    return yes_no;
  }
  int cpu_declare_type(Duel&, int, u16) override { return declared_type; }
  // Appends behind the entries the list already holds and ignores the player, the asking card and
  // the last argument. A test therefore has to set candidates that suit the request it posts.
  void build_candidates(Duel& duel, int, CardNumber, int) override {
    ChoiceList& list = duel.rec.choice_list;
    for (CardWord c : candidates) list.entries[list.count++] = c;
  }
};

class RequestTest : public TurnTest {
 protected:
  // The duel holds only the address of candidate_rules, so a test changes the CPU's answers by
  // setting its fields, even between two requests.
  RequestTest() {
    duel.io.rules = &candidate_rules;
    make_cpu(1);
  }
  // The human's pointer rests on a place and he confirms in every frame.
  void human_points_at(int player, int location, int index) {
    // Both settings last until they are changed. A refused place is thus clicked again in each
    // frame, and a test moves the pointer to let the request go on.
    screen.point_at(duel, player, location, index);
    screen.commands_each_frame = screen_command::kClick;
  }
  // The first of the two result words, enough for every request but the choice of a candidate,
  // whose card takes both.
  u16 answer() const { return request().result[0]; }
  int graveyard(int player) const { return duel.rec.player(player).graveyard_count; }
  int hand(int player) const { return duel.rec.player(player).hand_count; }

  CandidateRules candidate_rules;
};

// ---- discards ----------------------------------------------------------------------

TEST_F(RequestTest, TheHumanDiscardsThroughTheCardListDialog) {
  board.hand(0, {kGolem, kSentinel, kSpell});
  req_discard(duel, 0, 2, false, false);
  // The indices are of the hand as it is at each discard: 1 takes kSentinel from three cards, then
  // 0 takes kGolem from the two left, and kSpell remains. Graveyard index 0 is the card that went
  // first.
  screen.discards = {1, 0};
  run_request();
  EXPECT_EQ(hand(0), 1);
  EXPECT_EQ(number_at(0, LOC_HAND, 0), kSpell);
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 0), kSentinel);
  // One dialog serves both discards; it is not opened again for the second.
  ASSERT_EQ(screen.dialogs.size(), 1u);
  EXPECT_EQ(screen.dialogs[0].kind, DLG_CARD_LIST);
  EXPECT_EQ(screen.dialogs[0].message, "Choose the cards to discard.");
  EXPECT_EQ(duel.rec.screen_link.cursor_location, static_cast<u32>(LOC_HAND));
}

TEST_F(RequestTest, TheCpuDiscardsMonstersOnlyOnePerTick) {
  // A spell lies before each monster, so a discard that simply took the front card would lose a
  // spell. After two discards the hand must be exactly the two spells.
  board.hand(1, {kSpell, kGolem, kSpell, kSentinel});
  req_discard(duel, 1, 2, true, true);
  run_request();
  EXPECT_EQ(hand(1), 2);
  EXPECT_EQ(number_at(1, LOC_HAND, 0), kSpell);
  EXPECT_EQ(number_at(1, LOC_HAND, 1), kSpell);
  EXPECT_TRUE(screen.dialogs.empty());
}

TEST_F(RequestTest, DiscardsFromAnEmptyHandEndAtOnceAndACountOfZeroPostsNothing) {
  req_discard(duel, 1, 0, false, false);
  EXPECT_FALSE(req_pending(duel));
  // Here a request is posted, but the empty hand gives it nothing to do, so it must end within
  // these few frames without any event.
  req_discard(duel, 0, 2, false, false);
  run_request(3);
  EXPECT_TRUE(shell.log.empty());
}

TEST_F(RequestTest, TheDialogsDiscardStepKeepsToTheFilters) {
  board.hand(0, {kGolem, kSpell});
  req_discard_filtered(duel, 0, 1, false, true);  // spells only, without a cause
  // The dialog's step is called directly, with no request step before it, so the test sets the
  // count of discards still to make by itself.
  duel.rec.request_counter = 1;
  human_points_at(0, LOC_HAND, 0);
  // No frame is run to bring the screen's input into the record, so the click is written there by
  // hand.
  duel.rec.screen_commands = screen_command::kClick;
  EXPECT_EQ(req_dialog_discard_step(duel), 0);
  EXPECT_TRUE(shell.log.empty());  // a monster is refused
  screen.point_at(duel, 0, LOC_HAND, 1);
  // The count drops to 0 as soon as the discard is posted, but the card moves only in pump. The
  // step still returns 0 in the call that takes the card and reports the end in the next one.
  EXPECT_EQ(req_dialog_discard_step(duel), 0);
  EXPECT_EQ(req_dialog_count(duel), 0);
  pump();
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 0), kSpell);
  EXPECT_EQ(req_dialog_discard_step(duel), 1);  // the count is reached
}

TEST_F(RequestTest, AHandWithoutAFittingCardCountsAsOneDiscard) {
  // Two spells to discard from a hand of monsters: nothing can ever be
  // clicked, so each step counts one discard and the prompt closes.
  board.hand(0, {kGolem, kSentinel});
  req_discard_filtered(duel, 0, 2, false, true);
  // The count goes from 2 to 1 and to 0 in two steps that return 0; the third step finds it at 0
  // and returns 1. No card leaves the hand.
  duel.rec.request_counter = 2;
  EXPECT_EQ(req_dialog_discard_step(duel), 0);
  EXPECT_EQ(req_dialog_count(duel), 1);
  EXPECT_EQ(req_dialog_discard_step(duel), 0);
  EXPECT_EQ(req_dialog_discard_step(duel), 1);
  EXPECT_EQ(hand(0), 2);
  EXPECT_TRUE(shell.log.empty());
}

TEST_F(RequestTest, RandomDiscardsPostedTwiceMakeOneRequestAndEndWhenTheHandEmpties) {
  board.hand(1, {kGolem, kSentinel, kSpell});
  req_discard_random(duel, 1, 1, 2);
  req_discard_random(duel, 1, 1, 2);
  // The second post adds its 2 to the count of the request already waiting: 2 + 2 = 4.
  EXPECT_EQ(request().args[1], 4);
  run_request();
  // Four discards are asked of three cards, so the request ends with one still uncounted, after
  // one roulette and one highlight event for each card that went.
  EXPECT_EQ(hand(1), 0);
  EXPECT_EQ(graveyard(1), 3);
  EXPECT_EQ(posted(EVT_HAND_ROULETTE).size(), 3u);
  EXPECT_EQ(posted(EVT_CARD_HIGHLIGHT).size(), 3u);
}

TEST_F(RequestTest, ARandomHandCardWithoutACountIsAnsweredAndStays) {
  board.hand(0, {kGolem, kSentinel, kSpell});
  req_random_hand_card(duel, 0, 0, 0);
  run_request();
  // The card is random, so the test can only bound its index: 0, 1 or 2 in a hand of three.
  EXPECT_LT(answer(), 3);
  EXPECT_EQ(hand(0), 3);
  // With a count of 2 the cards drawn do leave the hand, 3 - 2 = 1, and they go to the removed
  // pile, not to the graveyard.
  req_random_hand_card(duel, 0, 0, 2);
  run_request();
  EXPECT_EQ(hand(0), 1);
  EXPECT_EQ(duel.rec.player(0).removed_count, 2);
}

// ---- picks ---------------------------------------------------------------------------

TEST_F(RequestTest, TheHumanPicksACardOfTheOpponentsHand) {
  make_cpu(1);
  board.hand(1, {kGolem, kSentinel, kSpell});
  req_pick_opponent_hand(duel, 0);
  human_points_at(0, LOC_HAND, 1);  // his own hand is refused
  // The clicks on the wrong hand must neither answer the request nor end it, so it has to be
  // pending after these frames.
  run_request(5, false);
  EXPECT_TRUE(req_pending(duel));
  human_points_at(1, LOC_HAND, 2);
  run_request();
  EXPECT_EQ(answer(), 2);
  EXPECT_EQ(screen.dialogs.at(0).message, "Choose a card in your opponent's hand.");
  // The cue sounds once, for the card taken; the frames of refused clicks before it give none.
  EXPECT_EQ(std::count(screen.sound_cues.begin(), screen.sound_cues.end(), 1), 1);
  const auto highlight = posted(EVT_CARD_HIGHLIGHT);
  ASSERT_EQ(highlight.size(), 1u);
  EXPECT_EQ(event_player(highlight[0]), 1);
  // The event packs the hand index into the high byte and the location into the low byte, here
  // index 2.
  EXPECT_EQ(highlight[0].param2, 2 << 8 | LOC_HAND);
  EXPECT_TRUE(player_status(duel, 1, turn_status::kHandSeen));
}

TEST_F(RequestTest, TheCpuPicksAnOpponentsHandCardAtOnce) {
  board.hand(0, {kGolem, kSentinel});
  req_pick_opponent_hand(duel, 1);
  run_request();
  EXPECT_LT(answer(), 2);
  EXPECT_TRUE(screen.dialogs.empty());
}

TEST_F(RequestTest, AHandPickMustSuitTheAskingCard) {
  board.hand(0, {kGolem, kSpell});
  // The asking card decides which hand cards suit, so its index goes with the request: kGolem at 0
  // is refused and kSpell at 1 is taken.
  req_pick_hand_card(duel, 0, index_of(card::kDestroyThenSetFromHand));  // a card that is no monster
  human_points_at(0, LOC_HAND, 0);
  run_request(5, false);
  EXPECT_TRUE(req_pending(duel));
  human_points_at(0, LOC_HAND, 1);
  run_request();
  EXPECT_EQ(answer(), 1);
  EXPECT_EQ(screen.dialogs.at(0).message, duel.cards().dlg_text(46));
}

TEST_F(RequestTest, TheCpuPicksAHandCardAtRandomAndEndsWhenNoneFits) {
  board.hand(1, {kGolem, kSentinel});
  req_pick_hand_card(duel, 1, index_of(card::kShuffleFoeHandCard));
  run_request();
  EXPECT_LT(answer(), 2);
  // The same two monsters suited the card before. Now none fits, and the request must close by
  // itself instead of waiting for a pick that cannot come.
  req_pick_hand_card(duel, 1, index_of(card::kDestroyThenSetFromHand));  // only monsters in hand
  run_request();
  EXPECT_FALSE(req_pending(duel));
}

TEST_F(RequestTest, TheHumanViewsTheOpponentsDeckAndTheCpuDoesNot) {
  board.deck(1, {kGolem, kSentinel});
  req_view_opponent_deck(duel, 1);
  run_request(2);
  EXPECT_TRUE(screen.dialogs.empty());
  candidate_rules.candidates = {duel.rec.player(1).deck[0]};
  req_view_opponent_deck(duel, 0);
  run_request();
  EXPECT_EQ(screen.dialogs.at(0).message, "Your opponent's deck.");
  EXPECT_EQ(duel.rec.choice_list.header, 2 << 1 | 1);
}

// ---- tributes ---------------------------------------------------------------------------

TEST_F(RequestTest, TheCpuTributesWithACountAndOnlyAnswersWithout) {
  board.monster(1, 0, kGolem);
  board.monster(1, 2, kSentinel);
  // The zone reference excludes the monster in zone 0, which leaves zone 2 as the only answer. The
  // count of 0 means the monster is only named and stays on the field.
  req_tribute(duel, 1, make_zone_ref(1, 0), 0);
  run_request();
  EXPECT_EQ(answer(), make_zone_ref(1, 2));
  EXPECT_EQ(number_at(1, LOC_MONSTER_ZONE, 2), kSentinel);
  // 0xFFFF excludes no zone, so both monsters can go, and the count of 2 sends them both to the
  // graveyard.
  req_tribute(duel, 1, 0xFFFF, 2);
  run_request();
  EXPECT_EQ(graveyard(1), 2);
}

TEST_F(RequestTest, TheHumanTributesTheMonsterHePointsAt) {
  board.monster(0, 1, kGolem);
  board.monster(0, 3, kSentinel);
  req_tribute(duel, 0, make_zone_ref(0, 1), 1);
  human_points_at(0, LOC_MONSTER_ZONE, 1);  // the excluded zone is refused
  run_request(5, false);
  EXPECT_TRUE(req_pending(duel));
  human_points_at(0, LOC_MONSTER_ZONE, 3);
  run_request();
  EXPECT_EQ(answer(), make_zone_ref(0, 3));
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 0), kSentinel);
  EXPECT_EQ(screen.dialogs.at(0).message, "Choose a monster to tribute.");
}

TEST_F(RequestTest, NothingToTributeEndsTheRequestAtOnce) {
  req_tribute(duel, 0, 0xFFFF, 1);
  run_request(2);
  EXPECT_TRUE(screen.dialogs.empty());
}

// ---- declarations and choices -----------------------------------------------------------

TEST_F(RequestTest, TheHumanDeclaresATypeAndAttributesThroughIconDialogs) {
  // The answers are used up in order, 5 for the type and 0x11 for the attributes. 0x11 has bits 0
  // and 4 set, the two attributes the second request asks for.
  screen.answers = {5, 0x11};
  req_declare_type(duel, 0, index_of(card::kTypeForAll));
  run_request();
  EXPECT_EQ(answer(), 5);
  req_declare_attributes(duel, 0, 2, 0x3F);
  run_request();
  EXPECT_EQ(answer(), 0x11);
  ASSERT_EQ(screen.dialogs.size(), 2u);
  EXPECT_EQ(screen.dialogs[0].kind, DLG_ICON_CHOICE_20);
  EXPECT_EQ(screen.dialogs[1].kind, DLG_ICON_CHOICE_6);
  // The dialog gets the number of attributes to choose in value and the mask of those allowed in
  // second.
  EXPECT_EQ(screen.dialogs[1].value, 2);
  EXPECT_EQ(screen.dialogs[1].second, 0x3F);
}

// The CPU's type comes from its rules; a type it does not name answers none.
TEST_F(RequestTest, TheCpuDeclaresTheTypeItsRulesName) {
  for (const auto& [declared, answered] : {std::pair<int, u16>{8, 8}, {0, 0}, {-1, 0xFFFF}}) {
    candidate_rules.declared_type = declared;
    req_declare_type(duel, 1, index_of(card::kTypeForAll));
    run_request();
    EXPECT_EQ(answer(), answered) << declared;
  }
  EXPECT_TRUE(screen.dialogs.empty());
}

TEST_F(RequestTest, TheCpuDeclaresTheOpponentsStrongestAttributesFirst) {
  board.monster(0, 0, kGolem);
  board.monster(0, 1, kSentinel);
  // An attribute n stands for bit n - 1 in the mask, so attribute 3 would be 1 << 2 = 4.
  const u16 golem = static_cast<u16>(1u << (zone_get_attribute(duel, 0, 0) - 1));
  const u16 sentinel = static_cast<u16>(1u << (zone_get_attribute(duel, 0, 1) - 1));
  req_declare_attributes(duel, 1, 1, 0x3F);
  run_request();
  EXPECT_EQ(answer(), sentinel);  // the higher ATK
  // Three are asked but the field shows two monsters at most two attributes: those come first, and
  // others from the mask fill the answer up to three bits.
  req_declare_attributes(duel, 1, 3, 0x3F);
  run_request();
  EXPECT_EQ(answer() & (golem | sentinel), golem | sentinel);
  EXPECT_EQ(std::popcount(answer()), 3);
  // 0x0C holds bits 2 and 3 only, so the four asked shrink to these two.
  req_declare_attributes(duel, 1, 4, 0x0C);  // only two allowed
  run_request();
  EXPECT_EQ(answer(), 0x0C);
}

TEST_F(RequestTest, ACardIdIsChosenFromTheListedNumbers) {
  const std::array<u16, 5> numbers = {16, 17, 18, 19, 20};
  req_choose_card_id(duel, 1, index_of(card::kOneOfFiveFromDeck), numbers);
  run_request();
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), answer()), numbers.end());

  board.deck(0, {kSentinel});
  candidate_rules.candidates = {duel.rec.player(0).deck[0]};
  // The list holds the deck card first and the five numbers behind it, 1 + 5 = 6 entries, so
  // cursor 0 is the deck card. The answer is its card index, not its card word.
  screen.decide_choice = [](Duel& d, int, int) { set_choice_cursor(d, 0); };
  req_choose_card_id(duel, 0, index_of(card::kOneOfFiveFromDeck), numbers);
  run_request();
  EXPECT_EQ(answer(), index_of(kSentinel));
  EXPECT_EQ(duel.rec.choice_list.header >> 1, 6);
}

TEST_F(RequestTest, CandidatesAreChosenForTheirCardsOnly) {
  board.deck(0, {kSentinel});
  const CardWord card = duel.rec.player(0).deck[0];
  candidate_rules.candidates = {card};
  screen.decide_choice = [](Duel& d, int, int) { set_choice_cursor(d, 0); };
  // Starts from zero, so that any other answer after the first request could only have been
  // written by it.
  duel.rec.state.request.result = {};
  req_choose_candidate(duel, 0, index_of(kGolem), 3);
  run_request();
  EXPECT_EQ(answer(), 0);  // no choice for this card
  req_choose_candidate(duel, 0, index_of(card::kGraveSummonSpell), 3);
  run_request();
  // A card word is wider than one result word: the low 16 bits go to result[0] and the rest to
  // result[1]. A word of 0x12345678 would give 0x5678 and 0x1234.
  EXPECT_EQ(answer(), card & 0xFFFF);
  EXPECT_EQ(request().result[1], card >> 16);
  EXPECT_EQ(screen.dialogs.at(0).message, duel.cards().dlg_text(239));
}

// A request that finds nothing to pick still answers, with its "none": the
// value then never is one left from an earlier request (which a LAN peer
// could not check).
TEST_F(RequestTest, ARequestWithNothingToPickAnswersNone) {
  struct Case {
    const char* name;
    std::function<void()> post;
    std::array<u16, 2> none;
  };
  screen.decide_choice = [](Duel& d, int, int) { set_choice_cursor(d, 0); };
  const std::vector<Case> cases = {
      {"a tribute with no monster", [&] { req_tribute(duel, 1, 0xFFFF, 0); }, {0xFFFF, 0x5678}},
      {"a card id from an empty list",
       [&] { req_choose_card_id(duel, 0, index_of(card::kOneOfFiveFromDeck), std::array<u16, 1>{16}); },
       {0, 0x5678}},
      {"a candidate from an empty list",
       [&] { req_choose_candidate(duel, 0, index_of(card::kGraveSummonSpell), 3); },
       {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither value is a "none", so a word the request writes can be told from one it leaves. The
    // tribute and the card id write only the first word and keep 0x5678; the candidate clears
    // both.
    duel.rec.state.request.result = {0x1234, 0x5678};
    c.post();
    run_request();
    EXPECT_EQ(request().result[0], c.none[0]);
    EXPECT_EQ(request().result[1], c.none[1]);
  }
}

// ---- yes or no -------------------------------------------------------------------------------

// The CPU's yes or no comes from its rules, asked with the card's number.
TEST_F(RequestTest, TheCpuAnswersAsItsRulesSay) {
  for (const int yes : {1, 0}) {
    candidate_rules.yes_no = yes;
    req_yes_no(duel, 1, card::kHandDamageStopper);
    run_request();
    EXPECT_EQ(answer(), yes);
    EXPECT_EQ(candidate_rules.asked_yes_no, card::kHandDamageStopper);
  }
  EXPECT_TRUE(screen.dialogs.empty());
}

TEST_F(RequestTest, TheHumanIsAskedWithTheCardsText) {
  screen.answers = {1};
  req_yes_no(duel, 0, card::kHandDamageStopper);
  run_request();
  EXPECT_EQ(answer(), 1);
  ASSERT_EQ(screen.dialogs.size(), 1u);
  EXPECT_EQ(screen.dialogs[0].kind, DLG_YES_NO);
  std::string expected;
  duel_text_format_s(duel.cards(), expected, TextId{227}, duel.cards().card_name(index_of(card::kHandDamageStopper)));
  EXPECT_EQ(screen.dialogs[0].message, expected);

  // The text names the card passed last, kGolem, and not the asking one. The answer before was 1,
  // so the 0 shows that a mere message writes an answer too.
  req_yes_no_named(duel, 0, card::kNameSealer, index_of(kGolem));  // a message only
  run_request();
  EXPECT_EQ(answer(), 0);
  EXPECT_EQ(screen.dialogs[1].kind, DLG_OK);
  duel_text_format_s(duel.cards(), expected, TextId{262}, duel.cards().card_name(index_of(kGolem)));
  EXPECT_EQ(screen.dialogs[1].message, expected);
}

TEST_F(RequestTest, ABattleRequestWithoutTheBattleMachineEndsAtOnce) {
  // A copy, so that only this duel loses its battle step and the shared table stays whole. The
  // duel points at this local, which must outlive the run below.
  FlowSteps steps = *duel.io.steps;
  steps.request_battle = nullptr;
  duel.io.steps = &steps;
  req_battle(duel, 3);
  EXPECT_EQ(req_player(duel), duel.rec.turn_player());
  run_request(1);
}

// ---- a LAN duel ---------------------------------------------------------------------------------

class LanRequestTest : public RequestTest {
 protected:
  LanRequestTest() {
    // Runs after the constructor of RequestTest, which made player 1 a CPU, so the duel_mode set
    // below has the last word.
    auto [host, guest] = LoopbackLan::make_pair();
    lan_a = std::move(host);
    lan_b = std::move(guest);
    duel.rec.duel_mode = 0;  // no CPU side; the local player 0
    duel.rec.state.turn_word |= turn_word::kLanDuel;
    duel.io.lan = lan_a.get();
    // The peer has its own screen and its own end of the link but shares the shell, so events of
    // both duels would land in one log.
    peer.io = DuelServices{&real_cards(), &peer_screen, &shell, &rules, lan_b.get(), &hints, &turn_steps()};
    peer.rec.setup.version = 1100;
    peer.rec.duel_mode = 1;  // the peer plays player 1
    peer.rec.state.turn_word |= turn_word::kLanDuel;
    peer_screen.duel = &peer;
  }
  std::unique_ptr<LoopbackLan> lan_a, lan_b;
  Duel peer;
  ScriptedScreen peer_screen;
};

TEST_F(LanRequestTest, ARequestForTheRemotePlayerIsAnsweredByThePeer) {
  req_yes_no(duel, 1, card::kHandDamageStopper);
  EXPECT_TRUE(request().state & request_state::kRemote);
  // Still 1 with no answer there: a request that waits for the peer holds back the rules behind
  // it.
  EXPECT_EQ(req_process(duel), 1);  // waits for the answer

  peer_screen.answers = {1};
  ASSERT_EQ(net_receive(peer), 1);
  ASSERT_TRUE(req_pending(peer));
  EXPECT_EQ(req_player(peer), 1);
  // run_request drives only duel, so the peer's frames are run by hand. The bound of 10 turns a
  // request that never ends into a failed check instead of a hang.
  for (int i = 0; i < 10 && req_pending(peer); ++i) {
    peer_screen.frame(peer);
    if (!duel_run_dialog(peer)) req_process(peer);
  }
  EXPECT_EQ(peer.rec.state.request.result[0], 1);

  // Receiving the answer does not close the request; it takes one more request step, which still
  // returns 1.
  ASSERT_EQ(net_receive(duel), 1);
  EXPECT_EQ(req_process(duel), 1);
  EXPECT_FALSE(req_pending(duel));
  EXPECT_EQ(answer(), 1);
}

TEST_F(LanRequestTest, ARandomDiscardIsRunWhereItWasPosted) {
  board.hand(1, {kGolem});
  req_discard_random(duel, 1, 0, 1);
  // Player 1 is remote here, yet the request is not marked so, and nothing is queued for the peer.
  EXPECT_FALSE(request().state & request_state::kRemote);
  EXPECT_EQ(lan_b->queued(), 0u);
}

// ---- the places a human's pick may take --------------------------------------

// Each request that waits for the human's pick on the board: run until its
// step looks at the pointer, then the places found by trying the step with
// the pointer on every place are those the request takes, and a right click
// goes back where the request lets it (to its message). The duel is as it
// was after the tries.
TEST_F(RequestTest, ThePlacesOfEachPickAreFoundByTryingItsStep) {
  struct Case {
    const char* what;
    std::function<void(BoardBuilder&, Duel&)> post;
    bool prompt;  // the discard prompt's own step, not the request's
    // Compared as a whole vector, so the places must stand in the order in which the probe finds
    // them.
    std::vector<BoardPlace> places;
    bool goes_back;
  };
  const std::vector<Case> cases = {
      {"a tribute, the excluded monster not",
       [](BoardBuilder& b, Duel& d) {
         b.monster(0, 1, kGolem);
         b.monster(0, 3, kSentinel);
         // A monster of the opponent, which must not be among the places for a tribute.
         b.monster(1, 2, kGolem);
         req_tribute(d, 0, make_zone_ref(0, 1), 1);
       },
       false, {{0, LOC_MONSTER_ZONE, 3}}, true},
      {"a card of the opponent's hand",
       [](BoardBuilder& b, Duel& d) {
         b.hand(0, {kGolem});
         b.hand(1, {kGolem, kSentinel, kSpell});
         req_pick_opponent_hand(d, 0);
       },
       false, {{1, LOC_HAND, 0}, {1, LOC_HAND, 1}, {1, LOC_HAND, 2}}, true},
      {"the monsters of the hand to discard",
       [](BoardBuilder& b, Duel& d) {
         b.hand(0, {kGolem, kSpell, kSentinel, kTrap});
         req_discard_filtered(d, 0, 1, true, false);
       },
       true, {{0, LOC_HAND, 0}, {0, LOC_HAND, 2}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one duel and one screen, so the setup that the reset undoes is made again,
    // and the screen's open list and input are cleared by hand.
    duel.reset();
    duel.rec.setup.version = 1100;
    make_cpu(1);
    screen.card_list_open = false;
    screen.input = {};
    c.post(board, duel);
    // The frames of the request until its step looks at the pointer.
    const auto frame = [](Duel& d) {
      // Each part runs only when those before it had nothing to do: moves, then events, then the
      // dialog, then the request step.
      if (!duel_run_move_request(d) && !evt_pump(d)) {
        if (!duel_run_dialog(d)) req_process(d);
      }
    };
    const PickStep step = c.prompt ? PickStep([](Duel& d) { req_dialog_discard_step(d); }) : PickStep(frame);
    bool polled = false;
    for (int i = 0; i < 20 && !polled; ++i) {
      screen.frame(duel);
      duel_read_input(duel);
      // The counter moves whenever a step looks at the pointer, so a change within this frame
      // tells that the request has reached its pick.
      const u32 polls = duel.pick_polls;
      frame(duel);
      if (c.prompt && screen.card_list_open) req_dialog_discard_step(duel);
      polled = duel.pick_polls != polls;
      // Drops this frame's commands, so that no click or key is left over for the next frame or
      // for the probe.
      duel.rec.screen_commands = 0;
    }
    ASSERT_TRUE(polled) << "the step looks at the pointer";
    pump();  // the board at rest, as the duel screen tries it
    // A copy taken after pump, since the events still waiting would otherwise change the state and
    // be mistaken for a trace of the tries.
    const DuelState before = duel.rec.state;
    const int hand_before = hand(0);
    const PickWait wait = probe_pick_wait(duel, step);
    EXPECT_EQ(wait.places, c.places);
    EXPECT_EQ(wait.goes_back, c.goes_back);
    EXPECT_EQ(std::memcmp(&before, &duel.rec.state, sizeof before), 0) << "the tries leave the duel as it was";
    EXPECT_EQ(hand(0), hand_before);
    // The probe must leave the test's own screen in place when it is done.
    EXPECT_EQ(duel.io.screen, &screen);
  }
}

}  // namespace
}  // namespace engine::testing
