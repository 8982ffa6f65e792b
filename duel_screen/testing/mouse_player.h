// A player at the duel screen who plays with the mouse alone, for whole-duel
// tests through the scene: it points at what it sees (card sprites, piles,
// empty zones, the phase buttons, the open window's cards, buttons and
// scroll bar), rests there a few frames and clicks, right-clicks or turns the
// wheel. It reads the duel records and the screen's objects only to choose
// among what the screen offers and to find where things stand; whatever it
// does reaches the game through its hands (the game's mouse), so the duel
// takes its moves as a person's and logs them for the replay.
//
// Its choices come from its own seeded generator.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "duel_screen/board_geometry.h"
#include "effects/decide/splitmix.h"
#include "engine/flow/board_place.h"

class CDuelScene;

namespace duel_screen {
class CDuelComponent;
class CZoneListWindow;
}  // namespace duel_screen

namespace duel_screen {
class CCardSprite;
}

namespace duel_screen::testing {

// Where a person points at a card sprite: the middle of the part of it the
// screen shows (a hand card stands half below or above the screen's edge).
ScreenPoint VisibleCentre(const CCardSprite& sprite);

// The request dialog kind of a window (0 ok, 1 yes/no, 2 and 3 options of
// two and three rows, 4 monster type, 5 attributes, 6 position, 7 coin call,
// 8 discard prompt, 9 ritual prompt), -1 for another window.
int RequestDialogKind(CDuelComponent& dialog);

// The kinds of pick the duel waits for on the board: a tribute, a card of
// one's own hand or the other side's, the attack's target, the discards and
// ritual tributes of the prompts, and the picks of a card's effect (its
// targets, materials, zones, hand cards).
enum PickKind : int {
  kPickTribute = 0,
  kPickOwnHand = 1,
  kPickOtherHand = 2,
  kPickAttackTarget = 3,
  kPickDiscard = 4,
  kPickRitual = 5,
  kPickCardEffect = 6,
  kPickKinds = 7,
};
const char* PickKindName(int kind);
// The kind of the pick the scene waits for.
int PickKindOf(CDuelScene& scene);

// What the player may do to the game's input.
struct MouseHands {
  std::function<void(int x, int y)> moveTo;
  std::function<void(bool down)> left;
  std::function<void(bool down)> right;
  // Wheel steps: negative toward the player.
  std::function<void(int steps)> wheel;
};

class CScriptedMousePlayer {
 public:
  // What it has done so far.
  struct Counts {
    int listPicks = 0;      // cards picked in a card-choice window
    int listScrolls = 0;    // wheel turns and arrow clicks in one
    int listsClosed = 0;    // looking-only lists closed with a right click
    int dialogAnswers = 0;  // clicks on a request dialog's buttons or pictures
    int promptClicks = 0;   // cards clicked for a discard or ritual prompt
    int boardClicks = 0;    // left clicks on the board
    int boardRightClicks = 0;
    int phaseClicks = 0;  // clicks on the phase buttons
    // Answers (prompt clicks for the discard and ritual prompts) by the
    // request dialog's kind: 0 ok, 1 yes/no, 2 and 3 options of two and
    // three rows, 4 monster type, 5 attributes, 6 position, 7 coin call,
    // 8 discard, 9 ritual tributes.
    std::array<int, 10> dialogKinds{};
    // Waits for a response met, those of them whose words stood over the
    // board, and the clicks on a card marked as one that may respond.
    int responseWaits = 0;
    int responseWordsShown = 0;
    int responseClicks = 0;
    // By the kind of pick: the waits met, those whose words stood (what to
    // pick and how) and whose cards that may be picked were marked, and the
    // clicks on a marked card.
    std::array<int, kPickKinds> pickWaits{};
    std::array<int, kPickKinds> pickWordsShown{};
    std::array<int, kPickKinds> pickMarked{};
    std::array<int, kPickKinds> pickClicks{};
    // Gestures begun while the battle played (not every one ends in a
    // click before it is over).
    int battleClicks = 0;
  };

  // `picksMarked`: in a wait for a pick it clicks the marked cards (else it
  // goes on clicking about the board as elsewhere, and only counts).
  CScriptedMousePlayer(std::uint64_t seed, int side, MouseHands hands, bool picksMarked = false);

  // Before each frame of the scene: the next step of the gesture under way,
  // or a new one chosen from what the screen shows.
  void Act(CDuelScene& scene);
  const Counts& GetCounts() const { return m_counts; }

 private:
  struct Step {
    enum Kind { kMove, kLeftDown, kLeftUp, kRightDown, kRightUp, kWheel, kWait } kind;
    int x = 0;
    int y = 0;
  };

  void Plan(CDuelScene& scene);
  bool PlanDialog(CDuelScene& scene, CDuelComponent& dialog);
  void PlanList(CZoneListWindow& list);
  void PlanBoard(CDuelScene& scene);
  // While the duel waits for the side's response: a marked card, now and
  // then a right click back to the question; false when it does not wait.
  bool PlanResponse(CDuelScene& scene);
  // While the duel waits for the side's pick on the board: counts the wait
  // and its words, then mostly clicks a marked card (and now and then a
  // right click where it goes back); false when it does not wait, or when
  // `countOnly` leaves the click to the caller.
  bool PlanPick(CDuelScene& scene, bool countOnly = false);
  // Clicks one of the marked places.
  void ClickMarked(CDuelScene& scene, const std::vector<engine::BoardPlace>& marked, int rest);
  // Clicks a card of the side's hand or monster zones (the prompts).
  void PlanOwnCard(CDuelScene& scene, bool monstersToo);

  void Click(ScreenPoint at, int rest);
  void RightClick(ScreenPoint at, int rest);
  void Wait(int frames);

  int Below(int count) { return m_random.below(count); }

  effects::SplitMix64 m_random;
  int m_side;
  MouseHands m_hands;
  std::deque<Step> m_steps;
  Counts m_counts;
  ScreenPoint m_pointer{5, 5};
  bool m_inWait = false;
  bool m_inPick = false;
  bool m_picksMarked = false;
};

}  // namespace duel_screen::testing
