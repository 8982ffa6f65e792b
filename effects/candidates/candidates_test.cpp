/*
 * Lays out piles on a test board, asks the builder for one card's candidates and compares the
 * result entry by entry. Board calls add to the piles already there, so later steps of a test see
 * the earlier cards and marks. The build helper fills the duel's own choice list and reads it back
 * as pairs of number and tag in list order. Each build replaces that list, so a direct look at it
 * refers to the build just before. Two copies of a card make equal pairs; where the copy matters,
 * the tests compare raw card words.
 */
#include "effects/candidates/candidates.h"

#include <vector>

#include "engine/cards/card_names.h"
#include "engine/flow/card_choice.h"
#include "engine/state/board_fixture.h"

namespace effects::testing {
namespace {

using namespace engine;
using namespace engine::testing;

// A candidate as the list holds it: the card number and its pile tag.
struct Entry {
  CardNumber number;
  u16 tag;
  friend bool operator==(const Entry&, const Entry&) = default;
};
// Lets a failed comparison of entry vectors print readable pairs instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Entry& e) { return out << e.number << "/" << e.tag; }

constexpr u16 kHand = CHOICE_PILE_HAND, kDeck = CHOICE_PILE_DECK, kGrave = CHOICE_PILE_GRAVEYARD,
              kExtra = CHOICE_PILE_EXTRA_DECK, kRemoved = CHOICE_PILE_REMOVED;

class Candidates : public BoardTest {
 protected:
  // Runs the builder on the duel's list and turns each card word into its number, so expectations
  // can be written with card names. The returned count and the list's own count are checked
  // against each other on every call. A mismatch is reported but does not stop the test.
  std::vector<Entry> build(CardNumber asking_card, int kind = 0, int player = 0) {
    const int count = eff_build_candidates(duel, player, asking_card, kind);
    const ChoiceList& list = duel.rec.choice_list;
    EXPECT_EQ(static_cast<u32>(count), list.count);
    std::vector<Entry> entries;
    for (u32 i = 0; i < list.count; ++i)
      entries.push_back({card_word_number(duel, list.entries[i]), list.entry_tags[i]});
    return entries;
  }
  // Marks the graveyard card at the index as one that came there from the field.
  void from_field(int player, int grave_index) {
    // The bit is added to the card word, which keeps its other bits. The card must already lie at
    // that index, so the pile is filled before this call.
    duel.rec.player(player).graveyard[static_cast<std::size_t>(grave_index)] |= card_word_bits::kLeftToGrave;
  }
  // Marks the graveyard card as properly summoned before, which a monster limited to special
  // summons needs to be revived.
  void summon_mark(int player, int grave_index) {
    duel.rec.player(player).graveyard[static_cast<std::size_t>(grave_index)] |= card_word_bits::kSummonMark;
  }
};

TEST_F(Candidates, PilesInOrderWithTheirTags) {
  board.hand(0, {card::kNormalSorcerer650, card::kEffectOnlySummon})
      .deck(0, {card::kEffectOnlySummon, card::kNormalPyre1350, card::kEffectOnlySummon, card::kNormalSorcerer1550})
      .grave(0, {card::kFusionSummonSpell, card::kNormalPyre1350, card::kFusionSummonSpellAlt});
  board.hand(1, {card::kEffectOnlySummon}).grave(1, {card::kFusionSummonSpell});
  // The player's hand is read before the deck, both deck copies get their own entry, and the copy
  // in the opponent's hand stays out.
  EXPECT_EQ(build(card::kCoinTossBoardWipe),
            (std::vector<Entry>{
                {card::kEffectOnlySummon, kHand}, {card::kEffectOnlySummon, kDeck}, {card::kEffectOnlySummon, kDeck}}));
  EXPECT_EQ(build(card::kBattleLossSearchAtk1500), (std::vector<Entry>{{card::kNormalPyre1350, kDeck}}));          // ATK 1350; 1550 is too high
  EXPECT_EQ(build(card::kBattleLossSearchDef1500), (std::vector<Entry>{{card::kNormalPyre1350, kDeck}, {card::kNormalSorcerer1550, kDeck}}));  // DEF 800 and 1350
  // The same spell in the opponent's graveyard is not listed: this rule reads the asking player's
  // pile alone.
  EXPECT_EQ(build(card::kPay1000RecoverFusionSpell),
            (std::vector<Entry>{{card::kFusionSummonSpell, kGrave}, {card::kFusionSummonSpellAlt, kGrave}}));
  EXPECT_EQ(build(card::kEffectOnlySummon), (std::vector<Entry>{}));  // no spell in the deck
  EXPECT_EQ(build(card::kNormalSorcerer650), (std::vector<Entry>{}));                     // a card without a rule
}

TEST_F(Candidates, GraveyardsOfBothPlayersInTheRulesOrder) {
  board.grave(0, {card::kNormalSorcerer650, card::kMilledReturnsToDeck, card::kDeckCalledPsion1650})
      .grave(1, {card::kNormalPyre1350, card::kTargetShackle});
  // 62 may only be special summoned and was not: it may not return.
  EXPECT_EQ(build(card::kReviveFromEitherGrave), (std::vector<Entry>{{card::kNormalSorcerer650, kGrave}, {card::kNormalPyre1350, kGrave}}));
  // The opponent's graveyard comes first here, the reverse of the revival rule above. Removing a
  // card is not reviving it, so the card barred there is listed.
  EXPECT_EQ(
      build(card::kRemoveFiveGraveCards),
      (std::vector<Entry>{{card::kNormalPyre1350, kGrave}, {card::kTargetShackle, kGrave}, {card::kNormalSorcerer650, kGrave}, {card::kMilledReturnsToDeck, kGrave}, {card::kDeckCalledPsion1650, kGrave}}));
  EXPECT_EQ(build(card::kRemoveTwoFoeGraveMonsters), (std::vector<Entry>{{card::kNormalPyre1350, kGrave}}));
  EXPECT_EQ(build(card::kFlipTrapFromGrave), (std::vector<Entry>{}));
  // The same board seen by player 1: the player argument decides whose graveyard is read, and the
  // matching card lies in that one.
  EXPECT_EQ(build(card::kFlipTrapFromGrave, 0, 1), (std::vector<Entry>{{card::kTargetShackle, kGrave}}));
  // Index 2 is the card that was barred above. With the mark it joins the list, and the opponent's
  // graveyard adds nothing to this rule.
  summon_mark(0, 2);
  EXPECT_EQ(build(card::kBoundRevivalTrap), (std::vector<Entry>{{card::kNormalSorcerer650, kGrave}, {card::kDeckCalledPsion1650, kGrave}}));
  EXPECT_EQ(eff_grave_revival_allowed(duel, 0, 2), 1);
  // The graveyard holds three cards, so index 3 is the first one past its end.
  EXPECT_EQ(eff_grave_revival_allowed(duel, 0, 3), 0);  // past the graveyard
}

TEST_F(Candidates, WorldBoundCardsNeedCard954UnlessTheRuleKeepsThem) {
  board.grave(0, {card::kWorldBound, card::kNormalSorcerer650});
  // With the summon mark set, a missing mark cannot be the reason the card is left out; what
  // remains is the missing permit card.
  summon_mark(0, 0);
  EXPECT_EQ(build(card::kBoundRevivalTrap), (std::vector<Entry>{{card::kNormalSorcerer650, kGrave}}));
  EXPECT_EQ(build(card::kRemoveFiveGraveCards),
            (std::vector<Entry>{{card::kWorldBound, kGrave}, {card::kNormalSorcerer650, kGrave}}));  // kept
  // Nothing in the graveyard changes between the two builds; the permit on the field alone brings
  // the card back, at its place in pile order.
  board.spell(0, 5, card::kWorldPermit);
  EXPECT_EQ(build(card::kBoundRevivalTrap), (std::vector<Entry>{{card::kWorldBound, kGrave}, {card::kNormalSorcerer650, kGrave}}));
}

TEST_F(Candidates, RevealedDeckCardsAreLeftOutUnlessShown) {
  board.deck(
      0, {card::kDiscardFetchesCopies, card::kDiscardFetchesCopies, card::kNormalSorcerer650, card::kNormalPyre1350});
  // Taken as a copy of the word at index 1; its handle tells this copy from the identical card at
  // index 0.
  const CardWord shown = duel.rec.player(0).deck[1];
  // The link ties the second copy's handle to the player's record, which is how the builder learns
  // that this deck card is revealed.
  board.card_link(0, kPlayerRecordZone, card::kFlipShuffleIntoFoeDeck, 13, card_word_handle(shown));
  EXPECT_EQ(build(card::kDiscardFetchesCopies), (std::vector<Entry>{{card::kDiscardFetchesCopies, kDeck}}));
  // Both copies give the same pair, so the raw word is compared to prove that the unrevealed one
  // was kept.
  EXPECT_EQ(duel.rec.choice_list.entries[0], duel.rec.player(0).deck[0]);
  // The top-five view shows every card, a deck of three too.
  EXPECT_EQ(build(card::kFlipReorderTopFive).size(), 4u);
  // These three go behind the four already there. The deck now holds seven cards, and the view
  // ends with the first of the new ones.
  board.deck(0, {card::kNormalWyrm300, card::kNormalSorcerer1550, card::kNormalWyrm1350});
  EXPECT_EQ(build(card::kFlipReorderTopFive), (std::vector<Entry>{{card::kDiscardFetchesCopies, kDeck},
                                            {card::kDiscardFetchesCopies, kDeck},
                                            {card::kNormalSorcerer650, kDeck},
                                            {card::kNormalPyre1350, kDeck},
                                            {card::kNormalWyrm300, kDeck}}));
  // The opponent's deck is shorter than five, so the view stops at its three cards.
  board.deck(1, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300});
  EXPECT_EQ(build(card::kLookFoeTopFive), (std::vector<Entry>{{card::kNormalSorcerer650, kDeck}, {card::kNormalPyre1350, kDeck}, {card::kNormalWyrm300, kDeck}}));
}

TEST_F(Candidates, SummonableMonstersOfAnAttributeOrLevel) {
  // 1108 asks for blaze monsters of ATK 1500 or less.
  board.deck(
      0, {card::kNormalPyre1350, card::kNormalSorcerer1550, card::kDeckCalledPsion1650, card::kNormalSorcerer650, card::kNormalPyre200});
  EXPECT_EQ(build(card::kBattleDeathSummonsBlaze), (std::vector<Entry>{{card::kNormalPyre1350, kDeck}}));  // 4 is too strong
  // The limit is on strength, not attribute, so cards the blaze rule passed over appear here.
  EXPECT_EQ(build(card::kRecurringDeckSummon1500),
            (std::vector<Entry>{{card::kNormalPyre1350, kDeck}, {card::kNormalSorcerer650, kDeck}, {card::kNormalPyre200, kDeck}}));  // 62: special summons only
  // 1318: pyres of the level given by the kind.
  EXPECT_EQ(build(card::kTributeLevelUpPyre, 3), (std::vector<Entry>{{card::kNormalPyre1350, kDeck}}));
  // The kind must equal the level and is no upper bound: the level 1 card is missing from the
  // level 3 list above, and level 2 finds nothing.
  EXPECT_EQ(build(card::kTributeLevelUpPyre, 1), (std::vector<Entry>{{card::kNormalPyre200, kDeck}}));
  EXPECT_EQ(build(card::kTributeLevelUpPyre, 2), (std::vector<Entry>{}));
}

TEST_F(Candidates, MarksHandlesAndAttributes) {
  board.grave(0, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kBanishesRadiant,
                  card::kNormalWyrm300});  // radiant: 1515 and 3
  // Taken after the graveyard is filled. No later step adds to that pile, so indexes 0 to 3 keep
  // naming the same cards.
  CardWord* grave = duel.rec.player(0).graveyard.data();
  // Set on index 1 alone, and the next rule lists just that card.
  grave[1] |= 1u << 21;
  EXPECT_EQ(build(card::kDiscardReclaimsFallen), (std::vector<Entry>{{card::kNormalPyre1350, kGrave}}));
  // The asking card may itself be a candidate when it lies in the pile. The build after this one
  // passes the handle of index 0 as the kind, which leaves that card out.
  EXPECT_EQ(build(card::kBanishesRadiant), (std::vector<Entry>{{card::kBanishesRadiant, kGrave}, {card::kNormalWyrm300, kGrave}}));
  // 1515 may only be special summoned and was not: it may not return.
  EXPECT_EQ(build(card::kGraveSummonFlip, card_word_handle(grave[0])), (std::vector<Entry>{{card::kNormalPyre1350, kGrave}, {card::kNormalWyrm300, kGrave}}));
  // Index 3 is the one card here marked as coming from the field, so the next rule finds it alone.
  grave[3] |= card_word_bits::kLeftToGrave;
  EXPECT_EQ(build(card::kFlipReclaimsTwo), (std::vector<Entry>{{card::kNormalWyrm300, kGrave}}));
  board.removed(0, card::kNormalSorcerer650)
      .removed(0, card::kNormalPyre1350, removed_mark::kFaceDown)
      .removed(0, card::kMilledReturnsToDeck);
  // The face-down card is left out by this rule, while the whole-pile copy in a later test lists
  // such a card.
  EXPECT_EQ(build(card::kBanishedToGrave), (std::vector<Entry>{{card::kNormalSorcerer650, kRemoved}}));
}

