// Moves between the lists, draws, mills and discards.
#include "engine/actions/list_moves.h"

#include <gtest/gtest.h>

#include "engine/actions/actions_fixture.h"
#include "engine/state/zone_links.h"

namespace engine {
namespace {

using namespace testing::cards;
using testing::ActionsTest;
using testing::Trigger;
using testing::WatcherCall;
using testing::queued_effects;

constexpr u16 kGnasher = 478;     // ATK 2600, queues when it reaches the graveyard
constexpr u16 kSpell = 462;
constexpr u16 kProwler = 37;      // 2037 is its second printing
constexpr u16 kForcedReveal = 660;
constexpr u16 kDiscardPenalty = 1091;

using Lists = ActionsTest;

u16 move_to(int player, int location, int index) { return static_cast<u16>(player | location << 1 | index << 8); }
u16 move_from(int player, int location, CardHandle handle) { return static_cast<u16>(player | location << 1 | handle << 8); }

TEST_F(Lists, ForcedRevealSendsAStrongMonsterToTheGraveyardAndKeepsTheHandIndex) {
  board.hand(0, {kGolem});
  board.deck(0, {kGolem, kGnasher, kSentinel});
  board.card_link(0, kPlayerRecordZone, kForcedReveal);
  collect_triggers();
  loc_draw(duel, 0, 3);

  EXPECT_EQ(posted(), (std::vector<DuelEvent>{
                          ev(EVT_CARD_REVEAL, 1, kForcedReveal, 1, 0),
                          ev(EVT_DRAW, 0, 1, 1, 0), ev(EVT_SHOW_CARD_INFO, 0, kGolem, 1, 0),
                          ev(EVT_HAND_REVEAL, 0, kGolem, 1, 0),
                          ev(EVT_DRAW, 0, 1, 1, 0), ev(EVT_SHOW_CARD_INFO, 0, kGnasher, 1, 0),
                          ev(EVT_HAND_REVEAL, 0, kGnasher, 2, 0), ev(EVT_CARD_DESTROY, 0, LOC_HAND << 8 | 2, 1, 3),
                          ev(EVT_DRAW, 0, 1, 1, 0), ev(EVT_SHOW_CARD_INFO, 0, kSentinel, 1, 0),
                          ev(EVT_HAND_REVEAL, 0, kSentinel, 2, 0)}));
  EXPECT_EQ(triggers().back(), (Trigger{TRIG_DRAWN, 1u << 16}));
  pump();
  EXPECT_EQ(duel.rec.player(0).hand_count, 3);  // the strong monster went to the graveyard
  EXPECT_EQ(duel.rec.player(0).graveyard_count, 1);
  EXPECT_EQ(duel.rec.player(0).deck_count, 0);
}

TEST_F(Lists, ARevealedSpellIsDiscardedAndTheDrawTriggerLeftOut) {
  board.deck(1, {kSpell, kGolem});
  collect_triggers();
  loc_draw_cards(duel, 1, 2, true);
  const auto moves = posted(EVT_MOVE_BY_SERIAL);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].param2, move_to(1, LOC_GRAVEYARD, 1));
  EXPECT_EQ(posted(EVT_HAND_REVEAL).back(), ev(EVT_HAND_REVEAL, 1, kGolem, 0, 0));  // the golem takes index 0
  for (const Trigger& t : triggers()) EXPECT_NE(t.code, TRIG_DRAWN);
  EXPECT_EQ(triggers().back(), (Trigger{TRIG_DISCARDED, 1}));
  EXPECT_EQ(rules.calls.back(), (WatcherCall{"draws", 1, 0}));
}

TEST_F(Lists, MillingMoreThanTheDeckHoldsMillsTheDeck) {
  board.deck(0, {kGolem, kGnasher, kSentinel});
  collect_triggers();
  loc_mill(duel, 0, 5, 0);
  EXPECT_EQ(posted(), std::vector<DuelEvent>{ev(EVT_DECK_TOP_TO_GRAVE, 0, 3, 0, 0)});
  ASSERT_EQ(queued_effects().size(), 1u);
  EXPECT_EQ(queued_effects()[0].word,
            make_trigger_word(index_of(kGnasher), kTriggerPlaceGrave, TRIGGER_FROM_ELSEWHERE, TRIG_MILLED, 0));
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{TRIG_MILLED, 0}}));
  EXPECT_EQ(rules.calls, (std::vector<WatcherCall>{{"sent", 0, 3}, {"sent", 1, 0}}));
  pump();
  EXPECT_EQ(duel.rec.player(0).graveyard_count, 3);
}

