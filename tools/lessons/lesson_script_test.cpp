// Lesson scripts: what the parser takes and refuses, where the guide's
// commands go, and the lessons of data/tutorial/, which must build and play
// back as replays.
#include "tools/lessons/lesson_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/cards/card_db.h"
#include "engine/flow/event_codes.h"
#include "engine/state/card_db_lookup.h"
#include "sim/duel_sim.h"

namespace lessons {
namespace {

using namespace engine;

// Takes lesson scripts through their stages: parse_lesson turns text into decks, a seed and marks,
// insert_marks splices the marks' commands into a list of played events, and build_lesson plays
// the script's duel and gives back a log or a failure text. Refusals are compared as whole
// messages, so rewording one breaks its test. The last test sends the real scripts through parsing
// and building into the replay player. The card tables are loaded once for the suite, because
// parsing looks card numbers up in them.
class LessonScriptTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(duel_sim::load_cards()); }
  const CardLookup& cards() { return duel_sim::cards(); }
};

// The player is packed into the same word as the event code, so comparing two events compares
// both. Parameters left out are zero.
DuelEvent E(u16 code, int player = 0, u16 p1 = 0, u16 p2 = 0, u16 p3 = 0) {
  return DuelEvent{event_code_word(code, player), p1, p2, p3};
}

// Supplies the decks and the stop that a script is refused without, so a test adds only its marks.
// 23x8 is eight copies of card 23.
constexpr const char* kDecks = "deck 0 23x8\ndeck 1 12x8\nstop after draw 2\n";

TEST_F(LessonScriptTest, TheParserNamesTheLineOfEveryMistake) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"deck 0 23\nstop after draw\n", "player 1 has no deck"},
      {"deck 0 99999\n", "line 1: no card number 99999"},
      {"deck 0 23x0\n", "line 1: a deck card is NUMBER or NUMBERxCOPIES"},
      {"do 0 summon\n", "line 1: summon needs a card number"},
      {"do 1 dance 3\n", "line 1: no decision \"dance\""},
      {"before nothing 1\n", "line 1: no event \"nothing\""},
      {"before draw 0\n", "line 1: the event's count starts at 1"},
      {"\nbefore draw\n  say 4200 9\n", "line 3: the popup's presets are 0-8"},
      {"before draw\nspot 300 10 100 20\n", "line 2: a spotlight rectangle lies within 0-999 with its corners in order"},
      {"before draw\nguide up\n", "line 2: guide left, right or off"},
      {"say 4200 1\n", "line 1: \"say\" is no statement here"},
      {"deck 0 23\ndeck 1 23\n", "the script says where the lesson stops (stop after EVENT)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> errors;
    EXPECT_FALSE(parse_lesson(c.text, cards(), &errors)) << c.text;
    // The message may stand anywhere in the list, since one text can break several rules: "do 0
    // summon" alone also lacks decks and a stop.
    EXPECT_NE(std::find(errors.begin(), errors.end(), c.message), errors.end())
        << c.text << " gave " << (errors.empty() ? "nothing" : errors.front());
  }
}

TEST_F(LessonScriptTest, CommandsBecomeTheLessonEventsTheDuelScreenReadsBack) {
  std::vector<std::string> errors;
  const auto script = parse_lesson(std::string(kDecks) +
                                       "before draw 1\n"
                                       "  picture 2\n  guide right\n  say 4200 4 wait\n  say 4201 1\n"
                                       "  spot 100 150 300 450\n  spot point 400 300 60\n  spot off\n  hush\n"
                                       "  pause 15\n  expect 3 1 11 2\n  click 0 11 4\n  click 0 16 0 cancel\n"
                                       "  label 7\n  guide off\n",
                                   cards(), &errors);
  // The streamed text is evaluated only when the assertion fails, so front() is not called on the
  // empty list of a good parse.
  ASSERT_TRUE(script) << errors.front();
  ASSERT_EQ(script->marks.size(), 1u);
  // The rectangle's corners, three digits each, run together as 100150300450 and are cut into
  // fours: 1001, 5030 and 0450. The player field tells a rectangle (1) from a point (0). A popup's
  // last parameter is 0 with "wait" and 1 without, and a click's first is 2 with "cancel" and 1
  // without.
  const std::vector<DuelEvent> expected = {
      E(EVT_TUTORIAL_SET, 0, 2),
      E(EVT_TUTORIAL_BUSTUP_SHOW, 0, 1),
      E(EVT_TUTORIAL_TEXT_SHOW, 0, 4200, 4, 0),
      E(EVT_TUTORIAL_TEXT_SHOW, 0, 4201, 1, 1),
      // The rectangle (100, 150) - (300, 450) packed in decimal digits.
      E(EVT_TUTORIAL_SPOTLIGHT_SHOW, 1, 1001, 5030, 450),
      E(EVT_TUTORIAL_SPOTLIGHT_SHOW, 0, 400, 300, 60),
      E(EVT_TUTORIAL_SPOTLIGHT_HIDE),
      E(EVT_TUTORIAL_TEXT_HIDE),
      E(EVT_WAIT_FRAMES, 0, 15),
      E(EVT_TUTORIAL_EXPECT, 1, 3, 11, 2),
      E(EVT_TUTORIAL_EXPECT_CLICK, 0, 1, 11, 4),
      E(EVT_TUTORIAL_EXPECT_CLICK, 0, 2, 16, 0),
      E(EVT_LABEL, 0, 7),
      E(EVT_TUTORIAL_BUSTUP_HIDE),
  };
  EXPECT_EQ(script->marks[0].commands, expected);
  EXPECT_EQ(script->marks[0].code, EVT_DRAW);
}

