// The soak's check of the CPU's moves: what a step of the CPU recorded or
// started, against what the rules offer a player at that moment. Each
// planted move (recorded past the CPU's own care, as a faulty CPU would) is
// caught; the moves the rules offer pass.
#include "sim/cpu_moves.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "effects/chain/response_window.h"
#include "effects/cpu/cpu_card_table.h"
#include "effects/cpu/cpu_fixture.h"
#include "effects/decide/sourced_rules.h"
#include "engine/actions/action_words.h"
#include "engine/actions/battle.h"
#include "engine/actions/activation_links.h"
#include "engine/actions/summon.h"
#include "engine/cards/card_names.h"
#include "engine/state/board_lists.h"

namespace duel_sim {
namespace {

using namespace effects::testing;

constexpr CardNumber kFiller = card::kNormalWyrm1350;  // vanilla, level 4
constexpr CardNumber kHeavy = card::kNormalPsion2500;  // vanilla, level 7

// Records the CPU's move as its step does, without asking the menu first.
void record(Duel& duel, int location, int index, int code) {
  const CardWord card = location == LOC_HAND ? duel.rec.player(kCpu).hand[static_cast<std::size_t>(index)]
                                             : zone_record(duel, kCpu, location + index).card;
  record_chosen_action(duel, {card_word_index(card), kCpu, location, index, card_word_handle(card)});
  set_action_step(duel, 0);
  duel.rec.state.action_mask =
      static_cast<u16>(action_bits::kChosen | action_bits::kExecute | code << action_bits::kCodeShift);
}

class CpuMoves : public CpuTest {
 protected:
  // The CPU's main phase 1 on an empty board.
  BoardBuilder main_phase() {
    BoardBuilder b = fresh_board();
    turn_in_phase(kCpu, PHASE_MAIN1);
    return b;
  }
};

TEST_F(CpuMoves, AMoveTheMenuWouldNotOfferAndASummonPastItAreCaught) {
  struct Row {
    const char* name;
    std::function<void(BoardBuilder&)> board;
    std::function<void(Duel&)> move;
    const char* fault;  // a part of the fault's words; empty: the move passes
  };
  const Row rows[] = {
      {"the lone card's summon with two monsters and cards beside it",
       [](BoardBuilder& b) {
         b.hand(kCpu, {card::kLoneHandNoTribute, kHeavy, kHeavy});
         b.monster(kCpu, 0, kFiller);
         b.monster(kCpu, 1, kFiller);
       },
       [](Duel& d) { record(d, LOC_HAND, 0, ACT_SUMMON); }, ""},
      {"the lone card's summon with one monster and cards beside it",
       [](BoardBuilder& b) {
         b.hand(kCpu, {card::kLoneHandNoTribute, kHeavy, kHeavy});
         b.monster(kCpu, 0, kFiller);
       },
       [](Duel& d) { record(d, LOC_HAND, 0, ACT_SUMMON); }, "does not offer: summon of card 1250"},
      {"a level-7 set with two monsters", [](BoardBuilder& b) {
         b.hand(kCpu, {kHeavy});
         b.monster(kCpu, 0, kFiller);
         b.monster(kCpu, 3, kFiller);
       },
       [](Duel& d) { record(d, LOC_HAND, 0, ACT_SET); }, ""},
      {"a level-7 set without a monster", [](BoardBuilder& b) { b.hand(kCpu, {kHeavy}); },
       [](Duel& d) { record(d, LOC_HAND, 0, ACT_SET); }, "does not offer: set"},
      {"a summon started by the step itself, one tribute short",
       [](BoardBuilder& b) {
         b.hand(kCpu, {card::kLoneHandNoTribute, kHeavy});
         b.monster(kCpu, 0, kFiller);
       },
       [](Duel& d) { summon_start_normal(d, kCpu, 0, 1, 0x80, true); }, "past the action menu: kind 1"},
      {"a flip summon through the menu", [](BoardBuilder& b) { b.monster(kCpu, 2, kFiller, Pos::Defence, Face::Down); },
       [](Duel& d) { record(d, LOC_MONSTER_ZONE, 2, ACT_FLIP_SUMMON); }, ""},
      {"a flip summon started by the step itself",
       [](BoardBuilder& b) { b.monster(kCpu, 2, kFiller, Pos::Defence, Face::Down); },
       [](Duel& d) { summon_start_flip(d, kCpu, 2); }, "past the action menu: kind 3"},
      {"a flip summon of a face-up monster", [](BoardBuilder& b) { b.monster(kCpu, 2, kFiller); },
       [](Duel& d) { record(d, LOC_MONSTER_ZONE, 2, ACT_FLIP_SUMMON); }, "does not offer: flip summon"},
      {"a spell from the hand", [](BoardBuilder& b) { b.hand(kCpu, {card::kBurn800}); },
       [](Duel& d) { record(d, LOC_HAND, 0, ACT_ACTIVATE); }, ""},
      {"a spell from the hand while the lock holds the player",
       [](BoardBuilder& b) {
         b.hand(kCpu, {card::kBurn800});
         b.card_link(kCpu, kPlayerRecordZone, card::kSpellTrapLock);
       },
       [](Duel& d) { record(d, LOC_HAND, 0, ACT_ACTIVATE); }, "does not offer: activation of card 345"},
      {"a step that only looks", [](BoardBuilder& b) { b.hand(kCpu, {card::kBurn800}); }, [](Duel&) {}, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    BoardBuilder b = main_phase();
    r.board(b);
    const MoveWatch before = watch_moves(duel);
    r.move(duel);
    const std::string fault = cpu_move_fault(duel, kCpu, before);
    if (*r.fault == '\0') {
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_NE(fault.find(r.fault), std::string::npos) << fault;
    }
  }
}

// The lock on spells and traps ("neither player can activate or set spells
// and traps") asked of every side in the window where each kind of move is
// made: the action menu (or the response menu) that a player at the pointer
// is offered, the CPU's own choice of the move, and the random-legal side's
// list of moves. Without the lock each offers the move; under it none does.
// The lock card itself acts only "before you take any other action": once
// its player has acted in main phase 1, no side offers it either.
TEST_F(CpuMoves, UnderTheLockNoSideActivatesOrSetsASpellOrTrap) {
  using effects::Judgement;
  using effects::MainAction;
  using effects::MainActionKind;
  enum Asker { kMenu, kCpuPlayer, kRandomSide };
  constexpr const char* kAskers[] = {"the menu", "the CPU", "the random side"};
  // The duel as the side is asked it: a copy, with the CPU's player at the
  // pointer and no hint shown.
  const auto asked = [](const Duel& live) {
    Duel copy = live;
    copy.io.hints = nullptr;
    copy.rec.duel_mode = (copy.rec.duel_mode & ~duel_mode::kLocalPlayer) | static_cast<u32>(kCpu);
    return copy;
  };
  const auto offers = [](Duel& d, int location, int index, int code) {
    const u16 card = loc_get_card_index(d, kCpu, location, index);
    return (act_actions_for(d, kCpu, {kCpu, location, index}, card) & action_bit(code)) != 0;
  };
  const auto cpu_records = [](Duel& d, int location, int index, int code) {
    const CardWord* card = loc_get_card_ptr(d, kCpu, location, index);
    return effects::cpu_record_action(d, {card_word_index(*card), kCpu, location, index, card_word_handle(*card)},
                                      code, true);
  };
  const auto lists = [](Duel& d, MainAction action) {
    const std::vector<MainAction> actions = effects::main_phase_actions(d, kCpu, true);
    return std::find(actions.begin(), actions.end(), action) != actions.end();
  };
  const auto answers_triggers = [](Duel& d, int location, int index) {
    bool found = false;
    effects::eff_for_each_trigger_answer(d, kCpu, [&](const ChosenAction& a) {
      found = found || (a.location == location && a.index == index);
      return found;
    });
    return found;
  };
  // The human's spell on the chain, which the CPU's set trap may answer.
  const auto human_spell_link = [](Duel& d) {
    const CardWord card = zone_record(d, kHuman, 5).card;
    return placed_link(card_word_index(card), kHuman, 5, card_word_handle(card));
  };
  const auto ready_trap = [](BoardBuilder& b) {
    ZoneRecord& set = b.spell(kCpu, 5, card::kTargetShackle, Face::Down);
    set.state |= zone_state::kReady;
    set.zone_flags &= ~zone_flag::kPositionLockedThisTurn;
  };
  struct Row {
    const char* name;
    std::function<void(BoardBuilder&)> board;
    // Whether the side offers or makes the move; null for a side that never
    // makes such a move in that window.
    std::array<std::function<bool(Duel&)>, 3> ask;
    // What shuts the move out; null for the lock.
    std::function<void(BoardBuilder&)> shut = nullptr;
  };
  // A card of the hand in the CPU's main phase 1, a monster on its field,
  // and the activation of that card asked of each side.
  const auto in_hand_in_main_phase = [&](CardNumber number) {
    return [&, number](BoardBuilder& b) {
      turn_in_phase(kCpu, PHASE_MAIN1);
      b.monster(kCpu, 0, kFiller);
      b.hand(kCpu, {number});
    };
  };
  const std::array<std::function<bool(Duel&)>, 3> hand_activation = {
      [&](Duel& d) { return offers(d, LOC_HAND, 0, ACT_ACTIVATE); },
      [&](Duel& d) { return cpu_records(d, LOC_HAND, 0, ACT_ACTIVATE); },
      [&](Duel& d) { return lists(d, {MainActionKind::ActivateSpell, 0}); }};
  const Row rows[] = {
      {"a face-down trap in answer to an attack",
       [&](BoardBuilder& b) {
         turn_in_phase(kHuman, PHASE_BATTLE);
         b.monster(kHuman, 0, kFiller);
         ready_trap(b);
         duel.rec.triggers.types[0] = TRIG_ATTACK_DECLARED;
         trigger_list_set_count(duel.rec.triggers, 1);
       },
       {[&](Duel& d) { return (effects::eff_response_actions_at(d, kCpu, LOC_SPELL_ZONE, 0) & action_bit(ACT_ACTIVATE)) != 0; },
        [&](Duel& d) { return effects::cpu_try_response_entry(d, kCpu, {card::kTargetShackle, Judgement::Always}, nullptr) != 0; },
        [&](Duel& d) { return answers_triggers(d, LOC_SPELL_ZONE, 0); }}},
      {"a face-down trap in answer to a chain link",
       [&](BoardBuilder& b) {
         turn_in_phase(kHuman, PHASE_MAIN1);
         b.monster(kHuman, 0, kFiller);
         b.spell(kHuman, 5, card::kBurn800);
         ready_trap(b);
       },
       {[&](Duel& d) {
          ChainLink below = human_spell_link(d);
          return (chain_response_candidate(d, below, kCpu, LOC_SPELL_ZONE, 0) & action_bit(ACT_ACTIVATE)) != 0;
        },
        [&](Duel& d) {
          ChainLink below = human_spell_link(d);
          return effects::cpu_try_response_entry(d, kCpu, {card::kTargetShackle, Judgement::Always}, &below) != 0;
        },
        [&](Duel& d) {
          ChainLink below = human_spell_link(d);
          return effects::response_zones(d, below, kCpu) == std::vector<int>{5};
        }}},
      {"a quick spell from the hand", in_hand_in_main_phase(card::kQuickAtk500), hand_activation},
      {"a trap set from the hand",
       [&](BoardBuilder& b) {
         turn_in_phase(kCpu, PHASE_MAIN1);
         b.hand(kCpu, {card::kTargetShackle});
       },
       {[&](Duel& d) { return offers(d, LOC_HAND, 0, ACT_SET); },
        [&](Duel& d) { return cpu_records(d, LOC_HAND, 0, ACT_SET); },
        [&](Duel& d) { return lists(d, {MainActionKind::SetSpellTrap, 0}); }}},
      {"an effect of a face-up equip spell",
       [&](BoardBuilder& b) {
         turn_in_phase(kCpu, PHASE_MAIN1);
         b.monster(kCpu, 0, card::kNormalStone850);
         b.spell(kCpu, 5, card::kEquipTributeSummon);
         b.equip(kCpu, 0, kCpu, 5).deck(kCpu, {card::kDeckCalledUndead1600});
       },
       {[&](Duel& d) { return offers(d, LOC_SPELL_ZONE, 0, ACT_ACTIVATE); },
        [&](Duel& d) { return cpu_records(d, LOC_SPELL_ZONE, 0, ACT_ACTIVATE); },
        nullptr}},
      {"the lock card after its player acted in main phase 1", in_hand_in_main_phase(card::kSpellTrapLock),
       hand_activation, [&](BoardBuilder&) { duel.rec.player(kCpu).status_flags() |= 1u << turn_status::kActedInMainPhase1; }},
  };
  const auto lock = [](BoardBuilder& b) {
    b.card_link(kHuman, kPlayerRecordZone, card::kSpellTrapLock).card_link(kCpu, kPlayerRecordZone, card::kSpellTrapLock);
  };
  for (const Row& r : rows) {
    for (const bool locked : {false, true}) {
      SCOPED_TRACE(std::string(r.name) + (locked ? ", shut out" : ", open"));
      BoardBuilder b = fresh_board();
      r.board(b);
      if (locked) (r.shut ? r.shut : lock)(b);
      for (int asker = kMenu; asker <= kRandomSide; ++asker) {
        if (!r.ask[asker]) continue;
        Duel copy = asked(duel);
        EXPECT_EQ(r.ask[asker](copy), !locked) << kAskers[asker];
      }
    }
  }
}

// The CPU's answer to the collected triggers: a set trap that answers them
// passes, one set this turn (not ready) and a hand spell that is no
// quick-play are caught.
TEST_F(CpuMoves, AnAnswerTheResponseMenuWouldNotOfferIsCaught) {
  struct Row {
    const char* name;
    bool ready;
    int location;
    const char* fault;
  };
  const Row rows[] = {
      {"a ready set trap", true, LOC_SPELL_ZONE, ""},
      {"a trap set this turn", false, LOC_SPELL_ZONE, "the response menu does not offer"},
      {"a spell from the hand", true, LOC_HAND, "the response menu does not offer"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    BoardBuilder b = fresh_board();
    ZoneRecord& set = b.spell(kCpu, 5, card::kDiscardOnDamage, Face::Down);
    if (r.ready) set.state |= zone_state::kReady;
    set.zone_flags &= ~zone_flag::kPositionLockedThisTurn;
    b.hand(kCpu, {card::kBurn800});
    duel.rec.triggers.types[0] = TRIG_DRAW_PHASE;
    trigger_list_set_count(duel.rec.triggers, 1);
    const CardWord card = r.location == LOC_HAND ? duel.rec.player(kCpu).hand[0] : set.card;
    record_chosen_action(duel, {card_word_index(card), kCpu, r.location, 0, card_word_handle(card)});
    const std::string fault = cpu_response_fault(duel, kCpu, nullptr);
    if (*r.fault == '\0') {
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_NE(fault.find(r.fault), std::string::npos) << fault;
    }
  }
}

}  // namespace
}  // namespace duel_sim
