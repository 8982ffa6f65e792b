#include "shell/save/system_file.h"

#include <algorithm>
#include <span>
#include <vector>

#include "platform/os/files.h"
#include "shell/save/collection.h"
#include "shell/save/save_files.h"

SystemFile* g_SystemFile = nullptr;

namespace {

SystemLoad FileFailure(int code) { return code == kSaveFileNotFound ? SystemLoad::kMissing : SystemLoad::kUnreadable; }

SaveFailureNotice& FailureNotice() {
  static SaveFailureNotice notice;
  return notice;
}

// The plain image of a sealed system image: nothing when it has the wrong
// size (a trunk may carry a deck after it) or its seal does not hold.
std::optional<std::vector<std::uint8_t>> Unseal(std::span<const std::uint8_t> file, bool exactSize,
                                                CDataCodec& codec) {
  const bool sizeFits = exactSize ? file.size() == kSystemImageSize : file.size() >= kSystemImageSize;
  std::vector<std::uint8_t> plain(kSystemPlainSize);
  if (!sizeFits || codec.Decode(file.first(kSystemImageSize), plain) != CDataCodec::kDecodeOk) return std::nullopt;
  return plain;
}

}  // namespace

std::string PreviousGenerationOf(std::string_view path) {
  return std::string(path) + std::string(kPreviousGenerationSuffix);
}

int SystemFile::Save(std::string_view path) {
  std::vector<std::uint8_t> plain(block_.bytes.begin(), block_.bytes.end());
  identity_.Stamp(plain);
  std::vector<std::uint8_t> sealed(CDataCodec::SealedSize(plain.size()));
  codec_.Encode(plain, sealed);
  return WriteSaveFile(path, sealed);
}

SystemLoad SystemFile::Examine(std::span<const std::uint8_t> file, bool checkStamp, SaveBlock* block) {
  const auto plain = Unseal(file, checkStamp, codec_);
  if (!plain) return SystemLoad::kDamaged;
  std::span<const std::uint8_t> rest(*plain);
  if (identity_.CheckAndStrip(rest) != 0 && checkStamp) return SystemLoad::kForeign;
  SaveBlock loaded;
  std::copy(rest.begin(), rest.end(), loaded.bytes.begin());
  if (!IsSaveBlockValid(loaded)) return SystemLoad::kInvalid;
  if (block != nullptr) *block = loaded;
  return SystemLoad::kLoaded;
}

int SystemFile::Load(std::string_view path, bool checkStamp) {
  std::vector<std::uint8_t> file;
  if (const int read = ReadSaveFile(path, kSystemFileMaxBytes, file); read != kSaveFileOk) {
    lastLoad_ = FileFailure(read);
    return read;
  }
  lastLoad_ = Examine(file, checkStamp, &block_);
  return lastLoad_ == SystemLoad::kLoaded ? 0 : kSystemImageRefused;
}

int SystemFile::SaveOwn() {
  if (foreign_) return kSystemImageRefused;
  backupPath_.reset();
  // What stands in the file now is kept before the new image replaces it:
  // the last sound image as the previous generation, anything else (damaged,
  // another installation's, unreadable) as a backup that is never overwritten.
  std::vector<std::uint8_t> current;
  const int read = ReadSaveFile(path_, kSystemFileMaxBytes, current);
  if (read == kSaveFileOk && Examine(current, true, nullptr) == SystemLoad::kLoaded) {
    WriteSaveFile(PreviousGenerationOf(path_), current);
  } else if (read != kSaveFileNotFound) {
    backupPath_ = KeepBackupCopy(path_);
    if (!backupPath_) {
      holdsUnsaved_ = true;
      return kSaveFileFailed;
    }
  }
  const int result = Save(path_);
  holdsUnsaved_ = result != 0;
  // A file that was not replaced after all needs no backup: it is still there.
  if (result != 0 && backupPath_) {
    DropBackupCopy(*backupPath_);
    backupPath_.reset();
  }
  return result;
}

