#include "lan/lan_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(LanText, RoundTripKeepsEveryCharacter) {
  const char* samples[] = {"", "Ash", "Größe", "名前テスト", "a\xF0\x9F\x83\x8F" "b"};
  for (const char* sample : samples) {
    char16_t wide[64];
    char narrow[64];
    ASSERT_EQ(AnsiToWide(wide, sample, 64), kLanOk) << sample;
    ASSERT_EQ(WideToAnsi(narrow, wide, 64), kLanOk) << sample;
    EXPECT_STREQ(narrow, sample);
  }
}

TEST(LanText, BadArgumentsWriteNothing) {
  char16_t wide[4] = {u'x', u'x', u'x', u'x'};
  char narrow[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(AnsiToWide(wide, "ab", 0), kLanInvalidArg);
  EXPECT_EQ(AnsiToWide(nullptr, "ab", 4), kLanInvalidArg);
  EXPECT_EQ(AnsiToWide(wide, nullptr, 4), kLanInvalidArg);
  EXPECT_EQ(WideToAnsi(narrow, u"ab", -1), kLanInvalidArg);
  EXPECT_EQ(WideToAnsi(narrow, nullptr, 4), kLanInvalidArg);
  EXPECT_EQ(wide[0], u'x');
  EXPECT_EQ(narrow[0], 'x');
}

TEST(LanText, SourceThatDoesNotFitFailsAndStaysTerminated) {
  char16_t wide[4];
  EXPECT_EQ(AnsiToWide(wide, "abcdef", 4), kLanFail);
  EXPECT_EQ(std::u16string(wide), u"abc");
  EXPECT_EQ(wide[3], 0);

  // A character is never split: three bytes of room hold one "é" and no half.
  char narrow[4];
  EXPECT_EQ(WideToAnsi(narrow, u"éé", 4), kLanFail);
  EXPECT_STREQ(narrow, "é");
  EXPECT_EQ(WideToAnsi(narrow, u"abc", 4), kLanOk);
  EXPECT_STREQ(narrow, "abc");
}

TEST(LanText, MalformedInputBecomesReplacementCharacter) {
  char16_t wide[8];
  EXPECT_EQ(AnsiToWide(wide, "a\xC3(\xFF", 8), kLanOk);
  EXPECT_EQ(std::u16string(wide), u"a\uFFFD(\uFFFD");
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  char narrow[16];
  EXPECT_EQ(WideToAnsi(narrow, lone, 16), kLanOk);
  EXPECT_STREQ(narrow, "a\xEF\xBF\xBD" "b");
}
