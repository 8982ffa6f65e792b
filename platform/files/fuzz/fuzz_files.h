// Files of the fuzz targets: a run writes thousands of them, so a plain host
// write into a new file (the stream's own writes are made durable, and
// rewriting a file in place can flush it on close, neither of which a run
// needs).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/os/files.h"

inline void WriteFuzzFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  os::DeleteFile(path);
  os::File file;
  if (file.Open(path, os::FileMode::kWrite) != os::FileStatus::kOk || !file.Write(data, size) || !file.Close()) {
    std::abort();
  }
}
