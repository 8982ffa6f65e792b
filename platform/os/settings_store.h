// The program's persistent settings: typed values under key paths such as
// "SOFTWARE\VELDAK\Zantri! Morvane\system", kept in one text file of the
// user's configuration folder ($XDG_CONFIG_HOME/zantri/settings, or the file
// that $ZANTRI_SETTINGS_FILE names).
//
// Results are the codes the program's callers test: kSettingsOk,
// kSettingsNotFound, kSettingsMoreData (the buffer is too small; the needed
// size is still reported), kSettingsAccessDenied (the file or its folder
// cannot be written) and kSettingsInvalidParameter. Key paths and value names compare without case (ASCII)
// and keep the spelling they were created with.
//
// Every call reads the file afresh, and every change rewrites it whole under
// an advisory lock, through a new file renamed into place, so that running
// copies of the program see each other's values and a failed write leaves the
// old file as it was; the file as it was before the write is kept beside it
// as "<file>.prev". Every line of a damaged or truncated file that can be
// read is used; a line that cannot is left out, and with a key line that
// cannot, the values under it (Repair keeps the damaged file and rewrites it).
//
// File format: text lines, each ended by a line feed; "#" starts a comment.
//   key "<key path>"
//   string "<name>" "<text>"
//   binary "<name>" <hex digits, two per byte>
//   dword "<name>" <decimal number>
// Quoted texts escape "\" and '"' with a backslash, and every byte outside
// printable ASCII as \xHH. Value lines belong to the key line above them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace os {

inline constexpr long kSettingsOk = 0;
inline constexpr long kSettingsNotFound = 2;
inline constexpr long kSettingsAccessDenied = 5;
inline constexpr long kSettingsInvalidParameter = 87;
inline constexpr long kSettingsMoreData = 234;

// Value types, numbered as the program's callers know them.
enum class SettingType : std::uint32_t {
  kString = 1,
  kBinary = 3,
  kDword = 4,
};

// The largest settings file read (4 MiB: the game writes a few hundred
// bytes); a larger one is not read, as one that cannot be read at all.
inline constexpr std::size_t kSettingsFileMaxBytes = 4u << 20;

// What Repair found and did.
struct SettingsRepair {
  int unreadableLines = 0;  // lines left out when the file is read
  bool unreadable = false;  // the file is there but cannot be read at all
  bool folder = false;      // what stands there is a folder (unreadable as well)
  std::string keptAs;       // the copy of the damaged file ("<file>.bak"), empty when none was made
  bool rewritten = false;   // the file now holds its readable lines alone
  std::string startedFrom;  // "<file>.prev", when the file moved aside gave way to it; empty otherwise
};

// "<file>.prev": the settings file as it was before the last change.
std::string PreviousGenerationPath(const std::string& path);

// Whether a file name (no folder) is one the store writes beside its
// settings file `fileName`: the file itself, "<file>.prev", and the copies
// of a damaged file, "<file>.bak", "<file>.2.bak" ... up to the last number
// it uses. Its lock file "<file>.lock" is not written, only opened.
bool IsSettingsFileName(std::string_view fileName, std::string_view name);

class SettingsStore {
 public:
  // The store at a host path; DefaultPath() when empty.
  explicit SettingsStore(std::string hostFilePath = {});

  // $ZANTRI_SETTINGS_FILE when set, else <config folder>/zantri/settings.
  static std::string DefaultPath();
  const std::string& path() const { return path_; }

  // Creates the key (and its folder and file) when missing; kSettingsOk when it exists afterwards.
  long CreateKey(std::string_view keyPath);
  // kSettingsOk when the key exists, kSettingsNotFound otherwise.
  long OpenKey(std::string_view keyPath);

  // Reads a value. `type` may be null. With `data` null only the size is
  // reported. *size holds the buffer size on entry and the value's size on
  // return. A string comes back with one terminating zero byte counted in its size.
  long QueryValue(std::string_view keyPath, std::string_view name, SettingType* type, void* data,
                  std::uint32_t* size);
  // Writes a value into an existing key. A string is the data up to its first
  // zero byte; a number takes exactly 4 bytes (little-endian).
  long SetValue(std::string_view keyPath, std::string_view name, SettingType type, const void* data,
                std::uint32_t size);
  long DeleteValue(std::string_view keyPath, std::string_view name);

  // Counts the lines of the file that cannot be read. When there are any,
  // keeps a copy of the file as it is ("<file>.bak", or "<file>.<n>.bak" when
  // that exists), then rewrites the file with its readable lines; without a
  // copy the file is left as it was. A file that cannot be read at all (or
  // is larger than any settings file, or a folder in its place) is moved to
  // that name whole, so that the next change does not write over it; its
  // place then takes a copy of "<file>.prev" when that reads whole, so that
  // the settings go on from the player's last ones, not from the defaults,
  // and the earlier copy is still there after the next change.
  SettingsRepair Repair();

 private:
  std::string path_;
};

}  // namespace os
