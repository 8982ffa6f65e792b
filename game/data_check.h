// The check of the game's data as it was installed, in the order a start
// needs it:
//   - the data folders, before anything is read from them: the one below the
//     base directory, and the card tables' own where another is named;
//   - the card tables, as soon as they are read (before the save data is
//     checked against them): the card database's own check, and each table
//     it read against the list of the installed files;
//   - everything else once the first picture is shown, beside the running
//     game: every installed file against the list (a missing or an emptied
//     list is told as such), and every layout script through its own reader,
//     whatever the list holds.
// A missing or damaged card table or layout script stops the game (no screen
// and no duel would be what it shows); any other file (a picture, a deck, a
// lesson) is told and the game goes on without it.
#pragma once

#include <atomic>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/thread.h"
#include "platform/files/installed_files.h"

class CardDatabase;

// A file or folder of the game's data that is not as installed.
struct DataFault {
  enum Kind { kFolderMissing, kMissing, kDamaged, kTooLarge, kListMissing };
  std::string path;  // program path
  Kind kind = kDamaged;
  std::string what;  // the words of standard error: "missing", "damaged: 12 bytes where 64 were installed"
  bool stops = false;
};

// The file stops the game when it is not as installed: a card table or a
// layout script (by its path below the data folder, or its program path).
bool DataFileStopsTheGame(std::string_view path);

// The data folders the game reads that are not there. The first is named as
// the player finds it: the folder beside the program where the base
// directory holds none.
std::vector<DataFault> MissingDataFolders();

// The list of the installed files, read once; nothing when it is missing,
// cannot be read or names no file.
std::optional<std::vector<InstalledFile>> ReadInstalledList();

// The card database's own check of its tables, then each table file it read
// (the fixed ones and those of its language) against the list.
std::vector<DataFault> CheckCardTables(CardDatabase& db, const std::optional<std::vector<InstalledFile>>& list);

// The rest: the list itself, every file it names, every layout script.
// `keepGoing` is asked before each file; false ends the check early.
std::vector<DataFault> CheckInstalledFilesAndLayouts(const std::optional<std::vector<InstalledFile>>& list,
                                                     const std::function<bool()>& keepGoing = {});

// The words of the box: the first fault named (missing, damaged, too large),
// how many more, and what to do.
std::string DataFaultsNotice(const std::vector<DataFault>& faults);

// The whole check alone, without a window ("--check-data"): the folders, the
// card tables of every language, the list, every listed file and layout
// script. Each fault is named on `err` as a start names it, and `out` says
// when the data is whole. 0 when it is, 1 when not.
int CheckInstalledDataAlone(std::ostream& out, std::ostream& err);

// CheckInstalledFilesAndLayouts on a thread of its own, or in place.
class CDataCheckThread : public CThread {
 public:
  explicit CDataCheckThread(std::optional<std::vector<InstalledFile>> list) : m_list(std::move(list)) {}
  ~CDataCheckThread() override { Join(); }
  void Run() override;
  // True once the check has ended (then its faults can be taken).
  bool Done() const { return m_done; }
  std::vector<DataFault> TakeFaults();

 private:
  const std::optional<std::vector<InstalledFile>> m_list;
  std::mutex m_mutex;
  std::vector<DataFault> m_faults;
  std::atomic<bool> m_done{false};
};
