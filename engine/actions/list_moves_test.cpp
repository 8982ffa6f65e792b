// Moves between the lists, draws, mills and discards.
#include "engine/actions/list_moves.h"

#include <gtest/gtest.h>

#include "engine/actions/actions_fixture.h"
#include "engine/cards/card_names.h"
#include "engine/state/zone_links.h"

namespace engine {
namespace {

using namespace testing::cards;
using testing::ActionsTest;
using testing::Face;
using testing::Pos;
using testing::Trigger;
using testing::WatcherCall;
using testing::queued_effects;

// Serves two roles: its 2600 ATK is above kForcedRevealAtk (1500), so a draw under kForcedReveal
// takes it, and its own graveyard effect gives the mill and discard tests an entry to find in
// queued_effects().
constexpr CardNumber kGnasher = card::kGraveReturnsToDeckTop;  // ATK 2600, queues when it reaches the graveyard
constexpr CardNumber kSpell = card::kOwnDiscardDraws2;
// A pair of numbers sharing one name, so the deck tests can tell an exact number match from a name
// match.
constexpr CardNumber kProwler = card::kNormalBeast950;  // 2037 is its second printing
constexpr CardNumber kForcedReveal = card::kPurgeFoeStrongMonsters;
constexpr CardNumber kDiscardPenalty = card::kSpellFromFoeGrave;

using Lists = ActionsTest;

// Packs a destination as the move events carry it: player in bit 0, list from bit 1, index from
// bit 8. Player 1 and index 1 give 1 | location << 1 | 256. The cast to u16 leaves eight bits for
// the index.
u16 move_to(int player, int location, int index) { return static_cast<u16>(player | location << 1 | index << 8); }
// Same layout as move_to, but the top byte holds the card's handle instead of an index. The source
// is thus named by card, not by position, and stays valid when earlier moves shift the list.
u16 move_from(int player, int location, CardHandle handle) {
  return static_cast<u16>(player | location << 1 | handle << 8);
}

// The pattern used in most tests here: the call only posts events, posted() checks them in order,
// and pump() then plays them so the piles can be checked. The hand starts with one card, so the
// drawn golem is shown at index 1 and the gnasher at 2. The gnasher is destroyed from there, and
// the sentinel is shown at index 2 again, because a destroyed card must not use up a hand index.
TEST_F(Lists, ForcedRevealSendsAStrongMonsterToTheGraveyardAndKeepsTheHandIndex) {
  board.hand(0, {kGolem});
  board.deck(0, {kGolem, kGnasher, kSentinel});
  board.card_link(0, kPlayerRecordZone, kForcedReveal);
  collect_triggers();
  loc_draw(duel, 0, 3);

  // The link's card is revealed once, ahead of the draws, not once per card. In the destroy event
  // the list sits in the high byte and the hand index in the low byte, unlike the words built by
  // move_to.
  EXPECT_EQ(posted(), (std::vector<DuelEvent>{
                          ev(EVT_CARD_REVEAL, 1, kForcedReveal, 1, 0),
                          ev(EVT_DRAW, 0, 1, 1, 0), ev(EVT_SHOW_CARD_INFO, 0, kGolem, 1, 0),
                          ev(EVT_HAND_REVEAL, 0, kGolem, 1, 0),
                          ev(EVT_DRAW, 0, 1, 1, 0), ev(EVT_SHOW_CARD_INFO, 0, kGnasher, 1, 0),
                          ev(EVT_HAND_REVEAL, 0, kGnasher, 2, 0), ev(EVT_CARD_DESTROY, 0, LOC_HAND << 8 | 2, 1, 3),
                          ev(EVT_DRAW, 0, 1, 1, 0), ev(EVT_SHOW_CARD_INFO, 0, kSentinel, 1, 0),
                          ev(EVT_HAND_REVEAL, 0, kSentinel, 2, 0)}));
  // Losing one of the three cards does not suppress the draw trigger, which comes after any other
  // trigger raised by the call.
  EXPECT_EQ(triggers().back(), (Trigger{TRIG_DRAWN, 1u << 16}));
  pump();
  EXPECT_EQ(pile(0, LOC_HAND), (std::vector<CardNumber>{kGolem, kGolem, kSentinel}));
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), std::vector<CardNumber>{kGnasher});  // the strong monster
  EXPECT_TRUE(pile(0, LOC_DECK).empty());
}

