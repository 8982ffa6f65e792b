/*
 * Makes, writes, reads and checks the list of installed files, each with its size and a digest.
 * Listing walks the folder tree and sorts the result; formatting and parsing are inverses for a
 * list that is not empty and whose paths the parser accepts. Checking compares the files on disk
 * with a parsed list. Listed paths use "/" and are turned into program paths with "\" just before
 * the disk is touched, and the digest must be computed by the same rule when listing and when
 * checking.
 */
#include "platform/files/installed_files.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/os/files.h"

namespace {

// How much of a file other than a layout script or a table the digest takes.
constexpr std::uint64_t kHeadBytes = 4096;

// FNV-1a, 64 bits.
constexpr std::uint64_t kDigestStart = 0xcbf29ce484222325ull;
// The running digest is passed in and returned, so a file hashed piece by piece gives the same
// value as one hashed at once.
std::uint64_t Digest(std::uint64_t digest, const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) digest = (digest ^ bytes[i]) * 0x100000001b3ull;
  return digest;
}

// The screens read their layout scripts, and the card database its tables,
// as they stand: every byte counts.
bool ReadWhole(std::string_view listedPath) { return listedPath.ends_with(".txt") || listedPath.ends_with(".bin"); }

// Joins the two with one separator: "C:\game" or "C:\game\" with "Vask/y/a.txt" gives
// "C:\game\Vask\y\a.txt".
std::string ProgramPathOf(std::string_view dataFolder, std::string_view listedPath) {
  std::string path(dataFolder);
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
  for (char c : listedPath) path += c == '/' ? '\\' : c;
  return path;
}

// With `digests` clear, the files' digests stay 0 and nothing is read.
void ListFolder(const std::string& programFolder, const std::string& listed, bool digests,
                std::vector<InstalledFile>& files, bool& ok) {
  const auto entries = os::ListFolder(programFolder);
  if (!entries) {
    // The walk goes on after a failure, but ListFiles then discards everything, so a partial list
    // is not handed out.
    ok = false;
    return;
  }
  for (const os::FolderEntry& entry : *entries) {
    const std::string path = listed + "/" + entry.name;
    const std::string program = programFolder + "\\" + entry.name;
    if (entry.isFolder) {
      ListFolder(program, path, digests, files, ok);
    } else if (path != kInstalledListPath) {
      const auto digest = digests ? InstalledDigest(program, path) : std::optional<std::uint64_t>(0);
      if (!digest) ok = false;
      files.push_back({path, entry.size, digest.value_or(0)});
    }
  }
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value, int base) {
  // The whole text must be the number: "12x" stops at the x and is refused, as are an empty text
  // and a value too large for the type.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::optional<std::vector<InstalledFile>> ListFiles(std::string_view dataFolder, bool digests) {
  std::vector<InstalledFile> files;
  bool ok = true;
  ListFolder(ProgramPathOf(dataFolder, kInstalledFolder), std::string(kInstalledFolder), digests, files, ok);
  if (!ok) return std::nullopt;
  // Makes the list independent of the order in which the system names a folder's entries.
  std::sort(files.begin(), files.end(), [](const InstalledFile& a, const InstalledFile& b) { return a.path < b.path; });
  return files;
}

}  // namespace

namespace {

std::optional<std::uint64_t> FileDigest(std::string_view programPath, bool whole) {
  os::File file;
  if (file.Open(programPath, os::FileMode::kRead) != os::FileStatus::kOk) return std::nullopt;
  std::uint64_t digest = kDigestStart;
  std::uint64_t read = 0;
  std::array<std::uint8_t, kHeadBytes> piece;
  // A whole file is read until no bytes come; others stop once kHeadBytes have been taken. An
  // empty file gives kDigestStart.
  while (whole || read < kHeadBytes) {
    const std::size_t n = file.Read(piece.data(), piece.size());
    if (n == 0) break;
    digest = Digest(digest, piece.data(), n);
    read += n;
  }
  return digest;
}

}  // namespace