bool SystemFile::FileHolds(const SaveBlock& block) {
  // What the next start would load: the own file, or its previous
  // generation when the own file cannot be used.
  SaveBlock onDisk;
  const auto sound = [&](const std::string& path) {
    std::vector<std::uint8_t> file;
    return ReadSaveFile(path, kSystemFileMaxBytes, file) == kSaveFileOk &&
           Examine(file, true, &onDisk) == SystemLoad::kLoaded;
  };
  if (!sound(path_) && !sound(PreviousGenerationOf(path_))) return false;
  // The screen mode a run was started in (a switch sets it for the run) is
  // no progress of the player's.
  SaveBlock held = block;
  held.set_colour_depth(onDisk.colour_depth());
  SealSaveBlock(held);
  SealSaveBlock(onDisk);
  return onDisk.bytes == held.bytes;
}

int SystemFile::LoadOwn() {
  if (Load(path_, true) != 0) return 1;
  foreign_ = false;
  return 0;
}

int SystemFile::LoadOwnOrPrevious() {
  loadedPrevious_ = false;
  if (LoadOwn() == 0) return 0;
  const SystemLoad own = lastLoad_;
  loadedPrevious_ = Load(PreviousGenerationOf(path_), true) == 0;
  lastLoad_ = own;
  if (!loadedPrevious_) return 1;
  foreign_ = false;
  return 0;
}

int SystemFile::LoadForeign(std::string_view path) {
  if (Load(path, false) != 0) return 1;
  foreign_ = true;
  return 0;
}

void SetSaveFailureNotice(SaveFailureNotice notice) { FailureNotice() = std::move(notice); }

std::optional<InstallStamp> ReadSystemFileStamp(std::string_view path, CDataCodec& codec) {
  std::vector<std::uint8_t> file;
  if (ReadSaveFile(path, kSystemFileMaxBytes, file) != kSaveFileOk) return std::nullopt;
  const auto plain = Unseal(file, true, codec);
  if (!plain) return std::nullopt;
  SaveBlock block;
  std::copy(plain->begin() + 8, plain->end(), block.bytes.begin());
  if (!IsSaveBlockValid(block)) return std::nullopt;
  InstallStamp stamp{};
  std::copy(plain->begin(), plain->begin() + 8, stamp.begin());
  return stamp;
}

int SaveSystemFile() {
  if (!g_SystemFile) return kSaveFileFailed;
  SealSaveBlock(g_SaveBlock);
  const int result = g_SystemFile->SaveOwn();
  if (result != 0 && !g_SystemFile->foreign() && FailureNotice()) FailureNotice()(g_SystemFile->path());
  return result;
}

int duel_save_system_file() { return SaveSystemFile(); }

int ReloadSystemFile() {
  if (g_SystemFile && g_SystemFile->holds_unsaved() && !g_SystemFile->foreign()) {
    InitProgressOnce();
    return 0;
  }
  const int result = g_SystemFile ? g_SystemFile->LoadOwn() : 1;
  InitProgressOnce();
  return result;
}

bool IsSystemFileForeign() { return g_SystemFile && g_SystemFile->foreign(); }

void InitProgressOnce() {
  SaveBlock& block = g_SaveBlock;
  if (block.progress_initialised() != 0) return;
  const auto level = static_cast<std::uint8_t>(1 - 2 * block.full_mode());
  block.cpu_level() = level;
  block.cpu_level_copy() = level;
  block.full_mode() = HasEarlierEditionCard() ? 1 : 0;
  block.strict_limits() = 0;
  block.progress_initialised() = 1;
}

int LoadTrunkCollection(std::string_view folder) {
  if (!g_SystemFile) return 1;
  return g_SystemFile->LoadForeign(std::string(folder) + std::string(kTrunkFileName));
}

int ReloadModifySave(const std::function<void(SaveBlock&)>& change) {
  SaveMutexLock lock;
  ReloadSystemFile();
  change(g_SaveBlock);
  return duel_save_system_file();
}
