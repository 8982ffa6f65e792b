// What can be heard in a sound, measured: its length, peak and loudness,
// where its energy lies in the spectrum, how fast it starts, and for a loop
// how smoothly its end runs into its start. The contact sheet lists these
// figures and draws each sound's spectrogram; the tests check the limits.
#pragma once

#include <cstdint>
#include <string>

#include "tools/gen_assets/rgba_image.h"
#include "tools/gen_assets/wave_file.h"

struct SoundFigures {
  double seconds = 0.0;
  double peakDb = -144.0;     // of the largest sample, dB below full scale
  double rmsDb = -144.0;      // over the whole sound
  double loudestDb = -144.0;  // the loudest 100 ms (RMS)
  double centroidHz = 0.0;    // the spectrum's centre of mass, over the sound
  double lowShare = 0.0;      // energy below 300 Hz
  double highShare = 0.0;     // energy above 4 kHz
  double riseSeconds = 0.0;   // until the first sample within 6 dB of the peak
  int largestStep = 0;        // between neighbouring samples of a channel
  int seamStep = 0;           // from the last frame to the first (a loop's seam)
  bool fullScale = false;     // a sample at -32768 or 32767
};

SoundFigures MeasureSound(const PcmSound& sound);

// "1.23 s  peak -3.0 dB  rms -18.2 dB ..." on one line.
std::string DescribeFigures(const SoundFigures& figures);

// The spectrogram of the sound (its channels mixed): time to the right,
// frequency upward on a logarithmic scale from 50 Hz to half the rate,
// level as brightness over 72 dB.
RgbaImage Spectrogram(const PcmSound& sound, int width, int height);
