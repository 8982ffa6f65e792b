// The character's voice lines: the mood and line tables, the finishing of
// the synthesizer's speech, and a small voice group spoken for real.
#include "tools/gen_assets/voice_lines.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/files/file_stream.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/files.h"
#include "tools/gen_assets/generated_files.h"
#include "tools/gen_assets/sound_analysis.h"
#include "tools/gen_assets/test_data_tree.h"

namespace {

using test_data_tree::ReadBytes;

// The comment line above the header is part of the test, since a table may open with notes. "low"
// is the second mood, so the tests below find it at index 1.
constexpr const char* kMoods =
    "# moods\nmood\twords_per_minute\tpitch\trange\tgain_db\nbright\t170\t60\t70\t0\nlow\t140\t40\t30\t-2\n";

// A gtest ASSERT needs a function returning void, so a failed parse is only noted here and an
// empty vector handed back. A caller that indexes the moods has to check the size first.
std::vector<VoiceMood> Moods() {
  std::vector<std::string> errors;
  auto moods = ParseVoiceMoods(kMoods, "moods.tsv", &errors);
  EXPECT_TRUE(moods);
  return moods.value_or(std::vector<VoiceMood>{});
}

TEST(VoiceTables, ReadMoodsAndLines) {
  const std::vector<VoiceMood> moods = Moods();
  ASSERT_EQ(moods.size(), 2u);
  EXPECT_EQ(moods[1].name, "low");
  EXPECT_EQ(moods[1].wordsPerMinute, 140);
  EXPECT_DOUBLE_EQ(moods[1].gainDb, -2.0);
  std::vector<std::string> errors;
  const auto lines =
      ParseVoiceLines("file\tmood\tcue\ttext\nA_01.wav\tlow\tgreeting\tHello there!\n", "voices.tsv", moods, &errors);
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 1u);
  // A line points into the vector of moods it was parsed with instead of holding a copy, so that
  // vector must outlive the lines and must not be resized while they are in use.
  EXPECT_EQ((*lines)[0].mood, &moods[1]);
  EXPECT_EQ((*lines)[0].text, "Hello there!");
  EXPECT_EQ((*lines)[0].line, 2);
}

TEST(VoiceTables, RefuseLinesThatCannotBeSpokenOrRepeatAnother) {
  const std::vector<VoiceMood> moods = Moods();
  struct Case {
    const char* rows;
    const char* message;
  };
  const Case cases[] = {
      {"A.wav\tangry\tx\tHi!\n", "voices.tsv:2: no mood \"angry\""},
      {"A.mp3\tlow\tx\tHi!\n", "voices.tsv:2: \"A.mp3\": a file name ending in .wav"},
      {"A.wav\tlow\tx\tHi!\nA.wav\tlow\tx\tHo!\n", "voices.tsv:3: \"A.wav\" is made twice"},
      {"A.wav\tlow\tx\tHi!\nB.wav\tbright\tx\tHi!\n", "voices.tsv:3: \"Hi!\" is said by another line too"},
      {"A.wav\tlow\tx\t  \n", "voices.tsv:2: a line says nothing"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseVoiceLines(std::string("file\tmood\tcue\ttext\n") + c.rows, "voices.tsv", moods, &errors));
    // Stops the test before front() would be called on an empty vector.
    ASSERT_FALSE(errors.empty()) << c.rows;
    EXPECT_EQ(errors.front(), c.message);
  }
  std::vector<std::string> errors;
  // 500 words a minute is the one value out of range here; the other cells hold values a mood may
  // have.
  EXPECT_FALSE(ParseVoiceMoods("mood\twords_per_minute\tpitch\trange\tgain_db\nx\t500\t50\t50\t0\n", "m.tsv", &errors));
  // The two rows differ in pitch and range, so the shared name alone makes them a repeat. The list
  // still holds the messages of the call above, hence back() for the newest one.
  EXPECT_FALSE(ParseVoiceMoods("mood\twords_per_minute\tpitch\trange\tgain_db\nx\t150\t50\t50\t0\nx\t150\t5\t5\t0\n",
                               "m.tsv", &errors));
  EXPECT_EQ(errors.back(), "m.tsv:3: the mood \"x\" is named twice");
}

// Speech-like test input: bursts of a tone with pauses between them.
std::vector<std::int16_t> Bursts(const std::vector<std::pair<double, double>>& toneAndPause, double level) {
  // Starts with 0.3 s of silence, about 6,615 samples, so that there is a lead to trim.
  std::vector<std::int16_t> speech(static_cast<std::size_t>(0.3 * kSoundRate), 0);
  for (const auto& [tone, pause] : toneAndPause) {
    for (int i = 0; i < static_cast<int>(tone * kSoundRate); ++i) {
      // A 300 Hz sine, 73.5 samples to a period. Each burst starts again at phase zero. The level
      // must stay within 1.0 for the value to fit 16 bits; 0.9 peaks near 29,490.
      speech.push_back(
          static_cast<std::int16_t>(level * 32767.0 * std::sin(2.0 * 3.14159265 * 300.0 * i / kSoundRate)));
    }
    speech.resize(speech.size() + static_cast<std::size_t>(pause * kSoundRate), 0);
  }
  return speech;
}

