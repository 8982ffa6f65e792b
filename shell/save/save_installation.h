// For tests: one installation's save objects over a settings file and a
// common folder, published through the globals as the game object does, so
// that SaveSystemFile, ReloadSystemFile and ReloadModifySave work on a real
// system file. A test may make another one in a second process (a second
// running copy of the game) over the same folder.
#pragma once

#include <string>

#include "platform/os/settings_store.h"
#include "shell/save/data_codec.h"
#include "shell/save/install_identity.h"
#include "shell/save/registry_store.h"
#include "shell/save/system_file.h"

namespace save_test {

struct Installation {
  Installation(const std::string& settingsFile, const std::string& commonFolder)
      : settings(settingsFile), registry(settings), identity(registry, codec), file(codec, identity) {
    loaded = identity.Load();
    file.SetPath(commonFolder + std::string(kSystemFileName));
    g_SystemFile = &file;
    g_InstallIdentity = &identity;
    g_DataCodec = &codec;
  }
  ~Installation() {
    g_SystemFile = nullptr;
    g_InstallIdentity = nullptr;
    g_DataCodec = nullptr;
  }
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  os::SettingsStore settings;
  RegistryStore registry;
  CDataCodec codec;
  CInstallIdentity identity;
  SystemFile file;
  int loaded = -1;
};

}  // namespace save_test
