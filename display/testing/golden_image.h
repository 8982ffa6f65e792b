// Golden pictures for tests: what a surface shows is reduced to a 64-bit
// FNV-1a hash and compared with the hash kept under a name in a text file
// beside the test. With ZANTRI_UPDATE_GOLDENS=1 in the environment the file is
// rewritten from what the test drew instead (regenerate only on purpose, and
// look at the pictures first). A mismatch writes the picture as a BMP under
// test_output/golden/ of the working folder, so that it can be looked at.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "display/surface.h"
#include "platform/os/fake/update_goldens.h"

// FNV-1a over the colours (0x00BBGGRR, low byte first) row by row, so that a
// picture hashes alike in every display format that holds its colours exactly.
std::uint64_t HashSurfaceColours(CSurface& surface);

// A 24-bit bottom-up BMP of the surface's colours; false when it cannot be written.
bool WriteSurfaceBmp(CSurface& surface, const std::string& path);


// One golden file: lines "name hash" (hash in 16 hexadecimal digits), sorted
// by name when written.
class GoldenHashes {
 public:
  explicit GoldenHashes(std::string path);

  // Compares the surface with the hash of `name`. A missing name or another
  // hash is a failure (unless updating); the picture is then written as
  // test_output/golden/<name>.bmp ("/" in names becomes "_").
  void Check(const std::string& name, CSurface& surface);

  // Ends the run: when updating, writes the file with every hash checked and
  // answers no failure; otherwise the failures, one line each. Names in the
  // file that were never checked count as failures too when `complete`.
  std::vector<std::string> Finish(bool complete = true);

 private:
  std::string m_path;
  std::map<std::string, std::uint64_t> m_expected;
  std::map<std::string, std::uint64_t> m_seen;
  std::vector<std::string> m_failures;
  bool m_loaded = false;
};
