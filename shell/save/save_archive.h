// The save archive: the one object through which the game writes and reads
// its own files (deck files, replay files), and the replay log of the current
// duel, to which the engine appends every event it posts or receives.
//
// Every file record has one transfer routine that serves both directions by
// the byte archive's mode, so writer and reader agree on the layout. The
// files come from outside: a reader checks every count against the bytes it
// has, reads a record into a copy and changes the game's records only when
// the whole record was read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/state/card_lookup.h"
#include "engine/state/duel_event.h"
#include "platform/files/byte_archive.h"
#include "shell/save/deck_record.h"
#include "shell/save/replay_file.h"

// Results of the deck and replay operations. Any other non-zero value is the
// file layer's own code, passed through.
inline constexpr int kSaveOk = 0;
inline constexpr int ERR_BAD_MAGIC = 1;        // a replay's magic; from a replay write, any failure
inline constexpr int ERR_NEWER_VERSION = 2;    // a replay of a later version
inline constexpr int ERR_STAMP_MISMATCH = 10;  // another installation's file where only own files do
inline constexpr int ERR_DECK_RULES = 11;      // the deck lost cards in the trim, or is too small
inline constexpr int ERR_TRUNCATED = 12;       // the file ends before its counts say it should
inline constexpr int ERR_BAD_FIELD = 13;       // a field outside its values (side, player, card), or bytes
                                               // after a deck file's last field

// The largest files the formats can hold, refused before they are read: a
// deck record carries at most its lists' capacities (a longer count is cut,
// and only the cut number of cards travels); a deck file is a stamp and a
// deck record; a replay file is its header, two deck records and a log of at
// most kReplayLogCapacity records (a longer log is not written).
inline constexpr std::uint32_t kDeckRecordMaxBytes =
    2 * (3 + kMainCardCapacity + kSideCardCapacity + kExtraCardCapacity);  // 226
inline constexpr std::uint32_t kDeckFileMaxBytes = 8 + kDeckRecordMaxBytes;
inline constexpr std::uint32_t kReplayLogCapacity = 1u << 22;
inline constexpr std::uint32_t kReplayFileMaxBytes = 28 + 2 * kDeckRecordMaxBytes + 4 + 8 * kReplayLogCapacity;

// The installation stamp that stands in front of the game's own files.
using InstallStamp = std::array<std::uint8_t, 8>;
// Writes or reads the 8 stamp bytes; false when the bytes end first.
bool TransferInstallStamp(ByteArchive& archive, InstallStamp& stamp);

// What the deck files ask of the card collection and the deck rules.
class DeckRules {
 public:
  virtual ~DeckRules() = default;
  // Brings the saved deck within the collection and the copy limits; true
  // when it removed a card.
  virtual bool TrimDeckToCollection(DeckRecord& deck) = 0;
  virtual int GetCardCopyLimit(std::uint16_t cardIndex) const = 0;
  // Puts the starter deck into `deck` (the collection gets its cards).
  virtual void SetupStarterDeck(DeckRecord& deck) = 0;
};

// The replay log in its file form: u32 count, then each record's four u16.
// Reading replaces the log; a count of 0, or one negative as a signed 32-bit
// value, gives an empty log. False when the bytes end before the count says
// (the log is then left as it was).
bool TransferReplayLog(ByteArchive& archive, std::vector<engine::DuelEvent>& log);

class SaveArchive {
 public:
  // Deck kinds of the deck files.
  static constexpr int kLocalDeck = 0;
  static constexpr int kOpponentDeck = 1;

  SaveArchive(const engine::CardLookup& cards, DeckRules& rules, DeckSlots& slots = g_DeckSlots);
  SaveArchive(const SaveArchive&) = delete;
  SaveArchive& operator=(const SaveArchive&) = delete;

  // Last result 0, playback off, byte archive cleared, replay log emptied.
  void Reset();

  // The replay log.
  void AppendReplayRecord(const engine::DuelEvent& record);
  // The record under the playback cursor; null at the end of the log.
  const engine::DuelEvent* GetReplayRecord() const;
  void NextReplayRecord();
  void RewindReplay();
  bool IsReplayAtEnd() const;
  const std::vector<engine::DuelEvent>& ReplayLog() const { return log_; }

