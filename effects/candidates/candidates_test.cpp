#include "effects/candidates/candidates.h"

#include <vector>

#include "engine/flow/card_choice.h"
#include "engine/state/board_fixture.h"
#include "engine/state/card_names.h"

namespace effects::testing {
namespace {

using namespace engine;
using namespace engine::testing;

// A candidate as the list holds it: the card number and its pile tag.
struct Entry {
  u16 number;
  u16 tag;
  friend bool operator==(const Entry&, const Entry&) = default;
};
std::ostream& operator<<(std::ostream& out, const Entry& e) { return out << e.number << "/" << e.tag; }

constexpr u16 kHand = CHOICE_PILE_HAND, kDeck = CHOICE_PILE_DECK, kGrave = CHOICE_PILE_GRAVEYARD,
              kExtra = CHOICE_PILE_EXTRA_DECK, kRemoved = CHOICE_PILE_REMOVED;

class Candidates : public BoardTest {
 protected:
  std::vector<Entry> build(u16 asking, int kind = 0, int player = 0) {
    const int count = eff_build_candidates(duel, player, asking, kind);
    const ChoiceList& list = duel.rec.choice_list;
    EXPECT_EQ(static_cast<u32>(count), list.count);
    std::vector<Entry> entries;
    for (u32 i = 0; i < list.count; ++i)
      entries.push_back({card_word_number(duel, list.entries[i]), list.entry_tags[i]});
    return entries;
  }
  // Marks the graveyard card at the index as one that came there from the field.
  void from_field(int player, int grave_index) {
    duel.rec.player(player).graveyard[static_cast<std::size_t>(grave_index)] |= card_word_bits::kLeftToGrave;
  }
  void summon_mark(int player, int grave_index) {
    duel.rec.player(player).graveyard[static_cast<std::size_t>(grave_index)] |= card_word_bits::kSummonMark;
  }
};

TEST_F(Candidates, PilesInOrderWithTheirTags) {
  board.hand(0, {1, card::kEffectOnlySummon}).deck(0, {card::kEffectOnlySummon, 2, card::kEffectOnlySummon, 4}).grave(0, {card::kFusionSummonSpell, 2, card::kFusionSummonSpellAlt});
  board.hand(1, {card::kEffectOnlySummon}).grave(1, {card::kFusionSummonSpell});
  EXPECT_EQ(build(15), (std::vector<Entry>{{1202, kHand}, {1202, kDeck}, {1202, kDeck}}));
  EXPECT_EQ(build(47), (std::vector<Entry>{{2, kDeck}}));          // ATK 1350; 1550 is too high
  EXPECT_EQ(build(573), (std::vector<Entry>{{2, kDeck}, {4, kDeck}}));  // DEF 800 and 1350
  EXPECT_EQ(build(401), (std::vector<Entry>{{1003, kGrave}, {1034, kGrave}}));
  EXPECT_EQ(build(1202), (std::vector<Entry>{}));                  // no spell in the deck
  EXPECT_EQ(build(1), (std::vector<Entry>{}));                     // a card without a rule
}

TEST_F(Candidates, GraveyardsOfBothPlayersInTheRulesOrder) {
  board.grave(0, {1, card::kMilledReturnsToDeck, card::kDeckCalledPsion1650}).grave(1, {2, card::kTargetShackle});
  // 62 may only be special summoned and was not: it may not return.
  EXPECT_EQ(build(1008), (std::vector<Entry>{{1, kGrave}, {2, kGrave}}));
  EXPECT_EQ(build(1024), (std::vector<Entry>{{2, kGrave}, {348, kGrave}, {1, kGrave}, {198, kGrave}, {62, kGrave}}));
  EXPECT_EQ(build(1011), (std::vector<Entry>{{2, kGrave}}));
  EXPECT_EQ(build(101), (std::vector<Entry>{}));
  EXPECT_EQ(build(101, 0, 1), (std::vector<Entry>{{348, kGrave}}));
  summon_mark(0, 2);
  EXPECT_EQ(build(1095), (std::vector<Entry>{{1, kGrave}, {62, kGrave}}));
  EXPECT_EQ(eff_grave_revival_allowed(duel, 0, 2), 1);
  EXPECT_EQ(eff_grave_revival_allowed(duel, 0, 3), 0);  // past the graveyard
}

TEST_F(Candidates, WorldBoundCardsNeedCard954UnlessTheRuleKeepsThem) {
  board.grave(0, {card::kWorldBound, 1});
  summon_mark(0, 0);
  EXPECT_EQ(build(1095), (std::vector<Entry>{{1, kGrave}}));
  EXPECT_EQ(build(1024), (std::vector<Entry>{{726, kGrave}, {1, kGrave}}));  // kept
  board.spell(0, 5, card::kWorldPermit);
  EXPECT_EQ(build(1095), (std::vector<Entry>{{726, kGrave}, {1, kGrave}}));
}

TEST_F(Candidates, RevealedDeckCardsAreLeftOutUnlessShown) {
  board.deck(0, {card::kDiscardFetchesCopies, card::kDiscardFetchesCopies, 1, 2});
  const CardWord shown = duel.rec.player(0).deck[1];
  board.card_link(0, kPlayerRecordZone, card::kFlipShuffleIntoFoeDeck, 13, card_word_handle(shown));
  EXPECT_EQ(build(424), (std::vector<Entry>{{424, kDeck}}));
  EXPECT_EQ(duel.rec.choice_list.entries[0], duel.rec.player(0).deck[0]);
  // The top-five view shows every card, a deck of three too.
  EXPECT_EQ(build(170).size(), 4u);
  board.deck(0, {3, 4, 5});
  EXPECT_EQ(build(170), (std::vector<Entry>{{424, kDeck}, {424, kDeck}, {1, kDeck}, {2, kDeck}, {3, kDeck}}));
  board.deck(1, {1, 2, 3});
  EXPECT_EQ(build(1018), (std::vector<Entry>{{1, kDeck}, {2, kDeck}, {3, kDeck}}));
}

TEST_F(Candidates, SummonableMonstersOfAnAttributeOrLevel) {
  // 1108 asks for blaze monsters of ATK 1500 or less.
  board.deck(0, {2, 4, card::kDeckCalledPsion1650, 1, 72});
  EXPECT_EQ(build(1108), (std::vector<Entry>{{2, kDeck}}));  // 4 is too strong
  EXPECT_EQ(build(1054), (std::vector<Entry>{{2, kDeck}, {1, kDeck}, {72, kDeck}}));  // 62: special summons only
  // 1318: pyres of the level given by the kind.
  EXPECT_EQ(build(1318, 3), (std::vector<Entry>{{2, kDeck}}));
  EXPECT_EQ(build(1318, 1), (std::vector<Entry>{{72, kDeck}}));
  EXPECT_EQ(build(1318, 2), (std::vector<Entry>{}));
}

TEST_F(Candidates, MarksHandlesAndAttributes) {
  board.grave(0, {1, 2, card::kBanishesRadiant, 3});  // radiant: 1515 and 3
  CardWord* grave = duel.rec.player(0).graveyard.data();
  grave[1] |= 1u << 21;
  EXPECT_EQ(build(1421), (std::vector<Entry>{{2, kGrave}}));
  EXPECT_EQ(build(1515), (std::vector<Entry>{{1515, kGrave}, {3, kGrave}}));
  // 1515 may only be special summoned and was not: it may not return.
  EXPECT_EQ(build(1116, card_word_handle(grave[0])), (std::vector<Entry>{{2, kGrave}, {3, kGrave}}));
  grave[3] |= card_word_bits::kLeftToGrave;
  EXPECT_EQ(build(1524), (std::vector<Entry>{{3, kGrave}}));
  board.removed(0, 1).removed(0, 2, removed_mark::kFaceDown).removed(0, card::kMilledReturnsToDeck);
  EXPECT_EQ(build(1549), (std::vector<Entry>{{1, kRemoved}}));
}

TEST_F(Candidates, FusionMonstersThePlayerCanSummon) {
  board.extra(0, {card::kFusionSylvan2950, 36, 612}).hand(0, {141, 292, card::kDiscardFetchesCopies});
  EXPECT_EQ(build(1003), (std::vector<Entry>{{14, kExtra}}));
  EXPECT_EQ(build(419), (std::vector<Entry>{{14, kExtra}, {36, kExtra}, {612, kExtra}}));
}

TEST_F(Candidates, FusionMaterialsInTheGraveyard) {
  // Fusion 564 takes 473, 625 and 645: one matches, a substitute stands in
  // once, and 141 never came from the field.
  board.grave(0, {141, 257, 645, 108, 473});
  for (int i = 1; i < 4; ++i) from_field(0, i);
  EXPECT_EQ(build(1546, index_of(564)), (std::vector<Entry>{{645, kGrave}, {257, kGrave}}));
  from_field(0, 4);
  EXPECT_EQ(build(1546, index_of(564)), (std::vector<Entry>{{645, kGrave}, {257, kGrave}, {473, kGrave}}));
  // Two copies of one material are two entries, never one card twice.
  board.grave(0, {card::kDiscardFetchesCopies, card::kDiscardFetchesCopies});
  from_field(0, 5);
  EXPECT_EQ(build(1546, index_of(612)), (std::vector<Entry>{{424, kGrave}, {257, kGrave}}));
  EXPECT_EQ(build(1546, index_of(379)), (std::vector<Entry>{}));
}

TEST_F(Candidates, CardsNamedByTheRequest) {
  board.deck(0, {1, 2, 3, 4});
  board.deck(1, {5, 1, 1, 2});
  board.hand(1, {1, 2, 3});
  PlayerRequest& request = duel.rec.state.request;
  request.args = {index_of(1081), index_of(1), index_of(93), index_of(1), 0, index_of(2), 0, 0};
  EXPECT_EQ(build(1081, 1, 1), (std::vector<Entry>{{1, kDeck}, {1, kDeck}, {2, kDeck}}));
  EXPECT_EQ(duel.rec.choice_list.entries[0], duel.rec.choice_list.entries[1]);  // the first copy each time
  EXPECT_EQ(build(1081, 0, 0).size(), 4u);
  request.args = {index_of(1414), 2, 0, 9, 0, 0, 0, 0};
  EXPECT_EQ(build(1414), (std::vector<Entry>{{3, kHand}, {1, kHand}}));  // index 9 is past the hand
}

TEST_F(Candidates, WholePiles) {
  board.extra(0, {card::kFusionSylvan2950}).deck(0, {card::kWorldBound, 1}).grave(0, {2}).removed(0, 3, removed_mark::kFaceDown);
  const CardWord* deck = duel.rec.player(0).deck.data();
  board.card_link(0, kPlayerRecordZone, card::kFlipShuffleIntoFoeDeck, 13, card_word_handle(deck[1]));
  EXPECT_EQ(build(kWholePile, LOC_EXTRA_DECK), (std::vector<Entry>{{14, kExtra}}));
  EXPECT_EQ(build(kWholePile, LOC_DECK), (std::vector<Entry>{{726, kDeck}, {1, kDeck}}));  // no removal pass
  EXPECT_EQ(build(kWholePile, LOC_GRAVEYARD), (std::vector<Entry>{{2, kGrave}}));
  EXPECT_EQ(build(kWholePile, LOC_REMOVED), (std::vector<Entry>{{3, kRemoved}}));
  EXPECT_EQ(build(kWholePile, LOC_HAND), (std::vector<Entry>{}));
}

TEST_F(Candidates, TheListCountsAtMost127) {
  for (int i = 0; i < kGraveyardCapacity; ++i) board.grave(1, {1});
  for (int i = 0; i < 40; ++i) board.grave(0, {i < 39 ? u16{1} : u16{2}});
  EXPECT_EQ(eff_build_candidates(duel, 0, 1024, 0), kCandidateLimit);
  const ChoiceList& list = duel.rec.choice_list;
  EXPECT_EQ(list.count, 127u);
  // Every later candidate overwrote the slot behind the last counted one.
  EXPECT_EQ(list.entries[127], duel.rec.player(0).graveyard[39]);
  EXPECT_EQ(list.entries[126], duel.rec.player(0).graveyard[31]);
}

TEST_F(Candidates, CountingLeavesTheChoiceListAlone) {
  board.deck(0, {card::kEffectOnlySummon, card::kEffectOnlySummon});
  eff_build_candidates(duel, 0, 15, 0);
  duel.rec.choice_list.entry_tags[0] |= 1 << 8;  // a pick in progress
  const ChoiceList before = duel.rec.choice_list;
  EXPECT_EQ(eff_count_candidates(duel, 0, 424, 0), 0);
  EXPECT_EQ(eff_count_candidates(duel, 0, 15, 0), 2);
  EXPECT_EQ(duel.rec.choice_list.entry_tags, before.entry_tags);
  EXPECT_EQ(duel.rec.choice_list.entries, before.entries);
  EXPECT_EQ(eff_build_candidates(duel, 0, 424, 0), 0);
  EXPECT_EQ(duel.rec.choice_list.count, 0u);
}

}  // namespace
}  // namespace effects::testing
