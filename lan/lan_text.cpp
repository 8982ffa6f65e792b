/*
 * Converts names between the text code page and UTF-16 by way of UTF-32, where one element is one
 * character, so that output can be cut between characters. AnsiToWide checks the room before it
 * writes each character; WideToAnsi encodes everything first and lets WholeCharacterBytes find the
 * cut.
 */
#include "lan/lan_text.h"

#include <string>

#include "platform/os/codepage.h"

namespace {

// One character of a UTF-16 string (not at its terminator), advancing s. An
// unpaired surrogate is a character no code page holds.
char32_t DecodeUtf16(const char16_t*& s) {
  const char32_t first = *s++;
  if (first < 0xD800 || first >= 0xE000) return first;
  // Only the first unit is consumed, so the one after it is decoded by itself: 'a', 0xD800, 'b'
  // keeps its 'b'. At the end of the string *s is the terminator, which fails the range test.
  if (first >= 0xDC00 || *s < 0xDC00 || *s >= 0xE000) return os::kReplacementChar;
  const char32_t second = *s++;
  // For 0xD83D 0xDE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
}

// The UTF-16 units of c: 1 or 2.
int EncodeUtf16(char32_t c, char16_t* out) {
  if (c < 0x10000) {
    out[0] = static_cast<char16_t>(c);
    return 1;
  }
  c -= 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (c >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  return 2;
}

}  // namespace

std::size_t WholeCharacterBytes(std::string_view text, std::size_t room) {
  const os::CodePage page = os::TextCodePage();
  std::size_t used = 0;
  while (used < text.size()) {
    // A trail byte can have the value of an ordinary character, so the walk has to start at the
    // beginning of the text.
    const bool pair = os::IsLeadByte(page, static_cast<std::uint8_t>(text[used])) && used + 1 < text.size();
    const std::size_t next = used + (pair ? 2 : 1);
    if (next > room) break;
    used = next;
  }
  return used;
}

LanResult AnsiToWide(char16_t* destination, const char* source, int capacity) {
  if (!destination || !source || capacity < 1) return kLanInvalidArg;
  const std::u32string text = os::DecodeToUtf32(os::TextCodePage(), source);
  const auto room = static_cast<std::size_t>(capacity) - 1;
  std::size_t used = 0;
  bool fitted = true;
  for (const char32_t c : text) {
    char16_t units[2];
    const auto n = static_cast<std::size_t>(EncodeUtf16(c, units));
    if (used + n > room) {
      fitted = false;
      break;
    }
    for (std::size_t i = 0; i < n; ++i) destination[used++] = units[i];
  }
  destination[used] = 0;
  destination[capacity - 1] = 0;
  return fitted ? kLanOk : kLanFail;
}

LanResult WideToAnsi(char* destination, const char16_t* source, int capacity) {
  if (!destination || !source || capacity < 1) return kLanInvalidArg;
  std::u32string text;
  while (*source != 0) text.push_back(DecodeUtf16(source));
  // U+FFFD is in neither code page: an unpaired surrogate comes out as "?".
  const std::string encoded = os::EncodeFromUtf32(os::TextCodePage(), text);
  const std::size_t used = WholeCharacterBytes(encoded, static_cast<std::size_t>(capacity) - 1);
  encoded.copy(destination, used);
  destination[used] = 0;
  destination[capacity - 1] = 0;
  return used == encoded.size() ? kLanOk : kLanFail;
}
