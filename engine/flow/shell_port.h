// What the engine asks of the game shell: the replay log, a few input and
// language queries, the LAN balloons, the opponent's reactions and the copy
// limits. MemoryShell (headless.h) keeps the replay log in memory.
#pragma once

#include <optional>
#include <string_view>

#include "engine/state/duel_event.h"

namespace engine {

class ShellPort {
 public:
  virtual ~ShellPort() = default;

  // Replay log: every posted event and every event received from the peer.
  virtual void append_replay_record(const DuelEvent& event) = 0;
  // The record under the replay cursor; nothing past the end.
  virtual std::optional<DuelEvent> replay_record() const = 0;
  virtual void next_replay_record() = 0;
  virtual bool is_replay_at_end() const = 0;
  // Back to the first record of the replay log.
  virtual void rewind_replay() = 0;

  virtual bool is_shift_held() const = 0;
  virtual void show_lan_quick_message(int side, std::string_view text) = 0;
  virtual bool is_lan_balloon_shown(int side) const = 0;
  virtual int language_index() const = 0;
  virtual void glide_pointer_if_key_input(int x, int y) = 0;
  virtual void bust_up_on_turn_cleanup(int player) = 0;
  virtual int card_copy_limit(u16 card_index) const = 0;
};

}  // namespace engine
