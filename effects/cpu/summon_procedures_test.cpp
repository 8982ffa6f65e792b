// The summons of a hand monster as both sides make them, on the real card
// rules: what the action menu offers a player at the pointer, what that
// player pays when he takes the offer and answers the procedure (yes to its
// questions, a click on the first place that takes one, the first entries of
// a card list), and what the CPU does with the same card on the same board in
// its main phase. The CPU reaches the same procedure as the player: it never
// makes a summon the menu would not offer, nor pays other than the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "effects/cpu/cpu_fixture.h"
#include "effects/cpu/cpu_turn.h"
#include "effects/cpu/summon_procedure_cards.h"
#include "engine/actions/action_menu.h"
#include "engine/actions/action_words.h"
#include "engine/actions/actions_fixture.h"
#include "engine/actions/pointer_actions.h"
#include "engine/actions/summon.h"
#include "engine/cards/card_names.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/field_cursor.h"
#include "engine/flow/pick_wait.h"
#include "engine/flow/screen_commands.h"
#include "engine/state/board_lists.h"
#include "engine/state/card_rules.h"

namespace effects::testing {
namespace {

constexpr u16 kSummonsOffered = action_bit(ACT_SUMMON) | action_bit(ACT_SET);
constexpr u16 kOwnOffered = action_bit(ACT_OWN_SUMMON) | action_bit(ACT_OWN_SET);
constexpr u16 kSummonCodes = kSummonsOffered | kOwnOffered;
// The CPU does not summon the card on the board (it has no move for it, or
// the menu offers none).
constexpr int kCpuNever = -1;

constexpr CardNumber kFiller = card::kNormalWyrm1350;   // vanilla, level 4, 1350 / 1300
constexpr CardNumber kFillerB = card::kNormalPsion1550;  // vanilla, level 4, 1550 / 1100, terra
constexpr CardNumber kHeavy = card::kNormalPsion2500;   // vanilla, level 7

// The acting player and his opponent, while a row builds its board.
struct Sides {
  BoardBuilder& b;
  int me;
  int foe;
};

class SummonProcedures : public CpuTest {
 protected:
  SummonProcedures() {
    screen.decide_choice = [](Duel& d, int, int kind) { pick_first_entries(d, kind); };
  }

  // A card list at the pointer: its first entries, as many as it asks.
  static void pick_first_entries(Duel& d, int kind) {
    const int wanted = kind == 6 ? 1 : kind >= 7 && kind <= 22 ? kind - 6 : 0;
    const int picks = std::min(wanted, choice_count(d));
    for (int k = 0; k < picks; ++k) set_choice_tag(d, k, k + 1);
    duel_answer_request(d, static_cast<u16>(picks));
  }

  // A fresh board in the main phase 1 of the acting player (the human at
  // the pointer, player 0, or the CPU, player 1), both at 8000 life points
  // with a few cards in their decks; `build` adds what the row holds.
  void board_for(int me, const std::function<void(Sides)>& build) {
    BoardBuilder b = fresh_board();
    for (int p = 0; p < 2; ++p) b.life(p, 8000).deck(p, {kFiller, kFiller, kFiller});
    DuelState& s = duel.rec.state;
    s.turn_count = 3;
    turn_in_phase(me, PHASE_MAIN1);
    s.flow_word = DUEL_STATE_RUNNING << 8;
    duel.rec.setup.version = 1100;
    build({b, me, opponent_of(me)});
    shell.log.clear();
  }

  void pump() { pump_events(duel); }

