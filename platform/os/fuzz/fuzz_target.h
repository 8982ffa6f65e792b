// What each fuzz target file defines: the libFuzzer entry point and a few
// well-formed inputs for the driver to start its mutations from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
std::vector<std::vector<std::uint8_t>> FuzzSeeds();