TEST_F(Lists, ARevealedSpellIsDiscardedAndTheDrawTriggerLeftOut) {
  board.deck(1, {kSpell, kGolem});
  collect_triggers();
  loc_draw_cards(duel, 1, 2, true);
  const auto moves = posted(EVT_MOVE_BY_SERIAL);
  ASSERT_EQ(moves.size(), 1u);
  // The index is 1 although this graveyard is empty, so it is not the slot the card will take. The
  // removed pile differs: there the expected index is the number of cards already in it.
  EXPECT_EQ(moves[0].param2, move_to(1, LOC_GRAVEYARD, 1));
  EXPECT_EQ(posted(EVT_HAND_REVEAL).back(), ev(EVT_HAND_REVEAL, 1, kGolem, 0, 0));  // the golem takes index 0
  for (const Trigger& t : triggers()) EXPECT_NE(t.code, TRIG_DRAWN);
  // The trigger's value is the player who discarded, here 1; the discards by player 0 below expect
  // 0.
  EXPECT_EQ(triggers().back(), (Trigger{TRIG_DISCARDED, 1}));
  // The watchers hear of the draw last, after whatever the discard of the spell reported.
  EXPECT_EQ(rules.calls.back(), (WatcherCall{"draws", 1, 0}));
  pump();
  EXPECT_EQ(pile(1, LOC_HAND), std::vector<CardNumber>{kGolem});
  EXPECT_EQ(pile(1, LOC_GRAVEYARD), std::vector<CardNumber>{kSpell});
  EXPECT_TRUE(player_status(duel, 1, turn_status::kHandSeen));  // revealed: the hand is reseeded later
}

TEST_F(Lists, MillingMoreThanTheDeckHoldsMillsTheDeck) {
  board.deck(0, {kGolem, kGnasher, kSentinel});
  collect_triggers();
  loc_mill(duel, 0, 5, 0);
  // Asking for 5 from a deck of 3 posts a single event with the count cut to 3, not one event per
  // card.
  EXPECT_EQ(posted(), std::vector<DuelEvent>{ev(EVT_DECK_TOP_TO_GRAVE, 0, 3, 0, 0)});
  ASSERT_EQ(queued_effects().size(), 1u);
  // Only the gnasher has an effect to queue, and its word carries the mill code, where a discard
  // of the same card carries TRIG_SENT_TO_GRAVE.
  EXPECT_EQ(queued_effects()[0].word,
            make_trigger_word(index_of(kGnasher), kTriggerPlaceGrave, TRIGGER_FROM_ELSEWHERE, TRIG_MILLED, 0));
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{TRIG_MILLED, 0}}));
  // Both players are reported, the second with a count of 0, so a watcher must cope with a call in
  // which nothing was sent.
  EXPECT_EQ(rules.calls, (std::vector<WatcherCall>{{"sent", 0, 3}, {"sent", 1, 0}}));
  pump();
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), (std::vector<CardNumber>{kGolem, kGnasher, kSentinel}));
}

// The gnasher queues an effect in the ordinary mill above but none here, since it never reaches
// the graveyard. The banisher stands on the opponent's side and still affects player 0's cards.
TEST_F(Lists, MillingWhileTheGraveyardBanishesRemovesWithoutTriggers) {
  board.monster(1, 0, card::kGraveBanisher);
  board.deck(0, {kGolem, kGnasher, kSentinel});
  collect_triggers();
  loc_mill(duel, 0, 5, 1);
  // The event is still the deck-to-graveyard one even though the cards end up removed; the removed
  // pile is checked only after the playback.
  EXPECT_EQ(posted(), std::vector<DuelEvent>{ev(EVT_DECK_TOP_TO_GRAVE, 0, 3, 1, 0)});
  EXPECT_TRUE(triggers().empty());
  EXPECT_TRUE(queued_effects().empty());
  pump();
  EXPECT_EQ(duel.rec.player(0).removed_count, 3);
}