TEST_F(Lists, MillingWhileTheGraveyardBanishesRemovesWithoutTriggers) {
  board.monster(1, 0, kGraveBanisher);
  board.deck(0, {kGolem, kGnasher, kSentinel});
  collect_triggers();
  loc_mill(duel, 0, 5, 1);
  EXPECT_EQ(posted(), std::vector<DuelEvent>{ev(EVT_DECK_TOP_TO_GRAVE, 0, 3, 1, 0)});
  EXPECT_TRUE(triggers().empty());
  EXPECT_TRUE(queued_effects().empty());
  pump();
  EXPECT_EQ(duel.rec.player(0).removed_count, 3);
}

TEST_F(Lists, DiscardingWhileTheGraveyardBanishesRemovesTheCard) {
  board.monster(1, 0, kGraveBanisher);
  board.hand(0, {kGolem, kSentinel});
  collect_triggers();
  loc_discard_hand_card(duel, 0, 1);
  const CardWord card = duel.rec.player(0).hand[1];
  EXPECT_EQ(posted(EVT_MOVE_BY_SERIAL), std::vector<DuelEvent>{ev(EVT_MOVE_BY_SERIAL, 0,
                                                                   move_from(0, LOC_HAND, card_word_handle(card)),
                                                                   move_to(0, LOC_REMOVED, 0), 0)});
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{TRIG_DISCARDED, 0}}));
}

TEST_F(Lists, DiscardingCountsForTheWatchersAndTriggers) {
  board.hand(0, {kGnasher});
  collect_triggers();
  loc_discard_hand_card_cause(duel, 0, 0, 1);
  const CardHandle handle = card_word_handle(duel.rec.player(0).hand[0]);
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{TRIG_SENT_TO_GRAVE, handle | 1u << 16}, {TRIG_DISCARDED, 0}}));
  EXPECT_EQ(rules.calls, (std::vector<WatcherCall>{{"sent", 0, 1}, {"discards", 0, 1}, {"on_discard", 0, 0}}));
  ASSERT_EQ(queued_effects().size(), 1u);
  EXPECT_EQ(queued_effects()[0].word >> 25 & 0x3F, static_cast<u32>(TRIG_SENT_TO_GRAVE));
}

TEST_F(Lists, DiscardingTheCardNamedByThePenaltyLinkCostsLifePoints) {
  board.hand(0, {kGolem});
  const CardHandle handle = card_word_handle(duel.rec.player(0).hand[0]);
  board.card_link(0, kPlayerRecordZone, kDiscardPenalty, LINK_LINGERING, handle);
  loc_discard_hand_card(duel, 0, 0);
  EXPECT_EQ(posted(EVT_CARD_REVEAL), std::vector<DuelEvent>{ev(EVT_CARD_REVEAL, 0, kDiscardPenalty, 1, 0)});
  EXPECT_EQ(posted(EVT_LP_LOSS), std::vector<DuelEvent>{ev(EVT_LP_LOSS, 0, 2000, 0, 1)});
}

TEST_F(Lists, SelectedCardsGoOnTopPickedFirstEndingOnTop) {
  board.deck(0, {kGolem, kGolem, kGolem, kGolem, kGolem, kGolem, kGolem});
  ChoiceList& list = duel.rec.choice_list;
  const int picks[] = {3, 7, 1, 6, 2, 5, 4};  // pick number of each deck entry
  for (int i = 0; i < 7; ++i) {
    list.entries[i] = duel.rec.player(0).deck[i];
    list.entry_tags[i] = static_cast<u16>(picks[i] << 8 | LOC_DECK);
  }
  list.count = 7;
  loc_selected_to_deck_top(duel, 0);
  const auto tops = posted(EVT_DECK_CARD_TO_TOP);
  ASSERT_EQ(tops.size(), 5u);
  EXPECT_EQ(tops[0].param2, card_word_handle(list.entries[5]));  // the fifth pick first
  const CardWord first_pick = list.entries[2];
  const CardWord second_pick = list.entries[4];
  pump();
  EXPECT_EQ(duel.rec.player(0).deck[0], first_pick);
  EXPECT_EQ(duel.rec.player(0).deck[1], second_pick);
}

TEST_F(Lists, DeckSearchesMatchNumbersExactlyAndSetsMatchNames) {
  board.deck(0, {kGolem, 2037, kProwler});
  const CardHandle second_printing = card_word_handle(duel.rec.player(0).deck[1]);
  const CardHandle first_printing = card_word_handle(duel.rec.player(0).deck[2]);
  board.hand(0, {kGolem});
  EXPECT_EQ(loc_search_deck_to_hand(duel, 0, kProwler), 1);
  EXPECT_EQ(zone_set_from_deck(duel, 0, kProwler, 2), 1);
  EXPECT_EQ(loc_search_deck_to_hand(duel, 0, kSentinel), 0);
  EXPECT_EQ(posted(), (std::vector<DuelEvent>{
                          ev(EVT_MOVE_BY_SERIAL, 0, move_from(0, LOC_DECK, first_printing), move_to(0, LOC_HAND, 1), 0),
                          ev(EVT_MOVE_CARD, 0, static_cast<u16>(LOC_DECK << 1 | second_printing << 8), 2 << 1, 1)}));
}

