// The sound effects' recipes and synthesizer, and the wave files they end in.
#include "tools/gen_assets/sound_synth.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tools/gen_assets/sound_analysis.h"
#include "tools/gen_assets/sound_effects.h"
#include "tools/gen_assets/wave_file.h"

namespace {

// On a fault it records the first message and returns an empty recipe, which renders to no
// samples, so the test goes on instead of reading a missing result.
SoundRecipe OneRecipe(const std::string& text) {
  std::vector<std::string> errors;
  const auto recipes = ParseSoundRecipes(text, "test.txt", &errors);
  EXPECT_TRUE(recipes && recipes->size() == 1) << (errors.empty() ? "" : errors.front());
  return recipes && !recipes->empty() ? recipes->front() : SoundRecipe{};
}

// Goes through ToPcm16, so the tests measure the 16-bit samples; rate and channels stay at the
// defaults of PcmSound.
PcmSound Render(const SoundRecipe& recipe) {
  PcmSound sound;
  sound.samples = ToPcm16(RenderSound(recipe));
  return sound;
}

// A pure tone crosses twice a period. Zero counts as positive, and `to` must not pass the end of
// the samples.
int ZeroCrossings(const PcmSound& sound, std::size_t from, std::size_t to) {
  int crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    crossings += (sound.samples[i - 1] < 0) != (sound.samples[i] < 0);
  }
  return crossings;
}

TEST(NoteFrequency, NamesNotesByTheirEqualTemperedPitch) {
  struct Case {
    const char* name;
    double hz;
  };
  for (const Case& c : {Case{"A4", 440.0}, Case{"A5", 880.0}, Case{"C4", 261.626}, Case{"C#5", 554.365},
                        Case{"Eb3", 155.563}, Case{"B0", 30.868}}) {
    const auto hz = NoteFrequency(c.name);
    ASSERT_TRUE(hz) << c.name;
    EXPECT_NEAR(*hz, c.hz, 0.01) << c.name;
  }
  // Covers a letter past G, a missing octave, lower case, an accidental without an octave, an
  // octave above 9, a digit first and an octave below 0.
  for (const char* bad : {"H4", "A", "a4", "A#", "C10", "4A", "Ab-1"}) EXPECT_FALSE(NoteFrequency(bad)) << bad;
}

TEST(SoundRecipes, ReadSoundsWithTheirLayersAndSettings) {
  std::vector<std::string> errors;
  const auto recipes = ParseSoundRecipes(
      "# two sounds\n"
      "sound a.wav peak=-6 echo=0.1,0.3,0.2 damp=3000\n"
      "layer wave=fm freq=E6 to=B6 ratio=2 index=1.5 indexto=0.2 decay=0.3   # a bell\n"
      "layer wave=noise lp=800 lpto=4000 order=2 gain=-6 repeat=3 every=0.05 jitter=0.01 detune=2 fall=3\n"
      "\r\n"
      "sound b.wav\n"
      "layer wave=square freq=220 duty=0.3 vibrato=6,0.5 attack=0.01 hold=0.1 decay=0.2 curve=lin\n",
      "test.txt", &errors);
  ASSERT_TRUE(recipes) << errors.front();
  ASSERT_EQ(recipes->size(), 2u);
  const SoundRecipe& a = (*recipes)[0];
  EXPECT_EQ(a.name, "a.wav");
  EXPECT_EQ(a.line, 2);
  EXPECT_DOUBLE_EQ(a.peakDb, -6.0);
  EXPECT_DOUBLE_EQ(a.echo.delay, 0.1);
  EXPECT_DOUBLE_EQ(a.echo.damp, 3000.0);
  ASSERT_EQ(a.layers.size(), 2u);
  EXPECT_EQ(a.layers[0].wave, Wave::kFm);
  // B6 lies 26 semitones above A4: 440 * 2^(26 / 12) is 1975.53.
  EXPECT_NEAR(a.layers[0].freqTo, 1975.53, 0.01);
  EXPECT_EQ(a.layers[1].repeat, 3);
  EXPECT_EQ(a.layers[1].order, 2);
  const SynthLayer& square = (*recipes)[1].layers.at(0);
  EXPECT_TRUE(square.linearDecay);
  EXPECT_DOUBLE_EQ(square.vibratoDepth, 0.5);
  // 0.01 of attack, 0.1 of hold and 0.2 of decay; the decay counts in full for a linear curve too.
  EXPECT_DOUBLE_EQ(square.Length(), 0.31);
  EXPECT_NE(a.seed, (*recipes)[1].seed);  // each name its own noise
}