TEST_F(Lists, DiscardingWhileTheGraveyardBanishesRemovesTheCard) {
  board.monster(1, 0, card::kGraveBanisher);
  board.hand(0, {kGolem, kSentinel});
  collect_triggers();
  loc_discard_hand_card(duel, 0, 1);
  // Reading the card after the discard works because the record is unchanged until pump(): the
  // sentinel is still at hand index 1.
  const CardWord card = duel.rec.player(0).hand[1];
  EXPECT_EQ(posted(EVT_MOVE_BY_SERIAL), std::vector<DuelEvent>{ev(EVT_MOVE_BY_SERIAL, 0,
                                                                   move_from(0, LOC_HAND, card_word_handle(card)),
                                                                   move_to(0, LOC_REMOVED, 0), 0)});
  // It still counts as a discard, but no TRIG_SENT_TO_GRAVE is raised because the card goes to the
  // removed pile.
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{TRIG_DISCARDED, 0}}));
  pump();
  EXPECT_EQ(pile(0, LOC_REMOVED), std::vector<CardNumber>{kSentinel});
  EXPECT_EQ(pile(0, LOC_HAND), std::vector<CardNumber>{kGolem});
}

TEST_F(Lists, DiscardingCountsForTheWatchersAndTriggers) {
  board.hand(0, {kGnasher});
  collect_triggers();
  loc_discard_hand_card_cause(duel, 0, 0, 1);
  const CardHandle handle = card_word_handle(duel.rec.player(0).hand[0]);
  // The order matters: the card's arrival in the graveyard is raised before the discard. The shift
  // binds tighter than the or, so the first value is the handle with bit 16 set.
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{TRIG_SENT_TO_GRAVE, handle | 1u << 16}, {TRIG_DISCARDED, 0}}));
  EXPECT_EQ(rules.calls, (std::vector<WatcherCall>{{"sent", 0, 1}, {"discards", 0, 1}, {"on_discard", 0, 0}}));
  ASSERT_EQ(queued_effects().size(), 1u);
  // Bits 25 to 30 of the queued word hold the trigger code: the shift drops the lower 25 bits and
  // 0x3F keeps six. The effect is queued for being sent to the graveyard, not for being discarded.
  EXPECT_EQ(queued_effects()[0].word >> 25 & 0x3F, static_cast<u32>(TRIG_SENT_TO_GRAVE));
  pump();
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), std::vector<CardNumber>{kGnasher});
  EXPECT_TRUE(pile(0, LOC_HAND).empty());
}

// The link stores the handle of one particular card, and discarding that card reveals the link's
// card and costs its owner 2000. The life points themselves change only in the playback.
TEST_F(Lists, DiscardingTheCardNamedByThePenaltyLinkCostsLifePoints) {
  board.hand(0, {kGolem});
  const CardHandle handle = card_word_handle(duel.rec.player(0).hand[0]);
  board.card_link(0, kPlayerRecordZone, kDiscardPenalty, LINK_LINGERING, handle);
  loc_discard_hand_card(duel, 0, 0);
  EXPECT_EQ(posted(EVT_CARD_REVEAL), std::vector<DuelEvent>{ev(EVT_CARD_REVEAL, 0, kDiscardPenalty, 1, 0)});
  EXPECT_EQ(posted(EVT_LP_LOSS), std::vector<DuelEvent>{ev(EVT_LP_LOSS, 0, 2000, 0, 1)});
  pump();
  EXPECT_EQ(duel.rec.player(0).life_points, kStartingLifePoints - 2000);
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), std::vector<CardNumber>{kGolem});
}

TEST_F(Lists, SelectedCardsGoOnTopPickedFirstEndingOnTop) {
  // All seven cards have the same number, so the checks compare handles and whole card words;
  // comparing numbers would pass for any order.
  board.deck(0, {kGolem, kGolem, kGolem, kGolem, kGolem, kGolem, kGolem});
  ChoiceList& list = duel.rec.choice_list;
  const int picks[] = {3, 7, 1, 6, 2, 5, 4};  // pick number of each deck entry
  for (int i = 0; i < 7; ++i) {
    list.entries[i] = duel.rec.player(0).deck[i];
    // A tag holds the pick number in the high byte and the list the card is in in the low byte.
    // Entry 2 is the first pick, entry 4 the second and entry 5 the fifth.
    list.entry_tags[i] = static_cast<u16>(picks[i] << 8 | LOC_DECK);
  }
  list.count = 7;
  loc_selected_to_deck_top(duel, 0);
  const auto tops = posted(EVT_DECK_CARD_TO_TOP);
  // Picks 6 and 7, entries 3 and 1, are left where they are: at most five cards are moved.
  ASSERT_EQ(tops.size(), 5u);
  EXPECT_EQ(tops[0].param2, card_word_handle(list.entries[5]));  // the fifth pick first
  const CardWord first_pick = list.entries[2];
  const CardWord second_pick = list.entries[4];
  pump();
  EXPECT_EQ(duel.rec.player(0).deck[0], first_pick);
  EXPECT_EQ(duel.rec.player(0).deck[1], second_pick);
}

