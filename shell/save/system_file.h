// The system file "\system.dat" in the common data folder: the installation
// stamp and the save block, sealed by the data codec. Several running copies
// may share the file, so every change after start-up is a reload-modify-save
// under the shared save mutex. A trunk file ("trunk.vdt") is another
// installation's system image followed by a deck; loading one shows that
// collection read-only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/app/named_mutex.h"
#include "shell/save/data_codec.h"
#include "shell/save/install_identity.h"
#include "shell/save/save_block.h"

inline constexpr std::size_t kSystemPlainSize = 8 + kSaveBlockSize;                        // 4,496
inline constexpr std::size_t kSystemImageSize = CDataCodec::SealedSize(kSystemPlainSize);  // 5,062
inline constexpr std::string_view kSystemFileName = "\\system.dat";
inline constexpr std::string_view kTrunkFileName = "\\trunk.vdt";
// A trunk file's deck part starts right after the system image.
inline constexpr std::size_t kTrunkDeckOffset = kSystemImageSize;
// The largest system or trunk file a load reads (an image followed by a full
// trunk deck is far smaller); a larger one is refused unread.
inline constexpr std::size_t kSystemFileMaxBytes = 64 * 1024;
inline constexpr std::string_view kSaveMutexName = "Fkowej! Hwfqxui!!";
// The own file as it was before its last save, beside it.
inline constexpr std::string_view kPreviousGenerationSuffix = ".prev";

std::string PreviousGenerationOf(std::string_view path);

// Result of a load that the image itself refused (as opposed to the file
// layer's codes of save_files.h).
inline constexpr int kSystemImageRefused = 1;

// Why the last load did not take, in more detail than its result code.
enum class SystemLoad {
  kLoaded,
  kMissing,     // no file
  kUnreadable,  // the file exists but could not be read whole
  kDamaged,     // wrong size, or the seal does not hold
  kInvalid,     // the seal holds but the save block fails its own check
  kForeign,     // another installation's image, with the stamp checked
};

class SystemFile {
 public:
  SystemFile(CDataCodec& codec, CInstallIdentity& identity, SaveBlock& block = g_SaveBlock)
      : codec_(codec), identity_(identity), block_(block) {}

  void SetPath(std::string path) { path_ = std::move(path); }
  const std::string& path() const { return path_; }

  // Stamp + save block, sealed, written over the file safely: 0 or the file
  // layer's code.
  int Save(std::string_view path);
  // Reads the file and unseals it; with the stamp check on, only this
  // installation's image of exactly 5,062 bytes is taken; with it off (trunk
  // files) any stamp is, and a deck may follow the image. 0, 1 (refused) or
  // the file layer's code; on any failure the save block stays as it was.
  int Load(std::string_view path, bool checkStamp);
  // 1 without writing while the foreign flag is set; else Save to the own
  // path. The file there is kept first: a sound own image as the previous
  // generation (PreviousGenerationOf), anything else as a backup beside it
  // (backup_path), and when that copy fails nothing is written.
  int SaveOwn();
  // Load of the own path with the stamp check; success clears the foreign
  // flag. 0 or 1.
  int LoadOwn();
  // At start-up: LoadOwn, and when the own file cannot be used, its previous
  // generation (loaded_previous tells). 0 or 1; last_load tells what became
  // of the own file either way.
  int LoadOwnOrPrevious();
  // Load without the stamp check; success sets the foreign flag. 0 or 1.
  int LoadForeign(std::string_view path);

  bool load_failed() const { return loadFailed_; }
  void set_load_failed(bool failed) { loadFailed_ = failed; }
  bool foreign() const { return foreign_; }
  SystemLoad last_load() const { return lastLoad_; }
  bool loaded_previous() const { return loadedPrevious_; }
  // True from a save that could not be written until one is: the save
  // block in memory holds changes the file does not.
  bool holds_unsaved() const { return holdsUnsaved_; }
  // True when the file the next start loads (the own file, else its previous
  // generation) already holds `block` (its screen mode aside): nothing the
  // player made would be lost if it were not saved again.
  bool FileHolds(const SaveBlock& block);
  // The backup the last SaveOwn made of an unusable own file, when it made one.
  const std::optional<std::string>& backup_path() const { return backupPath_; }
  // What an image of these bytes is to this installation: kLoaded for a
  // sound own image (the block is copied into `block` when given).
  SystemLoad Examine(std::span<const std::uint8_t> file, bool checkStamp, SaveBlock* block);

 private:
  CDataCodec& codec_;
  CInstallIdentity& identity_;
  SaveBlock& block_;
  bool loadFailed_ = false;
  bool foreign_ = false;
  std::string path_;
  SystemLoad lastLoad_ = SystemLoad::kMissing;
  bool loadedPrevious_ = false;
  bool holdsUnsaved_ = false;
  std::optional<std::string> backupPath_;
};

// The process's system file, a member of the save archive.
extern SystemFile* g_SystemFile;

// SealSaveBlock, then SystemFile::SaveOwn. Non-zero when the save failed
// (also when no system file is set up). A save that could not be written
// (not one refused while a trunk's collection is shown) is reported to the
// save-failure notice with the file's path.
int SaveSystemFile();
using SaveFailureNotice = std::function<void(std::string_view path)>;
void SetSaveFailureNotice(SaveFailureNotice notice);
int duel_save_system_file();
// SystemFile::LoadOwn, then InitProgressOnce whatever the load returned.
// While the block holds changes that could not be saved, the file is not
// read over them (0): the game goes on with what it holds, and the next save
// that can be written keeps them.
int ReloadSystemFile();
bool IsSystemFileForeign();
// Sets the CPU progress fields once (while progress_initialised is 0).
void InitProgressOnce();
// The trunk file's collection: SystemFile::LoadForeign of folder +
// "\trunk.vdt". The trunk's deck (from kTrunkDeckOffset) is read by the save
// archive.
int LoadTrunkCollection(std::string_view folder);

// Holds the shared save mutex for a scope (recursive within the process).
// When the mutex cannot be made, the change goes ahead unguarded rather than
// being lost.
class SaveMutexLock {
 public:
  SaveMutexLock() { held_ = mutex_.Lock(kSaveMutexName) == 0; }
  ~SaveMutexLock() { mutex_.Unlock(); }
  SaveMutexLock(const SaveMutexLock&) = delete;
  SaveMutexLock& operator=(const SaveMutexLock&) = delete;
  bool held() const { return held_; }

 private:
  CNamedMutex mutex_;
  bool held_ = false;
};

// The installation stamp of the sound system image at `path` (a system file
// or its previous generation) whatever installation made it, when its seal
// holds and its save block is valid: how an installation whose settings lost
// their record finds it again in its own saves.
std::optional<InstallStamp> ReadSystemFileStamp(std::string_view path, CDataCodec& codec);

// Every change of the save data after start-up: under the save mutex, reload
// the system file (so another copy's changes are kept), apply the change to
// g_SaveBlock, save. The save's result.
int ReloadModifySave(const std::function<void(SaveBlock&)>& change);
