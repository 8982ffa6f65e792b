// For the tests that read the built data tree: where it is, and its files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/file_stream.h"
#include "tools/tool_paths.h"

namespace test_data_tree {

// The data tree of the build (ZANTRI_DATA_DIR), program path.
inline std::string DataFolder() {
  const char* data = std::getenv("ZANTRI_DATA_DIR");
  return ProgramPathOfArgument(data != nullptr ? data : "data").value_or("");
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  CFileStream stream;
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(stream.LoadToVector(path, bytes), kStreamOk) << path;
  return bytes;
}

}  // namespace test_data_tree
