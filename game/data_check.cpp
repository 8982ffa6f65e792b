/*
 * Checks the installed data in stages and records what is wrong as DataFault entries. Folders come
 * first, then the card tables, then the listed files and layout scripts; CheckInstalledDataAlone
 * runs them in a row, while CDataCheckThread runs just the last stage and hands its faults over
 * under a mutex. Faults are matched by program path, so a path has to be normalized before it is
 * compared or stored. Their order matters too, since DataFaultsNotice describes the first one and
 * merely counts the others.
 */
#include "game/data_check.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "engine/cards/card_db.h"
#include "platform/app/application.h"
#include "platform/files/file_stream.h"
#include "platform/files/paths.h"
#include "platform/files/resource_table.h"
#include "platform/os/files.h"
#include "shell/save/save_notices.h"

namespace {

bool IsLayoutScript(std::string_view path) { return path.ends_with(".txt"); }

// A kind without a case of its own is told as damaged, and so would be one added later.
DataFault::Kind KindOf(CardDatabase::TableProblem::Kind kind) {
  switch (kind) {
    case CardDatabase::TableProblem::kMissing: return DataFault::kMissing;
    case CardDatabase::TableProblem::kTooLarge: return DataFault::kTooLarge;
    default: return DataFault::kDamaged;
  }
}

// Meant for failed checks: kSound has no case and would come out as damaged, so callers test for
// it first.
DataFault::Kind KindOf(LayoutScriptCheck::Result result) {
  switch (result) {
    case LayoutScriptCheck::kMissing: return DataFault::kMissing;
    case LayoutScriptCheck::kTooLarge: return DataFault::kTooLarge;
    default: return DataFault::kDamaged;
  }
}

// The folder beside the program that a start from its build folder reads.
std::string DataFolderBesideProgram() {
  std::string beside = os::ExecutablePath();
  // When the last component cannot be removed there is no folder to append to, and the normalized
  // folder is named instead.
  if (RemoveLastPathComponent(beside) != 0) return NormalizePath(kInstalledFolder);
  return beside + "data\\" + std::string(kInstalledFolder);
}

bool Told(const std::vector<DataFault>& faults, const std::string& path) {
  return std::any_of(faults.begin(), faults.end(), [&](const DataFault& f) { return f.path == path; });
}

bool Told(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

}  // namespace

bool DataFileStopsTheGame(std::string_view path) { return path.ends_with(".txt") || path.ends_with(".bin"); }

std::vector<DataFault> MissingDataFolders() {
  std::vector<DataFault> faults;
  const auto missing = [&](std::string path) {
    faults.push_back({std::move(path), DataFault::kFolderMissing, "the data folder is missing", true});
  };
  const std::string base = NormalizePath(kInstalledFolder);
  // Where the base directory holds no data, the game looked beside the
  // program first (the working folder, its second place, has none either).
  if (!os::FolderExists(base)) missing(DataFolderBesideProgram());
  const std::string cards = card_data_program_path(std::string(kInstalledFolder));
  // Where the tables share the base folder, the test above has already covered it, and comparing
  // the paths avoids telling it twice. An empty path would name nothing, so card_data_folder() is
  // told in its place.
  if (cards != base && !os::FolderExists(cards)) {
    missing(cards.empty() ? card_data_folder() : cards);
  }
  return faults;
}

std::optional<std::vector<InstalledFile>> ReadInstalledList() {
  CFileStream file;
  file.SetSizeLimit(kInstalledListMaxBytes);
  if (file.OpenAndLoad(kInstalledListPath) != kStreamOk) return std::nullopt;
  // The parser gets a view of the stream's buffer, so this must run while `file` is alive.
  return ParseInstalledList({reinterpret_cast<const char*>(file.GetData()), file.GetSize()});
}

// Works in two passes. The first compares the table files with the list and sorts them into
// `faults` and `asInstalled`; the second merges in the database's own problems. Without a list the
// first pass does nothing and the database's problems are all told.
std::vector<DataFault> CheckCardTables(CardDatabase& db, const std::optional<std::vector<InstalledFile>>& list) {
  std::vector<DataFault> faults;
  // The tables as installed: a table the list finds changed is named by it;
  // one it finds as installed is sound, and a problem the database's check
  // sees in it comes from another table (an index into texts of other bytes).
  std::vector<std::string> asInstalled;
  std::vector<std::string> tables;
  // Relies on FixedTable values running from 0 to 3; another fixed table needs a higher bound
  // here.
  for (int i = 0; i < 4; ++i) tables.push_back(card_fixed_table_path(static_cast<FixedTable>(i)));
  for (int i = 0; i < kLanguageTableCount; ++i) {
    tables.push_back(card_language_table_path(static_cast<LanguageTable>(i), db.language()));
  }
  // Without a list the loop runs over an empty vector, which keeps `list->` below from being
  // reached.
  for (const std::string& table : list ? tables : std::vector<std::string>()) {
    const std::string path = card_data_program_path(table);
    // Tables read from another data folder than the base directory's are
    // not the files its list was made of.
    if (path != NormalizePath(table)) continue;
    const auto listed = std::find_if(list->begin(), list->end(), [&](const InstalledFile& f) { return f.path == table; });
    // A table the list does not name is neither faulted nor counted as installed, so a database
    // problem with it is still told.
    if (listed == list->end()) continue;
    if (const auto fault = CheckInstalledFile(path, *listed)) {
      faults.push_back({path, fault->missing ? DataFault::kMissing : DataFault::kDamaged, fault->what, true});
    } else {
      asInstalled.push_back(path);
    }
  }
  for (const CardDatabase::TableProblem& problem : db.CheckTablesWhole()) {
    const std::string path = card_data_program_path(problem.path);
    // A problem in a table that matches the list is dropped only when some fault is already
    // recorded to explain it. If table A is changed and B is as installed, a problem in B is left
    // out; with no fault recorded, B's problem is told, so it cannot vanish.
    if (problem.path.empty() || (!faults.empty() && Told(asInstalled, path))) continue;
    // What keeps a table from loading says more than the list's other size.
    std::erase_if(faults, [&](const DataFault& f) { return f.path == path; });
    faults.push_back({path, KindOf(problem.kind), problem.what, true});
  }
  return faults;
}

// List faults come first, then script faults. Scripts whose bytes match the list are still read by
// the layout check, but one already told is skipped: a title.txt cut from 28 to 20 bytes appears
// once, with its size fault.
std::vector<DataFault> CheckInstalledFilesAndLayouts(const std::optional<std::vector<InstalledFile>>& list,
                                                     const std::function<bool()>& keepGoing) {
  std::vector<DataFault> faults;
  std::vector<std::string> scripts;
  if (list) {
    for (const InstalledFault& fault : CheckInstalledFiles(GetBaseDirectory(), *list, keepGoing)) {
      faults.push_back({NormalizePath(fault.path), fault.missing ? DataFault::kMissing : DataFault::kDamaged, fault.what,
                        DataFileStopsTheGame(fault.path)});
    }
    for (const InstalledFile& file : *list) {
      if (IsLayoutScript(file.path)) scripts.push_back(file.path);
    }
  } else {
    faults.push_back({NormalizePath(kInstalledListPath), DataFault::kListMissing,
                      "missing, empty or damaged: no installed file is checked against it", false});
    // Without the list, the layout scripts that are there are checked.
    for (const std::string& path : ListInstalledPaths(GetBaseDirectory()).value_or(std::vector<std::string>())) {
      if (IsLayoutScript(path)) scripts.push_back(path);
    }
  }
  for (const std::string& script : scripts) {
    // `keepGoing` may be empty, and calling an empty std::function throws, so it is tested first.
    if (keepGoing && !keepGoing()) break;
    const std::string path = NormalizePath(script);
    if (Told(faults, path)) continue;
    const LayoutScriptCheck check = CheckLayoutScriptFile(path);
    // `stops` can be true outright, since IsLayoutScript let only ".txt" paths into `scripts`.
    if (check.result != LayoutScriptCheck::kSound) faults.push_back({path, KindOf(check.result), check.what, true});
  }
  return faults;
}

std::string DataFaultsNotice(const std::vector<DataFault>& faults) {
  if (faults.empty()) return {};
  const DataFault& first = faults.front();
  const std::string path = ShownPath(first.path);
  std::vector<std::string> text;
  switch (first.kind) {
    // Returns alone, without a count or the closing advice, because this notice already says to
    // install again.
    case DataFault::kFolderMissing: return NoticeText(notice_text::kDataFolderMissing, {path});
    case DataFault::kMissing: text.push_back(NoticeText(notice_text::kDataFileMissing, {path})); break;
    case DataFault::kTooLarge: text.push_back(NoticeText(notice_text::kDataFileTooLarge, {path})); break;
    case DataFault::kListMissing: text.push_back(NoticeText(notice_text::kDataListMissing, {path})); break;
    case DataFault::kDamaged: text.push_back(NoticeText(notice_text::kDataFileDamaged, {path})); break;
  }
  if (faults.size() == 2) text.push_back(NoticeText(notice_text::kOneMoreDataFileDamaged));
  if (faults.size() > 2) {
    // The first fault is described above, so three faults give "2" here.
    text.push_back(NoticeText(notice_text::kMoreDataFilesDamaged, {std::to_string(faults.size() - 1)}));
  }
  text.push_back(NoticeText(notice_text::kInstallAgain));
  return JoinSentences(text);
}

int CheckInstalledDataAlone(std::ostream& out, std::ostream& err) {
  std::vector<DataFault> faults = MissingDataFolders();
  // With a folder missing the file checks are skipped, so the folder is told and not each file in
  // it.
  if (faults.empty()) {
    const auto list = ReadInstalledList();
    for (int language = 0; language < LANG_COUNT; ++language) {
      // Must come before the check, which picks the language tables by db.language(). The fixed
      // tables are checked again in each round, and Told drops the repeats.
      card_db_load_language(language);
      for (DataFault& fault : CheckCardTables(card_db(), list)) {
        if (!Told(faults, fault.path)) faults.push_back(std::move(fault));
      }
    }
    for (DataFault& fault : CheckInstalledFilesAndLayouts(list)) {
      if (!Told(faults, fault.path)) faults.push_back(std::move(fault));
    }
  }
  for (const DataFault& fault : faults) err << "data: " << ShownPath(fault.path) << ": " << fault.what << "\n";
  if (faults.empty()) out << "data: " << ShownPath(GetBaseDirectory()) << " is whole\n";
  return faults.empty() ? 0 : 1;
}

void CDataCheckThread::Run() {
  std::vector<DataFault> faults = CheckInstalledFilesAndLayouts(m_list, [this] { return KeepRunning(); });
  {
    // The lock covers just the handover, so TakeFaults never waits for the whole check.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults = std::move(faults);
  }
  // Set last, so whoever sees Done() finds the faults stored. A check cut short by a stop request
  // sets it too, with what was found so far.
  m_done = true;
}

std::vector<DataFault> CDataCheckThread::TakeFaults() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Leaves the member empty: a second call returns nothing, as does one made before the check has
  // ended.
  return std::exchange(m_faults, {});
}
