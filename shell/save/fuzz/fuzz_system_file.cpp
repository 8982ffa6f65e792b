// Fuzz target: the system file. The first byte chooses how the rest becomes
// the file: as it stands, or as the plain stamp and save block sealed by the
// data codec (with the block's own check made to hold, and this
// installation's stamp, when its bits say so); and whether the stamp is
// checked. A load that fails leaves the save block as it was; one that
// succeeds holds a block that passes its own check, and saving it and
// loading it again gives the same block.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/os/fuzz/fuzz_target.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/settings_store.h"
#include "shell/save/data_codec.h"
#include "shell/save/install_identity.h"
#include "shell/save/registry_store.h"
#include "shell/save/save_files.h"
#include "shell/save/system_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

enum Mode : std::uint8_t { kSealed = 1, kBlockChecked = 2, kOwnStamp = 4, kCheckStamp = 8 };

void Check(bool holds) {
  if (!holds) std::abort();
}

// One installation's save objects in a folder of their own.
struct Installation {
  Installation() : settings(folder.Host("settings")), registry(settings), identity(registry, codec) {
    Check(identity.Load() == kIdentityOk);
  }
  os::ScopedTempFolder folder;
  os::SettingsStore settings;
  RegistryStore registry;
  CDataCodec codec;
  CInstallIdentity identity;
};

// One installation for the whole run: the seeds carry its stamp.
Installation& Own() {
  static Installation own;
  return own;
}

Bytes Sealed(Installation& own, std::uint8_t mode, const std::uint8_t* data, std::size_t size) {
  Bytes plain(data, data + std::min(size, kSystemPlainSize));
  plain.resize(kSystemPlainSize, 0);
  if (mode & kOwnStamp) std::copy(own.identity.identity().begin(), own.identity.identity().end(), plain.begin());
  if (mode & kBlockChecked) {
    SaveBlock block;
    std::copy(plain.begin() + 8, plain.end(), block.bytes.begin());
    SealSaveBlock(block);
    std::copy(block.bytes.begin(), block.bytes.end(), plain.begin() + 8);
  }
  Bytes image(kSystemImageSize);
  own.codec.Encode(plain, image);
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Installation& own = Own();
  static const std::string path = own.folder.Program("system.dat");
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const Bytes file = (mode & kSealed) ? Sealed(own, mode, data + 1, size - 1) : Bytes(data + 1, data + size);
  Check(WriteSaveFile(path, file) == kSaveFileOk);

  SaveBlock block;
  block.bytes.fill(0x3C);
  const SaveBlock before = block;
  SystemFile system(own.codec, own.identity, block);
  const int result = system.Load(path, (mode & kCheckStamp) != 0);
  if (result != 0) {
    Check(result == kSystemImageRefused && block.bytes == before.bytes);
    Check(system.last_load() == SystemLoad::kDamaged || system.last_load() == SystemLoad::kInvalid ||
          system.last_load() == SystemLoad::kForeign);
    return 0;
  }
  Check(system.last_load() == SystemLoad::kLoaded && IsSaveBlockValid(block));
  const SaveBlock loaded = block;
  Check(system.Save(path) == 0);
  block.bytes.fill(0);
  Check(system.Load(path, true) == 0 && block.bytes == loaded.bytes);
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  // The game's own writer: a fresh block with a few cards, saved and sealed.
  Installation& own = Own();
  SaveBlock block;
  ResetSaveBlock(block);
  block.set_card_count(5, 3);
  block.set_card_count(700, 0x4102);
  SealSaveBlock(block);
  SystemFile system(own.codec, own.identity, block);
  const std::string path = own.folder.Program("seed.dat");
  Bytes image;
  if (system.Save(path) != 0 || ReadSaveFile(path, 1 << 20, image) != kSaveFileOk) std::abort();
  Bytes raw = {kCheckStamp};
  raw.insert(raw.end(), image.begin(), image.end());
  Bytes plain = {kSealed | kBlockChecked | kOwnStamp | kCheckStamp};
  plain.insert(plain.end(), own.identity.identity().begin(), own.identity.identity().end());
  plain.insert(plain.end(), block.bytes.begin(), block.bytes.end());
  Bytes trunk = raw;
  trunk[0] = 0;
  trunk.insert(trunk.end(), 300, 7);
  return {raw, plain, trunk};
}
