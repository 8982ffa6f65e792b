/*
 * Turns the archive's nullable record pointer into an optional event copy.
 */
#include "shell/save/save_archive_shell.h"

std::optional<engine::DuelEvent> SaveArchiveShell::replay_record() const {
  const engine::DuelEvent* record = archive_.GetReplayRecord();
  if (!record) return std::nullopt;
  return *record;
}
