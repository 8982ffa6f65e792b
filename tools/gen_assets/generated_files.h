// What a group makes: files below the data folder, written loose or packed
// into a folder archive, and the layout scripts among them, linted in memory
// before anything is written.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/layout/layout_lint.h"

struct GeneratedFile {
  std::string path;  // below its folder or the data folder, "/" between components
  std::vector<std::uint8_t> bytes;
};

struct ScriptEntry {
  std::string name;
  std::optional<std::int32_t> number;
};

// The script's bytes: "NAME" or "NAME NUMBER" per entry, each line ending
// with CR LF.
std::vector<std::uint8_t> LayoutScriptBytes(const std::vector<ScriptEntry>& entries);

// The layout lint over a script in memory, its names resolved among the file
// names beside it. Warnings count as errors here: a generated script has none.
std::vector<LintMessage> LintScriptInMemory(const std::vector<std::uint8_t>& script,
                                            const std::set<std::string>& namesBeside);

// The lines of an authored text, numbered from 1, without their ends (LF or
// CR LF); a last line without an end counts too.
struct SourceLine {
  int number = 0;
  std::string_view text;
};
std::vector<SourceLine> SourceLines(std::string_view text);

// A whole source file (program path); nothing and a message when unreadable.
std::optional<std::string> ReadSourceFile(const std::string& path, std::vector<std::string>* errors);

// Writes each file below the folder (program path), making the folders on
// the way; each file is replaced whole.
bool WriteFilesBelow(const std::string& folder, const std::vector<GeneratedFile>& files,
                     std::vector<std::string>* errors);

// Writes one file (program path) whole, making the folders on the way.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::vector<std::string>* errors);

// The program paths of the files written so far by WriteFile and
// WriteFilesBelow, and of those NoteWrittenFile names, which the run hands
// over to the build's record; the list starts empty again.
std::vector<std::string> TakeWrittenFiles();
// A file (program path) another writer put into the data tree (the decks,
// through the save archive's writer), for the build's record.
void NoteWrittenFile(const std::string& path);

// "a/b" joined to a program folder with "\".
std::string JoinProgramPath(std::string_view folder, std::string_view relative);
