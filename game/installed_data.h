// The game's data as it was installed, as a start checks it: the card
// database's own check of its tables, which the duels and the deck screens
// read as they stand, then the list of the installed files.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

struct DataFileFault {
  std::string listedPath;  // below the data folder, "/" between its parts
  std::string what;        // "missing", "damaged", or the tables' own words
};

// The faults of the tables of the loaded language and of the listed files.
std::vector<DataFileFault> FindDataFileFaults();

// A layout script or a table: no screen and no duel would be what it shows,
// so the start cannot go on without it (any other file is left out).
bool DataFileStopsTheStart(std::string_view listedPath);

// The check alone, without a window, for every language's tables: each fault
// named on `err` as the start names it, a line on `out` when the data is
// whole. 0 when it is, 1 when not.
int CheckInstalledDataAlone(std::ostream& out, std::ostream& err);