TEST_F(Candidates, FusionMonstersThePlayerCanSummon) {
  board.extra(0, {card::kFusionSylvan2950, card::kFusionWyrm2900, card::kFusionTerraPyre1800})
      .hand(0, {card::kNormalReptile2350, card::kNormalBeast1200, card::kDiscardFetchesCopies});
  // The hand supplies the materials of one of the three fusion monsters. The next rule does not
  // ask for materials and lists all three from the same board.
  EXPECT_EQ(build(card::kFusionSummonSpell), (std::vector<Entry>{{card::kFusionSylvan2950, kExtra}}));
  EXPECT_EQ(build(card::kPay5000ExtraSummon),
            (std::vector<Entry>{{card::kFusionSylvan2950, kExtra}, {card::kFusionWyrm2900, kExtra}, {card::kFusionTerraPyre1800, kExtra}}));
}

TEST_F(Candidates, FusionMaterialsInTheGraveyard) {
  // Fusion 564 takes 473, 625 and 645: one matches, a substitute stands in
  // once, and 141 never came from the field.
  board.grave(0, {card::kNormalReptile2350, card::kSubstituteSeraphTerra, card::kNormalMachine2000,
                  card::kSubstituteSerpent, card::kNormalBrute1100});
  // Marks indexes 1 to 3 and leaves 0 and 4 unmarked, so the brute at index 4 stays out until it
  // is marked below.
  for (int i = 1; i < 4; ++i) from_field(0, i);
  // The list follows the fusion's materials, not the pile: the machine at index 2 comes before the
  // substitute at index 1. The second substitute stays unused although a material is still open.
  EXPECT_EQ(build(card::kDefuseMonster, index_of(card::kFusionFiend1850)),
            (std::vector<Entry>{{card::kNormalMachine2000, kGrave}, {card::kSubstituteSeraphTerra, kGrave}}));
  // With the brute marked, the third material is filled by its own card, after the substitute that
  // stands in for the second.
  from_field(0, 4);
  EXPECT_EQ(build(card::kDefuseMonster, index_of(card::kFusionFiend1850)),
            (std::vector<Entry>{{card::kNormalMachine2000, kGrave}, {card::kSubstituteSeraphTerra, kGrave}, {card::kNormalBrute1100, kGrave}}));
  // Two copies of one material are two entries, never one card twice.
  board.grave(0, {card::kDiscardFetchesCopies, card::kDiscardFetchesCopies});
  // The two new copies lie at indexes 5 and 6 behind the five older cards. Only the first is
  // marked, so the substitute has to fill the second place.
  from_field(0, 5);
  EXPECT_EQ(build(card::kDefuseMonster, index_of(card::kFusionTerraPyre1800)),
            (std::vector<Entry>{{card::kDiscardFetchesCopies, kGrave}, {card::kSubstituteSeraphTerra, kGrave}}));
  EXPECT_EQ(build(card::kDefuseMonster, index_of(card::kFusionBeast3650)), (std::vector<Entry>{}));
}