TEST_F(Lists, DeckCopiesGoToTheGraveyardTheFirstOrAll) {
  board.deck(0, {kProwler, kGolem, 2037});
  EXPECT_EQ(loc_deck_copies_to_grave(duel, 0, kProwler, false, 0), 1);
  EXPECT_EQ(loc_deck_copies_to_grave(duel, 0, kProwler, true, 1), 2);
  const auto moves = posted(EVT_MOVE_BY_SERIAL);
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[2].param1, move_from(0, LOC_DECK, card_word_handle(duel.rec.player(0).deck[2])));
  EXPECT_EQ(moves[2].param3, 1);
}

TEST_F(Lists, GraveyardCardsReturnToTheHandOrTheExtraDeck) {
  board.grave(0, {kGolem, kFusion});
  board.hand(0, {kGolem});
  const CardWord golem = duel.rec.player(0).graveyard[0];
  const CardWord fusion = duel.rec.player(0).graveyard[1];
  EXPECT_EQ(loc_grave_to_hand(duel, source_link(1, 0), 0, golem), 1);
  EXPECT_EQ(loc_grave_to_hand_shown(duel, 0, fusion), 1);
  EXPECT_EQ(loc_grave_to_hand(duel, source_link(0, 0), 1, golem), 0);  // not in player 1's graveyard
  EXPECT_EQ(posted(), (std::vector<DuelEvent>{
                          ev(EVT_MOVE_BY_SERIAL, 0, move_from(0, LOC_GRAVEYARD, card_word_handle(golem)),
                             move_to(0, LOC_HAND, 1), 1),
                          ev(EVT_HAND_REVEAL, 1, kGolem, 0, 0),
                          ev(EVT_MOVE_BY_SERIAL, 0, move_from(0, LOC_GRAVEYARD, card_word_handle(fusion)),
                             move_to(0, LOC_EXTRA_DECK, 1), 0)}));
}

TEST_F(Lists, APlayedFieldSpellReplacesTheFieldSpellThere) {
  board.spell(0, kFieldZone, kField);
  board.hand(0, {kGolem, kField});
  EXPECT_EQ(loc_play_spell_from_hand(duel, 0, 1, 1), kFieldZone);
  EXPECT_EQ(posted(EVT_CARD_DESTROY).size(), 1u);
  EXPECT_EQ(posted().back(), ev(EVT_SPELL_FROM_HAND_W, 0, kField, kFieldZone << 8 | 1, 1));
  EXPECT_EQ(rules.calls.back(), (WatcherCall{"toll", 0, 0}));
}

TEST_F(Lists, ASpellFromTheHandTakesTheFirstFreeSpellZone) {
  board.spell(1, 5, kSpell);
  board.hand(1, {kSpell});
  EXPECT_EQ(loc_play_spell_from_hand(duel, 1, 0, 0), 6);
  EXPECT_EQ(posted(), std::vector<DuelEvent>{ev(EVT_SPELL_FROM_HAND_W, 1, kSpell, 6 << 8 | 0, 0)});
}

TEST_F(Lists, HandAndGraveyardCardsGoToTheDeckAndTheRemovedPile) {
  board.hand(0, {kGolem});
  board.grave(0, {kFusion, kGolem});
  board.removed(0, kSentinel);
  const CardWord hand_card = duel.rec.player(0).hand[0];
  loc_hand_to_deck(duel, 0, 0, true);
  EXPECT_EQ(loc_grave_to_deck(duel, 0, card_word_handle(duel.rec.player(0).graveyard[0]), false), 1);
  EXPECT_LT(loc_grave_to_deck(duel, 0, 0x7F, false), 0);
  loc_banish_hand_card(duel, 0, hand_card, 2);
  const auto moves = posted(EVT_MOVE_BY_SERIAL);
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0].param2, move_to(0, LOC_DECK, 0));
  EXPECT_EQ(moves[1].param2, move_to(0, LOC_EXTRA_DECK, 1));
  EXPECT_EQ(moves[2].param2, move_to(0, LOC_REMOVED, 1));  // behind the removed card already there
  EXPECT_EQ(moves[2].param3, 2);
}

}  // namespace
}  // namespace engine
