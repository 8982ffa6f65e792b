// Replay files (".vdr"). Offsets for a version above 1000: magic 0, stamp 4,
// version 12, local side 16, first player 20, seed 24, side 0's deck 28, then
// side 1's deck and the replay log. Versions up to 1000 carry no local side.
#include <algorithm>

#include "shell/save/save_archive.h"

#include "platform/os/files.h"
#include "shell/save/save_notices.h"

namespace {

bool NamesOnlyCards(const DeckRecord& deck) {
  const auto used = [](const auto& list, std::uint16_t count) {
    return std::none_of(list.begin(), list.begin() + count, [](std::uint16_t index) { return index == 0; });
  };
  return used(deck.main, deck.main_count) && used(deck.extra, deck.extra_count) &&
         used(deck.side, deck.side_count);
}

}  // namespace

int SaveArchive::TransferReplay(bool allowForeign, const InstallStamp& ownStamp, ReplayHeader& header) {
  const bool writing = archive_.IsWriting();

  auto magic = REPLAY_MAGIC;
  for (std::uint8_t& byte : magic)
    if (!archive_.TransferByte(byte)) return ERR_TRUNCATED;
  if (magic != REPLAY_MAGIC) return ERR_BAD_MAGIC;

  InstallStamp stamp = ownStamp;
  if (!TransferInstallStamp(archive_, stamp)) return ERR_TRUNCATED;
  if (!writing && !allowForeign && stamp != ownStamp) return ERR_STAMP_MISMATCH;

  ReplayHeader start = header;
  if (!archive_.TransferDword(start.format_version)) return ERR_TRUNCATED;
  if (start.format_version > REPLAY_VERSION) return ERR_NEWER_VERSION;
  if (start.format_version > kLastVersionWithoutLocalSide) {
    if (!archive_.TransferDword(start.local_side)) return ERR_TRUNCATED;
  } else {
    start.local_side = 0;
  }
  if (!archive_.TransferDword(start.first_player) || !archive_.TransferDword(start.random_seed)) return ERR_TRUNCATED;
  if (start.local_side > 1 || start.first_player > 1) return ERR_BAD_FIELD;

  // The file holds side 0's deck first; slot 0 holds the local side's.
  DeckSlots decks = slots_;
  DeckRecord& side0 = decks[start.local_side];
  DeckRecord& side1 = decks[1 - start.local_side];
  if (!TransferDeckRecord(archive_, side0, cards_) || !TransferDeckRecord(archive_, side1, cards_))
    return ERR_TRUNCATED;

  if (writing) return TransferReplayLog(archive_, log_) ? kSaveOk : ERR_TRUNCATED;

  // A card that names nothing would reach the duel as card index 0.
  if (!NamesOnlyCards(side0) || !NamesOnlyCards(side1)) return ERR_BAD_FIELD;
  std::vector<engine::DuelEvent> log;
  if (!TransferReplayLog(archive_, log)) return ERR_TRUNCATED;
  header = start;
  slots_ = decks;
  log_ = std::move(log);
  return kSaveOk;
}

int SaveArchive::WriteReplayFile(std::string_view path, const InstallStamp& ownStamp, const ReplayHeader& header) {
  if (log_.size() > kReplayLogCapacity) return ERR_BAD_MAGIC;
  ReplayHeader start = header;
  return WriteFrame(path, [&] { return TransferReplay(false, ownStamp, start) == kSaveOk ? kSaveOk : ERR_BAD_MAGIC; });
}

int SaveArchive::ReadReplayFile(std::string_view path, bool allowForeign, const InstallStamp& ownStamp,
                                ReplayHeader& header) {
  const int result = ReadFrame(path, kReplayFileMaxBytes, [&] { return TransferReplay(allowForeign, ownStamp, header); });
  if (result == kSaveOk) {
    playback_ = true;
    RewindReplay();
  }
  return result;
}

std::string ReplayNotPlayedNotice(std::string_view path, int result) {
  if (std::string access = FileAccessNotice(path); !access.empty()) return access;
  unsigned why = notice_text::kReplayDamaged;
  if (result == ERR_STAMP_MISMATCH) {
    why = notice_text::kReplayForeign;
  } else if (result == ERR_NEWER_VERSION) {
    // The file layer's size error shares the newer version's code: a file
    // larger than any replay can be is no replay.
    const std::optional<std::uint64_t> size = os::FileSize(path);
    if (size && *size <= kReplayFileMaxBytes) why = notice_text::kReplayNewer;
  }
  return NoticeText(why, {ShownPath(path)});
}
