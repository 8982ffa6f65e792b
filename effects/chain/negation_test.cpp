// The continuous negation state: the duel flags the cards in force ask
// for, the negated flag of each face-up card following them as cards come
// and go, the equip cards, and card 1162's exemptions.
#include "effects/chain/negation.h"

#include "effects/chain/chain_fixture.h"
#include "engine/cards/card_names.h"
#include "engine/state/board_queries.h"

namespace effects::testing {
namespace {

// One card for each kind the negation code tells apart, so the cases below can name a kind instead
// of a card.
constexpr CardNumber kContinuousSpell = card::kHandToll;
constexpr CardNumber kContinuousTrap = card::kGainLifeAfterDraws;
constexpr CardNumber kEquipSpell = card::kEquipSerpent300;
constexpr CardNumber kAttachedTrap = card::kAttachTrapStopOrBoost;  // continuous trap that works as an equip
constexpr CardNumber kFieldSpell = card::kFieldPyreStoneSylvanAvian;
constexpr CardNumber kFlipMonster = card::kFlipSorcererGrowth;
constexpr CardNumber kGolem = card::kNormalSorcerer650;

constexpr u32 kSpells = 1u << duel_bit::kSpellsNegated;
constexpr u32 kTraps = 1u << duel_bit::kTrapsNegated;
constexpr u32 kEquips = 1u << duel_bit::kEquipLinksFrozen;
constexpr u32 kFlips = 1u << duel_bit::kFlipEffectsNegated;
// The flags a refresh writes itself. The flags that last for a turn are left out, since tests set
// those by hand.
constexpr u32 kAllFour = kSpells | kTraps | kEquips | kFlips;

class NegationTest : public WatchersTest {
 protected:
  // Refreshes and plays the flag events; the answer of the refresh.
  int refresh() {
    // The answer is taken before the events are pumped, and pumping leaves the queue clear for the
    // next step of the test.
    const int changed = eff_refresh_negations(duel);
    pump();
    return changed;
  }
  // Masked so that a turn flag set by a case does not disturb the comparison.
  u32 flags() const { return duel.rec.state.duel_flags & kAllFour; }
  bool marked(int player, int zone) const {
    return zone_record(duel, player, zone).zone_flags & zone_flag::kEffectsNegated;
  }
  // Clears the duel's records and sets the turn word again, so cases in one loop cannot affect
  // each other. Use the builder it returns to fill the new board.
  BoardBuilder fresh() {
    duel.rec = DuelRecords{};
    duel.rec.state.turn_word = static_cast<u16>(2 << turn_word::kPhaseShift);
    return BoardBuilder(duel);
  }
};

// The function gets the duel beside the builder because some cases set a turn flag as well as
// placing cards.
struct FlagCase {
  const char* name;
  std::function<void(BoardBuilder&, Duel&)> board;
  u32 flags;
};
// Lets a failing case print its name; without it the test library would dump the struct's bytes.
void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class NegationFlagTest : public NegationTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(NegationFlagTest, TheCardsInForceSetTheFourFlags) {
  const FlagCase& c = GetParam();
  c.board(board, duel);
  refresh();
  EXPECT_EQ(flags(), c.flags);
}

// Each case goes through one branch of the flag derivation, including the combinations where one
// negator shuts out another.
const FlagCase kFlagCases[] = {
    {"NothingNegates", [](BoardBuilder&, Duel&) {}, 0},
    {"SpellNegator", [](BoardBuilder& b, Duel&) { b.spell(1, 5, card::kSpellNegator); }, kSpells},
    {"SetSpellNegatorIsNotInForce", [](BoardBuilder& b, Duel&) { b.spell(1, 5, card::kSpellNegator, Face::Down); }, 0},
    {"EquipAndFlipNegators",
     [](BoardBuilder& b, Duel&) {
       // The two negators stand on different sides, and their flags still combine, as the owner
       // makes no difference.
       b.spell(0, 5, card::kEquipNegator);
       b.spell(1, 6, card::kFlipNegator);
     },
     kEquips | kFlips},
    {"TrapNegatorCardLeavesOnlyTraps",
     [](BoardBuilder& b, Duel&) {
       // The spell negator alone would give kSpells; the trap negator takes precedence and leaves
       // only kTraps.
       b.spell(0, 5, card::kSpellNegator);
       b.spell(0, 6, card::kTrapNegator);
     },
     kTraps},
    {"TrapNegatorMonster",
     [](BoardBuilder& b, Duel&) {
       // The flip negator is face up too, but the monster's early return keeps its flag down.
       b.monster(1, 0, card::kMonsterSealsTraps);
       b.spell(0, 5, card::kFlipNegator);
     },
     kTraps},
    {"ContinuousTrapsOffThisTurnLiftEverything",
     [](BoardBuilder& b, Duel& d) {
       // The same two cards as above gave kTraps; the turn flag brings that down to 0.
       b.spell(0, 5, card::kSpellNegator);
       b.spell(0, 6, card::kTrapNegator);
       d.rec.state.duel_flags |= 1u << duel_bit::kContinuousTrapsNegatedThisTurn;
     },
     0},
    {"TheTrapNegatorMonsterEvenThen",
     [](BoardBuilder& b, Duel& d) {
       // The monster is looked for before the turn flag, so kTraps stays up.
       b.monster(1, 0, card::kMonsterSealsTraps);
       d.rec.state.duel_flags |= 1u << duel_bit::kContinuousTrapsNegatedThisTurn;
     },
     kTraps},
};
// The case name becomes part of the test's name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cards, NegationFlagTest, ::testing::ValuesIn(kFlagCases),
                         [](const ::testing::TestParamInfo<FlagCase>& info) { return info.param.name; });

TEST_F(NegationTest, TheNegatedFlagFollowsTheNegatorEnteringAndLeavingTheField) {
  board.spell(0, 5, kContinuousSpell);
  board.spell(0, 6, kContinuousSpell, Face::Down);
  board.spell(0, 7, kContinuousTrap);
  board.monster(0, 0, kGolem);
  // No negator is on the board yet, so no mark changes.
  EXPECT_EQ(refresh(), 0);
  board.spell(1, 5, card::kSpellNegator);
  // Only the face-up continuous spell gains a mark. The trap, the negator and the monster are not
  // covered by the spells flag.
  EXPECT_EQ(refresh(), 1);
  EXPECT_TRUE(marked(0, 5));
  EXPECT_FALSE(marked(0, 6));  // face down: untouched
  EXPECT_FALSE(marked(0, 7));
  EXPECT_FALSE(marked(1, 5));
  EXPECT_FALSE(marked(0, 0));
  // The flag is still up but the marks already agree with it, and the answer reports changed marks
  // only.
  EXPECT_EQ(refresh(), 0);  // nothing more to change
  zone_clear(duel, 1, 5);
  // With the negator gone the flag falls, and the remaining mark makes the refresh visit the spell
  // and clear it.
  EXPECT_EQ(refresh(), 1);
  EXPECT_FALSE(marked(0, 5));
  EXPECT_EQ(flags(), 0u);
}

// As the rules ask on every step: each refresh in a census of its own, the
// same board asked again between the changes (passed over), and a change of
// a flag alone noticed as well as a card coming and going.
TEST_F(NegationTest, ARefreshOnAnUnchangedBoardChangesNothingAndAChangeIsSeen) {
  // The census lasts only for the refresh and its events, so the edits between the calls are made
  // outside it.
  const auto refresh_in_census = [&] {
    const BoardCensusScope census(duel);
    const int changed = eff_refresh_negations(duel);
    pump();
    return changed;
  };
  board.spell(0, 5, kContinuousSpell);
  board.spell(0, 7, kContinuousTrap);
  EXPECT_EQ(refresh_in_census(), 0);
  // The first refresh changed nothing and stored its snapshot, so this one can return early.
  EXPECT_EQ(refresh_in_census(), 0);
  board.spell(1, 5, card::kSpellNegator);
  EXPECT_EQ(refresh_in_census(), 1);
  EXPECT_TRUE(marked(0, 5));
  // The refresh before it changed a mark and left the snapshot blank, so this call runs in full
  // and settles; the next one is passed over.
  EXPECT_EQ(refresh_in_census(), 0);
  EXPECT_EQ(refresh_in_census(), 0);
  EXPECT_FALSE(marked(0, 7));
  duel.rec.state.duel_flags |= 1u << duel_bit::kContinuousTrapsNegatedThisTurn;
  // The turn flag silences the spell negator and negates continuous traps, so the mark on zone 7
  // appears without any card moving.
  EXPECT_EQ(refresh_in_census(), 1);
  EXPECT_TRUE(marked(0, 7));
  EXPECT_EQ(refresh_in_census(), 0);
  zone_clear(duel, 1, 5);
  // The flag has to be lifted together with the negator, or the trap in zone 7 would stay marked.
  duel.rec.state.duel_flags &= ~(1u << duel_bit::kContinuousTrapsNegatedThisTurn);
  EXPECT_EQ(refresh_in_census(), 1);
  EXPECT_FALSE(marked(0, 5));
  EXPECT_FALSE(marked(0, 7));
  EXPECT_EQ(refresh_in_census(), 0);
}

// A spell negator leaves both monsters alone. The flip negator then marks the one with a flip
// effect and not the other.
TEST_F(NegationTest, FlipEffectMonstersAreNegatedOnlyByTheFlipFlag) {
  board.monster(0, 0, kFlipMonster);
  board.monster(0, 1, kGolem);
  board.spell(1, 5, card::kSpellNegator);
  refresh();
  EXPECT_FALSE(marked(0, 0));
  board.spell(1, 6, card::kFlipNegator);
  refresh();
  EXPECT_TRUE(marked(0, 0));
  EXPECT_FALSE(marked(0, 1));
}

// By the kind of card and the flags set for the turn.
TEST_F(NegationTest, TheStateNegatesEachKindByItsFlag) {
  // These cases ask eff_negated_by_state directly, without a refresh, so the flags need no negator
  // on the board to account for them.
  struct Case {
    const char* name;
    u32 flags;
    CardNumber card;
    int zone;
    int negated;
  };
  // Several cases come in pairs that differ in the flag or the card alone, which shows that each
  // flag reaches its own kind and no further.
  const Case cases[] = {
      {"SpellBySpells", kSpells, kContinuousSpell, 5, 1},
      {"TrapNotBySpells", kSpells, kContinuousTrap, 5, 0},
      {"TrapByTraps", kTraps, kContinuousTrap, 5, 1},
      {"EquipSpellByEquips", kEquips, kEquipSpell, 5, 1},
      {"EquipSpellByTheTurnsEquipFlag", 1u << duel_bit::kEquipLinksFrozenThisTurn, kEquipSpell, 5, 1},
      {"AttachedTrapByEquips", kEquips, kAttachedTrap, 5, 1},
      {"ContinuousSpellNotByEquips", kEquips, kContinuousSpell, 5, 0},
      {"FieldSpellByTheTurnsFieldFlag", 1u << duel_bit::kFieldBonusesOff, kFieldSpell, kFieldZone, 1},
      {"ContinuousSpellByItsTurnFlag", 1u << duel_bit::kContinuousSpellsNegatedThisTurn, kContinuousSpell, 5, 1},
      {"ContinuousTrapNotByTheSpellsTurnFlag", 1u << duel_bit::kContinuousSpellsNegatedThisTurn, kContinuousTrap, 5, 0},
      {"ContinuousTrapByItsTurnFlag", 1u << duel_bit::kContinuousTrapsNegatedThisTurn, kContinuousTrap, 5, 1},
      {"TheNeverNegatedSpell", kSpells | kEquips, card::kUnstoppableBounce, 5, 0},
      {"TrapNegatorCardWithout751", kTraps, card::kTrapNegator, 5, 0},
      {"FlipMonsterByFlips", kFlips, kFlipMonster, 0, 1},
      {"FlipMonsterNotBySpells", kSpells, kFlipMonster, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardBuilder b = fresh();
    // Zones below kMonsterZoneCount hold monsters; the others, the field zone included, are filled
    // as spells.
    if (c.zone < kMonsterZoneCount) b.monster(0, c.zone, c.card);
    else b.spell(0, c.zone, c.card);
    // Replaces the whole flag word, so no flag from building the board can affect the answer.
    duel.rec.state.duel_flags = c.flags;
    EXPECT_EQ(eff_negated_by_state(duel, 0, c.zone, b.index_of(c.card)), c.negated);
  }
  // The table's case without this monster gave 0 for the same card and flag. With the monster in
  // force the trap negator loses its exception.
  BoardBuilder b = fresh();
  b.monster(1, 0, card::kMonsterSealsTraps);
  b.spell(0, 5, card::kTrapNegator);
  duel.rec.state.duel_flags = kTraps;
  EXPECT_EQ(eff_negated_by_state(duel, 0, 5, b.index_of(card::kTrapNegator)), 1);
}

// The same monster card is asked about in a monster zone and in a spell zone, so the place alone
// decides between 0 and 1.
TEST_F(NegationTest, CardsThatWorkAsEquipCards) {
  board.monster(0, 0, kGolem);
  board.spell(0, 5, kGolem);  // a monster attached as an equip
  board.spell(0, 6, kEquipSpell);
  board.spell(0, 7, kEquipSpell, Face::Down);
  board.spell(0, 8, kAttachedTrap);
  board.spell(0, 9, kContinuousSpell);
  EXPECT_EQ(eff_is_equip_card_at(duel, 0, 0, index_of(kGolem)), 0);
  EXPECT_EQ(eff_is_equip_card_at(duel, 0, 5, index_of(kGolem)), 1);
  EXPECT_EQ(eff_is_equip_card_at(duel, 0, 6, index_of(kEquipSpell)), 1);
  // This copy differs from the one in zone 6 only in lying face down.
  EXPECT_EQ(eff_is_equip_card_at(duel, 0, 7, index_of(kEquipSpell)), 0);
  EXPECT_EQ(eff_is_equip_card_at(duel, 0, LOC_HAND, index_of(kEquipSpell)), 1);  // beyond the field
  EXPECT_EQ(eff_is_equip_card_at(duel, 0, 8, index_of(kAttachedTrap)), 1);
  EXPECT_EQ(eff_is_equip_card_at(duel, 0, 9, index_of(kContinuousSpell)), 0);
  EXPECT_EQ(eff_is_equip_card_at(duel, 0, 5, 0), 0);
  // While its effects are pending, the attached trap does not count as an equip, though it is
  // still face up in its zone.
  zone_record(duel, 0, 8).zone_flags |= zone_flag::kEffectsPending;
  EXPECT_EQ(eff_is_equip_card_at(duel, 0, 8, index_of(kAttachedTrap)), 0);
}

// Card 1162 keeps the cards of its declared name already on the field, and
// those shown by card 762's reveal links, exempt from its seal.
TEST_F(NegationTest, TheSealRenewsItsExemptionsWhenItStopsBeingNegated) {
  board.spell(0, 5, card::kNameSealer);
  board.link(0, 5, index_of(kGolem), LINK_DECLARED_NAME);
  // The handle 0x77 belongs to no card placed here, so finding it at the end would show that the
  // old links were kept.
  board.card_link(0, 5, card::kNameSealer, LINK_EXEMPTION, 0x77);  // an old exemption, dropped
  board.monster(0, 0, kGolem);
  board.monster(1, 3, kGolem);
  // A monster of another name, which must not appear among the exemptions.
  board.monster(1, 4, card::kNormalSorcerer1550);
  // The mark is set with no negator on the board, so the refresh has to clear it, and clearing it
  // is what renews the exemptions.
  negate(0, 5);
  EXPECT_EQ(refresh(), 1);  // no longer negated
  EXPECT_FALSE(marked(0, 5));
  std::vector<int> exempt;
  const ZoneRecord& seal = zone_record(duel, 0, 5);
  for (int i = 0; i < seal.link_count; ++i)
    if (link_kind(seal.link_info[i]) == LINK_EXEMPTION && seal.link_value[i] == index_of(card::kNameSealer))
      exempt.push_back(link_param(seal.link_info[i]));
  // The order follows the walk over the field: player 0's zones first, then player 1's.
  EXPECT_EQ(exempt, (std::vector<int>{card_word_handle(zone_record(duel, 0, 0).card),
                                      card_word_handle(zone_record(duel, 1, 3).card)}));
}

// No copy of the declared card is on the field, so the exemptions can come only from the links in
// the player records.
TEST_F(NegationTest, TheSealOfTheRevealedCardAlsoExemptsItsShownCopies) {
  board.spell(1, 6, card::kNameSealer);
  board.link(1, 6, index_of(card::kFlipShuffleIntoFoeDeck), LINK_DECLARED_NAME);
  board.card_link(0, kPlayerRecordZone, card::kFlipShuffleIntoFoeDeck, LINK_CARD_PARAM, 0x21);
  board.card_link(0, kPlayerRecordZone, kGolem, LINK_CARD_PARAM, 0x22);  // another card's reveal
  eff_refresh_card_1162(duel, 1, 6);
  // The links are read after the events have been played.
  pump();
  const ZoneRecord& seal = zone_record(duel, 1, 6);
  std::vector<int> exempt;
  for (int i = 0; i < seal.link_count; ++i)
    if (link_kind(seal.link_info[i]) == LINK_EXEMPTION) exempt.push_back(link_param(seal.link_info[i]));
  // The link with 0x22 names another card, so only 0x21 is taken over.
  EXPECT_EQ(exempt, std::vector<int>{0x21});
  // An empty place yields no card number, so the function returns before it queues an event.
  eff_refresh_card_1162(duel, 0, 6);  // no card there: nothing
  EXPECT_EQ(duel.rec.events.count, 0);
}

}  // namespace
}  // namespace effects::testing