  // Where every card stands: its place by handle (the hand and the piles by
  // location alone).
  std::vector<int> places() const {
    std::vector<int> at(256, -1);
    for (int p = 0; p < 2; ++p) {
      const PlayerBlock& pb = duel.rec.player(p);
      for (int zone = 0; zone <= kFieldZone; ++zone)
        if (pb.zones[static_cast<std::size_t>(zone)].card != 0)
          at[card_word_handle(pb.zones[static_cast<std::size_t>(zone)].card)] = p * 100 + zone;
      const auto list = [&](const auto& cards, int count, int location) {
        for (int i = 0; i < count; ++i) at[card_word_handle(cards[static_cast<std::size_t>(i)])] = p * 100 + location;
      };
      list(pb.hand, pb.hand_count, LOC_HAND);
      list(pb.deck, pb.deck_count, LOC_DECK);
      list(pb.graveyard, pb.graveyard_count, LOC_GRAVEYARD);
      list(pb.removed, pb.removed_count, LOC_REMOVED);
    }
    return at;
  }
  // The cards other than the summoned one that went to a graveyard or were
  // removed from play since `before`: what the summon took.
  int taken_since(const std::vector<int>& before, CardHandle summoned) const {
    const std::vector<int> now = places();
    int taken = 0;
    for (int h = 1; h < 256; ++h) {
      if (h == summoned || now[h] == before[h]) continue;
      const int location = now[h] % 100;
      taken += location == LOC_GRAVEYARD || location == LOC_REMOVED;
    }
    return taken;
  }
  bool on_field(int player, CardHandle handle) const {
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (card_word_handle(zone_record(duel, player, zone).card) == handle) return true;
    return false;
  }

  struct InHand {
    int index;
    u16 card;
    CardHandle handle;
  };
  InHand in_hand(int player, CardNumber number) const {
    const int i = hand_at(player, number);
    EXPECT_GE(i, 0) << number;
    const CardWord word = i < 0 ? 0 : duel.rec.player(player).hand[static_cast<std::size_t>(i)];
    return {i, card_word_index(word), card_word_handle(word)};
  }

  // The summon actions the menu offers the player at the pointer for the
  // hand card.
  u16 offered(int player, CardNumber number) {
    const InHand card = in_hand(player, number);
    return act_actions_for(duel, player, {player, LOC_HAND, card.index}, card.card) & kSummonCodes;
  }

  // Runs the chosen action to its end as the engine runs it, the player at
  // the pointer answering it, then the summon it started.
  void run_action() {
    for (int tick = 0; tick < 400 && (duel.rec.state.action_mask & action_bits::kExecute); ++tick) {
      pump();
      if (duel.rec.message.dialog_pending) {
        duel.rec.message.dialog_pending = false;
        duel.rec.ui_answer = 1;
      }
      screen.input = PlayerInput{};
      if (!duel.rec.is_cpu(chosen_action(duel).player)) {
        const PickWait wait = probe_pick_wait(duel, [](Duel& d) { duel_run_action_menu(d); });
        if (!wait.places.empty()) {
          const BoardPlace at = wait.places.front();
          screen.input.focused = make_location_word(at.player, at.location, at.index);
          input_press_commands(screen.input, screen_command::kClick);
        }
      }
      duel_read_input(duel);
      duel_run_action_menu(duel);
    }
    EXPECT_FALSE(duel.rec.state.action_mask & action_bits::kExecute) << "the action did not end";
    for (int tick = 0; tick < 400; ++tick) {
      pump();
      if (summon_run(duel) == 0) break;
    }
    pump();
  }

  // The player at the pointer takes the summon action on the hand card, as
  // the menu records it: the cards it took, or nullopt when no summon came
  // of it.
  std::optional<int> human_takes(CardNumber number, int code) {
    const InHand card = in_hand(kHuman, number);
    record_chosen_action(duel, {card.card, kHuman, LOC_HAND, card.index, card.handle});
    set_action_step(duel, 0);
    duel.rec.state.action_mask =
        static_cast<u16>(action_bits::kChosen | action_bits::kExecute | code << action_bits::kCodeShift);
    const std::vector<int> before = places();
    run_action();
    if (!on_field(kHuman, card.handle)) return std::nullopt;
    return taken_since(before, card.handle);
  }