TEST_F(Candidates, CardsNamedByTheRequest) {
  board.deck(0, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300, card::kNormalSorcerer1550});
  board.deck(1, {card::kNormalWyrm1350, card::kNormalSorcerer650, card::kNormalSorcerer650, card::kNormalPyre1350});
  board.hand(1, {card::kNormalSorcerer650, card::kNormalPyre1350, card::kNormalWyrm300});
  PlayerRequest& request = duel.rec.state.request;
  // The first argument names the asking card and the next five the wanted cards. The undead is not
  // in player 1's deck and the 0 names no card, so three of the five places give an entry.
  request.args = {index_of(card::kOneOfFiveFromDeck),
                  index_of(card::kNormalSorcerer650),
                  index_of(card::kNormalUndead1050),
                  index_of(card::kNormalSorcerer650),
                  0,
                  index_of(card::kNormalPyre1350),
                  0,
                  0};
  EXPECT_EQ(build(card::kOneOfFiveFromDeck, 1, 1), (std::vector<Entry>{{card::kNormalSorcerer650, kDeck}, {card::kNormalSorcerer650, kDeck}, {card::kNormalPyre1350, kDeck}}));
  // One card word is listed twice although the deck holds two copies: each request is looked up
  // from the start of the deck.
  EXPECT_EQ(duel.rec.choice_list.entries[0], duel.rec.choice_list.entries[1]);  // the first copy each time
  // Kind 0 does not narrow the list to the request still in place; the result has as many entries
  // as player 0's deck has cards.
  EXPECT_EQ(build(card::kOneOfFiveFromDeck, 0, 0).size(), 4u);
  // Here the arguments after the first are positions in the opponent's hand, so 0 is a real
  // choice: 2 gives the third card, 0 the first, in the order asked.
  request.args = {index_of(card::kOneOfThreeFromHand), 2, 0, 9, 0, 0, 0, 0};
  EXPECT_EQ(build(card::kOneOfThreeFromHand),
            (std::vector<Entry>{{card::kNormalWyrm300, kHand}, {card::kNormalSorcerer650, kHand}}));  // index 9 is past the hand
}

