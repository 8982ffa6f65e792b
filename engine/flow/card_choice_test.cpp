// The card choice bridge per request kind, for a CPU side and a human side
// whose picks a script makes, and the bounds of the list's accessors.
#include "engine/flow/card_choice.h"

#include <gtest/gtest.h>

#include "engine/cards/card_names.h"
#include "engine/flow/screen_event_fixture.h"

namespace engine {
namespace {

constexpr CardNumber kGolem = card::kNormalSorcerer650;
constexpr CardNumber kSentinel = card::kNormalPyre1350;

// Candidates: the player's graveyard; the CPU picks from the front.
class GraveRules : public NoRules {
 public:
  int single_picks = 0;
  // -1 tells "never called" apart from a call that asked for 0 picks.
  int multi_count = -1;

  void build_candidates(Duel& duel, int player, CardNumber, int) override {
    ChoiceList& list = duel.rec.choice_list;
    const PlayerBlock& pb = duel.rec.player(player);
    list.count = pb.graveyard_count;
    for (int i = 0; i < pb.graveyard_count; ++i) {
      list.entries[i] = pb.graveyard[i];
      list.entry_tags[i] = CHOICE_PILE_GRAVEYARD;
    }
  }
  int cpu_choose_candidate(Duel& duel, int player, u16, int value) override {
    ++single_picks;
    // open_card_choice does not call build_candidates on its CPU path, so this fake fills the list
    // itself before picking.
    build_candidates(duel, player, kNoCard, value);
    return set_choice_cursor(duel, 0);
  }
  int cpu_choose_candidates(Duel& duel, int player, u16, int value, int count) override {
    multi_count = count;
    build_candidates(duel, player, kNoCard, value);
    // The request's number is an upper limit: 16 asked of a graveyard of three gives 3, which
    // open_card_choice stores in ui_answer.
    const int picks = std::min(count, choice_count(duel));
    for (int i = 0; i < picks; ++i) {
      set_choice_cursor(duel, i);
      set_choice_tag(duel, i, i + 1);
    }
    return picks;
  }
};

class CardChoice : public testing::ScreenEventTest {
 protected:
  CardChoice() {
    duel.io.rules = &cpu;
    board.grave(1, {kGolem, kSentinel, card::kNormalWyrm300});
    duel.rec.duel_mode = duel_mode::cpu_bit(1);  // player 1 is the CPU, player 0 the human
    // This callback plays the human at the window and leaves the answer where the window would: in
    // the tags, the cursor and ui_answer.
    screen.decide_choice = [this](Duel& d, int, int kind) {
      ++windows;
      last_kind = kind;
      // The human picks the last two entries, in reverse order.
      const int count = choice_count(d);
      set_choice_tag(d, count - 1, 1);
      // With a single entry this index is -1, which set_choice_tag ignores.
      set_choice_tag(d, count - 2, 2);
      set_choice_cursor(d, count - 1);
      d.rec.ui_answer = 2;
    };
  }

