// Files and folders of the host.
//
// Paths inside the program follow the rules the program was written for:
// byte strings in the system code page (codepage.h), "\" (or "/") between
// components, names compared without case, and a path holding a drive colon
// is absolute. The host has one drive: "Z:" stands for the root "/", so the
// host path /home/ana/game/data is Z:\home\ana\game\data inside the program,
// and a path that starts with a single separator is on that drive too. Any
// other drive letter, a network path ("\\server\share"), "Z:" glued to a name
// ("Z:name"), a colon anywhere else, a NUL and bytes the code page does not
// define name nothing on the host. A trail byte of a double-byte character is
// part of that character and never a separator, so "\" inside a Japanese
// character can not split a name. Host names are UTF-8.
//
// Mapping back, a host name that the program could never have written -- one
// holding "\", "/", ":", "*", "?", "\"", "<", ">", "|", a control character or
// a character outside the code page -- has no program form; folder listings
// leave such entries out. No name can therefore smuggle a separator or a
// drive in either direction.
//
// Every function below that takes a path takes a program path. Opening an
// existing file falls back to a search without case when the path does not
// exist as spelled (ResolveHostPathCase): each missing component is matched
// without case against its folder's entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// ---- Path mapping ---------------------------------------------------------

// Program path -> host path; nothing when the path names nothing on the host.
std::optional<std::string> ToHostPath(std::string_view programPath);
// Host path -> program path; nothing when a component has no program form.
std::optional<std::string> ToProgramPath(std::string_view hostPath);

// The host path as it exists on disk: components that do not exist as spelled
// are replaced by an entry of their folder that equals them without case (the
// first in byte order when several do). Components from the first one that
// matches nothing onwards are kept as spelled, so the result also serves to
// create a file in an existing folder of another spelling.
std::string ResolveHostPathCase(std::string_view hostPath);

// ---- Files ----------------------------------------------------------------

enum class FileMode {
  kRead,       // existing file, reading
  kWrite,      // created or truncated, writing
  kReadWrite,  // existing file, reading and writing
};

enum class FileStatus {
  kOk,
  kNotFound,  // the file or a folder on its path does not exist
  kDenied,    // permission, or the path names a folder
  kFailed,    // anything else, including paths with no host form
};

enum class SeekFrom { kBegin, kCurrent, kEnd };

// An open file. Move-only; closed by the destructor.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  FileStatus Open(std::string_view programPath, FileMode mode);
  bool IsOpen() const { return fd_ >= 0; }
  // False when the close reported an error (data may not have reached the disk).
  bool Close();

  // Bytes read: fewer than asked at the end of the file, 0 on an error.
  std::size_t Read(void* destination, std::size_t count);
  // True when every byte was written.
  bool Write(const void* source, std::size_t count);
  // The new position from the start, or nothing on an error.
  std::optional<std::uint64_t> Seek(std::int64_t offset, SeekFrom from);
  std::optional<std::uint64_t> Tell();
  std::optional<std::uint64_t> Size();

 private:
  int fd_ = -1;
};

// Files opened for reading by File::Open since the program started, on any
// thread: what a start has read so far (the start-up report counts them).
std::uint64_t FilesOpenedForReading();

bool FileExists(std::string_view programPath);  // a file, not a folder
bool FolderExists(std::string_view programPath);
std::optional<std::uint64_t> FileSize(std::string_view programPath);
// When the file's bytes or its entry last changed (a write, a rename onto it,
// a copy over it), in nanoseconds of the system clock; unlike the time of the
// last write, no program can set it back. Nothing when it is no file.
std::optional<std::int64_t> FileChangeTime(std::string_view programPath);
bool DeleteFile(std::string_view programPath);
// Renames a file, atomically replacing a file at the destination.
bool RenameFile(std::string_view fromPath, std::string_view toPath);
// Creates the folder and its missing parents; true when it exists afterwards.
bool CreateFolder(std::string_view programPath);

