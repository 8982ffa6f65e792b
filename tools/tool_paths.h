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

// The build's data tree beside the running tool, as a host path: the build
// puts the tools at the top of its folder, next to data/, and the benchmarks
// one folder down. Nothing when the tool's own path is unknown or no such
// folder is there.
inline std::optional<std::string> DataFolderBesideTool() {
  const std::string tool = os::HostExecutablePath();
  if (tool.empty()) return std::nullopt;
  const std::filesystem::path folder = std::filesystem::path(tool).parent_path();
  for (const std::filesystem::path& data : {folder / "data", folder.parent_path() / "data"}) {
    std::error_code error;
    if (std::filesystem::is_directory(data, error)) return data.string();
  }
  return std::nullopt;
}
