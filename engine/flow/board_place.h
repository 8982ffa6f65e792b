// A place of the board as the pointer, the field cursor and the screen's
// presentations name it.
#pragma once

namespace engine {

// A place of the board: a player, a location code and an index.
struct BoardPlace {
  int player = 0;
  int location = 0;
  int index = 0;
  friend bool operator==(const BoardPlace&, const BoardPlace&) = default;
};

}  // namespace engine