TEST(VoiceFinish, TrimsSilenceShortensLongPausesAndSetsTheLoudness) {
  // The input lasts 0.3 + 0.4 + 0.6 + 0.4 + 0.5 = 2.2 s. The two levels, 0.05 and 0.9, lie about
  // 25 dB apart, yet both must come out equally loud.
  const PcmSound quiet = FinishVoiceLine(Bursts({{0.4, 0.6}, {0.4, 0.5}}, 0.05), 0.0);
  const PcmSound loud = FinishVoiceLine(Bursts({{0.4, 0.6}, {0.4, 0.5}}, 0.9), 0.0);
  // 0.8 s of tone, the pause cut to 0.16 s, a short lead and a tail with the room.
  EXPECT_GT(quiet.Seconds(), 0.95);
  // With the 0.6 s pause left whole, tone and pause alone would take 1.4 s and break this bound.
  EXPECT_LT(quiet.Seconds(), 1.35);
  const SoundFigures q = MeasureSound(quiet), l = MeasureSound(loud);
  EXPECT_NEAR(q.loudestDb, -15.0, 0.5);
  EXPECT_NEAR(l.loudestDb, q.loudestDb, 0.1);
  EXPECT_LT(l.peakDb, -1.4);
  EXPECT_EQ(quiet.samples.front(), 0);
  EXPECT_EQ(quiet.samples.back(), 0);
  // The mood's gain moves the level.
  EXPECT_NEAR(MeasureSound(FinishVoiceLine(Bursts({{0.4, 0.1}}, 0.3), -3.0)).loudestDb, -18.0, 0.5);
  // Pure silence has no loudest moment to raise, so the result is an empty sound.
  EXPECT_TRUE(FinishVoiceLine(std::vector<std::int16_t>(1000, 0), 0.0).samples.empty());
}

// A failed ASSERT leaves only this helper, not the test that called it; the test runs on with the
// failure recorded.
void WriteText(const std::string& path, const std::string& text) {
  std::vector<std::string> errors;
  ASSERT_TRUE(WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()), &errors)) << path;
}

TEST(VoiceGroup, SpeaksEachLineTheSameWayEveryTime) {
  os::ScopedTempFolder folder;
  const std::string sources = folder.Program("data");
  WriteText(sources + "\\sound\\voice\\Tester.voice", "name tester\nlanguage en-us\ngender female\npitch 150 250\n");
  WriteText(sources + "\\sound\\voice\\moods.tsv", kMoods);
  WriteText(sources + "\\sound\\voices.tsv",
            "file\tmood\tcue\ttext\nTester_01.wav\tbright\tgreeting\tHello there!\n"
            "Tester_02.wav\tlow\tfarewell\tGoodbye.\n");
  std::vector<std::string> errors;
  // The message after << is evaluated only on failure, so front() is not called on the empty list
  // of a successful build.
  ASSERT_TRUE(BuildVoiceGroup("Tester", sources, folder.Program("out1"), &errors)) << errors.front();
  ASSERT_TRUE(BuildVoiceGroup("Tester", sources, folder.Program("out2"), &errors)) << errors.front();
  const std::string voices = "\\Audio\\Tester\\English\\";
  EXPECT_TRUE(os::FileExists(folder.Program("out1" + voices + "dummy.txt")));
  std::vector<PcmSound> lines;
  for (const char* name : {"Tester_01.wav", "Tester_02.wav"}) {
    const auto bytes = ReadBytes(folder.Program("out1" + voices + "Internal\\" + name));
    // Two builds from the same sources must match byte for byte. Equal files could still both be
    // broken, so one of them is decoded and measured as well.
    EXPECT_EQ(bytes, ReadBytes(folder.Program("out2" + voices + "Internal\\" + name))) << name;
    std::string error;
    const auto sound = DecodeWav(bytes, &error);
    ASSERT_TRUE(sound) << error;
    lines.push_back(*sound);
  }
  // Something was said: speech fills the middle of the spectrum.
  for (const PcmSound& line : lines) {
    const SoundFigures figures = MeasureSound(line);
    EXPECT_GT(figures.seconds, 0.4);
    EXPECT_GT(figures.centroidHz, 300.0);
    EXPECT_LT(figures.centroidHz, 3000.0);
    EXPECT_LT(figures.peakDb, -1.4);
  }
}

}  // namespace
