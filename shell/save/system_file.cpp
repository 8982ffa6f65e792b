#include "shell/save/system_file.h"

#include <algorithm>
#include <span>
#include <vector>

#include "platform/os/files.h"
#include "shell/save/collection.h"
#include "shell/save/save_files.h"

SystemFile* g_SystemFile = nullptr;

namespace {

// The largest file a load reads: an image followed by a full trunk deck is far smaller.
constexpr std::size_t kMaxSystemFileBytes = 64 * 1024;

SystemLoad FileFailure(int code) { return code == kSaveFileNotFound ? SystemLoad::kMissing : SystemLoad::kUnreadable; }

}  // namespace

int SystemFile::Save(std::string_view path) {
  std::vector<std::uint8_t> plain(block_.bytes.begin(), block_.bytes.end());
  identity_.Stamp(plain);
  std::vector<std::uint8_t> sealed(CDataCodec::SealedSize(plain.size()));
  codec_.Encode(plain, sealed);
  return WriteSaveFile(path, sealed);
}

int SystemFile::Load(std::string_view path, bool checkStamp) {
  std::vector<std::uint8_t> file;
  if (const int read = ReadSaveFile(path, kMaxSystemFileBytes, file); read != kSaveFileOk) {
    lastLoad_ = FileFailure(read);
    return read;
  }
  const bool sizeFits = checkStamp ? file.size() == kSystemImageSize : file.size() >= kSystemImageSize;
  std::vector<std::uint8_t> plain(kSystemPlainSize);
  if (!sizeFits ||
      codec_.Decode(std::span(file).first(std::min(file.size(), kSystemImageSize)), plain) != CDataCodec::kDecodeOk) {
    lastLoad_ = SystemLoad::kDamaged;
    return kSystemImageRefused;
  }
  std::span<const std::uint8_t> rest(plain);
  if (identity_.CheckAndStrip(rest) != 0 && checkStamp) {
    lastLoad_ = SystemLoad::kForeign;
    return kSystemImageRefused;
  }
  SaveBlock loaded;
  std::copy(rest.begin(), rest.end(), loaded.bytes.begin());
  if (!IsSaveBlockValid(loaded)) {
    lastLoad_ = SystemLoad::kInvalid;
    return kSystemImageRefused;
  }
  block_ = loaded;
  lastLoad_ = SystemLoad::kLoaded;
  return 0;
}

int SystemFile::SaveOwn() {
  if (foreign_) return kSystemImageRefused;
  if (ownFileUnusable_ && os::FileExists(path_)) {
    backupPath_ = KeepBackupCopy(path_);
    if (!backupPath_) return kSaveFileFailed;
  }
  ownFileUnusable_ = false;
  return Save(path_);
}

int SystemFile::LoadOwn() {
  if (Load(path_, true) != 0) {
    ownFileUnusable_ = lastLoad_ != SystemLoad::kMissing;
    return 1;
  }
  ownFileUnusable_ = false;
  foreign_ = false;
  return 0;
}

int SystemFile::LoadForeign(std::string_view path) {
  if (Load(path, false) != 0) return 1;
  foreign_ = true;
  return 0;
}

int SaveSystemFile() {
  if (!g_SystemFile) return kSaveFileFailed;
  SealSaveBlock(g_SaveBlock);
  return g_SystemFile->SaveOwn();
}

int duel_save_system_file() { return SaveSystemFile(); }

int ReloadSystemFile() {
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
