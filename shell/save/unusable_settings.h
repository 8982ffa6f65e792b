// For tests: a settings file that can be neither read nor made, because the
// folder it would sit in is a file.
#pragma once

#include <string>

#include "platform/os/fake/temp_folder.h"
#include "shell/save/save_files.h"

inline std::string UnusableSettingsPath(const os::ScopedTempFolder& folder) {
  WriteSaveFile(folder.Program("blocker"), {});
  return folder.Host("blocker/settings");
}
