/*
 * Answers whether the engine or the screen plays an event code. Two lists of codes are spread at
 * compile time into one table indexed by the code, so a lookup is a single bounds check and read.
 */
#include "engine/flow/event_codes.h"

#include <array>

namespace engine {

namespace {

constexpr u16 kEngineCodes[] = {
    1, 2, 21, 22, 23, 24, 25, 26, 27, 48, 50, 53, 55, 56, 57, 58, 59, 77, 97, 98, 99, 100, 101, 102,
    103, 104, 106, 107, 108, 120, 123, 125, 126, 129, 130, 131, 133, 134, 135, 136, 138, 141, 146,
    148, 162, 166, 167, 176, 192, 193, 194, 195, 199, 203, 204, 205, 208, 209, 210, 211, 212, 214,
    215, 220, 221, 222,
};

constexpr u16 kScreenCodes[] = {
    3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 17, 18, 19, 20, 30, 31, 32, 33, 49, 51, 52, 60, 64, 65,
    66, 67, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 96, 110, 111, 112, 113, 114, 115, 116, 117,
    118, 119, 121, 122, 124, 127, 128, 132, 139, 142, 143, 144, 145, 149, 151, 161, 165, 173, 174,
    177, 178, 181, 196, 197, 198, 206, 207, 216, 223, 224, 225, 226, 227, 228, 229, 230, 232, 233,
    234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252,
    255, 256,
};

// The size 257 covers codes 0 to 256; a larger code in a list would stop the build. Codes in
// neither list keep the zero value.
constexpr std::array<EventPlayer, 257> build_table() {
  std::array<EventPlayer, 257> table{};
  for (u16 code : kEngineCodes) table[code] = EventPlayer::Engine;
  for (u16 code : kScreenCodes) table[code] = EventPlayer::Screen;
  return table;
}

constexpr auto kPlayedBy = build_table();

}  // namespace

EventPlayer event_played_by(u16 code) {
  // Codes from 257 up lie outside the table and have no player.
  return code < kPlayedBy.size() ? kPlayedBy[code] : EventPlayer::None;
}

}  // namespace engine
