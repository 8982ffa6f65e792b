/*
 * Checks the text readers and the decimal formatters on literal text, looking at where the cursor
 * ends up as well as at the result. Plain numbers run through a table of cases, and the two quoted
 * readers share one templated checker because they differ only in value type. The token test
 * switches the system code page and ends on the Western one, since ReadToken asks for the page at
 * each call.
 */
#include "platform/files/text_tokens.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>

#include "platform/os/codepage.h"

namespace {

TEST(TextTokens, SkipBlanksStopsAtTextOrEnd) {
  const char* text = " \t\r\nx";
  EXPECT_EQ(SkipBlanks(text), 0);
  EXPECT_EQ(*text, 'x');
  const char* blank = " \t ";
  EXPECT_EQ(SkipBlanks(blank), 1);
  EXPECT_EQ(*blank, 0);
}

TEST(TextTokens, MatchKeywordIgnoresCaseAndNeedsOnlyAPrefix) {
  const char* text = "  <Font size=\"+1\">";
  // The text agrees with "<FOX" for three characters before it differs, so this shows that a
  // partial match does not move the cursor.
  EXPECT_FALSE(MatchKeyword(text, "<FOX"));
  EXPECT_EQ(text[0], ' ');  // unchanged after a failed match
  EXPECT_TRUE(MatchKeyword(text, "<FONT"));
  EXPECT_STREQ(text, " size=\"+1\">");
  EXPECT_FALSE(MatchKeyword(text, nullptr));
  const char* shortText = "<B";
  // The text runs out before the keyword does, which counts as a mismatch.
  EXPECT_FALSE(MatchKeyword(shortText, "<BR>"));
  EXPECT_STREQ(shortText, "<B");
}

TEST(TextTokens, ParseNumber) {
  struct Case {
    const char* text;
    int result;
    std::int32_t value;
    // What must be left at the cursor afterwards, on failures too.
    const char* rest;
  };
  const Case cases[] = {
      {" -12 tail", kTokenOk, -12, " tail"},
      {"+7", kTokenOk, 7, ""},
      {"\t400300", kTokenOk, 400300, ""},
      {"2147483647", kTokenOk, 2147483647, ""},
      {"-2147483648", kTokenOk, std::numeric_limits<std::int32_t>::min(), ""},
      {"799599599x", kTokenOk, 799599599, "x"},  // three packed fields
      {"4294967295", kTokenOk, -1, ""},          // wraps modulo 2^32
      {"word", kTokenNoDigit, 0, "word"},
      {"-x", kTokenNoDigit, 0, "x"},
      {"   ", kTokenEndOfText, 0, ""},
      {"", kTokenEndOfText, 0, ""},
  };
  for (const Case& c : cases) {
    const char* cursor = c.text;
    // 99 is no case's expected value, so a reader that leaves the output untouched on failure is
    // caught.
    std::int32_t value = 99;
    EXPECT_EQ(ParseNumber(cursor, value), c.result) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_STREQ(cursor, c.rest) << c.text;
  }
}

template <class T>
struct QuotedCase {
  const char* text;
  int result;
  T value;
};

// Runs a quoted reader over a table of cases; the value is checked where the read succeeds.
template <class T>
void CheckQuoted(int (*parse)(const char*&, T&), std::initializer_list<QuotedCase<T>> cases) {
  for (const QuotedCase<T>& c : cases) {
    const char* cursor = c.text;
    T value = 99;
    EXPECT_EQ(parse(cursor, value), c.result) << c.text;
    if (c.result == kTokenOk) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(TextTokens, ParseQuotedNumber) {
  CheckQuoted<std::int32_t>(ParseQuotedNumber, {{" \"+1\">", kTokenOk, 1},
                                                {"\"-2\"", kTokenOk, -2},
                                                {"\"12", kTokenMalformed, 0},
                                                {"12\"", kTokenMalformed, 0},
                                                {"\"\"", kTokenNoDigit, 0},
                                                {"  ", kTokenEndOfText, 0}});
  // CheckQuoted does not look at the cursor, so this part checks that it stops just past the
  // closing quote.
  const char* cursor = "\"+1\">";
  std::int32_t value = 0;
  ASSERT_EQ(ParseQuotedNumber(cursor, value), kTokenOk);
  EXPECT_STREQ(cursor, ">");
}

// "#123456" has three different bytes, so a swapped channel shows: 0x12 lands low, 0x34 stays in
// the middle and 0x56 goes high.
TEST(TextTokens, ParseQuotedColorStoresRedInTheLowByte) {
  CheckQuoted<std::uint32_t>(ParseQuotedColor, {{"\"#FF8000\"", kTokenOk, 0x000080FFu},
                                                {"\"#ff8000\"", kTokenOk, 0x000080FFu},
                                                {"\"#123456\"", kTokenOk, 0x00563412u},
                                                {"\"#F\"", kTokenOk, 0x000F0000u},
                                                {"\"FF8000\"", kTokenMalformed, 0},
                                                {"\"#FF8000", kTokenMalformed, 0},
                                                {"\"#\"", kTokenNoDigit, 0},
                                                {"", kTokenEndOfText, 0}});
}

TEST(TextTokens, ReadTokenKeepsDoubleByteCharactersWhole) {
  const char* text = "title.bmp 12";
  EXPECT_EQ(ReadToken(text), "title.bmp");
  EXPECT_STREQ(text, " 12");

  os::SetSystemCodePage(os::CodePage::kJapanese);
  // The literal is split because a hex escape takes every hex digit that follows it, and b is one.
  const char* japanese = "a\x81\x20" "b c";  // 0x20 after a lead byte is its trail byte
  EXPECT_EQ(ReadToken(japanese), "a\x81\x20" "b");
  const char* cut = "ab\x81";
  EXPECT_EQ(ReadToken(cut), "ab\x81");
  EXPECT_EQ(*cut, 0);
  os::SetSystemCodePage(os::CodePage::kWestern);
  // In the Western page 0x81 is no lead byte, so the space after it ends the token.
  const char* western = "a\x81 b";
  EXPECT_EQ(ReadToken(western), "a\x81");
}

TEST(TextTokens, Decimal) {
  std::string out;
  Int64ToDecimal(0, out);
  EXPECT_EQ(out, "0");
  Int64ToDecimal(-45, out);
  EXPECT_EQ(out, "-45");
  // This value has no positive counterpart in 64 bits, so negating it as a signed number would
  // overflow.
  Int64ToDecimal(std::numeric_limits<std::int64_t>::min(), out);
  EXPECT_EQ(out, "-9223372036854775808");
  Int64ToDecimalWidth(7, out, 3);
  EXPECT_EQ(out, "007");
  Int64ToDecimalWidth(12345, out, 3);
  EXPECT_EQ(out, "345");
  // An exact fit is neither padded nor cut.
  Int64ToDecimalWidth(123, out, 3);
  EXPECT_EQ(out, "123");
}

}  // namespace
