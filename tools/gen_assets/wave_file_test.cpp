// The wave files of the sounds, and the words and tables of the recipes.
#include "tools/gen_assets/wave_file.h"

#include <gtest/gtest.h>

#include "tools/gen_assets/recipe_text.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the header byte by byte, low byte first: 0x22 0x56 is the rate of 22,050, and 0x88 0x58
// 0x01 is 88,200 bytes a second, the rate times 4 bytes a frame.
TEST(WaveFile, IsRiffWaveWithAPcmFormatAndTheSamples) {
  PcmSound sound;
  sound.channels = 2;
  sound.samples = {1, -2, 0x1234, -32767};
  const Bytes expected = {'R', 'I', 'F', 'F', 44, 0, 0,    0,    'W', 'A', 'V',  'E',  'f',  'm',  't',  ' ', 16, 0,
                          0,   0,   1,   0,   2,  0, 0x22, 0x56, 0,   0,   0x88, 0x58, 1,    0,    4,    0,   16, 0,
                          'd', 'a', 't', 'a', 8,  0, 0,    0,    1,   0,   0xFE, 0xFF, 0x34, 0x12, 0x01, 0x80};
  EXPECT_EQ(EncodeWav(sound), expected);
  std::string error;
  const auto back = DecodeWav(expected, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->rate, 22050);
  EXPECT_EQ(back->channels, 2);
  EXPECT_EQ(back->samples, sound.samples);
  // Four samples in two channels are two frames.
  EXPECT_DOUBLE_EQ(back->Seconds(), 2.0 / 22050);
}

TEST(WaveFile, ReadsOnlyWellFormedSixteenBitFiles) {
  PcmSound sound;
  sound.samples = {5, 6};
  const Bytes good = EncodeWav(sound);
  struct Case {
    const char* what;
    Bytes bytes;
    const char* error;
  };
  Bytes notPcm = good;
  // Byte 20 is the low byte of the format tag, which must be 1 for PCM.
  notPcm[20] = 3;
  Bytes longChunk = good;
  // Byte 40 is the low byte of the data size; it now claims 200 bytes where 4 follow.
  longChunk[40] = 200;
  // Cut at the chunk borders, 12 and 36, so both chunks stay whole and only their order is wrong.
  Bytes dataFirst(good.begin(), good.begin() + 12);
  dataFirst.insert(dataFirst.end(), good.begin() + 36, good.end());
  dataFirst.insert(dataFirst.end(), good.begin() + 12, good.begin() + 36);
  const Case cases[] = {
      {"not RIFF", Bytes(good.begin() + 4, good.end()), "not a RIFF/WAVE file"},
      {"float samples", notPcm, "not 16-bit PCM"},
      {"a chunk past the end", longChunk, "a chunk runs past the end of the file"},
      {"data before fmt", dataFirst, "\"data\" before \"fmt \""},
      {"no data", Bytes(good.begin(), good.begin() + 36), "no \"data\" chunk"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeWav(c.bytes, &error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST(WaveFile, RoundsFloatSamplesAndStopsShortOfFullScale) {
  // The last value comes to about half a step and rounds to 0; those beyond full scale stop at
  // 32,767 on either side.
  const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f, -2.0f, 1.0f / 65534.0f};
  EXPECT_EQ(ToPcm16(samples), (std::vector<std::int16_t>{0, 16384, -16384, 32767, -32767, 32767, -32767, 0}));
}

TEST(RecipeText, SplitsWordsAndDropsCommentsButKeepsSharps) {
  const auto lines = RecipeLines("# a comment\n  sound  a.wav\tpeak=-3  # the peak\r\n\nlayer freq=F#5\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].number, 2);
  EXPECT_EQ(lines[0].words, (std::vector<std::string_view>{"sound", "a.wav", "peak=-3"}));
  EXPECT_EQ(lines[1].number, 4);
  EXPECT_EQ(lines[1].words, (std::vector<std::string_view>{"layer", "freq=F#5"}));
  EXPECT_EQ(ParseNumber("-2.5"), -2.5);
  // A number must fill the whole word; a valid start is not enough.
  EXPECT_FALSE(ParseNumber("2.5x"));
  EXPECT_FALSE(ParseInteger("2.5"));
  std::string_view key, value;
  // The split is at the first equals sign, so a value may hold more of them. Neither side may be
  // empty.
  EXPECT_TRUE(SplitKeyValue("a=b=c", &key, &value));
  EXPECT_EQ(value, "b=c");
  EXPECT_FALSE(SplitKeyValue("=b", &key, &value));
  EXPECT_FALSE(SplitKeyValue("a=", &key, &value));
}

TEST(RecipeText, ReadsTablesByTheirHeader) {
  std::vector<std::string> errors;
  const auto rows = ReadTsv("# notes\nname\tvalue\na\t1\n\nb\t2\n", "t.tsv", {"name", "value"}, &errors);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[1].line, 5);
  EXPECT_EQ((*rows)[1].cells[0], "b");
  EXPECT_FALSE(ReadTsv("name\tother\na\t1\n", "t.tsv", {"name", "value"}, &errors));
  // The list is shared by the calls that follow and keeps growing, so back() reads the message of
  // the latest one.
  EXPECT_EQ(errors.back(), "t.tsv:1: the header must name the columns name, value");
  EXPECT_FALSE(ReadTsv("name\tvalue\na\t1\tx\n", "t.tsv", {"name", "value"}, &errors));
  EXPECT_EQ(errors.back(), "t.tsv:2: 3 columns, not 2");
  // With no header there is no line to point at, so the message carries the label alone.
  EXPECT_FALSE(ReadTsv("# nothing\n", "t.tsv", {"name", "value"}, &errors));
  EXPECT_EQ(errors.back(), "t.tsv: no header line");
}

}  // namespace
