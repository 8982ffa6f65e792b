#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "effects/candidates/candidates.h"
#include "effects/fusion/fusion.h"
#include "effects/resolve/resolve.h"
#include "effects/resolve/resolve_fixture.h"
#include "effects/resolve/ritual_summon.h"
#include "effects/ritual/ritual.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/flow/player_requests.h"
#include "engine/state/board_lists.h"
#include "engine/state/card_kinds.h"
#include "engine/state/flags.h"
#include "engine/state/zone_links.h"

namespace effects::testing {
namespace {

constexpr CardNumber kGolem = card::kNormalSorcerer650;  // level 2, ATK 650
constexpr CardNumber kSentinel = card::kNormalPyre1350;  // blaze, level 3, ATK 1350
constexpr CardNumber kCrusher = card::kNormalSorcerer1550;  // level 6, ATK 1550
constexpr CardNumber kRam = card::kNormalWyrm1350;  // level 4
constexpr CardNumber kSpell = card::kDestroyAllFoeMonsters;  // a normal spell
constexpr CardNumber kTrap = card::kDestroyBothLoseAtk;  // a normal trap

using Piles = ResolveTest;
using Summons = ResolveTest;

// ---- draws, searches and discards --------------------------------------------------------------------

TEST_F(Piles, DrawsGoToTheirRowsPlayerAndAShortDeckLeavesTheLossToTheWinCheck) {
  struct Case {
    CardNumber card;
    bool negated;
    int drawer;  // -1: nobody draws
    int count;
  };
  for (const Case c : {Case{card::kHitDrawsCard, true, kHuman, 1}, Case{card::kOwnDiscardDraws2, false, kHuman, 2},
                       Case{card::kHitMakesFoeDraw2, false, kCpu, 2}, Case{card::kFlipDrawOne, true, -1, 0},
                       Case{card::kDrawTwoOnFoeExtraDraw, false, -1, 0}}) {
    fresh_board().deck(kHuman, {kGolem, kRam, kSpell}).deck(kCpu, {kGolem, kRam, kSpell});
    ChainLink link = link_of(c.card, kHuman, LOC_HAND);
    link_work(link, 1) = kCpu;  // the target player of 539
    if (c.negated) link.info |= chain_info::kNegated;
    EXPECT_GT(resolve(c.card, link), 0) << c.card;
    for (int p : {kHuman, kCpu}) EXPECT_EQ(duel.rec.player(p).hand_count, p == c.drawer ? c.count : 0) << c.card;
  }

  // Two draws from a one-card deck: one card, and the empty deck is marked.
  fresh_board().deck(kHuman, {kGolem});
  ChainLink link = link_of(card::kOwnDiscardDraws2, kHuman, LOC_HAND);
  resolve(card::kOwnDiscardDraws2, link);
  EXPECT_EQ(pile(kHuman, LOC_HAND), std::vector<CardNumber>{kGolem});
  EXPECT_TRUE(duel.rec.player(kHuman).loss_flags & loss_flag::kDeckedOut);
}

TEST_F(Piles, ASearchTakesThePickedCardRevealsItAndShuffles) {
  board.deck(kCpu, {kCrusher, kSentinel, kSpell});
  ChainLink link = link_of(card::kBattleLossSearchAtk1500, kCpu, LOC_HAND);
  EXPECT_GT(resolve(card::kBattleLossSearchAtk1500, link), 0);
  EXPECT_EQ(pile(kCpu, LOC_HAND), std::vector<CardNumber>{kSentinel}) << "the only monster of ATK 1500 or less";
  EXPECT_EQ(pile(kCpu, LOC_DECK).size(), 2u);
  ASSERT_EQ(posted(EVT_HAND_REVEAL).size(), 1u);
  EXPECT_EQ(posted(EVT_HAND_REVEAL)[0].param1, card_number_value(kSentinel));
  EXPECT_EQ(posted(EVT_DECK_SHUFFLE).size(), 1u);
}

TEST_F(Piles, ASearchWithoutCandidateTellsTheHumanShowsTheDeckAndStillShuffles) {
  for (bool empty_deck : {false, true}) {
    fresh_board();
    if (!empty_deck) board.deck(kHuman, {kCrusher, kSpell});
    ChainLink link = link_of(card::kBattleLossSearchAtk1500, kHuman, LOC_HAND);
    EXPECT_GT(resolve(card::kBattleLossSearchAtk1500, link), 0);
    EXPECT_TRUE(duel.rec.message.dialog_pending) << "message 21";
    EXPECT_EQ(req_kind(duel), REQ_VIEW_OPPONENT_DECK);
    EXPECT_EQ(req_player(duel), kCpu);
    EXPECT_EQ(posted(EVT_DECK_SHUFFLE).size(), 1u);
    EXPECT_TRUE(posted(EVT_HAND_REVEAL).empty());
    EXPECT_EQ(duel.rec.player(kHuman).hand_count, 0);
  }
}

TEST_F(Piles, Card424TakesTheSecondCopyOnlyAfterAYes) {
  for (u16 yes : {u16{1}, u16{0}}) {
    fresh_board().deck(kHuman,
                       {card::kDiscardFetchesCopies, kGolem, card::kDiscardFetchesCopies, card::kDiscardFetchesCopies});
    ChainLink link = link_of(card::kDiscardFetchesCopies, kHuman, LOC_HAND);
    // The first copy comes at once; the question follows (its answer on the fourth tick).
    EXPECT_GT(resolve(card::kDiscardFetchesCopies, link, {wait(), wait(), wait(), answer(yes)}), 0);
    EXPECT_EQ(count_of(pile(kHuman, LOC_HAND), card::kDiscardFetchesCopies), yes ? 2 : 1);
    EXPECT_EQ(count_of(pile(kHuman, LOC_DECK), card::kDiscardFetchesCopies), yes ? 1 : 2) << "never a third copy";
  }
}

TEST_F(Piles, DiscardingHandsThenDrawing) {
  // 590 with empty hands goes straight to the draws: five each.
  board.deck(kHuman, {kGolem, kGolem, kGolem, kGolem, kGolem, kRam}).deck(kCpu, {kRam, kRam, kRam, kRam, kRam, kGolem});
  ChainLink link = link_of(card::kFlipHandResetFive, kHuman, LOC_HAND);
  EXPECT_GT(resolve(card::kFlipHandResetFive, link), 0);
  EXPECT_EQ(duel.rec.player(kHuman).hand_count, 5);
  EXPECT_EQ(duel.rec.player(kCpu).hand_count, 5);

  // 1221: each player draws as many as he discarded.
  fresh_board().hand(kHuman, {kSpell, kTrap}).hand(kCpu, {kGolem, kGolem, kGolem});
  board.deck(kHuman, {kRam, kRam, kRam, kRam}).deck(kCpu, {kSentinel, kSentinel, kSentinel, kSentinel});
  link = link_of(card::kDiscardAndRedrawHands, kHuman, LOC_HAND);
  EXPECT_GT(resolve(card::kDiscardAndRedrawHands, link), 0);
  EXPECT_EQ(pile(kHuman, LOC_HAND), (std::vector<CardNumber>{kRam, kRam}));
  EXPECT_EQ(pile(kCpu, LOC_HAND), (std::vector<CardNumber>{kSentinel, kSentinel, kSentinel}));
  EXPECT_EQ(pile(kHuman, LOC_GRAVEYARD).size(), 2u);
  EXPECT_EQ(pile(kCpu, LOC_GRAVEYARD).size(), 3u);
}

TEST_F(Piles, Card1147ReturnsItsEntriesLastFirstOnePerCall) {
  board.grave(kHuman, {kGolem, kSentinel, kRam});
  ChainLink link = link_of(card::kAddThreeNormalsFromGrave, kHuman, LOC_HAND);
  const PlayerBlock& pb = duel.rec.player(kHuman);
  for (int i = 0; i < 3; ++i)
    link.targets[static_cast<std::size_t>(i)] = card_word_handle(pb.graveyard[static_cast<std::size_t>(i)]);
  link_set_target_count(link, 3);
  EXPECT_EQ(resolve(card::kAddThreeNormalsFromGrave, link), 4);
  EXPECT_EQ(pile(kHuman, LOC_HAND), (std::vector<CardNumber>{kRam, kSentinel, kGolem}));
}

TEST_F(Piles, Card1316ShufflesTheOpponentsDeckWhenAHandCardWasHis) {
  for (bool borrowed : {false, true}) {
    fresh_board().hand(kHuman, {kGolem, kSpell}).deck(kHuman, {kRam, kRam, kRam});
    board.monster(kCpu, 2, kSentinel);
    if (borrowed) hand_add(duel, kHuman, make_card_word(index_of(kTrap), kCpu, 60));
    ChainLink link = targeting(card::kRecycleHandRedraw, kHuman, LOC_HAND, {{kCpu, 2}});
    EXPECT_GT(resolve(card::kRecycleHandRedraw, link), 0);
    std::set<int> shuffled;
    for (const DuelEvent& e : posted(EVT_DECK_SHUFFLE)) shuffled.insert(event_player(e));
    EXPECT_EQ(shuffled, borrowed ? (std::set<int>{kHuman, kCpu}) : std::set<int>{kHuman});
    EXPECT_EQ(duel.rec.player(kHuman).hand_count, borrowed ? 3 : 2) << "as many drawn as were shuffled in";
    EXPECT_EQ(zone_number(kCpu, 2), kNoCard);
  }
}

TEST_F(Piles, AHumanLooksAtAnOpponentsHandCardHePoints) {
  board.hand(kCpu, {kGolem, kRam});
  ChainLink link = link_of(card::kLookOneFoeHandCard, kHuman, LOC_HAND);
  link_work(link, 1) = kCpu;
  EXPECT_GT(resolve(card::kLookOneFoeHandCard, link, {wait(), cancel(), wait(), pick_hand(kCpu, 1)}), 0);
  ASSERT_EQ(posted(EVT_HAND_REVEAL).size(), 1u);
  EXPECT_EQ(posted(EVT_HAND_REVEAL)[0].param1, card_number_value(kRam));
  EXPECT_EQ(posted(EVT_HAND_REVEAL)[0].param2, 1);

  // A CPU side looks at one at random and never waits.
  fresh_board().hand(kHuman, {kGolem});
  ChainLink cpu = link_of(card::kLookOneFoeHandCard, kCpu, LOC_HAND);
  link_work(cpu, 1) = kHuman;
  EXPECT_EQ(resolve(card::kLookOneFoeHandCard, cpu), 1);
  EXPECT_EQ(posted(EVT_HAND_REVEAL).size(), 1u);
}

// Both sides played by the CPU, their requests answered as in a duel.
class CpuPiles : public ResolveTest {
 protected:
  CpuPiles() { both_cpu(); }
};

TEST_F(CpuPiles, HandPicksExchangesAndBanishesThroughRequests) {
  // 1205: each player takes one card of the other's hand.
  board.hand(kHuman, {kGolem, kSpell}).hand(kCpu, {kTrap});
  ChainLink link = link_of(card::kHandCardSwap, kHuman, LOC_HAND);
  EXPECT_GT(resolve(card::kHandCardSwap, link), 0);
  EXPECT_EQ(count_of(pile(kHuman, LOC_HAND), kTrap), 1);
  EXPECT_EQ(pile(kCpu, LOC_HAND).size(), 1u);
  EXPECT_EQ(count_of(pile(kCpu, LOC_HAND), kTrap), 0);

  // 964: a random card of the opponent's hand is removed from play and
  // remembered on his record.
  fresh_board().hand(kCpu, {kRam});
  both_cpu();
  link = link_of(card::kRemoveHandCardThreeTurns, kHuman, LOC_HAND);
  EXPECT_GT(resolve(card::kRemoveHandCardThreeTurns, link), 0);
  EXPECT_TRUE(pile(kCpu, LOC_HAND).empty());
  EXPECT_EQ(duel.rec.player(kCpu).removed_count, 1);
  EXPECT_TRUE(player_has_card_link(duel, kCpu, card::kRemoveHandCardThreeTurns));

  // 1070 against the opponent: the card P picks is discarded.
  fresh_board().hand(kCpu, {kRam, kGolem});
  both_cpu();
  link = link_of(card::kPay1000DiscardFoeChoice, kHuman, LOC_HAND);
  link_work(link, 1) = kCpu;
  EXPECT_GT(resolve(card::kPay1000DiscardFoeChoice, link), 0);
  EXPECT_EQ(pile(kCpu, LOC_HAND).size(), 1u);
  EXPECT_EQ(pile(kCpu, LOC_GRAVEYARD).size(), 1u);

  // 1077 on the own hand: the card goes into the deck, which is shuffled.
  fresh_board().hand(kHuman, {kSpell}).deck(kHuman, {kRam});
  both_cpu();
  link = link_of(card::kShuffleFoeHandCard, kHuman, LOC_HAND);
  link_work(link, 1) = kHuman;
  EXPECT_GT(resolve(card::kShuffleFoeHandCard, link), 0);
  EXPECT_TRUE(pile(kHuman, LOC_HAND).empty());
  EXPECT_EQ(pile(kHuman, LOC_DECK).size(), 2u);
  EXPECT_EQ(posted(EVT_DECK_SHUFFLE).size(), 1u);
}

TEST_F(CpuPiles, Card969SendsEveryCopyOfTheNamedCard) {
  board.hand(kCpu, {kRam, kGolem, kRam}).deck(kCpu, {kRam, kSpell}).monster(kCpu, 0, kSentinel);
  ChainLink link = targeting(card::kSendAllCopiesToGrave, kHuman, LOC_HAND, {{kCpu, 0}});
  link_work(link, 2) = index_of(kRam);
  EXPECT_GT(resolve(card::kSendAllCopiesToGrave, link), 0);
  EXPECT_EQ(pile(kCpu, LOC_HAND), std::vector<CardNumber>{kGolem});
  EXPECT_EQ(pile(kCpu, LOC_DECK), std::vector<CardNumber>{kSpell});
  EXPECT_EQ(count_of(pile(kCpu, LOC_GRAVEYARD), kRam), 3);
}

// ---- special summons --------------------------------------------------------------------------------

TEST_F(Summons, FromTheDeckByAttributeThenShuffled) {
  board.deck(kCpu, {kCrusher, kSentinel, kGolem});
  ChainLink link = link_of(card::kBattleDeathSummonsBlaze, kCpu, LOC_HAND);
  EXPECT_GT(resolve(card::kBattleDeathSummonsBlaze, link), 0);
  EXPECT_EQ(zone_number(kCpu, 0), kSentinel) << "the blaze monster of ATK 1500 or less";
  EXPECT_TRUE(face_up(kCpu, 0));
  EXPECT_EQ(posted(EVT_DECK_SHUFFLE).size(), 1u);

  // A human who says no summons nothing; no candidate: message, nothing.
  fresh_board().deck(kHuman, {kSentinel});
  link = link_of(card::kBattleDeathSummonsBlaze, kHuman, LOC_HAND);
  EXPECT_GT(resolve(card::kBattleDeathSummonsBlaze, link, {wait(), answer(0)}), 0);
  EXPECT_EQ(zone_number(kHuman, 0), kNoCard);
  EXPECT_EQ(pile(kHuman, LOC_DECK), std::vector<CardNumber>{kSentinel});
}

TEST_F(Summons, Card1114AsksAfterEverySummonAndStops) {
  struct Case {
    std::vector<u16> answers;
    int zones_free;
    int copies;
    int summoned;
  };
  for (const Case& c : {Case{{1, 1, 0}, 5, 3, 2}, Case{{1, 1, 1, 1}, 5, 2, 2}, Case{{1, 1, 1}, 1, 3, 1},
                        Case{{0}, 5, 3, 0}}) {
    fresh_board().deck(kHuman, {kGolem});
    for (int i = 0; i < c.copies; ++i) board.deck(kHuman, {card::kBattleDeathBurnCopies});
    for (int z = 0; z < 5 - c.zones_free; ++z) board.monster(kHuman, z, kRam);
    ChainLink link = link_of(card::kBattleDeathBurnCopies, kHuman, LOC_HAND);
    std::vector<Input> inputs{wait(), wait()};
    for (u16 a : c.answers) inputs.insert(inputs.end(), {answer(a), wait(), wait()});
    EXPECT_GT(resolve(card::kBattleDeathBurnCopies, link, inputs, 60), 0);
    int on_field = 0;
    for (int z = 0; z < 5; ++z) on_field += zone_number(kHuman, z) == card::kBattleDeathBurnCopies ? 1 : 0;
    EXPECT_EQ(on_field, c.summoned);
    EXPECT_EQ(posted(EVT_DECK_SHUFFLE).size(), c.summoned > 0 ? 1u : 0u) << "shuffled only when a copy was taken";
    EXPECT_EQ(life(kCpu), 7500);
  }
}

TEST_F(Summons, Card845NeedsAllThreeInTheGraveyard) {
  for (bool all : {false, true}) {
    fresh_board().grave(kCpu, {card::kNormalStone2150, card::kNormalSorcerer900});
    if (all) board.grave(kCpu, {card::kNormalPyre1400});
    ChainLink link = link_of(card::kTrioTributeAndReturn, kCpu, LOC_HAND);
    EXPECT_GT(resolve(card::kTrioTributeAndReturn, link), 0);
    EXPECT_EQ(zone_count_monsters(duel, kCpu), all ? 3 : 0);
    EXPECT_EQ(pile(kCpu, LOC_GRAVEYARD).size(), all ? 0u : 2u);
  }
}

TEST_F(Summons, NoFurtherSummonsAfter1212And1245EvenWhenNegated) {
  for (CardNumber card : {card::kHalfLifeForViper, card::kFourTokenWall})
    for (bool negated : {false, true}) {
      fresh_board().deck(kCpu, {kGolem, card::kEffectlessComboBrute});
      ChainLink link = link_of(card, kCpu, LOC_HAND);
      if (negated) link.info |= chain_info::kNegated;
      EXPECT_GT(resolve(card, link), 0);
      EXPECT_TRUE(player_status(duel, kCpu, turn_status::kCannotNormalSummon)) << card;
      EXPECT_TRUE(player_status(duel, kCpu, turn_status::kCannotSpecialSummon)) << card;
      const int expected = negated ? 0 : card == card::kFourTokenWall ? 4 : 1;
      EXPECT_EQ(zone_count_monsters(duel, kCpu), expected) << card << " negated " << negated;
    }
}

TEST_F(Summons, TokensFillTheFreeZones) {
  board.monster(kCpu, 1, kRam);
  ChainLink link = link_of(card::kTokenPerFreeZone, kCpu, LOC_HAND);
  EXPECT_GT(resolve(card::kTokenPerFreeZone, link), 0);
  for (int z : {0, 2, 3, 4}) {
    EXPECT_EQ(zone_number(kCpu, z), card::kTidalToken);
    EXPECT_TRUE(defence(kCpu, z));
  }
}

TEST_F(Summons, Card1106DrawsWhatItCannotSummonAndSummonsSmallMonsters) {
  // After every monster is destroyed each player turns over five cards: the
  // human's spell and level-6 monster are drawn, his level-2 monster comes
  // out; the CPU's only card, a level-4 monster, comes out.
  board.deck(kHuman, {kSpell, kGolem, kCrusher}).deck(kCpu, {kRam});
  board.monster(kHuman, 0, kSentinel);
  for (int z = 0; z < 5; ++z) board.monster(kCpu, z, kSentinel);
  ChainLink link = link_of(card::kFlipWipeSummonTopFive, kHuman, LOC_HAND);
  EXPECT_GT(resolve(card::kFlipWipeSummonTopFive, link, {}, 60), 0);
  std::vector<CardNumber> drawn = pile(kHuman, LOC_HAND);
  std::ranges::sort(drawn);
  EXPECT_EQ(drawn, (std::vector<CardNumber>{kCrusher, kSpell}));
  EXPECT_EQ(zone_number(kHuman, 0), kGolem);
  EXPECT_EQ(zone_number(kCpu, 0), kRam);
  EXPECT_EQ(zone_count_monsters(duel, kCpu), 1);
  EXPECT_EQ(pile(kCpu, LOC_GRAVEYARD).size(), 5u);
}

TEST_F(Summons, Card1149SummonsAtMostAsManyAsWereReturned) {
  board.monster(kCpu, 0, kRam);
  board.hand(kCpu, {kGolem, kSentinel, kGolem});
  board.monster(kHuman, 0, kRam);
  board.monster(kHuman, 1, kGolem);
  board.hand(kHuman, {kCrusher});
  duel.rec.duel_mode |= duel_mode::cpu_bit(kHuman);  // both answered by the CPU
  ChainLink link = link_of(card::kBounceAllResetFaceDown, kCpu, LOC_HAND);
  duel.rec.state.request = {};
  // The hand picks are requests the duel answers; answer them here in turn.
  int calls = 0;
  duel.rec.chain.effect_step = kEffectStepStart;
  const auto machine = record(card::kBounceAllResetFaceDown).resolve;
  for (; calls < 80; ++calls) {
    const u16 next = machine(duel, link, nullptr) & 0xFF;
    duel.rec.chain.effect_step = static_cast<u16>((duel.rec.chain.effect_step & 0xFF00) | next);
    play_events();
    if (req_pending(duel)) {
      const int a = req_player(duel);
      if (req_kind(duel) == REQ_PICK_HAND_CARD) {
        for (int i = 0; i < duel.rec.player(a).hand_count; ++i)
          if (card_printed(duel, card_word_index(duel.rec.player(a).hand[static_cast<std::size_t>(i)])).level <= 4) {
            duel.rec.state.request.result[0] = static_cast<u16>(i);
            break;
          }
      }
      duel.rec.state.request.state &= static_cast<u16>(~request_state::kPending);
    }
    if (next == 0) break;
  }
  EXPECT_LT(calls, 80);
  EXPECT_EQ(zone_count_monsters(duel, kCpu), 1) << "one returned, one summoned";
  EXPECT_EQ(zone_count_monsters(duel, kHuman), 2);
}

TEST_F(Summons, Card1163ReturnsTheMonstersAndSummonsThemFromTheDecks) {
  board.monster(kHuman, 0, kRam);
  board.monster(kHuman, 1, kRam);
  board.monster(kCpu, 0, kGolem);
  ChainLink link = link_of(card::kFlipShuffleAllResummon, kHuman, LOC_HAND);
  EXPECT_GT(resolve(card::kFlipShuffleAllResummon, link, {}, 60), 0);
  // The returned monsters came back out (the decks held only them).
  EXPECT_EQ(zone_count_monsters(duel, kHuman) + count_of(pile(kHuman, LOC_GRAVEYARD), kRam), 2);
}

TEST_F(Summons, Card1054ShufflesAfterItsSummonFromTheDeck) {
  board.deck(kCpu, {kCrusher, kGolem});
  ChainLink link = link_of(card::kRecurringDeckSummon1500, kCpu, LOC_GRAVEYARD, SOURCE_OFF_FIELD);
  EXPECT_GT(resolve(card::kRecurringDeckSummon1500, link), 0);
  EXPECT_EQ(zone_number(kCpu, 0), kGolem);
  EXPECT_EQ(posted(EVT_DECK_SHUFFLE).size(), 1u);
}

TEST_F(Summons, Card1017NormalSummonsFromTheHandThroughTheActionMenu) {
  for (int player : {kHuman, kCpu}) {
    fresh_board().hand(player, {kGolem});
    board.monster(player, 0, card::kPaidExtraNormalSummon);
    duel.rec.state.turn_word = static_cast<u16>(player | 2 << turn_word::kPhaseShift);
    ChainLink link = link_of(card::kPaidExtraNormalSummon, player, 0, SOURCE_ON_FIELD);
    link_work(link, 1) = 1;
    const Input hover{.point_player = player, .point_location = LOC_HAND, .point_index = 0};
    // The prompt; the pointer on the hand card offers the summon; the confirm chooses it.
    EXPECT_GT(resolve(card::kPaidExtraNormalSummon, link, {wait(), hover, pick_hand(player, 0), wait()}), 0) << player;
    EXPECT_EQ(zone_number(player, 1), kGolem) << player;
    EXPECT_TRUE(face_up(player, 1)) << player;
  }
}

// Card 966 tells a human which card to pick, then asks about a second summon
// in words that say it.
TEST_F(Summons, Card966TellsAHumanToPickAKnightAndAsksAboutASecondSummon) {
  fresh_board().hand(kHuman, {card::kNormalKnight1450, kSpell, card::kNormalGaleKnight800});
  board.monster(kHuman, 0, card::kKnightWard);
  ChainLink link = link_of(card::kSummonTwoKnightsFromHand, kHuman, LOC_HAND);
  EXPECT_EQ(resolve(card::kSummonTwoKnightsFromHand, link, {}, 1), 0) << "the pick is still to come";
  EXPECT_EQ(message(), "Choose a Knight monster in your hand to special summon.");
  EXPECT_GT(resolve(card::kSummonTwoKnightsFromHand, link, {wait(), pick_hand(kHuman, 0)}), 0) << "a no ends it";
  EXPECT_EQ(message(), "Special summon another monster from your hand?");
}

TEST_F(Summons, Card966SummonsUpToTwoKnightsTheSecondAfterAYes) {
  for (u16 second : {u16{1}, u16{0}}) {
    fresh_board().hand(kHuman, {card::kNormalKnight1450, kSpell, card::kNormalGaleKnight800});
    board.monster(kHuman, 0, card::kKnightWard);
    ChainLink link = link_of(card::kSummonTwoKnightsFromHand, kHuman, LOC_HAND);
    // The first pick is not asked for; a spell is refused; the second follows a yes.
    const Input yes_and_pick{.answer = second, .point_player = kHuman, .point_location = LOC_HAND, .point_index = 1,
                             .confirm = true};
    EXPECT_GT(resolve(card::kSummonTwoKnightsFromHand, link,
                      {wait(), pick_hand(kHuman, 1), pick_hand(kHuman, 0), wait(), wait(), yes_and_pick}),
              0);
    EXPECT_EQ(zone_number(kHuman, 1), card::kNormalKnight1450);
    EXPECT_EQ(zone_number(kHuman, 2), second ? card::kNormalGaleKnight800 : kNoCard);
    EXPECT_EQ(pile(kHuman, LOC_HAND), second ? std::vector<CardNumber>{kSpell} : (std::vector<CardNumber>{kSpell, card::kNormalGaleKnight800}));
  }
}

// A human answers card 496's question and picks the hand cards one at a
// time; each goes under the deck, and the question comes back until a no.
TEST_F(Summons, Card496ReturnsTheHumansPickedHandCardsToTheBottomOfTheDeck) {
  board.hand(kHuman, {kGolem, kRam, kSpell}).deck(kHuman, {kCrusher, kCrusher});
  ChainLink link = link_of(card::kLoweredReturnsHand, kHuman, 0, SOURCE_ON_FIELD);
  const Input yes = answer(1);
  EXPECT_GT(resolve(card::kLoweredReturnsHand, link,
                    {wait(), yes, pick_hand(kHuman, 2), wait(), yes, pick_hand(kHuman, 0), wait(), answer(0)}),
            0);
  EXPECT_EQ(pile(kHuman, LOC_HAND), std::vector<CardNumber>{kRam});
  EXPECT_EQ(pile(kHuman, LOC_DECK), (std::vector<CardNumber>{kCrusher, kCrusher, kSpell, kGolem}));
}

// Card 496 puts hand cards under its player's deck. The CPU gives back what it
// would lose: the cards past the hand limit, and while its deck runs short
// (under ten cards) the cards that keep it from running out.
TEST_F(CpuPiles, Card496ReturnsTheCardsTheCpuWouldLoseToTheBottomOfItsDeck) {
  struct Case {
    const char* board;
    std::initializer_list<CardNumber> hand;
    std::initializer_list<CardNumber> deck;
    std::size_t hand_left;
  };
  const Case cases[] = {
      {"a hand of eight, a deck of plenty",
       {kGolem, kRam, kGolem, kRam, kGolem, kRam, kSpell, kTrap},
       {kCrusher, kCrusher, kCrusher, kCrusher, kCrusher, kCrusher, kCrusher, kCrusher, kCrusher, kCrusher, kCrusher},
       6},
      {"a hand of three, a deck of plenty",
       {kGolem, kRam, kSpell},
       {kCrusher, kCrusher, kCrusher, kCrusher, kCrusher, kCrusher, kCrusher, kCrusher, kCrusher, kCrusher},
       3},
      {"a hand of three, a deck of two", {kGolem, kRam, kSpell}, {kCrusher, kCrusher}, 0},
      {"a hand of four, a deck of eight",
       {kGolem, kRam, kSpell, kTrap},
       {kCrusher, kCrusher, kCrusher, kCrusher, kCrusher, kCrusher, kCrusher, kCrusher},
       2},
  };
  for (const Case& c : cases) {
    fresh_board().hand(kCpu, c.hand).deck(kCpu, c.deck);
    ChainLink link = link_of(card::kLoweredReturnsHand, kCpu, 0, SOURCE_ON_FIELD);
    EXPECT_GT(resolve(card::kLoweredReturnsHand, link), 0) << c.board;
    EXPECT_EQ(pile(kCpu, LOC_HAND).size(), c.hand_left) << c.board;
    const std::vector<CardNumber> deck = pile(kCpu, LOC_DECK);
    ASSERT_EQ(deck.size(), c.deck.size() + c.hand.size() - c.hand_left) << c.board;
    // The deck's own cards are still on top: the returned ones went under them.
    for (std::size_t i = 0; i < c.deck.size(); ++i) EXPECT_EQ(deck[i], kCrusher) << c.board << ", deck card " << i;
  }
}

TEST_F(CpuPiles, RevivalsFromTheGraveyards) {
  // 1520: the opponent may bring back a monster of his graveyard.
  board.grave(kCpu, {kRam});
  ChainLink link = link_of(card::kGraveSummonOffer, kHuman, LOC_HAND);
  EXPECT_GT(resolve(card::kGraveSummonOffer, link), 0);
  EXPECT_EQ(zone_number(kCpu, 0), kRam);

  // 1116 from the graveyard: one monster for each player, the turn player first.
  fresh_board().grave(kHuman, {kGolem}).grave(kCpu, {kSentinel});
  both_cpu();
  link = link_of(card::kGraveSummonFlip, kHuman, LOC_GRAVEYARD, SOURCE_OFF_FIELD);
  link_set_work_pair(link, 1, duel.rec.player(kHuman).graveyard[0]);
  link_set_work_pair(link, 3, duel.rec.player(kCpu).graveyard[0]);
  EXPECT_GT(resolve(card::kGraveSummonFlip, link), 0);
  EXPECT_EQ(zone_number(kHuman, 0), kGolem);
  EXPECT_EQ(zone_number(kCpu, 0), kSentinel);

  // 1008: the chosen graveyard monster, only while it is still there.
  for (bool still_there : {true, false}) {
    fresh_board().grave(kCpu, {kRam});
    both_cpu();
    link = link_of(card::kReviveFromEitherGrave, kHuman, LOC_HAND);
    const CardWord chosen = duel.rec.player(kCpu).graveyard[0];
    eff_add_card_word_target(link, chosen);
    if (!still_there) {
      grave_remove_card(duel, kCpu, chosen);
      hand_add(duel, kCpu, chosen);
    }
    EXPECT_GT(resolve(card::kReviveFromEitherGrave, link), 0);
    EXPECT_EQ(zone_number(kHuman, 0), still_there ? kRam : kNoCard);
    EXPECT_EQ(pile(kCpu, LOC_HAND).size(), still_there ? 0u : 1u);
  }

  // 762 from the hand: summoned in defence, linked, and P pays 1000.
  fresh_board().hand(kHuman, {kSpell, card::kFlipShuffleIntoFoeDeck});
  both_cpu();
  link = link_of(card::kFlipShuffleIntoFoeDeck, kHuman, LOC_HAND, SOURCE_OFF_FIELD);
  link_set_handle(link, card_word_handle(duel.rec.player(kHuman).hand[1]));
  EXPECT_GT(resolve(card::kFlipShuffleIntoFoeDeck, link), 0);
  EXPECT_EQ(zone_number(kHuman, 0), card::kFlipShuffleIntoFoeDeck);
  EXPECT_TRUE(defence(kHuman, 0));
  EXPECT_EQ(life(kHuman), 7000);
}

// ---- the fusion summon ----------------------------------------------------------------------------

// Every recipe, the first material in a monster zone and the others in the
// hand: the CPU takes its default materials, a human picks them (the hand
// ones last first, so the hand closes up between them).
TEST_F(Summons, EveryFusionRecipeFromZonesAndHand) {
  const auto fuse = [&](CardNumber fusion, std::vector<CardNumber> materials, int player) {
    SCOPED_TRACE(::testing::Message() << "fusion " << fusion << " player " << player);
    fresh_board().extra(player, {fusion}).hand(player, {kSpell});
    // The first material (when a monster) and fusion monsters stand on the
    // field, the others are in the hand.
    std::vector<int> zones;
    int in_hand = 0;
    for (std::size_t i = 0; i < materials.size(); ++i) {
      const u16 m = index_of(materials[i]);
      if ((i == 0 && duel.facts().is_monster(m)) || card_is_fusion_monster(duel, m)) {
        const int zone = 2 + static_cast<int>(zones.size());
        board.monster(player, zone, materials[i]);
        zones.push_back(zone);
      } else {
        board.hand(player, {materials[i]});
        ++in_hand;
      }
    }
    ChainLink link = link_of(card::kFusionSummonSpell, player, LOC_HAND);
    std::vector<Input> inputs;
    if (player == kHuman) {
      inputs = {wait(), wait(), wait()};  // the prompt, the list (entry 0 picked), the materials prompt
      for (int i = in_hand; i >= 1; --i) inputs.push_back(pick_hand(kHuman, i));
      for (int zone : zones) inputs.push_back(pick(kHuman, zone));
    }
    EXPECT_GT(resolve(card::kFusionSummonSpell, link, inputs, 40), 0);
    EXPECT_EQ(zone_number(player, 0), fusion);
    EXPECT_EQ(pile(player, LOC_GRAVEYARD).size(), materials.size());
    EXPECT_EQ(pile(player, LOC_HAND), std::vector<CardNumber>{kSpell});
    ASSERT_EQ(posted(EVT_FUSION).size(), 1u);
  };
  for (const FusionRecord2& r : g_FusionTable2)
    for (int player : {kHuman, kCpu}) fuse(r.fusion, {r.material1, r.material2}, player);
  for (const FusionRecord3& r : g_FusionTable3)
    if (r.material1 != kNoCard)
      for (int player : {kHuman, kCpu}) fuse(r.fusion, {r.material1, r.material2, r.material3}, player);
}

TEST_F(Summons, Card1547RemovesItsMaterialsFromPlay) {
  board.extra(kCpu, {card::kFusionPsion2650}).hand(kCpu, {card::kCoinTossBoardWipe});
  board.monster(kCpu, 1, card::kNormalWyrm300);
  board.spell(kCpu, 10, card::kBanishingFusion);
  ChainLink link = link_of(card::kBanishingFusion, kCpu, 10, SOURCE_ON_FIELD);
  EXPECT_GT(resolve(card::kBanishingFusion, link), 0);
  EXPECT_EQ(zone_number(kCpu, 0), card::kFusionPsion2650);
  EXPECT_EQ(zone_number(kCpu, 1), kNoCard);
  EXPECT_TRUE(pile(kCpu, LOC_GRAVEYARD).empty());
  EXPECT_EQ(duel.rec.player(kCpu).removed_count, 2);
}

// Fusion materials, from the hand and from the field, lie in the graveyard
// as sent there rather than destroyed: the mark the cards that gather such
// cards look for (card 1524). A destroyed monster carries no such mark.
TEST_F(Summons, FusionMaterialsAreMarkedAsSentRatherThanDestroyed) {
  constexpr CardNumber kGatherer = card::kFlipReclaimsTwo;
  board.extra(kCpu, {card::kFusionPsion2650}).hand(kCpu, {card::kCoinTossBoardWipe, kSpell});
  board.monster(kCpu, 1, card::kNormalWyrm300);
  board.monster(kCpu, 2, kRam);
  ChainLink destroyer = link_of(kSpell, kHuman, LOC_HAND);
  ASSERT_EQ(zone_destroy_one(duel, destroyer, kCpu, 2), 1);
  play_events();
  ChainLink link = link_of(card::kFusionSummonSpell, kCpu, LOC_HAND);
  EXPECT_GT(resolve(card::kFusionSummonSpell, link), 0);
  ASSERT_EQ(pile(kCpu, LOC_GRAVEYARD), (std::vector<CardNumber>{kRam, card::kCoinTossBoardWipe, card::kNormalWyrm300}));
  const auto how_left = [&](int i) { return (duel.rec.player(kCpu).graveyard[static_cast<std::size_t>(i)] >> 19) & 3; };
  EXPECT_EQ(how_left(0), 0u) << "destroyed";
  EXPECT_EQ(how_left(1), 2u) << "from the hand";
  EXPECT_EQ(how_left(2), 2u) << "from the field";
  EXPECT_EQ(eff_build_candidates(duel, kCpu, kGatherer, 0), 2);
}

TEST_F(Summons, AHumansFusionPicksRefuseWhatTheRecipeDoesNotNeed) {
  // Fusion 68 of cards 3 and 15 with the field full: the first pick must free
  // a zone (the hand card is refused) and a monster of no recipe is refused.
  board.extra(kHuman, {card::kFusionPsion2650}).hand(kHuman, {card::kCoinTossBoardWipe});
  board.monster(kHuman, 0, card::kNormalWyrm300);
  for (int z = 1; z < 5; ++z) board.monster(kHuman, z, kRam);
  ChainLink link = link_of(card::kFusionSummonSpell, kHuman, LOC_HAND);
  const std::vector<Input> refused{wait(), wait(), wait(), pick_hand(kHuman, 0), pick(kHuman, 1), wait()};
  EXPECT_EQ(resolve(card::kFusionSummonSpell, link, refused, 6), 0) << "still picking";
  EXPECT_EQ(zone_number(kHuman, 0), card::kNormalWyrm300);
  EXPECT_GT(resolve(card::kFusionSummonSpell, link, {wait(), wait(), wait(), pick(kHuman, 0), pick_hand(kHuman, 0)}),
            0);
  EXPECT_EQ(zone_number(kHuman, 0), card::kFusionPsion2650);
  EXPECT_EQ(pile(kHuman, LOC_GRAVEYARD), (std::vector<CardNumber>{card::kNormalWyrm300, card::kCoinTossBoardWipe}));

  // With a free zone: one substitute stands in, a second is refused.
  fresh_board()
      .extra(kHuman, {card::kFusionPsion2650})
      .hand(kHuman, {card::kSubstituteSerpent, card::kSubstituteSeraphTerra, card::kCoinTossBoardWipe});
  board.monster(kHuman, 0, card::kNormalWyrm300);
  link = link_of(card::kFusionSummonSpell, kHuman, LOC_HAND);
  EXPECT_GT(resolve(card::kFusionSummonSpell, link,
                    {wait(), wait(), wait(), pick_hand(kHuman, 0), pick_hand(kHuman, 1), pick(kHuman, 0)}),
            0);
  EXPECT_EQ(zone_number(kHuman, 0), card::kFusionPsion2650);
  EXPECT_EQ(pile(kHuman, LOC_GRAVEYARD), (std::vector<CardNumber>{card::kSubstituteSerpent, card::kNormalWyrm300}));
  EXPECT_EQ(pile(kHuman, LOC_HAND), (std::vector<CardNumber>{card::kSubstituteSeraphTerra, card::kCoinTossBoardWipe}));
}

// ---- the ritual summon -----------------------------------------------------------------------------

CardNumber ritual_monster_of(const RitualEntry e) { return ritual_monster(e); }

TEST_F(Summons, EveryRitualWithExactTributesForCpuAndHuman) {
  for (std::size_t i = 0; i < kRitualCount; ++i) {
    const RitualEntry e = g_RitualTable[i];
    const int level = ritual_level(e);
    for (int player : {kHuman, kCpu}) {
      SCOPED_TRACE(::testing::Message() << "ritual " << ritual_spell(e) << " player " << player);
      // Level-2 and level-4 tributes: a level-6 monster on the field, or
      // monsters that reach the level without a superfluous one.
      fresh_board().hand(player, {ritual_monster_of(e)});
      std::vector<Input> inputs{wait()};
      int zone = 0;
      for (int left = level; left > 0; left -= left >= 4 ? 4 : 2) {
        board.monster(player, zone, left >= 4 ? kRam : kGolem);
        inputs.push_back(pick(player, zone++));
      }
      board.monster(opponent_of(player), 0, kCrusher);  // not the CPU's to take
      ChainLink link = link_of(ritual_spell(e), player, LOC_HAND);
      EXPECT_GT(resolve(ritual_spell(e), link, player == kHuman ? inputs : std::vector<Input>{}, 40), 0);
      int summoned = 0;
      for (int z = 0; z < 5; ++z) summoned += zone_number(player, z) == ritual_monster(e) ? 1 : 0;
      EXPECT_EQ(summoned, 1);
      EXPECT_EQ(zone_count_monsters(duel, player), 1) << "every tribute taken";
      EXPECT_EQ(zone_number(opponent_of(player), 0), kCrusher);
    }
  }
}

TEST_F(Summons, ASuperfluousRitualTributeIsRefused) {
  // Ritual 670 (level 8): two level-4 monsters complete it; the level-2 one
  // would be superfluous before or after a level-4 one.
  board.hand(kHuman, {card::kRitualStone2850});
  board.monster(kHuman, 0, kRam);
  board.monster(kHuman, 1, kRam);
  board.monster(kHuman, 2, kGolem);
  ChainLink link = link_of(card::kRitualStone8, kHuman, LOC_HAND);
  EXPECT_GT(
      resolve(card::kRitualStone8, link, {wait(), pick(kHuman, 2), pick(kHuman, 0), pick(kHuman, 2), pick(kHuman, 1)}),
      0);
  EXPECT_EQ(zone_number(kHuman, 2), kGolem);
  EXPECT_EQ(count_of(pile(kHuman, LOC_GRAVEYARD), kRam), 2);
  EXPECT_EQ(zone_number(kHuman, 0), card::kRitualStone2850);
}

TEST_F(Summons, ACpuRitualWithNothingLeftToTributeFailsCleanly) {
  board.hand(kCpu, {card::kHoldsAttachedFoe});
  ChainLink link = link_of(card::kRitualSummonsFoeHolder, kCpu, LOC_HAND);
  // The level is still owed but nothing fits any more (the tributes left the
  // board after the activation).
  duel.rec.chain.effect_step = static_cast<u16>(1 << 8 | ritual_step::kCpuTributes);
  const u16 next = record(card::kRitualSummonsFoeHolder).resolve(duel, link, nullptr);
  EXPECT_EQ(next, 0);
  EXPECT_EQ(pile(kCpu, LOC_HAND), std::vector<CardNumber>{card::kHoldsAttachedFoe});
  EXPECT_EQ(zone_count_monsters(duel, kCpu), 0);
}

TEST_F(Summons, TheRitualPromptClosesOnceNothingLeftCanPay) {
  // Ritual 670 (level 8) with two level-4 monsters: the human's prompt waits
  // while they may be offered, and closes once one has left the field (the
  // other can no longer pay the level).
  board.hand(kHuman, {card::kRitualStone2850});
  board.monster(kHuman, 0, kRam);
  board.monster(kHuman, 1, kRam);
  ChainLink link = link_of(card::kRitualStone8, kHuman, LOC_HAND);
  duel.rec.chain.links[0] = link;
  duel.rec.chain.link_count = 1;
  duel.rec.chain.effect_step = static_cast<u16>(1 << 8 | kResolveStart);
  EXPECT_EQ(record(card::kRitualStone8).resolve(duel, link, nullptr), ritual_step::kHumanTributes)
      << "the human is asked";
  EXPECT_EQ(eff_ritual_pick_tribute(duel), 0);
  loc_remove_card(duel, kHuman, LOC_MONSTER_ZONE, 0);
  EXPECT_EQ(eff_ritual_pick_tribute(duel), 1);
  EXPECT_EQ(eff_ritual_remaining_level(duel), 8) << "nothing was paid";
}

}  // namespace
}  // namespace effects::testing
