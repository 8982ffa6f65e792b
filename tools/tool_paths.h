// Command-line paths of the tools are host paths; the file layer takes
// program paths.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// Messages of the tools name files as a maintainer pastes them into a shell:
// every program path in a message ("Z:\home\ana\data\art\x.svg", the form
// the file layer takes) as its host path ("/home/ana/data/art/x.svg"). A
// path runs from its drive to the first colon (a line number or the words
// follow), quote or control character, or to the message's end: bytes that
// no name of a program path holds, and none of them the second byte of a
// double-byte character. Words after a path up to there go through the same
// mapping, which changes nothing of them but a backslash. A path with no host
// form stays as it is.
inline std::string WithHostPaths(std::string_view message) {
  const auto ends = [](char c) { return c == ':' || c == '"' || static_cast<unsigned char>(c) < 0x20; };
  std::string shown;
  std::size_t at = 0;
  for (std::size_t drive = 0; drive + 2 < message.size(); ++drive) {
    if (drive < at || (message[drive] != 'Z' && message[drive] != 'z') || message[drive + 1] != ':' ||
        message[drive + 2] != '\\') {
      continue;
    }
    std::size_t end = drive + 2;
    while (end < message.size() && !ends(message[end])) ++end;
    const std::string_view path = message.substr(drive, end - drive);
    shown.append(message.substr(at, drive - at));
    shown.append(os::ToHostPath(path).value_or(std::string(path)));
    at = end;
  }
  shown.append(message.substr(at));
  return shown;
}
