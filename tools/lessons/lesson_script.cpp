/*
 * Builds a lesson's event log from its script in two stages. parse_lesson turns the text into
 * decks, per-side decision queues, marks and a stop event, and gathers errors as it goes.
 * build_lesson then plays a headless duel in which each side's LessonSource answers from its
 * queue, cuts the shell's log at the stop event and has insert_marks weave the guide's commands
 * in. Parsing reports through the errors list, while problems that show only in play end up in
 * BuiltLesson::failure.
 */
#include "tools/lessons/lesson_script.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <sstream>

#include "effects/decide/sourced_rules.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/duel_setup.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/headless.h"
#include "engine/flow/turn/phases.h"
#include "engine/state/card_word.h"

namespace lessons {

using effects::MainActionKind;
using effects::Question;
using namespace engine;

namespace {

struct NamedCode {
  const char* name;
  u16 code;
};
// Searched in both directions, by name in event_code_of and by code in event_name_of; the first
// match wins.
constexpr NamedCode kEventNames[] = {
    {"duel_start", EVT_DUEL_START},      {"turn_change", EVT_TURN_CHANGE},  {"draw", EVT_DRAW},
    {"phase_draw", EVT_PHASE_DRAW},      {"phase_standby", EVT_PHASE_STANDBY}, {"phase_main1", EVT_PHASE_MAIN1},
    {"phase_battle", EVT_PHASE_BATTLE},  {"phase_main2", EVT_PHASE_MAIN2},  {"phase_end", EVT_PHASE_END},
    {"summon", EVT_SUMMON},              {"summoned", EVT_SUMMONED},        {"tribute", EVT_TRIBUTE},
    {"monster_from_hand", EVT_MONSTER_FROM_HAND}, {"spell_from_hand", EVT_SPELL_FROM_HAND},
    {"activate", EVT_ACTIVATE},          {"chain_add", EVT_CHAIN_ADD},      {"chain_resolve", EVT_CHAIN_RESOLVE},
    {"attack", EVT_ATTACK},              {"direct_attack", EVT_DIRECT_ATTACK}, {"attack_done", EVT_ATTACK_DONE},
    {"battle_damage", EVT_BATTLE_DAMAGE}, {"battle_destroy", EVT_BATTLE_DESTROY}, {"lp_loss", EVT_LP_LOSS},
    {"lp_gain", EVT_LP_GAIN},            {"card_destroy", EVT_CARD_DESTROY}, {"grave_add", EVT_GRAVE_ADD},
    {"duel_end", EVT_DUEL_END},          {"turn_start", EVT_TURN_START},    {"turn_end", EVT_TURN_END},
    {"place_monster", EVT_MONSTER_FROM_HAND_W}, {"place_spell", EVT_SPELL_FROM_HAND_W},
    {"tribute_mark", EVT_TRIBUTE_MARK},
};

// Bounds the play loop in build_lesson, so a duel that neither ends nor reaches its stop event
// still returns, with a failure.
constexpr int kMaxTicks = 200000;

// With card set, the word must be followed by a card number in a "do" line.
struct MainWord {
  const char* word;
  MainActionKind kind;
  bool card;
};
constexpr MainWord kMainWords[] = {
    {"summon", MainActionKind::Summon, true},      {"tribute", MainActionKind::TributeSummon, true},
    {"set", MainActionKind::SetMonster, true},     {"activate", MainActionKind::ActivateSpell, true},
    {"settrap", MainActionKind::SetSpellTrap, true}, {"battle", MainActionKind::Battle, false},
    {"end", MainActionKind::End, false},
};
// Words that take one number and answer one question. "attack" is not here because it answers two
// questions and is handled apart in parse_lesson.
struct OptionWord {
  const char* word;
  Question question;
};
constexpr OptionWord kOptionWords[] = {
    {"respond", Question::ChainResponse}, {"trigger", Question::TriggerResponse}, {"tributes", Question::Monster},
    {"discard", Question::HandCard},      {"position", Question::SummonPosition}, {"pick", Question::Candidate},
};

// The words are views into the line, so the script text must outlive them. Runs of spaces and tabs
// count as one separator.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Trailing blanks leave an empty span here, which is no word.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The whole text must be one number that fits an int: "12a", "+5" and an empty text all fail.
// After a failure `out` may still have been written, as "12a" leaves 12 there, so it must not be
// relied on.
bool Number(std::string_view text, int& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc{} && end == text.data() + text.size();
}

// The parameters are cut to 16 bits, so a negative number wraps: -1 becomes 65535.
DuelEvent Event(u16 code, int player, int p1 = 0, int p2 = 0, int p3 = 0) {
  return DuelEvent{event_code_word(code, player), static_cast<u16>(p1), static_cast<u16>(p2), static_cast<u16>(p3)};
}

// Answers a side's questions from its scripted decisions.
class LessonSource final : public effects::DecisionSource {
 public:
  LessonSource(Duel& duel, std::deque<Decision> decisions) : duel_(duel), decisions_(std::move(decisions)) {}
  int pick(Question question, int player, int count) override {
    // A decision is taken only when its own question is asked. Until then it stays at the front
    // and holds back those behind it, while other questions get option 0.
    if (decisions_.empty() || decisions_.front().question != question) return 0;
    const Decision d = decisions_.front();
    decisions_.pop_front();
    // A scripted option beyond the choices becomes the last one: option 9 of 3 gives 2. The clamp
    // needs a count of at least 1.
    if (question != Question::MainAction) return std::clamp(d.option, 0, count - 1);
    return MainOption(d, player, count);
  }
  const std::string& failure() const { return failure_; }
  bool done() const { return decisions_.empty(); }

