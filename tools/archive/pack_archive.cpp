// pack_archive FOLDER OUT.dat [--store PATTERN]...
// Packs a folder into a folder archive; files whose names match a store
// pattern (e.g. "*.wav") are kept plain.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "tools/archive/archive_packer.h"
#include "tools/tool_paths.h"

// Options and paths may come in any order, since each argument is sorted as it is met. The exit
// code tells the caller what went wrong: 2 for a bad command line, 1 when the paths, the packing
// or the writing fail.
int main(int argc, char** argv) {
  std::vector<const char*> paths;
  std::vector<std::string> storePatterns;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A --store given last has no pattern after it, so it fails this test and is reported by the
    // next branch as an unknown option.
    if (arg == "--store" && i + 1 < argc) {
      storePatterns.push_back(argv[++i]);
    } else if (arg.rfind("--", 0) == 0) {
      std::fprintf(stderr, "pack_archive: unknown option %s\n", argv[i]);
      return 2;
    } else {
      paths.push_back(argv[i]);
    }
  }
  if (paths.size() != 2) {
    std::fprintf(stderr, "usage: pack_archive FOLDER OUT.dat [--store PATTERN]...\n");
    return 2;
  }
  const auto folder = ProgramPathOfArgument(paths[0]);
  const auto out = ProgramPathOfArgument(paths[1]);
  if (!folder || !out || !os::FolderExists(*folder)) {
    std::fprintf(stderr, "pack_archive: %s is not a usable folder, or %s not a usable file name\n", paths[0], paths[1]);
    return 1;
  }
  std::string error;
  auto members = CollectFolder(*folder, &error);
  PackSummary summary;
  std::optional<std::vector<std::uint8_t>> archive;
  // Both steps report into the same error string, and packing is skipped when collecting gave
  // nothing, so the one test of archive below covers either failure.
  if (members) archive = BuildArchive(std::move(*members), storePatterns, &summary, &error);
  if (!archive) {
    std::fprintf(stderr, "pack_archive: %s\n", WithHostPaths(error).c_str());
    return 1;
  }
  if (!os::WriteFileAtomically(*out, *archive)) {
    std::fprintf(stderr, "pack_archive: cannot write %s\n", paths[1]);
    return 1;
  }
  std::printf("pack_archive: %zu members (%zu packed), %llu bytes in, %llu bytes out\n", summary.members,
              summary.packed, static_cast<unsigned long long>(summary.plainBytes),
              static_cast<unsigned long long>(summary.archiveBytes));
  return 0;
}