TEST_F(Lists, DeckSearchesMatchNumbersExactlyAndSetsMatchNames) {
  board.deck(0, {kGolem, card::kNormalBeast950Reprint, kProwler});
  const CardHandle second_printing = card_word_handle(duel.rec.player(0).deck[1]);
  const CardHandle first_printing = card_word_handle(duel.rec.player(0).deck[2]);
  board.hand(0, {kGolem});
  // The exact match passes over the reprint at index 1 and takes the card at index 2. The set by
  // name, on the next line, takes the reprint because it comes first from the top.
  EXPECT_EQ(loc_search_deck_to_hand(duel, 0, kProwler), 1);
  EXPECT_EQ(zone_set_from_deck(duel, 0, kProwler, 2), 1);
  EXPECT_EQ(loc_search_deck_to_hand(duel, 0, kSentinel), 0);
  EXPECT_EQ(posted(), (std::vector<DuelEvent>{
                          ev(EVT_MOVE_BY_SERIAL, 0, move_from(0, LOC_DECK, first_printing), move_to(0, LOC_HAND, 1), 0),
                          ev(EVT_MOVE_CARD, 0, static_cast<u16>(LOC_DECK << 1 | second_printing << 8), 2 << 1, 1)}));
  pump();
  EXPECT_EQ(pile(0, LOC_HAND), (std::vector<CardNumber>{kGolem, kProwler}));
  EXPECT_EQ(pile(0, LOC_DECK), std::vector<CardNumber>{kGolem});
  EXPECT_EQ(zone_number(0, 2), card::kNormalBeast950Reprint);
  // Masking both bits and comparing with one checks two things at once: face up is set and defence
  // is clear.
  EXPECT_EQ(zone_record(duel, 0, 2).state & (zone_state::kFaceUp | zone_state::kDefence), zone_state::kFaceUp);
}

TEST_F(Lists, DeckCopiesGoToTheGraveyardTheFirstOrAll) {
  board.deck(0, {kProwler, kGolem, card::kNormalBeast950Reprint});
  EXPECT_EQ(loc_deck_copies_to_grave(duel, 0, kProwler, false, 0), 1);
  // Returns 2, not 1, because the copy moved by the call before is still in the deck until pump().
  // The two results add up to 3 while only two cards leave, so the return value counts moves
  // posted.
  EXPECT_EQ(loc_deck_copies_to_grave(duel, 0, kProwler, true, 1), 2);
  const auto moves = posted(EVT_MOVE_BY_SERIAL);
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[2].param1, move_from(0, LOC_DECK, card_word_handle(duel.rec.player(0).deck[2])));
  EXPECT_EQ(moves[2].param3, 1);
  pump();  // the first copy is moved twice: the second move finds it gone and does nothing
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), (std::vector<CardNumber>{kProwler, card::kNormalBeast950Reprint}));
  EXPECT_EQ(pile(0, LOC_DECK), std::vector<CardNumber>{kGolem});
}

TEST_F(Lists, GraveyardCardsReturnToTheHandOrTheExtraDeck) {
  board.grave(0, {kGolem, kFusion});
  board.hand(0, {kGolem});
  const CardWord golem = duel.rec.player(0).graveyard[0];
  const CardWord fusion = duel.rec.player(0).graveyard[1];
  EXPECT_EQ(loc_grave_to_hand(duel, source_link(1, 0), 0, golem), 1);
  // A fusion monster asked back to the hand goes to the extra deck instead, and the call still
  // returns 1. A caller cannot take 1 to mean that the hand grew.
  EXPECT_EQ(loc_grave_to_hand_shown(duel, 0, fusion), 1);
  // The golem is still in player 0's graveyard at this point, so the 0 comes from searching the
  // wrong player's pile. The failed call posts nothing, as the list below shows.
  EXPECT_EQ(loc_grave_to_hand(duel, source_link(0, 0), 1, golem), 0);  // not in player 1's graveyard
  EXPECT_EQ(posted(), (std::vector<DuelEvent>{
                          ev(EVT_MOVE_BY_SERIAL, 0, move_from(0, LOC_GRAVEYARD, card_word_handle(golem)),
                             move_to(0, LOC_HAND, 1), 1),
                          ev(EVT_HAND_REVEAL, 1, kGolem, 0, 0),
                          ev(EVT_MOVE_BY_SERIAL, 0, move_from(0, LOC_GRAVEYARD, card_word_handle(fusion)),
                             move_to(0, LOC_EXTRA_DECK, 1), 0)}));
  pump();
  EXPECT_EQ(pile(0, LOC_HAND), (std::vector<CardNumber>{kGolem, kGolem}));
  EXPECT_EQ(pile(0, LOC_EXTRA_DECK), std::vector<CardNumber>{kFusion});
  EXPECT_TRUE(pile(0, LOC_GRAVEYARD).empty());
}

