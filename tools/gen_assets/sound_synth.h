// The sound effects' synthesizer: each effect is a few layers (oscillators,
// noise, frequency modulation) with a pitch glide, an envelope and one-pole
// filters, mixed with headroom, optionally through an echo, and scaled so
// that its loudest sample stands at the recipe's peak, never at full scale.
//
// A recipe file holds several effects; empty lines and "#" comments are
// skipped:
//   sound NAME.wav [peak=DB] [echo=DELAY,FEEDBACK,MIX] [damp=HZ] [seed=N]
//   layer KEY=VALUE ...
// Each "layer" line adds a layer to the sound above it. Times are seconds,
// frequencies Hz or note names (A4 = 440 Hz, C#5, Eb3), levels decibels.
// Layer keys:
//   wave=sine|triangle|square|saw|noise|fm   the source (sine)
//   at  start time (0)     attack (0.002)  hold (0)  decay (0.1): the time
//       to fall by 60 dB, or to nothing with curve=lin
//   freq, to, glide        pitch, the pitch it glides to (exponentially)
//                          and the glide's time (the whole layer)
//   vibrato=RATE,SEMITONES duty (square, 0.5)
//   ratio, index, indexto  fm: modulator frequency as a multiple of freq,
//                          modulation index at the start and at the end
//   lp, lpto, hp, hpto     one-pole low- and high-pass cut-offs, gliding
//   order                  poles of each filter, 1-4 (1)
//   gain                   level in dB (0)
//   repeat, every, jitter, detune, fall
//                          the layer again every N seconds, each start moved
//                          by up to +-jitter, its pitch by up to +-detune
//                          semitones, each repeat `fall` dB softer
// The echo feeds the delayed sound back at FEEDBACK (below 1), damped by a
// low-pass at `damp`, and adds it at MIX. The seed (a hash of the name
// unless given) drives the noise, the jitter and the detune.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/gen_assets/wave_file.h"

enum class Wave { kSine, kTriangle, kSquare, kSaw, kNoise, kFm };

struct SynthLayer {
  int line = 0;
  Wave wave = Wave::kSine;
  double at = 0.0;
  double attack = 0.002;
  double hold = 0.0;
  double decay = 0.1;
  bool linearDecay = false;
  double freq = 440.0;
  double freqTo = 0.0;  // 0: no glide
  double glide = 0.0;   // 0: the whole layer
  double vibratoRate = 0.0;
  double vibratoDepth = 0.0;
  double duty = 0.5;
  double fmRatio = 1.0;
  double fmIndex = 0.0;
  double fmIndexTo = -1.0;  // below 0: no change
  double lowpass = 0.0;
  double lowpassTo = 0.0;
  double highpass = 0.0;
  double highpassTo = 0.0;
  int order = 1;
  double gainDb = 0.0;
  int repeat = 1;
  double every = 0.0;
  double jitter = 0.0;
  double detune = 0.0;
  double fallDb = 0.0;

  double Length() const { return attack + hold + decay; }
};

// A feedback echo: the sound delayed, fed back at `feedback` (below 1)
// through a low-pass at `damp` (0: none), added at `mix`.
struct Echo {
  double delay = 0.0;
  double feedback = 0.0;
  double mix = 0.0;
  double damp = 0.0;

  // How long the repeats last after the sound, until they fall by 60 dB.
  double Tail() const;
  void Apply(std::vector<double>& samples, int rate) const;
};

struct SoundRecipe {
  int line = 0;
  std::string name;
  double peakDb = -3.0;
  Echo echo;
  std::uint64_t seed = 0;
  std::vector<SynthLayer> layers;
};

// The effects of one recipe file; nothing and "label:line: ..." messages
// (all of them) for a bad file.
std::optional<std::vector<SoundRecipe>> ParseSoundRecipes(std::string_view text, std::string_view label,
                                                          std::vector<std::string>* errors);

// A note name (A4, C#5, Eb3) in Hz; nothing for another text.
std::optional<double> NoteFrequency(std::string_view name);

// The effect at `rate`: mono samples whose peak stands at the recipe's
// level, ending where the sound has faded below -70 dB (at most
// maxSeconds + 1 s; the caller checks the length).
std::vector<float> RenderSound(const SoundRecipe& recipe, int rate = kSoundRate, double maxSeconds = 3.0);