  // Deck files: the installation stamp, then the deck record.
  // Reading the local deck refuses another installation's stamp with
  // ERR_STAMP_MISMATCH unless `allowForeign`, refuses a file that goes on
  // after the deck's last card (ERR_BAD_FIELD), and trims the deck against
  // the collection (ERR_DECK_RULES when that removed cards: a card number
  // that names no card is taken out too). A refused deck leaves slot 0 as it
  // was.
  int TransferLocalDeck(bool allowForeign, const InstallStamp& ownStamp);
  // Reading the opponent's deck ignores the stamp and drops the cards that
  // name no card (from every list) and those whose copy limit is 0 (from the
  // main and extra lists).
  int TransferOpponentDeck(const InstallStamp& ownStamp);
  int WriteDeckFile(int kind, std::string_view path, const InstallStamp& ownStamp);
  // The result is also kept as the last result.
  int ReadDeckFile(int kind, std::string_view path, bool allowForeign, const InstallStamp& ownStamp);
  // Loads the player's own deck into slot 0: 0, or ERR_DECK_RULES for a deck
  // that lost cards or holds fewer than 40 main cards (it stays in slot 0).
  // Otherwise slot 0 gets the starter deck, trimmed (0). A missing file is
  // then written with it at once. A file that is there but cannot be used
  // (cut short, damaged, unreadable, another installation's) is first kept
  // beside it as a backup and only then overwritten; when no backup can be
  // made it is left as it was. A folder of the deck file's name is never
  // written over: the starter deck is held for the run. Either way the
  // player is told (see SetPlayerNotice).
  int LoadDeckFileChecked(std::string_view path, const InstallStamp& ownStamp);
  // Writes slot 0 as the player's own deck file. When it cannot be written
  // (a folder that cannot be written to, a full disk) the deck is held in
  // memory for the rest of the run: LoadDeckFileChecked of the same path then
  // gives the held deck back in place of the file, until a later write of it
  // succeeds, so that no deck the player built is lost or traps them.
  int WriteOwnDeckFile(std::string_view path, const InstallStamp& ownStamp);
  bool HoldsUnsavedOwnDeck() const { return heldDeck_.has_value(); }
  // True when the held deck is the starter deck LoadDeckFileChecked put in
  // place of a file it could not use, with the same cards (shown and stored
  // again in another order, it is still what it was): the player built
  // nothing.
  bool HeldOwnDeckIsStandIn() const { return heldDeck_ && standIn_ && HoldsTheSameCards(*heldDeck_, *standIn_); }
  // The file the held deck belongs to (empty when none is held).
  const std::string& HeldOwnDeckPath() const { return heldDeckPath_; }
  // One more try to write the held deck to its file, whatever slot 0 holds
  // now (it is left as it is): 0 when none is held or it was written.
  int WriteHeldOwnDeck(const InstallStamp& ownStamp);

  // Where the texts go that the player must read about the save data (an own
  // deck file that could not be used); the shell shows them in its message
  // box. Without one they are dropped.
  using PlayerNotice = std::function<void(std::string_view text)>;
  void SetPlayerNotice(PlayerNotice notice) { notice_ = std::move(notice); }

  // Replay files: the duel-start values, both decks (side 0 first) and the
  // replay log. Reading fills `header`, the deck slots (the local side's
  // deck into slot 0) and the log only when the whole file was read.
  int TransferReplay(bool allowForeign, const InstallStamp& ownStamp, ReplayHeader& header);
  // 0, ERR_BAD_MAGIC when the transfer failed (nothing is written), or the
  // file layer's code. The log and its cursor stay as they are.
  int WriteReplayFile(std::string_view path, const InstallStamp& ownStamp, const ReplayHeader& header);
  // On success playback is on and the cursor stands on the first record.
  int ReadReplayFile(std::string_view path, bool allowForeign, const InstallStamp& ownStamp, ReplayHeader& header);

  // Trunk files: another installation's system image, then an installation
  // stamp and a deck record. LoadTrunk takes the folder's "trunk.vdt": the
  // save block gets the trunk's collection read-only (the system file's
  // foreign flag), the folder is remembered and the deck lands in slot 0
  // (its result is the last result). The collection's result: 0, or 1 when
  // it was refused (the save block stays as it was and nothing is written).
  int LoadTrunk(std::string_view folder, const InstallStamp& ownStamp);
  // The deck part of a trunk file, read in the read frame: a file that ends
  // with its image leaves slot 0 with empty lists; otherwise the deck after
  // the image, trimmed against the collection in memory (ERR_DECK_RULES
  // when cards went).
  int ReadTrunkDeck(std::string_view path, const InstallStamp& ownStamp);

  ByteArchive& Archive() { return archive_; }
  int LastResult() const { return lastResult_; }
  // True after a replay file was read, until Reset.
  bool IsPlayback() const { return playback_; }
  // The folder of the last trunk file whose collection was accepted.
  const std::string& TrunkFolder() const { return trunkFolder_; }

  // The frames around a record's transfer routine. Write: clear, transfer,
  // save unless the routine failed, clear. Read: load, transfer from the
  // first byte, clear; the result is kept as the last result.
  int WriteFrame(std::string_view path, const std::function<int()>& transfer);
  int ReadFrame(std::string_view path, std::uint32_t maxBytes, const std::function<int()>& transfer);

 private:
  const engine::CardLookup& cards_;
  DeckRules& rules_;
  DeckSlots& slots_;
  std::vector<engine::DuelEvent> log_;
  ByteArchive archive_;
  std::size_t cursor_ = 0;
  std::string trunkFolder_;
  PlayerNotice notice_;
  std::optional<DeckRecord> heldDeck_;  // the own deck that could not be written
  std::optional<DeckRecord> standIn_;   // the starter deck held in place of an unusable file
  std::string heldDeckPath_;
  int lastResult_ = 0;
  bool playback_ = false;
};

// What the player reads when the replay at `path` could not be played
// (ReadReplayFile gave `result`): what became of the file (not found, a
// folder, not allowed to be read), else why its content was refused (another
// installation's, a newer version's, damaged or no replay at all).
std::string ReplayNotPlayedNotice(std::string_view path, int result);

// The game object's archive; null outside its lifetime.
extern SaveArchive* g_SaveArchive;

// The main menu's way to a trunk: SaveArchive::LoadTrunk of the game's archive
// with the installation's stamp; 1 without them.
int LoadTrunkFromFolder(std::string_view folder);
