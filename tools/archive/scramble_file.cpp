// scramble_file IN OUT            -- writes the scrambled "ZPK1" form of IN
// scramble_file --unscramble IN OUT -- writes the plain content of a scrambled IN
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/scramble.h"
#include "platform/os/files.h"
#include "tools/tool_paths.h"

int main(int argc, char** argv) {
  // The option counts only with exactly three arguments after the program name; with two, the
  // first is taken as IN whatever it says.
  const bool unscramble = argc == 4 && std::strcmp(argv[1], "--unscramble") == 0;
  if (!(argc == 3 || unscramble)) {
    std::fprintf(stderr, "usage: scramble_file [--unscramble] IN OUT\n");
    return 2;
  }
  const char* inArg = argv[argc - 2];
  const char* outArg = argv[argc - 1];
  const auto in = ProgramPathOfArgument(inArg);
  const auto out = ProgramPathOfArgument(outArg);
  os::File file;
  if (!in || !out || file.Open(*in, os::FileMode::kRead) != os::FileStatus::kOk) {
    std::fprintf(stderr, "scramble_file: cannot read %s\n", inArg);
    return 1;
  }
  std::vector<std::uint8_t> bytes(file.Size().value_or(0));
  if (file.Read(bytes.data(), bytes.size()) != bytes.size()) {
    std::fprintf(stderr, "scramble_file: cannot read %s\n", inArg);
    return 1;
  }
  const bool tagged = HasScrambledTag(bytes.data(), bytes.size());
  // The tag has to agree with the direction asked for: a tagged file is not scrambled a second
  // time, and an untagged one is not unscrambled. A plain file that happens to begin with the tag
  // is refused for scrambling too.
  if (unscramble != tagged) {
    std::fprintf(stderr, "scramble_file: %s %s\n", inArg,
                 tagged ? "is scrambled already" : "is not scrambled (no ZPK1 tag)");
    return 1;
  }
  std::vector<std::uint8_t> result;
  if (unscramble) {
    // Skipping the tag relies on the check above, which lets only tagged input reach this branch.
    result.assign(bytes.begin() + kScrambledTagSize, bytes.end());
    UnscrambleBytes(result.data(), result.size());
  } else {
    result.assign(SCRAMBLED_TAG, SCRAMBLED_TAG + kScrambledTagSize);
    result.insert(result.end(), bytes.begin(), bytes.end());
    // The tag itself stays plain, as a later run looks for it before it unscrambles anything.
    ScrambleBytes(result.data() + kScrambledTagSize, bytes.size());
  }
  if (!os::WriteFileAtomically(*out, result)) {
    std::fprintf(stderr, "scramble_file: cannot write %s\n", outArg);
    return 1;
  }
  std::printf("scramble_file: %s %zu bytes into %s (%zu bytes)\n", unscramble ? "unscrambled" : "scrambled",
              bytes.size(), outArg, result.size());
  return 0;
}
