/*
 * Drives the pointer, key and chain-response code against a prepared board and checks what it
 * leaves behind. A test places cards, sets the input with press and point_at, then either calls
 * one function directly or runs whole frames with frame and run_until. Results are read from the
 * duel record, from the fake screen, shell and rules objects, and from the far end of a LAN link.
 * The menu keeps its offer and its chosen code in the duel record between frames, so a test must
 * run a frame that shows a code before the click that picks it.
 */
#include "engine/actions/action_menu.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/actions/board_reads.h"
#include "engine/actions/pointer_fixture.h"
#include "engine/cards/card_names.h"
#include "engine/flow/net.h"

namespace engine::testing {
namespace {

// The constants name roles: kGolem fills places where the card hardly matters, kLevel4 is summoned
// from the hand onto an empty board, kTrap is the set card that answers and kSpell is the card
// that starts the chain.
constexpr CardNumber kGolem = card::kNormalSorcerer650;
constexpr CardNumber kLevel4 = card::kNormalWyrm1350;
constexpr CardNumber kTrap = card::kPurgeFoeStrongMonsters;
constexpr CardNumber kSpell = card::kMilledReturnsToDeck;

using namespace screen_command;

// Casts the three cursor fields of the screen link to int so that the cursor compares with the
// BoardPlace values of the tables in one expectation.
BoardPlace cursor_of(const Duel& duel) {
  const ScreenLink& link = duel.rec.screen_link;
  return {static_cast<int>(link.cursor_player), static_cast<int>(link.cursor_location),
          static_cast<int>(link.cursor_index)};
}

// ---- the field cursor's keys ----------------------------------------------------------

struct KeyCase {
  const char* name;
  // The place under the pointer when the keys are read. Location 0 in the tables is the monster
  // zones.
  BoardPlace from;
  u32 keys;
  std::optional<BoardPlace> to;  // none: the cursor stays
  // Cards in the hand of player 0; the other hand is fixed at five. A row that needs another count
  // has to spell out the field before it as well.
  int hand_cards = 3;
};

// Googletest finds this by argument lookup and prints the row's name in a failure instead of its
// raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class CursorKeyTest : public PointerTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(CursorKeyTest, MovesTheCursorAsTheTableSays) {
  const KeyCase& c = GetParam();
  for (int i = 0; i < c.hand_cards; ++i) board.hand(0, {kGolem});
  board.hand(1, {kGolem, kGolem, kGolem, kGolem, kGolem});
  // Read before the command runs, because a row without a target is compared with this untouched
  // cursor and not with the pointer's place.
  const BoardPlace start = cursor_of(duel);
  press(c.keys);
  point_at(c.from.player, c.from.location, c.from.index);
  duel_screen_commands(duel);
  EXPECT_EQ(cursor_of(duel), c.to.value_or(start));
  // A move sounds cue 0 exactly once; a key that leads nowhere has to stay silent, so the
  // empty-hand row also fails if a cue is played.
  EXPECT_EQ(screen.sound_cues, c.to ? std::vector<int>{0} : std::vector<int>{});
}

// The two sides face each other, so crossing the middle mirrors the zone number: up from zone 1
// lands on 4 - 1 = 3 on the other side. Hands wrap within their own count: with three cards, right
// from index 2 gives 0 and left from 0 gives 2. Going down from the hand of player 0 reaches index
// 4, the last of the other side's five cards.
const KeyCase kKeyCases[] = {
    {"RightFromMonsterZone4ToTheGraveyard", {0, 0, 4}, kRight, BoardPlace{0, LOC_GRAVEYARD, 0}},
    {"UpFromMonsterZone1ToTheOpponentsZone3", {0, 0, 1}, kUp, BoardPlace{1, 0, 3}},
    {"LeftFromMonsterZone0ToTheFieldZone", {0, 0, 0}, kLeft, BoardPlace{0, LOC_FIELD_ZONE, 0}},
    {"DownFromAMonsterZoneToItsSpellZone", {0, 0, 2}, kDown, BoardPlace{0, LOC_SPELL_ZONE, 2}},
    {"RightFromSpellZone4ToTheDeck", {0, LOC_SPELL_ZONE, 4}, kRight, BoardPlace{0, LOC_DECK, 0}},
    {"LeftFromSpellZone0ToTheExtraDeck", {0, LOC_SPELL_ZONE, 0}, kLeft, BoardPlace{0, LOC_EXTRA_DECK, 0}},
    {"DownFromSpellZone0ToTheNearestHandCard", {0, LOC_SPELL_ZONE, 0}, kDown, BoardPlace{0, LOC_HAND, 2}},
    {"UpFromTheFieldZoneToTheOpponentsRemovedPile", {0, LOC_FIELD_ZONE, 0}, kUp, BoardPlace{1, LOC_REMOVED, 0}},
    {"RightFromTheDeckToTheExtraDeck", {0, LOC_DECK, 0}, kRight, BoardPlace{0, LOC_EXTRA_DECK, 0}},
    {"LeftFromTheDeckToSpellZone4", {0, LOC_DECK, 0}, kLeft, BoardPlace{0, LOC_SPELL_ZONE, 4}},
    {"UpFromTheGraveyardToTheRemovedPile", {0, LOC_GRAVEYARD, 0}, kUp, BoardPlace{0, LOC_REMOVED, 0}},
    {"UpFromTheRemovedPileToTheOpponentsFieldZone", {0, LOC_REMOVED, 0}, kUp, BoardPlace{1, LOC_FIELD_ZONE, 0}},
    {"RightFromTheLastHandCardWrapsToTheFirst", {0, LOC_HAND, 2}, kRight, BoardPlace{0, LOC_HAND, 0}},
    {"LeftFromTheFirstHandCardWrapsToTheLast", {0, LOC_HAND, 0}, kLeft, BoardPlace{0, LOC_HAND, 2}},
    {"LeftInAnEmptyHandStays", {0, LOC_HAND, 0}, kLeft, std::nullopt, 0},
    {"DownFromTheHandToTheOpponentsNearestHandCard", {0, LOC_HAND, 2}, kDown, BoardPlace{1, LOC_HAND, 4}},
    // On the upper side the keys turn about: left means R, down means U.
    {"LeftOnTheUpperSideGoesItsWayRight", {1, 0, 4}, kLeft, BoardPlace{1, LOC_GRAVEYARD, 0}},
    {"DownOnTheUpperSideGoesItsWayUp", {1, 0, 1}, kDown, BoardPlace{0, 0, 3}},
    // The left key is tested before the others.
    {"TheLeftKeyWinsOverUp", {0, 0, 2}, kLeft | kUp, BoardPlace{0, 0, 1}},
};

// The row name becomes part of the test name, so it has to be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Keys, CursorKeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// F1 to F4 outside a LAN duel: the deck, the graveyard, the extra deck and
// the removed pile of the side the current place is on, and of the other
// side when the current place is that pile already (the key pressed again
// there). The current place is the pointer's, or the field cursor's while
// the keys drive it.
struct PileKeyCase {
  const char* name;
  BoardPlace from;
  // May hold several keys at once; the rows that do so fix which key takes precedence.
  u32 keys;
  BoardPlace to;
  std::optional<BoardPlace> pointer = std::nullopt;  // set: the keys drive the cursor at `from`
};

void PrintTo(const PileKeyCase& c, std::ostream* os) { *os << c.name; }

class PileKeyTest : public PointerTest, public ::testing::WithParamInterface<PileKeyCase> {};

TEST_P(PileKeyTest, TheKeyTakesTheCursorToThePileTheKeyTableNames) {
  const PileKeyCase& c = GetParam();
  // Two cards in each hand make the hand places used in the table, index 1 on one side and index 0
  // on the other, real cards.
  board.hand(0, {kGolem, kGolem});
  board.hand(1, {kGolem, kGolem});
  // The cursor and the pointer are put on different sides here, so the result shows which of them
  // was taken as the current place. With the cursor on the opponent's hand and the pointer on a
  // monster zone of player 0, F2 has to give the opponent's graveyard; the pointer's place would
  // give the graveyard of player 0.
  if (c.pointer) {
    duel_set_pointer_location(duel, c.from.player, c.from.location, c.from.index);
    screen.input.keyboard_mode = true;
  }
  press(c.keys);
  const BoardPlace at = c.pointer.value_or(c.from);
  point_at(at.player, at.location, at.index);
  duel_screen_commands(duel);
  EXPECT_EQ(cursor_of(duel), c.to);
  // Unlike an arrow step, a jump to a pile plays no cue. In the row that also holds the right
  // arrow this shows that the arrow was not carried out as well.
  EXPECT_TRUE(screen.sound_cues.empty()) << "nothing else happens";
}

// The function keys take consecutive bits from kFunctionShift upwards, F1 the lowest, so F4 is bit
// 3 of that group, the value 8.
constexpr u32 kF1 = 1u << kFunctionShift, kF2 = 2u << kFunctionShift, kF3 = 4u << kFunctionShift,
              kF4 = 8u << kFunctionShift;

// A key first picks the side of the current place and changes sides only if that place is already
// the pile it names. F1 on a graveyard therefore stays on the same side and goes to the deck,
// while F1 on a deck crosses to the other deck.
const PileKeyCase kPileKeyCases[] = {
    // From your side: your piles.
    {"F1FromYourMonsterZoneToYourDeckBeforeTheArrowKey", {0, 0, 2}, kF1 | kRight, {0, LOC_DECK, 0}},
    {"F2FromYourHandToYourGraveyard", {0, LOC_HAND, 1}, kF2, {0, LOC_GRAVEYARD, 0}},
    {"F3FromYourSpellZoneToYourExtraDeck", {0, LOC_SPELL_ZONE, 3}, kF3, {0, LOC_EXTRA_DECK, 0}},
    {"F4FromYourFieldZoneToYourRemovedPile", {0, LOC_FIELD_ZONE, 0}, kF4, {0, LOC_REMOVED, 0}},
    {"F1FromYourGraveyardToYourDeck", {0, LOC_GRAVEYARD, 0}, kF1, {0, LOC_DECK, 0}},
    // Pressed again on your pile: your opponent's.
    {"F1OnYourDeckToTheOpponentsDeck", {0, LOC_DECK, 0}, kF1, {1, LOC_DECK, 0}},
    {"F2OnYourGraveyardToTheOpponentsGraveyard", {0, LOC_GRAVEYARD, 0}, kF2, {1, LOC_GRAVEYARD, 0}},
    {"F3OnYourExtraDeckToTheOpponentsExtraDeck", {0, LOC_EXTRA_DECK, 0}, kF3, {1, LOC_EXTRA_DECK, 0}},
    {"F4OnYourRemovedPileToTheOpponentsRemovedPile", {0, LOC_REMOVED, 0}, kF4, {1, LOC_REMOVED, 0}},
    // From the opponent's side: the opponent's piles.
    {"F1FromTheOpponentsMonsterZoneToTheOpponentsDeck", {1, 0, 0}, kF1, {1, LOC_DECK, 0}},
    {"F2FromTheOpponentsHandToTheOpponentsGraveyard", {1, LOC_HAND, 0}, kF2, {1, LOC_GRAVEYARD, 0}},
    {"F3OverTheOpponentsGraveyardToTheOpponentsExtraDeck", {1, LOC_GRAVEYARD, 0}, kF3, {1, LOC_EXTRA_DECK, 0}},
    {"F4FromTheOpponentsMonsterZoneToTheOpponentsRemovedPile", {1, 0, 0}, kF4, {1, LOC_REMOVED, 0}},
    // Pressed again on the opponent's pile: yours.
    {"F1OnTheOpponentsDeckToYourDeck", {1, LOC_DECK, 0}, kF1, {0, LOC_DECK, 0}},
    {"F2OnTheOpponentsGraveyardToYourGraveyard", {1, LOC_GRAVEYARD, 0}, kF2, {0, LOC_GRAVEYARD, 0}},
    {"F3OnTheOpponentsExtraDeckToYourExtraDeck", {1, LOC_EXTRA_DECK, 0}, kF3, {0, LOC_EXTRA_DECK, 0}},
    {"F4OnTheOpponentsRemovedPileToYourRemovedPile", {1, LOC_REMOVED, 0}, kF4, {0, LOC_REMOVED, 0}},
    // Two keys at once: the lower one.
    {"F2AndF4TheLowerKeyWins", {0, 0, 1}, kF2 | kF4, {0, LOC_GRAVEYARD, 0}},
    // While the keys drive the cursor, its place counts, not the pointer's.
    {"WithTheKeysTheCursorsPlaceCounts", {1, LOC_HAND, 0}, kF2, {1, LOC_GRAVEYARD, 0}, BoardPlace{0, 0, 2}},
};

INSTANTIATE_TEST_SUITE_P(FunctionKeys, PileKeyTest, ::testing::ValuesIn(kPileKeyCases),
                         [](const ::testing::TestParamInfo<PileKeyCase>& info) { return info.param.name; });

// The pointer rests on the opponent's hand throughout, yet the right key steps from spell zone 1
// to 2, so the pointer's place is ignored while the keys drive the cursor.
TEST_F(PointerTest, InKeyboardModeTheKeysMoveFromTheCursorPlace) {
  duel_set_pointer_location(duel, 0, LOC_SPELL_ZONE, 1);
  screen.input.keyboard_mode = true;
  press(kRight);
  point_at(1, LOC_HAND, 0);
  duel_screen_commands(duel);
  EXPECT_EQ(cursor_of(duel), (BoardPlace{0, LOC_SPELL_ZONE, 2}));
}

// ---- LAN quick messages ---------------------------------------------------------------

class QuickMessageTest : public PointerTest {
 protected:
  // The fixture owns both ends of the loopback link and the duel gets only a raw pointer to its
  // own end. The LAN flag in the turn word is what gives the function keys their message meaning
  // instead of the jump to a pile.
  QuickMessageTest() {
    auto [a, b] = LoopbackLan::make_pair();
    lan = std::move(a);
    peer = std::move(b);
    duel.io.lan = lan.get();
    duel.rec.state.turn_word |= turn_word::kLanDuel;
  }
  // The quick message numbers the peer received.
  std::vector<int> received() {
    std::vector<int> out;
    std::array<u8, 16> buffer{};
    // Reads until the link is empty, so each call returns only the messages sent since the
    // previous one. A message is four bytes: the kind and then the number, both 16-bit
    // little-endian.
    while (const std::size_t n = peer->receive(buffer)) {
      EXPECT_EQ(n, 4u);
      EXPECT_EQ(LoadLe16(buffer, 0), NET_MESSAGE);
      out.push_back(LoadLe16(buffer, 2));
    }
    return out;
  }
  // Bit 0 of the argument is F1 and bit 11 is F12.
  void keys(u32 function_keys) {
    press(function_keys << kFunctionShift);
    point_at(0, 0, 0);
    duel_screen_commands(duel);
  }
  std::unique_ptr<LoopbackLan> lan, peer;
};

TEST_F(QuickMessageTest, TheLowestKeyIsSentAndShownAndShiftTakesTheSecondBank) {
  // Bits 2 and 4 are set; the lower one wins and its bit number, 2, is the message number.
  keys(0b10100);  // F3 and F5
  EXPECT_EQ(received(), std::vector<int>{2});
  ASSERT_EQ(shell.quick_messages.size(), 1u);
  EXPECT_EQ(shell.quick_messages[0], (std::pair<int, std::string>{0, "Nice move!"}));
  shell.shift_held = true;
  // Shift adds 12 to the key's bit number, so F12 sends 11 + 12 = 23.
  keys(1u << 11);  // F12
  EXPECT_EQ(received(), std::vector<int>{23});
  EXPECT_EQ(shell.quick_messages.back().second, "Bye!");
}

TEST_F(QuickMessageTest, NothingIsSentWhileTheBalloonIsShownOrWithoutAKey) {
  // The two halves fail to send for different reasons: first F1 is held but the balloon is still
  // up, then the balloon is gone but no key is held.
  shell.balloon_shown[0] = true;
  keys(1);
  shell.balloon_shown[0] = false;
  keys(0);
  EXPECT_TRUE(received().empty());
  EXPECT_TRUE(shell.quick_messages.empty());
  EXPECT_EQ(cursor_of(duel), (BoardPlace{}));  // a LAN duel never jumps to a pile
}

// ---- the menu ---------------------------------------------------------------------------

class MenuTest : public PointerTest {
 protected:
  // Runs one frame of the menu over an offered set with the pointer on a
  // card sprite.
  int menu_frame(u32 commands = 0) {
    // The input has to be read into the duel record first, because the menu takes its commands
    // from there. Calling the menu directly skips the pointer driver, which would recompute the
    // offer and replace the set a test has put in.
    press(commands);
    duel_read_input(duel);
    return req_update_action_menu(duel);
  }
  // Takes the place of the step that works out the offer: one bit for each code goes into choice
  // word 0, and the menu is flagged as shown.
  void offer(std::initializer_list<int> codes) {
    u16 mask = 0;
    for (int code : codes) mask |= action_bit(code);
    duel.rec.state.action_choice[0] = mask;
    duel.rec.state.action_mask |= action_bits::kMenuShown;
  }
};

TEST_F(MenuTest, CyclingPassesOverCodesNotOfferedAndWraps) {
  board.hand(0, {kLevel4});
  point_at(0, LOC_HAND, 0);
  // The codes are listed out of menu order on purpose of the check below: the menu follows its own
  // fixed order, so the own summon comes first, then the summon, then the set, and the third cycle
  // wraps back to the start.
  offer({ACT_SUMMON, ACT_SET, ACT_OWN_SUMMON});
  menu_frame();
  EXPECT_EQ(action_code(duel), ACT_OWN_SUMMON);  // first in the menu order
  // The icon number is the code plus one, which leaves 0 free to mean that no icon is shown.
  EXPECT_EQ(screen.action_icon, ACT_OWN_SUMMON + 1);
  std::vector<int> codes;
  for (int i = 0; i < 3; ++i) {
    menu_frame(kCycle);
    codes.push_back(action_code(duel));
  }
  EXPECT_EQ(codes, (std::vector<int>{ACT_SUMMON, ACT_SET, ACT_OWN_SUMMON}));
  // One cue for each of the three cycles; the frame that first showed the menu played none.
  EXPECT_EQ(screen.sound_cues, (std::vector<int>{0, 0, 0}));
}

TEST_F(MenuTest, TheSecondButtonOnACardCyclesInsteadOfEnding) {
  board.hand(0, {kLevel4});
  point_at(0, LOC_HAND, 0);
  offer({ACT_SUMMON, ACT_SET});
  menu_frame();
  menu_frame(kCancel);
  EXPECT_EQ(action_code(duel), ACT_SET);
  // The command word itself is rewritten, with the cancel bit taken out and the cycle bit put in,
  // so code that reads it later in the frame no longer sees a cancel.
  EXPECT_EQ(duel.rec.screen_commands & (kCancel | kCycle), kCycle);
}

TEST_F(MenuTest, AConfirmChoosesTheShownCodeAndRecordsTheCard) {
  board.hand(0, {kGolem, kLevel4});
  const CardWord card = duel.rec.player(0).hand[1];
  point_at(0, LOC_HAND, 1);
  offer({ACT_SUMMON, ACT_SET});
  // This frame selects the first offered code; the click in the next one confirms whatever code is
  // shown.
  menu_frame();
  EXPECT_EQ(menu_frame(kClick), 1);
  EXPECT_EQ(action_code(duel), ACT_SUMMON);
  EXPECT_TRUE(duel.rec.state.action_mask & action_bits::kChosen);
  EXPECT_EQ(screen.action_icon, 0);
  // The record holds the card's index and handle as well as its place, which lets the action step
  // notice later that the card there is no longer the one chosen.
  const ChosenAction chosen = chosen_action(duel);
  EXPECT_EQ(chosen.card_index, card_word_index(card));
  EXPECT_EQ(chosen.player, 0);
  EXPECT_EQ(chosen.location, LOC_HAND);
  EXPECT_EQ(chosen.index, 1);
  EXPECT_EQ(chosen.handle, card_word_handle(card));
  EXPECT_EQ(menu_frame(), 0);  // then it closes
  EXPECT_FALSE(duel.rec.state.action_mask & action_bits::kMenuShown);
}

TEST_F(MenuTest, WithOnlyTheLookAtAPileTheIconStaysHiddenAndAConfirmLooksAtIt) {
  board.grave(1, {kGolem});
  point_at(1, LOC_GRAVEYARD, 0);
  frame();
  EXPECT_EQ(duel.rec.state.action_choice[0], action_bit(ACT_VIEW_PILE));
  EXPECT_EQ(screen.action_icon, 0);
  // The click frame makes the choice and one more frame is run before the pile is expected to be
  // open.
  frame(kClick);
  frame();
  EXPECT_EQ(screen.flashed_piles, (std::vector<std::pair<int, int>>{{1, LOC_GRAVEYARD}}));
  // The header packs the pile as its distance from LOC_HAND, shifted up by one; the low bit is 1
  // for this pile of player 1.
  EXPECT_EQ(duel.rec.choice_list.header, (LOC_GRAVEYARD - LOC_HAND) << 1 | 1);
  EXPECT_FALSE(duel.rec.state.action_mask & (action_bits::kChosen | action_bits::kExecute));
  // A look at a pile is no action of the main phase.
  EXPECT_FALSE(player_status(duel, 0, turn_status::kActedInMainPhase1));
}

TEST_F(MenuTest, ASummonChosenWithThePointerIsMade) {
  board.hand(0, {kLevel4});
  point_at(0, LOC_HAND, 0);
  frame();
  EXPECT_EQ(action_code(duel), ACT_SUMMON);
  frame(kClick);
  // A summon runs over many frames. The card reaches its zone before the action has to be
  // finished, so the second wait, for the execute flag to clear, comes before the check that the
  // player has acted in the phase.
  ASSERT_TRUE(run_until([&] { return number_at(0, LOC_MONSTER_ZONE, 0) == kLevel4; }));
  EXPECT_TRUE(player_status(duel, 0, turn_status::kNormalSummonUsed));
  ASSERT_TRUE(run_until([&] { return !(duel.rec.state.action_mask & action_bits::kExecute); }));
  EXPECT_TRUE(player_status(duel, 0, turn_status::kActedInMainPhase1));
}

// ---- surrender --------------------------------------------------------------------------

class SurrenderTest : public MenuTest, public ::testing::WithParamInterface<u16> {};

TEST_P(SurrenderTest, TheOwnDeckOffersSurrenderAfterAConfirmAndAsksFirst) {
  // 1 answers yes and 0 answers no; the script is set before the dialog opens.
  const u16 answer = GetParam();
  board.deck(0, {kGolem});
  screen.answers = {answer};
  point_at(0, LOC_DECK, 0);
  frame();
  // The pointer alone offers nothing on the deck. It takes one click to bring up the surrender and
  // a second to choose it, and only then does the question open.
  EXPECT_EQ(duel.rec.state.action_choice[0], 0);
  frame(kClick);  // shows the surrender
  EXPECT_EQ(action_code(duel), ACT_SURRENDER);
  EXPECT_EQ(screen.action_icon, ACT_SURRENDER + 1);
  frame(kClick);  // chooses it
  ASSERT_TRUE(run_until([&] { return !(duel.rec.state.action_mask & action_bits::kExecute); }));
  ASSERT_EQ(screen.dialogs.size(), 1u);
  EXPECT_EQ(screen.dialogs[0].kind, DLG_YES_NO);
  EXPECT_EQ(screen.dialogs[0].text, "Do you surrender the duel?");
  EXPECT_EQ(screen.dialogs[0].second, 1);  // a stray click must not give the duel up
  const auto surrender = posted(EVT_SURRENDER);
  if (answer == 1) {
    ASSERT_EQ(surrender.size(), 1u);
    EXPECT_EQ(event_player(surrender[0]), 0);
    EXPECT_EQ(surrender[0].param1, 1);
  } else {
    EXPECT_TRUE(surrender.empty());
    // After a no, the duel has to go on without a result as well as without the event.
    EXPECT_EQ(duel_get_result(duel), DUEL_RESULT_NONE);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, SurrenderTest, ::testing::Values(u16{1}, u16{0}));

// ---- a card that left its place ---------------------------------------------------------

TEST_F(PointerTest, AChosenCardThatLeftItsPlaceIsNotActedOn) {
  board.monster(0, 2, kGolem);
  const CardWord chosen = zone_record(duel, 0, 2).card;
  record_chosen_action(duel, {card_word_index(chosen), 0, LOC_MONSTER_ZONE, 2, card_word_handle(chosen)});
  // Builds by hand the state a confirmed choice leaves: both flags set and the code in the bits
  // above kCodeShift.
  duel.rec.state.action_mask = static_cast<u16>(action_bits::kChosen | action_bits::kExecute |
                                                ACT_TO_DEFENCE << action_bits::kCodeShift);
  // The new monster has the same card number and the same zone as the chosen one, so a check of
  // place or number alone would pass; the handle tells the two copies apart.
  zone_clear(duel, 0, 2);
  board.monster(0, 2, kGolem);  // another copy stands there now
  // The step drops the action: both flags are cleared, no position change is posted and the new
  // copy is not turned to defence.
  EXPECT_EQ(duel_run_action_menu(duel), 1);
  EXPECT_EQ(duel.rec.state.action_mask & (action_bits::kChosen | action_bits::kExecute), 0);
  EXPECT_TRUE(posted(EVT_POSITION_CHANGE).empty());
  EXPECT_FALSE(record_defence(zone_record(duel, 0, 2)));
}

TEST_F(PointerTest, AChosenAttackerGoesToTheBattle) {
  turn_in_phase(0, PHASE_BATTLE);
  board.monster(0, 3, kGolem);
  point_at(0, LOC_MONSTER_ZONE, 3);
  frame();
  EXPECT_EQ(action_code(duel), ACT_ATTACK);
  // The click confirms the attack, and a further frame is run before the zone is looked up in the
  // battle record.
  frame(kClick);
  frame();
  EXPECT_EQ(duel.rec.battle.attacker_zone(), 3);
  EXPECT_EQ(duel.rec.state.flow_word & 0xFF, 2);
}

// ---- chain responses --------------------------------------------------------------------

class ChainResponseTest : public PointerTest {
 protected:
  // Zones 5 and up are the spell zones, so zone 5 is LOC_SPELL_ZONE index 0 and the trap in zone 6
  // is index 1, the form the pointer and the response places use. The card word is read back after
  // the card is placed, so that the queued effect carries the index and handle of that very copy.
  ChainResponseTest() {
    turn_in_phase(1, PHASE_MAIN1);
    board.spell(1, 5, kSpell);  // the CPU's spell, activated
    board.spell(0, 6, kTrap, Face::Down);
    zone_record(duel, 0, 6).state |= zone_state::kReady;
    rules.respond_mask = 1;  // the human may answer
    const CardWord spell = zone_record(duel, 1, 5).card;
    chain_queue_effect(duel, make_trigger_word(card_word_index(spell), 5, SOURCE_CARD, 0, 1), card_word_handle(spell));
  }
  // Both counts matter, because a queued effect can still be pending while there is no link yet.
  bool chain_done() const { return duel.rec.chain.link_count == 0 && duel.rec.chain.pending_count == 0; }
};

TEST_F(ChainResponseTest, AHumanWhoDeclinesIsAskedOnce) {
  screen.answers = {0};
  ASSERT_TRUE(run_until([&] { return !screen.dialogs.empty(); }));
  EXPECT_EQ(screen.dialogs[0].kind, DLG_YES_NO);
  EXPECT_EQ(screen.dialogs[0].text,
            std::string(duel.cards().card_name(index_of(kSpell))) +
                " (a spell or trap card) is activated.<BR>Do you respond with a card?");
  EXPECT_FALSE(screen.response_waiting);
  ASSERT_TRUE(run_until([&] { return chain_done() && duel.rec.events.count == 0; }));
  // The dialog count is read again after the chain has run out, which shows that the no was not
  // followed by a second question.
  EXPECT_EQ(screen.dialogs.size(), 1u);
  EXPECT_TRUE(posted(EVT_CHAIN_ADD).empty());  // one link: no markers
  EXPECT_FALSE(zone_face_up(duel, 0, 6));
}

TEST_F(ChainResponseTest, AHumanRespondsWithASetTrapChosenByPointerAndConfirm) {
  rules.activate_card = 1;
  // The second answer is needed because the question comes again once his own link is on the
  // chain.
  screen.answers = {1, 0};  // respond; then no more
  // The high byte of choice word 1 holds the step of the response; the pointer may only be used
  // for a choice once the yes has been taken and this step reached.
  ASSERT_TRUE(run_until([&] { return duel.rec.state.action_choice[1] >> 8 == 2; }));  // pointing
  // The screen is told that the duel waits, with the set trap, the one card
  // that may respond, to mark.
  EXPECT_TRUE(screen.response_waiting);
  EXPECT_EQ(screen.response_places, (std::vector<BoardPlace>{{0, LOC_SPELL_ZONE, 1}}));
  EXPECT_TRUE(screen.help_hints.empty()) << "asking the board shows no hint";
  point_at(1, LOC_SPELL_ZONE, 0);  // the opponent's card offers nothing
  frame();
  EXPECT_EQ(duel.rec.state.action_choice[0], 0);
  point_at(0, LOC_SPELL_ZONE, 1);
  frame();
  EXPECT_EQ(duel.rec.state.action_choice[0], action_bit(ACT_ACTIVATE));
  EXPECT_EQ(screen.action_icon, ACT_ACTIVATE + 1);
  frame(kClick);
  EXPECT_FALSE(screen.response_waiting);
  EXPECT_TRUE(screen.response_places.empty());
  ASSERT_TRUE(run_until([&] { return duel.rec.chain.link_count == 2; }));
  // Link 0 is the opponent's spell, so the answer is link 1. Its location is the zone number 6,
  // not the index 1 within the spell zones.
  const ChainLink& response = duel.rec.chain.links[1];
  EXPECT_EQ(response.card, index_of(kTrap));
  EXPECT_EQ(link_location_player(response), 0);
  EXPECT_EQ(link_location(response), 6);
  EXPECT_EQ(link_source_kind(response), SOURCE_CARD);
  ASSERT_TRUE(run_until([&] { return chain_done() && duel.rec.events.count == 0; }, 400));
  EXPECT_EQ(posted(EVT_POSITION_SET).size(), 1u);
  // A chain of one link posts no marker, while this chain of two posts one for each link, the
  // first link included.
  EXPECT_EQ(posted(EVT_CHAIN_ADD).size(), 2u);
  EXPECT_EQ(screen.dialogs.size(), 2u);  // asked again after the response, declined
}

TEST_F(ChainResponseTest, TheEndCommandGoesBackToTheQuestion) {
  screen.answers = {1, 0};
  ASSERT_TRUE(run_until([&] { return duel.rec.state.action_choice[1] >> 8 == 2; }));
  EXPECT_TRUE(screen.response_waiting);
  // Moves the pointer off the cards first, since on a card with an offer the second button would
  // cycle the menu instead of ending it.
  point_at_screen(0, 0);
  frame(kCancel);
  EXPECT_FALSE(screen.response_waiting) << "the question comes back: the wait is over";
  ASSERT_TRUE(run_until([&] { return chain_done() && duel.rec.events.count == 0; }));
  // The first dialog was answered yes and the one that came back no, so two are counted although
  // no card was played.
  EXPECT_EQ(screen.dialogs.size(), 2u);
  // The link entry can still be read after the count has dropped to 0, and it still names the
  // spell.
  EXPECT_EQ(duel.rec.chain.links[0].card, index_of(kSpell));
}

}  // namespace
}  // namespace engine::testing