TEST_F(LessonScriptTest, MarksGoBeforeOrAfterTheirEventAndAMarkPastTheLogIsRefused) {
  const std::vector<DuelEvent> played = {E(EVT_DUEL_START), E(EVT_DRAW, 0), E(EVT_DRAW, 1), E(EVT_SUMMON)};
  const DuelEvent a = E(EVT_LABEL, 0, 1), b = E(EVT_LABEL, 0, 2), c = E(EVT_LABEL, 0, 3);
  std::string error;
  // A mark holds whether it goes after its event, the event's code, which occurrence is meant, its
  // script line and its commands. Occurrences count across both players, so player 1's draw is the
  // second. Marks c and a share the gap between the draws, and c comes first though listed last.
  const std::vector<Mark> marks = {{false, EVT_DRAW, 2, 1, {a}}, {true, EVT_SUMMON, 1, 2, {b}}, {true, EVT_DRAW, 1, 3, {c}}};
  const std::vector<DuelEvent> expected = {E(EVT_DUEL_START), E(EVT_DRAW, 0), c, a, E(EVT_DRAW, 1), E(EVT_SUMMON), b};
  EXPECT_EQ(insert_marks(played, marks, &error), expected);
  EXPECT_EQ(error, "");
  // Only two draws were played, so the third is refused with an empty result, and the message
  // takes its line from the mark.
  EXPECT_TRUE(insert_marks(played, {{false, EVT_DRAW, 3, 9, {a}}}, &error).empty());
  EXPECT_EQ(error, "line 9: the duel has no draw event number 3 before it stops");
}

TEST_F(LessonScriptTest, ADecisionTheDuelDoesNotOfferFailsTheBuild) {
  std::vector<std::string> errors;
  // Player 1's deck has no card 23 to summon.
  const auto script = parse_lesson("seed 3\nfirst 1\ndeck 0 23x8\ndeck 1 12x8\ndo 1 summon 23\nstop after turn_change 2\n",
                                   cards(), &errors);
  // Parsing succeeds because card 23 exists; only playing the duel shows that the act is not on
  // offer.
  ASSERT_TRUE(script);
  EXPECT_EQ(build_lesson(*script, cards()).failure, "line 5: the duel offers no such act");
}

// Every lesson of the game builds, and its log plays back as a replay.
TEST_F(LessonScriptTest, EveryLessonBuildsAndPlaysBack) {
  int lessons = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ZANTRI_LESSON_SCRIPTS)) {
    if (entry.path().extension() != ".txt") continue;
    ++lessons;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> errors;
    const auto script = parse_lesson(text, cards(), &errors);
    ASSERT_TRUE(script) << entry.path() << ": " << errors.front();
    const BuiltLesson built = build_lesson(*script, cards());
    // A fatal assertion ends the whole test, so lessons after a failing one are not tried.
    ASSERT_EQ(built.failure, "") << entry.path();
    EXPECT_GT(built.log.size(), built.played.size()) << entry.path() << " has the guide's commands";
    // The replay has to start from the same decks, first player and seed as the script's duel for
    // the log to fit it.
    duel_sim::ReplayStart start;
    start.decks[0] = script->decks[0];
    start.decks[1] = script->decks[1];
    start.first_player = script->first;
    start.seed = script->seed;
    start.version = 1300;
    EXPECT_EQ(duel_sim::play_replay_log(start, built.log, 20000), "") << entry.path();
  }
  // Keeps an empty folder from passing unnoticed; adding or removing a script means changing this
  // number.
  EXPECT_EQ(lessons, 4);
}

}  // namespace
}  // namespace lessons
