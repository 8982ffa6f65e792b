// Runs the linked fuzz target over the seeds and a bounded number of seeded
// random and mutated inputs: the fuzz targets as tests of the ordinary build
// (the `fuzz` preset makes coverage-guided programs of them instead). The
// run count comes from ZANTRI_FUZZ_RUNS, else from the target's own default.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/os/fuzz/fuzz_target.h"

#ifndef ZANTRI_FUZZ_RUNS_DEFAULT
#define ZANTRI_FUZZ_RUNS_DEFAULT 50000
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kInteresting[] = {0, 1, 0x7F, 0x80, 0xFF, 0x0F, 0xF0, '\\', '"', '\r', '\n'};

Bytes Mutate(Bytes input, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 8);
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = input.empty() ? 0 : random() % input.size();
    switch (random() % 6) {
      case 0:
        if (!input.empty()) input[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        break;
      case 1:
        if (!input.empty()) input[at] = kInteresting[random() % std::size(kInteresting)];
        break;
      case 2:
        input.resize(at);
        break;
      case 3: {
        // Drawn one after the other: two draws in one call's arguments come
        // in the order the compiler chooses.
        const auto byte = static_cast<std::uint8_t>(random());
        const std::size_t count = 1 + random() % 16;
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), count, byte);
        break;
      }
      case 4:
        if (input.size() > at + 4) {
          for (int k = 0; k < 4; ++k) input[at + k] = static_cast<std::uint8_t>(random());  // a random u32
        }
        break;
      default:
        if (!input.empty()) input.erase(input.begin() + static_cast<std::ptrdiff_t>(at), input.begin() + static_cast<std::ptrdiff_t>(std::min(input.size(), at + 1 + random() % 32)));
        break;
    }
  }
  return input;
}

// The fuzzer reads its corpus and writes what it finds through paths relative
// to the current folder: a target that moves it loses both.
TEST(Fuzz, SeededInputsRunWithoutACrashAndLeaveTheCurrentFolderAlone) {
  const std::filesystem::path current = std::filesystem::current_path();
  const char* runsText = std::getenv("ZANTRI_FUZZ_RUNS");
  const long runs = runsText ? std::strtol(runsText, nullptr, 10) : ZANTRI_FUZZ_RUNS_DEFAULT;
  const std::vector<Bytes> seeds = FuzzSeeds();
  for (const Bytes& seed : seeds) {
    LLVMFuzzerTestOneInput(seed.data(), seed.size());
    ASSERT_EQ(std::filesystem::current_path(), current);
  }
  std::mt19937 random(20240601);
  for (long run = 0; run < runs; ++run) {
    Bytes input;
    if (seeds.empty() || random() % 4 == 0) {
      input.resize(random() % 2048);
      for (auto& b : input) b = static_cast<std::uint8_t>(random());
    } else {
      input = Mutate(seeds[random() % seeds.size()], random);
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  EXPECT_EQ(std::filesystem::current_path(), current);
  SUCCEED() << runs << " inputs";
}

}  // namespace