TEST_F(Candidates, WholePiles) {
  board.extra(0, {card::kFusionSylvan2950})
      .deck(0, {card::kWorldBound, card::kNormalSorcerer650})
      .grave(0, {card::kNormalPyre1350})
      .removed(0, card::kNormalWyrm300, removed_mark::kFaceDown);
  const CardWord* deck = duel.rec.player(0).deck.data();
  // Links the second deck card as revealed, which would drop it from an ordinary deck rule.
  board.card_link(0, kPlayerRecordZone, card::kFlipShuffleIntoFoeDeck, 13, card_word_handle(deck[1]));
  EXPECT_EQ(build(kWholePile, LOC_EXTRA_DECK), (std::vector<Entry>{{card::kFusionSylvan2950, kExtra}}));
  EXPECT_EQ(build(kWholePile, LOC_DECK),
            (std::vector<Entry>{{card::kWorldBound, kDeck}, {card::kNormalSorcerer650, kDeck}}));  // no removal pass
  EXPECT_EQ(build(kWholePile, LOC_GRAVEYARD), (std::vector<Entry>{{card::kNormalPyre1350, kGrave}}));
  EXPECT_EQ(build(kWholePile, LOC_REMOVED), (std::vector<Entry>{{card::kNormalWyrm300, kRemoved}}));
  // The hand is not among the piles this number copies, so the list stays empty.
  EXPECT_EQ(build(kWholePile, LOC_HAND), (std::vector<Entry>{}));
}

