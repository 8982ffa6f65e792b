/*
 * Seals plain bytes into a masked, checked image and opens such images again. Encode stores the
 * check value unmasked at the front and seeds the key stream from it, so Decode can rebuild the
 * same stream before it has any plain bytes. Both draw nine key bytes per group, so groups must be
 * handled in order from the first. Decode works in a scratch buffer and writes the caller's output
 * only after the last check.
 */
#include "shell/save/data_codec.h"

#include <algorithm>
#include <array>
#include <vector>

#include "shell/save/le_bytes.h"

CDataCodec* g_DataCodec = nullptr;

namespace {

constexpr std::size_t kCheckBytes = 4;
constexpr std::size_t kGroupPlain = 8;
constexpr std::size_t kGroupSealed = 9;

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr auto kCrcTable = MakeCrcTable();

std::uint32_t CrcUpdate(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc;
}

// The check value binds the plain size too, so an image can not pass for
// another size.
std::uint32_t CheckValue(std::span<const std::uint8_t> plain) {
  std::array<std::uint8_t, 4> size{};
  save_bytes::PutU32(size, 0, static_cast<std::uint32_t>(plain.size()));
  // The CRC register runs through both calls without inversion between them, so the result equals
  // one CRC over the size followed by the bytes.
  return ~CrcUpdate(CrcUpdate(0xFFFFFFFFu, size), plain);
}

// A xorshift key stream seeded from the check value, so equal plain groups
// at different places or in different images look different.
class KeyStream {
 public:
  // Setting the low bit keeps the state nonzero; a xorshift state of zero would yield zeros
  // forever.
  explicit KeyStream(std::uint32_t check) : state_((check ^ 0x5A17C0DEu) | 1u) {}
  std::uint8_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<std::uint8_t>(state_ >> 24);
  }

 private:
  std::uint32_t state_;
};

std::uint8_t GroupCheck(std::span<const std::uint8_t, kGroupPlain> group, std::size_t groupIndex) {
  // Starting from the index ties a group to its place: eight zero bytes give 0 in group 0 but 0x9D
  // in group 1.
  std::uint32_t sum = static_cast<std::uint32_t>(groupIndex) * 0x9Du;
  for (std::size_t i = 0; i < kGroupPlain; ++i) sum = (sum << 1 | sum >> 31) ^ group[i];
  return static_cast<std::uint8_t>(sum ^ (sum >> 8) ^ (sum >> 16) ^ (sum >> 24));
}

std::array<std::uint8_t, kGroupPlain> PlainGroup(std::span<const std::uint8_t> plain, std::size_t groupIndex) {
  std::array<std::uint8_t, kGroupPlain> group{};
  const std::size_t start = groupIndex * kGroupPlain;
  // The group must start within the input, or the subtraction wraps. With 9 bytes, group 1 copies
  // one byte and keeps seven zeros.
  const std::size_t count = std::min(kGroupPlain, plain.size() - start);
  std::copy_n(plain.begin() + static_cast<std::ptrdiff_t>(start), count, group.begin());
  return group;
}

}  // namespace

void CDataCodec::Encode(std::span<const std::uint8_t> plain, std::span<std::uint8_t> sealed) {
  if (sealed.size() != SealedSize(plain.size())) return;
  const std::uint32_t check = CheckValue(plain);
  save_bytes::PutU32(sealed, 0, check);
  KeyStream key(check);
  const std::size_t groups = (plain.size() + kGroupPlain - 1) / kGroupPlain;
  for (std::size_t g = 0; g < groups; ++g) {
    const auto group = PlainGroup(plain, g);
    std::uint8_t* out = sealed.data() + kCheckBytes + g * kGroupSealed;
    for (std::size_t i = 0; i < kGroupPlain; ++i) out[i] = group[i] ^ key.Next();
    out[kGroupPlain] = GroupCheck(group, g) ^ key.Next();
  }
}

int CDataCodec::Decode(std::span<const std::uint8_t> sealed, std::span<std::uint8_t> plain) {
  if (sealed.size() != SealedSize(plain.size())) return kDecodeFailed;
  const std::uint32_t check = save_bytes::GetU32(sealed, 0);
  KeyStream key(check);
  // The size test above makes this division exact: 22 sealed bytes give 18 / 9 * 8 = 16.
  std::vector<std::uint8_t> decoded((sealed.size() - kCheckBytes) / kGroupSealed * kGroupPlain);
  for (std::size_t g = 0; g * kGroupPlain < decoded.size(); ++g) {
    const std::uint8_t* in = sealed.data() + kCheckBytes + g * kGroupSealed;
    std::span<std::uint8_t, kGroupPlain> group(decoded.data() + g * kGroupPlain, kGroupPlain);
    for (std::size_t i = 0; i < kGroupPlain; ++i) group[i] = in[i] ^ key.Next();
    if ((in[kGroupPlain] ^ key.Next()) != GroupCheck(group, g)) return kDecodeFailed;
  }
  // The check value does not cover the padding, so it is tested here, before the resize drops it.
  const bool paddingClear = std::all_of(decoded.begin() + static_cast<std::ptrdiff_t>(plain.size()), decoded.end(),
                                        [](std::uint8_t b) { return b == 0; });
  decoded.resize(plain.size());
  if (!paddingClear || CheckValue(decoded) != check) return kDecodeFailed;
  std::copy(decoded.begin(), decoded.end(), plain.begin());
  return kDecodeOk;
}