 private:
  // Finds the option number of a scripted act. The question brings only a count, so the action
  // list is rebuilt with and without battle, and a list is searched only if its length equals that
  // count. The index found is the answer, which relies on the duel numbering its options in the
  // same order.
  int MainOption(const Decision& d, int player, int count) {
    for (const bool battle : {true, false}) {
      const std::vector<effects::MainAction> actions = effects::main_phase_actions(duel_, player, battle);
      if (static_cast<int>(actions.size()) != count) continue;
      for (std::size_t i = 0; i < actions.size(); ++i) {
        const effects::MainAction& a = actions[i];
        if (static_cast<int>(a.kind) != d.act) continue;
        // Acts without a hand card, such as battle and end, match on their kind alone. For the
        // others the hand card's number must match too, and the first such copy in the hand is
        // taken.
        if (a.hand_index >= 0) {
          const u16 index = card_word_index(duel_.rec.player(player).hand[static_cast<std::size_t>(a.hand_index)]);
          if (duel_.cards().index_to_number(index) != d.card) continue;
        }
        return static_cast<int>(i);
      }
    }
    // Only the first failure is kept, since later ones may just follow from it. Option 0 lets the
    // duel run on; build_lesson looks at the failure after play.
    if (failure_.empty()) failure_ = "line " + std::to_string(d.line) + ": the duel offers no such act";
    return 0;
  }