TEST_F(Lists, APlayedFieldSpellReplacesTheFieldSpellThere) {
  board.spell(0, kFieldZone, kField);
  board.hand(0, {kGolem, kField});
  EXPECT_EQ(loc_play_spell_from_hand(duel, 0, 1, 1), kFieldZone);
  EXPECT_EQ(posted(EVT_CARD_DESTROY).size(), 1u);
  // The zone is in the high byte and the hand index in the low byte, with the face in the last
  // parameter. Being last, it follows the destruction of the old field spell, which frees the
  // zone.
  EXPECT_EQ(posted().back(), ev(EVT_SPELL_FROM_HAND_W, 0, kField, kFieldZone << 8 | 1, 1));
  EXPECT_EQ(rules.calls.back(), (WatcherCall{"toll", 0, 0}));
  pump();
  EXPECT_EQ(zone_number(0, kFieldZone), kField);
  // Both field spells have the same number, so only the card words show which copy stayed and
  // which was destroyed.
  EXPECT_NE(zone_record(duel, 0, kFieldZone).card, duel.rec.player(0).graveyard[0]);  // the new copy
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), std::vector<CardNumber>{kField});
  EXPECT_EQ(pile(0, LOC_HAND), std::vector<CardNumber>{kGolem});
}

TEST_F(Lists, ASpellFromTheHandTakesTheFirstFreeSpellZone) {
  board.spell(1, 5, kSpell);
  board.hand(1, {kSpell});
  // Zone 5 is occupied, so the next one is used and returned. The event below packs it as 6 << 8 |
  // 0, which is 1536, and face 0 leaves the card face down.
  EXPECT_EQ(loc_play_spell_from_hand(duel, 1, 0, 0), 6);
  EXPECT_EQ(posted(), std::vector<DuelEvent>{ev(EVT_SPELL_FROM_HAND_W, 1, kSpell, 6 << 8 | 0, 0)});
  pump();
  EXPECT_EQ(zone_number(1, 6), kSpell);
  EXPECT_FALSE(zone_record(duel, 1, 6).state & zone_state::kFaceUp);
  EXPECT_TRUE(pile(1, LOC_HAND).empty());
}

TEST_F(Lists, HandAndGraveyardCardsGoToTheDeckAndTheRemovedPile) {
  board.hand(0, {kGolem, kSentinel});
  board.grave(0, {kFusion, kGolem});
  board.removed(0, kSentinel);
  const CardWord banished = duel.rec.player(0).hand[1];
  loc_hand_to_deck(duel, 0, 0, true);
  EXPECT_EQ(loc_grave_to_deck(duel, 0, card_word_handle(duel.rec.player(0).graveyard[0]), false), 1);
  // No card has this handle. Failure is negative rather than 0, so a caller must test the sign: a
  // plain truth test would take it for success. Only three moves are posted, so the failed call
  // adds none.
  EXPECT_LT(loc_grave_to_deck(duel, 0, 0x7F, false), 0);
  loc_banish_hand_card(duel, 0, banished, 2);
  const auto moves = posted(EVT_MOVE_BY_SERIAL);
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0].param2, move_to(0, LOC_DECK, 0));
  // The fusion was asked to the bottom of the deck but is sent to the extra deck.
  EXPECT_EQ(moves[1].param2, move_to(0, LOC_EXTRA_DECK, 1));
  EXPECT_EQ(moves[2].param2, move_to(0, LOC_REMOVED, 1));  // behind the removed card already there
  EXPECT_EQ(moves[2].param3, 2);
  pump();
  EXPECT_EQ(pile(0, LOC_DECK), std::vector<CardNumber>{kGolem});
  EXPECT_EQ(pile(0, LOC_EXTRA_DECK), std::vector<CardNumber>{kFusion});
  EXPECT_EQ(pile(0, LOC_REMOVED), (std::vector<CardNumber>{kSentinel, kSentinel}));
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), std::vector<CardNumber>{kGolem});
  EXPECT_TRUE(pile(0, LOC_HAND).empty());
}