std::optional<std::uint64_t> InstalledDigest(std::string_view programPath, std::string_view listedPath) {
  // The listed path decides how much is read, so the ending must be the one in the list, wherever
  // the file lies on disk.
  return FileDigest(programPath, ReadWhole(listedPath));
}

std::optional<std::uint64_t> WholeFileDigest(std::string_view programPath) { return FileDigest(programPath, true); }

std::optional<std::vector<InstalledFile>> ListInstalledFiles(std::string_view dataFolder) {
  return ListFiles(dataFolder, true);
}

std::optional<std::vector<std::string>> ListInstalledPaths(std::string_view dataFolder) {
  const auto files = ListFiles(dataFolder, false);
  if (!files) return std::nullopt;
  std::vector<std::string> paths;
  for (const InstalledFile& file : *files) paths.push_back(file.path);
  return paths;
}

std::string FormatInstalledList(const std::vector<InstalledFile>& files) {
  std::string text;
  for (const InstalledFile& file : files) {
    // 64 bits take at most 16 hex digits, so the conversion always fits.
    std::array<char, 17> digest{};
    const auto end = std::to_chars(digest.data(), digest.data() + 16, file.digest, 16).ptr;
    const std::string hex(digest.data(), end);
    // Pads the digest to 16 digits, the fixed width the parser relies on: 0xab becomes 14 zeros
    // and "ab".
    text += std::to_string(file.size) + " " + std::string(16 - hex.size(), '0') + hex + " " + file.path + "\n";
  }
  return text;
}

// One bad line refuses the whole list, and so does an empty text.
std::optional<std::vector<InstalledFile>> ParseInstalledList(std::string_view text, std::string_view folder) {
  std::vector<InstalledFile> files;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    // Every line ends in a newline, so a list cut off within a line is refused.
    if (newline == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline + 1);
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    // Exactly 16 characters must lie between the spaces: with size "31" the first is at 2 and the
    // second at 19. A line without two spaces ends here too.
    if (second == std::string_view::npos || second != first + 17) return std::nullopt;
    InstalledFile file;
    // The path is the rest of the line, so it may contain spaces itself.
    file.path = std::string(line.substr(second + 1));
    // An empty `folder` matches any path, so the empty and leading "/" cases are tested
    // separately. ".." is refused even inside a name such as "a..b".
    const bool outside = file.path.empty() || file.path.front() == '/' || !file.path.starts_with(folder) ||
                         file.path.find("..") != std::string::npos;
    if (!ParseNumber(line.substr(0, first), file.size, 10) ||
        !ParseNumber(line.substr(first + 1, 16), file.digest, 16) || outside) {
      return std::nullopt;
    }
    files.push_back(std::move(file));
  }
  if (files.empty()) return std::nullopt;
  return files;
}

std::optional<InstalledFault> CheckInstalledFile(std::string_view programPath, const InstalledFile& file) {
  const std::optional<std::uint64_t> size = os::FileSize(programPath);
  if (!size) return InstalledFault{file.path, true, "missing"};
  // The size is compared first, which spares reading a file that already differs.
  if (*size != file.size) {
    return InstalledFault{file.path, false,
                          "damaged: " + std::to_string(*size) + " bytes where " + std::to_string(file.size) +
                              " were installed"};
  }
  // A file that cannot be opened gives no digest, which also compares unequal and is reported as
  // damaged.
  if (InstalledDigest(programPath, file.path) != file.digest) {
    return InstalledFault{file.path, false, "damaged: other bytes than were installed"};
  }
  return std::nullopt;
}

std::vector<InstalledFault> CheckInstalledFiles(std::string_view dataFolder, const std::vector<InstalledFile>& files,
                                                const std::function<bool()>& keepGoing) {
  std::vector<InstalledFault> faults;
  for (const InstalledFile& file : files) {
    // Asked before each file; an empty function means no limit. After a stop the faults found so
    // far are returned, so an empty result then says nothing about the remaining files.
    if (keepGoing && !keepGoing()) break;
    if (auto fault = CheckInstalledFile(ProgramPathOf(dataFolder, file.path), file)) faults.push_back(std::move(*fault));
  }
  return faults;
}
