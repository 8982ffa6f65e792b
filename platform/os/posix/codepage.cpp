/*
 * Converts text between two legacy code pages, UTF-32 and UTF-8. Legacy bytes pass through iconv
 * with UTF-32 on the other side, using a descriptor from the calling thread's cache and the shared
 * Convert loop, while UTF-8 is read and written by hand. The lenient functions put a replacement
 * where something cannot be converted; the Exact ones return nothing instead. Two process-wide
 * atomics hold the current system and text code pages.
 */
#include "platform/os/codepage.h"

#include <errno.h>
#include <iconv.h>

#include <array>
#include <atomic>
#include <bit>
#include <cstring>

namespace os {
namespace {

// The byte order is spelled out because plain UTF-32 can make iconv put a byte order mark in the
// output, and it must match char32_t in memory.
constexpr const char* kUtf32Name = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";

// Any page other than kJapanese is treated as Western.
const char* IconvName(CodePage page) { return page == CodePage::kJapanese ? "CP932" : "CP1252"; }

enum Direction { kDecode = 0, kEncode = 1 };

// iconv descriptors are not thread-safe; each thread keeps its own, opened on
// first use and closed when the thread ends.
class ConverterCache {
 public:
  ~ConverterCache() {
    for (iconv_t cd : converters_) {
      if (cd != kNone) iconv_close(cd);
    }
  }

  iconv_t Get(CodePage page, Direction direction) {
    iconv_t& cd = converters_[Slot(page, direction)];
    if (cd == kNone) {
      cd = direction == kDecode ? iconv_open(kUtf32Name, IconvName(page))
                                : iconv_open(IconvName(page), kUtf32Name);
    } else {
      // A conversion that stopped early can leave state in the descriptor; this call puts it back
      // to its initial state before reuse.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return cd;
  }

 private:
  // This is also what iconv_open returns on failure, so a failed slot is tried again at the next
  // Get.
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
  static std::size_t Slot(CodePage page, Direction direction) {
    return (page == CodePage::kJapanese ? 2 : 0) + static_cast<std::size_t>(direction);
  }
  std::array<iconv_t, 4> converters_{kNone, kNone, kNone, kNone};
};

thread_local ConverterCache t_converters;

// Runs iconv over the whole input. On a byte or character it cannot convert,
// `onBad` is asked for the replacement (nothing means: give up) and the input
// moves on by `skip` bytes.
template <typename Out, typename OnBad>
bool Convert(iconv_t cd, const char* in, std::size_t inLeft, std::size_t skip, Out& out, OnBad onBad) {
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  using Unit = typename Out::value_type;
  std::array<Unit, 256> chunk;
  char* inPtr = const_cast<char*>(in);
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(chunk.data());
    std::size_t outLeft = sizeof(chunk);
    const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Saved at once, since append may allocate and change errno.
    const int error = errno;
    out.append(chunk.data(), (sizeof(chunk) - outLeft) / sizeof(Unit));
    if (result != static_cast<std::size_t>(-1)) continue;
    // The chunk was full: iconv has already advanced the input, so the next round goes on with an
    // empty chunk.
    if (error == E2BIG) continue;
    if (!onBad(out)) return false;
    // EINVAL: the input ends inside a character; anything else: a bad unit.
    const std::size_t step = error == EINVAL ? inLeft : std::min(skip, inLeft);
    // In Japanese text a lone lead byte at the end gives EINVAL, and the rest is dropped for one
    // replacement; a bad byte elsewhere moves on by 1.
    inPtr += step;
    inLeft -= step;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

std::optional<std::u32string> Decode(CodePage page, std::string_view bytes, bool exact) {
  std::u32string out;
  out.reserve(bytes.size());
  const bool ok = Convert(t_converters.Get(page, kDecode), bytes.data(), bytes.size(), 1, out,
                          [exact](std::u32string& o) {
                            if (exact) return false;
                            o.push_back(kReplacementChar);
                            return true;
                          });
  if (!ok) return std::nullopt;
  return out;
}

std::optional<std::string> Encode(CodePage page, std::u32string_view text, bool exact) {
  std::string out;
  out.reserve(text.size() * 2);
  const bool ok = Convert(t_converters.Get(page, kEncode), reinterpret_cast<const char*>(text.data()),
                          text.size() * sizeof(char32_t), sizeof(char32_t), out, [exact](std::string& o) {
                            if (exact) return false;
                            o.push_back('?');
                            return true;
                          });
  if (!ok) return std::nullopt;
  return out;
}

// Decodes UTF-8; bad sequences become `bad` (or fail when bad is 0).
std::optional<std::u32string> Utf8Decode(std::string_view utf8, char32_t bad) {
  std::u32string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      length = 1, cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, cp = lead & 0x07, minimum = 0x10000;
    }
    // Length 0 marks a stray continuation byte or a lead of 0xF8 and up. The size check keeps the
    // loop below inside the input.
    bool valid = length != 0 && i + length <= utf8.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(utf8[i + k]);
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 gives 0, below 0x80. Surrogates and values above
    // 0x10FFFF fail too.
    valid = valid && cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!valid) {
      if (bad == 0) return std::nullopt;
      out.push_back(bad);
      // One byte only, so what follows is looked at afresh: E3 81 41 becomes two replacements and
      // then A.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += length;
  }
  return out;
}

std::atomic<CodePage> g_systemCodePage{CodePage::kWestern};
std::atomic<CodePage> g_textCodePage{CodePage::kWestern};

}  // namespace

bool IsLeadByte(CodePage page, std::uint8_t byte) {
  if (page != CodePage::kJapanese) return false;
  // The gap between the ranges holds the single-byte half-width katakana.
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::u32string DecodeToUtf32(CodePage page, std::string_view bytes) {
  // Without exact, Decode fails only if no converter could be opened; non-empty input then becomes
  // a single replacement character.
  return Decode(page, bytes, false).value_or(std::u32string(bytes.empty() ? 0 : 1, kReplacementChar));
}

std::string EncodeFromUtf32(CodePage page, std::u32string_view text) {
  return Encode(page, text, false).value_or(std::string(text.empty() ? 0 : 1, '?'));
}

std::string DecodeToUtf8(CodePage page, std::string_view bytes) {
  return Utf32ToUtf8(DecodeToUtf32(page, bytes));
}

// A non-zero replacement means Utf8Decode has no failing path, so its result can be dereferenced
// unchecked.
std::string EncodeFromUtf8(CodePage page, std::string_view utf8) {
  // U+FFFD is never in either code page, so it encodes as "?".
  return EncodeFromUtf32(page, *Utf8Decode(utf8, kReplacementChar));
}

std::optional<std::u32string> DecodeToUtf32Exact(CodePage page, std::string_view bytes) {
  return Decode(page, bytes, true);
}

std::optional<std::string> EncodeFromUtf32Exact(CodePage page, std::u32string_view text) {
  return Encode(page, text, true);
}

std::optional<std::u32string> Utf8ToUtf32Exact(std::string_view utf8) { return Utf8Decode(utf8, 0); }

std::string Utf32ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      // U+3042 becomes E3 81 82: the top 4 bits, then 6, then 6.
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Relaxed order is enough because the page value stands alone and publishes no other data.
CodePage SystemCodePage() { return g_systemCodePage.load(std::memory_order_relaxed); }
void SetSystemCodePage(CodePage page) { g_systemCodePage.store(page, std::memory_order_relaxed); }

CodePage TextCodePage() { return g_textCodePage.load(std::memory_order_relaxed); }
void SetTextCodePage(CodePage page) { g_textCodePage.store(page, std::memory_order_relaxed); }

}  // namespace os
