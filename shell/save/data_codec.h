// The sealing of the save data: the system file and the stored installation
// identity travel in this form.
//
// A sealed image of n plain bytes is (n + 7) / 8 * 9 + 4 bytes: a 4-byte check
// value (a CRC-32 over the plain size and the plain bytes), then one 9-byte
// group for every 8 plain bytes (the last group padded with zeros): the 8
// bytes masked with a key stream drawn from the check value, and a ninth byte
// that checks the group. Decoding verifies the size, every group, the padding
// and the check value, so a changed, cut or lengthened image is refused as a
// whole.
//
// This is tamper evidence, not security: anyone with this code can read and
// reseal an image. It keeps damaged files and casual edits out of the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class CDataCodec {
 public:
  static constexpr int kDecodeOk = 0;
  static constexpr int kDecodeFailed = 1;

  virtual ~CDataCodec() = default;

  // The sealed size of n plain bytes.
  static constexpr std::size_t SealedSize(std::size_t plainSize) { return (plainSize + 7) / 8 * 9 + 4; }

  // Writes the sealed image of `plain` into `sealed`, which must hold
  // exactly SealedSize(plain.size()) bytes.
  virtual void Encode(std::span<const std::uint8_t> plain, std::span<std::uint8_t> sealed);
  // Unseals `sealed` into `plain` (whose size is the plain size). kDecodeOk,
  // or kDecodeFailed when the image's size or any check does not hold; `plain`
  // is then left as it was.
  virtual int Decode(std::span<const std::uint8_t> sealed, std::span<std::uint8_t> plain);
};

// The process's codec, a member of the game object.
extern CDataCodec* g_DataCodec;