TEST(SoundRecipes, ReportEveryFaultWithItsFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // A bare "layer" is valid and takes all defaults. It is there so that the sound doesn't also
  // fail for having no layers.
  const Case cases[] = {
      {"layer freq=440\n", "test.txt:1: a layer before the first sound"},
      {"sound a.wav\nlayer frq=440\n", "test.txt:2: unknown layer key \"frq\""},
      {"sound a.wav\nlayer freq=H4\n", "test.txt:2: freq=H4: a frequency from 1 to 11000 Hz or a note name"},
      {"sound a.wav\nlayer decay=9\n", "test.txt:2: decay=9: a number from 0.001 to 3"},
      {"sound a.wav\nlayer wave=organ\n", "test.txt:2: wave=organ: one of sine, triangle, square, saw, noise, fm"},
      {"sound a.wav\nlayer repeat=3\n", "test.txt:2: repeat needs every="},
      {"sound a.wav\nlayer vibrato=6\n", "test.txt:2: vibrato=6: 2 numbers of 0 or more, separated by commas"},
      {"sound a.wav peak=0\nlayer\n", "test.txt:1: peak=0: a number from -40 to -0.5"},
      {"sound a.wav echo=0.1,1.2,0.2\nlayer\n",
       "test.txt:1: echo=0.1,1.2,0.2: a delay from 0.005 to 1 s and a feedback below 0.95"},
      {"sound a.ogg\nlayer\n", "test.txt:1: \"a.ogg\": a file name ending in .wav"},
      {"sound ../a.wav\nlayer\n", "test.txt:1: \"../a.wav\": a file name ending in .wav"},
      {"sound a.wav\nlayer\nsound a.wav\nlayer\n", "test.txt:3: \"a.wav\" is made on line 1 already"},
      {"sound a.wav\n", "test.txt:1: \"a.wav\" has no layers"},
      {"noise a.wav\n", "test.txt:1: \"noise\": a line starts with sound or layer"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseSoundRecipes(c.text, "test.txt", &errors)) << c.text;
    ASSERT_FALSE(errors.empty()) << c.text;
    // Only the first message is compared, so a case's text should have the fault it is about come
    // first.
    EXPECT_EQ(errors.front(), c.message) << c.text;
  }
}

TEST(SoundSynth, PlaysTheFrequencyAskedForAtThePeakAskedFor) {
  const PcmSound sound = Render(OneRecipe("sound a.wav peak=-6\nlayer freq=1000 attack=0.01 hold=0.5 decay=0.2\n"));
  // Two crossings a period over the held half second.
  const int crossings = ZeroCrossings(sound, kSoundRate / 20, kSoundRate / 20 + kSoundRate / 4);
  // 1000 Hz over a quarter second is 250 periods, so 500 crossings. The window starts at 0.05 s,
  // well past the attack.
  EXPECT_NEAR(crossings, 500, 2);
  const SoundFigures figures = MeasureSound(sound);
  EXPECT_NEAR(figures.peakDb, -6.0, 0.01);
  EXPECT_FALSE(figures.fullScale);
  // It ends where its decay has fallen below -70 dB, not later.
  EXPECT_GT(figures.seconds, 0.65);
  // The layer lasts 0.01 + 0.5 + 0.2 = 0.71 s. With the peak at -6 dB, the -70 dB limit lies 64 dB
  // below it, while the decay falls by only 60, so the sound is cut inside the last 2 ms fade.
  EXPECT_LT(figures.seconds, 0.72);
}

TEST(SoundSynth, GlidesFromOnePitchToTheOther) {
  const PcmSound sound =
      Render(OneRecipe("sound a.wav\nlayer freq=500 to=2000 glide=0.1 attack=0.001 hold=1 decay=0.01\n"));
  // The average of 1500 / ln 4 is about 1082 Hz, so the first tenth of a second should hold about
  // 216 crossings.
  const std::size_t tenth = kSoundRate / 10;
  // An exponential glide from 500 to 2000 Hz averages (2000 - 500) / ln 4 Hz.
  EXPECT_NEAR(ZeroCrossings(sound, 0, tenth), 2 * 1500 / std::log(4.0) / 10, 3);
  // The glide is long over at 0.5 s and the hold still runs: 2000 Hz for 0.1 s gives 400
  // crossings.
  EXPECT_NEAR(ZeroCrossings(sound, 5 * tenth, 6 * tenth), 400, 2);
}

