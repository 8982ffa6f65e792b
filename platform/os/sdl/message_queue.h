// The window's messages waiting for its owner, each with the keyboard state
// its translation left, and the places in them where the text the desktop's
// input method commits belongs.
//
// SDL hands a key the input method takes to it as the X server reports the
// key, but the text it commits for it only at the end of the pump that read
// the key, after every key of that pump the input method left alone: keys
// typed quickly (or gathered while a frame came late) would come ahead of
// the text of a sequence typed before them ("Compose o c x" typing "x©").
// So a run of keys the input method takes leaves a place among the
// messages, and the next text it commits goes into the first place still
// open. The messages after an open place wait until its text has come, or
// until SDL holds nothing more of that pump (a key taken that committed
// nothing yet: a dead key waiting for its letter).
//
// Which key of a run ended a sequence the host does not tell: two sequences
// typed with no other key between them and a key after both, all read in
// one pump, put the second text after that key.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/os/window.h"

namespace os::sdl {

class MessageQueue {
 public:
  using Keys = std::array<std::uint8_t, 256>;

  // A message at the end, with the keyboard state as its translation left it.
  void Push(const Message& message, const Keys& keys);
  // The input method took a key: a place for the text it commits, unless the
  // key before it was taken too (one run of keys, one place).
  void KeyTaken();
  // Text the input method committed (one message per character): into the
  // first open place, or at the end when none is open.
  void Commit(const std::vector<Message>& text, const Keys& keys);
  // SDL holds no more events of the pumps read so far: no text comes for
  // the places still open, and the messages after them go on.
  void Drained();
  // The first message and the keyboard state it left; false when there is
  // none, or the first waits for the input method's text.
  bool Take(Message& out, Keys& keys);
  // Whether a message of the player's (a key, text, a button) waits, held
  // back or not.
  bool HoldsPlayerInput() const;
  void Clear() { items_.clear(); }

 private:
  struct Item {
    Message message;
    Keys keys{};
    bool place = false;  // where the input method's next text goes
  };
  std::deque<Item> items_;
};

}  // namespace os::sdl