  // The CPU plays its main phase 1 until the card stands on its field (or the
  // main phase ends): the cards its summon took, or nullopt.
  std::optional<int> cpu_takes(CardNumber number) {
    const InHand card = in_hand(kCpu, number);
    const std::vector<int> before = places();
    DuelState& s = duel.rec.state;
    s.phase_word = TURN_STEP_MAIN;
    for (int frame = 0; frame < 20000; ++frame) {
      const bool summoned = on_field(kCpu, card.handle) && !(duel.rec.summon.state & summon_state::kPending) &&
                            duel.rec.events.count == 0;
      if (summoned) return taken_since(before, card.handle);
      if ((s.phase_word & 0xFF) > TURN_STEP_MAIN || duel_frame(duel)) break;
    }
    return std::nullopt;
  }
};

std::string name_of(const std::optional<int>& taken) {
  return taken ? "summoned, " + std::to_string(*taken) + " taken" : "not summoned";
}
std::string name_of(int taken) { return taken < 0 ? "not summoned" : name_of(std::optional<int>(taken)); }

// card::kLoneHandNoTribute: summoned without a tribute while it is the only
// card in its player's hand, with two tributes otherwise (a set always takes
// two). By the size of the hand and the monsters of the acting player.
TEST_F(SummonProcedures, TheLoneCardTakesNoTributeAloneInTheHandElseTwo) {
  struct Row {
    int hand;      // cards in the hand, the lone card among them
    int monsters;  // own monsters on the field
    u16 offered;   // the summon actions the menu offers
    int taken;     // the tributes the player and the CPU pay for the summon; kCpuNever: none is made
  };
  const u16 kSummon = action_bit(ACT_SUMMON);
  const Row rows[] = {
      {1, 0, kSummon, 0},         {1, 1, kSummon, 0},         {1, 2, kSummonsOffered, 0}, {1, 3, kSummonsOffered, 0},
      {2, 0, 0, kCpuNever},       {2, 1, 0, kCpuNever},       {2, 2, kSummonsOffered, 2}, {2, 3, kSummonsOffered, 2},
      {4, 0, 0, kCpuNever},       {4, 1, 0, kCpuNever},       {4, 2, kSummonsOffered, 2}, {4, 3, kSummonsOffered, 2},
  };
  const auto build = [](const Row& r) {
    return [r](Sides s) {
      s.b.hand(s.me, {card::kLoneHandNoTribute});
      for (int i = 1; i < r.hand; ++i) s.b.hand(s.me, {kHeavy});
      for (int z = 0; z < r.monsters; ++z) s.b.monster(s.me, z, z % 2 ? kFillerB : kFiller);
    };
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("hand of " + std::to_string(r.hand) + ", " + std::to_string(r.monsters) + " monsters");
    board_for(kHuman, build(r));
    EXPECT_EQ(offered(kHuman, card::kLoneHandNoTribute), r.offered);
    if (r.offered & action_bit(ACT_SUMMON)) {
      EXPECT_EQ(name_of(human_takes(card::kLoneHandNoTribute, ACT_SUMMON)), name_of(r.taken)) << "the player";
    }
    // The CPU's summon of the card, decided for it, through the same action.
    board_for(kCpu, build(r));
    const InHand card = in_hand(kCpu, card::kLoneHandNoTribute);
    const std::vector<int> before = places();
    if (cpu_summon_hand_monster(duel, kCpu, card.index, 0) == HandSummon::Started) run_action();
    const std::optional<int> cpu = on_field(kCpu, card.handle) ? std::optional(taken_since(before, card.handle))
                                                                : std::nullopt;
    EXPECT_EQ(name_of(cpu), name_of(r.taken)) << "the CPU";
  }
}

// A monster of the opponent's lent to the player for his tributes, while
// every zone of the player's is taken: the pointer takes only his own
// monsters then (a tribute must free the summoned monster's zone). The
// player pays two of his own; the CPU, whose pick is the lent monster, makes
// no summon and goes on with its turn.
TEST_F(SummonProcedures, ALentMonsterIsNoTributeWhileEveryZoneIsTaken) {
  const auto build = [](Sides s) {
    s.b.hand(s.me, {kHeavy});
    for (int z = 0; z < kMonsterZoneCount; ++z) s.b.monster(s.me, z, card::kNormalSorcerer650);
    s.b.monster(s.foe, 0, kFiller);
    s.b.card_link(s.foe, 0, card::kTributeLoan, LINK_LINGERING, s.me);
  };
  board_for(kHuman, build);
  ASSERT_TRUE(zone_can_tribute(duel, kHuman, kCpu, 0)) << "the lent monster may be tributed";
  EXPECT_EQ(offered(kHuman, kHeavy), kSummonsOffered);
  const std::optional<int> taken = human_takes(kHeavy, ACT_SUMMON);
  EXPECT_EQ(name_of(taken), name_of(2));
  EXPECT_EQ(duel.rec.player(kHuman).graveyard_count, 2) << "both tributes his own";

  board_for(kCpu, build);
  EXPECT_EQ(name_of(cpu_takes(kHeavy)), name_of(kCpuNever));
  EXPECT_GT(duel.rec.state.phase_word & 0xFF, TURN_STEP_MAIN) << "the CPU's main phase ended";
}

// Every monster with a summon procedure of its own, on a board that holds
// what its procedure takes: the menu's offer, what the player at the pointer
// pays, and what the CPU does in its main phase.
TEST_F(SummonProcedures, EveryOwnProcedureIsOfferedAndPaidAlikeByBothSides) {
  struct Row {
    CardNumber card;
    const char* board;
    std::function<void(Sides)> build;
    u16 offered;  // the summon actions the menu offers the player
    int taken;    // the cards the player's summon takes (the first offered action)
    int cpu;      // the cards the CPU's summon takes; kCpuNever: it does not summon the card
  };
  // A knight equipped with the counting monster carrying `counters`.
  const auto equipped_knight = [](int counters) {
    return [counters](Sides s) {
      s.b.monster(s.me, 0, card::kMonsterEquipHost);
      ZoneRecord& equip = s.b.spell(s.me, 5, card::kCountingEquipMonster);
      equip.state = static_cast<u16>((equip.state & ~zone_state::kCounterMask) | counters << zone_state::kCounterShift);
      s.b.equip(s.me, 0, s.me, 5);
    };
  };
  const auto world_bound = [](Sides s) {
    s.b.spell(s.me, 5, card::kWorldPermit);
    s.b.monster(s.me, 0, kFiller);
    s.b.monster(s.me, 1, kFillerB);
  };
  const auto graveyard_of = [](std::vector<CardNumber> numbers) {
    return [numbers](Sides s) {
      for (CardNumber n : numbers) s.b.grave(s.me, {n});
    };
  };
  // The knight and the counting monster leave together: its equip follows
  // the knight to the graveyard.
  const std::vector<Row> rows = {
      {card::kHostTribute2Counters, "knight with 2 counters", equipped_knight(2), kOwnOffered, 2, kCpuNever},
      {card::kHostTribute4Counters, "knight with 4 counters", equipped_knight(4), kOwnOffered, 2, kCpuNever},
      {card::kHostTribute6Counters, "knight with 6 counters", equipped_knight(6), kOwnOffered, 2, kCpuNever},
      {card::kTrioSummon, "the three named monsters",
       [](Sides s) {
         s.b.monster(s.me, 0, card::kZeroAttackerAtkSerpentBlaze);
         s.b.monster(s.me, 1, card::kZeroAttackerAtkTidal);
         s.b.monster(s.me, 2, card::kZeroAttackerAtkSerpentGale);
       },
       kOwnOffered, 3, kCpuNever},
      {card::kHandSummonWithPartner, "its partner face up",
       [](Sides s) { s.b.monster(s.me, 0, card::kFlipTurnsAttackOnAlly); }, kSummonsOffered | kOwnOffered, 0, 0},
      {card::kWorldBound, "the permit and two monsters", world_bound, kOwnOffered, 2, 2},
      {card::kWorldBoundSorcerer, "the permit and two monsters", world_bound, kOwnOffered, 2, 2},
      {card::kWorldBoundReptile, "the permit and two monsters", world_bound, kOwnOffered, 2, 2},
      {card::kWorldBoundAvian, "the permit and two monsters", world_bound, kOwnOffered, 2, 2},
      {card::kTrioTributeAndReturn, "the three stage cards in the hand",
       [](Sides s) { s.b.hand(s.me, {card::kNormalStone2150, card::kNormalSorcerer900, card::kNormalPyre1400}); },
       kOwnOffered, 3, 3},
      {card::kLoneHandNoTribute, "two weak monsters, a trap beside it in the hand",
       [](Sides s) {
         s.b.hand(s.me, {card::kTributeNegateSummon});
         s.b.monster(s.me, 0, card::kNormalSorcerer650);
         s.b.monster(s.me, 1, card::kNormalWyrm300);
       },
       kSummonsOffered, 2, 2},
      {card::kDeathStealsViaTether, "a named monster and another",
       [](Sides s) {
         s.b.monster(s.me, 0, card::kNormalFiend2750);
         s.b.monster(s.me, 1, kFiller);
       },
       kOwnOffered, 2, kCpuNever},
      {card::kCrowdedSummon, "three monsters against none",
       [](Sides s) {
         for (int z = 0; z < 3; ++z) s.b.monster(s.foe, z, z == 2 ? kFillerB : kFiller);
       },
       kOwnOffered, 0, 0},
      {card::kBanishesBeasts, "three beasts in the graveyard",
       graveyard_of({card::kNormalBeast950, card::kNormalBeast950, card::kNormalBeast950}), kOwnOffered, 3, 3},
      {card::kBanishesBeasts, "three beasts on the field, removed from there",
       [](Sides s) {
         s.b.card_link(s.me, kPlayerRecordZone, card::kBanishFromField);
         for (int z = 0; z < 3; ++z) s.b.monster(s.me, z, card::kNormalBeast950);
       },
       kOwnOffered, 3, 3},
      {card::kBanishesRadiant, "two radiant monsters in the graveyard",
       graveyard_of({card::kNormalWyrm300, card::kNormalWyrm300}), kOwnOffered, 2, 2},
      {card::kBanishesAqua, "an aqua monster in the graveyard", graveyard_of({card::kNormalTidal300}), kOwnOffered, 1,
       1},
      {card::kBanishesTerra, "a terra monster in the graveyard", graveyard_of({card::kNormalPsion1550}), kOwnOffered,
       1, 1},
      {card::kBanishesBlaze, "a blaze monster in the graveyard", graveyard_of({card::kNormalPyre1350}), kOwnOffered,
       1, 1},
      {card::kBanishesGale, "a gale monster in the graveyard", graveyard_of({card::kNormalBrute100}), kOwnOffered, 1,
       1},
      {card::kGraveSummonOffer, "a free zone", [](Sides) {}, kOwnOffered, 0, 0},
  };
  std::set<CardNumber> covered;
  for (const Row& r : rows) covered.insert(r.card);
  EXPECT_EQ(covered, std::set<CardNumber>(kCardsWithOwnSummonProcedure.begin(), kCardsWithOwnSummonProcedure.end()))
      << "a row for every card with a summon procedure of its own";
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(card_number_value(r.card)) + ", " + r.board);
    const auto build = [&](Sides s) {
      s.b.hand(s.me, {r.card});
      r.build(s);
    };
    board_for(kHuman, build);
    EXPECT_EQ(offered(kHuman, r.card), r.offered);
    const int code = (r.offered & action_bit(ACT_OWN_SUMMON)) ? ACT_OWN_SUMMON : ACT_SUMMON;
    EXPECT_EQ(name_of(human_takes(r.card, code)), name_of(r.taken)) << "the player";
    board_for(kCpu, build);
    EXPECT_EQ(name_of(cpu_takes(r.card)), name_of(r.cpu)) << "the CPU";
  }
}

}  // namespace
}  // namespace effects::testing
