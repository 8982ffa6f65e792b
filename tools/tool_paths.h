// Command-line paths of the tools are host paths; the file layer takes
// program paths.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/os/files.h"

inline std::optional<std::string> ProgramPathOfArgument(const char* hostPath) {
  std::error_code error;
  const auto absolute = std::filesystem::absolute(hostPath, error);
  if (error) return std::nullopt;
  return os::ToProgramPath(absolute.lexically_normal().string());
}