  Duel& duel_;
  std::deque<Decision> decisions_;
  std::string failure_;
};

// A base class of its own, so that both sources are constructed before SourcedRules receives their
// addresses.
struct LessonSources {
  // Each source copies its queue, so playing uses up nothing in the script.
  LessonSources(Duel& duel, const LessonScript& script)
      : side0(duel, script.decisions[0]), side1(duel, script.decisions[1]) {}
  LessonSource side0, side1;
};

// The order of the bases matters: C++ constructs them as listed here, whatever the order in the
// initializer list.
class LessonRules final : public LessonSources, public effects::SourcedRules {
 public:
  LessonRules(Duel& duel, const LessonScript& script)
      : LessonSources(duel, script), SourcedRules(&side0, &side1) {}
};

// The guide's command of a line, or an error.
std::optional<DuelEvent> Command(const std::vector<std::string_view>& w, std::string* error) {
  // Collects the numeric words and skips the rest, so "spot point 10 20 30" gives n = {10, 20,
  // 30}. Indexes into n therefore differ from those into w.
  std::vector<int> n;
  for (std::size_t i = 1; i < w.size(); ++i) {
    int v = 0;
    if (Number(w[i], v)) n.push_back(v);
  }
  const std::string_view what = w[0];
  auto need = [&](std::size_t count) {
    if (n.size() >= count) return true;
    *error = "\"" + std::string(what) + "\" needs " + std::to_string(count) + " numbers";
    return false;
  };
  if (what == "guide") {
    if (w.size() == 2 && w[1] == "off") return Event(EVT_TUTORIAL_BUSTUP_HIDE, 0);
    // The first parameter is 1 for right and 0 for left.
    if (w.size() == 2 && (w[1] == "left" || w[1] == "right")) return Event(EVT_TUTORIAL_BUSTUP_SHOW, 0, w[1] == "right");
    *error = "guide left, right or off";
    return std::nullopt;
  }
  if (what == "say") {
    if (!need(2)) return std::nullopt;
    // Looked for only as the fourth word, as in "say 120 3 wait". The event's last parameter is
    // the reverse: 0 to wait, 1 not to.
    const bool wait = w.size() > 3 && w[3] == "wait";
    if (n[1] < 0 || n[1] > 8) {
      *error = "the popup's presets are 0-8";
      return std::nullopt;
    }
    return Event(EVT_TUTORIAL_TEXT_SHOW, 0, n[0], n[1], wait ? 0 : 1);
  }
  if (what == "hush") return Event(EVT_TUTORIAL_TEXT_HIDE, 0);
  if (what == "spot") {
    if (w.size() == 2 && w[1] == "off") return Event(EVT_TUTORIAL_SPOTLIGHT_HIDE, 0);
    if (w.size() > 1 && w[1] == "point") {
      if (!need(3)) return std::nullopt;
      // The disc is sent with player 0, the rectangle of spot_rect_event with player 1.
      return Event(EVT_TUTORIAL_SPOTLIGHT_SHOW, 0, n[0], n[1], n[2]);
    }
    if (!need(4)) return std::nullopt;
    // Three digits a coordinate is all that the packing in spot_rect_event has room for.
    if (n[0] < 0 || n[1] < 0 || n[2] < n[0] || n[3] < n[1] || n[2] > 999 || n[3] > 999) {
      *error = "a spotlight rectangle lies within 0-999 with its corners in order";
      return std::nullopt;
    }
    return spot_rect_event(n[0], n[1], n[2], n[3]);
  }
  if (what == "pause") {
    if (!need(1)) return std::nullopt;
    return Event(EVT_WAIT_FRAMES, 0, n[0]);
  }
  if (what == "expect") {
    if (!need(4)) return std::nullopt;
    // The script gives the value before the player, so n[1] is the player and its lowest bit picks
    // the side.
    return Event(EVT_TUTORIAL_EXPECT, n[1] & 1, n[0], n[2], n[3]);
  }
  if (what == "click") {
    if (!need(3)) return std::nullopt;
    // Input 1 stands unless the fifth word says otherwise, so "confirm" needs no check of its own.
    int input = 1;
    if (w.size() > 4 && w[4] == "cancel") input = 2;
    if (w.size() > 4 && w[4] == "none") input = 0;
    return Event(EVT_TUTORIAL_EXPECT_CLICK, n[0] & 1, input, n[1], n[2]);
  }
  if (what == "picture") {
    if (!need(1)) return std::nullopt;
    return Event(EVT_TUTORIAL_SET, 0, n[0]);
  }
  if (what == "label") {
    if (!need(1)) return std::nullopt;
    return Event(EVT_LABEL, 0, n[0]);
  }
  *error = "no statement or command \"" + std::string(what) + "\"";
  return std::nullopt;
}

}  // namespace

int event_code_of(std::string_view name) {
  for (const NamedCode& e : kEventNames) {
    if (name == e.name) return e.code;
  }
  int code = 0;
  // A number must lie in 1 to 32767. Names are tried first, and -1 tells the caller that neither
  // fits.
  return Number(name, code) && code > 0 && code < 0x8000 ? code : -1;
}

std::string event_name_of(u16 code) {
  for (const NamedCode& e : kEventNames) {
    if (e.code == code) return e.name;
  }
  return std::to_string(code);
}

// Packs four three-digit coordinates as twelve decimal digits, four to a parameter. The corners
// 123,456 and 789,12 give 1234, 5678 and 9012. Each parameter stays at or below 9999 and so fits
// 16 bits, provided the coordinates are within 0-999, which Command checks first.
DuelEvent spot_rect_event(int x1, int y1, int x2, int y2) {
  return Event(EVT_TUTORIAL_SPOTLIGHT_SHOW, 1, x1 * 10 + y1 / 100, (y1 % 100) * 100 + x2 / 10, (x2 % 10) * 1000 + y2);
}

std::optional<LessonScript> parse_lesson(std::string_view text, const CardLookup& cards,
                                         std::vector<std::string>* errors) {
  LessonScript script;
  // The mark that takes the commands that follow. It points into script.marks, whose growth can
  // move the elements, so it is set anew after each push_back.
  Mark* mark = nullptr;
  int line_number = 0;
  const std::size_t errors_before = errors->size();
  // Records the message without leaving the loop, so one run can report errors on several lines.
  auto fail = [&](const std::string& message) {
    errors->push_back("line " + std::to_string(line_number) + ": " + message);
  };
  std::size_t pos = 0;
  // When no LF is left, `end` is the text's size and pos moves past it, which ends the loop. A
  // text ending in LF gives one more, empty line, which is skipped.
  while (pos <= text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    if (const std::size_t comment = line.find("//"); comment != std::string_view::npos) line = line.substr(0, comment);
    // Words splits at spaces and tabs only, so a CR left on "seed 5" would make the number
    // unreadable.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> w = Words(line);
    if (w.empty()) continue;
    int value = 0;
    // A seed, first, deck or do line of the wrong form matches none of these branches and is
    // reported further down, by Command under an open mark or else by the last branch.
    if (w[0] == "seed" && w.size() == 2 && Number(w[1], value)) {
      // A negative seed wraps to an unsigned value: -1 becomes 4294967295.
      script.seed = static_cast<std::uint32_t>(value);
    } else if (w[0] == "first" && w.size() == 2 && Number(w[1], value) && (value == 0 || value == 1)) {
      script.first = value;
    } else if (w[0] == "deck" && w.size() > 2 && Number(w[1], value) && (value == 0 || value == 1)) {
      DeckSlot& deck = script.decks[static_cast<std::size_t>(value)];
      for (std::size_t i = 2; i < w.size(); ++i) {
        const std::size_t x = w[i].find('x');
        int number = 0, copies = 1;
        // Without an "x" the first part is the whole word and copies stays 1; "4007x3" gives card
        // 4007 three times.
        if (!Number(w[i].substr(0, x), number) ||
            (x != std::string_view::npos && (!Number(w[i].substr(x + 1), copies) || copies < 1))) {
          fail("a deck card is NUMBER or NUMBERxCOPIES");
          continue;
        }
        // The range is tested before the cast, which would otherwise turn 65537 into card 1. Index
        // 0 stands for no card.
        const u16 index =
            number > 0 && number < 0x10000 ? cards.number_to_index(engine::card_number_from(static_cast<u16>(number))) : 0;
        if (index == 0) fail("no card number " + std::to_string(number));
        for (int c = 0; c < copies && index != 0; ++c) {
          // Several deck lines for one player add to the same deck, so the limit is checked for
          // every copy. The break leaves only the copies loop; the line's other cards are still
          // read.
          if (deck.main_count >= deck.main.size()) {
            fail("a deck holds at most " + std::to_string(deck.main.size()) + " cards");
            break;
          }
          deck.main[deck.main_count++] = index;
        }
      }
    } else if (w[0] == "do" && w.size() > 2 && Number(w[1], value) && (value == 0 || value == 1)) {
      // Further "do" lines for a player append to the same queue.
      auto& decisions = script.decisions[static_cast<std::size_t>(value)];
      for (std::size_t i = 2; i < w.size(); ++i) {
        Decision d{Question::MainAction};
        d.line = line_number;
        const MainWord* main = nullptr;
        for (const MainWord& m : kMainWords) main = w[i] == m.word ? &m : main;
        const OptionWord* option = nullptr;
        for (const OptionWord& o : kOptionWords) option = w[i] == o.word ? &o : option;
        int number = 0;
        if (main != nullptr) {
          d.act = static_cast<int>(main->kind);
          if (main->card) {
            if (i + 1 >= w.size() || !Number(w[i + 1], number) || number <= 0 || number > 0xFFFF) {
              fail(std::string(main->word) + " needs a card number");
              break;
            }
            d.card = engine::card_number_from(static_cast<u16>(number));
            // Steps over the card number, so that the loop goes on with the next action.
            ++i;
          }
          decisions.push_back(d);
        } else if (w[i] == "attack" && i + 2 < w.size() && Number(w[i + 1], number)) {
          int target = 0;
          if (!Number(w[i + 2], target)) {
            fail("attack needs the attacker's and the target's options");
            break;
          }
          // The attacker and the target are separate questions, so "attack 1 2" queues two
          // decisions in the order they are asked: attacker option 1, then target option 2.
          decisions.push_back(Decision{Question::Attacker, 0, engine::kNoCard, number, line_number});
          decisions.push_back(Decision{Question::AttackTarget, 0, engine::kNoCard, target, line_number});
          i += 2;
        } else if (option != nullptr && i + 1 < w.size() && Number(w[i + 1], number)) {
          decisions.push_back(Decision{option->question, 0, engine::kNoCard, number, line_number});
          ++i;
        } else {
          fail("no decision \"" + std::string(w[i]) + "\"");
          // The rest of the line is dropped, since it is unclear where the next action would
          // begin.
          break;
        }
      }
    } else if ((w[0] == "before" || w[0] == "after" || w[0] == "stop") && w.size() >= 2) {
      const bool stop = w[0] == "stop";
      // The event name is the third word in "stop after EVENT" but the second in "before EVENT".
      const std::size_t first = stop ? 2 : 1;
      if (stop && (w.size() < 3 || w[1] != "after")) {
        fail("stop after EVENT [N]");
        continue;
      }
      const int code = event_code_of(w[first]);
      int nth = 1;
      if (code < 0) fail("no event \"" + std::string(w[first]) + "\"");
      if (w.size() > first + 1 && (!Number(w[first + 1], nth) || nth < 1)) fail("the event's count starts at 1");
      if (stop) {
        script.stops = true;
        script.stop_code = static_cast<u16>(std::max(code, 0));
        script.stop_nth = nth;
        // Closes the open mark, so a guide command after the stop line is an error until another
        // mark opens. A later stop line replaces this one.
        mark = nullptr;
      } else {
        // An unknown event still opens a mark, with code 0, so that its commands do not raise
        // errors of their own. The error already recorded keeps such a script from being returned.
        script.marks.push_back(Mark{w[0] == "after", static_cast<u16>(std::max(code, 0)), nth, line_number, {}});
        mark = &script.marks.back();
      }
    } else if (mark != nullptr) {
      std::string error;
      if (const auto command = Command(w, &error)) mark->commands.push_back(*command);
      else fail(error);
    } else {
      fail("\"" + std::string(w[0]) + "\" is no statement here");
    }
  }
  for (int side = 0; side < 2; ++side) {
    // Counts accepted cards only, so a deck line with no known card leads here as well.
    if (script.decks[static_cast<std::size_t>(side)].main_count == 0) {
      errors->push_back("player " + std::to_string(side) + " has no deck");
    }
  }
  if (!script.stops) errors->push_back("the script says where the lesson stops (stop after EVENT)");
  // Compared with the count on entry, so messages the caller already had do not fail this script.
  if (errors->size() != errors_before) return std::nullopt;
  return script;
}

std::vector<DuelEvent> insert_marks(const std::vector<DuelEvent>& played, const std::vector<Mark>& marks,
                                    std::string* error) {
  // Each mark's place in the played log: before or after that event.
  std::vector<std::vector<DuelEvent>> before(played.size() + 1), after(played.size());
  for (const Mark& mark : marks) {
    int seen = 0;
    // The size of the log stands for "not found".
    std::size_t at = played.size();
    for (std::size_t i = 0; i < played.size(); ++i) {
      // The count goes up only on a matching code: with draws at 0, 3 and 5, the second draw is
      // found at 3.
      if (event_code(played[i]) == mark.code && ++seen == mark.nth) {
        at = i;
        break;
      }
    }
    if (at == played.size()) {
      *error = "line " + std::to_string(mark.line) + ": the duel has no " + event_name_of(mark.code) + " event number " +
               std::to_string(mark.nth) + " before it stops";
      // One unplaced mark gives up the whole log, and the caller gets an empty one with the error.
      return {};
    }
    auto& slot = mark.after ? after[at] : before[at];
    // Marks at the same event and side keep their order in the script.
    slot.insert(slot.end(), mark.commands.begin(), mark.commands.end());
  }
  std::vector<DuelEvent> log;
  // Positions were found in the untouched log and the commands are merged only now, so inserted
  // commands never shift or count towards a mark.
  for (std::size_t i = 0; i < played.size(); ++i) {
    log.insert(log.end(), before[i].begin(), before[i].end());
    log.push_back(played[i]);
    log.insert(log.end(), after[i].begin(), after[i].end());
  }
  return log;
}

BuiltLesson build_lesson(const LessonScript& script, const CardLookup& cards) {
  BuiltLesson built;
  Duel duel;
  MemoryShell shell;
  HeadlessScreen screen;
  screen.setup_mode = SETUP_TWO_CPU;
  LessonRules rules(duel, script);
  // The duel holds pointers to these locals and to the caller's cards, so they must all live until
  // the last duel_frame.
  duel.io = DuelServices{&cards, &screen, &shell, &rules, nullptr, &screen, &duel_flow_steps()};
  duel.rec.decks[0] = script.decks[0];
  duel.rec.decks[1] = script.decks[1];
  duel_start(duel, 0, script.first, script.seed);

  // Plays until the stop event has been played (and the events posted with
  // it are in the log).
  auto stop_index = [&]() -> std::optional<std::size_t> {
    int seen = 0;
    for (std::size_t i = 0; i < shell.log.size(); ++i) {
      if (event_code(shell.log[i]) == script.stop_code && ++seen == script.stop_nth) return i;
    }
    return std::nullopt;
  };
  std::optional<std::size_t> stop;
  for (int tick = 0; tick < kMaxTicks && !stop; ++tick) {
    if (duel_frame(duel) != 0) break;
    stop = stop_index();
  }
  // Checked before the stop: after a missed act the duel ran on with option 0 and may have reached
  // the stop event by another course. Player 0's failure is reported first.
  for (const LessonSource* side : {&rules.side0, &rules.side1}) {
    if (!side->failure().empty() && built.failure.empty()) built.failure = side->failure();
  }
  if (!built.failure.empty()) return built;
  // Also reached when the tick limit ran out.
  if (!stop) {
    built.failure = "the duel ended before the stop event (" + event_name_of(script.stop_code) + " number " +
                    std::to_string(script.stop_nth) + ")";
    return built;
  }
  // Keeps the stop event itself and drops what was logged behind it, so a mark can name events up
  // to the stop only.
  built.played.assign(shell.log.begin(), shell.log.begin() + static_cast<std::ptrdiff_t>(*stop + 1));
  // If a mark finds no event, failure is set and log stays empty, though played is filled.
  built.log = insert_marks(built.played, script.marks, &built.failure);
  return built;
}

}  // namespace lessons
