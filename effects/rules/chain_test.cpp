// The chain on stand-in rule records: build, respond, resolve from the top,
// the length limits and the triggers collected while it resolves.
#include "engine/actions/chain.h"

#include "effects/rules/rules_fixture.h"
#include "engine/actions/action_menu.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/triggers.h"
#include "engine/cards/card_names.h"
#include "engine/flow/headless.h"
#include "engine/flow/net.h"

namespace effects::testing {
namespace {

using Calls = std::vector<std::string>;

// Runs whole chains with scripted rules and reads the outcome from two records: the script's list
// of calls, which shows the order of the steps, and the posted events, which show what a player
// would see.
class ChainTest : public RulesTest {
 protected:
  // The places (zone << 1 | player) of the cards sent to the graveyard.
  std::vector<int> sent_to_grave() const {
    std::vector<int> places;
    // A move event counts when its destination word names the graveyard. The low byte of its first
    // parameter is the place the card came from.
    for (const DuelEvent& e : posted(EVT_MOVE_FROM_SLOT))
      if (location_word_location(e.param2) == LOC_GRAVEYARD) places.push_back(e.param1 & 0xFF);
    return places;
  }
  // Monsters with effects on player 0's field: card numbers 2, 15, 57.
  void effect_monsters() {
    // The three cards differ in their slots on purpose. Card 2 has all of them, card 15 has cost
    // and target steps before it resolves, and card 57 can only resolve, so it leaves a single
    // entry in the list of calls.
    set_rules({{card::kNormalPyre1350, kAllSlots}, {card::kCoinTossBoardWipe, kResolve | kCost | kTarget}, {card::kHandDamageStopper, kResolve}});
    board.monster(0, 0, card::kNormalPyre1350);
    board.monster(0, 1, card::kCoinTossBoardWipe);
    board.monster(0, 2, card::kHandDamageStopper);
  }
  // Player 1 is the CPU and answers with the set trap in its zone 5.
  void cpu_with_set_trap(CardNumber trap) {
    duel.rec.duel_mode |= duel_mode::cpu_bit(1);
    board.spell(1, 5, trap, Face::Down).state |= zone_state::kReady;
    // Stands in for the CPU's decision. It writes the choice into the duel state in the form the
    // action menu leaves it, and then returns 1 for an answer.
    rules.cpu_response = [this](Duel& d, int player, ChainLink&) {
      // Passes for the other player, and also once the trap is gone or face up. The trap is turned
      // over when it is activated, so this check keeps the CPU from answering with it again and
      // again.
      if (player != 1 || !zone_record(d, 1, 5).card || zone_face_up(d, 1, 5)) return 0;
      DuelState& s = d.rec.state;
      s.phase_work = static_cast<u32>(card_word_index(zone_record(d, 1, 5).card)) << 16;
      // Packs the place of the trap: player 1 in bit 8 and the location from bit 9 upwards.
      s.action_choice[2] = static_cast<u16>(1 << 8 | LOC_SPELL_ZONE << 9);
      s.action_choice[3] = 0;
      s.event_pump = handle_at(1, 5);
      return 1;
    };
  }
};

// Costs and targets are settled while the links are added, before anything resolves. Card 15 is
// queued first, so it pays and targets first but resolves last. Card 57 lies on top and resolves
// before it.
TEST_F(ChainTest, LinksAreBuiltInOrderAndResolveLastFirst) {
  effect_monsters();
  queue(0, 1, SOURCE_ON_FIELD);
  queue(0, 2, SOURCE_ON_FIELD);
  run_chain();
  EXPECT_EQ(script().calls, (Calls{"cost 15", "target 15", "resolve 57", "resolve 15"}));
  // After the run the chain must be back in its empty state, ready for the next one.
  EXPECT_EQ(duel.rec.chain.link_count, 0);
  EXPECT_EQ(duel.rec.chain.resolve_step, 0);
  EXPECT_EQ(posted(EVT_ACTIVATE).size(), 2u);
  // Markers for a chain of two: added bottom first, resolved top first.
  const auto added = posted(EVT_CHAIN_ADD);
  ASSERT_EQ(added.size(), 2u);
  // The first parameter is the card's place and the second the link's position in the chain. The
  // monsters stand in zones 1 and 2, so both numbers happen to be equal here.
  EXPECT_EQ(added[0].param1, 1);
  EXPECT_EQ(added[0].param2, 1);
  EXPECT_EQ(added[1].param1, 2);
  EXPECT_EQ(added[1].param2, 2);
  const auto resolved = posted(EVT_CHAIN_RESOLVE);
  ASSERT_EQ(resolved.size(), 2u);
  EXPECT_EQ(resolved[0].param2, 2);
  EXPECT_EQ(resolved[1].param2, 1);
}

// Links of cards in a pile or in no place are marked with their place; a
// replay or the LAN peer takes every marker the chain posts.
TEST_F(ChainTest, MarkersOfLinksOutsideTheZonesPassTheEventCheck) {
  set_rules({{card::kNormalPyre1350, kResolve}, {card::kCoinTossBoardWipe, kResolve}});
  board.grave(0, {card::kNormalPyre1350});
  // Takes the card word from the pile itself, so that the index and the handle queued below belong
  // to the same card.
  const CardWord in_grave = duel.rec.player(0).graveyard[0];
  chain_queue_effect(duel,
                     make_trigger_word(card_word_index(in_grave), kTriggerPlaceGrave, TRIGGER_FROM_ELSEWHERE, 0, 0),
                     card_word_handle(in_grave));
  // This effect has neither a place nor a handle, and it belongs to player 1. The chain still has
  // to add, mark and resolve it like the others.
  chain_queue_effect(
      duel, make_trigger_word(index_of(card::kCoinTossBoardWipe), kTriggerNoPlace, TRIGGER_FROM_ELSEWHERE, 0, 1), 0);
  run_chain();
  EXPECT_EQ(duel_get_fault(duel).kind, EngineFault::None);
  EXPECT_EQ(script().calls, (Calls{"resolve 15", "resolve 2"}));
  const auto added = posted(EVT_CHAIN_ADD);
  ASSERT_EQ(added.size(), 2u);
  // The queued word named the graveyard by its trigger place, while the marker names it by its
  // location.
  EXPECT_EQ(added[0].param1, LOC_GRAVEYARD);
  EXPECT_EQ(added[1].param1, kTriggerNoPlace);
  for (u16 code : {EVT_CHAIN_ADD, EVT_CHAIN_RESOLVE, EVT_ACTIVATE})
    for (const DuelEvent& e : posted(code)) EXPECT_TRUE(evt_is_valid(duel, e)) << "code " << code;
}

// Markers tell the links of a chain apart, so a single link resolves without them. With two links
// each one gets a marker when it is added and another when it resolves.
TEST_F(ChainTest, ChainOfOneLinkIsNotMarked) {
  effect_monsters();
  queue(0, 2, SOURCE_ON_FIELD);
  run_chain();
  EXPECT_EQ(script().calls, (Calls{"resolve 57"}));
  EXPECT_TRUE(posted(EVT_CHAIN_ADD).empty());
  EXPECT_TRUE(posted(EVT_CHAIN_RESOLVE).empty());
}

TEST_F(ChainTest, MachinesRunOncePerTickUntilTheyAnswer) {
  effect_monsters();
  // One scripted answer is used per tick: 0 means not finished yet, 1 means done. The cost
  // therefore takes three ticks and the target step two before the chain moves on.
  script().cost[card::kCoinTossBoardWipe] = {0, 0, 1};
  script().target[card::kCoinTossBoardWipe] = {0, 1};
  script().resolve_ticks[card::kCoinTossBoardWipe] = 3;
  queue(0, 1, SOURCE_ON_FIELD);
  run_chain();
  EXPECT_EQ(script().ticks["cost 15"], 3);
  EXPECT_EQ(script().ticks["target 15"], 2);
  // The list names each step once however many ticks it took; the number of ticks is kept
  // separately.
  EXPECT_EQ(script().calls, (Calls{"cost 15", "target 15", "resolve 15"}));
}

TEST_F(ChainTest, UnpaidCostWithdrawsTheLinkWithoutTargeting) {
  set_rules({{card::kMilledReturnsToDeck, kAllSlots}, {card::kHandDamageStopper, kResolve}});
  board.spell(0, 5, card::kMilledReturnsToDeck, Face::Down);
  board.monster(0, 2, card::kHandDamageStopper);
  // A negative answer means that the cost was not paid. The link is then taken off the chain, so
  // neither its target step nor its resolve step may run, while card 57 carries on alone.
  script().cost[card::kMilledReturnsToDeck] = {-1};
  queue(0, 5, SOURCE_CARD);
  queue(0, 2, SOURCE_ON_FIELD);
  EXPECT_TRUE(zone_record(duel, 0, 5).zone_flags & zone_flag::kEffectsPending);  // marked while in the chain
  run_chain();
  EXPECT_EQ(script().calls, (Calls{"cost 198", "resolve 57"}));
  // The mark has to go together with the link, or the zone would look as if it were still in a
  // chain.
  EXPECT_FALSE(zone_record(duel, 0, 5).zone_flags & zone_flag::kEffectsPending);
  EXPECT_TRUE(posted(EVT_CHAIN_ADD).empty());  // one link was left
}

TEST_F(ChainTest, AbandonedTargetsWithdrawTheLink) {
  effect_monsters();
  // Waits one tick and is then given up. The cost had been paid by that time, but the link is
  // withdrawn all the same and nothing resolves.
  script().target[card::kCoinTossBoardWipe] = {0, -1};
  queue(0, 1, SOURCE_ON_FIELD);
  run_chain();
  EXPECT_EQ(script().calls, (Calls{"cost 15", "target 15"}));
}

// A card that activates itself and whose link is dropped by a cancel (its
// cost or its targets) goes back where the activation took it from: a spell
// played from the hand to the hand, a set trap face down into its zone. The
// events that put it back pass the check a replay and the LAN peer make.
struct DroppedActivation {
  const char* name;
  CardNumber number;
  bool set;         // set face down in spell zone 1, else in the hand
  bool cost_fails;  // else its targets are abandoned
};

// Takes the chain fixture and runs it once per row of the table below, so each way of dropping an
// activation is reported as a test of its own.
class DroppedActivationTest : public ChainTest, public ::testing::WithParamInterface<DroppedActivation> {};

// 1015 a quick-play spell, 198 a normal spell, 1902 a trap.
const DroppedActivation kDroppedActivations[] = {{"QuickPlayFromTheHandCostRefused", card::kQuickAtk500, false, true},
                                                 {"NormalSpellFromTheHandTargetsCancelled", card::kMilledReturnsToDeck, false, false},
                                                 {"SetTrapCostRefused", card::kFourTokenWallReprint, true, true},
                                                 {"SetTrapTargetsCancelled", card::kFourTokenWallReprint, true, false}};

TEST_P(DroppedActivationTest, TheCardGoesBackWhereItCameFrom) {
  const DroppedActivation& c = GetParam();
  // The activated card lies behind another one, at hand index 1. In the set-trap rows this hand is
  // not touched and must still hold two cards at the end.
  board.hand(0, {card::kNormalSorcerer650, c.number});
  set_rules({{c.number, kAllSlots}});
  (c.cost_fails ? script().cost : script().target)[c.number] = {-1};
  constexpr int kZone = LOC_SPELL_ZONE + 1;
  if (c.set) board.spell(0, kZone, c.number, Face::Down).state |= zone_state::kReady;
  // Remembers the card before anything moves, so that the end of the test can ask for this very
  // copy and not just for the same number.
  const CardWord card = c.set ? zone_record(duel, 0, kZone).card : duel.rec.player(0).hand[1];
  // Slot 1 serves both cases: it is the second card of the hand and also the second spell zone,
  // which is kZone.
  record_chosen_action(duel, {card_word_index(card), 0, c.set ? LOC_SPELL_ZONE : LOC_HAND, 1, card_word_handle(card)});
  // Sets the state the menu leaves once the player has picked the activation, so the real action
  // code carries it out from here.
  duel.rec.state.action_mask =
      static_cast<u16>(action_bits::kChosen | action_bits::kExecute | ACT_ACTIVATE << action_bits::kCodeShift);
  // Moves and events are worked off before the action gets its next tick, because it waits for
  // what it has posted. The limit of 100 ticks ends a run that hangs, and the assertion after the
  // loop then reports it.
  for (int tick = 0; tick < 100; ++tick) {  // the action, then the events it posted
    if (duel_run_move_request(duel) || evt_pump(duel) || duel.rec.events.count > 0) continue;
    if (!(duel.rec.state.action_mask & action_bits::kChosen)) break;
    duel_run_action_menu(duel);
  }
  ASSERT_FALSE(duel.rec.state.action_mask & action_bits::kChosen);
  // At this point the activation is merely waiting. The chain itself is built by the run that
  // follows, and that is where the cost or the targets fail.
  ASSERT_EQ(duel.rec.chain.pending_count, 1) << "the activation was queued";
  ASSERT_TRUE(zone_face_up(duel, 0, c.set ? kZone : LOC_SPELL_ZONE)) << "the card stands face up to be activated";
  run_chain();

  const std::string number = std::to_string(card_number_value(c.number));
  // With a refused cost the target step is not reached. With abandoned targets both steps appear,
  // and in neither case is there a resolve entry.
  const Calls expected = c.cost_fails ? Calls{"cost " + number} : Calls{"cost " + number, "target " + number};
  EXPECT_EQ(script().calls, expected) << "nothing resolves";
  EXPECT_EQ(duel.rec.chain.link_count, 0);
  const PlayerBlock& pb = duel.rec.player(0);
  EXPECT_EQ(pb.graveyard_count, 0) << "a dropped activation sends nothing to the graveyard";
  if (c.set) {
    const ZoneRecord& z = zone_record(duel, 0, kZone);
    EXPECT_EQ(z.card, card) << "the trap stays in its zone";
    EXPECT_FALSE(record_face_up(z)) << "face down again";
    EXPECT_FALSE(z.zone_flags & zone_flag::kEffectsPending) << "no longer in the chain";
    EXPECT_EQ(pb.hand_count, 2);
  } else {
    EXPECT_TRUE(zone_is_empty(duel, 0, LOC_SPELL_ZONE)) << "the spell left the field";
    ASSERT_EQ(pb.hand_count, 2);
    // The handle identifies the copy, so a different card with the same number would not pass.
    EXPECT_EQ(card_word_handle(pb.hand[1]), card_word_handle(card)) << "the spell is back in the hand";
  }
  // Goes through everything posted since the start, the activation as well as the way back.
  for (const DuelEvent& e : shell.log) EXPECT_TRUE(evt_is_valid(duel, e)) << "code " << event_code(e);
}

// The row's name becomes part of the test's name. GoogleTest needs such names to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cancels, DroppedActivationTest, ::testing::ValuesIn(kDroppedActivations),
                         [](const ::testing::TestParamInfo<DroppedActivation>& info) { return info.param.name; });

TEST_F(ChainTest, PaidCostIsNotAskedAgain) {
  effect_monsters();
  queue(0, 1, SOURCE_ON_FIELD);
  // The mark is set on the waiting link and must travel with it into the chain, where it makes the
  // cost step pass without asking the script.
  duel.rec.chain.pending[0].source |= chain_source::kCostPaid;
  run_chain();
  EXPECT_EQ(script().calls, (Calls{"target 15", "resolve 15"}));
}

TEST_F(ChainTest, SixteenLinksFormTheChainAndTheRestWait) {
  effect_monsters();
  for (int i = 0; i < 17; ++i) queue(0, 2, SOURCE_ON_FIELD);
  ASSERT_EQ(duel.rec.chain.pending_count, 17);
  // One call is made on purpose instead of a full run, which would go on to resolve the chain. Of
  // 17 waiting links 16 move into the chain and 1 stays for later.
  chain_run(duel);
  EXPECT_EQ(duel.rec.chain.link_count, 16);
  EXPECT_EQ(duel.rec.chain.pending_count, 1);
}

TEST_F(ChainTest, FullChainAsksNoOneForAResponse) {
  effect_monsters();
  cpu_with_set_trap(card::kFourTokenWallReprint);
  set_rules({{card::kHandDamageStopper, kResolve}, {card::kFourTokenWallReprint, kResolve}});
  // Exactly as many links as a chain takes. The CPU has a ready trap and would answer, so an empty
  // list of questions shows that the full chain is what keeps it from being asked.
  for (int i = 0; i < 16; ++i) queue(0, 2, SOURCE_ON_FIELD);
  run_chain();
  EXPECT_TRUE(rules.asked.empty());
  EXPECT_EQ(std::count(script().calls.begin(), script().calls.end(), "resolve 57"), 16);
}

TEST_F(ChainTest, FullListsRefuseFurtherAdds) {
  effect_monsters();
  // Adding reports 1 until the list is full. The next add reports 0 and leaves the count as it
  // was, so callers learn from the result that their effect was not taken.
  for (int i = 0; i < kPendingCapacity; ++i) EXPECT_EQ(chain_queue_effect(duel, word_at(0, 2, 1), 0), 1);
  EXPECT_EQ(chain_queue_effect(duel, word_at(0, 2, 1), 0), 0);
  EXPECT_EQ(duel.rec.chain.pending_count, kPendingCapacity);
  for (int i = 0; i < kChainCapacity; ++i) EXPECT_EQ(chain_add_link_record(duel, true, word_at(0, 2, 1), 0, 0), 1);
  EXPECT_EQ(chain_add_link_record(duel, true, word_at(0, 2, 1), 0, 0), 0);
  EXPECT_EQ(duel.rec.chain.link_count, kChainCapacity);
  EXPECT_EQ(chain_queue_effect(duel, 0, 0), 0);  // no card
}

TEST_F(ChainTest, OpponentRespondsFirstAndHisLinkResolvesFirst) {
  effect_monsters();
  cpu_with_set_trap(card::kFourTokenWallReprint);
  set_rules({{card::kHandDamageStopper, kResolve}, {card::kFourTokenWallReprint, kResolve}});
  queue(0, 2, SOURCE_ON_FIELD);
  run_chain();
  ASSERT_FALSE(rules.asked.empty());
  EXPECT_EQ(rules.asked.front(), 1);  // the other player than the top link's is asked first
  // The trap joined the chain after the monster's effect, so it lies on top and resolves first.
  EXPECT_EQ(script().calls, (Calls{"resolve 1902", "resolve 57"}));
  ASSERT_EQ(posted(EVT_POSITION_SET).size(), 1u);  // the set trap is turned over
  EXPECT_EQ(posted(EVT_CHAIN_ADD).size(), 2u);
  // The trap goes to the graveyard after the chain.
  EXPECT_EQ(sent_to_grave(), (std::vector<int>{5 << 1 | 1}));
}

// Both spells resolve, the later one first, and the difference shows afterwards: the only move to
// the graveyard is that of the normal spell, from place 5 << 1, which is 10.
TEST_F(ChainTest, ANormalSpellLeavesAfterTheChainAnEquipStays) {
  set_rules({{card::kMilledReturnsToDeck, kResolve}, {card::kEquipSerpent300, kResolve}});
  board.spell(0, 5, card::kMilledReturnsToDeck, Face::Down);
  board.spell(0, 6, card::kEquipSerpent300, Face::Down);
  queue(0, 5, SOURCE_CARD);
  queue(0, 6, SOURCE_CARD);
  run_chain();
  EXPECT_EQ(script().calls, (Calls{"resolve 300", "resolve 198"}));
  EXPECT_EQ(sent_to_grave(), (std::vector<int>{5 << 1}));
}

TEST_F(ChainTest, GoesToGraveByKindAndCard) {
  struct Case {
    CardNumber number;
    int kind;
    u16 info;
    bool expected;
  };
  // For a card's own activation the kind of card decides: the normal spell and the trap go, the
  // equip spell and one listed card stay. An effect on the field sends its card away only when the
  // link is marked for it, and an effect from off the field does not do so even with the mark.
  for (const Case& c : {Case{card::kMilledReturnsToDeck, SOURCE_CARD, 0, true}, Case{card::kFourTokenWallReprint, SOURCE_CARD, 0, true},
                        Case{card::kEquipSerpent300, SOURCE_CARD, 0, false}, Case{card::kFlipFoeAndBanAttacks, SOURCE_CARD, 0, false},
                        Case{card::kMilledReturnsToDeck, SOURCE_OFF_FIELD, chain_info::kToGrave, false}, Case{card::kHandDamageStopper, SOURCE_ON_FIELD, 0, false},
                        Case{card::kHandDamageStopper, SOURCE_ON_FIELD, chain_info::kToGrave, true}}) {
    SCOPED_TRACE(c.number);
    ChainLink link{};
    link.card = index_of(c.number);
    link_set_source_kind(link, c.kind);
    link.info = c.info;
    EXPECT_EQ(chain_goes_to_grave(duel, link), c.expected);
  }
}

// The negated link stays in the chain and is passed over when its turn comes: a negation is posted
// with the monster's zone, 0, and its resolve step is not run. The other monster's effect is
// untouched, so the card stops flip effects and not monster effects in general.
TEST_F(ChainTest, FlipEffectsAreNegatedWhileCard1530IsInForce) {
  set_rules({{card::kFlipBreaksKnightOath, kResolve}, {card::kHandDamageStopper, kResolve}});
  board.monster(0, 0, card::kFlipBreaksKnightOath);
  board.monster(0, 2, card::kHandDamageStopper);
  board.spell(1, 5, card::kFlipNegator);
  queue(0, 0, SOURCE_ON_FIELD);
  queue(0, 2, SOURCE_ON_FIELD);
  run_chain();
  EXPECT_EQ(script().calls, (Calls{"resolve 57"}));
  ASSERT_EQ(posted(EVT_NEGATE).size(), 1u);
  EXPECT_EQ(posted(EVT_NEGATE)[0].param1, 0);
}

TEST_F(ChainTest, EffectsTriggeredWhileResolvingFormTheNextChain) {
  effect_monsters();
  // Plays the part of an effect that makes something else trigger: it posts the event and queues
  // the answer while the first chain is still resolving.
  script().on_resolve[card::kHandDamageStopper] = [this](Duel& d, ChainLink&) {
    post_turn_trigger(d, TRIG_DRAWN, 7);
    chain_queue_effect(d, word_at(0, 0, SOURCE_ON_FIELD, TRIG_DRAWN), handle_at(0, 0));
  };
  queue(0, 2, SOURCE_ON_FIELD);
  run_chain();
  // The new effect pays, targets and resolves after card 57 is finished. It is not added to the
  // chain that is being resolved.
  EXPECT_EQ(script().calls, (Calls{"resolve 57", "cost 2", "target 2", "resolve 2"}));
  EXPECT_EQ(duel.rec.chain.pending_count, 0);
  // The trigger list has to be open again at the end, so that later events can be entered.
  EXPECT_EQ(duel.rec.triggers.header & trigger_list_bits::kClosed, 0);
}

// Until effects answer the window, both players pass it: the list empties,
// so the draw phase's trigger does not keep a speed-1 spell from its main
// phase.
TEST_F(ChainTest, AWindowNobodyAnswersEmptiesTheTriggerList) {
  set_rules({{card::kMilledReturnsToDeck, kResolve}});
  board.spell(0, 5, card::kMilledReturnsToDeck, Face::Down).state |= zone_state::kReady;
  chain_post_trigger(duel, 0, 1, 0);
  ASSERT_EQ(trigger_list_count(duel.rec.triggers), 1);
  run_chain();
  EXPECT_EQ(trigger_list_count(duel.rec.triggers), 0);
  EXPECT_EQ(duel.rec.triggers.response_word & response_bits::kWindowPending, 0);
  // The link is built by hand without a trigger type. A speed 1 spell passes here because no
  // trigger is left in the list for it to answer.
  ChainLink link = chain_link_from_word(word_at(0, 5, SOURCE_CARD), handle_at(0, 5), 0);
  EXPECT_EQ(rules.can_activate_card(duel, link, nullptr), 1);
}

TEST_F(ChainTest, TriggeredEffectsAskTheirCondition) {
  effect_monsters();
  script().condition[card::kNormalPyre1350] = 0;
  EXPECT_EQ(chain_queue_triggered(duel, word_at(0, 0, SOURCE_ON_FIELD), handle_at(0, 0), 5), 0);
  // The value 2 accepts without a target. Card 2 also has a filter, and the value 1 would
  // additionally need a place that this filter accepts.
  script().condition[card::kNormalPyre1350] = 2;
  EXPECT_EQ(chain_queue_triggered(duel, word_at(0, 0, SOURCE_ON_FIELD), handle_at(0, 0), 5), 1);
  // The data handed over with the trigger is kept on the waiting link, where the effect can read
  // it later.
  EXPECT_EQ(duel.rec.chain.pending[0].data, 5u);
}

TEST_F(ChainTest, TriggeredFromListTakesTheFirstTriggerItsConditionAccepts) {
  effect_monsters();
  chain_begin_trigger_batch(duel);
  post_turn_trigger(duel, TRIG_DRAWN, 1);
  post_turn_trigger(duel, TRIG_MILLED, 2);
  // This condition accepts whatever it is asked about, so both triggers would do and the order of
  // the list decides. The link takes over the type and the data of the first one.
  script().condition[card::kNormalPyre1350] = 2;
  EXPECT_EQ(chain_add_triggered_from_list(duel, word_at(0, 0, SOURCE_ON_FIELD), handle_at(0, 0), 0), 1);
  const ChainLink& link = duel.rec.chain.pending[0];
  EXPECT_EQ(link_trigger_type(link), TRIG_DRAWN);
  EXPECT_EQ(link.data, 1u);
}

TEST_F(ChainTest, NegateBelowTopMarksTheLinkBelow) {
  effect_monsters();
  chain_add_link_record(duel, true, word_at(0, 1, 1), 0, 0);
  chain_negate_below_top(duel, true);
  // The top link is the one doing the negating, so there must be another beneath it before
  // anything is marked.
  EXPECT_EQ(duel.rec.chain.links[0].info, 0);  // one link: nothing
  chain_add_link_record(duel, true, word_at(0, 2, 1), 0, 0);
  chain_negate_below_top(duel, true);
  // The link below is negated and its card is marked for the graveyard, while the top link keeps
  // its empty info word.
  EXPECT_EQ(duel.rec.chain.links[0].info, chain_info::kNegated | chain_info::kToGrave);
  EXPECT_EQ(duel.rec.chain.links[1].info, 0);
}

TEST(ChainLinkCodec, PackedWordsAndBytesRoundTrip) {
  // Bit 24 is added by hand to show that it survives the way into a link and back again.
  const PackedTriggerWord word = make_trigger_word(0x123, 7, SOURCE_ON_FIELD, TRIG_DRAWN, 1) | 1u << 24;
  const ChainLink link = chain_link_from_word(word, 0xAB, 0xDEADBEEF);
  EXPECT_EQ(link_location(link), 7);
  EXPECT_EQ(link_location_player(link), 1);
  EXPECT_EQ(link_source_kind(link), SOURCE_ON_FIELD);
  EXPECT_EQ(link_trigger_type(link), TRIG_DRAWN);
  EXPECT_EQ(link_acting_player(link), 0);
  EXPECT_EQ(link_handle(link), 0xAB);
  EXPECT_EQ(chain_word_from_link(link), word);
  const auto bytes = chain_link_bytes(link);
  // The bytes are stored lowest first: 0x123 begins with 0x23, and the data 0xDEADBEEF, which
  // starts at byte 16, begins with 0xEF.
  EXPECT_EQ(bytes[0], 0x23);
  EXPECT_EQ(bytes[16], 0xEF);
  const ChainLink back = chain_link_from_bytes(bytes);
  EXPECT_EQ(chain_link_bytes(back), bytes);
}

TEST(ChainLinkCodec, ReceivedLinksKeepAtMostFiveTargets) {
  ChainLink link{};
  // Writes a count of 7 straight into its bit field, as a received message might. Reading the
  // bytes back cuts it to 5, so a loop over the targets stays within the target words.
  link.info = static_cast<u16>(7 << chain_info::kTargetCountShift);
  EXPECT_EQ(link_target_count(chain_link_from_bytes(chain_link_bytes(link))), 5);
}

// The two names share the same storage, so a machine that writes work word 2 overwrites its second
// target. Word n is target n - 1.
TEST(ChainLinkWorkWords, WorkWordsOneToFiveAreTheTargetWords) {
  ChainLink link{};
  link_work(link, 1) = 11;
  link_work(link, 2) = 22;
  link_work(link, 5) = 55;
  EXPECT_EQ(link.targets[0], 11);
  EXPECT_EQ(link.targets[1], 22);
  EXPECT_EQ(link.targets[4], 55);
  link_set_work_pair(link, 2, 0x12345678);
  EXPECT_EQ(link_work_pair(link, 2), 0x12345678u);
  // A pair puts its low half into the first of its words: 0x12345678 leaves 0x5678 in work word 2.
  EXPECT_EQ(link.targets[1], 0x5678);
}

// Two machines of a LAN duel on the turn of player 0 (the host's).
class ChainLanTest : public ChainTest {
 protected:
  ChainLanTest() {
    auto [a, b] = LoopbackLan::make_pair();
    host = std::move(a);
    peer_end = std::move(b);
    duel.io.lan = host.get();
    duel.rec.state.turn_word |= turn_word::kLanDuel;
    steps.net_message = chain_net_message;
    // The peer has a screen, a shell and a board of its own but shares the rules, the hints and
    // the steps with the host. The script's calls therefore come from both machines in one list.
    peer.io = DuelServices{&real_cards(), &peer_screen, &peer_shell, &rules, peer_end.get(), &hints, &steps};
    peer.rec.duel_mode = 1;  // the peer is player 1
    // Copied after the LAN bit has been set, so that both machines agree on the mode and on whose
    // turn it is.
    peer.rec.state.turn_word = duel.rec.state.turn_word;
  }
  Duel peer;
  HeadlessScreen peer_screen;
  MemoryShell peer_shell;
  std::unique_ptr<LoopbackLan> host, peer_end;
};

TEST_F(ChainLanTest, EffectsQueuedOnThePeerReachTheTurnPlayersChain) {
  effect_monsters();
  EXPECT_EQ(chain_queue_effect(peer, word_at(0, 2, SOURCE_ON_FIELD), handle_at(0, 2)), 1);
  // The peer keeps nothing in its own list. The effect goes out as a message and appears on the
  // host once the host receives it.
  EXPECT_EQ(peer.rec.chain.pending_count, 0);
  EXPECT_EQ(chain_run(peer), 0);  // only the turn player's machine drives the chain
  ASSERT_EQ(net_receive(duel), 1);
  EXPECT_EQ(duel.rec.chain.pending_count, 1);
  EXPECT_EQ(duel.rec.chain.pending[0].card, index_of(card::kHandDamageStopper));
  EXPECT_EQ(link_handle(duel.rec.chain.pending[0]), handle_at(0, 2));
}

TEST_F(ChainLanTest, ShortChainMessagesBreakTheLink) {
  const std::array<u8, 5> payload{0x59, 0xF0, 3, 1, 2};  // NET_TRIGGER_LIST promising three entries
  // The message ends before the promised entries are complete. It is refused as a whole and the
  // link counts as broken, so no part of the list is used.
  peer_end->send(payload);
  EXPECT_EQ(net_receive(duel), 0);
  EXPECT_TRUE(net_link_broken(duel));
}

TEST_F(ChainLanTest, ThePeersCostStepRunsOnItsMachine) {
  set_rules({{card::kCoinTossBoardWipe, kResolve | kCost}});
  board.monster(1, 1, card::kCoinTossBoardWipe);
  // Gives the peer the same board, so that the zone and the handle in the link mean the same card
  // on both machines.
  peer.rec.state.players = duel.rec.state.players;
  // Player 1's effect on the host's chain: its cost is paid on the peer.
  chain_add_link_record(duel, true, word_at(1, 1, SOURCE_ON_FIELD), handle_at(1, 1), 0);
  // Enters the build directly at the cost step, so the test does not have to go through the steps
  // before it.
  duel.rec.chain.build_step = static_cast<u16>(chain_build::kBuilding | 2 << chain_build::kStepShift);
  chain_build_link(duel);  // hands the cost step over
  chain_build_link(duel);  // waits
  // The host may not treat the cost as paid before the peer's answer has come in, however often
  // its own step runs.
  EXPECT_FALSE(link_cost_paid(duel.rec.chain.links[0]));
  ASSERT_EQ(net_receive(peer), 1);
  // Gives the peer a few ticks to run the step and send its answer. One cost entry in the shared
  // list shows that the step ran once and that the host did not run it as well.
  for (int i = 0; i < 4; ++i) phase_run_remote(peer);
  EXPECT_EQ(script().calls, (Calls{"cost 15"}));
  ASSERT_EQ(net_receive(duel), 1);
  chain_build_link(duel);
  EXPECT_TRUE(link_cost_paid(duel.rec.chain.links[0]));
  // With the answer received, the build leaves step 2 and stands at step 4, so the chain is no
  // longer held up.
  EXPECT_EQ((duel.rec.chain.build_step & chain_build::kStepMask) >> chain_build::kStepShift, 4);
}

}  // namespace
}  // namespace effects::testing
