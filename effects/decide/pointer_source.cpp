/*
 * Turns draws of a seeded generator into what a pointer player does. PointerScreen::frame first
 * settles the dialog that present stored, then takes the frame's input from the source, which
 * keeps a place and a count of frames left on it from call to call. Choice windows skip that loop:
 * open_choice_window tags the choice list and answers within the same call. The draws share one
 * generator, so adding, dropping or reordering one changes all the play after it for the same
 * seed.
 */
#include "effects/decide/pointer_source.h"

#include <algorithm>
#include <vector>

#include "engine/actions/action_menu.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/field_cursor.h"
#include "engine/flow/turn/requests.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"

namespace effects {

using namespace engine;

namespace {

// How the source plays: it rests 2-5 frames on a place; one frame in
// `kEndOneIn` gives the end command; it clicks more often than it cycles,
// and cycles only while the menu shows an icon; the surrender is confirmed
// only now and then.
constexpr int kEndOneIn = 30;
constexpr int kSurrenderOneIn = 40;
constexpr int kMinRest = 2;
// below(4) gives 0 to 3, which added to kMinRest makes the 2 to 5.
constexpr int kRestSpread = 4;

bool has_card(const Duel& duel, const BoardPlace& place) {
  const int index = place.location == LOC_GRAVEYARD || place.location == LOC_REMOVED
                        ? loc_count(duel, place.player, place.location) - 1
                        : place.index;
  return loc_get_card_index(duel, place.player, place.location, index) != 0;
}

}  // namespace

// The weights are repeated entries: an own hand card is in the list three times, so one even draw
// lands on it three times as often as on an empty zone.
void PointerSource::choose_place(const Duel& duel) {
  // Every place of the board once; the side's own hand and monsters, where
  // most of its acts start, three times, and the opponent's monsters, its
  // targets, twice.
  std::vector<BoardPlace> places;
  for (int p = 0; p < 2; ++p) {
    const bool own = p == player_;
    for (int zone = 0; zone <= kFieldZone; ++zone) {
      const BoardPlace place = board_place(p, 0, zone);
      const int weight = zone < kMonsterZoneCount && has_card(duel, place) ? (own ? 3 : 2) : 1;
      places.insert(places.end(), static_cast<std::size_t>(weight), place);
    }
    for (int i = 0; i < duel.rec.player(p).hand_count; ++i)
      places.insert(places.end(), own ? 3u : 1u, BoardPlace{p, LOC_HAND, i});
    // Walks each location code between the two, one entry apiece, whether or not the pile holds
    // cards.
    for (int pile = LOC_EXTRA_DECK; pile <= LOC_REMOVED; ++pile) places.push_back({p, pile, 0});
  }
  const BoardPlace& place = places[static_cast<std::size_t>(below(static_cast<int>(places.size())))];
  place_player_ = place.player;
  place_location_ = place.location;
  place_index_ = place.index;
}

// Worked out anew each frame, so if the card leaves during the rest the input turns from a focused
// card to plain coordinates.
PlayerInput PointerSource::pointing_at(const Duel& duel) const {
  PlayerInput input;
  const BoardPlace place{place_player_, place_location_, place_index_};
  if (has_card(duel, place)) {
    input.focused = make_location_word(place.player, place.location, place.index);
    return input;
  }
  // The position packs x in the low 16 bits and y in the high 16: 0x00640032 is x 50, y 100.
  const u32 pos = duel.io.screen->card_screen_pos(place.player, place.location, place.index);
  input.x = static_cast<int>(pos & 0xFFFF);
  input.y = static_cast<int>(pos >> 16);
  return input;
}

PlayerInput PointerSource::next_input(const Duel& duel, int action_icon) {
  // The frame that picks a place only points at it; clicks and commands start with the next one.
  // The count begins at 0, so the first call picks too.
  if (rest_frames_ <= 0) {
    choose_place(duel);
    rest_frames_ = kMinRest + below(kRestSpread);
    return pointing_at(duel);
  }
  --rest_frames_;
  PlayerInput input = pointing_at(duel);
  if (chance(kEndOneIn)) {
    input.actions |= input_action::bit(input_action::kEscape);
    rest_frames_ = 0;
    return input;
  }
  // The icon is the action code plus one, which leaves 0 for no icon. One frame in 40 goes on to
  // the roll below, where half the rolls click, so about one in 80 confirms.
  if (action_icon == ACT_SURRENDER + 1 && !chance(kSurrenderOneIn)) {
    rest_frames_ = 0;  // looks elsewhere
    return input;
  }
  // Rolls 0 to 4 click, 5 and 6 cycle when an icon shows, and the rest only point.
  const int roll = below(10);
  if (roll < 5) {
    input.buttons |= pointer_button::kLeftPressed;
  } else if (action_icon != 0 && roll == 5) {
    input.actions |= input_action::bit(input_action::kTab);
  } else if (action_icon != 0 && roll == 6) {
    input.buttons |= pointer_button::kRightPressed;  // on a card: cycles too
  }
  return input;
}

PlayerInput PointerSource::discard_input(const Duel& duel) {
  PlayerInput input;
  const int count = duel.rec.player(player_).hand_count;
  if (count > 0) input.focused = make_location_word(player_, LOC_HAND, below(count));
  input.buttons = pointer_button::kLeftPressed;
  return input;
}

u16 PointerSource::answer_dialog(int kind, int value, int second) {
  switch (kind) {
    case DLG_OK: case DLG_RITUAL: return 0;
    // A value of 3 gives 0 to 3; a negative one counts as 0.
    case DLG_CARD_CHOICE_VALUE: return static_cast<u16>(below(std::max(value, 0) + 1));
    case DLG_ICON_CHOICE_20: return static_cast<u16>(below(20));
    case DLG_ICON_CHOICE_6: {
      // `value` attributes among those the mask allows, as a bit set.
      std::vector<int> allowed;
      for (int bit = 0; bit < 6; ++bit)
        if (second & (1 << bit)) allowed.push_back(bit);
      u16 answer = 0;
      // Each drawn bit leaves the list, so none comes twice, and a mask with too few bits ends the
      // loop early. Mask 0b100110 with value 2 may draw bits 5 and 1, giving 0x22.
      for (int k = 0; k < value && !allowed.empty(); ++k) {
        const auto at = allowed.begin() + below(static_cast<int>(allowed.size()));
        answer = static_cast<u16>(answer | 1u << *at);
        allowed.erase(at);
      }
      return answer;
    }
    default: return static_cast<u16>(below(2));  // yes or no, a card of two, a side of the coin
  }
}

int PointerSource::pick_choices(Duel& duel, int kind) {
  // The kind carries the number of picks: 9 asks for 3, 24 for 1, and kinds outside the ranges for
  // none.
  int wanted = 0;
  if (kind == 6) wanted = 1;
  else if (kind >= 7 && kind <= 22) wanted = kind - 6;
  else if (kind >= 24 && kind <= 39) wanted = kind - 23;
  std::vector<int> open(static_cast<std::size_t>(choice_count(duel)));
  for (std::size_t i = 0; i < open.size(); ++i) open[i] = static_cast<int>(i);
  const int picks = std::min<int>(wanted, static_cast<int>(open.size()));
  for (int k = 0; k < picks; ++k) {
    const auto at = open.begin() + below(static_cast<int>(open.size()));
    // Tags count from 1 in the order of picking, and the cursor goes to the first pick.
    set_choice_tag(duel, *at, k + 1);
    if (k == 0) set_choice_cursor(duel, *at);
    open.erase(at);
  }
  return picks;
}

void PointerScreen::frame(Duel& duel) {
  if (dialog_ && dialog_->kind == DLG_CARD_LIST) {
    if (!req_dialog_discard_step(duel)) {
      input = source_.discard_input(duel);
      return;
    }
    dialog_.reset();
  } else if (dialog_) {
    const u16 answer = source_.answer_dialog(dialog_->kind, dialog_->value, dialog_->second);
    // Cleared before the answer goes out, so that a dialog presented during that call is not wiped
    // by the reset.
    dialog_.reset();
    duel_answer_request(duel, answer);
  }
  input = source_.next_input(duel, action_icon);
}

void PointerScreen::present(const Presentation& what) {
  if (what.kind == Show::MessageDialog) dialog_ = OpenDialog{what.a, what.b, what.c};
}

void PointerScreen::open_choice_window(Duel& duel, int, int kind, CardNumber) {
  duel_answer_request(duel, static_cast<u16>(source_.pick_choices(duel, kind)));
}

}  // namespace effects