TEST_F(Candidates, TheListCountsAtMost127) {
  for (int i = 0; i < kGraveyardCapacity; ++i) board.grave(1, {card::kNormalSorcerer650});
  // The last of the forty differs from the rest, so the card that ends up behind the counted slots
  // can be told apart.
  for (int i = 0; i < 40; ++i) board.grave(0, {i < 39 ? card::kNormalSorcerer650 : card::kNormalPyre1350});
  EXPECT_EQ(eff_build_candidates(duel, 0, card::kRemoveFiveGraveCards, 0), kCandidateLimit);
  const ChoiceList& list = duel.rec.choice_list;
  EXPECT_EQ(list.count, 127u);
  // Every later candidate overwrote the slot behind the last counted one.
  EXPECT_EQ(list.entries[127], duel.rec.player(0).graveyard[39]);
  // Slot 126 is the last counted one. Holding the player's index 31 means 95 opponent cards came
  // first; indexes 32 to 39 all went to slot 127, where 39 remained.
  EXPECT_EQ(list.entries[126], duel.rec.player(0).graveyard[31]);
}

TEST_F(Candidates, CountingLeavesTheChoiceListAlone) {
  board.deck(0, {card::kEffectOnlySummon, card::kEffectOnlySummon});
  eff_build_candidates(duel, 0, card::kCoinTossBoardWipe, 0);
  // Changes a tag by hand, so a count that rebuilt the duel's list would lose the bit and fail the
  // comparison below.
  duel.rec.choice_list.entry_tags[0] |= 1 << 8;  // a pick in progress
  const ChoiceList before = duel.rec.choice_list;
  EXPECT_EQ(eff_count_candidates(duel, 0, card::kDiscardFetchesCopies, 0), 0);
  EXPECT_EQ(eff_count_candidates(duel, 0, card::kCoinTossBoardWipe, 0), 2);
  EXPECT_EQ(duel.rec.choice_list.entry_tags, before.entry_tags);
  EXPECT_EQ(duel.rec.choice_list.entries, before.entries);
  // Unlike counting, a build without candidates still clears the list left by the earlier one.
  EXPECT_EQ(eff_build_candidates(duel, 0, card::kDiscardFetchesCopies, 0), 0);
  EXPECT_EQ(duel.rec.choice_list.count, 0u);
}

}  // namespace
}  // namespace effects::testing