// Every list move on one board, played to idle: the piles afterwards.
struct Piles {
  // The rows of kListMoves and the result in the test fill these by position, so the order here
  // must match both. All but the last belong to player 0.
  std::vector<CardNumber> hand, deck, extra, grave, removed, opponent_hand;
  friend bool operator==(const Piles&, const Piles&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Piles.
// Without it a failed comparison would print the raw bytes of the struct.
void PrintTo(const Piles& p, std::ostream* os) {
  const auto list = [os](const char* name, const std::vector<CardNumber>& v) {
    *os << name << "{";
    for (CardNumber n : v) *os << n << " ";
    *os << "} ";
  };
  list("hand", p.hand), list("deck", p.deck), list("extra", p.extra), list("grave", p.grave);
  list("removed", p.removed), list("opponent_hand", p.opponent_hand);
}

struct ListMove {
  // Becomes the suffix of the test's name, so it must be unique in the table and use only letters,
  // digits and underscores.
  const char* name;
  // A plain function pointer, so the lambdas cannot capture. The table is built before any board
  // exists, which is why each row looks up its card words and handles in the duel it is given.
  void (*move)(Duel& duel);
  Piles after;
};

const PlayerBlock& p0(const Duel& duel) { return duel.rec.player(0); }

// The board: hand golem, sentinel; deck sentinel, golem, prowler (top first);
// extra deck fusion; graveyard golem, fusion (oldest first).
const ListMove kListMoves[] = {
    {"hand_to_deck_top", [](Duel& d) { loc_hand_to_deck(d, 0, 1, true); },
     {{kGolem}, {kSentinel, kSentinel, kGolem, kProwler}, {kFusion}, {kGolem, kFusion}, {}, {}}},
    {"hand_to_deck_bottom", [](Duel& d) { loc_hand_to_deck(d, 0, 0, false); },
     {{kSentinel}, {kSentinel, kGolem, kProwler, kGolem}, {kFusion}, {kGolem, kFusion}, {}, {}}},
    {"grave_to_deck_top", [](Duel& d) { loc_grave_to_deck(d, 0, card_word_handle(p0(d).graveyard[0]), true); },
     {{kGolem, kSentinel}, {kGolem, kSentinel, kGolem, kProwler}, {kFusion}, {kFusion}, {}, {}}},
    {"grave_fusion_to_extra", [](Duel& d) { loc_grave_to_deck(d, 0, card_word_handle(p0(d).graveyard[1]), true); },
     {{kGolem, kSentinel}, {kSentinel, kGolem, kProwler}, {kFusion, kFusion}, {kGolem}, {}, {}}},
    {"grave_to_opponent_hand", [](Duel& d) { loc_grave_to_opponent_hand(d, source_link(0, 0), 0, p0(d).graveyard[0]); },
     {{kGolem, kSentinel}, {kSentinel, kGolem, kProwler}, {kFusion}, {kFusion}, {}, {kGolem}}},
    {"banish_hand_card", [](Duel& d) { loc_banish_hand_card(d, 0, p0(d).hand[1], 0); },
     {{kGolem}, {kSentinel, kGolem, kProwler}, {kFusion}, {kGolem, kFusion}, {kSentinel}, {}}},
    {"banish_grave_card", [](Duel& d) { loc_banish_grave_card(d, 0, p0(d).graveyard[0], 0); },
     {{kGolem, kSentinel}, {kSentinel, kGolem, kProwler}, {kFusion}, {kFusion}, {kGolem}, {}}},
    {"search_deck", [](Duel& d) { loc_search_deck_to_hand(d, 0, kProwler); },
     {{kGolem, kSentinel, kProwler}, {kSentinel, kGolem}, {kFusion}, {kGolem, kFusion}, {}, {}}},
    {"hand_card_to_grave", [](Duel& d) { loc_hand_card_to_grave(d, 0, 1, p0(d).hand[1], 1); },
     {{kGolem}, {kSentinel, kGolem, kProwler}, {kFusion}, {kGolem, kFusion, kSentinel}, {}, {}}},
    {"deck_card_to_grave", [](Duel& d) { loc_deck_card_to_grave(d, 0, 1, 0); },
     {{kGolem, kSentinel}, {kSentinel, kProwler}, {kFusion}, {kGolem, kFusion, kGolem}, {}, {}}},
    {"extra_card_to_grave", [](Duel& d) { loc_extra_card_to_grave(d, 0, 0, 0); },
     {{kGolem, kSentinel}, {kSentinel, kGolem, kProwler}, {}, {kGolem, kFusion, kFusion}, {}, {}}},
    {"discard", [](Duel& d) { loc_discard_hand_card(d, 0, 0); },
     {{kSentinel}, {kSentinel, kGolem, kProwler}, {kFusion}, {kGolem, kFusion, kGolem}, {}, {}}},
    {"deck_copies_to_removed", [](Duel& d) { loc_deck_copies_to_removed(d, 0, kProwler, true, 0); },
     {{kGolem, kSentinel}, {kSentinel, kGolem}, {kFusion}, {kGolem, kFusion}, {kProwler}, {}}},
    {"mill_two", [](Duel& d) { loc_mill(d, 0, 2, 0); },
     {{kGolem, kSentinel}, {kProwler}, {kFusion}, {kGolem, kFusion, kSentinel, kGolem}, {}, {}}},
    {"draw_two", [](Duel& d) { loc_draw(d, 0, 2); },
     {{kGolem, kSentinel, kSentinel, kGolem}, {kProwler}, {kFusion}, {kGolem, kFusion}, {}, {}}},
    {"draw_two_shown", [](Duel& d) { loc_draw_cards(d, 0, 2, true); },
     {{kGolem, kSentinel, kSentinel, kGolem}, {kProwler}, {kFusion}, {kGolem, kFusion}, {}, {}}},
};

class ListMoves : public ActionsTest, public ::testing::WithParamInterface<ListMove> {};

// Compares only the final piles, not the events, so a change in how a move is posted passes here
// as long as the cards end up in the same order. The board must be set before the move runs, since
// the rows read their cards from it.
TEST_P(ListMoves, ThePilesAfterTheEventsArePlayed) {
  board.hand(0, {kGolem, kSentinel});
  board.deck(0, {kSentinel, kGolem, kProwler});
  board.extra(0, {kFusion});
  board.grave(0, {kGolem, kFusion});
  GetParam().move(duel);
  pump();
  const Piles after{pile(0, LOC_HAND),      pile(0, LOC_DECK),    pile(0, LOC_EXTRA_DECK),
                    pile(0, LOC_GRAVEYARD), pile(0, LOC_REMOVED), pile(1, LOC_HAND)};
  EXPECT_EQ(after, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Moves, ListMoves, ::testing::ValuesIn(kListMoves),
                         [](const auto& info) { return std::string(info.param.name); });

// The effect reaches both sides of the field but only face-up monsters, so the face-down one in
// player 1's zone 2 stays. In player 0's graveyard the breaker lies before the monster it
// destroyed, as it arrived first.
TEST_F(Lists, TheWorldBreakerSentFromTheDeckDestroysTheFaceUpWorldBoundMonsters) {
  constexpr CardNumber kWorldBreaker = card::kWorldPermit;
  board.deck(0, {kWorldBreaker});
  board.monster(0, 0, card::kWorldBound);
  board.monster(1, 1, card::kWorldBound);
  board.monster(1, 2, card::kWorldBound, Pos::Defence, Face::Down);
  loc_deck_card_to_grave(duel, 0, 0, 0);
  pump();
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), (std::vector<CardNumber>{kWorldBreaker, card::kWorldBound}));
  EXPECT_EQ(pile(1, LOC_GRAVEYARD), std::vector<CardNumber>{card::kWorldBound});
  EXPECT_EQ(zone_number(1, 2), card::kWorldBound);
  EXPECT_TRUE(pile(0, LOC_DECK).empty());
}

}  // namespace
}  // namespace engine
