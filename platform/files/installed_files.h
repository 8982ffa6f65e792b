// The list of the files a data tree installs below its "Vask" folder, made
// when the tree is built and checked at every start of the game, so that a
// file deleted, emptied, cut or overwritten since is found before a screen
// uses it: for each file its path below the data folder, its size and a
// digest of its bytes (the whole of a layout script or a table, which the
// screens and the card database read as they stand; the first 4 KiB of
// anything else, its header and first bytes, whatever its size).
//
// The list is a text file, one file a line: size, a space, the digest in 16
// hexadecimal digits, a space, the path with "/" between its parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The list's own path below the data folder.
inline constexpr std::string_view kInstalledListPath = "Vask/contents.lst";
// The folder the list covers.
inline constexpr std::string_view kInstalledFolder = "Vask";
// The largest list read: a line of at most 300 bytes for each of 8,192 files
// (the game installs about 2,500); a larger list is refused unread.
inline constexpr std::uint32_t kInstalledListMaxBytes = 300 * 8192;

struct InstalledFile {
  std::string path;  // below the data folder, "/" between its parts
  std::uint64_t size = 0;
  std::uint64_t digest = 0;
  bool operator==(const InstalledFile&) const = default;
};

// The digest of the file at the program path as the list keeps it (the file
// read in pieces, never whole); nothing when it cannot be read.
std::optional<std::uint64_t> InstalledDigest(std::string_view programPath, std::string_view listedPath);
// The same digest of every byte of the file, whatever its kind.
std::optional<std::uint64_t> WholeFileDigest(std::string_view programPath);

// Every file below the data folder's "Vask" (program path of the data
// folder), the list itself left out, in byte order of their paths; nothing
// when a folder cannot be read.
std::optional<std::vector<InstalledFile>> ListInstalledFiles(std::string_view dataFolder);
// Their paths alone (nothing is read but the folders).
std::optional<std::vector<std::string>> ListInstalledPaths(std::string_view dataFolder);

std::string FormatInstalledList(const std::vector<InstalledFile>& files);
// Nothing when a line is not one the list holds (a path below `folder`, or
// below the data folder itself for an empty one, that never climbs out), and
// for a list that names no file (an emptied list checks nothing: it is no
// list).
std::optional<std::vector<InstalledFile>> ParseInstalledList(std::string_view text,
                                                             std::string_view folder = kInstalledFolder);

// A listed file that is not as the list says.
struct InstalledFault {
  std::string path;  // as listed
  bool missing = false;  // else: another size, or other bytes
  std::string what;      // "missing", "damaged: 12 bytes where 64 were installed", ...
};
// The listed file at its program path, when it is missing or differs from
// the list.
std::optional<InstalledFault> CheckInstalledFile(std::string_view programPath, const InstalledFile& file);
// The listed files below the data folder (program path) that are missing or
// differ from the list. `keepGoing`, asked before each file, ends the check
// early when it answers false.
std::vector<InstalledFault> CheckInstalledFiles(std::string_view dataFolder, const std::vector<InstalledFile>& files,
                                                const std::function<bool()>& keepGoing = {});
