#include "lan/lan_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/codepage.h"
#include "platform/os/fake/scoped_code_page.h"

namespace {

using os::ScopedTextCodePage;

struct Sample {
  os::CodePage page;
  const char* narrow;
  std::u16string wide;
};

// Names in each code page and as the transport carries them.
const Sample kSamples[] = {
    {os::CodePage::kWestern, "", u""},
    {os::CodePage::kWestern, "Ash", u"Ash"},
    {os::CodePage::kWestern, "Jos\xE9", u"José"},
    {os::CodePage::kWestern, "Gr\xF6\xDF" "e \x80", u"Größe €"},
    {os::CodePage::kJapanese, "\x96\xBC\x91\x4F", u"名前"},
    {os::CodePage::kJapanese, "A\x83\x65\x83\x58\x83\x67\xB1", u"Aテストｱ"},
};

TEST(LanText, NamesConvertThroughTheTextCodePageBothWays) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.narrow);
    ScopedTextCodePage page(s.page);
    char16_t wide[64];
    char narrow[64];
    ASSERT_EQ(AnsiToWide(wide, s.narrow, 64), kLanOk);
    EXPECT_EQ(std::u16string(wide), s.wide);
    ASSERT_EQ(WideToAnsi(narrow, s.wide.c_str(), 64), kLanOk);
    EXPECT_STREQ(narrow, s.narrow);
  }
}

// The game keeps file names in the Western page whatever the language, and
// shows and types names in the page of the language: a Japanese player's
// name must leave as Japanese, and a German name that page cannot hold
// must arrive as "?" rather than as bytes the Japanese page misreads.
TEST(LanText, NamesFollowTheLanguageNotTheFileNamePage) {
  os::ScopedCodePage files(os::CodePage::kWestern);
  ScopedTextCodePage texts(os::CodePage::kJapanese);
  char16_t wide[16];
  ASSERT_EQ(AnsiToWide(wide, "\x96\xBC\x91\x4F", 16), kLanOk);
  EXPECT_EQ(std::u16string(wide), u"名前");
  char narrow[16];
  EXPECT_EQ(WideToAnsi(narrow, u"Jürgen", 16), kLanOk);
  EXPECT_STREQ(narrow, "J?rgen");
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

  // A double-byte character is never split: four bytes of room hold one
  // and a half, so only one goes.
  ScopedTextCodePage page(os::CodePage::kJapanese);
  char narrow[4];
  EXPECT_EQ(WideToAnsi(narrow, u"名前", 4), kLanFail);
  EXPECT_STREQ(narrow, "\x96\xBC");
  EXPECT_EQ(narrow[3], 0);
  EXPECT_EQ(WideToAnsi(narrow, u"abc", 4), kLanOk);
  EXPECT_STREQ(narrow, "abc");
}

TEST(LanText, WhatTheCodePageCannotHoldIsReplaced) {
  ScopedTextCodePage page(os::CodePage::kWestern);
  char16_t wide[8];
  // 0x81 is undefined in the Western page.
  EXPECT_EQ(AnsiToWide(wide, "a\x81" "b", 8), kLanOk);
  EXPECT_EQ(std::u16string(wide), u"a\uFFFDb");
  char narrow[16];
  EXPECT_EQ(WideToAnsi(narrow, u"a名b", 16), kLanOk);
  EXPECT_STREQ(narrow, "a?b");
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(WideToAnsi(narrow, lone, 16), kLanOk);
  EXPECT_STREQ(narrow, "a?b");
}

TEST(LanText, WholeCharactersOfAName) {
  ScopedTextCodePage page(os::CodePage::kJapanese);
  const std::string name = "a\x96\xBC\x91\x4F";  // "a名前"
  EXPECT_EQ(WholeCharacterBytes(name, 5), 5u);
  EXPECT_EQ(WholeCharacterBytes(name, 4), 3u);
  EXPECT_EQ(WholeCharacterBytes(name, 2), 1u);
  EXPECT_EQ(WholeCharacterBytes(name, 0), 0u);
  // A lead byte cut off by the end of the text counts as one byte.
  EXPECT_EQ(WholeCharacterBytes("a\x96", 9), 2u);
}

}  // namespace
