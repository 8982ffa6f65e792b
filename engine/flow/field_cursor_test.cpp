/*
 * Checks the path from a frame's input to the pointer place and command flags, and from a cursor
 * place to the pointer's glide. The tests write the headless screen's input, call duel_read_input
 * and look at the duel's records, or set a cursor place and look at what the recording shell
 * received. Expected positions come from the screen itself through centre, while the hand offsets
 * and nearest indexes are fixed numbers that depend on the headless screen's card size and layout.
 */
#include "engine/flow/field_cursor.h"

#include <gtest/gtest.h>

#include "engine/flow/duel_test_fixture.h"
#include "engine/flow/screen_commands.h"
#include "engine/state/board_lists.h"

namespace engine::testing {
namespace {

// A shell that records where the pointer was sent to glide.
class GlideShell : public MemoryShell {
 public:
  // Each call adds one x, y pair in call order, so a test can check both the number of glides and
  // the latest one.
  std::vector<std::pair<int, int>> glides;
  void glide_pointer_if_key_input(int x, int y) override { glides.emplace_back(x, y); }
};

class FieldCursorTest : public DuelFixture {
 protected:
  // Replaces the shell the duel's io points to, so every glide in these tests lands in the
  // recorder.
  FieldCursorTest() { duel().io.shell = &shell; }
  HeadlessScreen& screen() { return headless.screen; }
  BoardPlace pointer() const { return pointer_place(headless.duel); }
  BoardPlace cursor() const {
    const ScreenLink& link = headless.duel.rec.screen_link;
    return {static_cast<int>(link.cursor_player), static_cast<int>(link.cursor_location),
            static_cast<int>(link.cursor_index)};
  }
  // The screen position of a place's centre.
  std::pair<int, int> centre(int player, int location, int index) {
    // This is the plain position without the hand offset, so a test of a hand card has to add that
    // itself.
    const u32 pos = screen().card_screen_pos(player, location, index);
    return {static_cast<int>(pos & 0xFFFF), static_cast<int>(pos >> 16)};
  }
  void add_hand(int player, int count) {
    // The last argument runs from 1 to count, so that copies of the same card still get different
    // words.
    for (int i = 0; i < count; ++i) hand_add(duel(), player, make_card_word(index_of(vanilla_card(0)), player, i + 1));
  }
  GlideShell shell;
};

TEST_F(FieldCursorTest, TheFocusedSpritesPlaceIsReadInOneFormWhateverItsSpelling) {
  struct Case {
    LocationWord word;
    BoardPlace place;
  };
  // The second and third rows spell zone 7 in two ways and must give the same place. The graveyard
  // row shows a pile's index 1 dropping to 0.
  const Case cases[] = {
      {make_location_word(1, 0, 3), {1, LOC_MONSTER_ZONE, 3}},
      {make_location_word(0, 0, 7), {0, LOC_SPELL_ZONE, 2}},
      {make_location_word(0, 7, 0), {0, LOC_SPELL_ZONE, 2}},
      {make_location_word(0, 0, 10), {0, LOC_FIELD_ZONE, 0}},
      {make_location_word(1, LOC_HAND, 4), {1, LOC_HAND, 4}},
      {make_location_word(0, LOC_GRAVEYARD, 1), {0, LOC_GRAVEYARD, 0}},
  };
  for (const Case& c : cases) {
    screen().input.focused = c.word;
    duel_read_input(duel());
    EXPECT_EQ(pointer(), c.place) << "word " << c.word;
    EXPECT_TRUE(ui_pointer_on_sprite(duel()));
    // The word is reported as the screen gave it, not in the single form the pointer place takes.
    EXPECT_EQ(ui_hovered_sprite_pos(duel()), c.word);
  }
}

TEST_F(FieldCursorTest, WithoutASpriteTheBoardUnderThePointerGivesThePlaceAndOutsideItNothingChanges) {
  // Starting on a sprite sets the flag first, so the later EXPECT_FALSE shows that a read without
  // a sprite clears it.
  screen().input.focused = make_location_word(0, LOC_HAND, 1);
  duel_read_input(duel());
  screen().input.focused = -1;
  const struct {
    BoardPlace at;
  } places[] = {{{1, LOC_MONSTER_ZONE, 2}}, {{0, LOC_SPELL_ZONE, 4}}, {{1, LOC_FIELD_ZONE, 0}}, {{0, LOC_REMOVED, 0}},
                {{1, LOC_DECK, 0}}};
  for (const auto& p : places) {
    std::tie(screen().input.x, screen().input.y) = centre(p.at.player, p.at.location, p.at.index);
    duel_read_input(duel());
    EXPECT_EQ(pointer(), p.at);
    EXPECT_FALSE(ui_pointer_on_sprite(duel()));
  }
  // A point off the board: the place must stay at the last one in the list, the deck of player 1.
  screen().input.x = 2;
  screen().input.y = 2;
  duel_read_input(duel());
  EXPECT_EQ(pointer(), (BoardPlace{1, LOC_DECK, 0}));
}

TEST_F(FieldCursorTest, TheCommandFlagsComeFromTheActionsAndButtonsOfTheFrame) {
  struct Case {
    u32 actions;
    u8 buttons;
    u32 commands;
  };
  using namespace screen_command;
  const Case cases[] = {
      {input_action::bit(input_action::kDecide), 0, kDecide},
      {0, pointer_button::kLeftPressed, kClick},
      {0, pointer_button::kLeftReleased, 0},
      {0, pointer_button::kRightPressed, kCancel},
      {input_action::bit(input_action::kCancel), 0, kCancel},
      {input_action::bit(input_action::kTab), 0, kCycle},
      {input_action::bit(input_action::kEscape) | input_action::bit(input_action::kUp), 0, kEscape | kUp},
      {input_action::bit(input_action::kFunction1 + 11), 0, 1u << 27},
  };
  for (const Case& c : cases) {
    screen().input.actions = c.actions;
    screen().input.buttons = c.buttons;
    duel_read_input(duel());
    EXPECT_EQ(duel().rec.screen_commands, c.commands) << "actions " << c.actions << " buttons " << int(c.buttons);
    PlayerInput pressed;
    // The round trip compares commands, not inputs, because a right press comes back as the cancel
    // action. A released left button gives no command, so nothing is pressed and the result is 0
    // again.
    input_press_commands(pressed, c.commands);
    EXPECT_EQ(duel_input_commands(pressed), c.commands);
  }
  // The edges are taken by the read: the next frame has none.
  duel_read_input(duel());
  EXPECT_EQ(duel().rec.screen_commands, 0u);
}

TEST_F(FieldCursorTest, ACursorPlaceIsStoredInOneFormAndThePointerGlidesToIt) {
  // Location 0 with index 7 is zone 7, stored as the spell row's index 2.
  duel_set_pointer_location(duel(), 0, 0, 7);
  EXPECT_EQ(cursor(), (BoardPlace{0, LOC_SPELL_ZONE, 2}));
  duel_set_pointer_location(duel(), 1, 0, 10);
  EXPECT_EQ(cursor(), (BoardPlace{1, LOC_FIELD_ZONE, 0}));
  // An ASSERT, since the next check reads the first glide and must not run on an empty list.
  ASSERT_EQ(shell.glides.size(), 2u);
  EXPECT_EQ(shell.glides[0], centre(0, LOC_SPELL_ZONE, 2));
  // A hand card: the slot with the offset of its side.
  duel_set_pointer_location(duel(), 0, LOC_HAND, 1);
  const auto [x, y] = centre(0, LOC_HAND, 1);
  EXPECT_EQ(shell.glides.back(), std::make_pair(x - 12, y - 17));
}

TEST_F(FieldCursorTest, TheHandOffsetPointsIntoTheCardFromEachSide) {
  EXPECT_EQ(duel_hand_cursor_offset(duel(), 0).dx, -12);
  EXPECT_EQ(duel_hand_cursor_offset(duel(), 0).dy, -17);
  // One less than the 12 of the local side, and likewise 16 against 17 below, because the
  // opponent's offset subtracts 1 from each quarter.
  EXPECT_EQ(duel_hand_cursor_offset(duel(), 1).dx, 11);
  EXPECT_EQ(duel_hand_cursor_offset(duel(), 1).dy, 16);
}

TEST_F(FieldCursorTest, TheNearestIndexComparesScreenColumns) {
  EXPECT_EQ(duel_cursor_nearest_index(duel(), 0, LOC_SPELL_ZONE, 3, 0, LOC_HAND), 0);  // an empty hand
  // The hand is still empty here: within one location the index is returned before any card is
  // counted.
  EXPECT_EQ(duel_cursor_nearest_index(duel(), 0, LOC_HAND, 5, 0, LOC_HAND), 5);        // one location
  add_hand(0, 6);
  // Equal indexes are not equal columns: with six cards, spell place 0 lies nearest hand card 2,
  // and hand card 4 nearest spell place 1.
  EXPECT_EQ(duel_cursor_nearest_index(duel(), 0, LOC_SPELL_ZONE, 0, 0, LOC_HAND), 2);
  EXPECT_EQ(duel_cursor_nearest_index(duel(), 0, LOC_HAND, 4, 0, LOC_SPELL_ZONE), 1);
  // A pile offers a single index, so the answer is 0 however far away its column is.
  EXPECT_EQ(duel_cursor_nearest_index(duel(), 0, LOC_MONSTER_ZONE, 4, 0, LOC_GRAVEYARD), 0);
  // The opponent's row runs the other way.
  EXPECT_EQ(duel_cursor_nearest_index(duel(), 0, LOC_MONSTER_ZONE, 0, 1, LOC_MONSTER_ZONE), 4);
}

}  // namespace
}  // namespace engine::testing
