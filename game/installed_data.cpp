/*
 * Gathers faults in the card tables and in the installed files into one list, and decides from a
 * path's ending whether a fault is fatal. The check without a window repeats the gathering for
 * each language, then prints the merged result and turns it into an exit status.
 */
#include "game/installed_data.h"

#include <algorithm>
#include <ostream>

#include "engine/cards/card_db.h"
#include "platform/files/file_stream.h"
#include "platform/files/installed_files.h"
#include "platform/files/paths.h"
#include "shell/language/language.h"
#include "shell/save/save_notices.h"

std::vector<DataFileFault> FindDataFileFaults() {
  std::vector<DataFileFault> faults;
  for (const CardDatabase::TableProblem& problem : card_db().CheckTablesWhole()) {
    faults.push_back({problem.path, problem.what});
  }
  CFileStream listFile;
  listFile.SetSizeLimit(kInstalledListMaxBytes);
  const auto list = listFile.OpenAndLoad(kInstalledListPath) == kStreamOk
                        ? ParseInstalledList({reinterpret_cast<const char*>(listFile.GetData()), listFile.GetSize()})
                        : std::nullopt;
  // A list that cannot be loaded or parsed is itself the one fault added here, as there is nothing
  // to check the files against.
  if (!list) {
    faults.push_back({std::string(kInstalledListPath), "missing or damaged"});
  } else {
    for (const InstalledFault& fault : CheckInstalledFiles(GetBaseDirectory(), *list)) {
      faults.push_back({fault.path, fault.missing ? "missing" : "damaged"});
    }
  }
  return faults;
}

bool DataFileStopsTheStart(std::string_view listedPath) {
  return listedPath.ends_with(".txt") || listedPath.ends_with(".bin");
}

int CheckInstalledDataAlone(std::ostream& out, std::ostream& err) {
  std::vector<DataFileFault> faults;
  for (int language = 0; language < LANG_COUNT; ++language) {
    card_db_load_language(language);
    for (DataFileFault& fault : FindDataFileFaults()) {
      // The listed files are checked again on each pass, so a path is kept once, with the first
      // fault found for it. Two problems in one table therefore show as one line.
      const auto same = [&](const DataFileFault& f) { return f.listedPath == fault.listedPath; };
      if (std::none_of(faults.begin(), faults.end(), same)) faults.push_back(std::move(fault));
    }
  }
  for (const DataFileFault& fault : faults) {
    err << "data: " << ShownPath(NormalizePath(fault.listedPath)) << ": " << fault.what << "\n";
  }
  if (faults.empty()) out << "data: " << ShownPath(GetBaseDirectory()) << " is whole\n";
  return faults.empty() ? 0 : 1;
}
