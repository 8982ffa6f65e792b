// The music's note text and its rendering by the General MIDI synthesizer.
#include "tools/gen_assets/music.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/os/files.h"
#include "tools/gen_assets/sound_analysis.h"

namespace {

// Checks note text by parsing small pieces and comparing keys, ticks and messages with values
// worked out by hand, then renders pieces through the real sound font and measures the samples.
// Parse and Piece build the input for most tests; the table of faulty texts calls ParseMusic
// directly, since it needs the messages. Times are counted in quarters of 5760 ticks, a fourth of
// the 23040 in a whole note.
constexpr std::int64_t kQuarter = kTicksPerWhole / 4;

// A failed parse is reported with its first message but doesn't stop the test: the caller gets an
// empty piece. A test that indexes the notes should therefore assert their count first.
MusicPiece Parse(const std::string& text) {
  std::vector<std::string> errors;
  const auto piece = ParseMusic(text, "m.txt", &errors);
  EXPECT_TRUE(piece) << (errors.empty() ? "" : errors.front());
  return piece.value_or(MusicPiece{});
}

// Fixes tempo and meter, so one bar is 23040 ticks and lasts 2 s. The header must hold a form
// line, and the tracks must come after it.
std::string Piece(const std::string& header, const std::string& tracks) {
  return "tempo 120\nmeter 4/4\n" + header + "\n" + tracks;
}

// The rest makes no note and the tie joins two lengths into one, which leaves 11 notes. Bar one
// adds up as 1/4 + 1/8 + 1/8 + 3/8 + 1/16 + 1/16.
TEST(MusicText, PlaysNotesInTheKeyWithTheirLengths) {
  const MusicPiece piece = Parse(Piece("key D major\nform loop",
                                       "track t program=1 octave=4 velocity=80 gate=50\n"
                                       "| f4 f=8 c#8 e-4. b16 r16 | o5 c2^8 > c8 < l16 c c c c |\n"));
  ASSERT_EQ(piece.notes.size(), 11u);
  struct Expected {
    int key;
    std::int64_t start, length;
  };
  const Expected expected[] = {
      {66, 0, kQuarter},                      // F#4 from the key
      {65, kQuarter, kQuarter / 2},           // natural F4
      {61, 3 * kQuarter / 2, kQuarter / 2},   // C#4
      {63, 2 * kQuarter, 3 * kQuarter / 2},   // E-flat4, dotted
      {71, 7 * kQuarter / 2, kQuarter / 4},   // B4
      {73, 4 * kQuarter, 5 * kQuarter / 2},   // C#5 tied
      {85, 13 * kQuarter / 2, kQuarter / 2},  // C#6
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const MusicNote& note = piece.notes[i];
    EXPECT_EQ(note.key, expected[i].key) << i;
    EXPECT_EQ(note.start, expected[i].start) << i;
    // Gate shortens the sound, not the spacing: the first F# ends at tick 2880, yet the next note
    // still starts at 5760.
    EXPECT_EQ(note.end - note.start, expected[i].length / 2) << i;  // gate 50
    EXPECT_EQ(note.velocity, 80);
  }
  EXPECT_EQ(piece.notes.back().key, 73);  // "<" went back to octave 5
  EXPECT_EQ(piece.length, 2 * kTicksPerWhole);
}

// Notes are listed track by track, not by time: index 4 is the D at tick 11520, ahead of drum
// notes that start at 0. The repeated group lasts 1/8 + 3/24, one quarter, so its second pass
// begins at index 8 on the fourth quarter.
TEST(MusicText, ChordsShareALengthAndRepeatsRepeat) {
  const MusicPiece piece = Parse(Piece("key C major\nform end tail=1",
                                       "track t program=1 octave=4\n| (c e g >c)2 {d8 e24 e24 e24}2 |\n"
                                       "drums d\n| {(k h)8 h8}4 |\n"));
  std::vector<int> chord, drums;
  for (const MusicNote& note : piece.notes) {
    // Channel 9, counted from 0, is General MIDI's percussion channel, where the key picks the
    // drum: 36 for k, 42 for h.
    if (note.channel == 9) drums.push_back(note.key);
    if (note.start == 0 && note.channel == 0) chord.push_back(note.key);
  }
  EXPECT_EQ(chord, (std::vector<int>{60, 64, 67, 72}));
  EXPECT_EQ(piece.notes[4].key, 62);  // the octave came back after the chord
  EXPECT_EQ(piece.notes[4].start, 2 * kQuarter);
  EXPECT_EQ(piece.notes[8].start, 3 * kQuarter);  // the second time round
  EXPECT_EQ(drums, (std::vector<int>{36, 42, 42, 36, 42, 42, 36, 42, 42, 36, 42, 42}));
  EXPECT_EQ(piece.tracks[0].channel, 0);
  EXPECT_EQ(piece.tracks[1].channel, 9);
  EXPECT_FALSE(piece.loops);
  EXPECT_DOUBLE_EQ(piece.tailSeconds, 1.0);
}

TEST(MusicText, ReportsEveryFaultWithItsLine) {
  // A null message means only that the text must be refused, whatever the wording.
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"tempo 120\ntrack t program=1\n| c4 |\n", "m.txt:1: the piece needs a form line (loop, or end tail=SECONDS)"},
      {"form loop\ntrack t program=1\n| c4 c4 c4 | c1 |\n", "m.txt:3: track t: bar 1 lasts 17280 ticks, not 23040"},
      {"form loop\ntrack t program=1\n| c1 | c2\n",
       "m.txt:3: track t: the track ends inside bar 2: a loop lasts whole bars"},
      {"form loop\ntrack t program=1\n| c1 | c1 |\ntrack u program=2\n| c1 |\n",
       "m.txt:4: track u lasts 1 bars, the piece 2"},
      {"form loop\ntrack t\n| c1 |\n", "m.txt:2: a track needs program="},
      {"form loop\ntrack t program=129\n| c1 |\n", "m.txt:2: program needs a whole number from 1 to 128"},
      {"form loop\ndrums d program=1\n| k1 |\n", "m.txt:2: \"program=1\" is no setting of a drums line"},
      {"form loop\ndrums d\n| q1 |\n", "m.txt:3: track d: q needs a number from 10 to 100"},
      {"form loop\ndrums d\n| e1 |\n", "m.txt:3: track d: \"e\" is no drum letter"},
      {"form loop\ntrack t program=1\n| c5 c5 c5 c5 c5 |\n",
       "m.txt:3: track t: a length is 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64 or 96"},
      {"form loop\ntrack t program=1\n| (c4 e) |\n",
       "m.txt:3: track t: the notes of a chord take its length after \")\""},
      {"form loop\ntrack t program=1\n| {c4}1 |\n", "m.txt:3: track t: \"}\" needs a count from 2 to 64"},
      {"form loop\ntrack t program=1\n| c1 | h1 |\n", "m.txt:3: track t: \"h\" is no note, rest or command"},
      {"key H major\nform loop\ntrack t program=1\n| c1 |\n", "m.txt:1: key needs a key such as D major or F# minor"},
      {"meter 4\nform loop\ntrack t program=1\n| c1 |\n", "m.txt:1: meter needs BEATS/UNIT, as 4/4 or 6/8"},
      {"form end tail=30\ntrack t program=1\n| c1 |\n", "m.txt:1: form needs loop, or end tail=SECONDS (up to 10)"},
      {"form loop\nmeter 4/4\ntrack t program=1\n| c1 |\nvolume 3\n", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    const auto piece = ParseMusic(c.text, "m.txt", &errors);
    if (c.message == nullptr) {
      // "volume 3" after a track header is note text, and not notes.
      EXPECT_FALSE(piece);
      continue;
    }
    EXPECT_FALSE(piece) << c.text;
    ASSERT_FALSE(errors.empty()) << c.text;
    // Only the first message is compared, so the order in which faults are found matters here;
    // further messages may follow it.
    EXPECT_EQ(errors.front(), c.message) << c.text;
  }
}

