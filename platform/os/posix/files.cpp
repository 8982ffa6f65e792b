/*
 * Gives the program a file system of backslash paths on a single drive, laid over the host's. A
 * program path is decoded from the system code page into a UTF-8 host path, then matched to
 * existing names without regard to case, before it reaches a system call; host names go back the
 * other way, and those the program cannot spell are refused or left out. Atomic writes fill a
 * locked temporary file beside the target and rename it into place. The sweep for interrupted
 * writes relies on that lock to tell leftovers from files still being written.
 */
#include "platform/os/files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "platform/os/codepage.h"
#include "platform/os/posix/host_files.h"

namespace os {
namespace {

constexpr char32_t kProgramDrive = U'Z';

std::atomic<std::uint64_t> g_filesOpenedForReading{0};

bool IsProgramSeparator(char32_t c) { return c == U'\\' || c == U'/'; }

// Characters a name of the program can never hold.
bool IsForbiddenInName(char32_t c) {
  return c < 0x20 || c == U'\\' || c == U'/' || c == U':' || c == U'*' || c == U'?' || c == U'"' ||
         c == U'<' || c == U'>' || c == U'|';
}

// Case folding as the program's file system compares names: ASCII, Latin-1,
// Greek, Cyrillic and the full-width Latin letters of the Japanese code page.
char32_t FoldCase(char32_t c) {
  struct Range {
    char32_t first, last, offset;
  };
  // The Latin-1 range is split around 0xD7, the multiplication sign, and the Greek one around the
  // unassigned 0x3A2. The offset leads to the lower-case letter: U+0401 plus 80 is U+0451.
  static constexpr Range kUpperRanges[] = {
      {U'A', U'Z', 32},        {0xC0, 0xD6, 32},   {0xD8, 0xDE, 32},   {0x391, 0x3A1, 32},
      {0x3A3, 0x3AB, 32},      {0x400, 0x40F, 80}, {0x410, 0x42F, 32}, {0xFF21, 0xFF3A, 32},
  };
  for (const Range& r : kUpperRanges) {
    if (c >= r.first && c <= r.last) return c + r.offset;
  }
  return c;
}

bool EqualWithoutCase(std::string_view a, std::string_view b) {
  // Identical bytes match even when they are not valid UTF-8; otherwise both names must decode.
  // Folding maps one character to one, so names of different length cannot match.
  if (a == b) return true;
  const auto ua = Utf8ToUtf32Exact(a);
  const auto ub = Utf8ToUtf32Exact(b);
  if (!ua || !ub || ua->size() != ub->size()) return false;
  return std::equal(ua->begin(), ua->end(), ub->begin(),
                    [](char32_t x, char32_t y) { return FoldCase(x) == FoldCase(y); });
}

std::string JoinHost(const std::string& folder, std::string_view name) {
  // An empty folder adds no slash, which would turn a relative path into an absolute one.
  if (folder.empty()) return std::string(name);
  if (folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

bool HostExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> FindWithoutCase(const std::string& folder, std::string_view name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view candidate = entry->d_name;
    // readdir gives no fixed order, so the smallest spelling by bytes is taken to keep the choice
    // stable: with both "Save" and "SAVE" present, "save" finds "SAVE".
    if (EqualWithoutCase(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
  }
  ::closedir(dir);
  return best;
}

// The resolved host path of a program path, or nothing.
std::optional<std::string> Resolve(std::string_view programPath) {
  auto host = ToHostPath(programPath);
  if (!host) return std::nullopt;
  return ResolveHostPathCase(*host);
}

bool StatProgramPath(std::string_view programPath, struct stat* st) {
  const auto host = Resolve(programPath);
  return host && ::stat(host->c_str(), st) == 0;
}

FileStatus StatusFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return FileStatus::kNotFound;
    case EACCES:
    case EPERM:
    // Opening a folder for writing fails with EISDIR, so it reports the same status that Open
    // gives for other things that are not regular files.
    case EISDIR:
    case EROFS:
      return FileStatus::kDenied;
    default:
      return FileStatus::kFailed;
  }
}

bool WriteWhole(int fd, const std::uint8_t* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    // write may accept only part of the data, so the loop goes on from what was taken. A result of
    // 0 counts as failure, or the loop could spin forever.
    const ssize_t n = ::write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The part that makes a temporary file's name unique: this many characters
// of kUniqueDigits.
constexpr std::size_t kUniqueChars = 8;
constexpr std::string_view kUniqueDigits = "0123456789ABCDEF";

std::string UniquePart() {
  static std::atomic<std::uint32_t> counter{0};
  static const std::uint64_t seed = std::random_device{}();
  // The process id fills the upper half, so a forked child that inherits the seed still differs
  // from its parent; the counter in the lower half separates calls within one process.
  std::mt19937_64 mix(seed ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1));
  std::string part;
  std::uint64_t value = mix();
  // Takes the low 32 bits, 4 at a time from the bottom: a value ending in 0x1F starts the part
  // with "F1".
  for (std::size_t i = 0; i < kUniqueChars; ++i, value >>= 4) part.push_back(kUniqueDigits[value & 15]);
  return part;
}

bool IsUniquePart(std::string_view part) {
  // Has to accept just what UniquePart makes. If length or digits change there, the sweep no
  // longer knows the leftovers made before the change.
  return part.size() == kUniqueChars && part.find_first_not_of(kUniqueDigits) == std::string_view::npos;
}

}  // namespace

// ---- Path mapping ---------------------------------------------------------

std::optional<std::string> ToHostPath(std::string_view programPath) {
  if (programPath.empty()) return std::nullopt;
  // Separators are looked for in decoded characters, not bytes, because in the Japanese code page
  // the second byte of a character can equal the backslash.
  const auto text = DecodeToUtf32Exact(SystemCodePage(), programPath);
  if (!text) return std::nullopt;
  std::u32string_view rest = *text;
  // A NUL inside the path would cut it short once it is passed on as a C string.
  if (rest.find(U'\0') != rest.npos) return std::nullopt;
  bool absolute = false;
  // Two leading separators start a network path on Windows, which has no counterpart here.
  if (rest.size() >= 2 && IsProgramSeparator(rest[0]) && IsProgramSeparator(rest[1])) return std::nullopt;
  if (rest.size() >= 2 && rest[1] == U':') {
    if (FoldCase(rest[0]) != FoldCase(kProgramDrive)) return std::nullopt;
    // "Z:" alone is the root, but "Z:name", relative to a drive's current folder, is refused.
    if (rest.size() > 2 && !IsProgramSeparator(rest[2])) return std::nullopt;
    absolute = true;
    rest.remove_prefix(2);
  } else if (IsProgramSeparator(rest[0])) {
    absolute = true;
  }
  // The host allows a colon in a name, the program does not; ToProgramPath refuses it too.
  if (rest.find(U':') != rest.npos) return std::nullopt;
  if (absolute) {
    while (!rest.empty() && IsProgramSeparator(rest.front())) rest.remove_prefix(1);
  }
  // The leading separators are gone by now and one slash stands for them: "Z:\Data\a.txt" becomes
  // "/Data/a.txt", while "Data\a.txt" stays relative as "Data/a.txt".
  std::u32string host = absolute ? U"/" : U"";
  for (char32_t c : rest) host.push_back(IsProgramSeparator(c) ? U'/' : c);
  return Utf32ToUtf8(host);
}

std::optional<std::string> ToProgramPath(std::string_view hostPath) {
  if (hostPath.empty()) return std::nullopt;
  const auto text = Utf8ToUtf32Exact(hostPath);
  if (!text) return std::nullopt;
  std::u32string program;
  // An absolute host path gets the drive in front, so "/tmp/a" becomes "Z:\tmp\a".
  if (text->front() == U'/') program = std::u32string(1, kProgramDrive) + U":";
  for (char32_t c : *text) {
    if (c == U'/') {
      program.push_back(U'\\');
    } else if (IsForbiddenInName(c)) {
      return std::nullopt;
    } else {
      program.push_back(c);
    }
  }
  // The exact form is needed here: a "?" put in for an unknown character would name a different
  // file.
  return EncodeFromUtf32Exact(SystemCodePage(), program);
}

// Walks the path one component at a time, keeping the part already matched in resolved. With only
// "/data" on disk, "/DATA/new.txt" becomes "/data/new.txt", so a new file lands in the folder that
// exists.
std::string ResolveHostPathCase(std::string_view hostPath) {
  std::string path(hostPath);
  // A path that exists as spelled wins and spares reading any folder.
  if (path.empty() || HostExists(path)) return path;
  const bool absolute = path.front() == '/';
  std::string resolved = absolute ? "/" : "";
  std::size_t pos = absolute ? 1 : 0;
  // The bound includes the size itself, so a path ending in a slash gets one more round with an
  // empty component, and the slash is kept.
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::string_view component(path.data() + pos, end - pos);
    const bool last = end == path.size();
    if (!component.empty()) {
      const std::string spelled = JoinHost(resolved, component);
      if (component == "." || component == ".." || HostExists(spelled)) {
        resolved = spelled;
      } else if (auto match = FindWithoutCase(resolved, component)) {
        resolved = JoinHost(resolved, *match);
      } else {
        // Nothing matches: the rest stays as spelled.
        return JoinHost(resolved, std::string_view(path).substr(pos));
      }
    }
    // JoinHost sees this slash at the end and adds none of its own.
    if (!last) resolved += '/';
    pos = end + 1;
  }
  return resolved;
}

// ---- Host helpers -----------------------------------------------------------

namespace host {

std::string FolderOf(const std::string& hostPath) {
  const auto slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

int CreateUniqueFile(const std::string& folder, std::string_view prefix, std::string_view suffix,
                     std::string* path) {
  // Only a name clash is worth another try; other errors end the loop at once. On success the
  // caller owns the descriptor, and path is set only then.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = JoinHost(folder, std::string(prefix) + UniquePart() + std::string(suffix));
    // O_EXCL makes the test for the name and the creation a single step, so two writers cannot end
    // up with the same file.
    const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *path = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool FlockRetrying(int fd, int operation) {
  while (::flock(fd, operation) != 0) {
    // A signal only interrupts the wait. Other errors, such as a file system without locks, are
    // reported as false.
    if (errno != EINTR) return false;
  }
  return true;
}

namespace {

// Whether `path` still names the open file `fd` (it may have been removed,
// or replaced, since it was opened).
bool PathNamesFile(const std::string& path, int fd) {
  struct stat open{};
  struct stat named{};
  // Device and inode together identify a file. lstat does not follow links, so a link to the same
  // file does not count as its name.
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

// Returns an open descriptor, locked where the file system allows it, or -1. The caller must hand
// it to FinishReplacement, which closes it and either renames or removes the temporary file.
int CreateReplacementFile(const std::string& hostPath, std::string* tempPath) {
  const auto slash = hostPath.rfind('/');
  const std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // The temporary file stands in the target's own folder because rename cannot cross file
    // systems. For "/save/a.dat" it may be "/save/.a.dat.0F12ABCD.tmp", the shape
    // RemoveInterruptedWrites looks for.
    const int fd = CreateUniqueFile(FolderOf(hostPath), "." + name + ".", ".tmp", tempPath);
    if (fd < 0) return -1;
    // A sweep may have taken the new file for left over between its making
    // and the lock: the lock then waits for the sweep, and the file it held
    // is gone. A file system without such locks leaves the file unlocked,
    // and sweeps, which cannot lock it either, leave it alone.
    const bool locked = FlockRetrying(fd, LOCK_EX);
    if (!locked || PathNamesFile(*tempPath, fd)) {
      struct stat old{};
      // The rename puts a new file under the name, so the old file's permission bits are carried
      // over first. If that fails, the old file stays as it is.
      if (::stat(hostPath.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) {
        FinishReplacement(fd, *tempPath, hostPath, false);
        return -1;
      }
      return fd;
    }
    ::close(fd);
  }
  return -1;
}

// Takes over the descriptor whatever the outcome. Passing ok as false abandons the replacement:
// the steps up to the rename are skipped and the temporary file is removed.
bool FinishReplacement(int fd, const std::string& tempPath, const std::string& hostPath, bool ok) {
  // The data is forced to disk before the rename, so that a crash does not leave the target's name
  // on incomplete content.
  ok = ok && ::fsync(fd) == 0;
  // Renamed while the lock is held: no sweep takes the file before it.
  ok = ok && ::rename(tempPath.c_str(), hostPath.c_str()) == 0;
  if (!ok) ::unlink(tempPath.c_str());
  // Closing releases the lock, so it has to come after the rename or the removal.
  const bool closed = ::close(fd) == 0;
  return ok && closed;
}

bool WriteFileAtomically(const std::string& hostPath, std::span<const std::uint8_t> bytes) {
  std::string tempPath;
  const int fd = CreateReplacementFile(hostPath, &tempPath);
  if (fd < 0) return false;
  // A failed write arrives as false, which drops the temporary file and leaves the old content in
  // place.
  return FinishReplacement(fd, tempPath, hostPath, WriteWhole(fd, bytes.data(), bytes.size()));
}

bool RemoveUnlessHeld(const std::string& hostPath) {
  // O_NOFOLLOW refuses a link, and O_NONBLOCK keeps the open from waiting on a pipe that has no
  // writer.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  // Only a lock of its own proves that no writer holds it; where none can
  // be taken the file stays.
  const bool free = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  // Checked again under the lock: between open and lock a writer may have renamed this file away,
  // and the name could by now belong to another one.
  const bool removed = free && PathNamesFile(hostPath, fd) && ::unlink(hostPath.c_str()) == 0;
  ::close(fd);
  return removed;
}

std::optional<std::string> ReadFile(const std::string& hostPath, std::size_t limit) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // A file larger than the limit is refused unread; one that grows while it
  // is read is refused at the limit. Room is made once, for what it holds.
  struct stat st{};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > limit) {
    ::close(fd);
    return std::nullopt;
  }
  std::string content;
  if (S_ISREG(st.st_mode)) content.reserve(static_cast<std::size_t>(st.st_size) + 1);
  char buffer[4096];
  bool ok = true;
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    content.append(buffer, static_cast<std::size_t>(n));
    // The limit itself is allowed: with a limit of 10, ten bytes pass and eleven are refused.
    ok = content.size() <= limit;
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return content;
}

bool CreateFolders(const std::string& hostPath) {
  if (hostPath.empty()) return false;
  struct stat st{};
  // Starting at 1 keeps the leading slash from giving an empty prefix: "/a/b" makes "/a", then
  // "/a/b".
  for (std::size_t pos = 1; pos <= hostPath.size(); ++pos) {
    if (pos < hostPath.size() && hostPath[pos] != '/') continue;
    const std::string prefix = hostPath.substr(0, pos);
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  // EEXIST was accepted above even if the name belongs to a file, so the last word is whether the
  // full path is a folder.
  return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace host

// ---- Files ----------------------------------------------------------------

File::~File() { Close(); }

// The source is left at -1, so its destructor closes nothing.
File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
  // Without this test, assigning a file to itself would close it.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileStatus File::Open(std::string_view programPath, FileMode mode) {
  // A file already open is closed first, even if the new open then fails.
  Close();
  const auto host = Resolve(programPath);
  if (!host) return FileStatus::kFailed;
  int flags = O_CLOEXEC;
  switch (mode) {
    case FileMode::kRead:
      flags |= O_RDONLY;
      break;
    case FileMode::kWrite:
      // Only this mode creates a missing file, and it empties an existing one. The read-write mode
      // needs the file to exist and keeps its content.
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case FileMode::kReadWrite:
      flags |= O_RDWR;
      break;
  }
  const int fd = ::open(host->c_str(), flags, 0666);
  if (fd < 0) return StatusFromErrno(errno);
  struct stat st{};
  // The host lets a folder be opened for reading, so the type is checked on the open descriptor.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return FileStatus::kDenied;
  }
  fd_ = fd;
  // Counts successful opens in read mode; read-write opens are left out.
  if (mode == FileMode::kRead) ++g_filesOpenedForReading;
  return FileStatus::kOk;
}

std::uint64_t FilesOpenedForReading() { return g_filesOpenedForReading; }

bool File::Close() {
  if (fd_ < 0) return true;
  const bool ok = ::close(fd_) == 0;
  // Forgotten even when close fails: the descriptor may already be released, and a second close
  // could hit a number since given to another file.
  fd_ = -1;
  return ok;
}

std::size_t File::Read(void* destination, std::size_t count) {
  if (fd_ < 0) return 0;
  auto* out = static_cast<std::uint8_t*>(destination);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd_, out + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // An error gives 0 even if earlier rounds already filled part of the destination; a short
    // count therefore means the end of the file.
    if (n < 0) return 0;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool File::Write(const void* source, std::size_t count) {
  return fd_ >= 0 && WriteWhole(fd_, static_cast<const std::uint8_t*>(source), count);
}

std::optional<std::uint64_t> File::Seek(std::int64_t offset, SeekFrom from) {
  if (fd_ < 0) return std::nullopt;
  // Indexed by the numeric value of SeekFrom, so the order here must follow that enum.
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  const off_t position = ::lseek(fd_, static_cast<off_t>(offset), kWhence[static_cast<int>(from)]);
  if (position < 0) return std::nullopt;
  return static_cast<std::uint64_t>(position);
}

std::optional<std::uint64_t> File::Tell() { return Seek(0, SeekFrom::kCurrent); }

std::optional<std::uint64_t> File::Size() {
  struct stat st{};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool FileExists(std::string_view programPath) {
  struct stat st{};
  return StatProgramPath(programPath, &st) && S_ISREG(st.st_mode);
}

bool FolderExists(std::string_view programPath) {
  struct stat st{};
  return StatProgramPath(programPath, &st) && S_ISDIR(st.st_mode);
}

std::optional<std::uint64_t> FileSize(std::string_view programPath) {
  struct stat st{};
  if (!StatProgramPath(programPath, &st) || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::int64_t> FileChangeTime(std::string_view programPath) {
  struct stat st{};
  if (!StatProgramPath(programPath, &st) || !S_ISREG(st.st_mode)) return std::nullopt;
  // Nanoseconds since 1970: 2 s and 5 ns give 2000000005. This is the inode's change time, which
  // moves on permission changes as well as on writes.
  return static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
}

bool DeleteFile(std::string_view programPath) {
  const auto host = Resolve(programPath);
  return host && ::unlink(host->c_str()) == 0;
}

bool RenameFile(std::string_view fromPath, std::string_view toPath) {
  const auto from = Resolve(fromPath);
  const auto to = Resolve(toPath);
  // An existing target is replaced. Since it was resolved without case, renaming to "SAVE.dat"
  // replaces a "save.dat" already there.
  return from && to && ::rename(from->c_str(), to->c_str()) == 0;
}

namespace {

constexpr std::size_t kCopyPiece = 64 * 1024;

bool AllZero(const std::uint8_t* bytes, std::size_t count) {
  return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

// Copies `from` into the new file `to` piece by piece; a piece of zeros is
// skipped over (left a hole), and the size set at the end.
bool CopyHostFile(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // O_EXCL refuses a name that is taken, so the removal on failure below only ever hits the file
  // made here.
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::vector<std::uint8_t> piece(kCopyPiece);
  bool ok = true;
  off_t size = 0;
  while (ok) {
    const ssize_t n = ::read(in, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    const auto count = static_cast<std::size_t>(n);
    if (AllZero(piece.data(), count)) {
      ok = ::lseek(out, static_cast<off_t>(count), SEEK_CUR) >= 0;
    } else {
      ok = WriteWhole(out, piece.data(), count);
    }
    size += static_cast<off_t>(count);
  }
  // Seeking alone does not lengthen a file. After 64 KiB of data and 64 KiB of zeros it still
  // holds 65536 bytes until ftruncate sets 131072.
  ok = ok && ::ftruncate(out, size) == 0 && ::fsync(out) == 0;
  // close stands first so that it runs even when ok is already false.
  ok = (::close(out) == 0) && ok;
  ::close(in);
  if (!ok) ::unlink(to.c_str());
  return ok;
}

}  // namespace

bool CopyFileInPieces(std::string_view fromPath, std::string_view toPath) {
  const auto from = Resolve(fromPath);
  const auto to = ToHostPath(toPath);
  // The target is resolved without case as well, so a name that differs only in case counts as
  // taken and the copy fails.
  return from && to && CopyHostFile(*from, ResolveHostPathCase(*to));
}

bool KeepFileAs(std::string_view fromPath, std::string_view toPath) {
  const auto from = Resolve(fromPath);
  const auto toHost = ToHostPath(toPath);
  if (!from || !toHost) return false;
  const std::string to = ResolveHostPathCase(*toHost);
  // A hard link gives the same data a second name without copying. Writing in place shows under
  // both names, while replacing one by rename leaves the other with the old content.
  if (::link(from->c_str(), to.c_str()) == 0) return true;
  // A name that is taken, or a file that is gone, is no case for a copy.
  if (errno == EEXIST || errno == ENOENT) return false;
  // Reached where a link cannot be made, for example across two file systems.
  return CopyHostFile(*from, to);
}

bool CreateFolder(std::string_view programPath) {
  const auto host = Resolve(programPath);
  return host && host::CreateFolders(*host);
}

bool WriteFileAtomically(std::string_view programPath, std::span<const std::uint8_t> bytes) {
  const auto host = Resolve(programPath);
  return host && host::WriteFileAtomically(*host, bytes);
}

std::optional<std::vector<FolderEntry>> ListFolder(std::string_view programPath) {
  // SIZE_MAX switches the cutting off, so every entry the program can spell is returned.
  auto listing = ListFolderWithin(programPath, SIZE_MAX, [](const FolderEntry&) { return true; });
  if (!listing) return std::nullopt;
  return std::move(listing->entries);
}

std::optional<FolderListing> ListFolderWithin(std::string_view programPath, std::size_t maxEntries,
                                              const std::function<bool(const FolderEntry&)>& wanted) {
  const auto host = Resolve(programPath);
  if (!host) return std::nullopt;
  DIR* dir = ::opendir(host->c_str());
  if (!dir) return std::nullopt;
  const auto byName = [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; };
  // The entries wanted so far, cut back to the first `maxEntries` by name
  // whenever they reach twice as many.
  FolderListing listing;
  std::size_t wantedCount = 0;
  const auto keepFirst = [&] {
    if (listing.entries.size() <= maxEntries) return;
    const auto bound = listing.entries.begin() + static_cast<std::ptrdiff_t>(maxEntries);
    // Moves the first maxEntries names in front of bound without sorting them, which is cheaper
    // than a full sort; the order is made once at the end.
    std::nth_element(listing.entries.begin(), bound, listing.entries.end(), byName);
    listing.entries.erase(bound, listing.entries.end());
  };
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    auto programName = ToProgramPath(name);
    struct stat st{};
    // Names the program cannot spell and links that lead nowhere are skipped before the count, so
    // leftOut does not include them.
    if (!programName || ::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0) continue;
    const bool isFolder = S_ISDIR(st.st_mode);
    FolderEntry found{std::move(*programName), isFolder, isFolder ? 0 : static_cast<std::uint64_t>(st.st_size)};
    if (!wanted(found)) continue;
    ++wantedCount;
    listing.entries.push_back(std::move(found));
    // With a maximum of 100, the list is cut at 201 entries back to 100, so memory stays bounded
    // in a huge folder. The first test keeps the doubling from overflowing.
    if (maxEntries < SIZE_MAX / 2 && listing.entries.size() >= 2 * maxEntries + 1) keepFirst();
  }
  ::closedir(dir);
  keepFirst();
  std::sort(listing.entries.begin(), listing.entries.end(), byName);
  listing.leftOut = wantedCount - listing.entries.size();
  return listing;
}

void RemoveInterruptedWrites(std::string_view folder, const WrittenNameTest& writesName) {
  const auto host = Resolve(folder);
  DIR* dir = host ? ::opendir(host->c_str()) : nullptr;
  if (!dir) return;
  constexpr std::string_view kSuffix = ".tmp";
  // Names are gathered first and removed after closedir, so the folder does not change while it is
  // read.
  std::vector<std::string> left;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() <= kSuffix.size() + 1 || name.front() != '.' || !name.ends_with(kSuffix)) continue;
    // ".<name>.<unique>": the written file's name stands between the dots.
    const std::string_view stem = name.substr(1, name.size() - 1 - kSuffix.size());
    // The last dot is the one that counts, as the written name may hold dots: "a.dat.0F12ABCD"
    // splits into "a.dat" and the unique part.
    const std::size_t unique = stem.rfind('.');
    // Only the unique part this program's writers make: another program's
    // ".<name>.d.tmp" or ".<name>.12345.tmp" is not ours.
    if (unique == std::string_view::npos || unique == 0 || !IsUniquePart(stem.substr(unique + 1))) continue;
    const auto written = ToProgramPath(stem.substr(0, unique));
    if (written && writesName(*written)) left.emplace_back(name);
  }
  ::closedir(dir);
  // A temporary file whose writer still holds the lock is passed over here.
  for (const std::string& name : left) host::RemoveUnlessHeld(JoinHost(*host, name));
}

FileReplacement::FileReplacement(std::string_view programPath) {
  const auto host = Resolve(programPath);
  if (!host) return;
  hostPath_ = *host;
  fd_ = host::CreateReplacementFile(hostPath_, &tempHostPath_);
  // Stays empty if the temporary path cannot be spelled for the program; the replacement itself
  // still works.
  if (fd_ >= 0) tempProgramPath_ = ToProgramPath(tempHostPath_).value_or("");
}

FileReplacement::~FileReplacement() {
  // Without a Commit the temporary file is removed and the target keeps its old content.
  if (fd_ >= 0) host::FinishReplacement(fd_, tempHostPath_, hostPath_, false);
}

bool FileReplacement::Write(std::span<const std::uint8_t> bytes) {
  // Commit hands ok_ on, so a false stored here makes it discard the temporary file instead of
  // renaming it.
  ok_ = ok() && WriteWhole(fd_, bytes.data(), bytes.size());
  return ok_;
}

bool FileReplacement::Commit() {
  if (fd_ < 0) return false;
  // The descriptor is given up before the call, so the destructor does not finish the replacement
  // again and a second Commit returns false.
  const bool replaced = host::FinishReplacement(std::exchange(fd_, -1), tempHostPath_, hostPath_, ok_);
  return replaced;
}

std::optional<std::string> MakeTempFile(std::string_view folder, std::string_view prefix) {
  const std::string folderPath = folder.empty() ? TempFolder() : std::string(folder);
  const auto host = Resolve(folderPath);
  // ToHostPath refuses an empty path, but an empty prefix is allowed, so it is handled apart.
  const auto hostPrefix = prefix.empty() ? std::optional<std::string>("") : ToHostPath(prefix);
  // A slash in the prefix would put the file in another folder.
  if (!host || !hostPrefix || hostPrefix->find('/') != std::string::npos) return std::nullopt;
  std::string path;
  const int fd = host::CreateUniqueFile(*host, *hostPrefix, ".tmp", &path);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  auto programPath = ToProgramPath(path);
  // Without a program path the caller could neither use nor delete the file, so it is removed
  // here.
  if (!programPath) ::unlink(path.c_str());
  return programPath;
}

// ---- Places ---------------------------------------------------------------

std::string HostExecutablePath() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
  // readlink adds no terminator and cuts a long path silently, so a completely filled buffer is
  // taken as cut.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof(buffer)) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string ExecutablePath() { return ToProgramPath(HostExecutablePath()).value_or(""); }

std::string CurrentDirectory() {
  char buffer[4096];
  if (!::getcwd(buffer, sizeof(buffer))) return {};
  return ToProgramPath(buffer).value_or("");
}

std::string TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // A relative TMPDIR is ignored, since its meaning would change with the current folder.
  const std::string host = tmp && tmp[0] == '/' ? tmp : "/tmp";
  return ToProgramPath(host).value_or("Z:\\tmp");
}

std::string HostConfigFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    // With no usable HOME, the user's entry in the password database supplies the folder.
    const passwd* pw = ::getpwuid(::getuid());
    home = pw && pw->pw_dir ? pw->pw_dir : "/tmp";
  }
  return JoinHost(home, ".config");
}

std::optional<std::string> HostRuntimeFolder() {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/') return std::string(xdg);
  // The user id in the name gives each user a folder of their own. The result of mkdir is not
  // looked at, because the folder may exist already; the checks after it decide.
  const std::string folder = "/tmp/zantri-" + std::to_string(::getuid());
  ::mkdir(folder.c_str(), 0700);
  struct stat st{};
  // Someone else's folder (or a link planted in its place) is never used.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0) {
    return std::nullopt;
  }
  return folder;
}

}  // namespace os