  GraveRules cpu;
  int windows = 0;
  int last_kind = -1;
};

TEST_F(CardChoice, CpuSidePicksAtOnceByKind) {
  struct Case {
    int kind;
    int singles;
    int count;  // -1: no multiple pick
  };
  // The kinds sit at or near the ends of both ranges: 8 - 6 = 2 and 22 - 6 = 16, then 24 - 23 = 1
  // and 39 - 23 = 16. Kind 6 takes the single-pick call instead.
  for (const Case& c : {Case{6, 1, -1}, Case{8, 0, 2}, Case{22, 0, 16}, Case{24, 0, 1}, Case{39, 0, 16}}) {
    SCOPED_TRACE(c.kind);
    // The fixture lives through the whole loop, so the counters of the case before must be
    // cleared.
    cpu.single_picks = 0;
    cpu.multi_count = -1;
    open_card_choice(duel, 1, c.kind, kGolem, 0);
    EXPECT_EQ(cpu.single_picks, c.singles);
    EXPECT_EQ(cpu.multi_count, c.count);
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(duel.rec.choice_list.header, c.kind << 1 | 1);
  }
  EXPECT_EQ(duel.rec.ui_answer, 3);  // the last multiple pick found three cards
}

TEST_F(CardChoice, CpuSideAskedAnUnansweredKindGetsAnEmptyListAndNoWindow) {
  // Kind 23 lies between the two ranges and 40 above them. Both exceed kChoiceViewOnly, so the CPU
  // branch returns without a pick after the list was wiped.
  for (int kind : {23, 40}) {
    open_card_choice(duel, 1, kind, kGolem, 0);
    EXPECT_EQ(choice_count(duel), 0);
    EXPECT_EQ(windows, 0);
    EXPECT_FALSE(is_card_choice_busy(duel));
  }
}

TEST_F(CardChoice, HumanSideGetsTheWindowForAnyKind) {
  board.grave(0, {kGolem, kSentinel});
  // Kind 40 opens a window here although a CPU side does not answer it, because the human path
  // does not look at the pick ranges.
  for (int kind : {6, 40, 5}) {
    open_card_choice(duel, 0, kind, kGolem, 0);
    EXPECT_EQ(last_kind, kind);
  }
  EXPECT_EQ(windows, 3);
  // The script tags the last entry 1 and the one before it 2, so with two cards tag 2 is entry 0.
  // Comparing addresses shows that the pointer leads into the list itself.
  EXPECT_EQ(choice_entry_by_tag(duel, 2), &duel.rec.choice_list.entries[0]);
  EXPECT_EQ(card_word_index(*choice_entry_by_tag(duel, 1)), index_of(kSentinel));
}

TEST_F(CardChoice, APickFromAnEmptyListClosesWithoutAPick) {
  // A value other than 0 beforehand proves that the empty list overwrites the old answer.
  duel.rec.ui_answer = 9;
  open_card_choice(duel, 0, 6, kGolem, 0);
  EXPECT_EQ(windows, 0);
  EXPECT_EQ(duel.rec.choice_list.cursor, kNoChoice);
  EXPECT_EQ(duel.rec.ui_answer, 0);
  EXPECT_EQ(card_word_index(*choice_cursor_entry(duel)), 0);
  EXPECT_EQ(choice_cursor_pile(duel), 0);
}

TEST_F(CardChoice, TagsAndCursorStayWithinTheList) {
  cpu.build_candidates(duel, 1, kNoCard, 0);
  set_choice_tag(duel, 128, 5);
  // 0x1FF is cut to its low byte, 0xFF, and must not spill into the pile bits of the same word.
  set_choice_tag(duel, 1, 0x1FF);
  EXPECT_EQ(choice_tag(duel, 1), 0xFF);
  EXPECT_EQ(duel.rec.choice_list.entry_tags[1] & kChoicePileMask, CHOICE_PILE_GRAVEYARD);
  EXPECT_EQ(choice_tag(duel, 500), 0);
  EXPECT_EQ(choice_count(duel), 3);
  EXPECT_EQ(card_word_index(*choice_entry_by_tag(duel, 7)), 0);
  duel.rec.choice_list.count = 100000;  // a count past the capacity reads as the capacity
  EXPECT_EQ(choice_count(duel), kChoiceCapacity);
}

TEST_F(CardChoice, HiddenRemovedCardsOfTheOpponentReadAsTheCardBack) {
  board.removed(1, kGolem, removed_mark::kFaceDown).removed(0, kSentinel, removed_mark::kFaceDown);
  ChoiceList& list = duel.rec.choice_list;
  // The header is built by hand: kind 4 from bit 1 up, player 0 in bit 0. Both cards lie face
  // down, so the differing results come from the owner alone.
  list.header = 4 << 1;
  list.count = 2;
  list.entries[0] = pb(1).removed[0];
  list.entries[1] = pb(0).removed[0];
  list.entry_tags[0] = list.entry_tags[1] = CHOICE_PILE_REMOVED;
  EXPECT_EQ(choice_card(duel, 0), 0);
  EXPECT_EQ(choice_card(duel, 1), index_of(kSentinel));
  EXPECT_EQ(choice_display_flags(duel, 0),
            CHOICE_PILE_REMOVED | choice_flag::kRemovedFaceDown | choice_flag::kOpponents);
  // With the kind changed to 6 and the entry untouched, the hidden card reads openly: the hiding
  // belongs to kind 4.
  list.header = 6 << 1;
  EXPECT_EQ(choice_card(duel, 0), index_of(kGolem));
}

TEST_F(CardChoice, DisplayFlagsOfGraveyardMonstersTellHowTheyLeft) {
  cpu.build_candidates(duel, 1, kNoCard, 0);
  // The bits are set in the list's copy of the card word; the graveyard keeps its own word as it
  // was.
  duel.rec.choice_list.entries[0] |= card_word_bits::kLeftRemoved;
  duel.rec.choice_list.entries[1] |= card_word_bits::kLeftToGrave;
  EXPECT_TRUE(choice_display_flags(duel, 0) & choice_flag::kLeftRemoved);
  EXPECT_TRUE(choice_display_flags(duel, 1) & choice_flag::kLeftToGrave);
  EXPECT_TRUE(choice_display_flags(duel, 2) & choice_flag::kOpponents);
  EXPECT_EQ(choice_display_flags(duel, 3), 0u);  // past the count
}

}  // namespace
}  // namespace engine
