#include "tools/compile_cards/codepage.h"

#include <array>
#include <cstdint>

namespace {

// Code points of CP1252 bytes 0x80-0x9F; 0 where the byte is unassigned.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Decodes one code point at `i`, advancing it; nothing on a malformed sequence.
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(s[i++]);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || lead > 0xF4 || i + static_cast<std::size_t>(extra) > s.size()) return std::nullopt;
  char32_t cp = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    const auto c = static_cast<unsigned char>(s[i++]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

std::optional<char> cp1252_byte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (std::size_t b = 0; b < kCp1252High.size(); ++b) {
    if (kCp1252High[b] == cp && cp != 0) return static_cast<char>(0x80 + b);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> encode_utf8(std::string_view utf8, CodePage page) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto cp = next_code_point(utf8, i);
    if (!cp) return std::nullopt;
    std::optional<char> byte;
    if (page == CodePage::kCp1252) {
      byte = cp1252_byte(*cp);
    } else if (*cp < 0x80) {
      byte = static_cast<char>(*cp);
    }
    if (!byte || *byte == '\0') return std::nullopt;
    out.push_back(*byte);
  }
  return out;
}
