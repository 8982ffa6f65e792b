/*
 * Checks the conversions between two code pages, UTF-32 and UTF-8. The table test decodes each
 * case's bytes and, where no byte was lost, encodes the text back to the same bytes, directly and
 * through UTF-8. The tests after it cover what a round trip can't show: characters the page has no
 * code for, the lead byte ranges, malformed UTF-8, and a string that holds every byte value.
 */
#include "platform/os/codepage.h"

#include <gtest/gtest.h>

namespace {

using os::CodePage;

struct DecodeCase {
  CodePage page;
  std::string bytes;
  std::u32string text;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name a failing case by its
// bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << testing::PrintToString(c.bytes); }

class DecodeTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, DecodesAndEncodesBack) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(os::DecodeToUtf32(c.page, c.bytes), c.text);
  // A replacement character no longer tells which byte it came from: "a\x81z" decodes to a,
  // U+FFFD, z, and nothing there leads back to 0x81. Such cases are checked in one direction only.
  if (c.text.find(os::kReplacementChar) == std::u32string::npos) {
    EXPECT_EQ(os::EncodeFromUtf32(c.page, c.text), c.bytes);
    EXPECT_EQ(os::EncodeFromUtf8(c.page, os::DecodeToUtf8(c.page, c.bytes)), c.bytes);
  }
}

// A hex escape takes in every hex digit that follows it, so a literal must be split, as in "\x5C"
// "B", when the next character is one of 0-9 or A-F.
INSTANTIATE_TEST_SUITE_P(
    CodePages, DecodeTable,
    testing::Values(
        DecodeCase{CodePage::kWestern, "Deck", U"Deck"},
        DecodeCase{CodePage::kWestern, "\x80 caf\xE9 \x9F", U"\u20AC caf\u00E9 \u0178"},
        DecodeCase{CodePage::kWestern, "a\x81z", U"a\uFFFDz"},  // undefined byte
        DecodeCase{CodePage::kJapanese, "\x83\x4A\x81\x5B\x83\x68", U"\u30AB\u30FC\u30C9"},  // ka-a-do
        DecodeCase{CodePage::kJapanese, "\x93\xFA\x96\x7B\x8C\xEA", U"\u65E5\u672C\u8A9E"},
        DecodeCase{CodePage::kJapanese, "A\x81\x5C" "B", U"A\u2015B"},  // trail byte 0x5C is no backslash
        DecodeCase{CodePage::kJapanese, "\xB1\xB2", U"\uFF71\uFF72"},      // half-width kana: one byte each
        DecodeCase{CodePage::kJapanese, "ab\x82", U"ab\uFFFD"},           // lead byte cut off at the end
        DecodeCase{CodePage::kJapanese, "\x81\x20x", U"\uFFFD x"},        // bad trail byte
        DecodeCase{CodePage::kJapanese, "", U""}));

TEST(CodePage, UnmappableCharactersEncodeAsQuestionMarks) {
  EXPECT_EQ(os::EncodeFromUtf32(CodePage::kWestern, U"\u65E5x\u00E9"), "?x\xE9");
  EXPECT_EQ(os::EncodeFromUtf32(CodePage::kJapanese, U"\u00E9a"), "?a");
  // 0xD800 is a surrogate and 0x110000 lies just past the last code point. The string is built
  // from numbers because a literal can't spell either of them.
  EXPECT_EQ(os::EncodeFromUtf32(CodePage::kJapanese, std::u32string{0xD800, U'a', 0x110000}), "?a?");
  // 0xFF can't occur in UTF-8, and 0xC3 starts a two-byte form that ends too early; each gives one
  // mark.
  EXPECT_EQ(os::EncodeFromUtf8(CodePage::kWestern, "a\xFF\xC3"), "a??");  // malformed UTF-8
  EXPECT_FALSE(os::EncodeFromUtf32Exact(CodePage::kWestern, U"\u65E5"));
  EXPECT_FALSE(os::DecodeToUtf32Exact(CodePage::kJapanese, "\x82"));
}

TEST(CodePage, LeadBytes) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never
  // end.
  for (int b = 0; b < 256; ++b) {
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(os::IsLeadByte(CodePage::kJapanese, static_cast<std::uint8_t>(b)), lead) << b;
    EXPECT_FALSE(os::IsLeadByte(CodePage::kWestern, static_cast<std::uint8_t>(b)));
  }
}

TEST(CodePage, Utf8RejectsMalformedForms) {
  EXPECT_EQ(os::Utf8ToUtf32Exact("a\xE3\x81\x82"), std::u32string(U"a\u3042"));
  EXPECT_EQ(os::Utf8ToUtf32Exact("\xF0\x9F\x82\xA1"), std::u32string(U"\U0001F0A1"));
  // In order: an overlong slash, an encoded surrogate, a value above 0x10FFFF, a three-byte form
  // cut short, and a lone continuation byte.
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE3\x81", "\x80"}) {
    EXPECT_FALSE(os::Utf8ToUtf32Exact(bad)) << bad;
  }
}

TEST(CodePage, EveryByteStringDecodesWithinBounds) {
  // Any input decodes to at most one character per byte, without failing.
  std::string all;
  for (int b = 255; b >= 0; --b) all.push_back(static_cast<char>(b));
  for (CodePage page : {CodePage::kWestern, CodePage::kJapanese}) {
    const auto text = os::DecodeToUtf32(page, all);
    EXPECT_LE(text.size(), all.size());
    // A character takes at most two bytes, so 256 bytes give at least 128 characters.
    EXPECT_GE(text.size(), all.size() / 2);
  }
}

}  // namespace