TEST(SoundSynth, FiltersTakeTheHighsOffNoise) {
  // All three recipes use the name a.wav, so they share a seed and the same noise, and only the
  // filters make the figures differ.
  const SoundFigures open = MeasureSound(Render(OneRecipe("sound a.wav\nlayer wave=noise hold=0.3 decay=0.1\n")));
  const SoundFigures dull =
      MeasureSound(Render(OneRecipe("sound a.wav\nlayer wave=noise hold=0.3 decay=0.1 lp=500 order=2\n")));
  const SoundFigures thin =
      MeasureSound(Render(OneRecipe("sound a.wav\nlayer wave=noise hold=0.3 decay=0.1 hp=4000 order=2\n")));
  EXPECT_GT(open.highShare, 0.4);
  EXPECT_LT(dull.highShare, 0.01);
  EXPECT_LT(dull.centroidHz, 1200.0);
  EXPECT_GT(thin.centroidHz, 5000.0);
}

TEST(SoundSynth, EchoesRepeatTheSoundAfterItsDelay) {
  const PcmSound dry = Render(OneRecipe("sound a.wav\nlayer freq=800 decay=0.05\n"));
  const PcmSound wet = Render(OneRecipe("sound a.wav echo=0.2,0.3,0.5\nlayer freq=800 decay=0.05\n"));
  // The default attack of 0.002 and the decay of 0.05 make 0.052 s.
  EXPECT_LT(dry.Seconds(), 0.06);
  // The first repeat starts at 0.2 s at half level, the second at 0.4 s at 0.15, still far above
  // the -70 dB limit.
  EXPECT_GT(wet.Seconds(), 0.4);
  // Silence between the sound and its first repeat.
  int quiet = 0;
  // From 0.1 to 0.19 s, between the end of the dry sound at 0.052 s and the first repeat at 0.2 s.
  for (std::size_t i = kSoundRate / 10; i < kSoundRate * 19 / 100; ++i)
    quiet = std::max(quiet, std::abs(wet.samples[i]));
  EXPECT_LT(quiet, 40);
}

TEST(SoundSynth, TheSameRecipeMakesTheSameSamples) {
  // The text must begin with the 11 characters of "sound a.wav": the last check cuts them off with
  // substr(11) and puts another name, and so another seed, in front of the same layers.
  const std::string text =
      "sound a.wav echo=0.05,0.3,0.2\nlayer wave=noise decay=0.2 repeat=4 every=0.05 jitter=0.02 detune=3\n"
      "layer wave=saw freq=A3 vibrato=5,0.2 decay=0.3\n";
  EXPECT_EQ(Render(OneRecipe(text)).samples, Render(OneRecipe(text)).samples);
  // Another seed moves the jittered repeats.
  EXPECT_NE(Render(OneRecipe(text)).samples, Render(OneRecipe("sound b.wav" + text.substr(11))).samples);
}

TEST(SoundEffects, AreMonoWaveFilesOfAtMostThreeSeconds) {
  std::vector<std::string> errors;
  // The layer lasts 0.002 + 2.9 + 0.5 = 3.402 s, which the message rounds to 3.40. RenderSound
  // allows up to a second beyond its limit, so the excess length can be seen.
  EXPECT_FALSE(MakeSoundEffects("sound long.wav\nlayer freq=440 hold=2.9 decay=0.5\n", "fx.txt", &errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "fx.txt:1: \"long.wav\" lasts 3.40 s, longer than an effect may");
  errors.clear();
  const auto files = MakeSoundEffects("sound a.wav\nlayer freq=440 decay=0.1\n", "fx.txt", &errors);
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 1u);
  std::string error;
  // Decoding the bytes checks the header that was written as well as the samples.
  const auto sound = DecodeWav((*files)[0].bytes, &error);
  ASSERT_TRUE(sound) << error;
  EXPECT_EQ(sound->rate, kSoundRate);
  EXPECT_EQ(sound->channels, 1);
}

}  // namespace
