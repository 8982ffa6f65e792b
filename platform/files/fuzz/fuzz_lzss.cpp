// Fuzz target: the LZSS decoder on any input, and the encoder's round trip.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/os/fuzz/fuzz_target.h"
#include "platform/files/lzss.h"

// Runs the decoder on arbitrary bytes with an output size the input chooses, then packs the same
// bytes and requires them back unchanged. The first half accepts any decoder result; the second
// aborts on any difference.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the output size.
  const std::size_t outputSize = data[0] | static_cast<std::size_t>(data[1]) << 8;
  const std::uint8_t* input = data + 2;
  const std::size_t inputSize = size - 2;
  LzssDecoder decoder;
  if (outputSize > 0) {
    std::vector<std::uint8_t> out(outputSize);
    std::uint8_t* p = out.data();
    decoder.Decode(input, inputSize, &p, outputSize, false);
  }
  if (inputSize > 0) {
    const auto packed = LzssEncode(input, inputSize);
    std::vector<std::uint8_t> back(inputSize);
    std::uint8_t* p = back.data();
    // This decoder may just have run on damaged input, so the round trip also shows that nothing
    // left from that run disturbs a new one.
    if (decoder.Decode(packed.data(), packed.size(), &p, inputSize, false) != LzssDecoder::kDone) std::abort();
    if (!std::equal(back.begin(), back.end(), input)) std::abort();
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  const std::string text = "layout line one\r\nlayout line two\r\nlayout line one\r\n";
  // Output size 0x0040 = 64, a little more than the 51 bytes of text.
  std::vector<std::uint8_t> plain = {0x40, 0x00};
  plain.insert(plain.end(), text.begin(), text.end());
  // Low byte first, so this is 0x0100 = 256, again more than the text unpacks to.
  std::vector<std::uint8_t> packed = {0x00, 0x01};
  const auto encoded = LzssEncode(plain.data() + 2, plain.size() - 2);
  packed.insert(packed.end(), encoded.begin(), encoded.end());
  return {plain, packed};
}
