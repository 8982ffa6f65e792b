// What one step of the build wrote into the data tree, kept in the build
// folder as the step's stamp: each file's path below the data folder, its
// size and a digest of all its bytes, in the format of the installed-files
// list. The next build reads every record before it makes anything: a file
// missing, of another size, or changed since its record was written and of
// other bytes (a test, a program or a person wrote over it) sends its step
// round again, so that a damaged tree is made whole by building, not by
// deleting the build folder.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/installed_files.h"

// Writes the record (program path) of the named files, paths below the data
// folder (program path) with "/" between their parts; a folder named stands
// for every file below it.
bool WriteDataRecord(const std::string& recordPath, std::string_view dataFolder, const std::vector<std::string>& paths,
                     std::vector<std::string>* errors);

// The files of a record that are not as it says; nothing when the record
// itself is missing or cannot be read (its step has not run, or must run
// again: the build knows that from the stamp).
std::optional<std::vector<std::string>> ChangedRecordedFiles(const std::string& recordPath,
                                                             std::string_view dataFolder);

// One step of the build, as the list of steps names it: the step's record
// and the file whose change sends the step round again (program paths).
struct RecordedStep {
  std::string record;
  std::string witness;
};

// The list of steps: one step a line, the host paths of its record and its
// witness parted by a tab. Nothing when a line is not such a line.
std::optional<std::vector<RecordedStep>> ParseRecordedSteps(std::string_view text);

// The paths below the data folder that the steps' records hold; `unread`
// counts the steps whose record is missing or cannot be read (a step that
// has not run yet, or must run again).
struct RecordedPaths {
  std::set<std::string> paths;
  int unread = 0;
};
RecordedPaths ReadRecordedPaths(const std::vector<RecordedStep>& steps);

// Every file of the folders the steps write into (the first folder of each
// recorded path and every folder below it: Vask/, Audio/) that no record
// holds, as a path below the data folder, in byte order: a file a test, a
// program or a person put into the tree, or one that a step made once and
// makes no more. The data folder's own files (the build's stamps beside the
// tree) are none of them. Nothing when a folder cannot be read.
std::optional<std::vector<std::string>> UnrecordedFiles(const std::set<std::string>& recorded,
                                                        std::string_view dataFolder);

// The list of the files the tree installs (Vask/contents.lst, which the game
// checks its data against): every file below Vask that a record holds, the
// list itself left out. Each file there that no record holds is left out too
// and named in `leftOut`. Nothing when a folder or a file cannot be read.
std::optional<std::vector<InstalledFile>> RecordedInstalledFiles(const std::vector<RecordedStep>& steps,
                                                                 std::string_view dataFolder,
                                                                 std::vector<std::string>* leftOut);

// Checks every step's files, and names every file of their folders that no
// record holds (once every step has its record). With `repair`, each step
// with a changed file gets a new witness (and a step without a witness its
// first one), which the build's rules for the step depend on; a file no
// record holds is named and left where it is (the build removes no file it
// did not make). The files are named on standard error either way; true when
// none was changed and none is held by no record.
bool CheckRecordedSteps(const std::vector<RecordedStep>& steps, std::string_view dataFolder, bool repair);
