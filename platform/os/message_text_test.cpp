/*
 * Checks how message box texts are wrapped and how typographic marks become plain ones. The
 * wrapping tests split the result back into lines and measure each in columns with their own
 * counter, independent of the code under test. Long texts are held to rules that any choice of
 * breaks must meet, short ones to the exact result.
 */
#include "platform/os/message_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Goes by the UTF-8 lead byte alone, so the line must be valid and start on a whole character.
// Three-byte characters from lead 0xE3 up count as wide: "保" (E4 BF 9D) adds 2, "é" (C3 A9) adds
// 1.
std::size_t Columns(const std::string& line) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    columns += length == 3 && lead >= 0xE3 ? 2 : 1;
    i += length;
  }
  return columns;
}

// A blank line between paragraphs comes back as an empty string; a line break at the very end adds
// no line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(MessageText, LongTextsWrapBetweenWordsAndInsidePathsAndKeepEveryCharacter) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"words",
       "The saved deck \"/home/ana/.local/share/zantri-morvane/Zantri! Morvane Common/deck.vdc\" is damaged, so the "
       "starter deck takes its place. The file as it was is kept as \"/home/ana/.local/share/zantri-morvane/"
       "Zantri! Morvane Common/deck.vdc.bak\"."},
      {"one long path", "/a/very/long/path/without/any/space/that/goes/on/and/on/and/on/and/on/to/its/file.dat"},
      {"no break at all", std::string(150, 'x')},
      {"Japanese", "保存したデッキ「/home/ana/deck.vdc」が壊れているため、スターターデッキに置き換えます。"
                   "元のファイルはそのまま残し、上書きしません。"},
      {"paragraphs", "Sound Error!\n\nNo sound device could be opened, so the game goes on without sound."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string wrapped = os::WrapMessageText(c.text, 40);
    std::string joined;
    for (const std::string& line : Lines(wrapped)) {
      EXPECT_LE(Columns(line), 40u) << line;
      EXPECT_TRUE(line.empty() || (line.front() != ' ' && line.back() != ' ')) << line;
      joined += line;
    }
    // Spaces go from both sides, since wrapping may drop them at a break; a lost, doubled or moved
    // byte still shows. Going byte by byte is enough, because no byte of a multi-byte UTF-8
    // character equals a space or a line break.
    std::string expected;
    for (char ch : c.text)
      if (ch != ' ' && ch != '\n') expected += ch;
    std::string got;
    for (char ch : joined)
      if (ch != ' ') got += ch;
    EXPECT_EQ(got, expected) << "nothing lost but spaces and breaks";
  }
  EXPECT_EQ(os::WrapMessageText("short text", 40), "short text");
  EXPECT_EQ(os::WrapMessageText("Sound Error!\n\nGoes on.", 40), "Sound Error!\n\nGoes on.");
  // A path breaks after a separator rather than inside a name.
  EXPECT_EQ(os::WrapMessageText("/abcdef/ghijkl/mnopqr", 12), "/abcdef/\nghijkl/\nmnopqr");
}

// Japanese lines do not start with "。" "、" "」" nor end with "「".
TEST(MessageText, JapaneseLinesNeverStartWithClosingPunctuation) {
  const std::string text =
      "進行状況ファイル「/home/ana/.local/share/zantri-morvane/Zantri! Morvane Common/system.dat」が見つかりません。"
      "以前の控えも読み込めなかったため、スターターのコレクションと初期設定で始め直します。"
      "進行状況ファイルの控えをお持ちの場合は、ゲームを終了してから元の場所に戻してください。";
  // Each width shifts the breaks, so a mark that sits mid-line at one width can reach the edge at
  // another.
  for (std::size_t columns = 20; columns <= 64; ++columns) {
    SCOPED_TRACE(columns);
    for (const std::string& line : Lines(os::WrapMessageText(text, columns))) {
      // The text has no line breaks of its own, so an empty line could only come from the
      // wrapping.
      ASSERT_FALSE(line.empty());
      EXPECT_LE(Columns(line), columns) << line;
      for (const char* closing : {"。", "、", "」"}) EXPECT_FALSE(line.starts_with(closing)) << line;
      EXPECT_FALSE(line.ends_with("「")) << line;
    }
  }
}

TEST(MessageText, TypographicPunctuationBecomesPlainForTheBoxFonts) {
  // The umlaut and the corner brackets must pass through unchanged. One ellipsis becomes three
  // full stops, so the result can be wider than the input.
  EXPECT_EQ(os::PlainPunctuation("Die Datei \u201E/a/b\u201C \u2013 \u201Aja\u2018\u2026 \u00E4 \u300C\u300D"),
            "Die Datei \"/a/b\" - 'ja'... \u00E4 \u300C\u300D");
}

}  // namespace
