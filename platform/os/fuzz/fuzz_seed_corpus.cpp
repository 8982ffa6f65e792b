// Seeds for a coverage-guided campaign: before the fuzzer reads its corpus,
// the target's own seeds are written into the first corpus folder named on
// the command line (made when missing). A file argument (an input to run
// again) is left alone.
#include <cstdio>
#include <string>

#include "platform/os/fuzz/fuzz_target.h"
#include "platform/os/files.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    const std::string argument = (*argv)[i];
    if (argument.empty() || argument[0] == '-') continue;
    std::optional<std::string> folder = os::ToProgramPath(argument);
    if (folder && argument[0] != '/') folder = os::CurrentDirectory() + "\\" + *folder;
    if (!folder || os::FileExists(*folder)) return 0;
    if (!os::FolderExists(*folder) && !os::CreateFolder(*folder)) return 0;
    const auto seeds = FuzzSeeds();
    for (std::size_t n = 0; n < seeds.size(); ++n) {
      os::WriteFileAtomically(*folder + "\\seed-" + std::to_string(n), seeds[n]);
    }
    std::fprintf(stderr, "%zu seeds written to %s\n", seeds.size(), argument.c_str());
    return 0;
  }
  return 0;
}
