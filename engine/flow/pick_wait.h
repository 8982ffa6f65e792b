// A pick the duel waits for from the local human: the places whose card (or
// empty zone) a click would take, and whether a right click goes back from
// the pick. Both are found by trying the waiting step itself: on the duel as
// it stands, once with the pointer resting on each place of the board (the
// step takes the click there when it lets the card's focus freeze, as every
// pick does just before it reads the click), once with a right click; the
// duel is put back as it was after each try, and nothing the tries do
// reaches the screen, the shell or the LAN peer.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/flow/board_place.h"
#include "engine/state/duel.h"

namespace engine {

struct PickWait {
  // The places a click takes: zones as (player, 0 or 5 or 10, index), hand
  // cards as (player, LOC_HAND, index).
  std::vector<BoardPlace> places;
  // A right click leaves the pick (back to the question, the message or
  // the choice before it).
  bool goes_back = false;
};

// The step is what the duel runs each frame while it waits: duel_tick_rules
// for the tick, or a prompt's own step.
using PickStep = std::function<void(Duel&)>;
PickWait probe_pick_wait(Duel& duel, const PickStep& step);

// The card-choice window that opens once the local human answers the
// message the duel shows (the OK of "Choose a card." before a list): its
// player, its kind, the card it is for (card number, -1 or 0 none) and its
// count of entries.
struct ChoiceAhead {
  int player = 0;
  int kind = 0;
  CardNumber card_number{};
  int count = 0;
};
// Found by giving the duel the answer and running its rule steps, on the duel
// as it stands, until a window opens, the duel asks anything else or a few
// steps went by; the duel is put back as it was, and nothing reaches the
// screen, the shell or the LAN peer. Empty when no window follows.
std::optional<ChoiceAhead> probe_choice_after_message(Duel& duel, u16 answer);

}  // namespace engine
