// The engine's shell port with the replay log kept in the save archive:
// every event the engine posts or receives is appended to the archive's log,
// and replay playback reads the log under the archive's cursor. The port's
// other questions go to the shell port given as `others`.
#pragma once

#include "engine/flow/shell_port.h"
#include "shell/save/save_archive.h"

class SaveArchiveShell final : public engine::ShellPort {
 public:
  SaveArchiveShell(SaveArchive& archive, engine::ShellPort& others) : archive_(archive), others_(others) {}

  void append_replay_record(const engine::DuelEvent& event) override { archive_.AppendReplayRecord(event); }
  std::optional<engine::DuelEvent> replay_record() const override;
  void next_replay_record() override { archive_.NextReplayRecord(); }
  bool is_replay_at_end() const override { return archive_.IsReplayAtEnd(); }
  void rewind_replay() override { archive_.RewindReplay(); }

  bool is_shift_held() const override { return others_.is_shift_held(); }
  void show_lan_quick_message(int side, std::string_view text) override { others_.show_lan_quick_message(side, text); }
  bool is_lan_balloon_shown(int side) const override { return others_.is_lan_balloon_shown(side); }
  int language_index() const override { return others_.language_index(); }
  void glide_pointer_if_key_input(int x, int y) override { others_.glide_pointer_if_key_input(x, y); }
  void bust_up_on_turn_cleanup(int player) override { others_.bust_up_on_turn_cleanup(player); }
  int card_copy_limit(engine::u16 card_index) const override { return others_.card_copy_limit(card_index); }

 private:
  SaveArchive& archive_;
  engine::ShellPort& others_;
};
