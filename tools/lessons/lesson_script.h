// Lesson scripts: a short duel played headless from fixed decks, a fixed
// seed and scripted decisions, whose event log becomes a lesson replay with
// the guide's commands put in at the script's marks.
//
// A script has one statement a line ("//" starts a comment):
//   seed N                the duel's seed
//   first P               the player who begins (0 the pupil, 1 the rival)
//   deck P NUMBER[xCOUNT] ...   card numbers of player P's deck, in order
//   do P ACTION ...       player P's decisions, taken in order as the duel
//                         asks: summon N, tribute N, set N (a monster),
//                         activate N, settrap N (a spell or trap from the
//                         hand by card number), battle, end; attack A T (the
//                         attacker's option, then the target's: 1 the first);
//                         respond K (chain answer K, 0 none); trigger K;
//                         tributes K; discard K; position K; pick K
//   stop after EVENT [N]  the log ends after the N-th (1st) event of a code
//   before EVENT [N]      the commands after this line go in front of the
//   after EVENT [N]       N-th event of a code, or behind it
// A question the next decision does not answer gets option 0 (the end of a
// main phase or a battle, no chain answer, the first pick).
//
// EVENT is a name of the table below (draw, summon, attack ...) or a code
// number. The guide's commands (the lesson replay's own events):
//   guide left|right|off          the guide slides in or out
//   say TEXT PRESET [wait]        game text TEXT in the popup at placement
//                                 preset 0-8; with wait it stays until clicked
//   hush                          the popup goes
//   spot X1 Y1 X2 Y2              the spotlight on a rectangle of the screen
//   spot point X Y SIZE           the spotlight on a disc
//   spot off
//   pause FRAMES
//   expect VALUE P LOCATION INDEX the pointer's shape VALUE over that card
//   click P LOCATION INDEX [confirm|cancel]   waits for that card to be
//                                 clicked (LOCATION 16: anywhere)
//   picture MODE                  the lesson picture MODE (0 the board)
//   label N
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "effects/decide/decision_source.h"
#include "engine/state/card_lookup.h"
#include "engine/state/duel_event.h"
#include "engine/state/duel_state.h"

namespace lessons {

using engine::DuelEvent;
using engine::u16;

// One scripted decision.
struct Decision {
  effects::Question question;
  // MainAction: the act and the hand card's number (none for battle and end).
  int act = 0;
  engine::CardNumber card{};
  int option = 0;  // any other question
  int line = 0;
};

// Where commands go: before or after the nth event of a code.
struct Mark {
  bool after = false;
  u16 code = 0;
  int nth = 1;
  int line = 0;
  std::vector<DuelEvent> commands;
};

struct LessonScript {
  std::uint32_t seed = 1;
  int first = 0;
  std::array<engine::DeckSlot, 2> decks{};
  std::array<std::deque<Decision>, 2> decisions;
  bool stops = false;
  u16 stop_code = 0;
  int stop_nth = 1;
  std::vector<Mark> marks;
};

// The script, or nothing with "line N: ..." messages.
std::optional<LessonScript> parse_lesson(std::string_view text, const engine::CardLookup& cards,
                                         std::vector<std::string>* errors);

// The code of an event name of the table ("summon"), or a number; -1 for neither.
int event_code_of(std::string_view name);
// The name of a code in the table, else its number.
std::string event_name_of(u16 code);

// The spotlight event of a rectangle, as the duel screen reads it back.
DuelEvent spot_rect_event(int x1, int y1, int x2, int y2);

struct BuiltLesson {
  std::vector<DuelEvent> played;  // the duel's own events, cut at the stop
  std::vector<DuelEvent> log;     // with the guide's commands
  std::string failure;            // empty when built
};

// Plays the duel and puts the marks' commands in; the duel uses the card
// tables loaded before.
BuiltLesson build_lesson(const LessonScript& script, const engine::CardLookup& cards);

// The commands put into a played log at the marks; a mark that names an
// event the log does not have is an error.
std::vector<DuelEvent> insert_marks(const std::vector<DuelEvent>& played, const std::vector<Mark>& marks,
                                    std::string* error);

}  // namespace lessons
