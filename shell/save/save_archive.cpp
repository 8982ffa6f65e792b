/*
 * Carries the replay log to and from the byte archive and runs the steps around a file operation.
 * A frame clears or loads the archive, runs the transfer it was given, and clears the archive
 * again whether or not that worked. ReadFrame also keeps the result as the last result, while
 * WriteFrame leaves that alone.
 */
#include "shell/save/save_archive.h"

#include <utility>

namespace {

bool TransferDuelEvent(ByteArchive& archive, engine::DuelEvent& event) {
  return archive.TransferWord(event.code) && archive.TransferWord(event.param1) &&
         archive.TransferWord(event.param2) && archive.TransferWord(event.param3);
}

}  // namespace

bool TransferInstallStamp(ByteArchive& archive, InstallStamp& stamp) {
  for (std::uint8_t& byte : stamp)
    if (!archive.TransferByte(byte)) return false;
  return true;
}

bool TransferReplayLog(ByteArchive& archive, std::vector<engine::DuelEvent>& log) {
  if (archive.IsWriting()) {
    auto count = static_cast<std::uint32_t>(log.size());
    archive.TransferDword(count);
    for (engine::DuelEvent event : log) TransferDuelEvent(archive, event);
    return true;
  }
  std::int32_t count = 0;
  if (!archive.TransferDword(count)) return false;
  std::vector<engine::DuelEvent> read;
  if (count > 0) {
    const auto wanted = static_cast<std::size_t>(count);
    // Checked before the resize, so a false count does not ask for memory: with 16 bytes left, 16
    // / 8 = 2 records fit and a count of 3 is refused. Dividing avoids the overflow that count
    // times size could have.
    if (wanted > archive.RemainingBytes() / sizeof(engine::DuelEvent)) return false;
    read.resize(wanted);
    for (engine::DuelEvent& event : read) TransferDuelEvent(archive, event);
  }
  log = std::move(read);
  return true;
}

SaveArchive* g_SaveArchive = nullptr;

SaveArchive::SaveArchive(const engine::CardLookup& cards, DeckRules& rules, DeckSlots& slots)
    : cards_(cards), rules_(rules), slots_(slots) {}

void SaveArchive::Reset() {
  lastResult_ = 0;
  playback_ = false;
  archive_.Clear();
  log_.clear();
  cursor_ = 0;
}

void SaveArchive::AppendReplayRecord(const engine::DuelEvent& record) { log_.push_back(record); }

const engine::DuelEvent* SaveArchive::GetReplayRecord() const {
  return IsReplayAtEnd() ? nullptr : &log_[cursor_];
}

void SaveArchive::NextReplayRecord() {
  if (!IsReplayAtEnd()) ++cursor_;
}

void SaveArchive::RewindReplay() { cursor_ = 0; }

bool SaveArchive::IsReplayAtEnd() const { return cursor_ >= log_.size(); }

int SaveArchive::WriteFrame(std::string_view path, const std::function<int()>& transfer) {
  archive_.Clear();
  int result = transfer();
  // A failed transfer skips the save, so a file already at the path stays as it was.
  if (result == kSaveOk) result = archive_.SaveToFile(path);
  archive_.Clear();
  return result;
}

int SaveArchive::ReadFrame(std::string_view path, std::uint32_t maxBytes, const std::function<int()>& transfer) {
  lastResult_ = archive_.LoadFromFile(path, maxBytes);
  if (lastResult_ == kSaveOk) {
    archive_.SetReadMode(0);
    lastResult_ = transfer();
  }
  archive_.Clear();
  return lastResult_;
}
