/*
 * Asks the activation tests about cards placed on a small board and checks both the answer and the
 * help hints shown to the local player. A test typically gives its cards scripted rule slots, sets
 * up hands, zones, life points and the turn word, and then calls either a helper that fills the
 * link from a place or a lower test with a link filled by hand. The duel, the board and the
 * recorded hints are shared by the rows of a case table, so loops clear whatever an earlier row
 * could leave behind. Cards given the resolve slot alone have no condition to fail, which leaves
 * the general rules as the reason for a refusal.
 */
#include "effects/rules/activation.h"

#include <algorithm>
#include <functional>

#include "effects/rules/rules_fixture.h"
#include "engine/actions/activation_links.h"
#include "engine/actions/triggers.h"
#include "engine/cards/card_names.h"

namespace effects::testing {
namespace {

// These speeds decide what may answer what further down: the two cards used there as speed 2 and
// the one of speed 3 get their numbers confirmed here.
TEST_F(RulesTest, SpellSpeedByKindAndCard) {
  struct Case {
    CardNumber number;
    int speed;
  };
  // 1028 a trap of subtype 1, 1902 another trap, 1015 a quick-play spell,
  // 198 a normal spell, 300 an equip spell, 57 a fast monster, 1 a monster.
  for (const Case& c : {Case{card::kHalfLifeNegateAny, 3}, Case{card::kFourTokenWallReprint, 2},
                        Case{card::kQuickAtk500, 2}, Case{card::kMilledReturnsToDeck, 1}, Case{card::kEquipSerpent300, 1}, Case{card::kHandDamageStopper, 2}, Case{card::kNormalSorcerer650, 1}}) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(eff_spell_speed(duel, index_of(c.number)), c.speed);
  }
}

// Some costs are fixed amounts and others are a share of the life points the player has at the
// moment of asking. The half cost rounds down, so a player with 1 life point owes 0.
TEST_F(RulesTest, LifePointCostByCard) {
  struct Case {
    CardNumber number;
    u16 life_points;
    int cost;
  };
  for (const Case& c :
       {Case{card::kPay1000RecoverFusionSpell, 8000, 1000}, Case{card::kPay1000LookFoeSetCards, 8000, 1000},
        Case{card::kPay5000ExtraSummon, 8000, 5000}, Case{card::kPay3000MillExtraDeck, 8000, 3000},
        Case{card::kPaidExtraNormalSummon, 8000, 500}, Case{card::kHalfLifeNegateAny, 3001, duel_half_down(3001)},
        Case{card::kHalfLifeForViper, 1, 0}, Case{card::kBoundRevivalSpell, 8000, 800}, Case{card::kNormalSorcerer650, 8000, 0}}) {
    SCOPED_TRACE(c.number);
    // Life points are set before the cost is read, because the half-life rows are worked out from
    // the current total and not from a fixed number.
    board.life(0, c.life_points);
    EXPECT_EQ(eff_life_point_cost(duel, 0, index_of(c.number)), c.cost);
  }
}

// A face-up effect monster of player 0 in its own main phase.
TEST_F(RulesTest, LifePointsMustExceedTheCost) {
  struct Case {
    CardNumber number;
    u16 life_points;
    int expected;
  };
  // Both cards get a condition slot too, so the cost test is met on the way to a condition that
  // lets them through.
  set_rules(
      {{card::kPay1000RecoverFusionSpell, kResolve | kCondition}, {card::kHalfLifeNegateAny, kResolve | kCondition}});
  board.monster(0, 0, card::kPay1000RecoverFusionSpell);
  // Without the ready bit the set trap would be refused for its place, and the life-point row
  // would prove nothing.
  board.spell(0, 5, card::kHalfLifeNegateAny, Face::Down).state |= zone_state::kReady;
  // The comparison is strict. A cost of 1000 is refused at 1000 life points and accepted at 1001,
  // which leaves 1. At 1 life point the half cost is 0, and 1 is more than 0, so that row passes.
  for (const Case& c : {Case{card::kPay1000RecoverFusionSpell, 1000, 0},
                        Case{card::kPay1000RecoverFusionSpell, 1001, 1}, Case{card::kHalfLifeNegateAny, 1, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.number << " " << c.life_points);
    hints.hints.clear();
    board.life(0, c.life_points);
    const int zone = c.number == card::kPay1000RecoverFusionSpell ? 0 : 5;
    ChainLink link{};
    EXPECT_EQ(eff_can_activate_zone_card(duel, link, 0, 0, zone), c.expected);
    // Counts the life-point hint alone, so the row holds whatever other hints appear: one when the
    // cost refuses, none when the activation is allowed.
    EXPECT_EQ(std::count(hints.hints.begin(), hints.hints.end(), HINT_LIFE_POINTS), c.expected ? 0 : 1);
  }
}

// The toll is taken from cards on the opponent's side and is added for each copy. Two copies bring
// the total to 1000, so the spell is refused at exactly 1000 life points and allowed at 1001.
TEST_F(RulesTest, EachCopyOfCard1078AddsToAHandCardsCost) {
  set_rules({{card::kMilledReturnsToDeck, kResolve}});
  board.hand(0, {card::kMilledReturnsToDeck});
  board.spell(1, 5, card::kHandToll);
  board.spell(1, 6, card::kHandToll);
  board.life(0, 1000);
  EXPECT_EQ(eff_can_activate_hand_at(duel, 0, 0, index_of(card::kMilledReturnsToDeck)), 0);
  board.life(0, 1001);
  EXPECT_EQ(eff_can_activate_hand_at(duel, 0, 0, index_of(card::kMilledReturnsToDeck)), 1);
}

// The kind of card and its place decide together. A spell may start in the hand, a trap has to be
// set and ready, and a monster in the hand passes when it is one of the listed cards.
TEST_F(RulesTest, WhereACardMayBeActivatedFrom) {
  struct Case {
    const char* what;
    CardNumber number;
    bool in_hand;
    bool ready;  // a set card's state bit 10
    int expected;
  };
  set_rules({{card::kMilledReturnsToDeck, kResolve}, {card::kFourTokenWallReprint, kResolve}, {card::kHandDamageStopper, kResolve}, {card::kNormalSorcerer650, kResolve}});
  for (const Case& c :
       {Case{"spell in hand", card::kMilledReturnsToDeck, true, false, 1}, Case{"trap in hand", card::kFourTokenWallReprint, true, false, 0},
        Case{"listed monster in hand", card::kHandDamageStopper, true, false, 1}, Case{"other monster in hand", card::kNormalSorcerer650, true, false, 0},
        Case{"set trap not ready", card::kFourTokenWallReprint, false, false, 0},
        Case{"set trap ready", card::kFourTokenWallReprint, false, true, 1},
        Case{"set spell ready", card::kMilledReturnsToDeck, false, true, 1}}) {
    SCOPED_TRACE(c.what);
    // Wipes both players, so that a hand or a set card of the row before cannot answer for this
    // one. The life points are given again afterwards because the cost test compares against them.
    duel.rec.state.players = {};
    board.life(0, 8000);
    int result = 0;
    if (c.in_hand) {
      board.hand(0, {c.number});
      result = eff_can_activate_hand_at(duel, 0, 0, index_of(c.number));
    } else {
      ZoneRecord& z = board.spell(0, 5, c.number, Face::Down);
      // The trap appears with and without this bit and nothing else differs, so the bit alone
      // turns the answer from 0 to 1.
      if (c.ready) z.state |= zone_state::kReady;
      result = eff_can_activate_at(duel, 0, 5, index_of(c.number));
    }
    EXPECT_EQ(result, c.expected);
  }
}

// The same hand card is asked about three times while one thing changes between calls: first whose
// turn it is, then a card on the other side of the field.
TEST_F(RulesTest, HandSpellsOnlyInTheirPlayersTurnAndNotUnderCard1180) {
  set_rules({{card::kMilledReturnsToDeck, kResolve}});
  board.hand(1, {card::kMilledReturnsToDeck});
  board.life(1, 8000);
  EXPECT_EQ(eff_can_activate_hand_at(duel, 1, 0, index_of(card::kMilledReturnsToDeck)), 0);  // player 0's turn
  // Hands the turn to player 1. The phase bits stay as they were, so the changed answer comes from
  // the turn player alone.
  duel.rec.state.turn_word |= turn_word::kTurnPlayer;
  EXPECT_EQ(eff_can_activate_hand_at(duel, 1, 0, index_of(card::kMilledReturnsToDeck)), 1);
  // The blocking card belongs to player 0, yet it stops player 1's hand spell: the rule looks at
  // both sides of the field. The call just before it passed, so this card is the cause.
  board.spell(0, 5, card::kSpellSetDelayNoDiscard);
  EXPECT_EQ(eff_can_activate_hand_at(duel, 1, 0, index_of(card::kMilledReturnsToDeck)), 0);
}

TEST_F(RulesTest, SpeedAnswersTheLinkBelow) {
  struct Case {
    CardNumber answering;
    CardNumber below;
    int expected;
  };
  set_rules({{card::kQuickAtk500, kResolve},
             {card::kMilledReturnsToDeck, kResolve},
             {card::kFourTokenWallReprint, kResolve},
             {card::kHalfLifeNegateAny, kResolve}});
  // A quick-play spell answers speed 2, a normal spell never; nothing below
  // speed 3 answers a counter trap.
  for (const Case& c :
       {Case{card::kQuickAtk500, card::kFourTokenWallReprint, 1}, Case{card::kMilledReturnsToDeck, card::kFourTokenWallReprint, 0},
        Case{card::kMilledReturnsToDeck, card::kMilledReturnsToDeck, 0}, Case{card::kFourTokenWallReprint, card::kHalfLifeNegateAny, 0},
        Case{card::kHalfLifeNegateAny, card::kFourTokenWallReprint, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.answering << " on " << c.below);
    ChainLink below{};
    // The card is all that the link below needs here, since its speed is looked up from the card.
    below.card = index_of(c.below);
    ChainLink link{};
    link.card = index_of(c.answering);
    link_set_location(link, 0, 6);
    // Both tests are joined because the row states the combined answer and leaves open which one
    // refuses. Speed 2 on speed 2 passes and 2 on 3 fails, while 1 on 1 fails although the speeds
    // are equal: answering a link takes at least speed 2.
    EXPECT_EQ(eff_check_timing(duel, link, &below) && eff_check_cost_and_condition(duel, link, &below), c.expected);
  }
}

// An ordinary monster effect is accepted in phases 2 and 4 of its player's turn, and refused in
// phase 3 or on the opponent's turn. The remaining rows are cards with timing of their own, which
// pass on the opponent's turn.
TEST_F(RulesTest, SpeedOneOutsideTheMainPhaseOfItsPlayer) {
  struct Case {
    CardNumber number;
    int turn_player;
    int phase;
    int expected;
  };
  for (const Case& c : {Case{card::kNormalSorcerer650, 0, 2, 1}, Case{card::kNormalSorcerer650, 0, 4, 1}, Case{card::kNormalSorcerer650, 0, 3, 0}, Case{card::kNormalSorcerer650, 1, 2, 0},
                        Case{card::kStandbyTributeDestroyTwo, 1, 2, 1}, Case{card::kStandbyPeekFaceDown, 1, 5, 1},
                        Case{card::kStandbyFlipAllPositions, 1, 2, 1}, Case{card::kLookRandomFoeHandCard, 1, 2, 1},
                        Case{card::kRedirectsToWeaver, 1, 3, 1}}) {  // card 1428 answers the opponent's attack
    SCOPED_TRACE(::testing::Message() << c.number << " turn " << c.turn_player << " phase " << c.phase);
    hints.hints.clear();
    // Builds the whole turn word anew, with the turn player in the lowest bit and the phase
    // shifted above it, so no bit of the previous row survives.
    duel.rec.state.turn_word = static_cast<u16>(c.turn_player | c.phase << turn_word::kPhaseShift);
    ChainLink link{};
    link.card = index_of(c.number);
    link_set_location(link, 0, 0);
    EXPECT_EQ(eff_check_timing(duel, link, nullptr), c.expected);
    // Compares the complete list: a refusal shows this one hint exactly once, and an accepted
    // activation shows nothing at all.
    EXPECT_EQ(hints.hints, c.expected ? std::vector<int>{} : std::vector<int>{HINT_WRONG_TIMING});
  }
}

TEST_F(RulesTest, ASpeedOneCardDoesNotAnswerATrigger) {
  ChainLink link{};
  link.card = index_of(card::kMilledReturnsToDeck);
  link_set_location(link, 0, 5);
  // No link lies below, but the trigger type makes this activation an answer to an event. A speed
  // 1 card cannot give such an answer, even in its own player's main phase.
  link_set_trigger_type(link, TRIG_DRAWN);
  EXPECT_EQ(eff_check_timing(duel, link, nullptr), 0);
  EXPECT_EQ(hints.hints, std::vector<int>{HINT_WRONG_TIMING});
}

TEST_F(RulesTest, APlaceActivatesOnceInAChainUnlessItsEarlierLinkWasAnEffect) {
  struct Case {
    int zone;
    int earlier_kind;
    int expected;
  };
  // Zone 5 is taken by an earlier activation of the card itself but not by an effect of the card
  // lying there. For monster zone 2 either kind of link counts, so a monster's place is used once
  // per chain.
  for (const Case& c : {Case{5, SOURCE_CARD, 1}, Case{5, SOURCE_ON_FIELD, 0}, Case{10, SOURCE_OFF_FIELD, 0},
                        Case{2, SOURCE_ON_FIELD, 1}, Case{2, SOURCE_CARD, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.zone << " " << c.earlier_kind);
    // Starts from an empty chain, as a link of the previous row at the same zone would otherwise
    // be found again.
    duel.rec.chain = ChainState{};
    chain_add_link_record(duel, true,
                          make_trigger_word(index_of(card::kNormalSorcerer650), c.zone, c.earlier_kind, 0, 1), 0, 0);
    EXPECT_EQ(eff_location_in_chain(duel, 1, c.zone), c.expected);
    // A place is the player and the zone together: player 1's link in a zone leaves the same zone
    // of player 0 free.
    EXPECT_EQ(eff_location_in_chain(duel, 0, c.zone), 0);
  }
}

TEST_F(RulesTest, SealedNamesAndNegatingCardsBlockActivation) {
  set_rules({{card::kFourTokenWallReprint, kResolve}, {card::kFlipBreaksKnightOath, kResolve}, {card::kAttachedTrapSummonSeraph, kResolve}});
  struct Case {
    CardNumber number;
    CardNumber in_force;  // the card in player 1's field zone
    int hint;
  };
  for (const Case& c : {Case{card::kFourTokenWallReprint, card::kMonsterSealsTraps, HINT_BLOCKED_BY_CARD},
                        Case{card::kFlipBreaksKnightOath, card::kFlipNegator, HINT_BLOCKED_BY_CARD}}) {
    SCOPED_TRACE(c.number);
    hints.hints.clear();
    duel.rec.state.players = {};
    board.life(0, 8000);
    // This blocker is a monster and has to stand in a monster zone, while the other one works from
    // a spell zone.
    if (c.in_force == card::kMonsterSealsTraps) {
      board.monster(1, 0, card::kMonsterSealsTraps);
    } else {
      board.spell(1, 5, c.in_force);
    }
    ChainLink link{};
    link.card = index_of(c.number);
    link_set_location(link, 0, 5);
    EXPECT_EQ(eff_check_cost_and_condition(duel, link, nullptr), 0);
    // Expects a single hint for the refusal, so the player is told one reason and not several.
    EXPECT_EQ(hints.hints, std::vector<int>{c.hint});
  }
}

// The lock on spells and traps: while it holds (its link on both records),
// every test that a spell or trap activation passes refuses it and shows the
// local player why (hint 20): a spell from the hand, a set trap, the effect
// of a face-up trap, a spell activated from the deck pile, in its player's
// own window or in answer to a link. A monster's effect and a spell's effect
// the duel triggers as it goes to the graveyard go on. Duels of the old
// version showed the hint and went on.
TEST_F(RulesTest, TheLockRefusesEverySpellAndTrapActivationWithItsHint) {
  set_rules({{card::kMilledReturnsToDeck, kResolve}, {card::kFourTokenWallReprint, kResolve},
             {card::kLookRandomFoeHandCard, kResolve}, {card::kPay1000RecoverFusionSpell, kResolve},
             {card::kRecurringDeckSummon1500, kResolve}, {card::kEquipAtk1000Recurs, kResolve},
             {card::kQuickAtk500, kResolve}});
  board.hand(0, {card::kMilledReturnsToDeck, card::kQuickAtk500});
  board.spell(0, 5, card::kFourTokenWallReprint, Face::Down).state |= zone_state::kReady;
  board.spell(0, 6, card::kLookRandomFoeHandCard);
  board.monster(0, 0, card::kPay1000RecoverFusionSpell);
  board.spell(1, 5, card::kFourTokenWallReprint);  // the opponent's trap, activated
  board.deck(0, {card::kRecurringDeckSummon1500}).grave(0, {card::kEquipAtk1000Recurs});
  // The two response cases capture this link by reference, and it stands for the opponent's trap
  // placed in his zone 5 above.
  ChainLink below = placed_link(index_of(card::kFourTokenWallReprint), 1, 5, handle_at(1, 5));
  struct Case {
    const char* what;
    // The calls are stored as functions so that the same list can run first without the lock and
    // then with it under each duel version.
    std::function<int()> test;
    bool locked_out;  // refused by the lock
  };
  const Case cases[] = {
      {"a spell from the hand",
       [&] { return eff_can_activate_hand_at(duel, 0, 0, index_of(card::kMilledReturnsToDeck)); }, true},
      {"a set trap", [&] { return eff_can_activate_at(duel, 0, 5, index_of(card::kFourTokenWallReprint)); }, true},
      {"a set trap in answer to a link", [&] { return eff_can_respond_with_zone_card(duel, below, 0, 0, 5); }, true},
      {"a quick spell from the hand in answer to a link",
       [&] { return eff_can_respond_with_hand_card(duel, below, 0, 1); }, true},
      {"the effect of a face-up trap",
       [&] { return eff_can_activate_faceup_at(duel, 0, 6, index_of(card::kLookRandomFoeHandCard)); }, true},
      {"a spell activated from the deck pile",
       [&] {
         return eff_can_chain_trigger(duel, make_trigger_word(index_of(card::kRecurringDeckSummon1500), LOC_DECK,
                                                               TRIGGER_FROM_ELSEWHERE, 0, 0), 0, 0);
       },
       true},
      {"a monster's effect",
       [&] { return eff_can_activate_faceup_at(duel, 0, 0, index_of(card::kPay1000RecoverFusionSpell)); }, false},
      {"a spell's effect triggered as it went to the graveyard",
       [&] {
         // The trigger type says that the spell left the field. The effect is therefore one the
         // duel triggers and not an activation of the spell, which is what lets it past the lock.
         return eff_can_chain_trigger(duel, make_trigger_word(index_of(card::kEquipAtk1000Recurs), kTriggerPlaceGrave,
                                                               TRIGGER_FROM_ELSEWHERE, TRIG_LEFT_FIELD, 0), 0, 0);
       },
       false},
  };
  const auto hint_count = [&] { return std::count(hints.hints.begin(), hints.hints.end(), HINT_BLOCKED_BY_CARD); };
  // This pass without the lock is the control: every case must be allowed here, otherwise a later
  // refusal could have some other cause.
  for (const Case& c : cases) EXPECT_EQ(c.test(), 1) << c.what << ", without the lock";
  board.card_link(0, kPlayerRecordZone, card::kSpellTrapLock).card_link(1, kPlayerRecordZone, card::kSpellTrapLock);
  for (const u16 version : {u16{1100}, kOldDuelVersion}) {
    duel.rec.setup.version = version;
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << ", version " << version);
      hints.hints.clear();
      // The refusal depends on the version and the hint does not. For the set trap the answer is 0
      // in a version above the old one and 1 in the old one, with one hint either way. The
      // monster's effect gives 1 and no hint in both.
      EXPECT_EQ(c.test(), c.locked_out && version > kOldDuelVersion ? 0 : 1);
      EXPECT_EQ(hint_count(), c.locked_out ? 1 : 0);
    }
  }
}

TEST_F(RulesTest, TriggeredEffectsOfNegatedZonesAreNotQueued) {
  set_rules({{card::kHandDamageStopper, kResolve}});
  board.monster(0, 2, card::kHandDamageStopper);
  const PackedTriggerWord word = word_at(0, 2, SOURCE_ON_FIELD, TRIG_DRAWN);
  EXPECT_EQ(eff_can_chain_trigger(duel, word, handle_at(0, 2), 0), 1);
  // The flag sits on the zone and not on the card, and it is the one change between the accepted
  // call and the refused one.
  zone_record(duel, 0, 2).zone_flags |= zone_flag::kEffectsNegated;
  EXPECT_EQ(eff_can_chain_trigger(duel, word, handle_at(0, 2), 0), 0);
  // An effect whose source is off the field is still queued although its word names the same
  // negated zone: the flag is asked for on-field effects.
  EXPECT_EQ(eff_can_chain_trigger(duel, word_at(0, 2, SOURCE_OFF_FIELD, TRIG_DRAWN), handle_at(0, 2), 0), 1);
}

TEST_F(RulesTest, OnlyTheTurnPlayersHandIsAskedForAResponse) {
  set_rules({{card::kQuickAtk500, kResolve}, {card::kFourTokenWallReprint, kResolve}});
  ChainLink below{};
  below.card = index_of(card::kFourTokenWallReprint);
  board.hand(1, {card::kQuickAtk500});
  // Player 1 holds a spell fast enough to answer, but it is player 0's turn, so the hand does not
  // count.
  EXPECT_EQ(eff_player_can_respond(duel, below, 1), 0);
  board.hand(0, {card::kQuickAtk500});
  EXPECT_EQ(eff_player_can_respond(duel, below, 0), 1);
  // A ready set trap is a different matter: it can answer in the opponent's turn, so the same
  // player now has a response.
  board.spell(1, 6, card::kFourTokenWallReprint, Face::Down).state |= zone_state::kReady;
  EXPECT_EQ(eff_player_can_respond(duel, below, 1), 1);
}

TEST_F(RulesTest, HandCostCards) {
  struct Case {
    int count;
    CardNumber excluded;
    bool monsters_only;
    bool spells_only;
    int expected;
  };
  board.hand(
      0, {card::kNormalSorcerer650, card::kNormalSorcerer650, card::kMilledReturnsToDeck, card::kFourTokenWallReprint});
  constexpr CardNumber kNone = kNoCard;
  constexpr CardNumber kSorcerer = card::kNormalSorcerer650;
  // The hand has four cards, two of them the same monster. Excluding that monster takes away one
  // copy and not both: 4 cards are refused, 3 are enough. Among monsters alone, 2 minus 1 leaves
  // 1, so asking for 2 fails. The trap does not count as a spell.
  for (const Case& c : {Case{4, kNone, false, false, 1}, Case{4, kSorcerer, false, false, 0},
                        Case{3, kSorcerer, false, false, 1}, Case{2, kNone, true, false, 1},
                        Case{2, kSorcerer, true, false, 0}, Case{1, kNone, false, true, 1},
                        Case{2, kNone, false, true, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.count << " " << c.excluded << " " << c.monsters_only << c.spells_only);
    // Index 0 stands for excluding nothing.
    const u16 excluded = c.excluded != kNoCard ? index_of(c.excluded) : 0;
    EXPECT_EQ(eff_hand_has_cost_cards(duel, 0, c.count, excluded, c.monsters_only, c.spells_only), c.expected);
  }
  board.spell(1, 5, card::kSpellSetDelayNoDiscard);  // spells cannot pay while it is in force
  EXPECT_EQ(eff_hand_has_cost_cards(duel, 0, 4, 0, false, false), 0);
}

TEST_F(RulesTest, RetargetingNeverPicksTheFirstTarget) {
  set_rules({{card::kNormalPyre1350, kFilter}});
  // The filter accepts both zones, so the refusal of zone 0 below comes from its being the link's
  // first target and not from the filter.
  script().accepts[card::kNormalPyre1350] = {make_zone_ref(1, 0), make_zone_ref(1, 1)};
  board.monster(1, 0, card::kNormalSorcerer650);
  board.monster(1, 1, card::kNormalSorcerer650);
  ChainLink link{};
  link.card = index_of(card::kNormalPyre1350);
  link.targets[0] = make_target_word(1, 0, handle_at(1, 0));
  EXPECT_EQ(eff_can_retarget(duel, &link, 1, 0), 0);
  EXPECT_EQ(eff_can_retarget(duel, &link, 1, 1), 1);
  EXPECT_EQ(eff_can_retarget(duel, &link, 1, 2), 0);  // empty
  // Without a link there is no filter to ask and no first target to compare with, and the answer
  // is a plain 0.
  EXPECT_EQ(eff_can_retarget(duel, nullptr, 1, 1), 0);
}

}  // namespace
}  // namespace effects::testing