// The notes carry no length, so the bar is full only if the default is a quarter. The "=" lifts
// the key's flat for its own note: 70 becomes 71.
TEST(MusicText, MinorKeysAndFlatKeysCarryTheirSigns) {
  const MusicPiece minor = Parse(Piece("key C minor\nform loop", "track t program=1 octave=4\n| e a b b=|\n"));
  ASSERT_EQ(minor.notes.size(), 4u);
  EXPECT_EQ(minor.notes[0].key, 63);  // E-flat
  EXPECT_EQ(minor.notes[1].key, 68);  // A-flat
  EXPECT_EQ(minor.notes[2].key, 70);  // B-flat
  EXPECT_EQ(minor.notes[3].key, 71);  // B natural
  const MusicPiece sharp = Parse(Piece("key F# minor\nform loop", "track t program=1 octave=4\n| f c g d |\n"));
  EXPECT_EQ(sharp.notes[0].key, 66);
  EXPECT_EQ(sharp.notes[1].key, 61);
  EXPECT_EQ(sharp.notes[2].key, 68);
  EXPECT_EQ(sharp.notes[3].key, 62);  // D stays
}

// The constant is a host path, so it is converted before the lookup; RenderMusic takes it
// unconverted.
bool HaveSoundFont() { return os::FileExists(*os::ToProgramPath(kSoundFontPath)); }

