#include "platform/os/fake/temp_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "platform/os/files.h"

namespace os {

ScopedTempFolder::ScopedTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/zantri-test-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  hostPath_ = pattern;
  programPath_ = ToProgramPath(hostPath_).value_or("");
}

ScopedTempFolder::~ScopedTempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(hostPath_, ignored);
}

}  // namespace os
