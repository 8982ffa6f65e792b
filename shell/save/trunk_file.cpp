// Trunk files ("trunk.vdt"): another installation's system image, shown
// read-only, followed by the deck built from it.
#include "shell/save/install_identity.h"
#include "shell/save/save_archive.h"
#include "shell/save/system_file.h"

int SaveArchive::LoadTrunk(std::string_view folder, const InstallStamp& ownStamp) {
  const int result = LoadTrunkCollection(folder);
  if (result != 0) return result;
  trunkFolder_ = std::string(folder);
  lastResult_ = ReadTrunkDeck(trunkFolder_ + std::string(kTrunkFileName), ownStamp);
  return result;
}

int SaveArchive::ReadTrunkDeck(std::string_view path, const InstallStamp& ownStamp) {
  return ReadFrame(path, kTrunkDeckOffset + kDeckFileMaxBytes, [&] {
    if (archive_.GetBytes().size() <= kTrunkDeckOffset) {
      slots_[0] = DeckRecord{};  // empty lists, with no card left behind their counts
      return kSaveOk;
    }
    archive_.SetReadMode(static_cast<std::uint32_t>(kTrunkDeckOffset));
    return TransferLocalDeck(true, ownStamp);
  });
}

int LoadTrunkFromFolder(std::string_view folder) {
  if (g_SaveArchive == nullptr || g_InstallIdentity == nullptr) return 1;
  return g_SaveArchive->LoadTrunk(folder, g_InstallIdentity->identity());
}
