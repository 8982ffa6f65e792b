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
#include <string>
#include <string_view>
#include <vector>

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

// Checks every step's files. With `repair`, each step with a changed file
// gets a new witness (and a step without a witness its first one), which the
// build's rules for the step depend on. The changed files are named on
// standard error either way; true when none was changed.
bool CheckRecordedSteps(const std::vector<RecordedStep>& steps, std::string_view dataFolder, bool repair);