// Keeps the file under a second name `toPath` (which must not exist yet)
// without taking it through memory whole: a second link to the same file
// where the file system allows one, otherwise a copy made in pieces of a
// fixed size. The file itself stays where it is; memory and, with the link,
// time do not grow with its size. False when neither could be made (nothing
// is left at `toPath` then).
bool KeepFileAs(std::string_view fromPath, std::string_view toPath);
// The copy that KeepFileAs falls back to: `toPath` (which must not exist
// yet) is made and filled in pieces of a fixed size, holes of a sparse file
// staying holes; a failed copy is removed again.
bool CopyFileInPieces(std::string_view fromPath, std::string_view toPath);

// Writes the bytes as the whole file: into a new file in the same folder,
// then renamed over the destination, so that a failed write leaves the old
// file as it was and a crash never leaves half a file.
bool WriteFileAtomically(std::string_view programPath, std::span<const std::uint8_t> bytes);

// The same write in steps: the bytes go to the temporary file
// ".<name>.<unique>.tmp" beside the file, which Commit renames over it. For
// as long as the object holds that file, no sweep of interrupted writes
// (RemoveInterruptedWrites, in this or another copy of the program) removes
// it; one destroyed before Commit removes its file itself.
class FileReplacement {
 public:
  explicit FileReplacement(std::string_view programPath);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // False when the temporary file could not be made, or a write failed.
  bool ok() const { return fd_ >= 0 && ok_; }
  bool Write(std::span<const std::uint8_t> bytes);
  // Flushes the file to disk and renames it over the destination: true when
  // the destination now holds every byte written.
  bool Commit();
  // The temporary file's program path (empty when none was made).
  const std::string& temp_path() const { return tempProgramPath_; }

 private:
  int fd_ = -1;
  bool ok_ = true;
  std::string hostPath_;
  std::string tempHostPath_;
  std::string tempProgramPath_;
};

// Says whether a file of this name (no folder) is one the caller writes in
// the folder it sweeps.
using WrittenNameTest = std::function<bool(std::string_view writtenName)>;

// Removes what interrupted writes (WriteFileAtomically, FileReplacement)
// left in the folder: their temporary files ".<name>.<unique>.tmp", <unique>
// being the eight hexadecimal capitals those writers make, for the names
// `writesName` says the caller writes there, and only those no live writer
// still holds. Every other file, another program's temporary files
// among them, and folders are left alone.
void RemoveInterruptedWrites(std::string_view folder, const WrittenNameTest& writesName);

struct FolderEntry {
  std::string name;  // program form, no folder
  bool isFolder = false;
  std::uint64_t size = 0;  // 0 for folders
};

// The entries of a folder in byte order of their names, without "." and ".."
// and without names that have no program form; nothing when the folder
// cannot be read.
std::optional<std::vector<FolderEntry>> ListFolder(std::string_view programPath);

// A listing of the entries `wanted` takes, at most `maxEntries` of them: the
// first in byte order of their names; `leftOut` counts the wanted entries
// beyond them. However many entries the folder holds, the listing holds no
// more than the bound.
struct FolderListing {
  std::vector<FolderEntry> entries;
  std::size_t leftOut = 0;
};
std::optional<FolderListing> ListFolderWithin(std::string_view programPath, std::size_t maxEntries,
                                              const std::function<bool(const FolderEntry&)>& wanted);

// Creates a new empty file named prefix + a unique part + ".tmp" in the folder
// (the system's temporary folder when empty), never reusing an existing file;
// returns its program path.
std::optional<std::string> MakeTempFile(std::string_view folder, std::string_view prefix);

// ---- Places ---------------------------------------------------------------

// The program file's full path (program form), empty when unknown.
std::string ExecutablePath();
// The current folder (program form, no trailing separator except at the root).
std::string CurrentDirectory();
// The system's temporary folder (program form).
std::string TempFolder();

// For the host layer itself (host paths, not program paths): the user's
// configuration folder ($XDG_CONFIG_HOME or ~/.config) and a runtime folder
// private to the user ($XDG_RUNTIME_DIR, or a folder of mode 0700 under /tmp
// that is made on first use and checked to belong to the user).
std::string HostConfigFolder();
// The running program's file as a host path, empty when unknown.
std::string HostExecutablePath();
std::optional<std::string> HostRuntimeFolder();

}  // namespace os