TEST(MusicRender, LoopsRunFromTheirEndIntoTheirStart) {
  ASSERT_TRUE(HaveSoundFont()) << kSoundFontPath << " (scripts/install-deps installs it)";
  const MusicPiece piece = Parse(Piece("key C major\nform loop\nlevel -20",
                                       "track strings program=49 octave=4\n| (c e g)1 | (d f a)1 |\n"
                                       "track bass program=34 octave=2 gate=100\n| c1 | d1 |\n"));
  std::string error;
  const auto sound = RenderMusic(piece, kSoundFontPath, &error);
  ASSERT_TRUE(sound) << error;
  EXPECT_EQ(sound->channels, 2);
  EXPECT_EQ(sound->rate, kSoundRate);
  // Eight quarters of 0.5 s give 4 s. A loop must have exactly this many frames, since a tail or
  // padding would break the beat at the seam.
  EXPECT_EQ(sound->Frames(), static_cast<std::size_t>(4 * kSoundRate));  // two bars at 120
  const SoundFigures figures = MeasureSound(*sound);
  EXPECT_LE(figures.seamStep, figures.largestStep);
  EXPECT_LT(figures.peakDb, -0.9);
  EXPECT_NEAR(figures.rmsDb, -20.0, 0.2);
  // The notes still sounding at the end were played before the start: the
  // first samples are not silence.
  int start = 0;
  for (std::size_t i = 0; i < 100; ++i) start = std::max(start, std::abs(sound->samples[i]));
  EXPECT_GT(start, 100);
  // A second rendering must match sample for sample, so no state may carry over from the first
  // call.
  const auto again = RenderMusic(piece, kSoundFontPath, &error);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->samples, sound->samples);
}

// One bar of 2 s and a 2 s tail allow at most 4 s. The lower bound of 2.5 s lets the ending be
// shorter than the tail asked for, but not cut off at the bar.
TEST(MusicRender, EndingPiecesRingOutAndRestsStaySilent) {
  ASSERT_TRUE(HaveSoundFont());
  const MusicPiece piece =
      Parse(Piece("key C major\nform end tail=2", "track piano program=1 octave=4 gate=100\n| c1 |\n"));
  std::string error;
  const auto sound = RenderMusic(piece, kSoundFontPath, &error);
  ASSERT_TRUE(sound) << error;
  EXPECT_GT(sound->Seconds(), 2.5);
  EXPECT_LE(sound->Seconds(), 4.0 + 1e-9);
  EXPECT_EQ(sound->samples.back(), 0);  // faded to nothing
  const auto silence =
      RenderMusic(Parse("tempo 240\nmeter 1/4\nform end tail=0\ntrack t program=1\n| r4 |\n"), kSoundFontPath, &error);
  ASSERT_TRUE(silence);
  EXPECT_NEAR(silence->Seconds(), 0.25, 0.001);
  EXPECT_TRUE(std::all_of(silence->samples.begin(), silence->samples.end(), [](std::int16_t s) { return s == 0; }));
}

}  // namespace
