// Look-up tables that replace multiplications and divisions by 255 (and by 15
// for the 4-bit alpha formats) in every blend. Built once by BuildBlendTables
// before anything is drawn, only read afterwards.
#pragma once

#include <cstdint>

// [a][c] = floor(a * c / 255); symmetric.
extern std::uint8_t g_MulTable[256][256];
// [k][j] = floor(j * (255 - k) / 255): the weight is the row, the value the column.
extern std::uint8_t g_MulInvTable[256][256];
// [a][d + 255] for d in -255..255: a * d / 255 truncated toward zero, as a
// two's-complement byte; adding it to a byte d0 (mod 256) moves d0 toward
// d0 + d. Column 511 is never read.
extern std::int8_t g_MulSignedTable[256][512];
// [level][p]: the RGB565 pixel p with each channel v replaced by floor(v * level / 15).
extern std::uint16_t g_Level565Table[16][65536];
// [level][p]: the RGB555 pixel of p's low 15 bits scaled the same way; bit 15 0.
extern std::uint16_t g_Level555Table[16][65536];

void BuildBlendTables();

// The level table of a 16-bit colour layout (RGB565 when its green has 6 bits,
// else RGB555).
template <class Layout>
inline const std::uint16_t (&LevelTable())[16][65536] {
  if constexpr (Layout::kGreenBits == 6) {
    return g_Level565Table;
  } else {
    return g_Level555Table;
  }
}

// The register form of a row of g_MulTable: floor(x * w / 255) for a byte x
// and a weight w < 255 is the high half of x * ByteScaleFactor(w).
constexpr std::uint32_t ByteScaleFactor(std::uint32_t w) { return (w * 65536 + 254) / 255; }
// The register form of a table entry for any weight: floor(p / 255) for
// p < 65536 is the high half of p times this, shifted down 7.
inline constexpr std::uint32_t kDivideBy255 = 0x8081;

// The signed table by difference: S[w][d] for d in -255..255.
inline std::int8_t MulSigned(std::uint32_t weight, std::int32_t difference) {
  return g_MulSignedTable[weight][difference + 255];
}
