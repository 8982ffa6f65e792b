// Byte strings of the program's code pages (the Western single-byte page and
// the Japanese double-byte page) converted to and from Unicode.
//
// Every conversion is bounded by its input and never fails hard: a byte
// sequence that the code page does not define decodes to U+FFFD (one per bad
// byte; a lead byte cut off by the end of the input is one U+FFFD), and a
// character the code page cannot hold encodes as "?". The exact forms return
// nothing instead, for callers (file names) that must not guess.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace os {

enum class CodePage : std::uint16_t {
  kWestern = 1252,
  kJapanese = 932,
};

inline constexpr char32_t kReplacementChar = U'\uFFFD';

// True when the byte starts a two-byte character of the code page
// (Japanese: 0x81-0x9F and 0xE0-0xFC; Western: never).
bool IsLeadByte(CodePage page, std::uint8_t byte);

std::u32string DecodeToUtf32(CodePage page, std::string_view bytes);
std::string EncodeFromUtf32(CodePage page, std::u32string_view text);
std::string DecodeToUtf8(CodePage page, std::string_view bytes);
// Malformed UTF-8 input counts as characters the code page cannot hold.
std::string EncodeFromUtf8(CodePage page, std::string_view utf8);

// Exact forms: nothing when a byte is undefined or a character unmappable.
std::optional<std::u32string> DecodeToUtf32Exact(CodePage page, std::string_view bytes);
std::optional<std::string> EncodeFromUtf32Exact(CodePage page, std::u32string_view text);

// UTF-8 helpers shared by the host layer. Decoding rejects overlong forms,
// surrogates and values past U+10FFFF.
std::optional<std::u32string> Utf8ToUtf32Exact(std::string_view utf8);
std::string Utf32ToUtf8(std::u32string_view text);

// The code page of the program's byte strings (its "system code page"):
// Western unless start-up chooses otherwise. Set it once, before any path
// is mapped; file names are converted through it.
CodePage SystemCodePage();
void SetSystemCodePage(CodePage page);

// The code page of the game's texts (card and dialog texts, layout and menu
// texts), which the text layer turns into characters: the page of the
// language in use, set by the language selection; Western until then. File
// names keep the system code page whatever the language.
CodePage TextCodePage();
void SetTextCodePage(CodePage page);

}  // namespace os
