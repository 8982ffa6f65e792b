/*
 * Answers the engine's questions about input, board layout and network from memory and arithmetic.
 * Positions are laid out for the lower side and turned about the board's centre for the other; the
 * hit test compares a point with those same positions. The two LAN ends share one object with a
 * queue per side: sending appends to the opponent's queue, receiving takes from one's own.
 */
#include "engine/flow/headless.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/flow/field_cursor.h"
#include "engine/state/board_basics.h"
#include "engine/state/board_queries.h"

namespace engine {

namespace {

constexpr int kBoardWidth = 800;
constexpr int kBoardHeight = 600;
constexpr int kCardWidth = 48;
constexpr int kCardHeight = 70;

struct Point {
  int x, y;
};

// Centres on the lower side: zones 0-10 (the rows left to right, then the
// field zone), the piles 12-15 by location, and the first hand slot.
constexpr int kRowLeft = 240;
constexpr int kColumnStep = 80;
constexpr int kMonsterRowY = 380;
constexpr int kSpellRowY = 470;
constexpr Point kFieldZonePos{140, kMonsterRowY};
constexpr std::array<Point, 4> kPilePos = {Point{140, kSpellRowY}, Point{660, kSpellRowY}, Point{660, kMonsterRowY},
                                           Point{660, 300}};
constexpr Point kHandFirst{160, 555};
constexpr int kHandStep = 44;

Point lower_side_pos(int location, int index) {
  const BoardPlace place = board_place(0, location, index);
  switch (place.location) {
    case LOC_MONSTER_ZONE: return {kRowLeft + kColumnStep * place.index, kMonsterRowY};
    case LOC_SPELL_ZONE: return {kRowLeft + kColumnStep * place.index, kSpellRowY};
    case LOC_FIELD_ZONE: return kFieldZonePos;
    // The hand runs right in steps of 44 until the board's edge: index 3 lies at x 292, and from
    // index 14 on the cards share x 776. A negative index counts as 0.
    case LOC_HAND: return {std::min(kHandFirst.x + kHandStep * std::max(place.index, 0), kBoardWidth - kCardWidth / 2),
                           kHandFirst.y};
    default: return kPilePos[static_cast<std::size_t>(std::clamp(place.location, 12, 15) - 12)];
  }
}

// x in the low half, y in the high half: (400, 380) becomes 0x017C0190.
u32 packed(Point p) { return static_cast<u32>(p.x & 0xFFFF) | static_cast<u32>(p.y & 0xFFFF) << 16; }

}  // namespace

PlayerInput HeadlessScreen::read_player_input() {
  const PlayerInput frame = input;
  input.buttons = 0;
  input.actions = 0;
  return frame;
}

u32 HeadlessScreen::card_screen_pos(int player, int location, int index) const {
  const Point p = lower_side_pos(location, index);
  if ((player & 1) == (lower_player & 1)) return packed(p);
  // A half turn: monster zone 0 lies at (240, 380) below and at (560, 220) above.
  return packed({kBoardWidth - p.x, kBoardHeight - p.y});
}

u32 HeadlessScreen::zone_screen_pos(int player, int location, int index) const {
  return card_screen_pos(player, location, index);
}

u32 HeadlessScreen::card_picture_size() const { return packed({kCardWidth, kCardHeight}); }

int HeadlessScreen::hit_test_board(int x, int y) const {
  // The lower side is part of the key because changing it swaps the players' places under an
  // unmoved pointer.
  if (last_hit_.x == x && last_hit_.y == y && last_hit_.lower_player == lower_player) return last_hit_.hit;
  constexpr std::array<int, 15> kCodes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15};
  int hit = -1;
  for (int player = 0; player < 2 && hit < 0; ++player) {
    for (const int code : kCodes) {
      // Zones go in as indexes of location 0, piles as locations at index 0. The qualified call
      // bypasses a derived class's override.
      const u32 pos = code <= kFieldZone ? HeadlessScreen::card_screen_pos(player, 0, code)
                                         : HeadlessScreen::card_screen_pos(player, code, 0);
      if (std::abs(x - static_cast<int>(pos & 0xFFFF)) <= kCardWidth / 2 &&
          std::abs(y - static_cast<int>(pos >> 16)) <= kCardHeight / 2) {
        // Zone 7 of player 1 answers 0x701.
        hit = code << 8 | player;
        break;
      }
    }
  }
  last_hit_ = {x, y, lower_player, hit};
  return hit;
}

u16 HeadlessScreen::hovered_sprite_card(const Duel& duel) const {
  if (duel.rec.input.focused < 0) return 0;
  const BoardPlace place = board_place_of_word(static_cast<LocationWord>(duel.rec.input.focused));
  int index = place.index;
  // place_word gives these piles a fixed index, so the top comes from the count: 5 cards give
  // index 4.
  if (place.location == LOC_GRAVEYARD || place.location == LOC_REMOVED)
    index = loc_count(duel, place.player, place.location) - 1;  // the top of the pile
  return loc_get_card_index(duel, place.player, place.location, index);
}

std::pair<std::unique_ptr<LoopbackLan>, std::unique_ptr<LoopbackLan>> LoopbackLan::make_pair() {
  auto shared = std::make_shared<Shared>();
  return {std::unique_ptr<LoopbackLan>(new LoopbackLan(shared, 0)),
          std::unique_ptr<LoopbackLan>(new LoopbackLan(shared, 1))};
}

bool LoopbackLan::send(std::span<const u8> payload) {
  // After a disconnect neither end can send, but messages already queued can still be received.
  if (!shared_->present) return false;
  shared_->queues[opponent_of(side_)].emplace_back(payload.begin(), payload.end());
  return true;
}

std::size_t LoopbackLan::receive(std::span<u8> destination) {
  auto& queue = inbox();
  if (queue.empty()) return 0;
  // Moved out before the pop, which destroys the front element. Bytes beyond the destination are
  // lost, though the returned length counts them.
  const std::vector<u8> message = std::move(queue.front());
  queue.pop_front();
  std::copy_n(message.begin(), std::min(message.size(), destination.size()), destination.begin());
  return message.size();
}

}  // namespace engine
