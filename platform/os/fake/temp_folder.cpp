/*
 * Both scopes change the host on construction, throw if that fails, and undo it on destruction.
 */
#include "platform/os/fake/temp_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/os/files.h"

namespace os {

ScopedTempFolder::ScopedTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // A TMPDIR that is unset or not absolute gives way to /tmp; mkdtemp then replaces the X's in
  // place.
  std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/zantri-test-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  hostPath_ = pattern;
  programPath_ = ToProgramPath(hostPath_).value_or("");
}

ScopedTempFolder::~ScopedTempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(hostPath_, ignored);
}

ScopedCurrentFolder::ScopedCurrentFolder(const std::string& hostPath)
    : previous_(std::filesystem::current_path().string()) {
  if (::chdir(hostPath.c_str()) != 0) throw std::runtime_error("cannot change to " + hostPath);
}

ScopedCurrentFolder::~ScopedCurrentFolder() {
  // Going on after a failed return would leave later relative paths resolving in the wrong folder.
  if (::chdir(previous_.c_str()) != 0) std::abort();
}

}  // namespace os
