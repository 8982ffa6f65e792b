#include "lan/lan_text.h"

#include <cstddef>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one UTF-8 character at s (not at its terminator) and advances s.
char32_t DecodeUtf8(const unsigned char*& s) {
  const unsigned char lead = *s++;
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07, least = 0x10000;
  } else {
    return kReplacement;
  }
  for (int i = 0; i < extra; ++i) {
    if (!IsContinuation(*s)) return kReplacement;
    c = (c << 6) | (*s++ & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return kReplacement;
  return c;
}

char32_t DecodeUtf16(const char16_t*& s) {
  const char32_t first = *s++;
  if (first < 0xD800 || first >= 0xE000) return first;
  if (first >= 0xDC00 || *s < 0xDC00 || *s >= 0xE000) return kReplacement;
  const char32_t second = *s++;
  return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
}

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

int EncodeUtf8(char32_t c, char* out) {
  auto byte = [](char32_t v) { return static_cast<char>(static_cast<unsigned char>(v)); };
  if (c < 0x80) {
    out[0] = byte(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = byte(0xC0 | (c >> 6));
    out[1] = byte(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = byte(0xE0 | (c >> 12));
    out[1] = byte(0x80 | ((c >> 6) & 0x3F));
    out[2] = byte(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = byte(0xF0 | (c >> 18));
  out[1] = byte(0x80 | ((c >> 12) & 0x3F));
  out[2] = byte(0x80 | ((c >> 6) & 0x3F));
  out[3] = byte(0x80 | (c & 0x3F));
  return 4;
}

// Shared walk: decode the source character by character, append each whole
// encoded character that still leaves room for the terminator.
template <typename Out, typename In, typename Decode, typename Encode>
LanResult Convert(Out* destination, const In* source, int capacity, Decode decode, Encode encode) {
  if (!destination || !source || capacity < 1) return kLanInvalidArg;
  const std::size_t room = static_cast<std::size_t>(capacity) - 1;
  std::size_t used = 0;
  bool fitted = true;
  while (*source != 0) {
    Out units[4];
    const auto n = static_cast<std::size_t>(encode(decode(source), units));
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

}  // namespace

LanResult AnsiToWide(char16_t* destination, const char* source, int capacity) {
  auto decode = [](const char*& s) {
    auto u = reinterpret_cast<const unsigned char*>(s);
    const char32_t c = DecodeUtf8(u);
    s = reinterpret_cast<const char*>(u);
    return c;
  };
  return Convert(destination, source, capacity, decode, EncodeUtf16);
}

LanResult WideToAnsi(char* destination, const char16_t* source, int capacity) {
  auto decode = [](const char16_t*& s) { return DecodeUtf16(s); };
  return Convert(destination, source, capacity, decode, EncodeUtf8);
}
